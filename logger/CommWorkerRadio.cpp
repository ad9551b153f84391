// Remote loggers through the radio hub and the radio commands: ping, sync, parameter reports, encryption keys, the
// hub radio in AT command mode, the remote handshake and discovery. The remote download is in
// CommWorkerRemoteDownload.cpp.

#include "logger/CommWorker.h"

#include <cstring>
#include <string>

#include "logger/RadioReplies.h"

namespace {

constexpr int kRadioRetries = 3;          // bad replies or silent windows a radio state takes before it gives up
constexpr DWORD kRadioRetryPauseMs = 100; // pause before a radio state runs again
constexpr DWORD kReportLinePauseMs = 200; // pause before each report line is read
constexpr double kReportLineMs = 30000;   // window of a report or ping line, renewed by every character
constexpr int kHubAttempts = 2;           // attempts of the hub module queries
constexpr int kRadioCommandMs = 1200;     // window of the empty wake-up commands
constexpr int kRadioReplyMs = 5000;       // window of "XSYNC 2" and the key commands

constexpr int kDestinationAttempts = 2; // attempts of a destination command per request
constexpr int kSilentPolls = 10;        // silent poll packets before the handshake restarts
constexpr int kAnsweredProbes = 40;     // answered "C" probes before the handshake restarts
constexpr int kDiscoveryReplies = 100;  // accepted discovery replies that end a discovery
// Compared with m_nRetry, which DiscoverReplyStep raises only for replies that do not parse; a
// silent read is what triggers the comparison.
constexpr int kDiscoveryBadReplies = 10;
constexpr double kPingGapMs = 200;
constexpr double kDiscoveryGapMs = 20;
// The module's broadcast address, eight digits a half.
const wchar_t* const kBroadcastHigh = L"00000000";
const wchar_t* const kBroadcastLow = L"0000FFFF";

} // namespace

