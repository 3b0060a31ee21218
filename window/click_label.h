#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// A label that acts as a link, as the window's clickable lines need: a left click, or Enter or
// Space while it has the keyboard focus, reports clicked(). With a focus policy it is a stop of the
// tab chain and shows the focus as an outline in its text colour, which reads wherever its text
// does. Screen readers meet it as a link, described by the address it opens.
class ClickLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

    // The address a click opens, asked for when a screen reader describes the link, so that it
    // follows the label's text.
    void setAddress(std::function<QString()> address);
    QString address() const;

    // Paints the text in `colour` where that reads on the label's background, else in the
    // palette's link colour or the nearest colour to it that reads; chosen again when the palette
    // changes.
    void setLinkColour(const QColor& colour);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLinkColour();

    std::function<QString()> address_;
    QColor linkColour_;
    bool showingLinkColour_ = false;
};
