// The worker's download of the first-generation single-channel logger (VQ3170, a byte-addressed circular memory
// instead of pages): the whole download runs in state 6, then the worker asks its own Append / Overwrite question
// and, after Overwrite, restarts the logger with its memory cleared. Also CLogger::ClearMemory, the memory reset that
// follows an Overwrite answer here and in the main dialog.

#include "logger/CommWorker.h"
#include "logger/download/SingleChannelMemory.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "platform/Window.h"

namespace {

// A failed block read is tried again after this pause; 20 failures of one stretch end the download.
constexpr DWORD kBlockRetryPauseMs = 500;
constexpr int kBlockFailureLimit = 20;
constexpr int kTailAttempts = 20;
constexpr DWORD kOverwritePauseMs = 500;

const wchar_t kQuestion[] =
    L"Data downloaded successfully.\nDo you want to append new data or overwrite existing data records?";

// ClearMemory's replies and pauses.
constexpr int kClearReplyMs = 1200;
constexpr DWORD kAfterStopMs = 200;
constexpr DWORD kAfterRestartMs = 500;
constexpr DWORD kAfterCleanMs = 500;
constexpr DWORD kAfterStartTimeMs = 200;
constexpr DWORD kAfterSleepCommandMs = 500;
constexpr int kEeStartTime = 256; ///< EEPROM 256-261: start of logging (year - 2000, month, day, hour, min, sec)

} // namespace

bool CCommWorker::TakeCancel()
{
    if (!m_pLogger->m_bCancel.load())
        return false;
    m_pLogger->m_bCancel = 0;
    return true;
}

void CCommWorker::SingleChannelDownloadStep()
{
    CLogger& logger = *m_pLogger;
    m_nRetry = 0;
    if (!DownloadSingleChannel()) {
        m_nNextState = STATE_RECONNECT;
        return;
    }

    // The progress window goes before the question comes up. The question runs on the user-interface thread while
    // this thread waits; the worker's stop flag ends the wait (the answer is then IDCANCEL, which keeps the data).
    Post(STATUS_PROGRESS_CLOSE, 0);
    platform::SetThreadStopFlag(&logger.m_Serial.m_bStop);
    const int answer = logger.m_pfnDownloadQuestion ? logger.m_pfnDownloadQuestion(CString(kQuestion), 1)
                                                    : CLogger::DOWNLOAD_ANSWER_APPEND;
    if (logger.m_Serial.m_bStop.load()) {
        m_nNextState = STATE_IDLE;
        return;
    }
    if (answer == CLogger::DOWNLOAD_ANSWER_OVERWRITE) {
        Post(STATUS_PROGRESS_CLOSE, 0);
        Pause(kOverwritePauseMs);
        Post(STATUS_PROGRESS_OPEN, UPLOAD_ERASE_RESTART);
        logger.m_CurrentRecord.m_strRestartCmd = _T("RL 6");
        if (!logger.ClearMemory(&logger.m_CurrentRecord, TRUE)) {
            Post(STATUS_PROGRESS_CLOSE, 0);
            Post(STATUS_RESULT, RESULT_RESTART);
            m_nNextState = STATE_RESET;
            return;
        }
    } else {
        // Append, Esc or the close box: the memory stays as it is.
        Post(STATUS_PROGRESS_CLOSE, 0);
    }
    Post(STATUS_MEMORY_READ, MEMORY_READ_DONE);
    if (logger.m_pDataDownloaded)
        *logger.m_pDataDownloaded = 1;
    m_nNextState = STATE_IDLE;
}

int CCommWorker::ReadSingleChannelStretch(const CSingleChannelReadPlan::Stretch& stretch, int* pPos, int* pBlocksDone,
                                          int totalBlocks, BOOL bPauseOnTailFailure, LPARAM failBlock, LPARAM failTail)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    const int blockSize = CSingleChannelReadPlan::kBlockSize;
    for (int b = 0; b < stretch.blocks; ++b) {
        const long from = stretch.from + static_cast<long>(b) * blockSize;
        for (;;) {
            if (TakeCancel() || serial.m_bStop.load())
                return 0;
            const int got = serial.CmdReadBinary(from, from + blockSize - 1, m_buffer.get() + *pPos, true,
                                                 DUMP_BUFFER_SIZE - *pPos);
            if (got == blockSize)
                break;
            // Failures add up over the stretch; a success does not clear them.
            if (++m_nRetry >= kBlockFailureLimit) {
                Post(STATUS_RESULT, failBlock);
                return 0;
            }
            Pause(kBlockRetryPauseMs);
        }
        *pPos += blockSize;
        ++*pBlocksDone;
        const double percent = totalBlocks > 0 ? 100.0 * *pBlocksDone / totalBlocks : 100.0;
        logger.m_dProgress = percent > 100.0 ? 100.0 : percent;
        Post(STATUS_PROGRESS_STEP, static_cast<LPARAM>(logger.m_dProgress.load()));
    }
    for (int attempt = 0;; ++attempt) {
        if (TakeCancel() || serial.m_bStop.load())
            return 0;
        if (attempt == kTailAttempts) {
            Post(STATUS_RESULT, failTail);
            return 0;
        }
        const long last = stretch.tailFrom + stretch.tailBytes - 1;
        const int got =
            serial.CmdReadBinary(stretch.tailFrom, last, m_buffer.get() + *pPos, true, DUMP_BUFFER_SIZE - *pPos);
        if (got == stretch.tailBytes)
            break;
        if (bPauseOnTailFailure)
            Pause(kBlockRetryPauseMs);
    }
    *pPos += stretch.tailBytes;
    return 1;
}

