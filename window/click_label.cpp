/*
 * Turns a label into a link: a left click, Return, Enter, Space or a screen reader's press action
 * each emit clicked(), and opening the address is left to whoever handles it. The wanted colour
 * stays in linkColour_, while the palette holds the one shown, worked out again when the palette
 * changes. The first label built installs the accessibility factory.
 */
#include "window/click_label.h"

#include "window/contrast.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// What screen readers are told of a ClickLabel: a link named by its text (or its accessible name)
// and described by its address, which their press action opens.
class AccessibleClickLabel final : public QAccessibleWidget {
public:
    explicit AccessibleClickLabel(ClickLabel* label)
        : QAccessibleWidget(label, QAccessible::Link) {}

    // Accessible texts set on the label win; its own text and address fill in only where those are
    // empty.
    QString text(QAccessible::Text kind) const override {
        const auto* label = static_cast<const ClickLabel*>(widget());
        if (kind == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        if (kind == QAccessible::Description)
            return label->accessibleDescription().isEmpty() ? label->address() : label->accessibleDescription();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction())
            Q_EMIT static_cast<ClickLabel*>(widget())->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* accessibleClickLabel(const QString& className, QObject* object) {
    if (className == QLatin1String("ClickLabel") && object && object->isWidgetType())
        return new AccessibleClickLabel(static_cast<ClickLabel*>(object));
    return nullptr;
}

} // namespace

ClickLabel::ClickLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    static const bool installed = (QAccessible::installFactory(accessibleClickLabel), true);
    Q_UNUSED(installed);
}

void ClickLabel::setAddress(std::function<QString()> address) {
    address_ = std::move(address);
}

QString ClickLabel::address() const {
    // Asked for anew each time, so a changing address stays current; with no function set the
    // answer is empty.
    return address_ ? address_() : QString();
}

void ClickLabel::setLinkColour(const QColor& colour) {
    linkColour_ = colour;
    showLinkColour();
}

void ClickLabel::showLinkColour() {
    const QColor background = palette().color(backgroundRole());
    // linkColour_ itself is not overwritten, so the wanted colour comes back once a background
    // suits it.
    const QColor colour =
        readsOn(linkColour_, background) ? linkColour_ : readableOn(palette().color(QPalette::Link), background);
    QPalette colours = palette();
    colours.setColor(foregroundRole(), colour);
    // setPalette() sends a PaletteChange at once; the flag keeps changeEvent() from starting this
    // over.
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
    // A press that is dragged off the label and released outside does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT clicked();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

// The outline runs around the text, inside the label.
void ClickLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    const QRect textArea = style()->itemTextRect(fontMetrics(), contentsRect(), int(alignment()), isEnabled(), text());
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1));
    // drawRect() with a 1-pixel pen puts its right and bottom lines one pixel past the rectangle.
    // Text over columns 10 to 59 gets lines at 8 and 61, one clear column on each side; the last
    // adjustment keeps the outline inside the label.
    painter.drawRect(textArea.adjusted(-2, -1, 1, 0) & rect().adjusted(0, 0, -1, -1));
}
