#include "text/text_functions.h"

#include "text/runtime_error.h"

#include <algorithm>

namespace text {

namespace {

Qt::CaseSensitivity sensitivity(int bCompare) {
    return bCompare == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

QStringList Split(const QString& sIn, const QString& sDelim, int nLimit, int bCompare) {
    if (sDelim.isEmpty())
        return {sIn};
    QStringList parts;
    qsizetype restStart = 0;
    int cuts = 0;
    for (qsizetype found = sIn.indexOf(sDelim, restStart, sensitivity(bCompare)); found >= 0;
         found = sIn.indexOf(sDelim, restStart, sensitivity(bCompare))) {
        parts.append(sIn.mid(restStart, found - restStart));
        restStart = found + sDelim.size();
        ++cuts;
        if (nLimit != -1 && cuts >= nLimit)
            break;
    }
    parts.append(sIn.mid(restStart));
    return parts;
}

QString Join(const QStringList& Source, const QString& sDelim) {
    if (Source.isEmpty())
        throw RuntimeError::subscriptOutOfRange();
    return Source.join(sDelim);
}

QString Replace(const QString& sIn, const QString&, const QString&, int, int, int) {
    return sIn;
}

QString Reverse(const QString& sIn) {
    QString reversed = sIn;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

int InStrRev(const QString&, const QString&, int, int) {
    return 0;
}

} // namespace text
