#include "reader/main_window.h"

#include "reader/branding.h"
#include "window/click_label.h"

#include <QFile>
#include <QLabel>

// Fills the contact line, the caption, the hidden feed address and the site line from the
// record's fields 0 to 3. A missing field leaves its control with its design-time text.
void Form1::readBrandingRecord() {
    QFile resource(platform_.brandingResource);
    const QByteArray bytes = resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    const QStringList fields = parseBrandingRecord(bytes).fields;
    Label3->setText(fields.value(0));
    if (fields.size() > 1)
        setWindowTitle(fields.at(1));
    if (fields.size() > 2)
        Label7->setText(fields.at(2));
    if (fields.size() > 3)
        Label8->setText(QStringLiteral("by ") + fields.at(3));
}
