#pragma once

#include <QString>

#include <stdexcept>

// The one error type of the program. Code that "lets errors reach its caller" throws this; the
// start-up sequence and the refresh operations catch it and go on, the change watch shows its
// description. `domain` tells which numbering `code` belongs to.
class RuntimeError : public std::runtime_error {
public:
    enum class Domain { Runtime, Curl, Http, File };

    // Runtime error numbers, as a caller of the text functions and the web client sees them.
    static constexpr int InvalidArgument = 5;
    static constexpr int Overflow = 6;
    static constexpr int SubscriptOutOfRange = 9;
    // The user cut the work short (closed the window or quit while a request waited).
    static constexpr int UserInterrupt = 18;

    RuntimeError(Domain domain, int code, const QString& description);

    static RuntimeError invalidArgument();
    static RuntimeError overflow();
    static RuntimeError subscriptOutOfRange();
    static RuntimeError userInterrupt();

    Domain domain() const { return domain_; }
    int code() const { return code_; }
    // Readable text for a message box, e.g. "Could not resolve host: nosuch.example".
    const QString& description() const { return description_; }

private:
    Domain domain_;
    int code_;
    QString description_;
};