// Runs one pass of a radio state and sets m_nNextState on every path. Waiting and retrying are
// done by naming the same state again, so the counts have to live in members (m_nRetry,
// m_nAttempts) that survive between passes.
void CCommWorker::RadioStep(int state)
{
    CLogger& logger = *m_pLogger;
    CRadioNetworkRecord& radio = logger.m_CurrentRecord.m_Radio;
    // strnlen keeps the copy inside the buffer even if no terminator is there. The sync and key
    // parsers work on this copy, so wiping the buffer afterwards does not disturb them.
    const std::string reply(logger.m_replyBuffer, strnlen(logger.m_replyBuffer, sizeof(logger.m_replyBuffer)));
    switch (state) {
    case STATE_RADIO_PING: {
        char line[REPLY_BUFFER_SIZE] = {};
        int ok = 0;
        // Only a silent window counts here; a line that arrives but does not parse leaves m_nRetry
        // as it is. With a limit of 3, the fourth silent window since the last good line ends the
        // ping, so about two minutes of full silence.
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
            // The flag is cleared only when the ping is given up; after a good line the state
            // carries on and the ping still counts as running.
            logger.m_PingReply.m_bPingRunning = 0;
            m_nNextState = STATE_RECONNECT;
        }
        break;
    }
    // These three states read nothing from the port themselves: the reply was placed in
    // m_replyBuffer by the CmdSend of StartRadioSync or SendRadioKeyCommand, so nothing else may
    // use that buffer in between.
    case STATE_RADIO_SYNC:
    case STATE_RADIO_KEY_GET:
    case STATE_RADIO_KEY_STATUS: {
        int ok = 0;
        if (state == STATE_RADIO_SYNC) {
            ok = radio::ParseSyncReply(logger, reply);
        } else {
            // The wipe that follows tests m_nRetry before this pass raises it: a 3 here becomes 4
            // below, which is the pass that gives up. Moving the increment ahead of the test would
            // shift the wipe by one pass.
            ok = state == STATE_RADIO_KEY_GET ? radio::ParseKeyCodeReply(logger, reply)
                                              : radio::ParseKeyStatusReply(logger, reply);
            // The key code is the user's secret: once read (or given up), no copy stays in the shared reply buffer.
            if (ok || m_nRetry >= kRadioRetries)
                SecureZeroReply();
        }
        if (ok) {
            m_nRetry = 0;
            // A sync signals its end only by clearing m_bSyncRunning, whether it succeeded or not;
            // the key states report their outcome in m_nKeyResult.
            if (state == STATE_RADIO_SYNC)
                radio.m_bSyncRunning = 0;
            else
                radio.m_nKeyResult = RADIO_QUERY_DONE;
            m_nNextState = STATE_IDLE;
            break;
        }
        // Counts 1, 2 and 3 run the state again; the fourth failed pass makes it 4 and ends in a
        // reconnect.
        ++m_nRetry;
        if (m_nRetry <= kRadioRetries) {
            Pause(kRadioRetryPauseMs);
            m_nNextState = state;
        } else {
            if (state == STATE_RADIO_SYNC)
                radio.m_bSyncRunning = 0;
            else
                radio.m_nKeyResult = RADIO_QUERY_FAILED;
            m_nNextState = STATE_RECONNECT;
        }
        break;
    }
    case STATE_RADIO_REPORT:
    case STATE_LOGGER_RADIO_REPORT:
    case STATE_LOGGER_RADIO_DEFAULTS: {
        // A reference, so each outcome below is stored in the field that belongs to the request:
        // defaults have their own result, both reports share m_nQueryResult.
        int& result = state == STATE_LOGGER_RADIO_DEFAULTS ? radio.m_nDefaultsResult : radio.m_nQueryResult;
        // Only STATE_RADIO_REPORT reconnects after a failure; the two logger radio states go back
        // to idle.
        const int failedState = state == STATE_RADIO_REPORT ? STATE_RECONNECT : STATE_IDLE;
        const int r = ReadReportLine(state);
        Pause(kRadioRetryPauseMs);
        // A report is read one line per pass, and only kLineComplete finishes it; other accepted
        // lines keep the state running with the result at 0.
        if (r == radio::kLineComplete) {
            m_nRetry = 0;
            result = RADIO_QUERY_DONE;
            m_nNextState = STATE_IDLE;
        } else if (r < 0 || (r == radio::kLineBad && m_nRetry > kRadioRetries)) {
            // A silent window (negative r) fails at once, without a retry. Bad lines are tolerated
            // up to three in a row, since ReadReportLine clears m_nRetry with each line it
            // accepts.
            result = RADIO_QUERY_FAILED;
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
        // A failed query leaves m_nAttempts at 2, so entering again without clearing the count
        // reports the hub as not answering without sending anything.
        if (m_nAttempts >= kHubAttempts) {
            radio.m_nQueryResult = RADIO_QUERY_HUB_NOT_ANSWERING;
            m_nNextState = STATE_REMOTE_IDLE;
            break;
        }
        ++m_nAttempts;
        const int ok = state == STATE_HUB_RADIO_ADDRESS
                           ? radio::ReadHubRadioParameters(logger, logger.m_bSkipHubLedRR != 0)
                           : radio::ListHubRadioParameters(logger);
        Pause(10);
        if (ok) {
            radio.m_nQueryResult = RADIO_QUERY_DONE;
            m_nAttempts = 0;
            // Success clears the count first, which gives the next hub query its full two
            // attempts.
            m_nNextState = STATE_REMOTE_IDLE;
        } else if (m_nAttempts >= kHubAttempts) {
            // The second failure is reported in the same pass: the count goes 0, 1 (run again), 2
            // (give up).
            radio.m_nQueryResult = RADIO_QUERY_HUB_NOT_ANSWERING;
            m_nNextState = STATE_REMOTE_IDLE;
        } else {
            m_nNextState = state;
        }
        break;
    }
    default: // STATE_HUB_RADIO_AFTER_RESET: until the hub's module answers or another request comes
        if (radio::ReadHubRadioParameters(logger, logger.m_bSkipHubLedRR != 0)) {
            Pause(10);
            Post(STATUS_CONNECTED, CONNECTED_LOGGER);
            Notify(NOTICE_CONNECTED, CONNECTED_LOGGER);
            m_nNextState = STATE_REMOTE_IDLE;
        } else {
            Pause(10);
            // Unlike the two query states above, no attempt is counted here, so the hub may take
            // as long as it needs to come back.
            m_nNextState = STATE_HUB_RADIO_AFTER_RESET;
        }
        break;
    }
}

