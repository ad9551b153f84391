#pragma once
// CMainApp: the one application object. Its InitInstance decides whether the program may run (one instance, a
// portrait screen), chooses the resource source (the resource library on the taller screens), sets the folder names
// and the settings' defaults, loads the settings, moves the data folder to a writable storage card the program runs
// from, creates the folders, hands them to the file-store synchronisation and runs the main dialog modally; when that
// closes, InitInstance returns FALSE and the program ends. Besides start-up it is the shared home of the settings, the
// storage-card list, the folder names, the resource-library handle and the monitoring flag, which the dialogs reach
// through theApp().
//
// Threads: the user-interface thread, except the two flags, which the pages and the worker's users read and write as
// single words.

#include <atomic>

#include "platform/Collections.h"
#include "platform/Handle.h"
#include "platform/String.h"
#include "platform/Window.h"

#include "persist/AppSettings.h"
#include "persist/FileStoreSync.h"

// The mounted storage cards, for the backup dialog.
class CDeviceInfo {
public:
    enum { kMaxCards = 10 }; ///< the find buffer holds ten cards; more are not reported

    CDeviceInfo() = default;
    virtual ~CDeviceInfo() = default;

    // Refills the names and the count from the storage-card library; TRUE when at least one card was found (at most
    // kMaxCards). With no card both are empty and the result is FALSE.
    BOOL EnumStorageCards();

    CStringArray m_arrCardNames;
    int m_nCardCount = 0;
};

class CMainApp : public CWinApp {
public:
    // The framework's application name ("Mobile Morvane Logger"): message-box captions and the running-copy check.
    static const TCHAR kAppName[];
    // The library that carries the taller resource set, by its handheld name.
    static const TCHAR kResourceLibrary[];

    CMainApp();
    ~CMainApp() override;

    // The start-up (PrepareStart), then the main dialog run modally (RunMainDialog). Always FALSE: the program ends
    // when the main dialog has closed.
    BOOL InitInstance() override;
    // Every start-up step before the main dialog, in order. FALSE when the program must not run (another instance, a
    // landscape screen, a running copy); the user has then been told where a message belongs.
    BOOL PrepareStart();
    // Runs the main dialog modally (the application's main window while it runs) and destroys it again, which stops
    // the worker.
    void RunMainDialog();

    // Sets m_strCardName to the first mounted storage card; TRUE when one was found (the name stays empty if not).
    BOOL FindStorageCard();
    // 0 when the card m_strCardName can be written (a test file is made and deleted), 1 when not.
    int TestStorageCardWrite();
    // The Exit tab's last step: frees the resource library (when loaded), then sends WM_CLOSE to the main window,
    // which ends its modal loop.
    void ExitApplication();

    // Members in the order the start-up fills them.
    CDeviceInfo m_deviceInfo;
    CFileStoreSync m_fileStoreSync;
    CString m_strExeFolder;                 ///< folder of the running executable, without a trailing backslash
    CString m_strCardName;                  ///< the storage card found (empty when none)
    std::atomic<BOOL> m_bMonitorRunning{0}; ///< live monitoring runs (monitor pages set it; Status and Exit clear it)
    std::atomic<BOOL> m_bDataDownloaded{0}; ///< the logger's data were downloaded since the last settings change
    CAppSettings m_settings;                ///< the registry settings
    CString m_strDataRoot;                  ///< "\My Documents\Morvane", or the same under the storage card
    CString m_strDataRootSlash;             ///< m_strDataRoot with a trailing backslash
    CString m_strProductFolder;             ///< "\Morvane"
    CString m_strCfgFolder;                 ///< "\My Documents\Morvane\CfgFiles"
    CString m_strCacheFolder;               ///< "\My Documents\Morvane\cacheFiles"
    CString m_strLocation;                  ///< "Main Memory" or "Storage Card"
    int m_nScreenHeight = 0, m_nFullScreenHeight = 0, m_nScreenWidth = 0, m_nFullScreenWidth = 0; ///< pixels
    HMODULE m_hResourceLib = nullptr; ///< the loaded resource library; null: the program's own resources
    CString m_strCrLf;                ///< CR LF
    CString m_strFileStoreFolder;     ///< "\ZidevOD File Store\Morvane", the backup root

private:
    HANDLE m_hInstanceMutex = nullptr; ///< held for the life of the program
};

// TRUE when another instance holds the named mutex "MySpecialMutexMorvaneLogger"; otherwise this instance now holds
// it (in *phMutex) until the process ends.
BOOL CheckSingleInstance(HANDLE* phMutex);
// Makes sure the folder exists: TRUE when it is a folder or could be created (only its last component is created).
BOOL EnsureFolder(CString path);

// The application object (AfxGetApp as a CMainApp); null before it exists.
CMainApp* theApp();
