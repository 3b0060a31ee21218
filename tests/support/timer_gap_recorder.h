#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>

// A window that records the longest gap between its own 5 ms timer events, as a cursor blink
// would see it: how long the GUI thread went without running its event loop.
class TimerGapRecorder : public QWidget {
public:
    TimerGapRecorder() {
        clock_.start();
        timer_.start(5, this);
    }
    void resetGap() {
        longestGapNs_ = 0;
        lastNs_ = clock_.nsecsElapsed();
    }
    double longestGapMs() const { return double(longestGapNs_) / 1e6; }

protected:
    void timerEvent(QTimerEvent*) override {
        const qint64 now = clock_.nsecsElapsed();
        longestGapNs_ = std::max(longestGapNs_, now - lastNs_);
        lastNs_ = now;
    }

private:
    QElapsedTimer clock_;
    QBasicTimer timer_;
    qint64 lastNs_ = 0;
    qint64 longestGapNs_ = 0;
};
