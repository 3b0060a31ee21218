#pragma once

#include <QString>

// Hands an address to the desktop, which starts the user's program for it (browser, mail program).
// The result is never examined: a failed open is reported by nobody.
class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    virtual void open(const QString& target) = 0;
};
