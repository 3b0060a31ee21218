#pragma once

#include <QString>

// Fixed addresses of this build, chosen when it is configured.
namespace settings {

// The program's title: the caption of its own message boxes.
inline QString programTitle() {
    return QStringLiteral("Tovrin RSS");
}

// Contact line text until the branding record replaces it.
inline QString supportAddress() {
    return QStringLiteral(TOVRIN_SUPPORT_ADDRESS);
}
// The maker's product page, opened from the banner.
inline QString productPageAddress() {
    return QStringLiteral(TOVRIN_PRODUCT_PAGE_ADDRESS);
}
// Home page of the sibling product, opened by the "Pellow site" operation.
inline QString siblingSiteAddress() {
    return QStringLiteral(TOVRIN_SIBLING_SITE_ADDRESS);
}
// The feed address the accounts dialog's "Add" appends.
inline QString defaultAccountAddress() {
    return QStringLiteral(TOVRIN_DEFAULT_ACCOUNT_ADDRESS);
}

} // namespace settings
