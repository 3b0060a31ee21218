#pragma once

#include <QString>

// The user's home folder: $HOME when it is an absolute path, otherwise the one the user database
// names for the user; empty when neither names one.
QString homeFolder();

// The folder that keeps the program's data for the user, by the XDG rules: "tovrin" in
// $XDG_DATA_HOME when that is an absolute path (a relative one is ignored), otherwise in the home
// folder's ".local/share"; empty when there is no home folder.
QString xdgUserDataFolder();
