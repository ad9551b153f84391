// Connection and status refresh: opening the port (states 0 and 24), the connection reset (1), waking and
// identifying the logger (3), the settings read from a settings cache file or with the model's reader (4), the idle
// refresh (21 and 40), and the serial-number checks before a download, dump or settings write.
//
// Every step runs on the worker thread. A step that fails leaves its state as it is, so the next pass tries again;
// none gives up on its own. Every pause checks the stop flag (CCommWorker::Pause), and a failing pass that nothing
// paced takes IDLE_PASS_MS, so a missing logger never makes the loop spin.

#include <algorithm>

#include "logger/CommWorker.h"
#include "logger/LoggerFamilies.h"
#include "logger/readers/SettingsReader.h"
#include "model/DisplayFormat.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "persist/CacheHelpers.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {

// Pauses (ms). The logger needs time after each wake-up before it takes a command; the radio link adds the hub's
// relay time.
constexpr DWORD kOpenPortPassMs = 200;    // state 0 sleeps this after every attempt
constexpr DWORD kPortOpenedPauseMs = 500; // the adapter settles after the open
constexpr DWORD kResetPauseMs = 500;
constexpr int kResetCharDelayMs = 5; // the line's pace until the logger is identified
constexpr int kResetMonitorTimeoutMs = 1200;
constexpr DWORD kWakeLinePauseMs = 200;     // after the empty line, the "#" wake-ups and "# 20"
constexpr int kWakeAttempts = 3;            // "#" is sent until the logger answers, at most this often
constexpr int kWakeReplyMs = 500;           // window of each "#"
constexpr int kIdentifyAttempts = 3;        // CSerial::ConnectToLogger banner attempts
constexpr DWORD kSerialWakePauseMs = 500;   // after the answered "#" (cable)
constexpr DWORD kSerialWakeRadioMs = 1000;  // the same on the radio link
constexpr DWORD kSerialAwakePauseMs = 100;  // after "# 20" (cable)
constexpr DWORD kSerialAwakeRadioMs = 1000; // the same on the radio link
constexpr int kSerialQueryAttempts = 3;
constexpr int kSerialQueryMs = 1200;
constexpr DWORD kSerialRetryPauseMs = 1000;
constexpr DWORD kSerialAnsweredPauseMs = 1000;
constexpr int kSerialSnAt = 3;      // "SN 12345": the serial number after the echo
constexpr int kSerialSAt = 2;       // "S,12345,...": the serial number after the comma
constexpr int kSerialLastChar = 99; // the serial text ends here at the latest
constexpr double kSerialSnBelowFirmware = 1.06;
constexpr DWORD kFirstReadPassPauseMs = 10;
constexpr DWORD kEndWakePauseMs = 500; // the page loggers' wake-ups before the pointer read: "#", "#", "# 20"
constexpr DWORD kEndWake2PauseMs = 200;
constexpr DWORD kEndAwakePauseMs = 100;
constexpr DWORD kSleepPauseMs = 500; // after "# 0"
constexpr DWORD kCacheBatteryPauseMs = 100;
constexpr DWORD kCacheDonePauseMs = 100;
constexpr DWORD kNewDevicePauseMs = 1000;
constexpr DWORD kRefreshAnsweredPauseMs = 500;
constexpr int kUnsupportedNotices = 3; // 10/0 is posted this often for a type without a reader

// Old firmware restarts logging with "RL 6" instead of "RL 0".
constexpr double kRestartCmdFirmware = 3.04;
const wchar_t kRestartCmdNew[] = L"RL 0";
const wchar_t kRestartCmdOld[] = L"RL 6";

// The two EEPROM words that bound the age of a usable cache file: the larger is the lowest counter allowed.
constexpr int kCacheMinWordA = 838;
constexpr int kCacheMinWordB = 833;
// A cache file's counter is the "%d" of its time, so no file's counter lies above this. A word above it (an erased
// word with one byte written, a misread) bounds nothing: it counts as a word that could not be read, which would
// otherwise reject every cache file.
constexpr DWORD kMaxCacheCounter = 0x7FFFFFFF;

DWORD CacheCounterBound(DWORD word)
{
    return word > kMaxCacheCounter ? 0 : word;
}

// The idle refresh's pace (in passes of at least 50 ms) and its retry limits.
constexpr int kPollPassesCable = 110;
constexpr int kPollPassesRadio = 30;
constexpr int kRetryLimitCable = 2;
constexpr int kRetryLimitRadio = 10;
constexpr int kPortTestPasses = 20;
// Status-query modes of the current record (set by the settings readers).
constexpr int kQuerySerialNumber = 1;
constexpr int kQueryStatusText = 2;

// The user's settings the connection reads (the application registers its own; the defaults stand in without it).
const CAppSettings& Settings()
{
    if (const CAppSettings* active = persist::GetActiveSettings()) {
        return *active;
    }
    static const CAppSettings defaults;
    return defaults;
}