// Returns -1 for a silent window, leaving m_nRetry untouched, otherwise the parser's result. It
// also keeps the count of bad lines that RadioStep checks, so RadioStep must not count them again.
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
    // Any line that is not bad clears the count, which therefore measures bad lines in succession:
    // bad, bad, good, bad leaves it at 1.
    if (r == radio::kLineBad)
        ++m_nRetry;
    else
        m_nRetry = 0;
    return r;
}

void CCommWorker::SecureZeroReply()
{
    // volatile makes each write count as observable, so the compiler may not drop the loop as a
    // store nobody reads. The whole buffer is cleared, not just the text up to its terminator,
    // because a longer earlier reply may lie behind it.
    volatile char* p = m_pLogger->m_replyBuffer;
    for (size_t i = 0; i < sizeof(m_pLogger->m_replyBuffer); ++i)
        p[i] = 0;
}

// Copies the record of the selected node into m_node, so the worker's steps use a copy of their
// own. m_bHasNode tells whether that worked, and ChangeNode does nothing without it.
void CCommWorker::TakeCurrentNode()
{
    CLogger& logger = *m_pLogger;
    m_bHasNode = logger.CopyRemoteNode(logger.m_CurrentRecord.m_nCurrentNode, m_node);
}

// Applies a change to both the worker's copy and the logger's record. The function passed in can
// thus run twice on different records: it should assign values rather than add to them or count
// its calls.
void CCommWorker::ChangeNode(const std::function<void(CRemoteNodeRecord&)>& change)
{
    if (!m_bHasNode)
        return;
    // Taken before the change runs, so the record is still found in the list if the change alters
    // SerialNum.
    const CString serial = m_node.SerialNum;
    change(m_node);
    m_pLogger->ChangeRemoteNode(serial, change);
}

// A destination state (36 connect, 41 ping, 39 discovery): two attempts per request.
bool CCommWorker::DestinationStep(int failedStatus, CSharedWord<int>& status, int okState)
{
    CLogger& logger = *m_pLogger;
    // The limit is checked on entry, so giving up takes a pass of its own: two passes send the
    // command, the third stores failedStatus. After a failed attempt m_nNextState is left
    // untouched.
    if (m_nAttempts >= kDestinationAttempts) {
        status = failedStatus;
        m_nNextState = STATE_REMOTE_IDLE;
        return false;
    }
    ++m_nAttempts;
    CString high = kBroadcastHigh, low = kBroadcastLow;
    // Discovery addresses every node through the broadcast address; connect and ping use the
    // selected node's address. Without a node both halves are empty strings.
    if (okState != STATE_REMOTE_DISCOVER_REPLY) {
        const CRemoteNodeRecord* node = CurrentNode();
        high = node ? node->RemoteSerialNumHigh : CString();
        low = node ? node->RemoteSerialNumLow : CString();
    }
    const bool ok = radio::SetRadioDestination(logger, high, low) != 0;
    if (ok) {
        // The following state may reuse the count: DiscoverReplyStep counts accepted replies in
        // m_nAttempts and needs it to start at 0.
        m_nAttempts = 0;
        m_nNextState = okState;
    }
    Pause(10);
    return ok;
}

