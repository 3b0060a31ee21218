/*
 * Tries three anchored patterns in turn on the trimmed text and builds a UTC moment from the named
 * groups of the first that matches. The patterns check only the shape; monthNumber and dateTime
 * then reject values that name no real date or time. The current time matters only to the
 * two-digit-year form, where fullYear picks the century.
 */
#include "web/http_date.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// "Jan" is 1; 0 for no month name.
int monthNumber(QStringView name) {
    static const QStringList months{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                    QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                    QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                    QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // indexOf gives -1 for an unknown name, so adding 1 yields the 0 that parseHttpDate tests.
    return int(months.indexOf(name.toString().toLower())) + 1;
}

// The year a two-digit one stands for: the latest with those digits not more than 50 years ahead.
int fullYear(int twoDigits, int currentYear) {
    // With 2024 as the current year, 94 first becomes 2094, which is past 2074 and so drops to
    // 1994; 30 stays 2030.
    int year = currentYear - currentYear % 100 + twoDigits;
    if (year > currentYear + 50)
        year -= 100;
    return year;
}

std::optional<QDateTime> dateTime(int year, int month, int day, const QRegularExpressionMatch& match) {
    const QDate date(year, month, day);
    const QTime time(match.captured(QStringLiteral("hour")).toInt(), match.captured(QStringLiteral("minute")).toInt(),
                     match.captured(QStringLiteral("second")).toInt());
    // Two digits can still be out of range: 30 Feb, hour 24 or second 60 end here as nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

const QString timeOfDay = QStringLiteral(R"((?<hour>\d\d):(?<minute>\d\d):(?<second>\d\d))");
// The day name is matched but not captured, so one that disagrees with the date is accepted.
const QString weekday = QStringLiteral("(?:mon|tue|wed|thu|fri|sat|sun)");

} // namespace

std::optional<QDateTime> parseHttpDate(QStringView text, const QDateTime& now) {
    const QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression imfFixdate(
        QStringLiteral(R"(^%1, (?<day>\d\d) (?<month>[a-z]{3}) (?<year>\d{4}) %2 GMT$)").arg(weekday, timeOfDay),
        options);
    static const QRegularExpression rfc850(
        QStringLiteral(R"(^%1[a-z]*, (?<day>\d\d)-(?<month>[a-z]{3})-(?<year>\d\d) %2 GMT$)").arg(weekday, timeOfDay),
        options);
    // One or more spaces before the day, because this form pads a one-digit day with a space.
    static const QRegularExpression asctime(
        QStringLiteral(R"(^%1 (?<month>[a-z]{3}) +(?<day>\d{1,2}) %2 (?<year>\d{4})$)").arg(weekday, timeOfDay),
        options);

    const QString value = text.trimmed().toString();
    for (const QRegularExpression* form : {&imfFixdate, &rfc850, &asctime}) {
        const QRegularExpressionMatch match = form->match(value);
        if (!match.hasMatch())
            continue;
        const int month = monthNumber(match.capturedView(QStringLiteral("month")));
        int year = match.captured(QStringLiteral("year")).toInt();
        if (form == &rfc850)
            year = fullYear(year, now.toUTC().date().year());
        // The first matching form decides: letters such as "xyz" pass its pattern but give month
        // 0, and no later form is tried.
        return month == 0 ? std::nullopt : dateTime(year, month, match.captured(QStringLiteral("day")).toInt(), match);
    }
    return std::nullopt;
}
