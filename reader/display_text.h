#pragma once

#include <QString>

#include <string>
#include <string_view>

// A text as the list shows it: surrounding white space trimmed, inner runs of white space as one
// space, control characters (and bidirectional overrides) dropped.
QString displayText(const QString& raw);

// displayText for UTF-8: `raw` itself when it shows as it stands (most texts, checked on the bytes
// without decoding), else the shown text written into `scratch`, which the result then views.
std::string_view shownUtf8(std::string_view raw, std::string& scratch);
