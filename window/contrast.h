#pragma once

#include <QColor>

// The contrast between two colours as WCAG measures it, from 1 (the same luminance) to 21 (black
// and white); text reads well from 4.5 on.
double contrastRatio(const QColor& one, const QColor& other);

// Whether text in one colour reads on a background of the other: a contrast of 4.5 to 1 or more.
bool readsOn(const QColor& text, const QColor& background);

// The colour that text meant to be `wanted` is painted in on `background`: `wanted` itself when it
// contrasts with the background at least 4.5 to 1, else the nearest colour on the way from it to
// white or to black, whichever end contrasts more, that contrasts 5 to 1 (or that end).
QColor readableOn(const QColor& wanted, const QColor& background);
