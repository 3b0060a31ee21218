#include "window/desktop_shell_open.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopShellOpen::open(const QString& target) {
    // StrictMode: the caller already decided the target is safe to open; never guess a scheme.
    QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}
