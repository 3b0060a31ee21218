#include "reader/main_window.h"

#include "accounts/accounts_dialog.h"
#include "common/continue_on_error.h"
#include "reader/item_list_model.h"
#include "common/settings.h"
#include "text/text_functions.h"
#include "web/change_watch.h"
#include "window/accessible_window.h"
#include "window/anchored_layout.h"
#include "window/beep.h"
#include "window/centre_on_screen.h"
#include "window/click_label.h"
#include "window/cut_off_text_tooltips.h"
#include "window/filling_column.h"
#include "window/fixed_current_column.h"
#include "window/list_line.h"
#include "window/readable_header_captions.h"
#include "window/message_box.h"
#include "window/program_icon.h"
#include "window/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QCursor>
#include <QTimerEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// How long start-up lists the feed before the window shows anyway.
constexpr std::chrono::milliseconds startUpShowDelay{250};

// The two beeps of a change are this far apart, so that they are heard as two.
constexpr std::chrono::milliseconds secondBeepDelay{200};

QCursor handPointer() {
    return QCursor(QPixmap(QStringLiteral(":/resources/pointer.png")), 12, 1);
}

// The layout was drawn for Windows fonts. Where one is missing, its usual substitute here
// (DejaVu Sans) runs wider, which would run "RSS" into "1.0" and clip "Update :"; a substitute
// is narrowed by `stretch` percent to take about the room the original took.
QFont layoutFont(const QString& family, qreal pointSize, int stretchIfSubstituted) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        font.setStretch(stretchIfSubstituted);
    return font;
}

QFont bannerFont() {
    QFont font = layoutFont(QStringLiteral("Trebuchet MS"), 18, 80);
    font.setBold(true);
    return font;
}

QFont siteLineFont() {
    QFont font = layoutFont(QStringLiteral("Verdana"), 9.75, QFont::Unstretched);
    font.setItalic(true);
    return font;
}

// The form designer's default font, used by the status strip.
QFont statusFont() {
    return layoutFont(QStringLiteral("MS Sans Serif"), 8, 85);
}

// Text on the black banner, a pair that reads in every theme. Only the banner's background label
// fills itself, so the overlapping "RSS" and "1.0" labels never paint over each other's text.
void setBannerColours(QLabel* label, const QColor& text) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, Qt::black);
    label->setPalette(palette);
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
}

// Captions are drawn from the top left like the designer's labels, and always as plain text:
// the stamp and the record's fields come from outside and must never be read as markup.
template <typename Label>
Label* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& caption = {}) {
    auto* label = new Label(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The width a header section needs to show its caption whole with the sort mark beside it.
int headerWidthFor(const QHeaderView* header, const QString& caption) {
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.text = caption;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

// The width a cell of view needs to show `text` whole, with the margins the style keeps around it.
// The text is laid out in fractions of a pixel, and elided when it runs over by any.
int cellWidthFor(const QTreeView* view, const QString& text) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return int(std::ceil(QFontMetricsF(view->font()).horizontalAdvance(text))) + 2 * margin;
}

// A date as wide as dates come, as the list shows it.
QString widestShownDate() {
    return shownDate(QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58)).toMSecsSinceEpoch());
}

} // namespace

Form1::Form1(const Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , platform_(platform) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrin Tovrin 1.0"));
    setWindowIcon(programIcon());
    resize(px(6855), px(4905));
    // White with black text in a light theme as designed, and the theme's own pair of text colours
    // in any other: the status strip reads like the list above it.
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    setAutoFillBackground(true);
    AccessibleWindow::install(this);

    createBanner();
    createItemList();
    createStatusStrip();
    createHiddenHolders();
    followWindowSize();
    setTabStops();
    connectHandlers();
    createWindowMenu();
    createChangeNotifier();
}

// An accounts dialog still loaded goes with the window, and so does the link list.
Form1::~Form1() {
    delete accounts_;
    delete List2;
}

