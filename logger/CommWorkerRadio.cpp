// Remote loggers through the radio hub and the radio commands: ping, sync, parameter reports, encryption keys, the
// hub radio in AT command mode, the remote handshake, discovery and remote download.
//
// The remote states (discovery, ping, connect, download through the hub) are not built yet: each writes the failure
// result its operation reports and goes on to the state its operation goes to after a failure. Nothing is sent.

#include "logger/CommWorker.h"

#include <cstring>
#include <string>

#include "logger/RadioReplies.h"

namespace {

constexpr int kRadioDone = 1;             // RadioQueryResult: done
constexpr int kRadioRetries = 3;          // bad replies or silent windows a radio state takes before it gives up
constexpr DWORD kRadioRetryPauseMs = 100; // pause before a radio state runs again
constexpr DWORD kReportLinePauseMs = 200; // pause before each report line is read
constexpr double kReportLineMs = 30000;   // window of a report or ping line, renewed by every character
constexpr int kHubAttempts = 2;           // attempts of the hub module queries
constexpr WPARAM kStatusHubConnected = 7; // the hub's module answered after a reset on the radio link
constexpr int kRadioCommandMs = 1200;     // window of the empty wake-up commands
constexpr int kRadioReplyMs = 5000;       // window of "XSYNC 2" and the key commands

constexpr int kRadioFailed = 2;           // RadioQueryResult: failed
constexpr int kRadioHubNotAnswering = 3;  // RadioQueryResult: the hub's radio module did not answer
constexpr int kRemoteConnectFailed = 99;  // remote link status after a failed connect or download
constexpr int kRemotePingFailed = 10;     // remote link status after a failed ping
constexpr int kRemoteDiscoveryFailed = 3; // discovery status after a failed discovery

} // namespace

void CCommWorker::RadioStep(int state)
{
    CLogger& logger = *m_pLogger;
    CRadioNetworkRecord& radio = logger.m_CurrentRecord.m_Radio;
    const std::string reply(logger.m_replyBuffer, strnlen(logger.m_replyBuffer, sizeof(logger.m_replyBuffer)));
    switch (state) {
    case STATE_RADIO_PING: {
        char line[REPLY_BUFFER_SIZE] = {};
        int ok = 0;
        if (logger.m_Serial.CmdReadMonitorNew(line, kReportLineMs) <= 0)
            ++m_nRetry;
        else
            ok = radio::ParsePingLine(logger, line);
        if (ok) {
            m_nRetry = 0;
            m_nNextState = STATE_RADIO_PING;
        } else if (m_nRetry <= kRadioRetries) {
            Pause(kRadioRetryPauseMs);
            m_nNextState = STATE_RADIO_PING;
        } else {
            logger.m_PingReply.m_bPingRunning = 0;
            m_nNextState = STATE_RECONNECT;
        }
        break;
    }
    case STATE_RADIO_SYNC:
    case STATE_RADIO_KEY_GET:
    case STATE_RADIO_KEY_STATUS: {
        int ok = 0;
        if (state == STATE_RADIO_SYNC) {
            ok = radio::ParseSyncReply(logger, reply);
        } else {
            ok = state == STATE_RADIO_KEY_GET ? radio::ParseKeyCodeReply(logger, reply)
                                              : radio::ParseKeyStatusReply(logger, reply);
            // The key code is the user's secret: once read (or given up), no copy stays in the shared reply buffer.
            if (ok || m_nRetry >= kRadioRetries)
                SecureZeroReply();
        }
        if (ok) {
            m_nRetry = 0;
            if (state == STATE_RADIO_SYNC)
                radio.m_bSyncRunning = 0;
            else
                radio.m_nKeyResult = kRadioDone;
            m_nNextState = STATE_IDLE;
            break;
        }
        ++m_nRetry;
        if (m_nRetry <= kRadioRetries) {
            Pause(kRadioRetryPauseMs);
            m_nNextState = state;
        } else {
            if (state == STATE_RADIO_SYNC)
                radio.m_bSyncRunning = 0;
            else
                radio.m_nKeyResult = kRadioFailed;
            m_nNextState = STATE_RECONNECT;
        }
        break;
    }
    case STATE_RADIO_REPORT:
    case STATE_LOGGER_RADIO_REPORT:
    case STATE_LOGGER_RADIO_DEFAULTS: {
        int& result = state == STATE_LOGGER_RADIO_DEFAULTS ? radio.m_nDefaultsResult : radio.m_nQueryResult;
        const int failedState = state == STATE_RADIO_REPORT ? STATE_RECONNECT : STATE_IDLE;
        const int r = ReadReportLine(state);
        Pause(kRadioRetryPauseMs);
        if (r == radio::kLineComplete) {
            m_nRetry = 0;
            result = kRadioDone;
            m_nNextState = STATE_IDLE;
        } else if (r < 0 || (r == radio::kLineBad && m_nRetry > kRadioRetries)) {
            result = kRadioFailed;
            m_nNextState = failedState;
        } else {
            result = 0;
            if (r == radio::kLineBad)
                Pause(kRadioRetryPauseMs);
            m_nNextState = state;
        }
        break;
    }
    case STATE_HUB_RADIO_ADDRESS:
    case STATE_HUB_RADIO_ADVANCED: {
        if (m_nAttempts >= kHubAttempts) {
            radio.m_nQueryResult = kRadioHubNotAnswering;
            m_nNextState = STATE_REMOTE_IDLE;
            break;
        }
        ++m_nAttempts;
        const int ok = state == STATE_HUB_RADIO_ADDRESS
                           ? radio::ReadHubRadioParameters(logger, logger.m_bSkipHubLedRR != 0)
                           : radio::ListHubRadioParameters(logger);
        Pause(10);
        if (ok) {
            radio.m_nQueryResult = kRadioDone;
            m_nAttempts = 0;
            m_nNextState = STATE_REMOTE_IDLE;
        } else if (m_nAttempts >= kHubAttempts) {
            radio.m_nQueryResult = kRadioHubNotAnswering;
            m_nNextState = STATE_REMOTE_IDLE;
        } else {
            m_nNextState = state;
        }
        break;
    }
    default: // STATE_HUB_RADIO_AFTER_RESET: until the hub's module answers or another request comes
        if (radio::ReadHubRadioParameters(logger, logger.m_bSkipHubLedRR != 0)) {
            Pause(10);
            Post(kStatusHubConnected, 1);
            Notify(kStatusHubConnected, 1);
            m_nNextState = STATE_REMOTE_IDLE;
        } else {
            Pause(10);
            m_nNextState = STATE_HUB_RADIO_AFTER_RESET;
        }
        break;
    }
}

