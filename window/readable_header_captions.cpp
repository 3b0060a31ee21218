/*
 * Draws header captions in a colour adjusted by readableOn and passes other elements to the base
 * proxy style.
 */
#include "window/readable_header_captions.h"

#include "window/contrast.h"

#include <QStyleOption>

ReadableHeaderCaptions::ReadableHeaderCaptions()
    : QProxyStyle() {}

void ReadableHeaderCaptions::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element != CE_HeaderLabel || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A copy, because the caller's option is const. A plain header option fills only the base
    // part, leaving the V2 fields at their defaults.
    QStyleOptionHeaderV2 caption;
    if (const auto* withElision = qstyleoption_cast<const QStyleOptionHeaderV2*>(option))
        caption = *withElision;
    else
        static_cast<QStyleOptionHeader&>(caption) = *header;
    const QPalette& colours = header->palette;
    // The colours are read from the palette's current group, but setColor without a group writes
    // the result to every group.
    caption.palette.setColor(QPalette::ButtonText,
                             readableOn(colours.color(QPalette::ButtonText), colours.color(QPalette::Button)));
    common_.drawControl(element, &caption, painter, widget);
}