void Form1::createBanner() {
    Label1 = makeLabel<QLabel>(this, "Label1", twipsRect(0, 0, 6855, 735));
    setBannerColours(Label1, Qt::white);
    Label1->setAutoFillBackground(true);
    AccessibleWindow::leaveOut(Label1);

    Label4 = makeLabel<ClickLabel>(this, "Label4", twipsRect(120, 120, 1455, 495), QStringLiteral("Tovrin"));
    Label5 = makeLabel<ClickLabel>(this, "Label5", twipsRect(1560, 120, 1935, 495), QStringLiteral("RSS"));
    Label6 = makeLabel<ClickLabel>(this, "Label6", twipsRect(2280, 120, 2055, 495), QStringLiteral("1.0"));
    for (QLabel* label : {static_cast<QLabel*>(Label4), static_cast<QLabel*>(Label5), static_cast<QLabel*>(Label6)})
        label->setFont(bannerFont());
    setBannerColours(Label4, Qt::white);
    setBannerColours(Label5, QColor(255, 192, 128));
    setBannerColours(Label6, Qt::white);
    Label4->setCursor(handPointer());
    Label5->setCursor(handPointer());
    // One link for screen readers and the keyboard: the name, whose accessible name says all three.
    Label4->setAccessibleName(Join({Label4->text(), Label5->text(), Label6->text()}));
    for (ClickLabel* word : {Label4, Label5, Label6})
        word->setAddress(&settings::productPageAddress);
    AccessibleWindow::leaveOut(Label5);
    AccessibleWindow::leaveOut(Label6);

    Label8 = makeLabel<ClickLabel>(this, "Label8", twipsRect(3180, 285, 3615, 255));
    Label8->setFont(siteLineFont());
    setBannerColours(Label8, Qt::white);
    Label8->setCursor(handPointer());
    Label8->setAddress([this] { return siteLineAddress(); });

    Label7 = makeLabel<QLabel>(this, "Label7", twipsRect(6000, 600, 735, 375), QStringLiteral("Label7"));
    Label7->setVisible(false);
    AccessibleWindow::leaveOut(Label7);
}

void Form1::createItemList() {
    itemList_ = new ItemListModel(this);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twipsRect(0, 720, 6855, 3855));
    ListView1->setModel(itemList_);
    // The current cell stays in "Message", which a screen reader then reads first.
    QItemSelectionModel* ownSelection = ListView1->selectionModel();
    ListView1->setSelectionModel(new FixedCurrentColumn(itemList_, 1, ListView1));
    delete ownSelection;
    // Renamed after the blog when the branding record is read.
    ListView1->setAccessibleName(windowTitle());
    listLine_ = new ListLine(ListView1);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setSectionsClickable(true);
    auto* captions = new ReadableHeaderCaptions;
    captions->setParent(ListView1);
    ListView1->header()->setStyle(captions);
    ListView1->header()->setStretchLastSection(false);
    // The designed widths, where the desktop's font leaves the serial, the date and the captions room.
    const QHeaderView* header = ListView1->header();
    ListView1->setColumnWidth(0, std::max({px(700), headerWidthFor(header, QStringLiteral("Serial")),
                                           cellWidthFor(ListView1, QStringLiteral("99999"))}));
    ListView1->setColumnWidth(1, std::max(px(3640), headerWidthFor(header, QStringLiteral("Message"))));
    ListView1->setColumnWidth(2, std::max({px(2500), headerWidthFor(header, QStringLiteral("Date")),
                                           cellWidthFor(ListView1, widestShownDate())}));
    ListView1->setItemDelegate(new CutOffTextTooltips(ListView1));
    new FillingColumn(ListView1, 1, headerWidthFor(header, QStringLiteral("Message")));
}