// "#" until the logger answers, at most kWakeAttempts times: 1 when it answered.
int WakeWithHash(CSerial& serial)
{
    for (int i = 0; i < kWakeAttempts && !serial.m_bStop; ++i) {
        CString reply;
        if (serial.CmdSendNoCRback(CString(L"#"), &reply, kWakeReplyMs)) {
            return 1;
        }
    }
    return 0;
}

// The settings readers' failure counters start afresh with each connection and after each read.
void ClearReaderWords(CLogger& logger)
{
    logger.m_ReaderState.m_nImageReadFailures = 0;
    logger.m_ReaderState.m_nImageChunkFailures = 0;
    logger.m_ReaderState.m_nSensorPageFailures = 0;
}

// A command line without waiting for its reply (the wake-ups and "# 0", whose echo later exchanges drain).
void SendLine(CSerial& serial, const wchar_t* text)
{
    serial.SendCmdStr(CString(text), 1, 0);
}

} // namespace

// ---- The states ----------------------------------------------------------------------------------------------------

void CCommWorker::OpenPortState()
{
    if (OpenPort()) {
        m_nNextState = STATE_RESET;
    }
    Pause(kOpenPortPassMs);
}

void CCommWorker::ReconnectState()
{
    // The first pass in a state never opens the port, so the way back always leads through state 0.
    if (!OpenPort()) {
        m_nNextState = STATE_OPEN_PORT;
    }
}

void CCommWorker::ResetState()
{
    ResetConnection();
    CSerial& serial = m_pLogger->m_Serial;
    if (serial.m_bRadioLink) {
        serial.m_nDeviceType = DEVICE_REMOTE; // the radio hub answers first
        Notify(NOTICE_CONNECTED, CONNECTED_ANSWERED);
        m_nNextState = STATE_HUB_RADIO_AFTER_RESET;
    } else {
        m_nNextState = STATE_CONNECT;
    }
}

void CCommWorker::ConnectState()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    const DWORD start = GetTickCount();
    if (Settings().useUSBPort && !logger.TestPortState()) {
        Post(STATUS_NO_ANSWER, LINK_USB);
        serial.m_bConnected = 0;
        logger.m_CurrentRecord.m_SettingsValid = 0;
        PaceFailedPass(start);
        return;
    }
    if (!ConnectLogger()) {
        PaceFailedPass(start);
        return;
    }
    if (serial.m_bBootloader) {
        // A logger in its boot loader has no settings to read: say so once and keep trying.
        if (!logger.m_bBootloaderNotified) {
            Post(STATUS_BOOTLOADER, 0);
            logger.m_bBootloaderNotified = 1;
        }
        PaceFailedPass(start);
        return;
    }
    logger.m_bBootloaderNotified = 0;
    if (m_bRemoteConnect) {
        // The remote logger answered: its connect succeeded, whichever way the handshake went (a busy remote's
        // status would still read as a probe in progress).
        logger.m_CurrentRecord.m_nRemoteLinkStatus = REMOTE_LINK_CONNECTED;
        m_bRemoteConnect = 0;
    }
    m_nNextState = STATE_READ_SETTINGS;
}

void CCommWorker::ReadSettingsState()
{
    CLogger& logger = *m_pLogger;
    const DWORD start = GetTickCount();
    if (Settings().useUSBPort && !logger.TestPortState()) {
        Post(STATUS_NO_ANSWER, LINK_USB);
        logger.m_Serial.m_bConnected = 0;
        logger.m_CurrentRecord.m_SettingsValid = 0;
        m_nNextState = STATE_RESET;
        return;
    }
    switch (ReadSettingsImage()) {
    case 1:
        if (logger.m_Serial.m_bRadioLink) {
            UpdateRemoteNode();
        }
        Post(STATUS_PROGRESS_CLOSE, 0);
        m_nNextState = STATE_IDLE;
        break;
    case 2:
        Post(STATUS_RESULT, RESULT_MEMORY_CORRUPTED);
        Post(STATUS_PROGRESS_CLOSE, 0);
        m_nNextState = STATE_IDLE;
        break;
    default:
        PaceFailedPass(start);
        break;
    }
}

void CCommWorker::PaceFailedPass(DWORD start)
{
    const DWORD spent = GetTickCount() - start;
    if (spent < IDLE_PASS_MS) {
        Pause(IDLE_PASS_MS - spent);
    }
}

// ---- The steps -----------------------------------------------------------------------------------------------------

