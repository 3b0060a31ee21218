#pragma once

#include <QString>
#include <QStringList>

// The largest number of fields one form may hold.
inline constexpr qsizetype maxFormFields = 32'767;

// The fields as application/x-www-form-urlencoded text from UTF-8: name=value pairs joined by "&",
// unreserved characters kept, a space as "+", every other byte as %XX (so "x y&z" gives "x+y%26z").
// Names are matched to values by index; values beyond the names are ignored. Throws RuntimeError:
// overflow at once for more than 32,768 names, otherwise subscript out of range at the first name
// without a value, overflow after building exactly 32,768 pairs, invalid argument for no names.
QString buildFormText(const QStringList& names, const QStringList& values);
