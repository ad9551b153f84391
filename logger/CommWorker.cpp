// The communication worker's loop, the dispatch of the mailbox's requests and the worker's own states. The steps of
// the connection, download, radio, monitor and special states are in the CommWorker*.cpp files named in the header.

#include "logger/CommWorker.h"

#include <algorithm>

#include "model/DataConverter.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/Window.h"

namespace {

// Firmware from which the factory reset uses its current form.
constexpr double kFactoryResetNewFirmware = 3.09;
constexpr DWORD kJexcLinePauseMs = 100;
constexpr DWORD kHeadLengthRetryPauseMs = 100;
constexpr int kPageCountInitialTotal = 2;

} // namespace

// The parentheses make the buffer start zeroed.
CCommWorker::CCommWorker() : m_buffer(new BYTE[DUMP_BUFFER_SIZE]()) {}

CCommWorker::~CCommWorker() = default;

// Runs one worker for the life of the thread. param must be the CLogger that started it, and it
// has to stay alive until WorkerEnded is called.
UINT CCommWorker::ThreadProc(LPVOID param)
{
    auto* logger = static_cast<CLogger*>(param);
    {
        // StartWorker holds the lock until it has stored the thread object and its handle.
        std::lock_guard<std::mutex> started(logger->m_WorkerLock);
    }
    // A question the worker asks (a message box, a dialog) runs on the user-interface thread while the worker waits;
    // the stop flag ends that wait, so stopping the worker never waits on the user's answer.
    platform::SetThreadStopFlag(&logger->m_Serial.m_bStop);
    logger->SetWorkerThread(GetCurrentThreadId());
    int result = 1;
    {
        // The inner scope destroys the worker, which holds a pointer to the logger, before
        // WorkerEnded gives the logger up.
        CCommWorker worker;
        worker.m_pLogger = logger;
        result = worker.Run();
    }
    // The flag lives inside the logger, so the thread must let go of its address before
    // WorkerEnded.
    platform::SetThreadStopFlag(nullptr);
    logger->SetWorkerThread(0);
    logger->WorkerEnded(); // the last use of the CLogger
    return static_cast<UINT>(result);
}

// The state is kept in CSerial, not in the worker, so SwitchNow takes effect for the very next
// State() call.
int CCommWorker::State() const
{
    return m_pLogger->m_Serial.m_nState;
}

int CCommWorker::Run()
{
    m_pLogger->m_Serial.m_nDeviceType = 0;
    // Marks the first pass as an entry into its state, so the one-time work of that state runs.
    // m_nNextState starts as the present state, which means staying there unless a step chooses
    // otherwise.
    m_bStateChanged = 1;
    m_nNextState = State();
    while (Pass()) {
    }
    return 1;
}

// One turn of the loop: take a request, run one step of the state, move on. After SwitchNow the
// new state already runs in this pass. After RequestNext the old state runs once more, and the
// requested state then replaces whatever that step chose. Returns 0 only when the worker is to
// end.
int CCommWorker::Pass()
{
    CSerial& serial = m_pLogger->m_Serial;
    m_nRequestState = -1;
    // A stop goes before a waiting request, which is then not taken.
    if (serial.m_bStop) {
        serial.m_nState = STATE_END;
    } else if (m_pLogger->m_Request.m_bRequestPending.load(std::memory_order_acquire)) {
        TakeRequest();
    }
    const int state = State();
    if (state == STATE_END) {
        m_pLogger->CloseLoggerPort();
        return 0;
    }
    RunState(state);
    if (m_nRequestState >= 0) {
        m_nNextState = m_nRequestState;
    }
    // Compared before the state is overwritten. The flag is set for the first pass in a new state
    // and cleared on the following ones.
    m_bStateChanged = State() != m_nNextState;
    serial.m_nState = m_nNextState;
    return 1;
}

void CCommWorker::Pause(DWORD ms)
{
    // The wait ends early when the worker is stopped, so long pauses do not delay the end of the
    // thread.
    m_pLogger->PauseUnlessStopped(ms);
}

