#include "accounts/list_file_location.h"

#include "accounts/list_file.h"

#include <QFileInfo>

ListFileLocation listFileLocation(const QString& programFolder, const QString& userDataFolder) {
    const QString inProgramFolder = listFilePath(programFolder);
    if (QFileInfo(programFolder).isWritable())
        return {inProgramFolder, inProgramFolder};
    const QString inUserData = listFilePath(userDataFolder);
    const bool savedBefore = QFileInfo::exists(inUserData) || !QFileInfo::exists(inProgramFolder);
    return {savedBefore ? inUserData : inProgramFolder, inUserData};
}
