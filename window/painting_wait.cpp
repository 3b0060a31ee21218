#include "window/painting_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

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

int waitDepth = 0; // touched on the GUI thread only

bool isGuiThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Installed on the application for the length of one wait: swallows the events that would run the
// program's own handlers and keeps copies to post again once the wait is over.
class HeldEventFilter final : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!shouldHold(receiver, event))
            return false;
        if (event->type() == QEvent::Timer && isHeldTimer(receiver, static_cast<QTimerEvent*>(event)->timerId()))
            return true;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        // The window system learns that the window did not close now; the copy closes it later.
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

    // Posts the held events to their receivers that still exist, in arrival order.
    void release() {
        for (auto& [receiver, event] : held_)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        held_.clear();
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
            return true;
        default:
            return false;
        }
    }

    bool isHeldTimer(QObject* receiver, int timerId) const {
        for (const auto& [heldReceiver, event] : held_)
            if (heldReceiver == receiver && event->type() == QEvent::Timer &&
                static_cast<QTimerEvent*>(event.get())->timerId() == timerId)
                return true;
        return false;
    }

    std::vector<HeldEvent> held_;
};

// Lets the worker tell the GUI thread that work has ended, whatever the way.
struct Completion {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

// Counts the waits in progress on the GUI thread, also when one ends by an exception.
class WaitDepthScope {
public:
    WaitDepthScope() { ++waitDepth; }
    ~WaitDepthScope() { --waitDepth; }
    WaitDepthScope(const WaitDepthScope&) = delete;
    WaitDepthScope& operator=(const WaitDepthScope&) = delete;
};

void waitOnGuiThread(const std::function<void()>& work) {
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

    HeldEventFilter filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    {
        const WaitDepthScope depth;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

void waitWhilePainting(const std::function<void()>& work) {
    if (isGuiThread())
        waitOnGuiThread(work);
    else
        work();
}

bool isWaitingWhilePainting() {
    return isGuiThread() && waitDepth > 0;
}
