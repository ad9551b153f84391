// CLogger: live monitor mode (start, renewal, stop with the precision and pick writes), the single-channel reading,
// the sensor scan, the bus string commands, the factory resets, the reboot and the terminal exchange.
//
// The command texts come from CMonitorProtocol (logger/MonitorProtocol.h). Each sequence holds the port lock for its
// whole length, so a page that ends monitor mode from the user-interface thread never interleaves with the worker.

#include <algorithm>

#include "logger/Logger.h"
#include "logger/MonitorProtocol.h"
#include "model/LoggerModels.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

// Starting monitor mode.
constexpr int kWakeAttempts = 3;      // "# 200" attempts
constexpr int kWakeReplyMs = 500;     // window of one "# 200" attempt
constexpr DWORD kWakePauseMs = 100;   // after every "# 200" attempt
constexpr DWORD kSettlePauseMs = 200; // the logger settles after its wake-up
constexpr DWORD kSettlePause2Ms = 100;
constexpr DWORD kCountPauseMs = 500;      // after "MN"
constexpr DWORD kPowerDownPauseMs = 100;  // after "PDT 200"
constexpr DWORD kHashPauseMs = 200;       // VQ3810: before the "#" that follows its monitor command
constexpr DWORD kFirstLinePauseMs = 1000; // the logger begins its first cycle

// Ending monitor mode.
constexpr int kStopAttempts = 5;
constexpr int kStopReplyMs = 1200;
constexpr DWORD kStopRetryPauseMs = 100;
constexpr DWORD kWakeWritePauseMs = 100; // after "# 20" before an EEPROM write
constexpr DWORD kWriteSettlePauseMs = 1000;
constexpr DWORD kAfterStopPauseMs = 1000;
constexpr DWORD kPowerDownEndPauseMs = 500;
constexpr DWORD kSleepPauseMs = 500;      // after "# 0"
constexpr int kPrecisionAddress = 768;    // EEPROM: one display-precision byte per sensor
constexpr int kPrecisionAddressBus = 808; // EEPROM: the VQ3690's display precision
constexpr int kPickTableAddress = 512;    // EEPROM: the VQ3460's picked sensors

// Renewal.
constexpr int kRenewReplyMs = 1200;
constexpr DWORD kRenewPauseMs = 100;

// Bus strings and special modes.
constexpr int kExchangeMs = 1200;
constexpr DWORD kBusWakePauseMs = 100;
constexpr DWORD kIpiaPauseMs = 500;
constexpr DWORD kHashAfterMs = 200;   // after each "#"
constexpr DWORD kWake20PauseMs = 100; // after "# 20"
constexpr DWORD kRebootWakePauseMs = 1000;
constexpr DWORD kLongPauseMs = 1000;    // "STPL", the channel strings, "BOOT 1"
constexpr DWORD kScanPauseMs = 500;     // after "TSC"
constexpr DWORD kTerminalPauseMs = 500; // after the terminal command
constexpr int kTerminalReadMs = 1200;

// Channel-type string of the older factory reset: "WSC" and the model's channel pair (" V T" vibrating wire with
// thermistor, " I T" current loop with thermistor) once per pair; empty for the models that have none.
CString OldResetString(int deviceType)
{
    const CLoggerModel& model = LoggerModel(deviceType);
    if (model.oldResetPair == nullptr)
        return CString();
    CString text = L"WSC";
    for (int i = 0; i < model.oldResetPairs; ++i)
        text += model.oldResetPair;
    return text;
}

} // namespace

// ---- Monitor mode -------------------------------------------------------------------------------------------------

