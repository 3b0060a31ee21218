#pragma once

#include "web/modification_stamp.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

class InternetTransfer;

// Watches the feed for changes: asks its server for the feed, conditionally on what the last full
// answer said, and decides what the window makes of each answer. It keeps all that the checks
// remember between ticks: the validators, a server's Retry-After deadline, and whether a check
// is running.
class ChangeWatch {
public:
    // What one check found, for the window to apply.
    struct Outcome {
        enum class Kind {
            // A stamp other than the one on show: show `stamp`.
            NewStamp,
            // The feed is unchanged, or its stamp is the one on show.
            NoChange,
            // The request failed or the answer was no feed: report `error`.
            Failed,
        };
        Kind kind = Kind::Failed;
        QString stamp;
        QString error;
        // With a new stamp, the answer's document and its Content-Type; empty when the check read
        // no document.
        QByteArray document;
        QString contentType;
    };
    using Apply = std::function<void(const Outcome&)>;

    explicit ChangeWatch(InternetTransfer& transfer);

    // Checks the feed at `address` (as recorded, no scheme added) against `stampOnShow` and hands
    // what it found to `apply`, then ends the request unless it failed. Nothing happens while a
    // check is running, including its `apply` (a message box lets events through), or before a
    // server's Retry-After has passed.
    void check(const QString& address, const QString& stampOnShow, const Apply& apply);

private:
    bool mayCheckNow() const;
    Outcome ask(const QString& address, const QString& stampOnShow);
    Outcome decide(const watch::Verdict& verdict, const QString& stampOnShow);

    InternetTransfer& transfer_;
    watch::Validators validators_;
    QDeadlineTimer nextCheckAllowed_;
    bool checking_ = false;
};
