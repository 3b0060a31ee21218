/*
 * Builds a response's status, reason and field list from header lines handed over one at a time,
 * which the lookups then scan. Lines must arrive in order: a status line empties the list, and a
 * folded line extends its last entry.
 */
#include "web/response_headers.h"

#include <QStringDecoder>

namespace {

bool isStatusLine(const QByteArray& line) {
    return line.startsWith("HTTP/");
}

} // namespace

QString headerValueText(const QByteArray& value) {
    // Stateless makes a sequence cut short at the end count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(value);
    return utf8.hasError() ? QString::fromLatin1(value) : text;
}

void ResponseHeaders::addLine(const QByteArray& rawLine) {
    QByteArray line = rawLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return;
    if (isStatusLine(line)) {
        const QList<QByteArray> parts = line.split(' ');
        status_ = parts.size() > 1 ? parts[1].toInt() : 0;
        // "HTTP/1.1 404 Not Found" gives 8 + 3 + 2 = 13, where "Not" starts; with no third part,
        // the line's size leaves the reason empty.
        const qsizetype reasonStart = parts.size() > 2 ? parts[0].size() + parts[1].size() + 2 : line.size();
        reason_ = line.mid(reasonStart).trimmed();
        fields_.clear();
        return;
    }
    // An obsolete folded line continues the previous header's value.
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.isEmpty()) {
        fields_.last().second += ' ' + line.trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // Drops lines with no colon or an empty name.
    if (colon <= 0)
        return;
    fields_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
}

QList<QByteArray> ResponseHeaders::values(const QByteArray& name) const {
    QList<QByteArray> found;
    for (const auto& [key, value] : fields_)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            found.append(value);
    return found;
}

QByteArray ResponseHeaders::value(const QByteArray& name) const {
    return values(name).join(", ");
}