CMonitorSelection CLogger::MonitorSelection() const
{
    CMonitorSelection sel;
    sel.deviceType = GetDeviceType();
    sel.loadCellMode = m_CurrentRecord.m_nLoadCellMode;
    sel.monitorPick = m_bMonitorPick.load();
    sel.monitorBusList = m_bMonitorVQBusList.load();
    sel.monitorGroup = m_nMonitorGroup;
    sel.monitorItem = m_CurrentRecord.m_nMonitorItem;
    sel.monitorItemKind = m_CurrentRecord.m_nMonitorItemKind;
    // The VQ3690 page names its node by row, the VQ3810 page its bus node by item; rows outside the table name none.
    const bool byItem = LoggerModel(sel.deviceType).monitorCommands == CLoggerModel::MONITOR_TWO_GROUPS;
    const int row = byItem ? m_CurrentRecord.m_nMonitorItem : m_CurrentRecord.m_nMonitorNode;
    sel.busIndex = row >= 0 && row < BUS_ROW_INDEX_SIZE && m_busRowIndex[row] >= 0 ? m_busRowIndex[row] : -1;
    sel.sensors = &m_CurrentSensors;
    sel.busNodes = &m_CurrentBusSensors;
    return sel;
}

void CLogger::IndexBusRows()
{
    const int nodes = std::clamp(m_CurrentRecord.m_BusNodeCount, 0, BUS_NODE_INDEX_SIZE);
    for (int row = 0; row < BUS_ROW_INDEX_SIZE; ++row)
        m_busRowIndex[row] = row < nodes ? m_BusNodeIndex[row] : -1;
}

void CLogger::SendMonitorCommand(const CMonitorCommand& cmd)
{
    m_Serial.SendCmdStr(cmd.text, 1, 0);
    if (cmd.hashAfter) {
        PauseUnlessStopped(kHashPauseMs);
        m_Serial.SendCmdStr(CString(L"#"), 0, 0);
    }
}

int CLogger::StartMonitor()
{
    CSerial::PortLock lock(m_Serial);
    for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
        CString reply;
        const int ok = m_Serial.CmdSend(CString(L"# 200"), &reply, kWakeReplyMs);
        PauseUnlessStopped(kWakePauseMs);
        if (ok)
            break;
    }
    PauseUnlessStopped(kSettlePauseMs);
    PauseUnlessStopped(kSettlePause2Ms);
    const int type = GetDeviceType();
    CString count;
    count.Format(L"MN %d", LoggerModel(type).monitorCount);
    m_Serial.SendCmdStr(count, 1, 0);
    PauseUnlessStopped(kCountPauseMs);
    m_Serial.SendCmdStr(CString(L"PDT 200"), 1, 0);
    PauseUnlessStopped(kPowerDownPauseMs);
    SendMonitorCommand(CMonitorProtocol::StartCommand(MonitorSelection()));
    PauseUnlessStopped(kFirstLinePauseMs);
    m_bPrecisionChanged = 0;
    m_nMonitorStartedType = type;
    return m_Serial.IsPortOpen();
}

int CLogger::RenewMonitor(int windowMs)
{
    CSerial::PortLock lock(m_Serial);
    const CMonitorSelection sel = MonitorSelection();
    const CMonitorCommand cmd = CMonitorProtocol::RenewCommand(sel);
    if (cmd.stopFirst) {
        PauseUnlessStopped(kRenewPauseMs);
        StopMonitor();
        PauseUnlessStopped(kRenewPauseMs);
    }
    CString reply;
    const bool waitsWindow = LoggerModel(sel.deviceType).renewWaitsLineWindow;
    const int ok = m_Serial.CmdSend(cmd.text, &reply, waitsWindow ? windowMs : kRenewReplyMs);
    if (cmd.hashAfter) {
        PauseUnlessStopped(kHashPauseMs);
        m_Serial.SendCmdStr(CString(L"#"), 0, 0);
    }
    m_nMonitorStartedType = sel.deviceType;
    return ok;
}

