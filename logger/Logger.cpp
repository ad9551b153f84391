#include "logger/Logger.h"

#include <algorithm>

#include "logger/CommWorker.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace {

// The value of the user's settings that names the device kind chosen (0: none).
const wchar_t kDeviceIdValue[] = L"DeviceID";

// Pauses of the notices: after every post (leaves the user-interface thread time to handle it), and before a
// status-line notice (code 8).
constexpr DWORD kPostPauseMs = 50;
constexpr DWORD kStatusLinePauseMs = 10;
constexpr DWORD kReopenPauseMs = 200;
constexpr int kCablePort = 1;
constexpr int kCableBaud = 115200;
constexpr int kUsbBaud = 921600;

// The radio-module command lists, in the order they are sent.
const wchar_t* const kXbeeQueryHP[] = {L"ATAF", L"ATCM", L"ATMF", L"ATHP", L"ATID", L"ATCE", L"ATDH",
                                       L"ATDL", L"ATTO", L"ATBD", L"ATRO", L"ATGT", L"ATVR", L"ATHV"};
const wchar_t* const kXbeeQueryCH[] = {L"ATCH", L"ATID", L"ATDH", L"ATDL", L"ATMY", L"ATRR", L"ATRN", L"ATCE",
                                       L"ATA1", L"ATA2", L"ATEE", L"ATPL", L"ATSM", L"ATRO", L"ATAP", L"ATPR",
                                       L"ATD8", L"ATD7", L"ATD6", L"ATD5", L"ATD0", L"ATD1", L"ATD2", L"ATD3",
                                       L"ATD4", L"ATP0", L"ATP1", L"ATDD", L"ATCT", L"ATGT", L"ATVR", L"ATHV"};
const wchar_t* const kXbeeResetHP[] = {L"ATCM FFFFFFFFFFF7FFFF",
                                       L"ATHP 0",
                                       L"ATMT 3",
                                       L"ATPL 4",
                                       L"ATRR 3",
                                       L"ATCE 2",
                                       L"ATNH 1",
                                       L"ATNN 3",
                                       L"ATTO 40",
                                       L"ATEE 0",
                                       L"ATRO E6",
                                       L"ATAP 0",
                                       L"ATAO 0",
                                       L"ATD0 4",
                                       L"ATD1 4",
                                       L"ATD2 4",
                                       L"ATD3 4",
                                       L"ATD4 4",
                                       L"ATD5 4",
                                       L"ATD6 4",
                                       L"ATD7 4",
                                       L"ATD8 4",
                                       L"ATD9 4",
                                       L"ATP0 1",
                                       L"ATP1 4",
                                       L"ATP2 4",
                                       L"ATPD 0",
                                       L"ATPR 0",
                                       L"ATSM 0",
                                       L"ATSO 2",
                                       L"ATSP 12C",
                                       L"ATST BB8",
                                       L"ATST 32",
                                       L"ATGT 64",
                                       L"ATDD 0"};
const wchar_t* const kXbeeResetCH[] = {
    L"ATCH C", L"ATMY FFFF", L"ATRR 3", L"ATRN 0", L"ATCE 0", L"ATA1 0", L"ATA2 0", L"ATEE 0",  L"ATPL 4", L"ATSM 0",
    L"ATBD 7", L"ATRO E6",   L"ATAP 0", L"ATD8 0", L"ATD7 0", L"ATD6 0", L"ATD5 0", L"ATD4 4",  L"ATD3 4", L"ATD2 4",
    L"ATD1 4", L"ATD0 4",    L"ATPR 0", L"ATIU 0", L"ATP0 1", L"ATP1 0", L"ATDD 0", L"ATCT 32", L"ATGT 64"};
const wchar_t* const kXbeeResetHPExtra[] = {L"ATP3 1", L"ATP4 1", L"ATP5 4", L"ATP6 4",
                                            L"ATP7 4", L"ATP8 4", L"ATP9 4", L"ATPD 0"};

template <size_t N> void FillList(CStringArray& list, const wchar_t* const (&texts)[N])
{
    for (const wchar_t* text : texts) {
        list.Add(CString(text));
    }
}

// The stored device choice; TRUE with *pValue when the value exists.
BOOL ReadStoredDeviceId(DWORD* pValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, persist::kSettingsSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
        return FALSE;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueEx(hKey, kDeviceIdValue, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || type != REG_DWORD) {
        return FALSE;
    }
    *pValue = value;
    return TRUE;
}

