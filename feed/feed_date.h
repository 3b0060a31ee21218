#pragma once

#include <QStringView>

#include <optional>

// The moment a feed date names, in milliseconds since 1970-01-01 UTC, for ordering rows by date.
// Reads RFC 822/2822 dates ("Mon, 02 Jun 2025 10:00:00 GMT": optional weekday, named zones such as
// GMT, UT, EST and PDT, two-digit years, full month names) and ISO 8601 dates ("2025-06-02T10:00:00Z",
// also with "/" between the date's parts). A date without a zone is taken as UTC. Nothing else
// parses: an impossible day (30 Feb), a year outside 1 to 9999 or trailing words give nullopt.
std::optional<qint64> parseFeedDate(QStringView text);