// A flat strip in the window's colours, with a one-pixel border in its text colour.
void Form1::createStatusStrip() {
    Label2 = makeLabel<QLabel>(this, "Label2", twipsRect(0, 4560, 6855, 330));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setLineWidth(1);
    AccessibleWindow::leaveOut(Label2);

    Label9 = makeLabel<QLabel>(this, "Label9", twipsRect(120, 4605, 615, 255), QStringLiteral("Update :"));
    Labelx = makeLabel<QLabel>(this, "Labelx", twipsRect(840, 4605, 2295, 255), QStringLiteral("Label9"));
    // The stamp comes from the server: never read it as markup.
    Labelx->setTextFormat(Qt::PlainText);
    Label3 = makeLabel<ClickLabel>(this, "Label3", twipsRect(3240, 4605, 3465, 195), settings::supportAddress());
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label3->setLinkColour(QColor(0, 0, 255));
    Label3->setCursor(handPointer());
    Label3->setAddress([this] { return contactLineAddress(); });
    for (QLabel* label : {Label9, Labelx, static_cast<QLabel*>(Label3)})
        label->setFont(statusFont());
}

void Form1::createHiddenHolders() {
    // The link list is no part of the window: never shown, never in its focus chain nor in what a
    // screen reader reads of it. The window deletes it.
    List2 = new QListWidget();
    List2->setObjectName(QStringLiteral("List2"));
    // Sized one by one, 200,000 links hold up the window's first paint after a listing for seconds.
    List2->setUniformItemSizes(true);
    List2->setFocusPolicy(Qt::NoFocus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(9000);
    Timer1->start();

    Inet1 = &platform_.transfer;
    watch_ = std::make_unique<ChangeWatch>(*Inet1);
}

// The controls stand where the design puts them at the window's first size, which is also its
// smallest. A larger window stretches the banner and the status strip across, keeps the status
// strip at the bottom and the contact line's text at the right, and gives the list the rest.
void Form1::followWindowSize() {
    using Follow = AnchoredLayout::Follow;
    auto* layout = new AnchoredLayout(size(), this);
    layout->add(Label1, Follow::Stretch, Follow::Start);
    for (QWidget* word : {Label4, Label5, Label6})
        layout->add(word, Follow::Start, Follow::Start);
    layout->add(Label8, Follow::Stretch, Follow::Start);
    layout->add(ListView1, Follow::Stretch, Follow::Stretch);
    layout->add(Label2, Follow::Stretch, Follow::End);
    layout->add(Label9, Follow::Start, Follow::End);
    layout->add(Labelx, Follow::Start, Follow::End);
    layout->add(Label3, Follow::Stretch, Follow::End);
}

// Tab goes from the list to the site line, the contact line and the banner's name, and back; the
// list has the focus first.
void Form1::setTabStops() {
    for (ClickLabel* line : {Label8, Label3, Label4})
        line->setFocusPolicy(Qt::TabFocus);
    setTabOrder(ListView1, Label8);
    setTabOrder(Label8, Label3);
    setTabOrder(Label3, Label4);
    ListView1->setFocus();
}

void Form1::connectHandlers() {
    connect(Label3, &ClickLabel::clicked, this, &Form1::Label3_Click);
    connect(Label4, &ClickLabel::clicked, this, &Form1::Label4_Click);
    connect(Label5, &ClickLabel::clicked, this, &Form1::Label5_Click);
    connect(Label6, &ClickLabel::clicked, this, &Form1::Label6_Click);
    connect(Label8, &ClickLabel::clicked, this, &Form1::Label8_Click);
    connect(ListView1, &QTreeView::clicked, this, &Form1::listview1_Click);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int logicalIndex) { ListView1_ColumnClick(logicalIndex + 1); });
    connectRowKeys();
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

void Form1::Form_Load() {
    continueOnError([this] { readBrandingRecord(); });
    continueOnError([this] { enableFullRowSelection(); });
    continueOnError([this] { addTrayIcon(); });
    // A slow or silent feed host must not keep the window off the screen: it shows when the listing
    // ends or when it has taken startUpShowDelay, whichever comes first, and the requests wait while
    // painting it. A quick host's rows are then in the window's first paint.
    startUpShowTimer_ = startTimer(startUpShowDelay);
    continueOnError([this] { listFeed(true); });
    showAtStartUp();
    continueOnError([this] { readFirstStamp(); });
}

