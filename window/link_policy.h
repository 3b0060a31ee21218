#pragma once

#include <QString>

#include <optional>

// The longest link the program hands to the desktop.
constexpr int maximumLinkLength = 2048;

// The address to hand to the desktop for a feed's link, percent-encoded; nullopt when the link must
// not be opened. Only an absolute http:// or https:// address with a host opens: no user-info (no '@' before the host,
// even with nothing in front of it), no control characters or inner white space, at most maximumLinkLength characters.
// Everything else (file:, javascript:, data:, other schemes, bare paths, "--help", the empty text) opens nothing.
std::optional<QString> openableLink(const QString& link);
