#pragma once

#include <QWidget>

// The banner's words ("Tovrin", "RSS", "1.0": labels of their own, for their colours) as one line to
// a screen reader: it reads the group's accessible name and none of the labels inside.
class BannerGroup : public QWidget {
    Q_OBJECT

public:
    explicit BannerGroup(QWidget* parent = nullptr);
};
