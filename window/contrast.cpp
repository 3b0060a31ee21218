#include "window/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double readableRatio = 4.5;
// What a colour moved for text aims at: a little more, as the thin strokes of small text seldom
// reach their full colour on the screen.
constexpr double aimedRatio = 5;

double relativeLuminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())));
}

} // namespace

double contrastRatio(const QColor& one, const QColor& other) {
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool readsOn(const QColor& text, const QColor& background) {
    return contrastRatio(text, background) >= readableRatio;
}

QColor readableOn(const QColor& wanted, const QColor& background) {
    const QColor opaque = wanted.toRgb();
    if (readsOn(opaque, background))
        return opaque;
    const QColor end =
        contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background) ? Qt::white : Qt::black;
    // The contrast grows along the way to the end, which itself reads on any background: the
    // smallest share of it that gives the aimed contrast (or the end), to a sixty-fourth.
    double low = 0, high = 1;
    for (int step = 0; step < 6; ++step) {
        const double share = (low + high) / 2;
        (contrastRatio(mixed(opaque, end, share), background) >= aimedRatio ? high : low) = share;
    }
    return mixed(opaque, end, high);
}