// One pass of the remote states. A connection goes from destination to wake, poll and probe, then
// to STATE_CONNECT, with shortcuts on some answers. A ping alternates between its reply and the
// signal strength; a discovery repeats its reply state until a limit ends it.
void CCommWorker::RemoteStep(int state)
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    switch (state) {
    case STATE_REMOTE_CONNECT:
        // The pass that only gives up keeps the last handshake text; passes that send start with a
        // blank one.
        if (m_nAttempts < kDestinationAttempts)
            r.m_strHandshakeReply = L" ";
        // DestinationStep stores the failure status itself and returns true only on success, so
        // this assignment cannot overwrite a failure.
        if (DestinationStep(REMOTE_LINK_FAILED, r.m_nRemoteLinkStatus, STATE_REMOTE_WAKE))
            r.m_nRemoteLinkStatus = REMOTE_LINK_DESTINATION_SET;
        break;
    case STATE_REMOTE_PING:
        r.m_bPingReply = 0;
        if (DestinationStep(REMOTE_PING_FAILED, r.m_nRemoteLinkStatus, STATE_REMOTE_PING_REPLY))
            r.m_nRemoteLinkStatus = REMOTE_PING_DESTINATION_SET;
        break;
    case STATE_REMOTE_DISCOVER:
        if (DestinationStep(DISCOVERY_ENDED, r.m_nDiscoveryStatus, STATE_REMOTE_DISCOVER_REPLY)) {
            r.m_nDiscoveryStatus = DISCOVERY_RUNNING;
            m_bNodeKnown = 0;
        }
        break;
    case STATE_REMOTE_WAKE: {
        CString reply;
        m_cHandshake = static_cast<char>(radio::ProbeWake(logger, reply));
        // 'X' skips polling and probing and connects directly. Bytes still waiting are dropped
        // first, so that they are not taken for the answer to the first connect command.
        if (m_cHandshake == 'X') {
            r.m_nRemoteLinkStatus = REMOTE_LINK_BUSY_OR_PROBING;
            m_nAttempts = 0;
            logger.m_Serial.ClearRxBuffer();
            m_bRemoteConnect = 1;
            m_nNextState = STATE_CONNECT;
        } else if (m_cHandshake == 'A') {
            r.m_nRemoteLinkStatus = REMOTE_LINK_ACKNOWLEDGED;
            m_nAttempts = 0;
            r.m_strHandshakeReply = reply;
            // The poll state counts silent polls in m_nRetry, so it must start at 0, also after a
            // restart that left it at its limit.
            m_nRetry = 0;
            m_nNextState = STATE_REMOTE_POLL;
        } else {
            // Any other answer repeats the wake probe without counting. Poll and probe also come
            // back here when they run out, so the handshake starts over instead of failing.
            m_nNextState = STATE_REMOTE_WAKE;
        }
        break;
    }
    case STATE_REMOTE_POLL: {
        CString reply;
        m_cHandshake = static_cast<char>(radio::SendPollPacket(logger, CurrentNode(), reply));
        // An 'A' polls again and leaves m_nRetry alone: silent polls add up even when
        // acknowledgements come between them.
        if (m_cHandshake == 'A') {
            r.m_nRemoteLinkStatus = REMOTE_LINK_ACKNOWLEDGED;
            r.m_strHandshakeReply = reply;
            m_nNextState = STATE_REMOTE_POLL;
        } else if (m_cHandshake == 'R') {
            r.m_nRemoteLinkStatus = REMOTE_LINK_READY;
            r.m_strHandshakeReply = reply;
            // The same counter now counts answered probes, so the silent polls must not carry
            // over.
            m_nRetry = 0;
            m_nNextState = STATE_REMOTE_PROBE;
        } else if (m_cHandshake == '*') {
            r.m_nRemoteLinkStatus = REMOTE_LINK_CONNECTED;
            m_nRetry = 0;
            m_bRemoteConnect = 1;
            m_nNextState = STATE_CONNECT;
        } else if (m_nRetry < kSilentPolls) {
            // Ten unanswered polls are repeated; the eleventh finds m_nRetry at 10 and restarts
            // from the wake probe.
            ++m_nRetry;
            m_nNextState = STATE_REMOTE_POLL;
        } else {
            r.m_nRemoteLinkStatus = REMOTE_LINK_RESTARTED;
            m_nNextState = STATE_REMOTE_WAKE;
        }
        break;
    }
    case STATE_REMOTE_PROBE:
        r.m_nRemoteLinkStatus = REMOTE_LINK_BUSY_OR_PROBING;
        // The sense is inverted: a result of 0 means connected, while an answered probe means
        // trying again. After 40 repeats the next answered probe restarts the handshake.
        if (!radio::ProbeConnect(logger)) {
            r.m_nRemoteLinkStatus = REMOTE_LINK_CONNECTED;
            m_bRemoteConnect = 1;
            m_nNextState = STATE_CONNECT;
        } else if (m_nRetry < kAnsweredProbes) {
            ++m_nRetry;
            m_nNextState = STATE_REMOTE_PROBE;
        } else {
            r.m_nRemoteLinkStatus = REMOTE_LINK_RESTARTED;
            m_nNextState = STATE_REMOTE_WAKE;
        }
        break;
    case STATE_REMOTE_HANDSHAKE_END: { // the signal strength of a ping
        int rssi = 0;
        if (radio::ReadRemoteSignalStrength(logger, rssi)) {
            // rssi is captured by value and assigned, so running the change on both the copy and
            // the list record gives the same result.
            ChangeNode([rssi](CRemoteNodeRecord& node) { node.m_nRssi = rssi; });
            r.m_nRemoteLinkStatus = REMOTE_PING_RSSI_READ;
            // Without a current node nothing was changed, so the flag keeps its value; it is not
            // cleared, as another change may still be pending.
            r.m_bNodeListChanged = CurrentNode() != nullptr ? 1 : r.m_bNodeListChanged;
        } else {
            r.m_nRemoteLinkStatus = REMOTE_PING_NOT_PARSED;
        }
        // Back to the reply state whether or not the strength could be read, so pinging goes on.
        m_nNextState = STATE_REMOTE_PING_REPLY;
        break;
    }
    case STATE_REMOTE_PING_REPLY:
        PingReplyStep();
        break;
    case STATE_REMOTE_DISCOVER_REPLY:
        DiscoverReplyStep();
        break;
    default:
        break;
    }
}

