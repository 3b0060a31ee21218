#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Why a request brought back no answer at all.
struct TransferFailure {
    enum class Kind {
        // No answer within the time bound.
        TimedOut,
        // The host's name did not resolve, or nothing accepted the connection.
        CouldNotConnect,
        // Anything else (a body over the cap, a broken connection, a refused address): see description.
        Other,
    };
    Kind kind = Kind::Other;
    // The host of the requested address.
    QString host;
    // Plain words for the failure, naming the host ("blog.example did not answer within 10 s").
    QString description;
};

// What a request for the feed brought back.
struct FeedAnswer {
    QByteArray body;
    // The Content-Type header's value; empty when absent.
    QByteArray contentType;
    int status = 0;
    // The status line's reason phrase ("Not Found"); the server's own text, never shown.
    QString statusText;
    // Set when the transfer failed; the other fields then say nothing.
    std::optional<TransferFailure> failure;
};
