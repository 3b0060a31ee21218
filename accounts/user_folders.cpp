/*
 * Finds the user's folders from the environment, falling back to the user database for the home
 * folder; callers must expect an empty result.
 */
#include "accounts/user_folders.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    // An unset, empty or relative HOME fails this test alike and leads to the database.
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    // Without HOME (a service, or a user switched to without a login), the user database knows.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        if (const QString folder = QFile::decodeName(entry->pw_dir); QDir::isAbsolutePath(folder))
            return QDir::cleanPath(folder);
    return {};
}

QString xdgUserDataFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) {
        const QString home = homeFolder();
        if (home.isEmpty())
            return {};
        data = QDir(home).filePath(QStringLiteral(".local/share"));
    }
    // With HOME "/home/u/" and no XDG_DATA_HOME this gives "/home/u/.local/share/tovrin".
    return QDir::cleanPath(QDir(data).filePath(QStringLiteral("tovrin")));
}
