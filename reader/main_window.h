#pragma once

#include "reader/platform.h"
#include "window/tray_icon.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class ChangeNotifier;
class ChangeWatch;
class ClickLabel;
class Form2;
class ItemListModel;
class ListLine;
class FeedRows;
struct ShownRow;
struct SortState;
class QLabel;
class QListWidget;
class QTimer;
class QTreeView;
namespace tray {
enum class Action;
}

// The main window: banner, item list and status strip. The constructor only builds widgets;
// Form_Load does the start-up work. Each control is a public member whose objectName is its name.
//
// Requests are synchronous, yet the window never freezes: while one runs, the window goes on
// painting and none of its handlers run (waitWhilePainting, window/painting_wait.h). Input, timer
// ticks, closing and minimising wait until the request is over, and then arrive at once; closing
// the window or quitting also cuts the request short. A handler that a queued call can still reach,
// such as a tray activation or a tray menu choice, defers itself. A message box lets events through too.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(const Platform& platform, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence: branding, full-row selection, tray icon, listing, first stamp. The
    // window shows once the listing ends, or within a quarter of a second when it takes longer,
    // and paints while the requests wait. Every step runs under continue-on-error: a failure is skipped and nothing
    // reaches the user.
    void Form_Load();
    // Its first step alone: fills the contact line, the caption, the hidden feed address and the
    // site line from the branding record.
    void readBrandingRecord();

    // The window's public text functions; see text/text_functions.h.
    static QStringList Split(const QString& sIn, const QString& sDelim = QStringLiteral(" "), int nLimit = -1,
                             int bCompare = 0);
    static QString Join(const QStringList& Source, const QString& sDelim = QStringLiteral(" "));
    static QString Replace(const QString& sIn, const QString& sFind, const QString& sReplace, int nStart = 1,
                           int nCount = -1, int bCompare = 0);
    static QString Reverse(const QString& sIn);
    static int InStrRev(const QString& sIn, const QString& sFind, int nStart = 1, int bCompare = 0);

    // Click handlers of the labels and the item list.
    void Label3_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();
    void Label8_Click();
    void listview1_Click();
    // columnIndex counts the headers from 1: "Serial" 1, "Message" 2, "Date" 3.
    void ListView1_ColumnClick(int columnIndex);

    // The change watch's tick: one check, and what it found shown (two beeps around a new stamp in
    // Labelx, or the error box).
    void Timer1_Timer();

    // Tray notification, minimise and close. Form_MouseMove acts on a notification that arrives as a
    // mouse message, its number in X; Qt's activations go straight to their action.
    void Form_MouseMove(int Button, int Shift, double X, double Y);
    void Form_Resize();
    void Form_QueryUnload();
    // Minimises the window the way the window manager does, so that it goes to the tray.
    void minimiseToTray();
    // The error of an outage, which the tray icon's tooltip shows in place of the last stamp;
    // empty once the outage is over.
    void setTrayError(const QString& error);
    // Shows the window in its normal state in front of the others, from the tray too.
    void restoreWindow();

    // Window operations offered from the context menu and its shortcuts.
    static QString EnsureTrailingBackslash(const QString& path);
    void AppendFeed();
    void ShowAccounts();
    void RefreshFeed();
    void MinimizeWindow();
    void OpenSiblingSite();
    void QuitApplication();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    ClickLabel* Label3 = nullptr;
    ClickLabel* Label4 = nullptr;
    ClickLabel* Label5 = nullptr;
    ClickLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    ClickLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Labelx = nullptr;
    QTreeView* ListView1 = nullptr;
    QListWidget* List2 = nullptr;
    QTimer* Timer1 = nullptr;
    InternetTransfer* Inet1 = nullptr;

    // Lists the feed at "http://" & the caption of Label7: into an emptied list (emptyItemListFirst), or
    // after the rows shown. Start-up and the refresh and append operations call it.
    void listFeed(bool emptyItemListFirst);

    // The rows shown in ListView1.
    ItemListModel* itemList() const { return itemList_; }
    // Why the last listing found no feed, in plain words; empty when it found one.
    QString lastListingFailure() const { return lastListingFailure_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void createBanner();
    void createItemList();
    void createStatusStrip();
    void createHiddenHolders();
    void followWindowSize();
    void setTabStops();
    void connectHandlers();

    // The start-up steps after the branding record, in the order Form_Load runs them.
    void enableFullRowSelection();
    void addTrayIcon();
    void readFirstStamp();
    // Shows the window once, at the end of start-up's listing or when that takes too long.
    void showAtStartUp();

    // What the change watch found (reader/main_window.cpp): two beeps around a new stamp, the
    // outage's error on the stamp's and the tray icon's tooltips, its one message box.
    void announceNewStamp(const QString& stamp);
    void showWatchState();
    void reportOutageIfSeen();

    // Tray icon actions (window/form1_tray.cpp).
    void onTrayActivated(TrayActivation activation);
    void applyTrayAction(tray::Action action);
    void chooseTrayMenuEntry(void (Form1::*operation)());
    // The blog's title with the last stamp, or with the outage's error.
    void updateTrayToolTip();

    // Adds the rows' links to the link list (reader/form1_listing.cpp).
    void showLinks(const FeedRows& rows);
    // Shows each notice row ("Feed Unavailable") across the whole row.
    void spanNotices();

    // The address a listing fetches: "http://" & the feed address in Label7.
    QString feedAddressToFetch() const;

    // Row and header actions (window/form1_actions.cpp).
    void showSort(const SortState& sort);
    void connectRowKeys();
    // What a click on the contact line and on the site line opens.
    QString contactLineAddress() const;
    QString siteLineAddress() const;

    // The context menu and its shortcuts (accounts/form1_window_menu.cpp), and what its operations need.
    void createWindowMenu();
    QString programFolder() const;
    QString userDataFolder() const;

    // Tells the user which items a change of the feed brought (window/form1_notifications.cpp):
    // read from the watch's own answer when it has a document, else with one request.
    void createChangeNotifier();
    void announceChange(const QByteArray& document, const QString& contentType);
    QVector<ShownRow> rowsShown() const;
    ChangeNotifier* notifier_ = nullptr;

    Platform platform_;
    ItemListModel* itemList_ = nullptr;
    // What the item list waits for, or why it holds no items.
    ListLine* listLine_ = nullptr;
    // Asks the feed's server whether the feed changed; all that the checks remember is kept there.
    std::unique_ptr<ChangeWatch> watch_;
    QString lastListingFailure_;
    TrayIconData trayIconData;
    QString trayError_;
    // Whether Labelx shows a stamp read from the feed rather than its design-time caption.
    bool stampRead_ = false;
    // The start-up's timer that shows the window during a slow listing; 0 once it is shown.
    int startUpShowTimer_ = 0;
    bool centred_ = false;
    // The accounts dialog while it is loaded; it deletes itself when it unloads.
    QPointer<Form2> accounts_;
};
