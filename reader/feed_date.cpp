/*
 * Turns a feed's date text into milliseconds since 1970-01-01 UTC, or nullopt when it cannot be
 * read. parseFeedDate tries the ISO 8601 form first, then the RFC 822 form; both parsers walk a
 * DateCursor over the text from left to right and fill a Civil with the fields as written. The
 * ranges of the date and time are checked in toMsecs, the last step of both, which also takes off
 * the zone offset. A text without a zone is read as UTC.
 */
#include "reader/feed_date.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

namespace {

constexpr qint64 msPerMinute = 60 * 1000;

// Reads the text token by token: runs of digits, runs of letters and single other characters.
class DateCursor {
public:
    explicit DateCursor(QStringView text)
        : text_(text) {}

    // Commas count as white space, so "Tue, 10 Jun" and "Tue 10 Jun" read alike.
    void skipSpaces() {
        while (pos_ < text_.size() && (text_[pos_].isSpace() || text_[pos_] == u','))
            ++pos_;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    bool accept(char16_t c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // The null character returned at the end is no separator, so a caller may compare the result
    // without asking atEnd first.
    char16_t peek() const { return atEnd() ? u'\0' : text_[pos_].unicode(); }
    bool atDigit() const { return !atEnd() && isAsciiDigit(text_[pos_]); }
    // minDigits to maxDigits ASCII digits (no more are read), as a number; nullopt (cursor unmoved) when fewer.
    std::optional<int> number(int minDigits, int maxDigits) {
        qsizetype end = pos_;
        int value = 0;
        while (end < text_.size() && end - pos_ < maxDigits && isAsciiDigit(text_[end])) {
            // Callers ask for nine digits at most, and 999999999 still fits an int; a larger
            // maxDigits could overflow `value`.
            value = value * 10 + (text_[end].unicode() - u'0');
            ++end;
        }
        if (end - pos_ < minDigits)
            return std::nullopt;
        pos_ = end;
        return value;
    }
    // A run of ASCII letters, lower-cased.
    QString word() {
        // Stays empty, with the cursor unmoved, when no letter stands here. The tables of months,
        // weekdays and zones are in lower case to match.
        QString letters;
        while (pos_ < text_.size() && isAsciiLetter(text_[pos_]))
            letters += text_[pos_++].toLower();
        return letters;
    }

private:
    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

    // A view, not a copy: the characters must outlive the cursor.
    QStringView text_;
    qsizetype pos_ = 0;
};

// A date and time as written, local to its zone; offsetMinutes is positive east of UTC. The zero
// defaults make a date without a time midnight UTC, while a month or day never filled in is
// refused by toMsecs.
struct Civil {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int offsetMinutes = 0;
};

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be known to be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[size_t(month - 1)];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so that the leap day comes last and shifts no month's start;
    // January and February belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    // Days before the month: March 0, April (153 * 1 + 2) / 5 = 31, January (153 * 10 + 2) / 5 =
    // 306.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the year is 1969, era 4, year of era 369, day of year 306 and day of era
    // 135080; 4 * 146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<qint64> toMsecs(const Civil& c) {
    // The month is tested before daysInMonth uses it. Second 60, a leap second, passes and lands
    // on the start of the next minute.
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 60)
        return std::nullopt;
    // The offset is subtracted to reach UTC: 10:00 at +0200 is 08:00. daysFromCivil's qint64 keeps
    // the sum in 64 bits; the minutes up to the year 9999 would overflow an int.
    const qint64 minutes = (daysFromCivil(c.year, c.month, c.day) * 24 + c.hour) * 60 + c.minute - c.offsetMinutes;
    return minutes * msPerMinute + c.second * 1000;
}

// 1 to 12 for a month's English name or its first three letters or more ("Sept"), 0 otherwise.
int monthNumber(const QString& word) {
    static const std::array<QString, 12> names{
        QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
        QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
        QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
        QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    // Three letters are the fewest that tell "jun" from "jul"; without this test an empty word
    // would match January.
    if (word.size() < 3)
        return 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(word))
            return int(i) + 1;
    }
    return 0;
}

// Accepts shortened names such as "Tues"; whether the weekday fits the date is not checked.
bool isWeekday(const QString& word) {
    static const std::array<QString, 7> names{
        QStringLiteral("monday"), QStringLiteral("tuesday"),  QStringLiteral("wednesday"), QStringLiteral("thursday"),
        QStringLiteral("friday"), QStringLiteral("saturday"), QStringLiteral("sunday")};
    for (const QString& name : names) {
        if (word.size() >= 3 && name.startsWith(word))
            return true;
    }
    return false;
}

// Offset in minutes of a named zone. Unknown names count as UTC, as RFC 2822 asks for zones
// whose meaning is not known (the single military letters included).
int namedZoneOffset(const QString& zone) {
    static const QList<QPair<QString, int>> zones{{QStringLiteral("est"), -5 * 60}, {QStringLiteral("edt"), -4 * 60},
                                                  {QStringLiteral("cst"), -6 * 60}, {QStringLiteral("cdt"), -5 * 60},
                                                  {QStringLiteral("mst"), -7 * 60}, {QStringLiteral("mdt"), -6 * 60},
                                                  {QStringLiteral("pst"), -8 * 60}, {QStringLiteral("pdt"), -7 * 60}};
    for (const auto& [name, offset] : zones) {
        if (zone == name)
            return offset;
    }
    return 0;
}

