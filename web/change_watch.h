#pragma once

#include "web/modification_stamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <optional>

class InternetTransfer;

// Watches the feed for changes: asks its server for the feed, conditionally on what the last full
// answer said, and decides what the window makes of each answer. It keeps all that the checks
// remember between ticks: the last answer's validators, a server's Retry-After deadline, the
// outage in progress, and whether a check is running.
class ChangeWatch {
public:
    // What one check found, for the window to apply.
    struct Outcome {
        enum class Kind {
            // Another version of the feed than the last answer's: show `stamp`. The first answer
            // is compared by its stamp with the one on show.
            NewStamp,
            // The feed is unchanged.
            NoChange,
            // The request failed or the answer was no feed: `error` says why in plain words,
            // naming the host ("blog.example did not answer within 30 s").
            Failed,
        };
        Kind kind = Kind::Failed;
        QString stamp{};
        QString error{};
        // With a new stamp, the answer's document and its Content-Type; empty when the check read
        // no document.
        QByteArray document{};
        QString contentType{};
    };
    // The checks have failed since the last one that was answered.
    struct Outage {
        // The last failure's words and when it came.
        QString error;
        QDateTime lastFailedAt;
        // Whether the user has been told of this outage with a message box.
        bool reported = false;
    };
    using Apply = std::function<void(const Outcome&)>;

    explicit ChangeWatch(InternetTransfer& transfer);

    // Checks the feed at `address` (as recorded, no scheme added) against `stampOnShow` and hands
    // what it found to `apply`, then ends the request unless it failed. Nothing happens while a
    // check is running, including its `apply` (a message box lets events through), or before a
    // server's Retry-After has passed.
    void check(const QString& address, const QString& stampOnShow, const Apply& apply);

    // The outage in progress, if the last check that ran failed; the first answered check ends it.
    const std::optional<Outage>& outage() const { return outage_; }
    // True once per outage: while one lasts and the user has not been told of it yet. Marks it told.
    bool takeUnreportedOutage();

private:
    bool mayCheckNow() const;
    Outcome ask(const QString& address, const QString& stampOnShow);
    Outcome decide(const watch::Verdict& verdict, const QString& stampOnShow);
    void noteOutage(const Outcome& outcome);

    InternetTransfer& transfer_;
    // What the last answered check said; none before the first.
    std::optional<watch::Validators> validators_;
    std::optional<Outage> outage_;
    QDeadlineTimer nextCheckAllowed_;
    bool checking_ = false;
};
