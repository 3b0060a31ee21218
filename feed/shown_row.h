#pragma once

#include <QString>

// A row of the list as a view shows it: its texts whole (the serial's as written, a notice's text
// as the serial).
struct ShownRow {
    QString serial;
    QString title;
    QString date;
    QString link;
};
