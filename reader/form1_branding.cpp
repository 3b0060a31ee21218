#include "reader/main_window.h"

#include "reader/branding.h"
#include "window/click_label.h"

#include <QFile>
#include <QLabel>
#include <QTreeView>

namespace {

// The record's bytes; a resource that is missing or cannot be read gives none.
QByteArray readResource(const QString& path) {
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

} // namespace

// A field the record lacks leaves its control with its design-time text.
void Form1::readBrandingRecord() {
    const BrandingRecord record = parseBrandingRecord(readResource(platform_.brandingResource));
    if (record.contactAddress)
        Label3->setText(*record.contactAddress);
    if (record.blogTitle) {
        setWindowTitle(*record.blogTitle);
        ListView1->setAccessibleName(*record.blogTitle);
    }
    if (record.feedAddress)
        Label7->setText(*record.feedAddress);
    if (record.siteAddress)
        Label8->setText(QStringLiteral("by ") + *record.siteAddress);
}
