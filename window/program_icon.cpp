#include "window/program_icon.h"

namespace {

// The sizes resources/draw_artwork.py draws, compiled in as :/resources/iconSIZE.png.
constexpr int drawnSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QIcon bundledIcon() {
    QIcon icon;
    for (const int size : drawnSizes)
        icon.addFile(QStringLiteral(":/resources/icon%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

QIcon programIcon() {
    return QIcon::fromTheme(QStringLiteral("tovrin"), bundledIcon());
}
