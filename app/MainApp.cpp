/*
 * Start-up runs as a chain of gates: InitInstance calls PrepareStart, and a refusal at the mutex,
 * the orientation check or the window search skips the main dialog. Later steps lean on earlier
 * ones: the folder names get their main-memory values first, the card test may then move the data
 * root, and only after that are folders created and passed on. The application object owns the
 * mutex handle and the resource library; ExitApplication or the destructor frees the library,
 * whichever runs first.
 */
#include "app/MainApp.h"

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Termination.h"
#include "platform/Thread.h"

#include "app/DlgMain.h"

const TCHAR CMainApp::kAppName[] = _T("Mobile Morvane Logger");
const TCHAR CMainApp::kResourceLibrary[] = _T("VQLoggerResDLL.dll");

namespace {

const TCHAR kInstanceMutex[] = _T("MySpecialMutexMorvaneLogger");
const TCHAR kSecondInstanceText[] =
    _T("One instance of ZI Veroza Ravi is already running.\nMultiple instances are not allowed.");
const TCHAR kLandscapeText[] = _T("Lanscape screen mode detected. Please change to portrait mode and start again.");

// Full-screen heights that take the taller resource set: 270 to 714 pixels.
constexpr int kLibraryMinHeight = 270;
constexpr int kLibraryMaxHeight = 714;

} // namespace

CMainApp* theApp()
{
    return static_cast<CMainApp*>(AfxGetApp());
}

BOOL CheckSingleInstance(HANDLE* phMutex)
{
    HANDLE h = CreateMutex(nullptr, TRUE, kInstanceMutex);
    // CreateMutex also returns a valid handle when the name already exists, so the last error
    // tells the cases apart and must be read before another call changes it. Closing this handle
    // leaves the first instance's mutex in place.
    if (h && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return TRUE;
    }
    *phMutex = h;
    return FALSE;
}

BOOL EnsureFolder(CString path)
{
    WIN32_FIND_DATA fd{};
    HANDLE h = FindFirstFile(path, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        // A plain file of this name falls through to CreateDirectory, which fails on it, so the
        // result is FALSE.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return TRUE;
    }
    return CreateDirectory(path, nullptr);
}

// ---- CDeviceInfo ------------------------------------------------------------------------------------------------

BOOL CDeviceInfo::EnumStorageCards()
{
    m_arrCardNames.RemoveAll();
    m_nCardCount = 0;
    WIN32_FIND_DATA records[kMaxCards] = {};
    HANDLE h = FindFirstFlashCard(&records[0]);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    int n = 1;
    // The first card already sits in record 0, hence n starts at 1. The bound is tested before the
    // call, so index 10 is not touched.
    while (n < kMaxCards && FindNextFlashCard(h, &records[n]))
        ++n;
    FindClose(h);
    for (int i = 0; i < n; ++i)
        m_arrCardNames.Add(CString(records[i].cFileName));
    m_nCardCount = n;
    return n > 0;
}

// ---- CMainApp ---------------------------------------------------------------------------------------------------

CMainApp::CMainApp() : CWinApp(kAppName), m_strFileStoreFolder(_T(" "))
{
    m_strCrLf.Format(_T("%c%c"), 13, 10);
}