int CLogger::StopMonitor()
{
    // A monitor run ends with the stop sequence of the family it was started for, whatever the family.
    const int started = m_nMonitorStartedType.exchange(-1);
    const int type = started >= 0 ? started : GetDeviceType();
    const CLoggerModel& model = LoggerModel(type);
    if (started < 0 && !CMonitorProtocol::HasStopSequence(type))
        return 0;

    CSerial::PortLock lock(m_Serial);
    for (int attempt = 0; attempt < kStopAttempts; ++attempt) {
        CString reply;
        const int ok = m_Serial.CmdSend(CString(), &reply, kStopReplyMs);
        reply.MakeUpper();
        if (ok && reply.Find(L"STOP") >= 0)
            break;
        PauseUnlessStopped(kStopRetryPauseMs);
    }

    bool woken = false;
    if (m_bPrecisionChanged) {
        m_Serial.SendCmdStr(CString(L"# 20"), 1, 0);
        PauseUnlessStopped(kWakeWritePauseMs);
        woken = true;
        // One precision byte, taken from the first node, on the bus logger; one per sensor on the others.
        const bool bus = model.precisionFromFirstNode;
        const std::vector<BYTE> bytes =
            bus ? CMonitorProtocol::PrecisionBytes(&m_CurrentBusSensors, 1)
                : CMonitorProtocol::PrecisionBytes(&m_CurrentSensors, MONITOR_PRECISION_BYTES);
        PauseUnlessStopped(kWriteSettlePauseMs);
        if (WriteEEMulti(bus ? kPrecisionAddressBus : kPrecisionAddress, bytes.data(), static_cast<int>(bytes.size())))
            m_bPrecisionChanged = 0;
    }
    PauseUnlessStopped(kAfterStopPauseMs);

    if (model.monitorPickTable && m_bMonitorPick && m_CurrentRecord.m_bPickChanged) {
        m_Serial.SendCmdStr(CString(L"# 20"), 1, 0);
        PauseUnlessStopped(kWakeWritePauseMs);
        woken = true;
        const int ok = WriteEEMulti(kPickTableAddress, m_CurrentRecord.m_Bytes,
                                    CMonitorProtocol::PickTableLength(m_CurrentRecord.m_Bytes));
        PauseUnlessStopped(kWriteSettlePauseMs);
        m_Serial.SendCmdStr(CString(L"MCL 1"), 1, 0);
        PauseUnlessStopped(kWriteSettlePauseMs);
        // A failed write keeps the flag, so the next stop writes the table again.
        if (ok)
            m_CurrentRecord.m_bPickChanged = 0;
    }

    CString powerDown;
    powerDown.Format(L"PDT %d", model.powerDownTimer);
    m_Serial.SendCmdStr(powerDown, 1, 0);
    PauseUnlessStopped(kPowerDownEndPauseMs);
    if (woken) {
        m_Serial.SendCmdStr(CString(L"# 0"), 1, 0);
        PauseUnlessStopped(kSleepPauseMs);
    }
    return 1;
}

int CLogger::ReadMonitorValue()
{
    CLoggerRecord& r = m_CurrentRecord;
    r.m_MonitorRangeError = 0;
    if (!m_Serial.CmdSendMonitorVQ(m_replyBuffer, REPLY_BUFFER_SIZE)) {
        r.m_MonitorText1 = L"----";
        r.m_MonitorText2 = L"--.-";
        SetReadingText(0, CString(L"----"));
        SetReadingText(1, CString(L"----"));
        return 0;
    }
    CString reading = r.m_MonitorText1;
    CString temperature;
    BOOL sawB = 0;
    CMonitorProtocol::ParseSingleReading(m_replyBuffer, &reading, &temperature, &sawB);
    if (sawB) {
        r.m_MonitorText1 = reading;
        SetReadingText(0, reading);
    }
    if (CMonitorProtocol::ReadingOutOfRange(r.m_MonitorText1, r.m_MonitorMin, r.m_MonitorMax)) {
        r.m_MonitorText1 = L"RANGE_ERR";
        SetReadingText(0, CString(L"RANGE_ERR"));
        r.m_MonitorRangeError = 1;
    }
    NotifyMain(WM_LOGGER_STATUS, STATUS_MONITOR_READING, 0);
    NotifyStatus(WM_LOGGER_NOTIFY, NOTICE_MONITOR_READING, 0);
    r.m_MonitorText2 = temperature;
    SetReadingText(1, temperature);
    return 1;
}