int CCommWorker::OpenPort()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    logger.m_CurrentRecord.m_SettingsValid = 0;
    if (m_bStateChanged) {
        Notify(NOTICE_PORT, PORT_NOT_AVAILABLE);
        return 0;
    }
    if (!serial.m_bPortSelected) {
        // No device chosen: the port is not touched; the user connects from the Status tab.
        Post(STATUS_PORT, PORT_NOT_AVAILABLE);
        Notify(NOTICE_PORT, PORT_NOT_AVAILABLE);
        return 0;
    }
    if (!logger.OpenLoggerPort()) {
        Post(STATUS_PORT, PORT_NOT_AVAILABLE);
        Notify(NOTICE_PORT, PORT_NOT_AVAILABLE);
        serial.m_nDeviceType = DEVICE_NONE;
        return 0;
    }
    Post(STATUS_PORT, PORT_OPENED);
    Notify(NOTICE_PORT, PORT_OPENED);
    Pause(kPortOpenedPauseMs);
    return 1;
}

int CCommWorker::ResetConnection()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& r = logger.m_CurrentRecord;
    m_nRetry = 0;
    logger.m_bBootloaderNotified = 0;
    m_nPassCount = 10;
    Post(STATUS_INIT_PROBLEM, 0);
    Notify(NOTICE_INITIALIZING, 0);
    r.m_SettingsValid = 0;
    // The download's CSV and TOA5 files belong to the download object, which closes them itself.
    r.m_Variant = 0;
    serial.m_nCharDelay = kResetCharDelayMs;
    serial.m_nMonitorTimeout = kResetMonitorTimeoutMs;
    ClearReaderWords(logger);
    r.m_CacheResult = CACHE_NOT_CONSULTED;
    Pause(kResetPauseMs);
    return 1;
}

int CCommWorker::ConnectLogger()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    serial.m_bConnected = 0;
    if (serial.m_nPort >= 0) {
        // An empty line, then "#" until the logger answers and "# 20": the logger wakes and stays awake.
        SendLine(serial, L"");
        Pause(kWakeLinePauseMs);
        WakeWithHash(serial);
        Pause(kWakeLinePauseMs);
        SendLine(serial, L"# 20");
        Pause(kWakeLinePauseMs);
    }
    if (m_bStateChanged) {
        if (!serial.m_bRadioLink) {
            Post(STATUS_CONNECTING, IDENTIFY_NO_LOGGER);
            Notify(NOTICE_CONNECTING, 0);
        }
        return 0;
    }
    const int type = serial.ConnectToLogger(kIdentifyAttempts);
    serial.m_nDeviceType = type;
    if (type < 1) {
        Post(STATUS_CONNECTING, IDENTIFY_NO_LOGGER);
        Notify(NOTICE_CONNECTING, 0);
        return 0;
    }
    serial.m_bConnected = 1;
    const CAppSettings& s = Settings();
    const bool thin = LoggerModel(type).slowLine; // the thin logger reads its line more slowly
    if (serial.m_bRadioLink) {
        serial.m_nCharDelay = static_cast<int>(thin ? s.CharDelaySkinnyRemote : s.CharDelayRemote);
        serial.m_nMonitorTimeout = static_cast<int>(thin ? s.CmdTimeoutSkinny : s.CmdTimeoutRemote);
    } else {
        serial.m_nCharDelay = static_cast<int>(thin ? s.CharDelaySkinny : s.CharDelayGeneral);
        serial.m_nMonitorTimeout = static_cast<int>(thin ? s.CmdTimeoutSkinny : s.CmdTimeoutGeneral);
    }
    Post(STATUS_CONNECTING, IDENTIFY_DONE);
    Notify(NOTICE_CONNECTED, CONNECTED_LOGGER);
    return 1;
}

// The family row names the model's settings reader and its quiet twin, the status refresh's. A model without one
// has none in the connection: the acoustic array logger is read by the remote download's refresh.
int CCommWorker::RunModelReader(int deviceType, bool quiet)
{
    const CLoggerFamily& family = LoggerFamily(deviceType);
    int (CLogger::*reader)() = quiet ? family.readQuiet : family.read;
    return reader != nullptr ? (m_pLogger->*reader)() : -1;
}