int CCommWorker::ReadNodeReply(const wchar_t* probe, double gapMs, bool discovery)
{
    CLogger& logger = *m_pLogger;
    logger.m_Serial.SendCmdStr(CString(probe), 0, 0);
    if (!discovery)
        Pause(10);
    // Cleared before the read so that the test of the first byte below cannot be satisfied by an
    // older reply.
    memset(logger.m_replyBuffer, 0, sizeof(logger.m_replyBuffer));
    int got = 0;
    if (discovery)
        got = logger.m_Serial.CmdReadXBeeDiscovery2(logger.m_replyBuffer, m_nDiscoveryValue, gapMs);
    else
        got = logger.m_Serial.CmdReadPing(logger.m_replyBuffer, gapMs);
    const bool ok = got >= 1 && logger.m_replyBuffer[0] != 0;
    if (ok) {
        // Kept for ParseNode. After a failed read the previous text stays here, so callers parse
        // only when 1 was returned.
        m_strNodeReply = CString(logger.m_replyBuffer);
        // After a ping the rest of the input is dropped. In a discovery it is kept, as several
        // nodes can answer one broadcast.
        if (!discovery)
            logger.m_Serial.ClearRxBuffer(0.001);
    }
    Pause(1);
    return ok ? 1 : 0;
}

// Fills node from the last node reply; control characters of its texts removed. 1 parsed.
int CCommWorker::ParseNode(CRemoteNodeRecord& node)
{
    CLogger& logger = *m_pLogger;
    if (!logger.ParseNodeIdent(&node, m_strNodeReply, m_nDiscoveryValue))
        return 0;
    radio::CleanNodeTexts(node);
    // The network ID comes from the radio record in use, replacing whatever the parser may have
    // put there.
    node.NetID = logger.m_CurrentRecord.m_Radio.NetworkID;
    return 1;
}

void CCommWorker::PingReplyStep()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    // Silence is not counted: the probe is simply sent again on the next pass.
    if (!ReadNodeReply(L"P", kPingGapMs, false)) {
        m_nNextState = STATE_REMOTE_PING_REPLY;
        return;
    }
    CRemoteNodeRecord heard;
    if (!ParseNode(heard)) {
        r.m_nRemoteLinkStatus = REMOTE_PING_NOT_PARSED;
    } else {
        // The record is looked up by the serial number that was heard, not by the current node.
        // The list is marked as changed only if the ID, label or record count differs, so repeated
        // identical pings do not trigger updates.
        logger.ChangeRemoteNode(heard.SerialNum, [&](CRemoteNodeRecord& node) {
            if (node.LoggerID != heard.LoggerID || node.Label != heard.Label ||
                node.m_nRecordCount != heard.m_nRecordCount) {
                node.LoggerID = heard.LoggerID;
                node.Label = heard.Label;
                node.m_nRecordCount = heard.m_nRecordCount;
                r.m_bNodeListChanged = 1;
            }
        });
        r.m_nRemoteLinkStatus = REMOTE_PING_PARSED;
    }
    m_nAttempts = 0;
    // Set even if the text could not be parsed, since something did answer; the signal strength is
    // read next in either case.
    r.m_bPingReply = 1;
    m_nNextState = STATE_REMOTE_HANDSHAKE_END;
}

