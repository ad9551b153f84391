// The remote download through the radio hub (states 51-60): the hub's module pointed at the selected node, the wake
// handshake, the logger connection and its quiet settings read, then the memory download as on the cable (pointers,
// CSV header and channel table, page blocks, alarm log), the memory cleared when the user chose that, and the logger
// put back to sleep. Every end goes back to state 0, which reconnects the handheld to the hub.
//
// The dialog follows CLoggerRecord::m_nRemoteDownloadStatus (RemoteDownloadStatus). A node that failed
// gets the auto-download value 3. A download whose data files were left is flushed and closed, the CSV file renamed
// "_incomplete" (as on the cable); one whose data file could not be written fails the node and clears nothing. A
// memory clear that fails after a good download is said with 30/4 (the logger restart error): the data are in the
// file, but the logger still holds them.

#include "logger/CommWorker.h"

#include <algorithm>
#include <cstring>

#include "logger/RadioReplies.h"
#include "logger/download/ChannelTable.h"
#include "model/DisplayFormat.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"

namespace {

// Node values.
constexpr int kAutoDownloadFailed = 3;

// Limits and pauses.
constexpr int kDestinationAttempts = 2;
constexpr int kHandshakeProbes = 500;
constexpr int kConnectFailures = 50;
constexpr int kSettingsRetries = 3;
constexpr int kMaxFailuresInARow = 10;
constexpr int kBlockPages = 10;
constexpr int kWakeAttempts = 3;
constexpr int kWakeReplyMs = 500;
constexpr int kStatusKindMemory = 2;
constexpr int kClearedWordAddressA = 61;
constexpr int kClearedWordAddressB = 106;
constexpr DWORD kDestinationPauseMs = 10;
constexpr DWORD kConnectedPauseMs = 500;
constexpr DWORD kSettingsPassMs = 1000;
constexpr DWORD kPointersPassMs = 1000;
constexpr DWORD kAfterWakeMs = 100;
constexpr DWORD kAfterStatusMs = 1000 + 1000; // the decoding, then the radio link
constexpr DWORD kAfterFailedReadMs = 250;
constexpr DWORD kEndOfPagesMs = 500;
constexpr DWORD kFinishPauseMs = 500;
constexpr DWORD kAfterSleepMs = 1000;

bool AutoDownloadOverwrite()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    return settings != nullptr && settings->AutoDownloadOverwrite != 0;
}

// The channel table of a remote logger: the one the cable download writes, except the single-channel logger, whose
// memory this road cannot read.
const CChannelTableSpec* RemoteChannelTable(int type, int variant)
{
    return LoggerModel(type).singleChannel ? nullptr : ChannelTableFor(type, variant);
}

} // namespace

bool CCommWorker::RemoteCancel(bool post703)
{
    if (!TakeCancel())
        return false;
    AbandonDownloadFiles();
    m_pLogger->m_CurrentRecord.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
    if (post703)
        Post(STATUS_REMOTE_NODE, NODE_FAILED);
    m_nNextState = STATE_OPEN_PORT;
    return true;
}

void CCommWorker::EndRemoteNode(bool post703)
{
    CLogger& logger = *m_pLogger;
    ChangeNode([](CRemoteNodeRecord& node) { node.AutoDownload = kAutoDownloadFailed; });
    logger.m_CurrentRecord.m_bNodeListChanged = 1;
    AbandonDownloadFiles();
    if (post703)
        Post(STATUS_REMOTE_NODE, NODE_FAILED);
    logger.m_CurrentRecord.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
    m_nNextState = STATE_OPEN_PORT;
}

void CCommWorker::FailRemoteOnFileError(bool bToa5)
{
    AbandonUnwrittenFiles(bToa5);
    Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
    EndRemoteNode();
}

void CCommWorker::FailRemoteHeader()
{
    FailHeaderOnFileError();
    Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
    EndRemoteNode();
}

void CCommWorker::UpdateDownloadedNode()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& r = logger.m_CurrentRecord;
    if (CurrentNode() == nullptr)
        return;
    UpdateRemoteNode();
    // Whatever the record's variant, the node keeps the type that answered; a serial number of family letters and
    // zeros only still names the node.
    const int type = logger.m_Serial.m_nDeviceType;
    ChangeNode([type](CRemoteNodeRecord& node) {
        node.LoggerID = type;
        if (node.SerialNum.IsEmpty())
            node.SerialNum = L"00000";
    });
    r.m_bNodeListChanged = 1;
}