int CCommWorker::ReadSettingsImage()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& r = logger.m_CurrentRecord;
    const int type = serial.m_nDeviceType;
    const CLoggerModel& model = LoggerModel(type);
    const bool radio = serial.m_bRadioLink != 0;

    bool useCache = false;
    if (!r.m_CacheStale && !model.singleChannel) {
        useCache = radio ? r.m_UseCacheOverRadio != 0 : (model.cacheOnCable && r.m_UseCacheForVQ3690);
    }
    r.m_SensorErrors = 0;
    Post(STATUS_SETTINGS, SETTINGS_STARTED);
    Notify(NOTICE_SETTINGS, SETTINGS_STARTED);

    int result = 0;
    if (useCache) {
        result = LookUpSettingsCache(true);
        if (r.m_CacheResult == CACHE_TAKEN) {
            if (!logger.m_StatusRecord.RadioModuleAccepted()) {
                Post(STATUS_INVALID_HUB_RADIO, 0);
            }
            if (model.pageCommands) {
                EndPageLoggerRead(result);
            }
            ClearReaderWords(logger);
            r.m_SettingsValid = 1;
            Post(STATUS_SETTINGS, SETTINGS_FROM_CACHE);
            Notify(NOTICE_SETTINGS, NOTICE_SETTINGS_DONE);
            Pause(kCacheDonePauseMs);
            const CLoggerFamily& family = LoggerFamily(type);
            Post(family.pageSet, 0);
            r.m_FilePrefix = family.filePrefix;
            return result;
        }
        r.m_CacheResult = CACHE_READ_FROM_LOGGER;
    }

    Post(STATUS_SETTINGS, SETTINGS_STARTED);
    Notify(NOTICE_SETTINGS, SETTINGS_STARTED);
    if (m_bStateChanged) {
        Pause(kFirstReadPassPauseMs);
        result = 0;
        m_nRetry = 0;
    } else {
        const int read = RunModelReader(type, false);
        if (read < 0) {
            result = 0;
            if (m_nRetry < kUnsupportedNotices) {
                ++m_nRetry;
                Post(STATUS_ERROR, 0);
            }
        } else if (read == 1 || (!model.singleChannel && read != 0)) {
            m_nRetry = 0;
            result = 1;
            ClearReaderWords(logger);
            r.m_SettingsValid = 1;
            Post(STATUS_SETTINGS, SETTINGS_FROM_LOGGER);
            Notify(NOTICE_SETTINGS, NOTICE_SETTINGS_DONE);
        } else {
            // The single-channel reader's 2 (its memory is corrupted) is the step's result; anything else fails.
            result = model.singleChannel && read == 2 ? 2 : 0;
            ++m_nRetry;
        }
    }

    if (m_nRetry == 0 && result == 1 && radio && !logger.m_StatusRecord.RadioModuleAccepted()) {
        Post(STATUS_INVALID_HUB_RADIO, 0);
    }
    if (model.pageCommands) {
        EndPageLoggerRead(result);
        if (FirmwareBelow(r.Firmware, kRestartCmdFirmware) && r.m_strRestartCmd == kRestartCmdNew) {
            r.m_strRestartCmd = kRestartCmdOld;
        }
    }
    if (result != 0 && model.keepsCacheFile) {
        WriteSettingsCacheFile();
    }
    return result;
}

int CCommWorker::LookUpSettingsCache(bool postFound)
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    const int type = logger.m_Serial.m_nDeviceType;
    const DWORD wordA = CacheCounterBound(logger.ReadEEWord(kCacheMinWordA));
    const DWORD wordB = CacheCounterBound(logger.ReadEEWord(kCacheMinWordB));
    const DWORD minCounter = std::max(wordA, wordB);
    const CString model = logger.DeviceTypeName(type);
    const CString serialText = logger.ReadSerialWithWake();
    float firmware = 0.0f;
    logger.ReadFirmwareVersion(&firmware);
    if (!FindSettingsCache(model, serialText, firmware, minCounter)) {
        r.m_CacheResult = CACHE_READ_FROM_LOGGER;
        return 0;
    }
    if (postFound) {
        Post(STATUS_SETTINGS, SETTINGS_CACHE_FOUND);
    }
    r.m_CacheResult = CACHE_LOADING;
    if (!LoadSettingsCacheFile(r.m_CacheFileName)) {
        r.m_CacheResult = CACHE_FAILED;
        return 0;
    }
    m_nRetry = 0;
    logger.ReadBatteryStatus();
    Pause(kCacheBatteryPauseMs);
    r.m_ReadTime = CTime::GetCurrentTime();
    r.m_CacheResult = logger.ReadStatus() ? CACHE_TAKEN : CACHE_FAILED;
    return 1;
}

