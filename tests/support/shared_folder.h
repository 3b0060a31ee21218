#pragma once

#include <QString>
#include <QtTest>

// Empty when the shared folder holds the file or folder at relativePath; otherwise a message naming
// the place looked for and how to point the tests elsewhere.
QString missingFromSharedFolder(const QString& relativePath);
// Whether a test whose part of the shared folder is missing fails rather than skips: under CI=true,
// so that CI can never pass by skipping.
bool sharedFolderIsRequired();

// Skips the calling test (or, in initTestCase, the whole program) when relativePath is missing from
// the shared folder, and fails it instead under CI=true.
#define REQUIRE_SHARED_FOLDER(relativePath)                                                                            \
    do {                                                                                                               \
        const QString missingShared = missingFromSharedFolder(relativePath);                                           \
        if (!missingShared.isEmpty()) {                                                                                \
            if (sharedFolderIsRequired())                                                                              \
                QFAIL(qPrintable(missingShared));                                                                      \
            QSKIP(qPrintable(missingShared));                                                                          \
        }                                                                                                              \
    } while (false)