void CCommWorker::RemoteDownloadStep(int state)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& r = logger.m_CurrentRecord;
    CSharedWord<int>& status = r.m_nRemoteDownloadStatus;
    switch (state) {
    case STATE_REMOTE_DL_DESTINATION: {
        if (RemoteCancel(true))
            break;
        if (m_nAttempts >= kDestinationAttempts) {
            EndRemoteNode();
            break;
        }
        ++m_nAttempts;
        const CRemoteNodeRecord* node = CurrentNode();
        if (node != nullptr &&
            radio::SetRadioDestination(logger, node->RemoteSerialNumHigh, node->RemoteSerialNumLow)) {
            status = REMOTE_DOWNLOAD_DESTINATION_SET;
            m_nAttempts = 0;
            m_nNextState = STATE_REMOTE_DL_WAKE;
        }
        Pause(kDestinationPauseMs);
        break;
    }
    case STATE_REMOTE_DL_WAKE: {
        CString reply;
        const int answer = radio::ProbeWake(logger, reply);
        if (RemoteCancel(true))
            break;
        if (answer == 'X') {
            status = REMOTE_DOWNLOAD_BUSY;
            m_nAttempts = 0;
            serial.ClearRxBuffer();
            m_nNextState = STATE_REMOTE_DL_CONNECT;
        } else if (answer == 'A') {
            status = REMOTE_DOWNLOAD_ACKNOWLEDGED;
            m_nAttempts = 0;
            m_nNextState = STATE_REMOTE_DL_POLL;
        } else if (m_nAttempts >= kHandshakeProbes) {
            EndRemoteNode();
        } else {
            ++m_nAttempts;
        }
        break;
    }
    case STATE_REMOTE_DL_POLL: {
        CString reply;
        const int answer = radio::SendPollPacket(logger, CurrentNode(), reply);
        if (++m_nAttempts > kHandshakeProbes) {
            EndRemoteNode();
            break;
        }
        if (RemoteCancel(true))
            break;
        if (answer == 'A') {
            status = REMOTE_DOWNLOAD_ACKNOWLEDGED;
        } else if (answer == 'R') {
            status = REMOTE_DOWNLOAD_READY;
            m_nAttempts = 0;
            m_nNextState = STATE_REMOTE_DL_PROBE;
        } else {
            m_nNextState = STATE_REMOTE_DL_WAKE; // silence, or the "**" of a handshake this road does not take
        }
        break;
    }
    case STATE_REMOTE_DL_PROBE:
        status = REMOTE_DOWNLOAD_PROBING;
        if (RemoteCancel(true))
            break;
        if (!radio::ProbeConnect(logger)) {
            status = REMOTE_DOWNLOAD_HANDSHAKE_DONE;
            m_nAttempts = 0;
            m_nNextState = STATE_REMOTE_DL_CONNECT;
        } else if (m_nAttempts < kHandshakeProbes) {
            ++m_nAttempts;
        } else {
            EndRemoteNode();
        }
        break;
    case STATE_REMOTE_DL_CONNECT:
        if (UseUsbPortTest() && !serial.ComStateTest()) {
            AbandonDownloadFiles();
            Post(STATUS_NO_ANSWER, LINK_USB);
            serial.m_bConnected = 0;
            r.m_SettingsValid = 0;
            status = REMOTE_DOWNLOAD_FAILED;
            m_nNextState = STATE_OPEN_PORT;
            break;
        }
        if (RemoteCancel(false))
            break;
        if (ConnectLogger()) {
            status = REMOTE_DOWNLOAD_CONNECTED;
            if (serial.m_bBootloader) {
                // A logger in its boot loader has no memory to give: say so once and keep trying until cancelled.
                if (!logger.m_bBootloaderNotified) {
                    Post(STATUS_BOOTLOADER, 0);
                    logger.m_bBootloaderNotified = 1;
                    status = REMOTE_DOWNLOAD_BOOTLOADER;
                }
            } else {
                logger.m_bBootloaderNotified = 0;
                m_nAttempts = 0;
                m_nNextState = STATE_REMOTE_DL_SETTINGS;
            }
            Pause(kConnectedPauseMs);
        } else if (m_nAttempts >= kConnectFailures) {
            EndRemoteNode(false);
        } else {
            ++m_nAttempts;
        }
        break;
    case STATE_REMOTE_DL_SETTINGS: {
        status = REMOTE_DOWNLOAD_READING_SETTINGS;
        r.m_CacheResult = CACHE_NOT_CONSULTED;
        const int result = RefreshSettingsImage();
        if (RemoteCancel(true)) {
            Pause(kSettingsPassMs);
            break;
        }
        if (result == 1) {
            status = REMOTE_DOWNLOAD_SETTINGS_READ;
            if (serial.m_bRadioLink)
                UpdateDownloadedNode();
            m_nNextState = STATE_REMOTE_DL_POINTERS;
        } else if (result == 2) {
            Post(STATUS_RESULT, RESULT_MEMORY_CORRUPTED);
            EndRemoteNode();
            break;
        } else if (m_nRetry > kSettingsRetries) {
            Post(STATUS_RESULT, RESULT_STATE_DOWNLOAD);
            EndRemoteNode();
            break;
        }
        Pause(kSettingsPassMs);
        break;
    }
    case STATE_REMOTE_DL_POINTERS:
        RemoteDownloadPointers();
        break;
    case STATE_REMOTE_DL_PAGES:
        RemoteDownloadPages();
        break;
    case STATE_REMOTE_DL_ALARM_LOG:
        RemoteDownloadAlarmLog();
        break;
    default:
        RemoteDownloadFinish();
        break;
    }
}