// Reports progress and results as WM_LOGGER_STATUS; Notify sends its own codes as
// WM_LOGGER_NOTIFY. A lost logger can be reported on both, as SerialCheck does.
void CCommWorker::Post(WPARAM code, LPARAM detail)
{
    m_pLogger->NotifyMain(WM_LOGGER_STATUS, code, detail);
}

void CCommWorker::Notify(WPARAM code, LPARAM detail)
{
    m_pLogger->NotifyStatus(WM_LOGGER_NOTIFY, code, detail);
}

void CCommWorker::IdleStep()
{
    Pause(STEP_NOT_BUILT_PAUSE_MS);
}

// Makes the change at once. Pass compares the state with m_nNextState, which are equal now, so it
// does not see a change: a caller whose new state has entry work must set m_bStateChanged itself.
// Clearing m_nRequestState lets the new state's own choice of successor stand.
void CCommWorker::SwitchNow(int state)
{
    m_pLogger->m_Serial.m_nState = state;
    m_nNextState = state;
    m_nRequestState = -1;
}

// Leaves the present state in force for the rest of this pass. The second variable protects the
// request: the step that still runs may overwrite m_nNextState, and Pass then restores it from
// m_nRequestState.
void CCommWorker::RequestNext(int state)
{
    m_nNextState = state;
    m_nRequestState = state;
}

// ---- The mailbox ---------------------------------------------------------------------------------------------------

void CCommWorker::TakeRequest()
{
    // The counters belong to the previous job. Without the reset a calibration read, for example,
    // would start with some of its attempts used up.
    m_nRetry = 0;
    m_nPassCount = 0;
    m_nSinglePageRuns = 0;
    // The flag was acquired: the code (and a settings write's record and mask) are complete.
    const DWORD code = m_pLogger->m_Request.m_nRequestCode.load(std::memory_order_relaxed);
    Dispatch(code);
    // Free only now: every request that came while this one was dispatched was refused.
    m_pLogger->m_Request.m_bRequestPending.store(0, std::memory_order_release);
}

// Asks whether the logger on the line is still the known one. On 0 the next state has been chosen
// and the messages are posted, so the caller must only leave its case.
int CCommWorker::SerialCheck(DWORD request)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    // Single-channel models have a check of their own.
    const bool singleChannel = LoggerModel(serial.m_nDeviceType).singleChannel;
    int changed = 0;
    const int passed =
        singleChannel ? logger.CheckSerialSingleChannel(&changed) : logger.CheckSerialUnchanged(&changed);
    if (passed) {
        return 1;
    }
    // No answer, or another logger: reconnect, so whatever logger is on the line is identified and read afresh.
    CLoggerRecord& r = logger.m_CurrentRecord;
    // Placeholders take the place of the last readings, and the settings count as unread, because
    // they may belong to another logger.
    r.m_MonitorText1 = L"----";
    r.m_MonitorText2 = L"--.-";
    r.m_SettingsValid = 0;
    // Over a radio link a logger that is not single-channel goes to idle instead of reconnecting;
    // the other combinations reconnect.
    RequestNext(serial.m_bRadioLink && !singleChannel ? STATE_IDLE : STATE_RECONNECT);
    if (request == REQUEST_MEMORY_DUMP && !singleChannel) {
        Post(STATUS_RESULT, RESULT_NEW_UNIT);
    }
    Post(STATUS_LOST, 0);
    if (request == REQUEST_COLLECT_DATA || request == REQUEST_SETTINGS_WRITE) {
        Notify(NOTICE_RECONNECT, 0);
    }
    return 0;
}

// Ends a settings write or factory reset, also a failed one. m_bSkipPageSetup suppresses the reset
// of the connection once and is then cleared, so it must be set anew for each write that wants it.
void CCommWorker::EndOfSettingsWrite()
{
    CLoggerRecord& r = m_pLogger->m_CurrentRecord;
    if (!r.m_bSkipPageSetup) {
        RequestNext(STATE_RESET);
        // Seen by the state that still runs in this pass: IdleState, for example, then closes the
        // progress display. Pass computes the flag afresh afterwards.
        m_bStateChanged = 1;
    }
    r.m_bSkipPageSetup = 0;
}

