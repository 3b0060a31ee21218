/*
 * Looks a path up under the shared folder and words the message when it is missing; CI must be
 * exactly "true" for that to count as required.
 */
#include "tests/support/shared_folder.h"

#include "tests/support/test_paths.h"

#include <QFileInfo>

QString missingFromSharedFolder(const QString& relativePath) {
    const QString path = test_paths::sharedDir() + u'/' + relativePath;
    if (QFileInfo::exists(path))
        return {};
    return QStringLiteral("needs the shared folder: %1 is missing (set TOVRIN_SHARED_DIR to the shared folder's place)")
        .arg(path);
}

bool sharedFolderIsRequired() {
    return qEnvironmentVariable("CI") == QStringLiteral("true");
}