template <class LIST> void DeleteAll(LIST& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        delete list.GetAt(i);
    }
    list.RemoveAll();
}

} // namespace

// The analog sensor list and the reading texts, as the formatter looks up linked channels.
class CLogger::CSensorListSource : public IReadingSource {
public:
    explicit CSensorListSource(const CLogger& logger) : m_Logger(logger) {}
    int SensorCount() const override { return static_cast<int>(m_Logger.m_CurrentSensors.GetSize()); }
    const CSensorRecord* Sensor(int i) const override { return m_Logger.m_CurrentSensors.GetAt(i); }
    CString ReadingText(int i) const override { return m_Logger.GetReadingText(i); }

private:
    const CLogger& m_Logger;
};

CLogger::CLogger()
    : m_ReadIntervals(new CIntervalEntry[INTERVAL_TABLE_SIZE]),
      m_DesiredIntervals(new CIntervalEntry[INTERVAL_TABLE_SIZE]), m_pImage(new BYTE[IMAGE_BUFFER_SIZE]()),
      m_pScheduleImage(new BYTE[SCHEDULE_IMAGE_SIZE]()), m_pTerminalBuffer(new BYTE[TERMINAL_BUFFER_SIZE]()),
      m_pageBuffer(new BYTE[PAGE_BUFFER_SIZE]()), m_sweepPresets{CSweepRecord('B', 1200, 3550, 9, 2, 75, 100, 500),
                                                                 CSweepRecord('C', 450, 1200, 19, 2, 75, 100, 700),
                                                                 CSweepRecord('F', 2500, 6000, 2, 2, 75, 100, 500)}
{
    // The CSerial state words this program uses, after the library's own construction.
    m_Serial.m_bStop = 0;
    m_Serial.m_bConnected = 0;
    m_Serial.m_nPort = kCablePort;
    m_Serial.m_bPortOpened = 0;
    m_Serial.m_nState = 0;
    m_Serial.m_nCharDelay = 5;
    m_Serial.m_nMonitorTimeout = 1200;
    m_Serial.m_nDeviceType = 0;
    m_Serial.m_bRadioLink = 0;
    m_Serial.m_bPortSelected = 1;

    // Presets of the current record until the first connection fills it.
    CLoggerRecord& r = m_CurrentRecord;
    r.SCommandType = 0;
    r.m_MonitorMin = 0.0;
    r.m_MonitorMax = 0.0;
    r.m_Aux6 = 0;
    r.m_MemoryFull = 0;
    r.m_Aux7 = 0;
    r.m_CurrentInterval = 0;
    r.Firmware = 0.0f;
    r.BoardRev = 1;
    r.m_Variant = 0;
    r.m_SettingsValid = 0;
    r.m_Aux4 = 0;
    r.m_Aux5 = 0;
    r.IntervalNum = 0;
    r.IntervalNumMulti = 0;
    r.m_Aux11 = 0;
    r.m_StatusWord2 = 0;
    r.SysCal420mAmult = 1.0f;
    r.SysCal420mAoffset = 0.0f;
    r.SGtype = 4;
    r.SGgain = 1;
    r.JEXMask = 0;
    r.m_LockTabs = 0;
    r.m_HasCalibrationIni = 0;
    r.m_Aux16 = 0;
    r.m_Aux17 = 0;
    r.KAVEX_capable = 255;
    r.m_Aux23 = 0;
    r.m_Aux25 = 1;
    r.m_Aux26 = 0;
    r.m_CustomUnits.m_Factor = 1.0f;
    r.m_ZelkSettings.AlarmEnableZELK = FALSE;
    r.m_ZelkSettings.RateZELK = 1.0f;
    r.m_ZelkSettings.AlarmLimitIncZELK = 0.0f;
    r.m_ZelkSettings.GraphYAxisMaxZELK = 0.0f;
    r.m_ZelkSettings.GraphYAxisMinZELK = 0.0f;
    r.m_ZelkSettings.GraphSpanTimeZELK = 0;
    r.SensorMode = 1;
    r.m_RadioOpValues[8] = 0;
    r.m_BusNodeCount = 0;
    r.m_ModbusNodeCount = 0;
    r.m_Aux32 = 0;
    r.m_Aux33 = 0;
    r.m_UseCacheOverRadio = 1;
    r.m_UseCacheForVQ3690 = 0;
    r.m_CacheResult = -1;
    r.m_Aux38 = 0;
    r.ThermistorReadingDelay = 75;
    // The sensor limits until a settings reader sets them (the VQ3520 family's reader keeps the VW/TH limit).
    r.MaxSensorNum = 10;
    r.MaxVWTHSensorNum = 6;
    // The worker's and the pages' state fields of the current record.
    r.m_SettingsValid = 0;
    r.m_strRestartCmd = L"RL 0";
    r.m_nChannelCount = 0;
    r.m_bLoggerReady = 0;
    r.m_bSkipPageSetup = 0;
    r.m_nBitReadDelay = 30;
    r.m_bCompressData = 1;
    r.m_bCampbellFile = 0;
    r.m_nLoadCellMode = 0;
    r.m_bFreshConnect = 1;
    r.m_FilePrefix = L"Morvane_";
    r.m_nRemoteNodeCount = 0;
    r.m_nCurrentNode = 0;
    r.m_nLastSelNode = 0;
    r.m_bNodeListChanged = 4;
    r.m_MonitorText1 = L"----";
    r.m_MonitorText2 = L"--.-";

    FillList(m_xbeeQueryHP, kXbeeQueryHP);
    FillList(m_xbeeQueryCH, kXbeeQueryCH);
    FillList(m_xbeeResetHP, kXbeeResetHP);
    FillList(m_xbeeResetCH, kXbeeResetCH);
    FillList(m_xbeeResetHPExtra, kXbeeResetHPExtra);

    m_ReadingTexts.SetSize(READING_TEXT_COUNT);
    for (int i = 0; i < SENSOR_DETECT_CHANNELS; ++i) {
        m_SensorDetect.Add(new CSensorDetectRecord);
    }
}