// Runs on the worker's thread. Most cases only start something and choose a state, but settings
// writes, factory resets and reboots are carried out here in full, and the mailbox refuses other
// requests until they return.
void CCommWorker::Dispatch(DWORD code)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& current = logger.m_CurrentRecord;
    const CLoggerModel& model = LoggerModel(serial.m_nDeviceType);
    m_bRemoteConnect = 0; // a new request: no remote connect waits for its logger any more

    switch (code) {
    case REQUEST_CONNECT:
        // The port opens in this same pass, so the flag and the counter must be ready before the
        // case ends.
        SwitchNow(STATE_OPEN_PORT);
        m_bStateChanged = 1;
        m_nPassCount = 0;
        Post(STATUS_CONNECT_STARTED, 0);
        Notify(NOTICE_NO_DEVICE, 0);
        break;
    case REQUEST_NOTHING:
        break;
    case REQUEST_RADIO_PING:
        logger.StartRadioPing();
        RequestNext(STATE_RADIO_PING);
        break;
    case REQUEST_COLLECT_DATA:
        // A model that is neither single-channel nor has paged memory has no download path here,
        // so the worker reconnects to identify the logger again.
        if (!model.singleChannel && !model.pagedMemory) {
            Post(STATUS_LOST, 0);
            Notify(NOTICE_RECONNECT, 0);
            RequestNext(STATE_RECONNECT);
            break;
        }
        // Tested before SerialCheck, so an unsuitable radio module is reported without any check
        // of the logger.
        if (!model.singleChannel && serial.m_bRadioLink && !logger.m_StatusRecord.RadioModuleAccepted()) {
            Post(STATUS_INVALID_HUB_RADIO, 0);
            RequestNext(STATE_IDLE);
            break;
        }
        if (!SerialCheck(code)) {
            break;
        }
        logger.m_bRestartLogging = 0;
        // Posted before the switch, since the first download step runs in this pass and its
        // progress needs the display.
        Post(STATUS_PROGRESS_OPEN, PROGRESS_COLLECT_DATA);
        m_bStateChanged = 1;
        SwitchNow(STATE_DOWNLOAD_START);
        break;
    case REQUEST_RADIO_END:
        logger.EndRadioCommand();
        SwitchNow(STATE_IDLE);
        break;
    case REQUEST_RADIO_SYNC:
        logger.StartRadioSync();
        RequestNext(STATE_RADIO_SYNC);
        break;
    case REQUEST_RADIO_END_SYNC:
        logger.EndRadioCommand();
        current.m_Radio.m_bSyncRunning = 0;
        SwitchNow(STATE_IDLE);
        break;
    case REQUEST_SETTINGS_WRITE: {
        // A radio hub skips both the model test and SerialCheck and goes straight to the write.
        if (!model.radioHub) {
            if (!model.singleChannel && !model.pageCommands) {
                Post(STATUS_LOST, 0);
                Notify(NOTICE_RECONNECT, 0);
                RequestNext(STATE_RECONNECT);
                break;
            }
            if (!SerialCheck(code)) {
                break;
            }
        }
        CLoggerRecord* record = logger.GetUploadRecord();
        const DWORD mask = logger.GetUploadMask();
        if (model.singleChannel) {
            Post(STATUS_PROGRESS_OPEN, static_cast<LPARAM>(mask));
            // A missing record counts as a failed write; the && keeps the upload from being called
            // with null.
            const int ok = record && logger.UploadSettingsSingleChannel(record, static_cast<int>(mask));
            Post(STATUS_UPDATE, ok ? UPDATE_STARTED : UPDATE_FAILED);
        } else {
            // Either mask bit keeps the progress display closed; the update messages are posted
            // all the same.
            if (!(mask & UPLOAD_NO_PROGRESS) && !(mask & UPLOAD_RADIO)) {
                Post(STATUS_PROGRESS_OPEN, static_cast<LPARAM>(mask));
            }
            Post(STATUS_UPDATE, UPDATE_STARTED);
            const int ok = record && logger.UploadSettings(record, static_cast<int>(mask));
            Post(STATUS_UPDATE, ok ? UPDATE_DONE : UPDATE_FAILED);
        }
        EndOfSettingsWrite();
        break;
    }
    case REQUEST_RADIO_REPORT:
        logger.m_nRadioReportA = 0;
        logger.RequestRadioReport();
        RequestNext(STATE_RADIO_REPORT);
        break;
    case REQUEST_RESET_DEVICE:
        SwitchNow(STATE_RESET);
        m_bStateChanged = 1;
        // STATE_RESET runs in this pass and already finds the device type cleared.
        serial.m_nDeviceType = 0;
        break;
    case REQUEST_TERMINAL_STOP:
        SwitchNow(STATE_IDLE);
        break;
    case REQUEST_MONITOR_START:
        logger.StartMonitor();
        RequestNext(STATE_MONITOR);
        break;
    case REQUEST_RADIO_KEY_GET:
        logger.SendRadioKeyCommand(0);
        RequestNext(STATE_RADIO_KEY_GET);
        break;
    case REQUEST_RADIO_KEY_REFRESH:
        logger.SendRadioKeyCommand(-1);
        RequestNext(STATE_RADIO_KEY_STATUS);
        break;
    case REQUEST_LOGGER_RADIO_DEFAULTS:
        logger.m_nRadioReportA = 0;
        logger.RequestRadioDefaults();
        RequestNext(STATE_LOGGER_RADIO_DEFAULTS);
        break;
    case REQUEST_LOGGER_RADIO_REPORT:
        logger.m_nRadioReportA = 0;
        logger.RequestRadioReport();
        RequestNext(STATE_LOGGER_RADIO_REPORT);
        break;
    case REQUEST_HUB_RADIO_ADDRESS:
        m_nAttempts = 0;
        RequestNext(STATE_HUB_RADIO_ADDRESS);
        break;
    case REQUEST_HUB_RADIO_ADVANCED:
        m_nAttempts = 0;
        RequestNext(STATE_HUB_RADIO_ADVANCED);
        break;
    case REQUEST_TERMINAL_SEND:
        // Status and line are emptied before the command goes out, so text from an earlier command
        // cannot pass for the new reply.
        logger.SetTerminalStatus(0);
        current.m_strTerminalLine.Empty();
        logger.SendTerminalCommand();
        RequestNext(STATE_TERMINAL);
        break;
    // No state is chosen: the lines are sent and the present state carries on.
    case REQUEST_JEXC_OFF:
        // Two empty lines bring the logger to its prompt before the command.
        serial.TransmitCStr(CString());
        Pause(kJexcLinePauseMs);
        serial.TransmitCStr(CString());
        Pause(kJexcLinePauseMs);
        serial.TransmitCStr(CString(L"JEXC 0"));
        break;
    case REQUEST_MEMORY_DUMP:
        if (!model.singleChannel && !model.pageCommands) {
            Post(STATUS_LOST, 0);
            RequestNext(STATE_RECONNECT);
            break;
        }
        if (!SerialCheck(code)) {
            break;
        }
        Post(STATUS_PROGRESS_OPEN, static_cast<LPARAM>(REQUEST_MEMORY_DUMP));
        if (model.singleChannel) {
            m_bStateChanged = 1;
            SwitchNow(STATE_DUMP_SINGLE);
        } else if (CreateDumpFile()) {
            m_nPagesDone = 0;
            m_bStateChanged = 1;
            SwitchNow(STATE_PAGE_DUMP_RAM_HEAD);
        } else {
            Post(STATUS_RESULT, RESULT_DUMP_FILE_CREATION);
            Post(STATUS_PROGRESS_CLOSE, 0);
        }
        break;
    case REQUEST_PAGE_COUNT_READ:
        m_nPagesGood = 0;
        m_nPagesFailed = 0;
        m_nPagesTotal = kPageCountInitialTotal;
        RequestNext(STATE_PAGE_COUNT);
        break;
    case REQUEST_MONITOR_STOP:
        logger.StopMonitor();
        SwitchNow(STATE_IDLE);
        break;
    case REQUEST_FACTORY_RESET: {
        Post(STATUS_PROGRESS_OPEN, static_cast<LPARAM>(REQUEST_FACTORY_RESET));
        Post(STATUS_UPDATE, UPDATE_STARTED);
        // The comparison is strict: a version equal to the threshold still takes FactoryResetOld.
        const int ok = static_cast<double>(current.Firmware) > kFactoryResetNewFirmware ? logger.FactoryReset()
                                                                                        : logger.FactoryResetOld();
        // A reset that did not go through is reported as failed, not as done.
        Post(STATUS_UPDATE, ok ? UPDATE_DONE : UPDATE_FAILED);
        EndOfSettingsWrite();
        break;
    }
    case REQUEST_SENSOR_DETECT:
        m_nDetectCount = 0;
        // Old results go before the scan starts, so they cannot mix with what this scan finds.
        logger.ResetDetectResults();
        logger.StartSensorScan();
        Post(STATUS_SENSOR_TEST, 0);
        RequestNext(STATE_SENSOR_DETECT);
        break;
    case REQUEST_IPIDA:
        logger.SendIpida();
        RequestNext(STATE_BUS_STRING);
        break;
    case REQUEST_IPIA:
        logger.SendIpia(current.m_nIpiaNode, current.m_nIpiaSerial, current.m_nIpiaConfig);
        RequestNext(STATE_BUS_STRING);
        break;
    case REQUEST_REBOOT:
        Post(STATUS_PROGRESS_OPEN, static_cast<LPARAM>(REQUEST_REBOOT));
        Post(STATUS_UPDATE, UPDATE_STARTED);
        logger.RebootLogger();
        // Gives the logger time to restart before the port is opened again. A stop cuts the wait
        // short.
        Pause(REBOOT_PAUSE_MS);
        m_nPassCount = 0;
        SwitchNow(STATE_OPEN_PORT);
        m_bStateChanged = 1;
        Post(STATUS_CONNECT_STARTED, 0);
        break;
    case REQUEST_WRITE_EE_WORD: {
        DWORD bits = 0;
        static_assert(sizeof bits == sizeof logger.m_DesiredRecord.HeadLength, "the head length is a 32-bit float");
        // Copies the float's bit pattern, not its rounded value: 1.0 gives 0x3F800000. memcpy does
        // this without reading a float through an integer pointer.
        std::memcpy(&bits, &logger.m_DesiredRecord.HeadLength, sizeof bits);
        BYTE bytes[4];
        CDataConverter::PutBytes4(bytes, bits);
        if (serial.CmdWriteCPUEEArray(HEAD_LENGTH_EE_ADDRESS, bytes, 4)) {
            logger.m_nCommandResult = 1;
            SwitchNow(STATE_IDLE);
        } else {
            Pause(kHeadLengthRetryPauseMs);
        }
        break;
    }
    case REQUEST_TADP: {
        m_nReplyCount = 0;
        serial.TransmitCStr(CString(L"TADP -1"));
        int received = 0;
        serial.ReadBackCmd(logger.m_replyBuffer, &received);
        RequestNext(STATE_TADP);
        break;
    }
    case REQUEST_STATUS_REFRESH:
        m_bStateChanged = 1;
        RequestNext(STATE_READ_SETTINGS);
        break;
    case REQUEST_CALIBRATION_READ:
        RequestNext(STATE_CALIBRATION_READ);
        break;
    case REQUEST_REMOTE_PING:
        m_nAttempts = 0;
        TakeCurrentNode();
        RequestNext(STATE_REMOTE_PING);
        break;
    case REQUEST_REMOTE_DISCOVER:
        m_nAttempts = 0;
        // Nodes found by an earlier search are dropped, so the list shows this search only.
        logger.ClearDiscoveredNodes();
        RequestNext(STATE_REMOTE_DISCOVER);
        break;
    case REQUEST_REMOTE_CONNECT:
        m_nAttempts = 0;
        TakeCurrentNode();
        RequestNext(STATE_REMOTE_CONNECT);
        break;
    case REQUEST_REMOTE_DOWNLOAD:
        m_nAttempts = 0;
        TakeCurrentNode();
        RequestNext(STATE_REMOTE_DOWNLOAD_FIRST);
        break;
    case REQUEST_REMOTE_STOP:
        m_nAttempts = 0;
        RequestNext(STATE_REMOTE_IDLE);
        break;
    case REQUEST_END_WORKER:
        // The present state runs one last time; the following pass sees STATE_END, closes the port
        // and ends the loop.
        RequestNext(STATE_END);
        break;
    default:
        break; // not a request code: taken out of the mailbox without effect
    }
}