int CCommWorker::RefreshSettingsImage()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& r = logger.m_CurrentRecord;
    const int type = serial.m_nDeviceType;
    const bool radio = serial.m_bRadioLink != 0;

    r.m_SensorErrors = 0;
    Post(STATUS_REFRESH_SETTINGS, REFRESH_STARTED);
    if (radio && r.m_UseCacheOverRadio) {
        LookUpSettingsCache(false);
        if (r.m_CacheResult == CACHE_TAKEN) {
            if (!logger.m_StatusRecord.RadioModuleAccepted()) {
                Post(STATUS_INVALID_HUB_RADIO, 0);
            }
            const CLoggerFamily& family = LoggerFamily(type);
            Post(family.pageSet, 0);
            r.m_FilePrefix = family.filePrefix;
            ClearReaderWords(logger);
            r.m_SettingsValid = 1;
            Post(STATUS_REFRESH_SETTINGS, REFRESH_DONE);
            return 1;
        }
        r.m_CacheResult = CACHE_READ_FROM_LOGGER;
    }
    if (m_bStateChanged) {
        m_nRetry = 0;
        return 0;
    }
    Post(STATUS_REFRESH_SETTINGS, REFRESH_STARTED);
    int result = 0;
    const int read = RunModelReader(type, true);
    if (read < 0) {
        // No reader for this type: the count stops at its limit, so the state keeps trying until it is cancelled.
        if (m_nRetry < kUnsupportedNotices) {
            ++m_nRetry;
        }
    } else if (read == 1) {
        m_nRetry = 0;
        result = 1;
        ClearReaderWords(logger);
        r.m_SettingsValid = 1;
        Post(STATUS_REFRESH_SETTINGS, REFRESH_DONE);
    } else {
        result = LoggerModel(type).singleChannel && read == 2 ? 2 : 0;
        ++m_nRetry;
    }
    if (result == 1 && radio && !logger.m_StatusRecord.RadioModuleAccepted()) {
        Post(STATUS_INVALID_HUB_RADIO, 0);
    }
    return result;
}

void CCommWorker::EndPageLoggerRead(int result)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    SendLine(serial, L"#");
    Pause(kEndWakePauseMs);
    SendLine(serial, L"#");
    Pause(kEndWake2PauseMs);
    SendLine(serial, L"# 20");
    Pause(kEndAwakePauseMs);
    if (m_nRetry == 0 && result == 1) {
        if (!logger.ReadMemoryPointers()) {
            Post(STATUS_RESULT, RESULT_POINTERS_RANGE);
        }
        SendLine(serial, L"# 0");
        Pause(kSleepPauseMs);
    }
}

void CCommWorker::UpdateRemoteNode()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    if (CurrentNode() == nullptr) {
        return;
    }
    // The node list shows serial numbers without the family letters and leading zeros.
    CString serial = r.SerialNumber;
    if (serial.GetLength() > 2) {
        serial.Remove(L'V');
        serial.Remove(L'Q');
        serial.Remove(L'B');
    }
    serial.TrimLeft(L'0');
    const bool typeKnown = !MeasuresLinearPots(r.m_Variant);
    const int type = logger.m_Serial.m_nDeviceType;
    ChangeNode([&](CRemoteNodeRecord& node) {
        node.SerialNum = serial;
        node.ConSuccess = 1;
        node.m_nRecordCount = r.m_RecordCount;
        if (typeKnown)
            node.LoggerID = type;
        node.Label = r.LoggerLabel;
        node.NetID = r.m_Radio.NetworkID;
    });
    r.m_Radio.NetIDlastUsed = r.m_Radio.NetworkID;
    r.m_nLastSelNode = r.m_nCurrentNode;
    r.m_bNodeListChanged = 1;
}

// ---- The settings cache --------------------------------------------------------------------------------------------

int CCommWorker::VersionAtLeast(const CString& version, const CString& reference)
{
    return persist::CacheVersionAccepted(version, reference) ? 1 : 0;
}

int CCommWorker::FindSettingsCache(const CString& model, const CString& serial, float firmware, DWORD minCounter)
{
    // The newest file by its counter among those this program version wrote and the logger still accepts, whatever
    // order the folder lists them in.
    const CString folder = persist::kDefaultCacheFolder;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(folder + L"\\" + persist::SettingsCachePattern(model, serial, firmware), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return 0;
    }
    CString chosen;
    unsigned long long best = 0;
    bool found = false;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            continue;
        }
        const CString name(fd.cFileName);
        unsigned long long counter = 0;
        if (!persist::CacheFileStamp(name, &counter) || counter < minCounter) {
            continue;
        }
        if (!VersionAtLeast(persist::CacheFileVersion(name), persist::kCacheFormatVersion)) {
            continue;
        }
        if (!found || counter >= best) {
            best = counter;
            chosen = name;
            found = true;
        }
    } while (FindNextFile(h, &fd));
    FindClose(h);
    if (!found) {
        return 0;
    }
    CLoggerRecord& r = m_pLogger->m_CurrentRecord;
    r.m_CacheFileName = chosen;
    r.m_CacheStampText = persist::FormatSeconds2000(static_cast<int>(best));
    return 1;
}

namespace {

// The parts of a CLogger that a cache load fills, staged apart so that a file that fails half-way changes nothing.
struct CacheStage {
    CLoggerRecord record;
    CSensorRecordList sensors, desiredSensors, busSensors, desiredBusSensors;
    CIntervalEntry intervals[INTERVAL_TABLE_SIZE];
    int busNodeIndex[BUS_NODE_INDEX_SIZE] = {};
    CStringArray busNodeSerials, modbusNodeAddresses;
    int compPageLen = 0;

