/*
 * Checks parseBrandingRecord by putting its result together again: the fields present are joined
 * with colons and compared with the record decoded in the local 8-bit encoding. The optionals must
 * be filled from the front, so that the joined text lines up with the start of the record.
 */
#include "fuzz/properties.h"

#include "fuzz/require.h"
#include "reader/branding.h"

#include <QStringList>

#include <optional>

namespace properties {

void checkBrandingRecord(QByteArrayView bytes) {
    const QByteArray record = bytes.toByteArray();
    const QString decoded = QString::fromLocal8Bit(record);
    const BrandingRecord branding = parseBrandingRecord(record);
    const std::optional<QString> fields[] = {branding.contactAddress, branding.blogTitle, branding.feedAddress,
                                             branding.siteAddress};

    QStringList present;
    bool missingBefore = false;
    for (const auto& field : fields) {
        if (!field) {
            missingBefore = true;
            continue;
        }
        require(!missingBefore, "fields are filled from the first on, without gaps");
        require(!field->contains(u':'), "no field holds the separator");
        present << *field;
    }
    // A field that is present but empty still counts, so an empty record must give one empty
    // field.
    require(!present.isEmpty(), "a record always has its first field");
    const QString joined = present.join(u':');
    // For "a:b:c:d:e" the joined text is "a:b:c:d" and the rest must begin with a colon; with
    // fewer than four fields nothing may be left over.
    if (present.size() < 4)
        require(decoded == joined, "a short record is all in its fields");
    else
        require(decoded == joined || decoded.startsWith(joined + u':'), "the fields are the record's first four");
}

} // namespace properties
