#pragma once

#include <QChar>
#include <QString>

// Character classes and trimming that go by ASCII alone, where Unicode's wider classes
// (QChar::isLetter, QString::trimmed) would take in more than a format allows.
namespace text {

constexpr bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

constexpr bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The text without the space characters at either end; tabs and line breaks stay.
QString trimSpaces(const QString& text);

} // namespace text