    ~CacheStage()
    {
        for (CSensorRecordList* list : {&sensors, &desiredSensors, &busSensors, &desiredBusSensors}) {
            readers::ClearSensorList(*list);
        }
    }
};

// Every field of a record, those the record's assignment keeps for its holder included.
void CopyWholeRecord(CLoggerRecord& to, const CLoggerRecord& from)
{
    static_cast<CLoggerRecordFields&>(to) = static_cast<const CLoggerRecordFields&>(from);
}

// Moves the records of from into to, deleting those to held.
void MoveList(CSensorRecordList& to, CSensorRecordList& from)
{
    readers::ClearSensorList(to);
    to.Append(from);
    from.RemoveAll();
}

// The record ring's first page of a cached logger, as its settings reader finds it: the page after the sensor pages
// that the walk of the device type takes. A file written before the filler count was kept gives the count with the
// debug records, which is the walk's count on every type but a VQ3690 from the firmware that counts fillers apart:
// only the logger knows that one, so such a file is not used (false).
bool PlaceRecordRing(CLoggerRecord& r, int deviceType)
{
    if (r.SensorNUMInclNullConf < 0) {
        if (LoggerModel(deviceType).fillersCountedApart &&
            !FirmwareBelow(r.Firmware, readers::kVQ3690FillerCountFirmware))
            return false;
        r.SensorNUMInclNullConf = r.SensorNumInclDebug;
    }
    r.m_nMemoryStartPage = readers::FirstDataPage(readers::WalkedSensorRecords(r, deviceType), r.SensorsPerPage);
    return true;
}

} // namespace

int CCommWorker::LoadSettingsCacheFile(const CString& name)
{
    CLogger& logger = *m_pLogger;
    CacheStage stage;
    CopyWholeRecord(stage.record, logger.m_CurrentRecord);
    stage.record.SensorNUMInclNullConf = -1; // stays so when the file does not hold the count
    stage.compPageLen = logger.m_Serial.m_nCompPageLen;

    CConfigLoggerView view;
    view.pCurrentRecord = &stage.record;
    view.getDeviceType = [&logger] { return static_cast<int>(logger.m_Serial.m_nDeviceType); };
    view.getCompPageLen = [&stage] { return stage.compPageLen; };
    view.setCompPageLen = [&stage](int n) { stage.compPageLen = n; };
    view.currentSensors = CSensorListRef(stage.sensors);
    view.desiredSensors = CSensorListRef(stage.desiredSensors);
    view.currentBusSensors = CSensorListRef(stage.busSensors);
    view.desiredBusSensors = CSensorListRef(stage.desiredBusSensors);
    view.pReadIntervals = stage.intervals;
    view.nReadIntervals = INTERVAL_TABLE_SIZE;
    view.pBusNodeIndex = stage.busNodeIndex;
    view.nBusNodeIndex = BUS_NODE_INDEX_SIZE;
    view.pBusNodeSerials = &stage.busNodeSerials;
    view.pModbusNodeAddresses = &stage.modbusNodeAddresses;

    m_cacheFile.SetPath(CString(persist::kDefaultCacheFolder) + L"\\" + name);
    m_cacheFile.SetLoggerView(view);
    const BOOL loaded = m_cacheFile.LoadSettingsCache(&stage.record);
    m_cacheFile.Close(FALSE); // a load that stopped on a bad value leaves the file open
    m_cacheFile.SetLogger(&logger);
    if (!loaded) {
        return 0;
    }
    // A file cut short loses whole sensor sections without failing a key of the header: every sensor the header
    // counts must have arrived.
    const CLoggerRecord& s = stage.record;
    const long long counted = static_cast<long long>(s.SensorNumVWT) + s.SensorNumIPI + s.SensorNumLP +
                              s.SensorNumTilt + s.SensorNum420 + s.SensorNumStrain + s.SensorNumJEX;
    if (stage.sensors.GetSize() + stage.busSensors.GetSize() != counted) {
        return 0;
    }
    if (!PlaceRecordRing(stage.record, logger.m_Serial.m_nDeviceType)) {
        return 0;
    }

    // The whole file loaded: it replaces what the logger object held.
    CopyWholeRecord(logger.m_CurrentRecord, stage.record);
    MoveList(logger.m_CurrentSensors, stage.sensors);
    MoveList(logger.m_DesiredSensors, stage.desiredSensors);
    MoveList(logger.m_CurrentBusSensors, stage.busSensors);
    MoveList(logger.m_DesiredBusSensors, stage.desiredBusSensors);
    std::copy(std::begin(stage.intervals), std::end(stage.intervals), logger.m_ReadIntervals.get());
    std::copy(std::begin(stage.busNodeIndex), std::end(stage.busNodeIndex), logger.m_BusNodeIndex);
    logger.IndexBusRows();
    logger.m_BusNodeSerials.Copy(stage.busNodeSerials);
    logger.m_ModbusNodeAddresses.Copy(stage.modbusNodeAddresses);
    logger.m_Serial.m_nCompPageLen = stage.compPageLen;

    const CLoggerRecord& r = logger.m_CurrentRecord;
    logger.m_Thermistor.m_fSeriesOffset = static_cast<float>(r.ShortCircuitResistance);
    logger.m_Thermistor.m_fParallelR = static_cast<float>(r.OpenCircuitResistance);
    logger.m_Thermistor.m_fMultiplier = static_cast<float>(r.ScalingResistance);
    return 1;
}

