#include "accounts/list_file_location.h"

#include "accounts/list_file.h"

#include <QFileInfo>

ListFileLocation listFileLocation(const QString& programFolder, const QString& userDataFolder) {
    const QString inProgramFolder = listFilePath(programFolder);
    if (QFileInfo(programFolder).isWritable())
        return {inProgramFolder, inProgramFolder};
    // Without a home folder there is nowhere of the user's to save to: an empty path, which the save
    // reports as such.
    const QString inUserData = userDataFolder.isEmpty() ? QString() : listFilePath(userDataFolder);
    const bool savedBefore = QFileInfo::exists(inUserData) || !QFileInfo::exists(inProgramFolder);
    return {savedBefore ? inUserData : inProgramFolder, inUserData};
}