// ---- The state table -----------------------------------------------------------------------------------------------

void CCommWorker::RunState(int state)
{
    // A step does one piece of work and returns. It moves on by setting m_nNextState; if it leaves
    // that alone, the same state runs again in the next pass. Stops and requests are looked at
    // only between passes, so a step should not block for long.
    switch (state) {
    case STATE_OPEN_PORT:
        OpenPortState();
        break;
    case STATE_RESET:
        ResetState();
        break;
    case STATE_CONNECT:
        ConnectState();
        break;
    case STATE_READ_SETTINGS:
        ReadSettingsState();
        break;
    case STATE_DOWNLOAD_START:
        // Both kinds of logger share this start state; the single-channel one keeps its whole
        // download in one step function.
        if (LoggerModel(m_pLogger->m_Serial.m_nDeviceType).singleChannel) {
            SingleChannelDownloadStep();
        } else {
            DownloadStart();
        }
        break;
    case STATE_DOWNLOAD_PAGES:
        ReadNextBlock();
        break;
    case STATE_DOWNLOAD_ALARM_LOG:
        DownloadAlarmLog();
        break;
    case STATE_DOWNLOAD_CLOSE:
        DownloadClose();
        break;
    // One function serves all dump states and tells them apart by the number passed in.
    case STATE_DUMP_SINGLE:
    case STATE_DUMP_CLOCK_RAM:
    case STATE_DUMP_EEPROM:
    case STATE_DUMP_CPU_RAM:
    case STATE_PAGE_DUMP_RAM_HEAD:
    case STATE_PAGE_DUMP_EEPROM:
    case STATE_PAGE_DUMP_PADDING:
    case STATE_PAGE_DUMP_FLASH:
    case STATE_PAGE_DUMP_BUFFER:
    case STATE_PAGE_DUMP_INFO:
        DumpStep(state);
        break;
    case STATE_IDLE:
    case STATE_REMOTE_IDLE:
        IdleState();
        break;
    case STATE_UNUSED_23:
        IdleStep(); // nothing selects it; it stays without spinning
        break;
    case STATE_RECONNECT:
        ReconnectState();
        break;
    case STATE_END:
        break; // handled by Pass: the port is closed and the loop ends
    case STATE_PAGE_COUNT:
        PageCountStep();
        break;
    case STATE_CALIBRATION_READ:
        CalibrationReadStep();
        break;
    case STATE_MONITOR:
        MonitorStep();
        break;
    case STATE_SENSOR_DETECT:
        DetectStep();
        break;
    case STATE_RADIO_PING:
    case STATE_RADIO_SYNC:
    case STATE_RADIO_REPORT:
    case STATE_RADIO_KEY_GET:
    case STATE_RADIO_KEY_STATUS:
    case STATE_LOGGER_RADIO_DEFAULTS:
    case STATE_LOGGER_RADIO_REPORT:
    case STATE_HUB_RADIO_ADDRESS:
    case STATE_HUB_RADIO_ADVANCED:
    case STATE_HUB_RADIO_AFTER_RESET:
        RadioStep(state);
        break;
    case STATE_REMOTE_CONNECT:
    case STATE_REMOTE_PING_REPLY:
    case STATE_REMOTE_DISCOVER_REPLY:
    case STATE_REMOTE_DISCOVER:
    case STATE_REMOTE_PING:
    case STATE_REMOTE_WAKE:
    case STATE_REMOTE_POLL:
    case STATE_REMOTE_PROBE:
    case STATE_REMOTE_HANDSHAKE_END:
        RemoteStep(state);
        break;
    case STATE_BUS_STRING:
    case STATE_BUS_STRING_2:
        BusStringStep();
        break;
    case STATE_TERMINAL:
        TerminalStep();
        break;
    case STATE_TADP:
        TadpStep();
        break;
    case STATE_NO_WORK_2:
    case STATE_NO_WORK_5:
    case STATE_NO_WORK_19:
    case STATE_NO_WORK_20:
    case STATE_NO_WORK_22:
    case STATE_NO_WORK_26:
    case STATE_NO_WORK_62:
    case STATE_NO_WORK_63:
    case STATE_NO_WORK_64:
    case STATE_NO_WORK_65:
        // A state without work is left through a reset rather than repeated without a pause.
        m_nNextState = STATE_RESET;
        break;
    default:
        // The remote download occupies a range of numbers, so it is tested here instead of being
        // listed as cases.
        if (state >= STATE_REMOTE_DOWNLOAD_FIRST && state <= STATE_REMOTE_DOWNLOAD_LAST) {
            RemoteDownloadStep(state);
        } else {
            m_nNextState = STATE_RESET; // outside the table
        }
        break;
    }
}