// ---- Detection results --------------------------------------------------------------------------------------------

int CLogger::StoreDetectLine(const CDetectLine& line, int reached)
{
    if (line.channel < 0 || line.channel >= m_SensorDetect.GetSize() || reached < DETECT_LINE_EXPECTED)
        return 0;
    CSensorDetectRecord* rec = m_SensorDetect.GetAt(line.channel);
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    rec->m_nExpected = line.expected;
    if (reached < DETECT_LINE_FOUND)
        return 0;
    rec->m_nFound = line.found;
    if (reached < DETECT_LINE_COMPLETE)
        return 0;
    rec->m_chFlag = line.flag;
    rec->m_strText = line.text;
    // The updated flag last but one, the match right after it: a dialog that sees the flag finds the line written.
    rec->m_bUpdated = 1;
    rec->m_nMatch = CSensorDetectRecord::MatchStatus(line.expected, line.found);
    return 1;
}

void CLogger::ResetDetectResults()
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    for (INT_PTR i = 0; i < m_SensorDetect.GetSize(); ++i)
        m_SensorDetect.GetAt(i)->Reset();
}

BOOL CLogger::GetDetectResult(int channel, CDetectLine* line, int* match) const
{
    if (channel < 0 || channel >= m_SensorDetect.GetSize())
        return FALSE;
    const CSensorDetectRecord* rec = m_SensorDetect.GetAt(channel);
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    line->channel = channel;
    line->expected = rec->m_nExpected;
    line->found = rec->m_nFound;
    line->flag = rec->m_chFlag;
    line->text = rec->m_strText;
    *match = rec->m_nMatch;
    return rec->m_bUpdated.load();
}

// ---- Bus strings and special modes --------------------------------------------------------------------------------

void CLogger::WakeForBusCommand()
{
    for (int i = 0; i < 2; ++i) {
        m_Serial.CmdSend(CString(), m_replyBuffer, kExchangeMs, REPLY_BUFFER_SIZE);
        PauseUnlessStopped(kBusWakePauseMs);
    }
}

int CLogger::SendIpida()
{
    CSerial::PortLock lock(m_Serial);
    WakeForBusCommand();
    return m_Serial.CmdSend(CString(L"IPIDA"), m_replyBuffer, kExchangeMs, REPLY_BUFFER_SIZE);
}

void CLogger::SendIpia(int row, int serial, int config)
{
    CSerial::PortLock lock(m_Serial);
    WakeForBusCommand();
    CString cmd;
    cmd.Format(L"IPIA %d %d %d", row, serial, config);
    m_Serial.CmdSend(cmd, m_replyBuffer, kExchangeMs, REPLY_BUFFER_SIZE);
    PauseUnlessStopped(kIpiaPauseMs);
}

int CLogger::ParseBusResult(int* pRetry)
{
    CString value;
    BusReplyResult r;
    {
        std::lock_guard<std::mutex> lock(m_SpecialLock);
        r = CMonitorProtocol::ParseBusReply(m_replyBuffer, &value);
        if (r != BUS_REPLY_FAILED)
            m_strBusResult = value;
    }
    if (r == BUS_REPLY_FAILED) {
        ++*pRetry;
        return 0;
    }
    if (r == BUS_REPLY_NEGATIVE)
        return 0;
    m_nCommandResult = 1;
    return 1;
}

CString CLogger::GetBusResult() const
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    return m_strBusResult;
}

void CLogger::WakeForReset(int hashes, DWORD wakePauseMs)
{
    for (int i = 0; i < hashes; ++i) {
        m_Serial.SendCmdStr(CString(L"#"), 1, 0);
        PauseUnlessStopped(kHashAfterMs);
    }
    m_Serial.SendCmdStr(CString(L"# 20"), 1, 0);
    PauseUnlessStopped(wakePauseMs);
}

