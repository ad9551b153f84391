/*
 * Loads and saves the program's settings in the registry and publishes the active settings object
 * to other code. Load and Save both run through TransferAll, which opens the key, calls the
 * virtual Transfer with a direction flag and closes the key again. A value missing from the
 * registry leaves its member alone, so whatever a member holds before Load acts as its default.
 * The start-up order is therefore SetStartupValues, Load, FillEmptyFolders.
 */
#include "persist/AppSettings.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace persist {

const wchar_t kSettingsSubKey[] = L"Software\\QOR Instruments\\Morvane";
const wchar_t kDefaultLoggerAccessCode[] = L"QL753";
const wchar_t kDefaultUiAccessCode[] = L"hyx";
const wchar_t kDefaultRebootCode[] = L"Brume";
const wchar_t kDefaultDataFolder[] = L"\\My Documents\\Morvane";
const wchar_t kDefaultCfgFolder[] = L"\\My Documents\\Morvane\\CfgFiles";
const wchar_t kDefaultCacheFolder[] = L"\\My Documents\\Morvane\\cacheFiles";
const wchar_t kDefaultBackupFolder[] = L"\\ZidevOD File Store\\Morvane";

namespace {
std::atomic<CAppSettings*> g_pActive{nullptr};
}

void SetActiveSettings(CAppSettings* pSettings)
{
    // The release store pairs with the acquire load in GetActiveSettings: a thread that sees the
    // pointer also sees the settings written before registration. Later changes to the members get
    // no ordering from it.
    g_pActive.store(pSettings, std::memory_order_release);
}

CAppSettings* GetActiveSettings()
{
    return g_pActive.load(std::memory_order_acquire);
}

CString DataFileFolder()
{
    // The pointer is read once, so the null test and the folder access use the same object even if
    // the registration changes in between.
    CAppSettings* p = GetActiveSettings();
    if (p && !p->DataFileFolder.IsEmpty())
        return p->DataFileFolder;
    return CString(kDefaultDataFolder);
}

} // namespace persist

// ---- CRegSettingsBase
// -------------------------------------------------------------------------------------------------

CRegSettingsBase::CRegSettingsBase(HKEY hRoot, const CString& strSubKey) : m_hRoot(hRoot), m_strSubKey(strSubKey) {}

CRegSettingsBase::~CRegSettingsBase()
{
    // Matters when an exception leaves Transfer with the key still open; after a normal transfer
    // the handle is already null and this does nothing.
    CloseKey();
}

LONG CRegSettingsBase::OpenKey()
{
    // Releases a handle still held, which would leak when m_hKey is overwritten below.
    CloseKey();
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    // Opens the key or creates it when missing. Write access is requested in both directions, so
    // Load too returns an error where writing is denied.
    LONG rc = RegCreateKeyEx(m_hRoot, m_strSubKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey, &dwDisposition);
    if (rc == ERROR_SUCCESS)
        m_hKey = hKey;
    return rc;
}

LONG CRegSettingsBase::CloseKey()
{
    LONG rc = ERROR_SUCCESS;
    if (m_hKey) {
        rc = RegCloseKey(m_hKey);
        // Cleared even when the close fails, so the same handle is never closed twice.
        m_hKey = nullptr;
    }
    return rc;
}

// Transfer is pure virtual in this class, so a load or save must not be started from the base
// constructor or destructor.
LONG CRegSettingsBase::TransferAll(BOOL bSave)
{
    LONG rc = OpenKey();
    if (rc != ERROR_SUCCESS)
        return rc;
    Transfer(bSave);
    // Closing writes the store: a save that could not be written is reported, not taken as done.
    const LONG rcClose = CloseKey();
    // After a load the members already have their values, so a failing close does not count.
    return bSave ? rcClose : ERROR_SUCCESS;
}

LONG CRegSettingsBase::Load()
{
    return TransferAll(FALSE);
}

LONG CRegSettingsBase::Save()
{
    return TransferAll(TRUE);
}

void CRegSettingsBase::TransferDword(BOOL bSave, const wchar_t* pszName, DWORD& value)
{
    // The handle is null outside a load or save, which turns a direct call into a no-op.
    if (!m_hKey)
        return;
    if (bSave) {
        DWORD v = value;
        RegSetValueEx(m_hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
        return;
    }
    DWORD dwType = 0;
    DWORD v = 0;
    DWORD cb = sizeof(v);
    // Reading into a local keeps the member intact on failure. Type and size must both match: a
    // four-byte REG_BINARY value is refused, and a longer value fails the query itself.
    if (RegQueryValueEx(m_hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&v), &cb) == ERROR_SUCCESS &&
        dwType == REG_DWORD && cb == sizeof(v))
        value = v;
}

