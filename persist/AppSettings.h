#pragma once
// The user's settings: 42 values under HKEY_LOCAL_MACHINE "Software\QOR Instruments\Morvane".
//
// CAppSettings holds them as plain members, named as the values; the application object owns the one instance and the
// rest of the program reads and writes the members directly. Load runs once at start-up; Save writes all 42 values and
// runs only when the user leaves through the Exit tab. Both run on the user-interface thread.

#include "platform/Registry.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

// The key and the open/transfer/close protocol.
class CRegSettingsBase {
public:
    CRegSettingsBase(HKEY hRoot, const CString& strSubKey);
    virtual ~CRegSettingsBase();

    CRegSettingsBase(const CRegSettingsBase&) = delete;
    CRegSettingsBase& operator=(const CRegSettingsBase&) = delete;

    // Opens (creating when missing) the key, reads every value that exists into its member and closes the key.
    // Returns ERROR_SUCCESS, or the system error of the open (members unchanged).
    LONG Load();
    // The same, writing every value from its member; also the error of writing the store when that failed.
    LONG Save();

    // Moves one value between the open key and a member: with bSave sets it (REG_DWORD, 4 bytes), without it reads
    // it when a REG_DWORD value of that name exists; a missing value or one of another type leaves the member alone.
    void TransferDword(BOOL bSave, const wchar_t* pszName, DWORD& value);
    // The same for a text (REG_SZ, UTF-16 with the terminating zero).
    void TransferString(BOOL bSave, const wchar_t* pszName, CString& value);

protected:
    virtual void Transfer(BOOL bSave) = 0;

private:
    // Opens the key, runs Transfer(bSave) and closes the key; the result of Load and Save.
    LONG TransferAll(BOOL bSave);
    LONG OpenKey();
    LONG CloseKey(); ///< the result of RegCloseKey (which writes a changed store)

    HKEY m_hRoot;
    CString m_strSubKey;
    HKEY m_hKey = nullptr; ///< open only during a load or a save
};

class CAppSettings : public CRegSettingsBase {
public:
    // The defaults of a new object (before start-up and registry).
    CAppSettings();
    ~CAppSettings() override;

    // What the application start-up stores before it loads the registry (where it differs from the defaults).
    void SetStartupValues();
    // What the start-up does after loading: each of the four folders still empty gets its standard folder.
    void FillEmptyFolders();

    DWORD MonitorUnits;
    DWORD CalDisplayDecimalNum;
    DWORD DeviceID;
    DWORD useUSBPort;
    DWORD COMPort;
    DWORD COMBaud;
    DWORD LogInterval;
    DWORD Fahrenheit;
    DWORD autoSyncTime;
    DWORD MsgDontAsk;
    DWORD SlowerTransfer;
    CString DataFileFolder;
    CString cfgFileFolder;
    CString cacheFileFolder;
    CString backupFileFolder;
    CString Password; ///< loaded and saved back unchanged; nothing else uses it
    DWORD BitReadDelay;
    DWORD MonitorUserTiltUnitsA;
    DWORD MonitorUserTiltUnitsB;
    DWORD MonitorPick;
    DWORD NewVQLinkHubProgramBaud;
    DWORD xBee115200Baud;
    DWORD VQ3170_NewDataFileFormat;
    DWORD CompressData;
    DWORD CampbellDataFormatFile;
    DWORD AutoDownloadOverwrite;
    DWORD IncrementSerialIPInodeCopy;
    DWORD ConnectToSelectedDeviceOnly;
    DWORD CharDelayGeneral;      ///< ms
    DWORD CharDelayRemote;       ///< ms
    DWORD CharDelaySkinny;       ///< ms
    DWORD CharDelaySkinnyRemote; ///< ms
    DWORD CmdTimeoutGeneral;     ///< ms
    DWORD CmdTimeoutRemote;      ///< ms
    DWORD CmdTimeoutSkinny;      ///< ms
    DWORD SkipStatusReadIPI;
    DWORD SkipStatusReadVQLink;
    DWORD JEXmonDisplayFormat;
    DWORD JEXmonDisplayPerHour;
    DWORD MonitorVQBusList;
    DWORD AutoBackup;
    DWORD SkipHubLedRR;
    /// The access code sent before the logger's protected commands (five characters). Its default is the code the
    /// loggers are built with; a value under "LoggerAccessCode" replaces it. It is only read, never saved, so the
    /// 42 values the program writes stay as they are, and it is never logged or shown.
    CString LoggerAccessCode;
    /// The code that opens the program's protected dialogs and operations, and the code that allows a logger reboot.
    /// Like LoggerAccessCode: built-in defaults, replaced by values under "UiAccessCode" and "RebootCode", read only,
    /// never saved, never logged or shown.
    CString UiAccessCode;
    CString RebootCode;

protected:
    void Transfer(BOOL bSave) override;
};

namespace persist {

extern const wchar_t kSettingsSubKey[];          // "Software\QOR Instruments\Morvane"
extern const wchar_t kDefaultDataFolder[];       // "\My Documents\Morvane"
extern const wchar_t kDefaultCfgFolder[];        // "\My Documents\Morvane\CfgFiles"
extern const wchar_t kDefaultCacheFolder[];      // "\My Documents\Morvane\cacheFiles"
extern const wchar_t kDefaultBackupFolder[];     // "\ZidevOD File Store\Morvane"
extern const wchar_t kDefaultLoggerAccessCode[]; // the loggers' built-in access code
extern const wchar_t kDefaultUiAccessCode[];     // the program's built-in access code
extern const wchar_t kDefaultRebootCode[];       // the built-in reboot code

// The application object's settings, which the data files take their folder from. Registered by the application at
// start-up (null detaches); not owned. Call from the user-interface thread before the worker starts.
void SetActiveSettings(CAppSettings* pSettings);
CAppSettings* GetActiveSettings();
// The DataFileFolder setting, or "\My Documents\Morvane" when no settings are registered or the setting is empty.
CString DataFileFolder();

} // namespace persist
