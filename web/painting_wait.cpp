#include "web/painting_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long the waiting GUI thread sleeps between two passes over its events when nothing wakes it:
// short enough that repainting never visibly stalls, long enough not to spin.
constexpr std::chrono::milliseconds eventPassInterval{8};

class HeldEventFilter;
// The waits in progress, innermost last; touched on the GUI thread only.
std::vector<HeldEventFilter*> waitsInProgress;

bool isGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Whether a window is a primary window (not a dialog, tool window or popup): closing one during a
// wait ends the wait's work early.
bool isPrimaryWindow(QObject* receiver) {
    if (!receiver->isWindowType())
        return false;
    const auto flags = receiver->property("flags").value<Qt::WindowFlags>();
    return (flags & Qt::WindowType_Mask) == Qt::Window;
}

// A shortcut of an action marked as ending waits (the program's Quit).
bool isEndingShortcut(QObject* receiver, QEvent* event) {
    return event->type() == QEvent::Shortcut && receiver->property(endsWaitsProperty).toBool();
}

// Installed on the application for the length of one wait: swallows the events that would run the
// program's own handlers and keeps copies to post again, in arrival order, once the wait is over.
// A close of a primary window, a quit request and the quit shortcut also ask the work to end early.
class HeldEventFilter final : public QObject {
public:
    explicit HeldEventFilter(const std::function<void()>& cancelWork)
        : cancelWork_(cancelWork) {}

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!shouldHold(receiver, event))
            return false;
        if (event->type() == QEvent::Timer && isHeldTimer(receiver, static_cast<QTimerEvent*>(event)->timerId()))
            return true;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        if (asksToEnd(receiver, event))
            cancel();
        // The window system learns that the window did not close now; the copy closes it later.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

    // Posts the held events to their receivers that still exist, in arrival order. Posting wakes
    // the event loop, so they are delivered as soon as the caller returns to it.
    void release() {
        for (auto& [receiver, event] : held_)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        held_.clear();
    }

    // Asks the work to end early, once.
    void cancel() {
        if (cancelled_ || !cancelWork_)
            return;
        cancelled_ = true;
        cancelWork_();
    }

private:
    struct HeldEvent {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    static bool shouldHold(QObject* receiver, QEvent* event) {
        switch (event->type()) {
        case QEvent::Timer:
            // Widgets' own timers and a window's update timer keep the window painting.
            return !receiver->isWidgetType() && !receiver->isWindowType();
        case QEvent::Close:
        case QEvent::WindowStateChange:
        case QEvent::Quit:
        case QEvent::Shortcut:
            return true;
        case QEvent::ShortcutOverride:
            // Answered now, so that a key press that is a shortcut becomes a held Shortcut event.
            return false;
        case QEvent::Leave:
            return receiver->isWindowType();
        default:
            // Input reaches a window first, which hands it to its widgets; holding it there keeps it
            // whole and in order.
            return event->isInputEvent() && receiver->isWindowType();
        }
    }

    static bool asksToEnd(QObject* receiver, QEvent* event) {
        return (event->type() == QEvent::Close && isPrimaryWindow(receiver)) || event->type() == QEvent::Quit ||
               isEndingShortcut(receiver, event);
    }

    bool isHeldTimer(QObject* receiver, int timerId) const {
        for (const auto& [heldReceiver, event] : held_)
            if (heldReceiver == receiver && event->type() == QEvent::Timer &&
                static_cast<QTimerEvent*>(event.get())->timerId() == timerId)
                return true;
        return false;
    }

    std::function<void()> cancelWork_;
    bool cancelled_ = false;
    std::vector<HeldEvent> held_;
};

// Lets the worker tell the GUI thread that work has ended, whatever the way.
struct Completion {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

// Keeps a wait on the list of those in progress, also when it ends by an exception.
class WaitInProgress {
public:
    explicit WaitInProgress(HeldEventFilter* wait) { waitsInProgress.push_back(wait); }
    ~WaitInProgress() { waitsInProgress.pop_back(); }
    WaitInProgress(const WaitInProgress&) = delete;
    WaitInProgress& operator=(const WaitInProgress&) = delete;
};

void waitOnGuiThread(const std::function<void()>& work, const std::function<void()>& cancelWork) {
    Completion completion;
    // Joined on every way out, so work never outlives the objects it refers to.
    std::jthread worker([&] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(completion.mutex);
        completion.error = error;
        completion.done = true;
        completion.finished.notify_one();
    });

    HeldEventFilter filter(cancelWork);
    QCoreApplication::instance()->installEventFilter(&filter);
    {
        const WaitInProgress inProgress(&filter);
        for (;;) {
            QCoreApplication::processEvents();
            std::unique_lock lock(completion.mutex);
            if (completion.finished.wait_for(lock, eventPassInterval, [&] { return completion.done; }))
                break;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&filter);
    worker.join();
    filter.release();
    if (completion.error)
        std::rethrow_exception(completion.error);
}

} // namespace

void waitWhilePainting(const std::function<void()>& work, const std::function<void()>& cancelWork) {
    if (isGuiThread())
        waitOnGuiThread(work, cancelWork);
    else
        work();
}

bool isWaitingWhilePainting() {
    return isGuiThread() && !waitsInProgress.empty();
}

void endWaitsEarly() {
    if (!isGuiThread())
        return;
    for (HeldEventFilter* wait : waitsInProgress)
        wait->cancel();
}