int CCommWorker::DownloadSingleChannel()
{
    CLogger& logger = *m_pLogger;
    int start = 0, end = 0;
    const signed char pointers = logger.ReadMemoryPointersSingleChannel(start, end);
    if (pointers == 2) {
        Post(STATUS_RESULT, RESULT_MEMORY_CORRUPTED);
        return 0;
    }
    CSingleChannelReadPlan plan;
    if (pointers != 1 || !CSingleChannelReadPlan::Make(start, end, plan)) {
        Post(STATUS_RESULT, (start == -1 && end == -1) ? RESULT_NO_DATA : RESULT_ADDRESSES);
        return 0;
    }
    Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);

    // Every byte from the start pointer through the newest byte, in address order (a wrapped memory continues at
    // 0x00000), so the decoder gets whole slots.
    logger.m_dProgress = 0.0;
    int pos = 0;
    int blocksDone = 0;
    if (!plan.wrapped) {
        if (!ReadSingleChannelStretch(plan.stretch[0], &pos, &blocksDone, plan.totalBlocks, FALSE, RESULT_BINARY_READ_1,
                                      RESULT_BINARY_READ_2))
            return 0;
    } else {
        if (!ReadSingleChannelStretch(plan.stretch[0], &pos, &blocksDone, plan.totalBlocks, TRUE, RESULT_BINARY_READ_3,
                                      RESULT_BINARY_READ_4))
            return 0;
        m_nRetry = 0;
        if (!ReadSingleChannelStretch(plan.stretch[1], &pos, &blocksDone, plan.totalBlocks, TRUE, RESULT_BINARY_READ_5,
                                      RESULT_BINARY_READ_6))
            return 0;
    }
    if (TakeCancel())
        return 0;

    logger.m_dProgress = 100.0;
    Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
    logger.PrepareDownloadSingleChannel();
    CMemoryDownload& md = logger.m_MemoryDownload;
    const int records = md.DecodeMemory(m_buffer.get(), plan.length, 1, plan.wrapped, start);

    const CAppSettings* settings = persist::GetActiveSettings();
    if (settings && settings->VQ3170_NewDataFileFormat) {
        CLoggerRecord& rec = logger.m_CurrentRecord;
        rec.m_RecordCount = records;
        rec.m_RecordCountText.Format(_T("%d"), records);
        CDataFile& csv = logger.m_decoder.m_csvFile;
        CDataFile& toa5 = logger.m_decoder.m_toa5File;
        if (!logger.WriteCsvFileHeader() || !logger.WriteCsvChannelTableVW()) {
            FailHeaderOnFileError();
            Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
            return 0;
        }
        const bool toa5Ours = toa5.IsOpen(); // created by this download's header
        int written = logger.WriteCsvRecordsSingleChannel();
        if (toa5Ours && rec.m_bCampbellFile)
            written = logger.WriteToa5RecordsSingleChannel() && written;
        written = csv.Close() && written;
        if (toa5Ours)
            written = toa5.Close() && written;
        // A data file that did not take every byte is a failed download: both files marked, the file and the
        // system's reason named.
        if (!written || csv.GetWriteError() || (toa5Ours && toa5.GetWriteError())) {
            AbandonUnwrittenFiles(toa5Ours);
            Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
            return 0;
        }
    } else if (!logger.WriteLegacyCsvSingleChannel(records)) {
        CDataFile& file = logger.m_MemoryDownload.m_file;
        if (file.GetWriteError())
            AbandonUnwritten({&file}, false);
        Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
        return 0;
    }
    return 1;
}

int CLogger::ClearMemory(CLoggerRecord* pRecord, BOOL bClosing)
{
    if (pRecord == nullptr)
        pRecord = &m_CurrentRecord;
    CSerial::PortLock lock(m_Serial);
    char reply[REPLY_BUFFER_SIZE] = {};
    m_strClearFailedCommand.Empty();
    // Sends one command of the sequence; false, with the command kept for the caller's message, when it failed.
    auto send = [&](const CString& command) {
        if (m_Serial.CmdSend(command, reply, kClearReplyMs))
            return true;
        m_strClearFailedCommand = command;
        return false;
    };
    NotifyMain(WM_LOGGER_STATUS, STATUS_PROGRESS_STEP, 25);
    if (!send(_T("STPL")))
        return 0;
    PauseUnlessStopped(kAfterStopMs);
    NotifyMain(WM_LOGGER_STATUS, STATUS_PROGRESS_STEP, 50);
    if (!send(pRecord->m_strRestartCmd))
        return 0;
    PauseUnlessStopped(kAfterRestartMs);
    if (!send(_T("CLEAN")))
        return 0;
    PauseUnlessStopped(kAfterCleanMs);

    // The logger starts logging anew: its start time, with fields out of range replaced as the settings read does.
    BYTE t[7] = {};
    if (m_Serial.CmdReadBinary(kEeStartTime, kEeStartTime + 6, t, static_cast<int>(sizeof(t)))) {
        const int month = (t[1] == 0 || t[1] > 12) ? 1 : t[1];
        const int day = (t[2] == 0 || t[2] > 31) ? 1 : t[2];
        const int hour = t[3] > 23 ? 0 : t[3];
        const int minute = t[4] > 59 ? 0 : t[4];
        const int second = t[5] > 59 ? 0 : t[5];
        m_CurrentRecord.TimeStart = CTime(2000 + t[0], month, day, hour, minute, second);
    }
    PauseUnlessStopped(kAfterStartTimeMs);
    NotifyMain(WM_LOGGER_STATUS, STATUS_PROGRESS_CLOSE, 0);
    if (bClosing && LoggerModel(m_Serial.m_nDeviceType).sleepsAfterClear) {
        m_Serial.SendCmdStr(_T("# 0"), TRUE, FALSE);
        PauseUnlessStopped(kAfterSleepCommandMs);
    }
    return 1;
}
