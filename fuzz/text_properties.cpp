/*
 * Turns fuzz bytes into arguments for Split, Join, Replace, InStrRev and Reverse, and throws when
 * a result breaks a rule. The first byte picks one of four checks, which draws its numbers and
 * texts from the same reader. Binary Replace and InStrRev are compared with slow references
 * written out by hand. Those references match exactly, so text-compare calls are held to looser
 * rules instead.
 */
#include "fuzz/properties.h"

#include "common/runtime_error.h"
#include "fuzz/byte_reader.h"
#include "fuzz/require.h"
#include "text/text_functions.h"

#include <QStringList>
#include <QStringView>

#include <optional>

using namespace Qt::StringLiterals;

namespace properties {

namespace {

QString quoted(const QString& text) {
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() > 0x7e
                   ? QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0'))
                   : QString(c);
    return u'"' + out + u'"';
}

// Zero-based index of the first exact occurrence of pattern in text at or after from; -1 if none.
qsizetype naiveIndexOf(const QString& text, const QString& pattern, qsizetype from) {
    // The bound keeps a whole pattern inside the text, so a start too near the end runs no round
    // and gives -1.
    for (qsizetype i = from; i + pattern.size() <= text.size(); ++i)
        if (QStringView(text).mid(i, pattern.size()) == pattern)
            return i;
    return -1;
}

// Replace by its definition, on an exact search written out by hand; nullopt for an invalid start.
std::optional<QString> referenceReplace(const QString& sIn, const QString& sFind, const QString& sReplace, int nStart,
                                        int nCount) {
    // Tested before the start: with nothing to find or nothing to change, even a start of 0
    // returns the text and is no error.
    if (sFind.isEmpty() || sReplace == sFind)
        return sIn;
    if (nStart < 1)
        return std::nullopt;
    QString working = sIn;
    int replacements = 0;
    // The search resumes behind the inserted text, so a replacement that contains the pattern
    // cannot loop for ever. "aaa" with "a" to "aa" from start 2 matches at indexes 1 and 3 and
    // ends as "aaaaa".
    for (qsizetype found = naiveIndexOf(working, sFind, nStart - 1); found >= 0;
         found = naiveIndexOf(working, sFind, found + sReplace.size())) {
        working = working.left(found) + sReplace + working.mid(found + sFind.size());
        ++replacements;
        // Tested after a replacement, so counts of 0 and -2 still replace one match; only -1 means
        // no limit.
        if (nCount != -1 && replacements >= nCount)
            break;
    }
    return working;
}

// The right-most exact occurrence ending at or before the nStart-th character from the end.
int referenceInStrRev(const QString& sIn, const QString& sFind, int nStart) {
    // For "ab" in "abcab", start 1 gives lastEnd 5 and a match at index 3, answered as 4. Start 2
    // gives lastEnd 4, which rules that match out, and the answer is 1.
    const qsizetype lastEnd = sIn.size() - nStart + 1; // one-based position of the last usable character
    for (qsizetype start = lastEnd - sFind.size(); start >= 0; --start)
        if (QStringView(sIn).mid(start, sFind.size()) == sFind)
            return int(start + 1);
    return 0;
}

// False when the call returns normally or throws a RuntimeError with another code; exceptions of
// other types pass through to the caller.
template <typename Call> bool throwsInvalidArgument(Call call) {
    try {
        call();
    } catch (const RuntimeError& error) {
        return error.code() == RuntimeError::InvalidArgument;
    }
    return false;
}

void checkSplit(ByteReader& in) {
    // The order of these reads decides what a saved input means; reordering them turns old inputs
    // into different cases.
    const int limit = in.smallInt(-3, 6);
    const int compare = in.smallInt(0, 1);
    const QString delimiter = in.text(3);
    const QString source = in.text(64);
    const QStringList parts = text::Split(source, delimiter, limit, compare);
    const QString call = quoted(source) + u" at "_s + quoted(delimiter) + u" limit "_s + QString::number(limit);

    require(!parts.isEmpty(), "Split never returns an empty array", call);
    // Without a limit, a one-character delimiter at every position gives size + 1 parts. Limits of
    // 0, -2 and -3 are held to a single cut, so two parts.
    const qsizetype maxParts = limit == -1 ? source.size() + 1 : limit >= 1 ? limit + 1 : 2;
    require(parts.size() <= maxParts, "Split makes at most limit + 1 elements", call);
    // Parts plus the delimiters cut out must add up to the source: "a,b,c" gives 1 * 2 + 3 = 5.
    // Only lengths count, so this holds for either compare mode.
    qsizetype length = delimiter.size() * (parts.size() - 1);
    for (const QString& part : parts)
        length += part.size();
    require(length == source.size(), "Split keeps every character", call);
    if (compare == text::BinaryCompare) {
        require(text::Join(parts, delimiter) == source, "Join undoes a binary Split", call);
        // An empty delimiter is left out because every string contains the empty string.
        if (limit == -1 && !delimiter.isEmpty())
            for (const QString& part : parts)
                require(!part.contains(delimiter), "an unlimited Split leaves no delimiter behind", call);
    }
}

void checkReplace(ByteReader& in) {
    const int start = in.smallInt(-1, 12);
    const int count = in.smallInt(-2, 4);
    const int compare = in.smallInt(0, 1);
    const QString find = in.text(3);
    const QString replacement = in.text(4);
    const QString source = in.text(48);
    const QString call = quoted(source) + u" "_s + quoted(find) + u"->"_s + quoted(replacement) + u" start "_s +
                         QString::number(start) + u" count "_s + QString::number(count);

    if (compare == text::TextCompare) {
        // The same order of tests as in referenceReplace: a start below 1 is an error only when
        // there is something to find and to change.
        if (start < 1 && !find.isEmpty() && replacement != find) {
            require(throwsInvalidArgument([&] { text::Replace(source, find, replacement, start, count, compare); }),
                    "Replace with a start below 1 is an invalid argument", call);
            return;
        }
        const QString result = text::Replace(source, find, replacement, start, count, compare);
        // A start of 5 keeps four characters. When the start lies past the end, left() takes the
        // whole source, so the result must equal it.
        const qsizetype kept = qMax(0, start - 1);
        require(result.left(kept) == source.left(kept), "Replace keeps what stands before the start", call);
        return;
    }
    const std::optional<QString> expected = referenceReplace(source, find, replacement, start, count);
    if (!expected) {
        require(throwsInvalidArgument([&] { text::Replace(source, find, replacement, start, count, compare); }),
                "Replace with a start below 1 is an invalid argument", call);
        return;
    }
    const QString result = text::Replace(source, find, replacement, start, count, compare);
    require(result == *expected, "Replace agrees with its reference", call + u" gave "_s + quoted(result));
}

void checkInStrRev(ByteReader& in) {
    const int compare = in.smallInt(0, 1);
    const QString find = in.text(3);
    const QString source = in.text(48);
    // Read after the source because its range depends on the length; starts beyond the text are
    // tried too, and for them the reference answers 0.
    const int start = in.smallInt(-1, int(source.size()) + 3);
    const QString call = quoted(find) + u" in "_s + quoted(source) + u" start "_s + QString::number(start);

    if (start < 1) {
        require(throwsInvalidArgument([&] { text::InStrRev(source, find, start, compare); }),
                "InStrRev with a start below 1 is an invalid argument", call);
        return;
    }
    const int found = text::InStrRev(source, find, start, compare);
    // 0 means not found. This range is all that is asked of text-compare searches and of an empty
    // find, which the reference is not used for.
    require(found >= 0 && found <= source.size() + 1, "InStrRev answers a position inside the text", call);
    if (compare == text::BinaryCompare && !find.isEmpty())
        require(found == referenceInStrRev(source, find, start), "InStrRev agrees with its reference",
                call + u" gave "_s + QString::number(found));
}

void checkReverse(ByteReader& in) {
    const QString source = in.text(64);
    const QString reversed = text::Reverse(source);
    require(reversed.size() == source.size(), "Reverse keeps the length", quoted(source));
    require(text::Reverse(reversed) == source, "Reverse twice is the identity", quoted(source));
}

} // namespace

void checkTextFunctions(QByteArrayView bytes) {
    ByteReader in(bytes);
    switch (in.byte() % 4) {
    case 0:
        return checkSplit(in);
    case 1:
        return checkReplace(in);
    case 2:
        return checkInStrRev(in);
    default:
        return checkReverse(in);
    }
}

} // namespace properties
