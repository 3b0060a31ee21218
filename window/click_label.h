#pragma once

#include <QColor>
#include <QLabel>

// A label that reports a left click, as the window's clickable lines need.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

    // Paints the text in `colour` where that reads on the label's background, else in the
    // palette's link colour or the nearest colour to it that reads; chosen again when the palette
    // changes.
    void setLinkColour(const QColor& colour);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLinkColour();

    QColor linkColour_;
    bool showingLinkColour_ = false;
};
