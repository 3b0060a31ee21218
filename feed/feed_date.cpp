#include "feed/feed_date.h"

#include "text/ascii_text.h"

#include <QLatin1StringView>
#include <QString>

#include <algorithm>
#include <array>

namespace {

using text::isAsciiDigit;
using text::isAsciiLetter;

constexpr qint64 msPerMinute = 60 * 1000;

// Reads the text token by token: runs of digits, runs of letters and single other characters.
class DateCursor {
public:
    explicit DateCursor(QStringView text)
        : text_(text) {}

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
    char16_t peek() const { return atEnd() ? u'\0' : text_[pos_].unicode(); }
    bool atDigit() const { return !atEnd() && isAsciiDigit(text_[pos_]); }
    // minDigits to maxDigits ASCII digits (no more are read), as a number; nullopt (cursor unmoved) when fewer.
    std::optional<int> number(int minDigits, int maxDigits) {
        qsizetype end = pos_;
        int value = 0;
        while (end < text_.size() && end - pos_ < maxDigits && isAsciiDigit(text_[end])) {
            value = value * 10 + (text_[end].unicode() - u'0');
            ++end;
        }
        if (end - pos_ < minDigits)
            return std::nullopt;
        pos_ = end;
        return value;
    }
    // A run of ASCII letters.
    QStringView word() {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && isAsciiLetter(text_[pos_]))
            ++pos_;
        return text_.sliced(start, pos_ - start);
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

struct Civil {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int offsetMinutes = 0;
};

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[size_t(month - 1)];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::optional<qint64> toMsecs(const Civil& c) {
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 60)
        return std::nullopt;
    const qint64 minutes = (daysFromCivil(c.year, c.month, c.day) * 24 + c.hour) * 60 + c.minute - c.offsetMinutes;
    return minutes * msPerMinute + c.second * 1000;
}

// Whether `word` is `name` or its first three letters or more ("Sept" for "september"), in any case.
// `word` holds ASCII letters only (DateCursor::word), so folding case is setting one bit.
bool abbreviates(QStringView word, QLatin1StringView name) {
    if (word.size() < 3 || word.size() > name.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if ((word[i].unicode() | 0x20) != char16_t(name[i].unicode()))
            return false;
    }
    return true;
}

// 1 to 12 for a month's English name or its abbreviation, 0 otherwise.
int monthNumber(QStringView word) {
    static constexpr std::array<QLatin1StringView, 12> names{
        QLatin1StringView("january"), QLatin1StringView("february"), QLatin1StringView("march"),
        QLatin1StringView("april"),   QLatin1StringView("may"),      QLatin1StringView("june"),
        QLatin1StringView("july"),    QLatin1StringView("august"),   QLatin1StringView("september"),
        QLatin1StringView("october"), QLatin1StringView("november"), QLatin1StringView("december")};
    for (size_t i = 0; i < names.size(); ++i) {
        if (abbreviates(word, names[i]))
            return int(i) + 1;
    }
    return 0;
}

bool isWeekday(QStringView word) {
    static constexpr std::array<QLatin1StringView, 7> names{
        QLatin1StringView("monday"),   QLatin1StringView("tuesday"), QLatin1StringView("wednesday"),
        QLatin1StringView("thursday"), QLatin1StringView("friday"),  QLatin1StringView("saturday"),
        QLatin1StringView("sunday")};
    return std::any_of(names.begin(), names.end(), [word](QLatin1StringView name) { return abbreviates(word, name); });
}

// Offset in minutes of a named zone. Unknown names count as UTC, as RFC 2822 asks for zones
// whose meaning is not known (the single military letters included).
int namedZoneOffset(QStringView zone) {
    struct NamedZone {
        QLatin1StringView name;
        int offsetMinutes;
    };
    static constexpr std::array<NamedZone, 8> zones{
        NamedZone{QLatin1StringView("est"), -5 * 60}, NamedZone{QLatin1StringView("edt"), -4 * 60},
        NamedZone{QLatin1StringView("cst"), -6 * 60}, NamedZone{QLatin1StringView("cdt"), -5 * 60},
        NamedZone{QLatin1StringView("mst"), -7 * 60}, NamedZone{QLatin1StringView("mdt"), -6 * 60},
        NamedZone{QLatin1StringView("pst"), -8 * 60}, NamedZone{QLatin1StringView("pdt"), -7 * 60}};
    for (const NamedZone& named : zones) {
        if (zone.size() == named.name.size() && abbreviates(zone, named.name))
            return named.offsetMinutes;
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
    const std::optional<int> minutes = cursor.atEnd() ? 0 : cursor.number(2, 2);
    if (!minutes || *minutes > 59)
        return false;
    offsetMinutes = sign * (*hours * 60 + *minutes);
    return true;
}

// "hh:mm" or "hh:mm:ss", with an optional fraction of a second.
bool readTime(DateCursor& cursor, Civil& c) {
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
    if (!day || c.month == 0 || !year || !readTime(cursor, c))
        return std::nullopt;
    c.day = *day;
    // Two-digit years: 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999; three digits count from 1900.
    c.year = *year < 50 ? 2000 + *year : (*year < 1000 ? 1900 + *year : *year);
    cursor.skipSpaces();
    if (!cursor.atEnd() && !readNumericOffset(cursor, c.offsetMinutes)) {
        const QStringView zone = cursor.word();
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
        if (!cursor.accept(u'Z') && !cursor.accept(u'z') && !cursor.atEnd() &&
            !readNumericOffset(cursor, c.offsetMinutes))
            return std::nullopt;
    }
    return cursor.atEnd() ? toMsecs(c) : std::nullopt;
}

} // namespace

std::optional<qint64> parseFeedDate(QStringView text) {
    if (std::optional<qint64> iso = parseIso8601(text))
        return iso;
    return parseRfc822(text);
}
