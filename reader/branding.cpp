#include "reader/branding.h"

#include "text/text_functions.h"

BrandingRecord parseBrandingRecord(const QByteArray& bytes) {
    return {text::Split(QString::fromLocal8Bit(bytes), QStringLiteral(":"), -1, text::BinaryCompare)};
}
