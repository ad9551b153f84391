// The worker's states of live monitor mode (29), sensor detection (30), the bus string commands (66, 67), the
// terminal exchange (68) and the "TADP" reply lines (69).
//
// The lines that the logger sends on its own ("*" lines) are read one per pass; what they name is checked against the
// tables it indexes before anything is stored (CMonitorProtocol).

#include <algorithm>

#include "logger/CommWorker.h"
#include "logger/MonitorProtocol.h"
#include "model/LoggerModels.h"

namespace {

// Monitor state.
constexpr int kMonitorRefreshRetries = 3; // silent windows answered by a status refresh; more restart monitor mode
constexpr DWORD kMonitorRefreshPauseMs = 100;
constexpr DWORD kMonitorRestartPauseMs = 200;
constexpr DWORD kLineStoredPauseMs = 10;
constexpr DWORD kRenewedPauseMs = 100;

// Detection state.
constexpr int kDetectWindowMs = 30000;
constexpr int kDetectRetries = 3; // failed reads before the connection is reset
constexpr DWORD kDetectRetryPauseMs = 100;
constexpr DWORD kDetectGroupPauseMs = 500; // VQ3810: every pass
constexpr int kDetectGroupMax = 6;         // VQ3810: second-group channels polled at most

// Bus strings.
constexpr int kBusRetries = 3;
constexpr DWORD kBusRetryPauseMs = 100;
constexpr int kCommandDone = 1;
constexpr int kCommandFailed = 2;
constexpr int kCommandRunning = 0;
constexpr int kCommandNoLines = 3; // "TADP": no data line came

// Terminal.
constexpr int kTerminalReceived = 1;
constexpr int kTerminalWaiting = 2;
constexpr int kTerminalFinished = 3;
constexpr int kTerminalRetries = 3; // empty reads (after the first) that end the exchange
constexpr DWORD kTerminalDataPauseMs = 100;
constexpr DWORD kTerminalEmptyPauseMs = 200;

// "TADP".
constexpr int kTadpAttempts = 3;

} // namespace

// ---- Live monitor (state 29) --------------------------------------------------------------------------------------

void CCommWorker::MonitorStep()
{
    CLogger& logger = *m_pLogger;
    if (!logger.TestPortState()) {
        Post(STATUS_NO_ANSWER, LINK_USB);
        logger.m_Serial.m_bConnected = 0;
        logger.m_CurrentRecord.m_SettingsValid = 0;
        m_nNextState = logger.m_Serial.m_bRadioLink ? STATE_OPEN_PORT : STATE_RESET;
        return;
    }
    if (ReadMonitorLine())
        m_nRetry = 0;
    if (m_nRetry == 0)
        return;
    if (m_nRetry <= kMonitorRefreshRetries) {
        Pause(kMonitorRefreshPauseMs);
        RefreshStatus(); // the link is judged again on the next pass by the port test
        return;
    }
    // Silent for more than three windows: monitor mode again from the start; the counter runs on until a line comes.
    Pause(kMonitorRestartPauseMs);
    logger.StartMonitor();
}

int CCommWorker::ReadMonitorLine()
{
    CLogger& logger = *m_pLogger;
    const int window =
        CMonitorProtocol::LineWindowMs(logger.GetDeviceType(), logger.m_CurrentRecord.m_nMonitorItemKind);
    if (logger.m_Serial.CmdReadMonitorNew(logger.m_replyBuffer, window, REPLY_BUFFER_SIZE) <= 0) {
        ++m_nRetry;
        return 0;
    }
    CMonitorLine line;
    const MonitorLineResult r = CMonitorProtocol::ParseMonitorLine(logger.m_replyBuffer, &line);
    if (r == MONITOR_LINE_DROPPED)
        return 0;
    logger.SetReadingText(line.channel, line.value);
    Post(STATUS_MONITOR_READING, line.channel);
    if (r != MONITOR_LINE_COMPLETE)
        return 0;
    if (line.count > MONITOR_RENEW_COUNT) {
        Pause(kLineStoredPauseMs);
        return 1;
    }
    if (!logger.RenewMonitor(window)) {
        ++m_nRetry;
        return 0;
    }
    Pause(kRenewedPauseMs);
    Pause(kLineStoredPauseMs);
    return 1;
}

