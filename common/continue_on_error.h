#pragma once

#include <exception>
#include <utility>

// Runs one statement of a sequence whose failures are skipped silently: any exception it throws
// is swallowed and the sequence goes on with the next statement. Returns whether it succeeded.
template <typename Statement> bool continueOnError(Statement&& statement) noexcept {
    try {
        std::forward<Statement>(statement)();
        return true;
    } catch (...) {
        return false;
    }
}