void CCommWorker::DiscoverReplyStep()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    // m_nAttempts counts accepted replies here, repeats of known nodes included. The test comes
    // before the read, so the pass that finds 101 ends the discovery.
    if (m_nAttempts > kDiscoveryReplies) {
        r.m_nDiscoveryStatus = DISCOVERY_REPLY_LIMIT;
        m_nNextState = STATE_REMOTE_IDLE;
        return;
    }
    if (!ReadNodeReply(L"I", kDiscoveryGapMs, true)) {
        // Silence leaves m_nRetry unchanged; it ends the discovery only if more than ten
        // unreadable replies have come since the last accepted one.
        if (m_nRetry > kDiscoveryBadReplies) {
            r.m_nDiscoveryStatus = DISCOVERY_ENDED;
            m_nNextState = STATE_REMOTE_IDLE;
        } else {
            Pause(10);
            m_nNextState = STATE_REMOTE_DISCOVER_REPLY;
        }
        return;
    }
    if (!m_bNodeKnown)
        m_discoveryNode = CRemoteNodeRecord();
    m_nNextState = STATE_REMOTE_DISCOVER_REPLY;
    if (!ParseNode(m_discoveryNode)) {
        ++m_nRetry;
        return;
    }
    m_bNodeKnown = 0;
    // Nodes are told apart by serial number alone; one that answers repeatedly is listed once.
    for (int i = 0; i < logger.GetDiscoveredNodeCount(); ++i) {
        CRemoteNodeRecord known;
        if (logger.GetDiscoveredNode(i, known) && known.SerialNum == m_discoveryNode.SerialNum)
            m_bNodeKnown = 1;
    }
    if (!m_bNodeKnown) {
        logger.AddDiscoveredNode(m_discoveryNode);
        ++r.m_nDiscoveredCount;
    }
    // An accepted reply, new or known, clears the count of unreadable ones.
    m_nRetry = 0;
    ++m_nAttempts;
    r.m_nDiscoveryStatus = DISCOVERY_RUNNING;
}

namespace {

// Two empty commands wake the logger before a radio network command.
void WakeForRadio(CLogger& logger)
{
    // The replies are not evaluated; they only pass through m_replyBuffer, which the actual
    // command may then overwrite. The windows and pauses add up to 2.6 seconds.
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
    // Drops what the three setup commands brought in, so that the first line ReadReportLine gets
    // belongs to the report and is not counted as bad.
    serial.ClearRxBuffer();
    logger.PauseUnlessStopped(200);
    serial.SendCmdStr(CString(command), 1, 0);
    logger.PauseUnlessStopped(500);
    // The sends are not checked; a logger that does not answer shows up later as a silent window
    // in ReadReportLine.
    return 1;
}

} // namespace

// Only sends the command; the reply lines are left for STATE_RADIO_PING to read.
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

// The reply stays in m_replyBuffer, where STATE_RADIO_SYNC parses it.
int CLogger::StartRadioSync()
{
    WakeForRadio(*this);
    return m_Serial.CmdSend(CString(L"XSYNC 2"), m_replyBuffer, kRadioReplyMs);
}

// Mode 0 sends "XKEY 0", every other value plain "XKEY". The reply may hold the key code, so it
// has to go through the key states, which wipe the buffer.
int CLogger::SendRadioKeyCommand(int mode)
{
    WakeForRadio(*this);
    return m_Serial.CmdSend(CString(mode == 0 ? L"XKEY 0" : L"XKEY"), m_replyBuffer, kRadioReplyMs);
}

int CLogger::RequestRadioReport()
{
    return StartReport(*this, L"AT 2");
}

// Its lines go through ParseDefaultsLine rather than ParseReportLine, so the state that follows
// must be STATE_LOGGER_RADIO_DEFAULTS.
int CLogger::RequestRadioDefaults()
{
    return StartReport(*this, L"AT 2 1");
}
