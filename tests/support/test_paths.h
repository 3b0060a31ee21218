#pragma once

#include <QString>

// Where the tests find their own files, the interpreter of their servers and the shared folder. The
// places are chosen when the build is configured and defined in one generated file.
namespace test_paths {

// A file of the tests' support folder, by name.
QString supportFile(const QString& name);
// A file or folder under the tests' data folder, by its path there.
QString dataFile(const QString& path);
// A file of the source tree, by its path there ("scripts/bench").
QString sourceFile(const QString& path);
// The Python interpreter that runs the loopback and hostile servers.
QString python();
// The shared folder of real feeds and tools: TOVRIN_SHARED_DIR from the environment when set, else
// the folder the build was configured with (../shared beside the source tree by default).
QString sharedDir();

} // namespace test_paths
