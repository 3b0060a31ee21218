#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// The moment an HTTP date names, in UTC, in any of the three forms HTTP allows: IMF-fixdate
// ("Sun, 06 Nov 1994 08:49:37 GMT"), the obsolete RFC 850 form ("Sunday, 06-Nov-94 08:49:37 GMT",
// its two-digit year taken as the latest such year not more than 50 years after `now`) and asctime's
// ("Sun Nov  6 08:49:37 1994"). Spaces around it and the case of names do not matter; nothing for any
// other text or a date that does not exist.
std::optional<QDateTime> parseHttpDate(QStringView text, const QDateTime& now);
