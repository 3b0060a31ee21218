/*
 * Makes a BannerGroup a single piece of static text in the accessibility tree. The first group
 * built installs the factory, which answers for that class name; the interface then reports no
 * children, which hides the labels inside.
 */
#include "window/banner_group.h"

#include <QAccessibleWidget>

namespace {

// Static text named by the group's accessible name, with no children of its own to read.
class BannerGroupAccessible final : public QAccessibleWidget {
public:
    explicit BannerGroupAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    // The three child queries must agree: a count above 0 would send readers to a null child.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* bannerGroupAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("BannerGroup") && object && object->isWidgetType())
        return new BannerGroupAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

BannerGroup::BannerGroup(QWidget* parent)
    : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(bannerGroupAccessible), true);
    Q_UNUSED(installed);
}
