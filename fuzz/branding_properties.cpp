#include "fuzz/properties.h"

#include "fuzz/require.h"
#include "reader/branding.h"
#include "text/text_functions.h"

namespace properties {

void checkBrandingRecord(QByteArrayView bytes) {
    const QByteArray record = bytes.toByteArray();
    const BrandingRecord branding = parseBrandingRecord(record);
    require(!branding.fields.isEmpty(), "a record always has a first field");
    require(text::Join(branding.fields, QStringLiteral(":")) == QString::fromLocal8Bit(record),
            "the fields joined by \":\" give back the record");
}

} // namespace properties