int CCommWorker::WriteSettingsCacheFile()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    // The folder is made on the first write (its parent is the program's data folder).
    const CString folder = persist::kDefaultCacheFolder;
    CreateDirectory(folder.Left(folder.ReverseFind(L'\\')), nullptr);
    CreateDirectory(folder, nullptr);
    const CString name = persist::SettingsCacheFileName(logger.DeviceTypeName(logger.m_Serial.m_nDeviceType),
                                                        r.SerialNumber, r.Firmware, persist::NowSeconds2000());
    m_cacheFile.SetPath(folder + L"\\" + name);
    m_cacheFile.SetLogger(&logger);
    if (!m_cacheFile.SaveSettingsCache(&r)) {
        return 0; // the next read comes from the logger again, as the flag says
    }
    r.m_CacheStale = 0;
    return 1;
}

// ---- The idle refresh ----------------------------------------------------------------------------------------------

int CCommWorker::QuietIdlePasses() const
{
    const CLogger& logger = *m_pLogger;
    const CSerial& serial = logger.m_Serial;
    if (m_bStateChanged || (LoggerModel(serial.m_nDeviceType).singleChannel && logger.m_bMonitorMode)) {
        return 0;
    }
    // The next pass that does something: the poll after the pass limit, or the next port test.
    const int passLimit = serial.m_bRadioLink ? kPollPassesRadio : kPollPassesCable;
    if (m_nPassCount <= 0 || m_nPassCount > passLimit || m_nPassCount % kPortTestPasses == 0) {
        return 0;
    }
    const int nextPortTest = (m_nPassCount + kPortTestPasses - 1) / kPortTestPasses * kPortTestPasses;
    return std::min(nextPortTest, passLimit + 1) - m_nPassCount;
}

int CCommWorker::RefreshStatus()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& r = logger.m_CurrentRecord;
    const CLoggerModel& model = LoggerModel(serial.m_nDeviceType);
    const bool radio = serial.m_bRadioLink != 0;
    const int passLimit = radio ? kPollPassesRadio : kPollPassesCable;
    const int retryLimit = model.statusRetryLimit > 0 ? model.statusRetryLimit
                           : radio                    ? kRetryLimitRadio
                                                      : kRetryLimitCable;

    // A different logger answered: connect afresh to whatever logger is on the line.
    auto differentLogger = [&] {
        m_nRetry = -1;
        r.m_SettingsValid = 0;
        Post(STATUS_NEW_DEVICE, 0);
        Notify(NOTICE_NEW_DEVICE, 0);
        Pause(kNewDevicePauseMs);
        return 2;
    };
    auto answered = [&] {
        serial.m_bConnected = 1;
        r.m_SettingsValid = 1;
        Post(STATUS_CONNECTED, CONNECTED_ANSWERED);
    };

    if (m_bStateChanged) {
        Post(STATUS_CONNECTED, CONNECTED_ANSWERED);
        m_nPassCount = 0;
    } else if (m_nPassCount > passLimit) {
        m_nPassCount = 0;
        int changed = 0;
        if (model.pageCommands) {
            if (r.SCommandType == kQuerySerialNumber) {
                if (!logger.CompareSerialNumber(&changed)) {
                    ++m_nRetry;
                    r.m_SettingsValid = 0;
                } else if (changed) {
                    return differentLogger();
                } else {
                    answered();
                    Notify(NOTICE_CONNECTED, CONNECTED_LOGGER);
                    SendLine(serial, L"#");
                    Pause(kEndWakePauseMs);
                    SendLine(serial, L"#");
                    Pause(kEndAwakePauseMs);
                    SendLine(serial, L"# 20");
                    Pause(kEndAwakePauseMs);
                    logger.ReadCurrentIntervalIndex();
                    logger.ReadLoggingOptionsEE();
                    logger.ReadBatteryStatus();
                    logger.ReadRecordNumbers();
                    Pause(kRefreshAnsweredPauseMs);
                    SendLine(serial, L"# 0");
                }
            } else if (r.SCommandType == kQueryStatusText) {
                if (logger.ReadStatusLine(&changed)) {
                    if (changed) {
                        return differentLogger();
                    }
                    answered();
                    if (radio) {
                        const int count = r.m_RecordCount;
                        ChangeNode([count](CRemoteNodeRecord& node) { node.m_nRecordCount = count; });
                    }
                    Notify(NOTICE_CONNECTED, CONNECTED_LOGGER);
                    Pause(kRefreshAnsweredPauseMs);
                } else if (m_nRetry <= retryLimit) {
                    ++m_nRetry;
                } else {
                    m_nPassCount = 0;
                    r.m_SettingsValid = 0;
                    Post(STATUS_NO_ANSWER, radio ? LINK_RADIO : LINK_CABLE);
                    return 1;
                }
            }
        } else if (model.singleChannel) {
            if (logger.CompareSerialNumber(&changed)) {
                if (changed) {
                    return differentLogger();
                }
                serial.m_bConnected = 1;
                Post(STATUS_CONNECTED, CONNECTED_ANSWERED);
                Notify(NOTICE_CONNECTED, CONNECTED_LOGGER);
                logger.ReadCurrentIntervalIndex();
                logger.ReadLoggingOptionsEE();
                logger.ReadBattery();
                logger.ReadRecordNumber();
            }
        } else if (!model.radioHub) {
            // No logger this program can poll: a second poll in a row gives the link up.
            if (m_nRetry >= 1) {
                m_nRetry = 0;
                m_nPassCount = 0;
                serial.m_bConnected = 0;
                Post(STATUS_NO_ANSWER, LINK_CABLE);
                return 1;
            }
            ++m_nRetry;
            m_nPassCount = passLimit + 1;
        }
    } else if (m_nPassCount % kPortTestPasses == 0) {
        if (model.pageCommands) {
            if (!logger.TestPortState()) {
                m_nRetry = 0;
                Post(STATUS_NO_ANSWER, LINK_USB);
                serial.m_bConnected = 0;
                r.m_SettingsValid = 0;
                return 1;
            }
            serial.m_bConnected = 1;
        }
    } else if (model.singleChannel && logger.m_bMonitorMode) {
        // The single-channel logger in monitor mode: one live value on every other pass. Two misses in a row make
        // the next pass poll the logger.
        if (logger.ReadMonitorValue()) {
            m_nRetry = 0;
        } else if (m_nRetry >= 1) {
            m_nRetry = 0;
            m_nPassCount = kPollPassesCable + 1;
        } else {
            m_nPassCount = 0;
            ++m_nRetry;
        }
    }
    ++m_nPassCount;
    return 0;
}