CLogger::~CLogger()
{
    StopWorker();
    m_pMainWnd = nullptr;
    m_hMainWnd = nullptr;
    m_pWorkerThread = nullptr;
    m_hWorkerThread = nullptr;
    // Every list owns its records: the readers delete the lists as read before each read, and the last read's
    // records go with the object.
    DeleteAll(m_discoveredNodes);
    DeleteAll(m_CurrentSensors);
    DeleteAll(m_CurrentBusSensors);
    DeleteAll(m_DesiredSensors);
    DeleteAll(m_DesiredBusSensors);
    DeleteAll(m_SensorDetect);
    DeleteAll(m_RemoteNodes);
}

// ---- Worker -------------------------------------------------------------------------------------------------------

void CLogger::StartWorker(CWnd* pMainWnd)
{
    DWORD deviceId = 0;
    if (ReadStoredDeviceId(&deviceId) && deviceId == 0) {
        m_Serial.m_bPortSelected = 0;
    }
    if (m_bWorkerRunning.load(std::memory_order_acquire)) {
        return;
    }
    // The window first: the worker may post from its first pass on.
    m_pMainWnd = pMainWnd;
    m_hMainWnd = pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr;
    m_Serial.m_nState = 0;
    m_Request.m_bRequestPending.store(0, std::memory_order_relaxed);

    std::lock_guard<std::mutex> lock(m_WorkerLock);
    m_bWorkerEnded = false;
    CWinThread* thread = AfxBeginThread(&CCommWorker::ThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    if (!thread) {
        return; // no thread: the mailbox keeps refusing requests
    }
    m_pWorkerThread = thread;
    m_hWorkerThread = thread->m_hThread;
    m_bWorkerRunning.store(1, std::memory_order_release);
}

void CLogger::StopWorker()
{
    if (!m_bWorkerRunning.load(std::memory_order_acquire)) {
        return;
    }
    m_Serial.m_bStop = 1;
    WakeWorker();
    std::unique_lock<std::mutex> lock(m_WorkerLock);
    if (!m_hWorkerThread) {
        return; // the running flag was set without a thread (tests of the mailbox)
    }
    if (!platform::WaitOnCondition(m_WorkerEndedCv, lock, WORKER_STOP_TIMEOUT_MS, [this] { return m_bWorkerEnded; })) {
        // Every wait of the worker ends on the stop flag, so this is not expected. The thread cannot be killed, and
        // it still uses this object: mark it ended as the handheld did, then wait for its real end.
        TerminateThread(m_hWorkerThread, 0);
        m_WorkerEndedCv.wait(lock, [this] { return m_bWorkerEnded; });
    }
    m_pWorkerThread = nullptr; // the thread object deletes itself when the procedure returns
}

void CLogger::WorkerEnded()
{
    std::lock_guard<std::mutex> lock(m_WorkerLock);
    m_bWorkerEnded = true;
    m_WorkerEndedCv.notify_all();
}

// ---- Mailbox -------------------------------------------------------------------------------------------------------

int CLogger::PostRequest(DWORD code)
{
    // A stopped worker takes nothing more: a request accepted then would never take effect.
    if (!m_bWorkerRunning.load(std::memory_order_acquire) || m_Serial.m_bStop) {
        return 0;
    }
    if (m_Request.m_bRequestPending.load(std::memory_order_acquire)) {
        return 0;
    }
    m_Request.m_nRequestCode.store(code, std::memory_order_relaxed);
    m_Request.m_bRequestPending.store(1, std::memory_order_release);
    WakeWorker();
    return 1;
}

// ---- Remote nodes --------------------------------------------------------------------------------------------------

bool CLogger::CopyRemoteNode(int index, CRemoteNodeRecord& out) const
{
    const std::lock_guard<std::mutex> lock(m_RemoteNodesLock);
    if (index < 0 || index >= m_RemoteNodes.GetSize() || m_RemoteNodes.GetAt(index) == nullptr)
        return false;
    const CRemoteNodeRecord& node = *m_RemoteNodes.GetAt(index);
    out = node;
    out.m_nRecordCount = node.m_nRecordCount;
    return true;
}

bool CLogger::ChangeRemoteNode(const CString& serial, const std::function<void(CRemoteNodeRecord&)>& change)
{
    const std::lock_guard<std::mutex> lock(m_RemoteNodesLock);
    for (INT_PTR i = 0; i < m_RemoteNodes.GetSize(); ++i) {
        CRemoteNodeRecord* node = m_RemoteNodes.GetAt(i);
        if (node != nullptr && node->SerialNum == serial) {
            change(*node);
            return true;
        }
    }
    return false;
}

int CLogger::PostCustomRequest(CLoggerRecord* pRecord, DWORD uploadMask)
{
    if (!m_bWorkerRunning.load(std::memory_order_acquire) || m_Serial.m_bStop ||
        m_Request.m_bRequestPending.load(std::memory_order_acquire) || !pRecord) {
        // A pending settings write keeps its own record and mask.
        return 0;
    }
    // The worker writes its own copy: the page's record may go away as soon as this returns.
    m_pUploadCopy = std::make_unique<CLoggerRecord>(*pRecord);
    // A radio record's assignment leaves its operation code, region and status block alone (they belong to the record
    // they were set in): the copy handed over carries the page's operation, the region it was asked for and the module
    // key it writes.
    CRadioNetworkRecord& radio = m_pUploadCopy->m_Radio;
    radio.RadioOperationCode = pRecord->m_Radio.RadioOperationCode;
    radio.m_byRadioOption = pRecord->m_Radio.m_byRadioOption;
    radio.m_strModuleKey = pRecord->m_Radio.m_strModuleKey;
    m_pUploadRecord = m_pUploadCopy.get();
    m_nUploadMask = uploadMask;
    return PostRequest(REQUEST_SETTINGS_WRITE);
}

// ---- Notices -------------------------------------------------------------------------------------------------------

namespace {

// The fields of a record the Status tab shows (identity, battery, record count, sampling lines), and the schedule.
// Only these: the pages write other fields of the record while the worker runs.
void CopyShownFields(const CLoggerRecordFields& from, const CIntervalEntry* schedule, CLogger::CStatusCopy& to)
{
    CLoggerRecordFields& r = to.rec;
    r.m_SettingsValid = from.m_SettingsValid;
    r.LoggerModel = from.LoggerModel;
    r.LoggerLabel = from.LoggerLabel;
    r.SerialNumber = from.SerialNumber;
    r.Firmware = from.Firmware;
    r.m_BatteryText1 = from.m_BatteryText1;
    r.m_BatteryText2 = from.m_BatteryText2;
    r.m_BatteryText3 = from.m_BatteryText3;
    std::copy(std::begin(from.m_BatteryValues), std::end(from.m_BatteryValues), std::begin(r.m_BatteryValues));
    r.m_RecordCount = from.m_RecordCount;
    r.m_RecordCountText = from.m_RecordCountText;
    r.m_nRecordsLogged = from.m_nRecordsLogged;
    r.LoggerStopped = from.LoggerStopped;
    r.m_MemoryFull = from.m_MemoryFull;
    r.StopOnMemFull = from.StopOnMemFull;
    r.m_MultiInterval = from.m_MultiInterval;
    r.m_CurrentInterval = from.m_CurrentInterval;
    r.TimeStart = from.TimeStart;
    r.m_LoggerTime = from.m_LoggerTime;
    r.m_ReadTime = from.m_ReadTime;
    r.FlashPageNum = from.FlashPageNum;
    r.m_nMemoryStartPage = from.m_nMemoryStartPage;
    r.RecordsPerPage = from.RecordsPerPage;
    std::copy(schedule, schedule + INTERVAL_TABLE_SIZE, to.schedule);
}

// The copy's number after a write: 0 stays the number of no copy (the first ask always gets one).
void NextStatusCopySerial(unsigned& serial)
{
    if (++serial == 0)
        serial = 1;
}

} // namespace

void CLogger::HandOverStatus()
{
    std::lock_guard<std::mutex> lock(m_StatusCopyLock);
    CopyShownFields(m_CurrentRecord, m_ReadIntervals.get(), m_StatusCopy);
    NextStatusCopySerial(m_nStatusCopySerial);
}

void CLogger::GetStatusCopy(CStatusCopy& out) const
{
    std::lock_guard<std::mutex> lock(m_StatusCopyLock);
    if (m_nWorkerThreadId.load() == 0) {
        // No worker thread writes the record (it takes the lock to say it runs, before its first write).
        CopyShownFields(m_CurrentRecord, m_ReadIntervals.get(), out);
        return;
    }
    out = m_StatusCopy;
}

BOOL CLogger::GetStatusCopyIfChanged(CStatusCopy& out, unsigned& serial) const
{
    std::lock_guard<std::mutex> lock(m_StatusCopyLock);
    if (m_nWorkerThreadId.load() == 0) {
        CopyShownFields(m_CurrentRecord, m_ReadIntervals.get(), out);
        serial = 0;
        return TRUE;
    }
    if (serial == m_nStatusCopySerial)
        return FALSE;
    out = m_StatusCopy;
    serial = m_nStatusCopySerial;
    return TRUE;
}

void CLogger::SetWorkerThread(DWORD id)
{
    std::lock_guard<std::mutex> lock(m_StatusCopyLock);
    if (id != 0) {
        // The first copy: the record as the worker finds it.
        CopyShownFields(m_CurrentRecord, m_ReadIntervals.get(), m_StatusCopy);
        NextStatusCopySerial(m_nStatusCopySerial);
    }
    m_nWorkerThreadId = id;
}

void CLogger::SetRecordCount(int count)
{
    m_CurrentRecord.m_RecordCount = count;
    m_CurrentRecord.m_RecordCountText.Format(L"%d", count);
    std::lock_guard<std::mutex> lock(m_StatusCopyLock);
    m_StatusCopy.rec.m_RecordCount = m_CurrentRecord.m_RecordCount;
    m_StatusCopy.rec.m_RecordCountText = m_CurrentRecord.m_RecordCountText;
    NextStatusCopySerial(m_nStatusCopySerial);
}

void CLogger::NotifyMain(UINT msg, WPARAM code, LPARAM detail)
{
    if (m_nWorkerThreadId.load() == GetCurrentThreadId()) {
        HandOverStatus(); // before the post: the notice's receiver sees what it announces
    }
    const HWND hWnd = m_hMainWnd.load();
    if (!hWnd || !::IsWindow(hWnd)) {
        return;
    }
    ::PostMessage(hWnd, msg, code, detail);
    PauseUnlessStopped(kPostPauseMs);
}

void CLogger::NotifyStatus(UINT msg, WPARAM code, LPARAM detail)
{
    if (m_nWorkerThreadId.load() == GetCurrentThreadId()) {
        HandOverStatus();
    }
    const HWND hWnd = m_hStatusWnd.load();
    if (!hWnd || !::IsWindow(hWnd)) {
        return;
    }
    if (code == NOTICE_SETTINGS) {
        PauseUnlessStopped(kStatusLinePauseMs);
    }
    ::PostMessage(hWnd, msg, code, detail);
    PauseUnlessStopped(kPostPauseMs);
}

void CLogger::SetStatusWnd(CWnd* pWnd)
{
    m_pStatusWnd = pWnd;
    m_hStatusWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

void CLogger::PauseUnlessStopped(DWORD ms)
{
    PauseUntil(ms, false, false);
}

BOOL CLogger::WaitForRequest(DWORD ms, bool untilProgressShown)
{
    return PauseUntil(ms, true, untilProgressShown);
}

BOOL CLogger::PauseUntil(DWORD ms, bool untilRequest, bool untilProgressShown)
{
    std::unique_lock<std::mutex> lock(m_PauseLock);
    return platform::PauseOnCondition(m_PauseCv, lock, ms, [this, untilRequest, untilProgressShown] {
        return m_Serial.m_bStop.load() != 0 ||
               (untilRequest && m_Request.m_bRequestPending.load(std::memory_order_acquire) != 0) ||
               (untilProgressShown && IsProgressShown());
    });
}

void CLogger::SetProgressShown(BOOL shown)
{
    m_bProgressShown.store(shown ? 1 : 0, std::memory_order_release);
    if (shown) {
        WakeWorker(); // the idle worker closes it with its next pass, not after its quiet passes
    }
}

void CLogger::WakeWorker()
{
    // Taking the lock orders this wake after the flag: a pause that has not seen the flag yet is already waiting.
    {
        std::lock_guard<std::mutex> lock(m_PauseLock);
    }
    platform::NotifyCondition(m_PauseCv);
}

// ---- Port ----------------------------------------------------------------------------------------------------------

int CLogger::OpenLoggerPort()
{
    CloseLoggerPort();
    const int port = m_Serial.m_nPort;
    if (port < 0 && m_Serial.m_bRadioLink == 1) {
        // The hub is reached only on its USB port: with none found the port stays shut.
        m_Serial.m_bPortOpened = 0;
        return 0;
    }
    PauseUnlessStopped(kReopenPauseMs);
    int baud = kCableBaud;
    if (port == kCablePort || port < 0) {
        // The RS-232 cable on COM1 (also when no USB port was found for a cable logger).
        m_Serial.OpenPort(kCablePort, kCableBaud);
    } else {
        baud = m_Serial.m_bRadioLink == 1 ? kCableBaud : kUsbBaud;
        m_Serial.OpenPort(port, baud);
    }
    m_Serial.m_nBaud = baud;
    m_Serial.m_bPortOpened = m_Serial.IsPortOpen();
    return m_Serial.m_bPortOpened;
}

CString CLogger::PortOpenFailureText() const
{
    const int port = m_Serial.m_nPort;
    if (port < 0 && m_Serial.m_bRadioLink == 1)
        return CString(); // no port is opened then
    const int opened = (port == kCablePort || port < 0) ? kCablePort : port;
    return CString::FromUtf8(platform::PortOpenFailure(opened));
}

int CLogger::CloseLoggerPort()
{
    if (!m_Serial.IsPortOpen()) {
        return 0;
    }
    m_Serial.ClosePort();
    return 1;
}

// ---- Lists both threads touch --------------------------------------------------------------------------------------

void CLogger::GetXbeeAnswers(CStringArray& out) const
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    out.Copy(m_xbeeAnswers);
}

void CLogger::SetXbeeAnswers(const CStringArray& lines)
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    m_xbeeAnswers.Copy(lines);
}

