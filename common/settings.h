#pragma once

#include <QString>

// Fixed addresses of this build, chosen when it is configured. They are defined in one file that
// the build generates, so that changing one recompiles only that file.
namespace settings {

// The program's title: the caption of its own message boxes.
inline QString programTitle() {
    return QStringLiteral("Tovrin RSS");
}

// The program's version, as --version prints it.
QString version();
// Contact line text until the branding record replaces it.
QString supportAddress();
// The maker's product page, opened from the banner.
QString productPageAddress();
// Home page of the sibling product, opened by the "Pellow site" operation.
QString siblingSiteAddress();
// The feed address the accounts dialog's "Add" appends.
QString defaultAccountAddress();

} // namespace settings