// "+hhmm", "-hh:mm" or "+hh"; false when the text there is not an offset.
bool readNumericOffset(DateCursor& cursor, int& offsetMinutes) {
    const int sign = cursor.accept(u'+') ? 1 : (cursor.accept(u'-') ? -1 : 0);
    if (sign == 0)
        return false;
    const std::optional<int> hours = cursor.number(2, 2);
    if (!hours)
        return false;
    cursor.accept(u':');
    // The minutes may be left out only where the text ends.
    const std::optional<int> minutes = cursor.atEnd() ? 0 : cursor.number(2, 2);
    if (!minutes || *minutes > 59)
        return false;
    // Written only when the whole offset was read: "-03:30" gives -(3 * 60 + 30) = -210.
    offsetMinutes = sign * (*hours * 60 + *minutes);
    return true;
}

// "hh:mm" or "hh:mm:ss", with an optional fraction of a second.
bool readTime(DateCursor& cursor, Civil& c) {
    // Only the number of digits is limited here: "25:00" is read, and toMsecs refuses it.
    const std::optional<int> hour = cursor.number(1, 2);
    if (!hour || !cursor.accept(u':'))
        return false;
    const std::optional<int> minute = cursor.number(2, 2);
    if (!minute)
        return false;
    c.hour = *hour;
    c.minute = *minute;
    if (cursor.accept(u':')) {
        const std::optional<int> second = cursor.number(2, 2);
        if (!second)
            return false;
        c.second = *second;
        // A fraction of a second is read past; rows are ordered to the second.
        if (cursor.accept(u'.') && !cursor.number(1, 9))
            return false;
    }
    return true;
}

std::optional<qint64> parseRfc822(QStringView text) {
    DateCursor cursor(text);
    Civil c;
    cursor.skipSpaces();
    if (!cursor.atDigit()) {
        if (!isWeekday(cursor.word()))
            return std::nullopt;
        cursor.skipSpaces();
    }
    const std::optional<int> day = cursor.number(1, 2);
    cursor.skipSpaces();
    c.month = monthNumber(cursor.word());
    cursor.skipSpaces();
    const std::optional<int> year = cursor.number(2, 4);
    cursor.skipSpaces();
    // The parts are tested together, since a failed number() leaves the cursor in place; readTime
    // runs only when day, month and year were found.
    if (!day || c.month == 0 || !year || !readTime(cursor, c))
        return std::nullopt;
    c.day = *day;
    // Two-digit years: 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999; three digits count from 1900.
    c.year = *year < 50 ? 2000 + *year : (*year < 1000 ? 1900 + *year : *year);
    cursor.skipSpaces();
    // A numeric offset is tried before a name: "-0800" gives -480, "EST" gives -300.
    if (!cursor.atEnd() && !readNumericOffset(cursor, c.offsetMinutes)) {
        const QString zone = cursor.word();
        if (zone.isEmpty() || zone.size() > 5)
            return std::nullopt;
        c.offsetMinutes = namedZoneOffset(zone);
    }
    cursor.skipSpaces();
    // A trailing comment such as "(PST)" is allowed; other trailing text is not.
    if (cursor.peek() == u'(')
        return toMsecs(c);
    return cursor.atEnd() ? toMsecs(c) : std::nullopt;
}

std::optional<qint64> parseIso8601(QStringView text) {
    DateCursor cursor(text.trimmed());
    Civil c;
    const std::optional<int> year = cursor.number(4, 4);
    // The same separator must stand in both places: "2003/06/10" is read, "2003-06/10" is not.
    const char16_t separator = cursor.peek();
    if (!year || (separator != u'-' && separator != u'/'))
        return std::nullopt;
    cursor.accept(separator);
    const std::optional<int> month = cursor.number(1, 2);
    if (!month || !cursor.accept(separator))
        return std::nullopt;
    const std::optional<int> day = cursor.number(1, 2);
    if (!day)
        return std::nullopt;
    c.year = *year;
    c.month = *month;
    c.day = *day;
    if (cursor.accept(u'T') || cursor.accept(u't') || cursor.accept(u' ')) {
        if (!readTime(cursor, c))
            return std::nullopt;
        // An offset must follow the time directly, without a space.
        if (!cursor.accept(u'Z') && !cursor.accept(u'z') && !cursor.atEnd() &&
            !readNumericOffset(cursor, c.offsetMinutes))
            return std::nullopt;
    }
    return cursor.atEnd() ? toMsecs(c) : std::nullopt;
}

} // namespace

std::optional<qint64> parseFeedDate(QStringView text) {
    // An RFC 822 date fails here at the four-digit year and goes on: "Tue, 10 Jun 2003 04:00:00
    // GMT" gives 1055217600000.
    if (std::optional<qint64> iso = parseIso8601(text))
        return iso;
    return parseRfc822(text);
}