void Form1::showAtStartUp() {
    if (startUpShowTimer_ == 0)
        return;
    killTimer(startUpShowTimer_);
    startUpShowTimer_ = 0;
    show();
}

// A timer of the window itself: a request's wait delivers its ticks, as it holds back others.
void Form1::timerEvent(QTimerEvent* event) {
    if (event->timerId() == startUpShowTimer_)
        showAtStartUp();
    else
        QWidget::timerEvent(event);
}

void Form1::enableFullRowSelection() {
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Start-up runs this under continue-on-error, and a failure is silent: Labelx keeps its text, so
// that the first good check finds a change.
void Form1::readFirstStamp() {
    watch_->check(Label7->text(), Labelx->text(), [this](const ChangeWatch::Outcome& outcome) {
        if (outcome.kind == ChangeWatch::Outcome::Kind::NewStamp) {
            Labelx->setText(outcome.stamp);
            stampRead_ = true;
        }
        updateTrayToolTip();
    });
}

void Form1::Timer1_Timer() {
    // A tick can come while the error box is open (see main_window.h); the watch then skips it.
    watch_->check(Label7->text(), Labelx->text(), [this](const ChangeWatch::Outcome& outcome) {
        if (outcome.kind == ChangeWatch::Outcome::Kind::NewStamp) {
            announceNewStamp(outcome.stamp);
            announceChange(outcome.document, outcome.contentType);
            stampRead_ = true;
        }
        showWatchState();
        if (outcome.kind == ChangeWatch::Outcome::Kind::Failed)
            reportOutageIfSeen();
    });
}

// The second beep comes later from the event loop, so the window is never held up between them.
void Form1::announceNewStamp(const QString& stamp) {
    platform_.beep.beep();
    Labelx->setText(stamp);
    QTimer::singleShot(secondBeepDelay, this, [this] { platform_.beep.beep(); });
}

// While checks fail, the stamp and the tray icon say when the last one failed and why.
void Form1::showWatchState() {
    const auto& outage = watch_->outage();
    const QString line = outage ? QStringLiteral("Last check failed at %1: %2")
                                      .arg(outage->lastFailedAt.toString(QStringLiteral("HH:mm")), outage->error)
                                : QString();
    Labelx->setToolTip(line);
    setTrayError(line);
}

// One box per outage, and only on the screen: a window in the tray gets its box when it comes back.
void Form1::reportOutageIfSeen() {
    if (!isVisible() || isMinimized() || !watch_->takeUnreportedOutage())
        return;
    platform_.messages.show(this, QStringLiteral("The feed could not be checked: %1.").arg(watch_->outage()->error),
                            settings::programTitle());
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restored from the tray during an outage: its box now, once the window is back.
    QTimer::singleShot(0, this, &Form1::reportOutageIfSeen);
    if (!centred_) {
        centred_ = true;
        centreOnScreen(this);
    }
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
        if (!isMinimized())
            QTimer::singleShot(0, this, &Form1::reportOutageIfSeen);
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    event->accept();
}

QStringList Form1::Split(const QString& sIn, const QString& sDelim, int nLimit, int bCompare) {
    return text::Split(sIn, sDelim, nLimit, bCompare);
}

QString Form1::Join(const QStringList& Source, const QString& sDelim) {
    return text::Join(Source, sDelim);
}

QString Form1::Replace(const QString& sIn, const QString& sFind, const QString& sReplace, int nStart, int nCount,
                       int bCompare) {
    return text::Replace(sIn, sFind, sReplace, nStart, nCount, bCompare);
}

QString Form1::Reverse(const QString& sIn) {
    return text::Reverse(sIn);
}

int Form1::InStrRev(const QString& sIn, const QString& sFind, int nStart, int bCompare) {
    return text::InStrRev(sIn, sFind, nStart, bCompare);
}