int CLogger::FactoryResetOld()
{
    CSerial::PortLock lock(m_Serial);
    WakeForReset(3, kWake20PauseMs);
    m_Serial.SendCmdStr(CString(L"STPL"), 1, 0);
    PauseUnlessStopped(kLongPauseMs);
    const CString channels = OldResetString(GetDeviceType());
    if (!channels.IsEmpty())
        m_Serial.SendCmdStr(channels, 1, 0);
    PauseUnlessStopped(kLongPauseMs);
    return m_Serial.IsPortOpen();
}

int CLogger::FactoryReset()
{
    CSerial::PortLock lock(m_Serial);
    WakeForReset(3, kWake20PauseMs);
    m_Serial.SendCmdStr(CString(L"STPL"), 1, 0);
    PauseUnlessStopped(kLongPauseMs);
    m_Serial.SendCmdStr(CString(L"WSC 0"), 1, 0);
    if (LoggerModel(GetDeviceType()).resetsCurrentLoops) {
        PauseUnlessStopped(kLongPauseMs);
        m_Serial.SendCmdStr(CString(L"IPIA 0 0 3"), 1, 0);
    }
    PauseUnlessStopped(kLongPauseMs);
    return m_Serial.IsPortOpen();
}

int CLogger::RebootLogger()
{
    {
        CSerial::PortLock lock(m_Serial);
        WakeForReset(3, kRebootWakePauseMs);
        m_Serial.SendCmdStr(CString(L"BOOT 1"), 1, 0);
        PauseUnlessStopped(kLongPauseMs);
    }
    NotifyMain(WM_LOGGER_STATUS, STATUS_PROGRESS_CLOSE, 0);
    return m_Serial.IsPortOpen();
}

int CLogger::StartSensorScan()
{
    CSerial::PortLock lock(m_Serial);
    WakeForReset(1, kWake20PauseMs);
    m_Serial.SendCmdStr(CString(L"TSC"), 1, 0);
    PauseUnlessStopped(kScanPauseMs);
    return m_Serial.IsPortOpen();
}

// ---- Terminal -----------------------------------------------------------------------------------------------------

int CLogger::SendTerminalCommand()
{
    CSerial::PortLock lock(m_Serial);
    m_Serial.ClearRxBuffer();
    CString cmd;
    {
        std::lock_guard<std::mutex> g(m_SpecialLock);
        // Typed text loses its line breaks: the command's own CR is the only line end the logger gets.
        m_strTerminalCmd = CMonitorProtocol::WithoutLineBreaks(m_strTerminalCmd);
        m_strTerminalCmd.MakeUpper();
        cmd = m_strTerminalCmd;
    }
    m_Serial.TransmitCStr(cmd);
    PauseUnlessStopped(kTerminalPauseMs);
    return m_Serial.IsPortOpen();
}

int CLogger::ReadTerminalReply()
{
    int count = 0;
    m_Serial.CmdReadHTcmd(reinterpret_cast<char*>(m_pTerminalBuffer.get()), &count, kTerminalReadMs,
                          TERMINAL_BUFFER_SIZE);
    if (count <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    CMonitorProtocol::AppendTerminalBytes(m_pTerminalBuffer.get(), std::min(count, TERMINAL_BUFFER_SIZE),
                                          &m_CurrentRecord.m_strTerminalLine, &m_CurrentRecord.m_TerminalLines);
    return 1;
}

void CLogger::SetTerminalCommand(const CString& cmd)
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    m_strTerminalCmd = cmd;
}

CString CLogger::GetTerminalCommand() const
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    return m_strTerminalCmd;
}

void CLogger::TakeTerminalLines(CStringArray& out)
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    out.RemoveAll();
    out.Append(m_CurrentRecord.m_TerminalLines);
    m_CurrentRecord.m_TerminalLines.RemoveAll();
}

void CLogger::SetTerminalStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    m_CurrentRecord.m_nTerminalStatus = status;
}

int CLogger::GetTerminalStatus() const
{
    std::lock_guard<std::mutex> lock(m_SpecialLock);
    return m_CurrentRecord.m_nTerminalStatus;
}

void CLogger::SetMainWndForTest(CWnd* pWnd)
{
    m_pMainWnd = pWnd;
    m_hMainWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
}