void CRegSettingsBase::TransferString(BOOL bSave, const wchar_t* pszName, CString& value)
{
    if (!m_hKey)
        return;
    if (bSave) {
        // The characters and the terminating zero.
        const DWORD cb = static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t));
        // The size is in bytes: three characters plus the zero make 8 bytes with a two-byte
        // wchar_t. An empty text is stored as its terminator alone and loads back as empty,
        // replacing the member's earlier content.
        RegSetValueEx(m_hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), cb);
        return;
    }
    DWORD dwType = 0;
    DWORD cb = 0;
    // Without a buffer this call reports just the type and the size in bytes, which sizes the
    // buffer below.
    if (RegQueryValueEx(m_hKey, pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS || dwType != REG_SZ)
        return;
    // Registry text may be stored without a terminating zero. The extra zeroed element leaves room
    // for one: 6 unterminated bytes get 4 elements, and a size of 0 still gives a valid buffer.
    std::vector<wchar_t> buf(cb / sizeof(wchar_t) + 1, 0);
    DWORD cbRead = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    // If the value has grown past the buffer since the first query, this call fails and the member
    // keeps its old text.
    if (RegQueryValueEx(m_hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(buf.data()), &cbRead) !=
            ERROR_SUCCESS ||
        dwType != REG_SZ)
        return;
    const size_t count = std::min<size_t>(cbRead / sizeof(wchar_t), buf.size());
    CString text;
    // Stops at the first zero or at the end of the data read, so anything after an embedded zero
    // is dropped.
    for (size_t i = 0; i < count && buf[i] != 0; ++i)
        text.AppendChar(buf[i]);
    value = text;
}

// ---- CAppSettings
// -----------------------------------------------------------------------------------------------------

CAppSettings::CAppSettings()
    : CRegSettingsBase(HKEY_LOCAL_MACHINE, CString(persist::kSettingsSubKey)), MonitorUnits(1), CalDisplayDecimalNum(2),
      DeviceID(0), useUSBPort(1), COMPort(3), COMBaud(921600), LogInterval(2), Fahrenheit(0), autoSyncTime(0),
      MsgDontAsk(0), SlowerTransfer(0), DataFileFolder(persist::kDefaultDataFolder), BitReadDelay(30),
      MonitorUserTiltUnitsA(0), MonitorUserTiltUnitsB(0), MonitorPick(0), NewVQLinkHubProgramBaud(0), xBee115200Baud(0),
      VQ3170_NewDataFileFormat(0), CompressData(1), CampbellDataFormatFile(0), AutoDownloadOverwrite(0),
      IncrementSerialIPInodeCopy(1), ConnectToSelectedDeviceOnly(0), CharDelayGeneral(5), CharDelayRemote(15),
      CharDelaySkinny(25), CharDelaySkinnyRemote(35), CmdTimeoutGeneral(1200), CmdTimeoutRemote(1200),
      CmdTimeoutSkinny(1200), SkipStatusReadIPI(1), SkipStatusReadVQLink(1), JEXmonDisplayFormat(0),
      JEXmonDisplayPerHour(0), MonitorVQBusList(0), AutoBackup(1), SkipHubLedRR(0),
      LoggerAccessCode(persist::kDefaultLoggerAccessCode), UiAccessCode(persist::kDefaultUiAccessCode),
      RebootCode(persist::kDefaultRebootCode)
{
}

CAppSettings::~CAppSettings()
{
    // Only the registered object detaches itself; destroying another instance leaves the
    // registration in place. Afterwards persist::DataFileFolder falls back to the standard folder
    // instead of following a dangling pointer.
    if (persist::GetActiveSettings() == this)
        persist::SetActiveSettings(nullptr);
}

// Must run before Load, since it would overwrite loaded values. Members not listed keep the
// constructor's values: COMBaud goes from 921600 to 115200, while LogInterval stays 2.
void CAppSettings::SetStartupValues()
{
    DeviceID = 6;
    useUSBPort = 1;
    COMPort = 3;
    COMBaud = 115200;
    Fahrenheit = 0;
    autoSyncTime = 0;
    MsgDontAsk = 0;
    SlowerTransfer = 0;
    // Clears the constructor's default too, so after Load an empty folder means that the registry
    // supplied none.
    DataFileFolder.Empty();
    cfgFileFolder.Empty();
    cacheFileFolder.Empty();
    backupFileFolder.Empty();
    Password.Empty();
    MonitorUserTiltUnitsA = 0;
    MonitorUserTiltUnitsB = 0;
    MonitorPick = 0;
    AutoBackup = 1;
    SkipHubLedRR = 0;
}