CMainApp::~CMainApp()
{
    if (m_hResourceLib) {
        // Resources must point back to the program before the library is unloaded, or later
        // lookups would use a dead module.
        AfxSetResourceHandle(AfxGetInstanceHandle());
        FreeLibrary(m_hResourceLib);
        m_hResourceLib = nullptr;
    }
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

BOOL CMainApp::InitInstance()
{
    if (PrepareStart())
        RunMainDialog();
    // FALSE keeps the framework from entering its own message loop; DoModal has already run one.
    return FALSE;
}

BOOL CMainApp::PrepareStart()
{
    // A termination signal during start-up is kept until the main window exists, which then closes as by Exit.
    platform::PostOnTerminationSignal(nullptr, WM_CLOSE);
    // A data file that reaches a file-size limit fails its write and is reported; the program goes on.
    platform::IgnoreFileSizeSignal();

    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    m_nFullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_nFullScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    m_hResourceLib = nullptr;

    // The handle test comes first because a repeated call would otherwise take this process's own
    // mutex for another instance.
    if (!m_hInstanceMutex && CheckSingleInstance(&m_hInstanceMutex)) {
        AfxMessageBox(kSecondInstanceText, MB_OK);
        return FALSE;
    }
    if (m_nFullScreenWidth > m_nFullScreenHeight) {
        AfxMessageBox(kLandscapeText, MB_ICONERROR);
        return FALSE;
    }
    // Both ends count: 270 and 714 try the library, 269 and 715 do not. If loading fails, the
    // handle stays null and the program's own resources serve.
    if (m_nFullScreenHeight >= kLibraryMinHeight && m_nFullScreenHeight <= kLibraryMaxHeight) {
        m_hResourceLib = LoadLibrary(kResourceLibrary);
        if (m_hResourceLib)
            AfxSetResourceHandle(m_hResourceLib);
    }
    CallShellOrdinal(9);

    m_strDataRoot = persist::kDefaultDataFolder;
    m_strDataRootSlash = m_strDataRoot + _T("\\");
    m_strProductFolder = _T("\\Morvane");
    m_strCfgFolder = persist::kDefaultCfgFolder;
    m_strCacheFolder = persist::kDefaultCacheFolder;
    m_strFileStoreFolder = persist::kDefaultBackupFolder;
    m_strLocation.Empty();

    m_settings.SetStartupValues();

    if (CWnd* pRunning = CWnd::FindWindow(nullptr, m_pszAppName)) {
        pRunning->SetForegroundWindow();
        return FALSE;
    }

    m_settings.Load();
    // A damaged settings store was put aside and the defaults are used: the user is told.
    const CString notice = platform::TakeRegistryNotice();
    if (!notice.IsEmpty())
        AfxMessageBox(notice, MB_ICONEXCLAMATION);
    persist::SetActiveSettings(&m_settings);
    m_strLocation = _T("Main Memory");

    TCHAR path[261] = {};
    GetModuleFileName(nullptr, path, 260);
    m_strExeFolder = path;
    // "\Morvane\a.exe" has its last backslash at 8 and gives "\Morvane"; "\a.exe" has it at 0 and
    // gives an empty folder.
    const int slash = m_strExeFolder.ReverseFind(_T('\\'));
    m_strExeFolder = slash >= 1 ? m_strExeFolder.Left(slash) : CString();

    // The order matters: FindStorageCard fills the name that the other two tests use, and the card
    // is written to only when the program's path contains that name. With "Storage Card", the data
    // root becomes "\Storage Card\My Documents\Morvane"; the other folders keep their places.
    if (FindStorageCard() && m_strExeFolder.Find(m_strCardName) >= 0 && TestStorageCardWrite() == 0) {
        m_strDataRoot = _T("\\") + m_strCardName + m_strDataRoot;
        m_strDataRootSlash = m_strDataRoot + _T("\\");
        m_strLocation = _T("Storage Card");
    }

    EnsureFolder(m_strDataRoot);
    EnsureFolder(m_strCfgFolder);
    EnsureFolder(m_strCacheFolder);
    m_settings.FillEmptyFolders();
    m_fileStoreSync.SetFolders(m_strDataRoot, m_strFileStoreFolder);
    return TRUE;
}

void CMainApp::RunMainDialog()
{
    CDlgMain dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is a local object, so the pointer is cleared before it is destroyed.
    m_pMainWnd = nullptr;
}

BOOL CMainApp::FindStorageCard()
{
    m_strCardName.Empty();
    WIN32_FIND_DATA fd{};
    HANDLE h = FindFirstFile(_T("\\Storage Card*"), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD kCardMarks = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
    BOOL bFound = FALSE;
    do {
        // Both bits are required: a mounted card shows directory and temporary (0x110), while an
        // ordinary folder whose name also begins with "Storage Card" shows only 0x10 and is passed
        // over.
        if ((fd.dwFileAttributes & kCardMarks) == kCardMarks) {
            m_strCardName = fd.cFileName;
            bFound = TRUE;
            break;
        }
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return bFound;
}

int CMainApp::TestStorageCardWrite()
{
    const CString path = _T("\\") + m_strCardName + _T("\\TestWrite.txt");
    CFile f;
    if (!f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone))
        return 1;
    // The file is closed first, as an open file cannot be deleted.
    f.Close();
    DeleteFile(path);
    return 0;
}

void CMainApp::ExitApplication()
{
    if (m_hResourceLib) {
        AfxSetResourceHandle(AfxGetInstanceHandle());
        FreeLibrary(m_hResourceLib);
        // Null tells the destructor that the library is already freed.
        m_hResourceLib = nullptr;
    }
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_CLOSE);
}
