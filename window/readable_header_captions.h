#pragma once

#include <QCommonStyle>
#include <QProxyStyle>

// The application's style, but for the captions of a header view, which it draws as Qt's common
// style does: in the palette's button text colour, moved until it reads on the section's button
// colour. Some styles dim header captions below a readable contrast (Adwaita's dark variant draws
// them at about 4.2 to 1).
class ReadableHeaderCaptions final : public QProxyStyle {
    Q_OBJECT

public:
    ReadableHeaderCaptions();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    // Draws the captions.
    QCommonStyle common_;
};