// ---- Sensor detection (state 30) ----------------------------------------------------------------------------------

void CCommWorker::DetectStep()
{
    CLogger& logger = *m_pLogger;
    const CLoggerRecord& r = logger.m_CurrentRecord;
    int limit = r.MaxChannelNum;
    if (LoggerModel(logger.GetDeviceType()).detectsSecondGroup) {
        limit = std::min(r.m_nGroup2Channels, kDetectGroupMax);
        Pause(kDetectGroupPauseMs);
    }
    if (m_nDetectCount >= limit) {
        SwitchNow(STATE_IDLE);
        return;
    }
    if (ReadDetectLine()) {
        m_nRetry = 0;
        ++m_nDetectCount;
    } else if (m_nRetry > kDetectRetries) {
        m_nNextState = STATE_RESET;
    } else {
        Pause(kDetectRetryPauseMs);
    }
}

int CCommWorker::ReadDetectLine()
{
    CLogger& logger = *m_pLogger;
    if (logger.m_Serial.CmdReadMonitorNew(logger.m_replyBuffer, kDetectWindowMs, REPLY_BUFFER_SIZE) <= 0) {
        ++m_nRetry;
        return 0;
    }
    CDetectLine line;
    const DetectLineResult r = CMonitorProtocol::ParseDetectLine(logger.m_replyBuffer, &line);
    return logger.StoreDetectLine(line, r);
}

// ---- Bus strings (states 66 and 67) -------------------------------------------------------------------------------

int CCommWorker::ParseBusReply()
{
    return m_pLogger->ParseBusResult(&m_nRetry);
}

void CCommWorker::BusStringStep()
{
    CLogger& logger = *m_pLogger;
    if (ParseBusReply()) {
        m_nRetry = 0;
        logger.m_nCommandResult = kCommandDone;
        SwitchNow(STATE_IDLE);
    } else if (m_nRetry > kBusRetries) {
        logger.m_nCommandResult = kCommandFailed;
        SwitchNow(STATE_IDLE);
    } else {
        ++m_nRetry;
        Pause(kBusRetryPauseMs);
    }
}

// ---- Terminal (state 68) ------------------------------------------------------------------------------------------

void CCommWorker::TerminalStep()
{
    CLogger& logger = *m_pLogger;
    if (logger.ReadTerminalReply()) {
        m_nRetry = 0;
        logger.SetTerminalStatus(kTerminalReceived);
        Pause(kTerminalDataPauseMs);
    } else if (m_nRetry > kTerminalRetries) {
        logger.SetTerminalStatus(kTerminalFinished);
        m_nRetry = 0;
        SwitchNow(STATE_IDLE);
        Pause(kTerminalDataPauseMs);
    } else {
        logger.SetTerminalStatus(kTerminalWaiting);
        ++m_nRetry;
        Pause(kTerminalEmptyPauseMs);
    }
}

// ---- "TADP" replies (state 69) ------------------------------------------------------------------------------------
// m_nReplyCount counts the reads that brought nothing; the data lines are counted in m_nRetry, which the request
// cleared.

void CCommWorker::TadpStep()
{
    CLogger& logger = *m_pLogger;
    int received = 0;
    const int line = logger.m_Serial.ReadBackCmd(logger.m_replyBuffer, &received, REPLY_BUFFER_SIZE);
    if (line == 0 && received == 0) {
        if (m_nReplyCount < kTadpAttempts) {
            ++m_nReplyCount;
            logger.m_nCommandResult = kCommandRunning;
        } else {
            logger.m_nCommandResult = m_nRetry > 0 ? kCommandDone : kCommandNoLines;
            SwitchNow(STATE_IDLE);
        }
    } else if (received > 0) {
        m_nReplyCount = 0;
        logger.m_nCommandResult = kCommandRunning;
        const CString text(logger.m_replyBuffer);
        // The LF that ends a line arrives as a read of its own: only a line with text can be a data line.
        if (!text.IsEmpty() && text.Find(L"TADP") < 0 && text.Find(L"Sleep") < 0)
            ++m_nRetry;
    } else {
        logger.m_nCommandResult = kCommandDone;
        SwitchNow(STATE_IDLE);
    }
}