// Belongs after Load: an empty text stored in the registry would otherwise blank a folder filled
// earlier. The filled-in paths are ordinary member values and are written by the next Save.
void CAppSettings::FillEmptyFolders()
{
    if (DataFileFolder.IsEmpty())
        DataFileFolder = persist::kDefaultDataFolder;
    if (cfgFileFolder.IsEmpty())
        cfgFileFolder = persist::kDefaultCfgFolder;
    if (cacheFileFolder.IsEmpty())
        cacheFileFolder = persist::kDefaultCacheFolder;
    if (backupFileFolder.IsEmpty())
        backupFileFolder = persist::kDefaultBackupFolder;
}

// One list serves both directions, which keeps loading and saving in step. The names are the
// stored format: after a rename the old value is no longer found and the member keeps its default.
// Order does not matter, as each value is addressed by name.
void CAppSettings::Transfer(BOOL bSave)
{
    TransferDword(bSave, L"MonitorUnits", MonitorUnits);
    TransferDword(bSave, L"CalDisplayDecimalNum", CalDisplayDecimalNum);
    TransferDword(bSave, L"DeviceID", DeviceID);
    TransferDword(bSave, L"useUSBPort", useUSBPort);
    TransferDword(bSave, L"COMPort", COMPort);
    TransferDword(bSave, L"COMBaud", COMBaud);
    TransferDword(bSave, L"LogInterval", LogInterval);
    TransferDword(bSave, L"Fahrenheit", Fahrenheit);
    TransferDword(bSave, L"autoSyncTime", autoSyncTime);
    TransferDword(bSave, L"MsgDontAsk", MsgDontAsk);
    TransferDword(bSave, L"SlowerTransfer", SlowerTransfer);
    TransferString(bSave, L"DataFileFolder", DataFileFolder);
    TransferString(bSave, L"cfgFileFolder", cfgFileFolder);
    TransferString(bSave, L"cacheFileFolder", cacheFileFolder);
    TransferString(bSave, L"backupFileFolder", backupFileFolder);
    TransferString(bSave, L"Password", Password);
    // Save skips these names and deletes nothing, so an override present in the registry survives
    // it.
    if (!bSave) {
        TransferString(FALSE, L"LoggerAccessCode", LoggerAccessCode);
        TransferString(FALSE, L"UiAccessCode", UiAccessCode);
        TransferString(FALSE, L"RebootCode", RebootCode);
    }
    TransferDword(bSave, L"BitReadDelay", BitReadDelay);
    TransferDword(bSave, L"MonitorUserTiltUnitsA", MonitorUserTiltUnitsA);
    TransferDword(bSave, L"MonitorUserTiltUnitsB", MonitorUserTiltUnitsB);
    TransferDword(bSave, L"MonitorPick", MonitorPick);
    TransferDword(bSave, L"NewVQLinkHubProgramBaud", NewVQLinkHubProgramBaud);
    TransferDword(bSave, L"xBee115200Baud", xBee115200Baud);
    TransferDword(bSave, L"VQ3170_NewDataFileFormat", VQ3170_NewDataFileFormat);
    TransferDword(bSave, L"CompressData", CompressData);
    TransferDword(bSave, L"CampbellDataFormatFile", CampbellDataFormatFile);
    TransferDword(bSave, L"AutoDownloadOverwrite", AutoDownloadOverwrite);
    TransferDword(bSave, L"IncrementSerialIPInodeCopy", IncrementSerialIPInodeCopy);
    TransferDword(bSave, L"ConnectToSelectedDeviceOnly", ConnectToSelectedDeviceOnly);
    // SetStartupValues does not touch the delays and time-outs, so with an empty registry the
    // constructor's numbers stand, such as 5 ms here and 1200 ms for CmdTimeoutGeneral.
    TransferDword(bSave, L"CharDelayGeneral", CharDelayGeneral);
    TransferDword(bSave, L"CharDelayRemote", CharDelayRemote);
    TransferDword(bSave, L"CharDelaySkinny", CharDelaySkinny);
    TransferDword(bSave, L"CharDelaySkinnyRemote", CharDelaySkinnyRemote);
    TransferDword(bSave, L"CmdTimeoutGeneral", CmdTimeoutGeneral);
    TransferDword(bSave, L"CmdTimeoutRemote", CmdTimeoutRemote);
    TransferDword(bSave, L"CmdTimeoutSkinny", CmdTimeoutSkinny);
    TransferDword(bSave, L"SkipStatusReadIPI", SkipStatusReadIPI);
    TransferDword(bSave, L"SkipStatusReadVQLink", SkipStatusReadVQLink);
    TransferDword(bSave, L"JEXmonDisplayFormat", JEXmonDisplayFormat);
    TransferDword(bSave, L"JEXmonDisplayPerHour", JEXmonDisplayPerHour);
    TransferDword(bSave, L"MonitorVQBusList", MonitorVQBusList);
    TransferDword(bSave, L"AutoBackup", AutoBackup);
    TransferDword(bSave, L"SkipHubLedRR", SkipHubLedRR);
}