void CLogger::AddXbeeAnswer(const CString& line)
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    m_xbeeAnswers.Add(line);
}

void CLogger::SetResultReason(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    m_strResultReason = text;
}

CString CLogger::TakeResultReason()
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    CString text = m_strResultReason;
    m_strResultReason.Empty();
    return text;
}

int CLogger::GetDiscoveredNodeCount() const
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    return static_cast<int>(m_discoveredNodes.GetSize());
}

BOOL CLogger::GetDiscoveredNode(int index, CRemoteNodeRecord& out) const
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    if (index < 0 || index >= m_discoveredNodes.GetSize() || !m_discoveredNodes.GetAt(index)) {
        return FALSE;
    }
    // The assignment leaves the record count to the target; a copy handed out carries it too.
    out = *m_discoveredNodes.GetAt(index);
    out.m_nRecordCount = m_discoveredNodes.GetAt(index)->m_nRecordCount;
    return TRUE;
}

void CLogger::ClearDiscoveredNodes()
{
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    DeleteAll(m_discoveredNodes);
}

void CLogger::AddDiscoveredNode(const CRemoteNodeRecord& node)
{
    auto* copy = new CRemoteNodeRecord;
    *copy = node;
    copy->m_nRecordCount = node.m_nRecordCount;
    std::lock_guard<std::mutex> lock(m_SharedTextLock);
    m_discoveredNodes.Add(copy);
}