// ---- The serial checks ---------------------------------------------------------------------------------------------

CString CLogger::ReadSerialWithWake()
{
    if (!WakeWithHash(m_Serial)) {
        return CString();
    }
    const bool radio = m_Serial.m_bRadioLink != 0;
    PauseUnlessStopped(radio ? kSerialWakeRadioMs : kSerialWakePauseMs);
    SendLine(m_Serial, L"# 20");
    PauseUnlessStopped(radio ? kSerialAwakeRadioMs : kSerialAwakePauseMs);
    // Firmware below 1.06 (and a record never read, firmware 0) knows only "SN".
    const bool useSn = FirmwareBelow(m_CurrentRecord.Firmware, kSerialSnBelowFirmware);
    char reply[REPLY_BUFFER_SIZE];
    bool ok = false;
    for (int i = 0; i < kSerialQueryAttempts && !ok && !m_Serial.m_bStop; ++i) {
        ok = m_Serial.CmdSend(CString(useSn ? L"SN" : L"S"), reply, kSerialQueryMs) != 0;
        if (!ok) {
            PauseUnlessStopped(kSerialRetryPauseMs);
        }
    }
    PauseUnlessStopped(kSerialAnsweredPauseMs);
    if (!ok) {
        return CString();
    }
    // The text from its position up to the first LF, CR or comma.
    CString text;
    const int from = useSn ? kSerialSnAt : kSerialSAt;
    for (int i = from; i <= kSerialLastChar && i < REPLY_BUFFER_SIZE && reply[i]; ++i) {
        const char c = reply[i];
        if (c == '\n' || c == '\r' || c == ',') {
            break;
        }
        text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return text;
}

int CLogger::CheckSerialUnchanged(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    const CString serial = ReadSerialWithWake();
    if (serial.IsEmpty()) {
        return 0;
    }
    if (serial == m_CurrentRecord.SerialNumber) {
        return 1;
    }
    if (pChanged) {
        *pChanged = 1;
    }
    return 0;
}

int CLogger::CheckSerialSingleChannel(int* pChanged)
{
    if (pChanged) {
        *pChanged = 0;
    }
    const CString before = m_CurrentRecord.SerialNumber;
    if (!ReadSerialNumber()) {
        return 0;
    }
    if (m_CurrentRecord.SerialNumber == before) {
        return 1;
    }
    if (pChanged) {
        *pChanged = 1;
    }
    return 0;
}