void CCommWorker::RemoteDownloadPointers()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    const int type = serial.m_nDeviceType;
    rec.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_DOWNLOADING;
    if (TakeCancel()) {
        // Cancelled before anything was read: the node ends as one whose pointers could not be read.
        Post(STATUS_RESULT, RESULT_POINTERS_READ);
        EndRemoteNode();
        return;
    }
    logger.m_nReadRetries = 0;
    logger.m_dProgress = 0.0;
    std::memset(logger.m_busChannelInfo, 0, sizeof logger.m_busChannelInfo);
    m_bSinglePageMode = 0;
    m_nSinglePageRuns = 0;

    int first = 0, last = 0, lastRecords = 0;
    if (FirmwareAbove(rec.Firmware, kCombinedStatusFirmware)) {
        for (int i = 0; i < kWakeAttempts && !serial.m_bStop; ++i) {
            CString reply;
            if (serial.CmdSendNoCRback(CString(L"#"), &reply, kWakeReplyMs))
                break;
        }
        serial.SendCmdStr(CString(L"# 20"), TRUE, FALSE);
        Pause(kAfterWakeMs);
        BYTE* image = logger.m_pImage.get();
        const signed char length = serial.CmdReadStatusCombined(image, kStatusKindMemory, IMAGE_BUFFER_SIZE);
        if (length <= 0) {
            Post(STATUS_RESULT, RESULT_POINTERS_READ);
            EndRemoteNode();
            return;
        }
        m_nPointerResult = DecodePointers(length, &first, &last, &lastRecords);
        Pause(kAfterStatusMs);
        if (!ReadRam23Counter()) {
            Post(STATUS_RESULT, RESULT_POINTERS_READ);
            EndRemoteNode();
            return;
        }
        if (serial.m_bRadioLink) {
            NoteNodeDownload();
        }
    } else {
        m_nPointerResult = logger.ReadMemoryPointersFromRam(&first, &last, &lastRecords);
    }
    if (RemoteCancel(true))
        return;
    if (m_nPointerResult <= 0) {
        Post(STATUS_RESULT, m_nPointerResult == 0 ? RESULT_POINTERS_READ : RESULT_POINTERS_RANGE);
        EndRemoteNode();
        return;
    }
    SetPageWindow(first, last, lastRecords);

    // A layout the page runs cannot read fails the node before a file is made, with the reason for the user: read
    // failures would only repeat and end as a logger that stopped answering.
    if (!logger.CheckDownloadGeometry()) {
        logger.SetResultReason(logger.m_strDownloadError);
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        EndRemoteNode();
        return;
    }
    if (!logger.WriteCsvFileHeader()) {
        FailRemoteHeader();
        return;
    }
    const CChannelTableSpec* table = RemoteChannelTable(type, rec.m_Variant);
    if (table == nullptr) {
        logger.m_strDownloadError.Format(L"The data of this logger (type %d) cannot be downloaded through the hub.",
                                         type);
        EndRemoteNode();
        return;
    }
    if (!logger.WriteChannelTable(*table)) {
        FailRemoteHeader();
        return;
    }
    if (RemoteCancel(true))
        return;
    m_nRetry = 0;
    m_nNextState = STATE_REMOTE_DL_PAGES;
    Pause(kPointersPassMs);
}

