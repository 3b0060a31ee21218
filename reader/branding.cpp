/*
 * Decodes a record from the locale's 8-bit encoding, splits it at colons and picks the first four
 * fields by position.
 */
#include "reader/branding.h"

#include "text/text_functions.h"

#include <QStringList>

namespace {

std::optional<QString> field(const QStringList& fields, qsizetype index) {
    if (index < fields.size())
        return fields.at(index);
    return std::nullopt;
}

} // namespace

BrandingRecord parseBrandingRecord(const QByteArray& bytes) {
    // Split without a limit, so the fourth field ends at its own colon instead of taking in the
    // rest.
    const QStringList fields = text::Split(QString::fromLocal8Bit(bytes), QStringLiteral(":"), -1, text::BinaryCompare);
    return {field(fields, 0), field(fields, 1), field(fields, 2), field(fields, 3)};
}
