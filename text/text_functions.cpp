#include "text/text_functions.h"

#include "common/runtime_error.h"

namespace text {

namespace {

// Position (from 1) of the first sFind in sIn that begins at or after nStart; 0 when there is
// none, also when nStart lies beyond the end of sIn. An empty sFind is found at nStart itself.
// A start below 1 or a comparison mode other than 0 and 1 is an invalid argument.
int Search(int nStart, const QString& sIn, const QString& sFind, int bCompare) {
    if (nStart < 1 || (bCompare != BinaryCompare && bCompare != TextCompare))
        throw RuntimeError::invalidArgument();
    if (nStart > sIn.size())
        return 0;
    if (sFind.isEmpty())
        return nStart;
    const Qt::CaseSensitivity sensitivity = bCompare == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return static_cast<int>(sIn.indexOf(sFind, nStart - 1, sensitivity) + 1);
}

// Whether a count or limit of `limit` stops the loop after `done` steps. Any value but -1 stops
// after at least one step, because the test comes after the step.
bool reachedLimit(int done, int limit) {
    return limit != -1 && done >= limit;
}

} // namespace

// The rest is kept as an offset into sIn instead of a copy, so each cut costs only the element.
QStringList Split(const QString& sIn, const QString& sDelim, int nLimit, int bCompare) {
    if (sDelim.isEmpty())
        return {sIn};
    QStringList parts;
    int restStart = 1;
    int cuts = 0;
    for (int found = Search(restStart, sIn, sDelim, bCompare); found > 0;
         found = Search(restStart, sIn, sDelim, bCompare)) {
        parts.append(sIn.mid(restStart - 1, found - restStart));
        restStart = found + static_cast<int>(sDelim.size());
        if (reachedLimit(++cuts, nLimit))
            break;
    }
    parts.append(sIn.mid(restStart - 1));
    return parts;
}

QString Join(const QStringList& Source, const QString& sDelim) {
    if (Source.isEmpty())
        throw RuntimeError::subscriptOutOfRange();
    QString joined;
    for (qsizetype index = 0; index + 1 < Source.size(); ++index)
        joined += Source.at(index) + sDelim;
    return joined + Source.last();
}

// The text behind the last replacement is always the untouched tail of sIn, so the result is
// built front to back instead of rewriting the whole working text on every replacement.
QString Replace(const QString& sIn, const QString& sFind, const QString& sReplace, int nStart, int nCount,
                int bCompare) {
    if (sFind.isEmpty() || sReplace == sFind)
        return sIn;
    QString result;
    int copiedUpTo = 1;
    int replacements = 0;
    for (int found = Search(nStart, sIn, sFind, bCompare); found > 0;
         found = Search(copiedUpTo, sIn, sFind, bCompare)) {
        result += QStringView(sIn).mid(copiedUpTo - 1, found - copiedUpTo);
        result += sReplace;
        copiedUpTo = found + static_cast<int>(sFind.size());
        if (reachedLimit(++replacements, nCount))
            break;
    }
    result += QStringView(sIn).mid(copiedUpTo - 1);
    return result;
}

QString Reverse(const QString& sIn) {
    QString reversed;
    reversed.reserve(sIn.size());
    for (qsizetype index = sIn.size(); index > 0; --index)
        reversed += sIn.at(index - 1);
    return reversed;
}

int InStrRev(const QString& sIn, const QString& sFind, int nStart, int bCompare) {
    const int found = Search(nStart, Reverse(sIn), Reverse(sFind), bCompare);
    if (found == 0)
        return 0;
    return static_cast<int>(sIn.size()) - found - static_cast<int>(sFind.size()) + 2;
}

} // namespace text
