#pragma once

#include <QDir>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A character device for a test to point a link at, such as "zero" (1, 5) or "null" (1, 3). As root,
// a node of its own in folder: should a fault make a save replace what the link names, only that node
// is lost, never the machine's own. Otherwise the machine's node in /dev, which only root may replace.
inline QString characterDevice(const QString& folder, const char* name, unsigned major, unsigned minor) {
    if (::geteuid() != 0)
        return QStringLiteral("/dev/") + QLatin1String(name);
    const QString path = QDir(folder).filePath(QLatin1String(name));
    ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor));
    return path;
}