// ---- The worker's own states ---------------------------------------------------------------------------------------

void CCommWorker::IdleState()
{
    CLogger& logger = *m_pLogger;
    // Taken before the posts, so that the time they need counts towards the pass.
    const DWORD start = GetTickCount();
    // The post closes a progress display: on the first pass, and on every pass while the main dialog shows one (it
    // may have opened one itself, for the restart after a download).
    const bool progressShown = logger.IsProgressShown() != 0;
    if (m_bStateChanged || progressShown) {
        Post(STATUS_PROGRESS_CLOSE, 0);
    }
    // Every pass takes IDLE_PASS_MS (the refresh counts passes). The quiet passes (their refresh only counts them) and
    // the pass after them, which does something, are waited out in one wait that a request, a stop or a progress
    // display opening ends at once; the quiet passes whose time passed are counted as run, so the pass that does
    // something comes when it always came.
    const int quiet = QuietIdlePasses();
    // With 4 quiet passes the wait covers 5. If it runs its full time, passed is 5, min adds 4,
    // and RefreshStatus acts as the fifth. If a request ends it after two and a half, only 2 are
    // added.
    const DWORD due = IDLE_PASS_MS * static_cast<DWORD>(quiet + 1);
    // Unsigned subtraction stays right when the tick count wraps round to zero.
    const DWORD spent = GetTickCount() - start;
    if (spent < due) {
        logger.WaitForRequest(due - spent, !progressShown); // one that opens later is closed at once
    }
    const int passed = static_cast<int>((GetTickCount() - start) / IDLE_PASS_MS);
    m_nPassCount += std::min(quiet, passed);
    // 1 asks for a reconnect and 2 for a reset; other results stay in idle. A request dispatched
    // in this pass through RequestNext still wins over both.
    switch (RefreshStatus()) {
    case 1:
        m_nNextState = STATE_RECONNECT;
        break;
    case 2:
        m_nNextState = STATE_RESET;
        break;
    default:
        break;
    }
}

// Makes one attempt per pass, so a stop or a new request can come in between.
void CCommWorker::CalibrationReadStep()
{
    if (m_pLogger->ReadCalibrationEE()) {
        Post(STATUS_CALIBRATION_READ, CALIBRATION_READ_DONE);
        m_nNextState = STATE_IDLE;
        return;
    }
    // m_nRetry counts the failures so far. With a limit of 3, the first two pause and stay in this
    // state, and the third gives up and reconnects.
    if (m_nRetry < CALIBRATION_READ_ATTEMPTS - 1) {
        ++m_nRetry;
        Pause(CALIBRATION_RETRY_PAUSE_MS);
        return;
    }
    m_nNextState = STATE_RECONNECT;
}
