/*
 * Keeps a text label placed just under the last row of an item view. Model signals, viewport
 * resizes and new text all lead to place(), which works out the position afresh from the current
 * text and rows, so none is remembered between calls. The view needs its model before the label is
 * built, because the connections are made once, to that model.
 */
#include "window/list_line.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>

namespace {

constexpr int spacing = 8;

} // namespace

ListLine::ListLine(QAbstractItemView* view)
    : QLabel(view->viewport())
    , view_(view) {
    setObjectName(QStringLiteral("listLine"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The list's own text colour, which reads on its background in every theme (the palette's dimmed
    // text does not).
    setForegroundRole(QPalette::Text);
    hide();
    view->viewport()->installEventFilter(this);
    QAbstractItemModel* model = view->model();
    // After the view has laid the rows out.
    const auto placeLater = [this] { QTimer::singleShot(0, this, &ListLine::place); };
    connect(model, &QAbstractItemModel::rowsInserted, this, placeLater);
    connect(model, &QAbstractItemModel::rowsRemoved, this, placeLater);
    connect(model, &QAbstractItemModel::modelReset, this, placeLater);
    connect(model, &QAbstractItemModel::layoutChanged, this, placeLater);
}

bool ListLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, not consumed, so the viewport still handles it.
    return QLabel::eventFilter(watched, event);
}

void ListLine::say(const QString& text) {
    setText(text);
    place();
}

void ListLine::place() {
    if (text().isEmpty()) {
        hide();
        return;
    }
    const QAbstractItemModel* model = view_->model();
    const int rows = model->rowCount();
    // bottom() is the row's last pixel: a bottom of 99 puts the line at 99 + 1 + 8 = 108.
    const int top = rows > 0 ? view_->visualRect(model->index(rows - 1, 0)).bottom() + 1 + spacing : spacing;
    const int width = view_->viewport()->width() - 2 * spacing;
    setGeometry(spacing, top, width, heightForWidth(width));
    show();
}