int CCommWorker::ReadReportLine(int state)
{
    CLogger& logger = *m_pLogger;
    Pause(kReportLinePauseMs);
    char line[REPLY_BUFFER_SIZE] = {};
    if (logger.m_Serial.CmdReadMonitorNew(line, kReportLineMs) <= 0)
        return -1;
    int r = radio::kLineBad;
    if (state == STATE_LOGGER_RADIO_DEFAULTS)
        r = radio::ParseDefaultsLine(logger, line);
    else
        r = radio::ParseReportLine(logger, line, state == STATE_RADIO_REPORT);
    if (r == radio::kLineBad)
        ++m_nRetry;
    else
        m_nRetry = 0;
    return r;
}

void CCommWorker::SecureZeroReply()
{
    volatile char* p = m_pLogger->m_replyBuffer;
    for (size_t i = 0; i < sizeof(m_pLogger->m_replyBuffer); ++i)
        p[i] = 0;
}

void CCommWorker::RemoteStep(int state)
{
    CLoggerRecord& r = m_pLogger->m_CurrentRecord;
    switch (state) {
    case STATE_REMOTE_PING:
    case STATE_REMOTE_PING_REPLY:
        r.m_nRemoteLinkStatus = kRemotePingFailed;
        m_nNextState = STATE_REMOTE_IDLE;
        break;
    case STATE_REMOTE_DISCOVER:
    case STATE_REMOTE_DISCOVER_REPLY:
        r.m_nDiscoveryStatus = kRemoteDiscoveryFailed;
        m_nNextState = STATE_REMOTE_IDLE;
        break;
    case STATE_REMOTE_CONNECT:
    case STATE_REMOTE_WAKE:
    case STATE_REMOTE_POLL:
    case STATE_REMOTE_PROBE:
    case STATE_REMOTE_HANDSHAKE_END:
        r.m_nRemoteLinkStatus = kRemoteConnectFailed;
        m_nNextState = STATE_REMOTE_IDLE;
        break;
    default: // the remote download
        r.m_nRemoteDownloadStatus = kRemoteConnectFailed;
        m_nNextState = STATE_OPEN_PORT;
        break;
    }
}

namespace {

// Two empty commands wake the logger before a radio network command.
void WakeForRadio(CLogger& logger)
{
    for (int i = 0; i < 2; ++i) {
        logger.m_Serial.CmdSend(CString(L""), logger.m_replyBuffer, kRadioCommandMs);
        logger.PauseUnlessStopped(100);
    }
}

// The report commands: the prompt, "# 190", a long power-down timer, then the report command.
int StartReport(CLogger& logger, const wchar_t* command)
{
    CSerial& serial = logger.m_Serial;
    serial.SendCmdStr(CString(L"#"), 1, 0);
    logger.PauseUnlessStopped(200);
    serial.SendCmdStr(CString(L"# 190"), 1, 0);
    logger.PauseUnlessStopped(200);
    serial.SendCmdStr(CString(L"PDT 200"), 1, 0);
    logger.PauseUnlessStopped(100);
    serial.ClearRxBuffer();
    logger.PauseUnlessStopped(200);
    serial.SendCmdStr(CString(command), 1, 0);
    logger.PauseUnlessStopped(500);
    return 1;
}

} // namespace

int CLogger::StartRadioPing()
{
    WakeForRadio(*this);
    m_Serial.SendCmdStr(CString(L"XPING 100"), 1, 0);
    return 1;
}

int CLogger::EndRadioCommand()
{
    m_Serial.SendCmdStr(CString(L""), 1, 0);
    m_Serial.SendCmdStr(CString(L""), 1, 0);
    return 1;
}

int CLogger::StartRadioSync()
{
    WakeForRadio(*this);
    return m_Serial.CmdSend(CString(L"XSYNC 2"), m_replyBuffer, kRadioReplyMs);
}

int CLogger::SendRadioKeyCommand(int mode)
{
    WakeForRadio(*this);
    return m_Serial.CmdSend(CString(mode == 0 ? L"XKEY 0" : L"XKEY"), m_replyBuffer, kRadioReplyMs);
}

int CLogger::RequestRadioReport()
{
    return StartReport(*this, L"AT 2");
}

int CLogger::RequestRadioDefaults()
{
    return StartReport(*this, L"AT 2 1");
}
