#pragma once

#include <QString>

// Where the accounts list file is read from and saved to.
struct ListFileLocation {
    QString readPath;
    QString savePath;
};

// The list file stays in the program's folder where the user may write there (a build folder, a
// portable copy). Otherwise it is saved in the user's data folder, and until it has been saved there,
// the file found in the program's folder is read as the starting list. Without a user data folder
// (no home folder), the save path is empty.
ListFileLocation listFileLocation(const QString& programFolder, const QString& userDataFolder);
