#pragma once

#include <QString>
#include <QStringList>

// Splitting, joining, replacing, reversing and searching text. Positions count 16-bit characters
// from 1 and 0 means "not found"; a count or limit of -1 means "no limit"; bCompare 0 compares
// exactly, 1 ignores case (Unicode case folding); any other mode is an invalid argument once a
// search is made. Failures are thrown as RuntimeError.
namespace text {

constexpr int BinaryCompare = 0;
constexpr int TextCompare = 1;

// Cuts sIn at every sDelim, at most nLimit cuts (any limit but -1 allows at least one); an empty
// sDelim gives {sIn}. Never returns an empty list.
QStringList Split(const QString& sIn, const QString& sDelim = QStringLiteral(" "), int nLimit = -1,
                  int bCompare = BinaryCompare);

// Elements of Source with sDelim between neighbours; an empty Source is a subscript-out-of-range error.
QString Join(const QStringList& Source, const QString& sDelim = QStringLiteral(" "));

// sIn with occurrences of sFind from nStart on replaced by sReplace, at most nCount of them (any
// count but -1 allows at least one); inserted text is never searched again. An empty sFind or
// sReplace == sFind gives sIn untouched; otherwise nStart below 1 is an invalid argument.
QString Replace(const QString& sIn, const QString& sFind, const QString& sReplace, int nStart = 1, int nCount = -1,
                int bCompare = BinaryCompare);

// sIn with its 16-bit characters in reverse order.
QString Reverse(const QString& sIn);

// Position of the last occurrence of sFind ending at or before the nStart-th character from the
// end; 0 if none. nStart below 1 is an invalid argument; an empty sFind gives the position just
// behind that character (length + 2 - nStart) while nStart is within sIn.
int InStrRev(const QString& sIn, const QString& sFind, int nStart = 1, int bCompare = BinaryCompare);

} // namespace text
