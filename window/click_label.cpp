#include "window/click_label.h"

#include "window/contrast.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {}

void ClickLabel::setLinkColour(const QColor& colour) {
    linkColour_ = colour;
    showLinkColour();
}

void ClickLabel::showLinkColour() {
    const QColor background = palette().color(backgroundRole());
    const QColor colour =
        readsOn(linkColour_, background) ? linkColour_ : readableOn(palette().color(QPalette::Link), background);
    QPalette colours = palette();
    colours.setColor(foregroundRole(), colour);
    showingLinkColour_ = true;
    setPalette(colours);
    showingLinkColour_ = false;
}

void ClickLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && linkColour_.isValid() && !showingLinkColour_)
        showLinkColour();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
