#pragma once

#include <QChar>
#include <QString>

// Character classes and trimming that go by ASCII alone, where Unicode's wider classes
// (QChar::isLetter, QString::trimmed) would take in more than a format allows.
namespace text {

// The text without the space characters at either end; tabs and line breaks stay.
QString trimSpaces(const QString& text);

} // namespace text