void CCommWorker::RemoteDownloadPages()
{
    CLogger& logger = *m_pLogger;
    if (RemoteCancel(true))
        return;
    if (m_nPagesDone >= m_nPageCount) {
        Pause(kEndOfPagesMs);
        if (LoggerModel(logger.m_Serial.m_nDeviceType).zelk && static_cast<int16_t>(logger.m_nAlarmCount) > 0) {
            m_nRetry = 0;
            m_nPagesDone = 0;
            m_nPageCount = static_cast<uint16_t>(logger.m_nAlarmCount);
            if (!logger.WriteAlarmLogHeader()) {
                // The pages are in the file; only its alarm log is missing, so the node keeps its value.
                FailHeaderOnFileError();
                Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
                Post(STATUS_REMOTE_NODE, NODE_FAILED);
                logger.m_CurrentRecord.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
                m_nNextState = STATE_OPEN_PORT;
                return;
            }
            m_nNextState = STATE_REMOTE_DL_ALARM_LOG;
            return;
        }
        m_nNextState = STATE_REMOTE_DL_FINISH;
        return;
    }
    if (m_nRetry > kMaxFailuresInARow) {
        if (!m_bSinglePageMode) {
            m_bSinglePageMode = 1;
            m_nRetry = 0;
            m_nSinglePageRuns = 0;
            Post(STATUS_BANDWIDTH, BANDWIDTH_SINGLE_PAGE);
            return;
        }
        AbandonSilentDownload();
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        EndRemoteNode();
        return;
    }
    const int ok = m_bSinglePageMode ? ReadNextSinglePage() : ReadNextBlock(kBlockPages);
    if (DownloadFileFailed()) {
        FailRemoteOnFileError(logger.m_decoder.m_toa5File.IsOpen());
        return;
    }
    if (!ok) {
        logger.m_nReadRetries += 1;
        Post(STATUS_READ_RETRIES, logger.m_nReadRetries);
        if (m_bSinglePageMode)
            m_nSinglePageRuns = 0;
        Pause(kAfterFailedReadMs);
        return;
    }
    logger.m_dProgress = DownloadProgress();
    Post(STATUS_MEMORY_READ, m_nPagesDone);
    CountGoodRead();
}

void CCommWorker::RemoteDownloadAlarmLog()
{
    CLogger& logger = *m_pLogger;
    if (m_nPagesDone >= m_nPageCount) {
        m_nNextState = STATE_REMOTE_DL_FINISH;
        return;
    }
    if (RemoteCancel(false))
        return;
    const int size = logger.m_nAlarmEntrySize & 0xFF;
    if (logger.WriteAlarmLogEntry(logger.m_nAlarmLogAddress + size * m_nPagesDone, size)) {
        ++m_nPagesDone;
        m_nRetry = 0;
        return;
    }
    if (DownloadFileFailed()) {
        FailRemoteOnFileError(logger.m_decoder.m_toa5File.IsOpen());
        return;
    }
    if (++m_nRetry > kMaxFailuresInARow) {
        AbandonSilentDownload();
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        logger.m_CurrentRecord.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_FAILED;
        m_nNextState = STATE_OPEN_PORT;
    }
}

void CCommWorker::RemoteDownloadFinish()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    CDataFile& toa5 = logger.m_decoder.m_toa5File;
    const bool toa5Open = toa5.IsOpen();
    bool written = logger.m_decoder.m_csvFile.Close() && !logger.m_decoder.m_csvFile.GetWriteError();
    if (toa5Open)
        written = toa5.Close() && written;
    if (!written) {
        // Not every row reached the files: the node failed, and its memory is not cleared, whatever the settings say.
        FailRemoteOnFileError(toa5Open);
        return;
    }
    Post(STATUS_REMOTE_NODE, NODE_DONE);
    if (logger.m_pDataDownloaded != nullptr)
        logger.m_pDataDownloaded->store(1);
    rec.m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_COMPLETE;
    Pause(kFinishPauseMs);

    if (AutoDownloadOverwrite()) {
        const BYTE zeros[4] = {0, 0, 0, 0};
        const int clearedA = logger.WriteEEMulti(kClearedWordAddressA, zeros, 4);
        Pause(kFinishPauseMs);
        const int clearedB = logger.WriteEEMulti(kClearedWordAddressB, zeros, 4);
        Pause(kFinishPauseMs);
        const CRadioNetworkRecord& radio = rec.m_Radio;
        const bool radioLogging = radio.xBeeEnabled == 1 && radio.xBeeCapable == 1 && radio.xBeeModuleDetected == 1;
        rec.m_strRestartCmd = radioLogging ? L"RL 0" : L"RL 6";
        const int cleared = logger.ClearMemory(&rec, TRUE);
        Pause(kFinishPauseMs);
        rec.m_RecordCountText = L" ";
        if (!(clearedA && clearedB && cleared)) {
            // The data are safe in the file, but the logger keeps them: the user must be told the clear failed.
            Post(STATUS_RESULT, RESULT_RESTART);
        }
    }

    serial.SendCmdStr(CString(L"PDT 10"), TRUE, FALSE);
    Pause(kFinishPauseMs);
    serial.SendCmdStr(CString(L"# 0"), TRUE, FALSE);
    Pause(kFinishPauseMs);
    serial.SendCmdStr(CString(L"SLEEP"), TRUE, FALSE);
    Pause(kAfterSleepMs);
    if (!RemoteCancel(true))
        m_nNextState = STATE_OPEN_PORT;
    Pause(kAfterSleepMs);
}
