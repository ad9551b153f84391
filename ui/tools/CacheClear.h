#pragma once
// Emptying the settings-cache folder (the options dialog's Clear): every regular file below the folder is removed,
// the folders stay. The folder must lie inside the program's data folder; an empty setting, the root or a folder
// elsewhere removes nothing. Links are never followed nor removed, and names beginning with "." are left alone.
//
// Threads: any (file functions of the platform only).

#include "platform/String.h"

struct CCacheClearResult {
    bool refused = false; ///< the folder is not one that may be emptied: nothing was touched
    int removed = 0;      ///< files removed
    int failed = 0;       ///< files that could not be removed
};

/// Empties cacheFolder (a handheld path) when it lies strictly inside dataFolder.
CCacheClearResult ClearCacheFolder(const CString& cacheFolder, const CString& dataFolder);
