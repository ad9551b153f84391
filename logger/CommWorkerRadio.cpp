// Remote loggers through the radio hub and the radio commands: ping, sync, parameter reports, encryption keys, the
// hub radio in AT command mode, the remote handshake, discovery and remote download.
//
// Not built yet: each step writes the failure result its operation reports in the result word the dialogs poll,
// and goes on to the state its operation goes to after a failure. Nothing is sent.

#include "logger/CommWorker.h"

namespace {

constexpr int kRadioFailed = 2;           // RadioQueryResult: failed
constexpr int kRadioHubNotAnswering = 3;  // RadioQueryResult: the hub's radio module did not answer
constexpr int kRemoteConnectFailed = 99;  // remote link status after a failed connect or download
constexpr int kRemotePingFailed = 10;     // remote link status after a failed ping
constexpr int kRemoteDiscoveryFailed = 3; // discovery status after a failed discovery

} // namespace

void CCommWorker::RadioStep(int state)
{
    CRadioNetworkRecord& radio = m_pLogger->m_CurrentRecord.m_Radio;
    switch (state) {
    case STATE_RADIO_PING:
        m_pLogger->m_PingReply.m_bPingRunning = 0;
        m_nNextState = STATE_RECONNECT;
        break;
    case STATE_RADIO_SYNC:
        radio.m_bSynced = 0;
        radio.m_bSyncRunning = 0;
        m_nNextState = STATE_IDLE;
        break;
    case STATE_RADIO_REPORT:
        radio.m_nQueryResult = kRadioFailed;
        m_nNextState = STATE_RECONNECT;
        break;
    case STATE_RADIO_KEY_GET:
    case STATE_RADIO_KEY_STATUS:
        radio.m_nKeyResult = kRadioFailed;
        m_nNextState = STATE_IDLE;
        break;
    case STATE_LOGGER_RADIO_DEFAULTS:
        radio.m_nDefaultsResult = kRadioFailed;
        m_nNextState = STATE_IDLE;
        break;
    case STATE_LOGGER_RADIO_REPORT:
        radio.m_nQueryResult = kRadioFailed;
        m_nNextState = STATE_IDLE;
        break;
    case STATE_HUB_RADIO_ADDRESS:
    case STATE_HUB_RADIO_ADVANCED:
        radio.m_nQueryResult = kRadioHubNotAnswering;
        m_nNextState = STATE_REMOTE_IDLE;
        break;
    default: // STATE_HUB_RADIO_AFTER_RESET
        m_nNextState = STATE_REMOTE_IDLE;
        break;
    }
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

int CLogger::StartRadioPing()
{
    return 0;
}

int CLogger::EndRadioCommand()
{
    return 0;
}

int CLogger::StartRadioSync()
{
    return 0;
}

int CLogger::SendRadioKeyCommand(int)
{
    return 0;
}

int CLogger::RequestRadioReport()
{
    return 0;
}

int CLogger::RequestRadioDefaults()
{
    return 0;
}
