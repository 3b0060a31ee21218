/*
 * Builds the error objects; the named factories pair a fixed code with its text in the Runtime
 * domain and only return the error, so the caller must throw it.
 */
#include "common/runtime_error.h"

// The text is held twice: as UTF-8 in the base, for what(), and as the QString for description().
RuntimeError::RuntimeError(Domain domain, int code, const QString& description)
    : std::runtime_error(description.toStdString())
    , domain_(domain)
    , code_(code)
    , description_(description) {}

RuntimeError RuntimeError::invalidArgument() {
    return {Domain::Runtime, InvalidArgument, QStringLiteral("Invalid procedure call or argument")};
}

RuntimeError RuntimeError::overflow() {
    return {Domain::Runtime, Overflow, QStringLiteral("Overflow")};
}

RuntimeError RuntimeError::userInterrupt() {
    return {Domain::Runtime, UserInterrupt, QStringLiteral("The request was cancelled")};
}

RuntimeError RuntimeError::subscriptOutOfRange() {
    return {Domain::Runtime, SubscriptOutOfRange, QStringLiteral("Subscript out of range")};
}