double CLogger::UnitConversionFactor(int quantity, int from, int to) const
{
    return CUnitNames::UnitConversionFactor(quantity, from, to);
}

void CLogger::SensorUnitNames(const CCalibrationRecord& cal, CString& quantity, CString& inputName,
                              CString& outputName) const
{
    CUnitNames::SensorUnitNames(cal, m_CurrentRecord.m_CustomUnits.m_Label, quantity, inputName, outputName);
}

CString CLogger::UnitName(int family, int unit) const
{
    return CUnitNames::UnitName(family, unit, m_CurrentRecord.m_CustomUnits.m_Label);
}

CString CLogger::QuantityName(int family) const
{
    return CUnitNames::QuantityName(family, m_CurrentRecord.m_CustomUnits.m_Label);
}

double CLogger::CalibrateVW(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateVW(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateVWFrequency(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateVWFrequency(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateZeroBased(const CCalibrationRecord& cal, double reading) const
{
    return CCalibration::CalibrateZeroBased(cal, reading, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLinear(const CCalibrationRecord& cal, double reading) const
{
    return CCalibration::CalibrateLinear(cal, reading, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLinearTemp(const CCalibrationRecord& cal, double reading, double temperature) const
{
    return CCalibration::CalibrateLinearTemp(cal, reading, temperature, m_CurrentRecord.m_CustomUnits.m_Factor);
}

double CLogger::CalibrateLoggerReading(double reading, double temperature, CString& unitName) const
{
    return CCalibration::CalibrateLoggerReading(m_CurrentRecord, reading, temperature, unitName);
}

int CLogger::ParseNodeIdent(CRemoteNodeRecord* node, CString reply, int serialOverride) const
{
    if (!node) {
        return 0;
    }
    return CCodeTexts::ParseNodeIdent(*node, reply, serialOverride);
}

CReadingContext CLogger::MakeReadingContext(const IReadingSource& source) const
{
    CReadingContext ctx;
    ctx.source = &source;
    ctx.precision = &m_DisplayPrecision;
    ctx.deviceType = GetDeviceType();
    ctx.sensorMode = m_CurrentRecord.SensorMode;
    ctx.fahrenheit = m_bFahrenheit.load(std::memory_order_relaxed);
    ctx.customFactor = m_CurrentRecord.m_CustomUnits.m_Factor;
    ctx.customLabel = m_CurrentRecord.m_CustomUnits.m_Label;
    return ctx;
}

CString CLogger::FormatReading(CString readingText, const CSensorRecord* sensor) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatReading(readingText, sensor, MakeReadingContext(source));
}

double CLogger::FormatReadingParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                   BOOL engineering) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatReadingParts(readingText, sensor, unitText, engineering, MakeReadingContext(source));
}

double CLogger::FormatTemperatureParts(CString readingText, const CSensorRecord* sensor, CString* unitText,
                                       BOOL engineering) const
{
    const CSensorListSource source(*this);
    return CReadingFormat::FormatTemperatureParts(readingText, sensor, unitText, engineering,
                                                  MakeReadingContext(source));
}

CString CLogger::GetReadingText(int index) const
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    return m_ReadingTexts.GetAt(index);
}

void CLogger::SetReadingText(int index, const CString& text)
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    m_ReadingTexts.SetAtGrow(index, text);
}

void CLogger::SetAllReadingTexts(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    for (INT_PTR i = 0; i < m_ReadingTexts.GetSize(); ++i) {
        m_ReadingTexts.SetAt(i, text);
    }
}

int CLogger::GetReadingTextCount() const
{
    std::lock_guard<std::mutex> lock(m_ReadingLock);
    return static_cast<int>(m_ReadingTexts.GetSize());
}
