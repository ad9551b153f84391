// Memory download and memory dumps in the worker: pointers, CSV header and channel table, page blocks, alarm log,
// closing the files; the single-channel and page dumps; the page-count read.
//
// A download that does not complete (a cancel, a read that keeps failing, a lost port) keeps what it wrote: its CSV
// file is flushed, closed and renamed with "_incomplete" before its extension, so the user can tell it from a whole
// download. A data file that did not take every row (a full disk, a pulled card, a failed flush or close) ends the
// download the same way, with a result that names the file and the system's reason, and without the completion that
// would lead to the question after a download. The logger's memory is never changed here; only ClearMemory, called
// after an explicit Overwrite, clears it.

#include "logger/CommWorker.h"

#include <algorithm>
#include <cstring>

#include "logger/readers/ImageDecoders.h"
#include "model/DisplayFormat.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"

namespace {

// The download.
constexpr int kMemoryPages = 8192;
constexpr int kTopPage = kMemoryPages - 1;
constexpr int kBlockPages = 10;
constexpr int kMaxFailuresInARow = 10;  // the 11th failure in a row switches mode or gives up
constexpr int kStatusReadAttempts = 20; // the combined-status read of the preparation, then the download fails
constexpr int kStatusKindMemory = 2;
constexpr int kStatusDataIndex = 2;
constexpr int kRam23Address = 23;
constexpr long kRam23Max = 2000000000;
constexpr int kBusChannelInfoAddress = 3072;
constexpr int kBusChannelInfoBytes = 8;
constexpr DWORD kAfterBitDelayMs = 500;
constexpr DWORD kAfterWakeMs = 1000;
constexpr DWORD kAfterStatusMs = 100;
constexpr DWORD kAfterStatusRadioMs = 1000;
constexpr DWORD kAfterFailedReadMs = 250;
constexpr DWORD kEmptyLastPageMs = 100;
constexpr DWORD kEndOfPagesMs = 500;
constexpr DWORD kBeforeCompletionMs = 500;

// The dumps.
constexpr int kSingleFlashBytes = 0x20000;
constexpr int kSingleFlashBlock = 1024;
constexpr int kSingleFlashBlocks = 127; // then the tail 0x1FC00-0x1FFFF
constexpr int kSingleFlashAttempts = 20;
constexpr DWORD kSingleFlashRetryMs = 500;
constexpr int kClockRamBytes = 96;
constexpr int kEepromDumpBytes = 512;
constexpr int kCpuRamTextLast = 2143;
constexpr int kCpuRamTextBytes = 7504;
constexpr int kRamHeadBytes = 32;
constexpr int kEepromFirst = 16;
constexpr int kEepromLast = 1279;
constexpr int kEepromWritten = 1263;
constexpr int kPaddedLength = 4096;
constexpr int kPageBytes = 528;
constexpr DWORD kInfoReplyMs = 5000;

// "name.csv" -> "name_incomplete.csv" (the next free "_N" when that exists); the file keeps its name when it cannot
// be renamed. Returns the path the file has now (empty when there is no such file).
CString MarkIncomplete(const CString& path)
{
    if (path.IsEmpty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        return CString();
    }
    const int dot = path.ReverseFind(L'.');
    const CString stem = dot > 0 ? path.Left(dot) : path;
    const CString ext = dot > 0 ? path.Mid(dot) : CString();
    for (int n = 0; n < 100; ++n) {
        CString target = stem + L"_incomplete";
        if (n > 0) {
            CString suffix;
            suffix.Format(L"_%d", n);
            target += suffix;
        }
        target += ext;
        if (MoveFile(path, target)) {
            return target;
        }
    }
    return path;
}

} // namespace

// ---- Shared steps ----------------------------------------------------------------------------------------------

bool CCommWorker::UseUsbPortTest()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    return settings != nullptr && settings->useUSBPort != 0;
}

int CCommWorker::ResetOrReopen() const
{
    return m_pLogger->m_Serial.m_bRadioLink ? STATE_OPEN_PORT : STATE_RESET;
}

CString CCommWorker::AbandonDownloadFiles()
{
    CPackedRecordDecoder& d = m_pLogger->m_decoder;
    CString csvPath;
    if (d.m_csvFile.IsOpen()) {
        d.m_csvFile.WriteOrFlush(CString(), TRUE);
        d.m_csvFile.Close();
        csvPath = MarkIncomplete(d.m_csvFile.GetDataFileName());
    }
    if (d.m_toa5File.IsOpen()) {
        d.m_toa5File.WriteOrFlush(CString(), TRUE);
        d.m_toa5File.Close();
        MarkIncomplete(d.m_toa5File.GetDataFileName());
    }
    return csvPath;
}

void CCommWorker::AbandonSilentDownload()
{
    const CString path = AbandonDownloadFiles();
    CString text = L"The logger stopped answering: its memory could not be read to the end.";
    if (!path.IsEmpty()) {
        text += L" The records read so far are in " + path + L", marked incomplete.";
    }
    text += L" The logger's memory was not changed.";
    m_pLogger->SetResultReason(text);
}

void CCommWorker::AbandonVanishedPort()
{
    CLogger& logger = *m_pLogger;
    const CString path = AbandonDownloadFiles();
    CString text = L"The port disappeared during the download (a cable or adapter pulled): the logger's memory could "
                   L"not be read to the end.";
    if (!path.IsEmpty()) {
        text += L" The records read so far are in " + path + L", marked incomplete.";
    }
    text += L" The logger's memory was not changed.";
    logger.SetResultReason(text);
    Post(STATUS_NO_ANSWER, LINK_USB);
    Post(STATUS_PROGRESS_CLOSE, 0);
    Post(STATUS_RESULT, RESULT_DOWNLOAD);
    logger.m_Serial.m_bConnected = 0;
    logger.m_CurrentRecord.m_SettingsValid = 0;
    // The connection starts afresh: the port is opened again once it is back.
    m_nNextState = STATE_RESET;
}

bool CCommWorker::DownloadFileFailed() const
{
    const CPackedRecordDecoder& d = m_pLogger->m_decoder;
    return d.m_csvFile.GetWriteError() || (d.m_toa5File.IsOpen() && d.m_toa5File.GetWriteError());
}

void CCommWorker::AbandonUnwrittenFiles(bool bToa5)
{
    CPackedRecordDecoder& d = m_pLogger->m_decoder;
    AbandonUnwritten({&d.m_csvFile, bToa5 ? &d.m_toa5File : nullptr}, false);
}

void CCommWorker::AbandonUnwritten(std::initializer_list<CDataFile*> files, bool bDump)
{
    CString failedPath, reason;
    for (CDataFile* file : files) {
        if (file == nullptr) {
            continue;
        }
        if (file->IsOpen()) {
            file->WriteOrFlush(CString(), TRUE);
            file->Close();
        }
        const CString path = MarkIncomplete(file->GetDataFileName());
        if (file->GetWriteError() && failedPath.IsEmpty()) {
            failedPath = path.IsEmpty() ? file->GetDataFileName() : path;
            reason = file->GetErrorText();
        }
    }
    const wchar_t* const kDownload = L"The data file %s could not be written (%s). The download was stopped: the file "
                                     L"keeps the records written so far and is marked incomplete. The logger's memory "
                                     L"was not changed.";
    const wchar_t* const kDump = L"The dump file %s could not be written (%s). The memory dump was stopped: the file "
                                 L"keeps the bytes written so far and is marked incomplete. The logger's memory was "
                                 L"not changed.";
    CString text;
    text.Format(bDump ? kDump : kDownload, failedPath.GetString(),
                reason.IsEmpty() ? L"no reason given by the system" : reason.GetString());
    m_pLogger->SetResultReason(text);
}

bool CCommWorker::FailHeaderOnFileError()
{
    CLogger& logger = *m_pLogger;
    CPackedRecordDecoder& d = logger.m_decoder;
    // The TOA5 file counts when this download created it: the header leaves it open, also after a failed write.
    const bool toa5 = d.m_toa5File.IsOpen();
    if (d.m_csvFile.GetWriteError() || (toa5 && d.m_toa5File.GetWriteError())) {
        AbandonUnwrittenFiles(toa5);
        return true;
    }
    // Nothing was written (the file could not be created, no channel table is known): the writer's own words.
    AbandonDownloadFiles();
    logger.SetResultReason(logger.m_strDownloadError);
    return false;
}

void CCommWorker::FailDownloadOnFileError(bool bToa5)
{
    AbandonUnwrittenFiles(bToa5);
    Post(STATUS_PROGRESS_CLOSE, 0);
    Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
    m_nNextState = ResetOrReopen();
}

// ---- State 6: preparing the download ---------------------------------------------------------------------------

void CCommWorker::DownloadStart()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    const int type = serial.m_nDeviceType;
    const bool radio = serial.m_bRadioLink != 0;

    const int statusAttempts = m_nRetry; // the status-read retries of this download (the step below clears m_nRetry)
    m_nRetry = 0;
    if (!LoggerModel(type).downloadsPages) {
        m_nNextState = STATE_RECONNECT;
        return;
    }
    logger.m_nReadRetries = 0;
    logger.m_dProgress = 0.0;
    // The bus status shown in the channel table starts cleared for every download, so a logger whose status is not
    // read (a remote one, or a failed read) shows none rather than another logger's.
    std::memset(logger.m_busChannelInfo, 0, sizeof logger.m_busChannelInfo);
    CString cmd;
    cmd.Format(L"RPD %d", rec.m_nBitReadDelay);
    serial.SendCmdStr(cmd, TRUE, FALSE);
    Pause(kAfterBitDelayMs);
    m_bSinglePageMode = 0;
    m_nSinglePageRuns = 0;

    int first = 0, last = 0, lastRecords = 0;
    if (FirmwareAbove(rec.Firmware, kCombinedStatusFirmware)) {
        serial.SendCmdStr(CString(L"# 20"), TRUE, FALSE);
        Pause(kAfterWakeMs);
        BYTE* image = logger.m_pImage.get();
        const signed char length = serial.CmdReadStatusCombined(image, kStatusKindMemory, IMAGE_BUFFER_SIZE);
        if (length <= 0) {
            if (TakeCancel()) {
                m_nNextState = ResetOrReopen();
                return;
            }
            // Read again on the next pass, a bounded number of times: a logger that never answers ends the download.
            if (statusAttempts + 1 >= kStatusReadAttempts) {
                Post(STATUS_PROGRESS_CLOSE, 0);
                Post(STATUS_RESULT, RESULT_POINTERS_READ);
                m_nNextState = ResetOrReopen();
                return;
            }
            m_nRetry = statusAttempts + 1;
            m_nNextState = STATE_DOWNLOAD_START;
            return;
        }
        m_nPointerResult = DecodePointers(length, &first, &last, &lastRecords);
        Pause(kAfterStatusMs + (radio ? kAfterStatusRadioMs : 0));
        ReadRam23Counter();
        if (radio) {
            NoteNodeDownload();
        }
        if (LoggerModel(type).readsBusChannelStatus && m_nPointerResult > 0) {
            const int bytes = std::clamp(kBusChannelInfoBytes * rec.m_nChannelCount, 0, BUS_CHANNEL_INFO_SIZE);
            if (bytes > 0) {
                m_nPointerResult = serial.CmdReadBinaryRam(kBusChannelInfoAddress, kBusChannelInfoAddress + bytes - 1,
                                                           logger.m_busChannelInfo, 1, BUS_CHANNEL_INFO_SIZE)
                                       ? 1
                                       : 0;
            }
        }
    } else {
        m_nPointerResult = logger.ReadMemoryPointersFromRam(&first, &last, &lastRecords);
    }

    if (m_nPointerResult <= 0) {
        Post(STATUS_PROGRESS_CLOSE, 0);
        Post(STATUS_RESULT, m_nPointerResult == 0 ? RESULT_POINTERS_READ : RESULT_POINTERS_RANGE);
        m_nNextState = ResetOrReopen();
        return;
    }

    SetPageWindow(first, last, lastRecords);

    // A layout the page runs cannot read is refused before a file is made, with the reason for the user.
    if (!logger.CheckDownloadGeometry()) {
        logger.SetResultReason(logger.m_strDownloadError);
        Post(STATUS_PROGRESS_CLOSE, 0);
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        m_nNextState = ResetOrReopen();
        return;
    }
    m_bFileOk = logger.WriteCsvFileHeader();
    if (m_bFileOk) {
        m_bFileOk = logger.WriteCsvChannelTableForDevice();
    }
    if (!m_bFileOk) {
        FailHeaderOnFileError();
        Post(STATUS_PROGRESS_CLOSE, 0);
        Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
        m_nNextState = radio ? STATE_IDLE : STATE_RECONNECT;
    } else {
        Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
        m_nNextState = STATE_DOWNLOAD_PAGES;
    }
    if (TakeCancel()) {
        AbandonDownloadFiles();
        m_nNextState = ResetOrReopen();
    }
}

int CCommWorker::DecodePointers(int length, int* pFirst, int* pLast, int* pLastRecords)
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    readers::CMemoryStatus status;
    const int result =
        readers::DecodeMemoryStatus(logger.m_pImage.get() + kStatusDataIndex, static_cast<size_t>(length), status, rec);
    *pFirst = status.MemFirstPage;
    *pLast = status.MemLastPage;
    *pLastRecords = status.MemPageRecords;
    logger.m_memStatus.m_nFirstPage = *pFirst;
    logger.m_memStatus.m_nLastPage = *pLast;
    logger.m_memStatus.m_nLastPageRecords = *pLastRecords;
    logger.m_memStatus.m_nRecordCount = rec.m_RecordCount;
    return result;
}

int CCommWorker::ReadRam23Counter()
{
    CLogger& logger = *m_pLogger;
    BYTE counter[4] = {};
    if (!logger.ReadCPURam(kRam23Address, counter, 4)) {
        return 0;
    }
    const long value = static_cast<int32_t>(CDataConverter::GetBytes4(counter));
    logger.m_CurrentRecord.m_nRam23Counter = (value < 0 || value > kRam23Max) ? 0 : static_cast<int>(value);
    return 1;
}

void CCommWorker::NoteNodeDownload()
{
    CLogger& logger = *m_pLogger;
    CLoggerRecord& rec = logger.m_CurrentRecord;
    if (CurrentNode() == nullptr) {
        return;
    }
    const CTime now = CTime::GetCurrentTime();
    logger.m_downloadTime = now;
    const int count = rec.m_RecordCount;
    const CString time = now.Format(L"%Y/%m/%d,%H:%M:%S");
    ChangeNode([count, &time](CRemoteNodeRecord& node) {
        node.m_nRecordCount = count;
        node.DownloadTime = time;
    });
    rec.m_bNodeListChanged = 1;
}

void CCommWorker::SetPageWindow(int first, int last, int lastRecords)
{
    m_nFirstPage = first;
    m_nLastPage = last;
    m_nLastPageRecords = lastRecords;
    if (first <= last) {
        m_nPageCount = last - first + 1;
        m_nEndPage = last;
    } else {
        m_nEndPage = kTopPage;
        m_nPageCount = (kTopPage - first + 1) + (last + 1 - m_pLogger->m_CurrentRecord.m_nMemoryStartPage);
    }
    m_nCurrentPage = first;
    m_nPagesDone = 0;
}

// ---- State 7: one read per pass ----------------------------------------------------------------------------------

void CCommWorker::ReadNextBlock()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;

    if (UseUsbPortTest() && !serial.ComStateTest()) {
        AbandonVanishedPort();
        return;
    }
    if (m_nPagesDone >= m_nPageCount) {
        EndOfPages();
        return;
    }
    if (TakeCancel()) {
        AbandonDownloadFiles();
        m_nNextState = ResetOrReopen();
        return;
    }
    if (m_nRetry > kMaxFailuresInARow) {
        if (!m_bSinglePageMode) {
            m_bSinglePageMode = 1;
            m_nRetry = 0;
            Notify(NOTICE_BANDWIDTH, 0);
            return;
        }
        AbandonSilentDownload();
        Post(STATUS_PROGRESS_CLOSE, 0);
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        m_nNextState = ResetOrReopen();
        return;
    }

    const int ok = m_bSinglePageMode ? ReadNextSinglePage() : ReadNextBlock(kBlockPages);
    if (DownloadFileFailed()) {
        // The rows cannot be kept: reading on would only lose more, and the memory must stay as it is.
        FailDownloadOnFileError(logger.m_decoder.m_toa5File.IsOpen());
        return;
    }
    if (!ok && !serial.ComStateTest()) {
        // The port itself is gone (an adapter pulled): no retry can read on.
        AbandonVanishedPort();
        return;
    }
    if (!ok) {
        logger.m_nReadRetries += 1;
        Post(STATUS_READ_RETRIES, logger.m_nReadRetries);
        if (!m_bSinglePageMode) {
            Notify(NOTICE_READ_RETRIES, logger.m_nReadRetries);
        } else {
            m_nSinglePageRuns = 0;
        }
        Pause(kAfterFailedReadMs);
        return;
    }
    const double progress = DownloadProgress();
    logger.m_dProgress = progress;
    Post(STATUS_PROGRESS_STEP, static_cast<LPARAM>(progress));
    Post(STATUS_MEMORY_READ, m_nPagesDone);
    Notify(NOTICE_MEMORY_READ, m_nPagesDone);
    CountGoodRead();
}

double CCommWorker::DownloadProgress() const
{
    return m_nPageCount > 0 ? std::min(100.0, 100.0 * static_cast<double>(m_nPagesDone) / m_nPageCount) : 100.0;
}

void CCommWorker::CountGoodRead()
{
    m_nRetry = 0;
    if (m_bSinglePageMode && ++m_nSinglePageRuns > kMaxFailuresInARow) {
        m_bSinglePageMode = 0;
        m_nSinglePageRuns = 0;
        Post(STATUS_BANDWIDTH, BANDWIDTH_BLOCKS);
    }
}

int CCommWorker::ReadNextSinglePage()
{
    return ReadNextBlock(-kBlockPages);
}

// blockSize below 0: the single-page form (|blockSize| for the window's arithmetic, then one page a read).
int CCommWorker::ReadNextBlock(int blockSize)
{
    CLogger& logger = *m_pLogger;
    const bool singlePage = blockSize < 0;
    const int n = singlePage ? -blockSize : blockSize;
    int count = std::min(n, m_nPageCount - m_nPagesDone);
    int records = 0;
    bool lastPage = false; // this read is of the last page, with m_nLastPageRecords records

    if (m_nFirstPage < m_nLastPage) {
        if (m_nCurrentPage > m_nEndPage) {
            return 0;
        }
        if (m_nCurrentPage == m_nEndPage) {
            count = 1;
            lastPage = true;
        } else if (m_nCurrentPage + count > m_nEndPage) {
            count = m_nEndPage - m_nCurrentPage;
        }
    } else if (m_nFirstPage == m_nLastPage) {
        count = 1;
        lastPage = true;
    } else {
        if (m_nCurrentPage > m_nEndPage) {
            m_nCurrentPage = logger.m_CurrentRecord.m_nMemoryStartPage;
            if (m_nCurrentPage == m_nLastPage) {
                count = 1;
                lastPage = true;
            } else {
                count = std::min(count, m_nLastPage - m_nCurrentPage);
            }
        } else if (m_nCurrentPage == m_nEndPage) {
            count = 1; // page 8191 of a wrapped memory is full
        } else if (m_nCurrentPage == m_nLastPage) {
            count = 1;
            lastPage = true;
        } else if (m_nCurrentPage + count > m_nEndPage) {
            count = m_nEndPage - m_nCurrentPage;
        } else if (m_nCurrentPage < m_nLastPage && m_nCurrentPage + count > m_nLastPage) {
            count = m_nLastPage - m_nCurrentPage;
        }
    }
    if (lastPage) {
        records = m_nLastPageRecords;
    }
    if (count < 1) {
        // A window the pointers cannot describe (the ring's start page above the last page): a failed read.
        logger.m_strDownloadError.Format(L"Page %d lies outside the memory window.", m_nCurrentPage);
        ++m_nRetry;
        return 0;
    }

    const bool wrapped = m_nFirstPage > m_nLastPage;
    if (lastPage && records == 0 && !wrapped) {
        // The last page holds no records: nothing to read.
        m_nPagesDone += count;
        if (!LoggerModel(logger.m_Serial.m_nDeviceType).zelk) {
            Pause(kEmptyLastPageMs);
            logger.m_decoder.m_csvFile.Close(); // a failed close stays in the file's write error
        }
        return 1;
    }
    if (singlePage && count > 1) {
        count = 1;
    }

    m_nPagesThisRead = count;
    const bool compressed = logger.m_CurrentRecord.m_bCompressData && logger.m_Serial.m_bRadioLink;
    const int ok = compressed ? logger.DownloadPagesCompressed(m_nCurrentPage, count, records)
                              : logger.DownloadPages(m_nCurrentPage, count, records);
    if (ok) {
        m_nCurrentPage += count;
        m_nPagesDone += count;
        return 1;
    }
    // Pages of the run whose rows were written before the failure count as read once they are in the files (a failed
    // flush ends the download instead), so reading the run again never writes a row twice.
    logger.FlushPageRows();
    const int committed = std::clamp(logger.m_nPagesCommitted, 0, count);
    m_nCurrentPage += committed;
    m_nPagesDone += committed;
    ++m_nRetry;
    return 0;
}

void CCommWorker::EndOfPages()
{
    CLogger& logger = *m_pLogger;
    Pause(kEndOfPagesMs);
    if (LoggerModel(logger.m_Serial.m_nDeviceType).zelk && static_cast<int16_t>(logger.m_nAlarmCount) > 0) {
        m_nRetry = 0;
        m_nPagesDone = 0;
        m_nPageCount = static_cast<uint16_t>(logger.m_nAlarmCount);
        if (!logger.WriteAlarmLogHeader()) {
            FailHeaderOnFileError();
            Post(STATUS_PROGRESS_CLOSE, 0);
            Post(STATUS_RESULT, RESULT_DATA_FILE_CREATION);
            m_nNextState = STATE_RECONNECT;
        } else {
            m_nNextState = STATE_DOWNLOAD_ALARM_LOG;
        }
        if (TakeCancel()) {
            AbandonDownloadFiles();
            m_nNextState = ResetOrReopen();
        }
        return;
    }
    m_nNextState = STATE_DOWNLOAD_CLOSE;
}

// ---- State 8: the alarm log --------------------------------------------------------------------------------------

void CCommWorker::DownloadAlarmLog()
{
    CLogger& logger = *m_pLogger;
    if (m_nPagesDone >= m_nPageCount) {
        m_nNextState = STATE_DOWNLOAD_CLOSE;
        return;
    }
    if (TakeCancel()) {
        AbandonDownloadFiles();
        m_nNextState = ResetOrReopen();
        return;
    }
    if (m_nRetry <= kMaxFailuresInARow) {
        const int size = logger.m_nAlarmEntrySize & 0xFF;
        if (logger.WriteAlarmLogEntry(logger.m_nAlarmLogAddress + size * m_nPagesDone, size)) {
            ++m_nPagesDone;
            m_nRetry = 0;
        } else if (DownloadFileFailed()) {
            FailDownloadOnFileError(logger.m_decoder.m_toa5File.IsOpen());
            return;
        } else {
            ++m_nRetry;
        }
    }
    if (m_nRetry > kMaxFailuresInARow) {
        AbandonSilentDownload();
        Post(STATUS_PROGRESS_CLOSE, 0);
        Post(STATUS_RESULT, RESULT_DOWNLOAD);
        m_nNextState = ResetOrReopen();
    }
}

// ---- State 9: completion -----------------------------------------------------------------------------------------

void CCommWorker::DownloadClose()
{
    CLogger& logger = *m_pLogger;
    CDataFile& toa5 = logger.m_decoder.m_toa5File;
    const bool toa5Open = toa5.IsOpen();
    bool written = logger.m_decoder.m_csvFile.Close() && !logger.m_decoder.m_csvFile.GetWriteError();
    if (toa5Open) {
        written = toa5.Close() && written;
    }
    if (!written) {
        // A file that did not take every byte is no download: no question follows, so nothing clears the memory.
        FailDownloadOnFileError(toa5Open);
        return;
    }
    if (logger.m_pDataDownloaded != nullptr) {
        logger.m_pDataDownloaded->store(1);
    }
    // Every page is in the files: the Status lamp turns back from the download's yellow and the status line says the
    // read is complete, as the single-channel download does.
    Post(STATUS_MEMORY_READ, MEMORY_READ_DONE);
    Notify(NOTICE_MEMORY_READ, MEMORY_READ_DONE);
    Post(STATUS_PROGRESS_CLOSE, 0);
    Pause(kBeforeCompletionMs);
    // The main dialog takes it from here: backup, then Append or Overwrite (Overwrite calls ClearMemory).
    Post(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN);
    m_nNextState = STATE_IDLE;
}

// ---- The memory dumps (states 10-18, 61) -------------------------------------------------------------------------

int CCommWorker::CreateDumpFile()
{
    CLogger& logger = *m_pLogger;
    CMemoryDumpFile& dump = logger.m_memDump;
    dump.m_strFolder = persist::DataFileFolder() + L"\\";
    dump.m_strSerial = logger.m_CurrentRecord.SerialNumber;
    return dump.CreateDumpFile();
}

void CCommWorker::DumpStep(int state)
{
    if (TakeCancel()) {
        // The dump file stays open with what was written; the next dump's creation closes it.
        Post(STATUS_PROGRESS_CLOSE, 0);
        m_nNextState = STATE_READ_SETTINGS;
        return;
    }
    switch (state) {
    case STATE_DUMP_SINGLE:
        DumpSingleFlash();
        break;
    case STATE_DUMP_CLOCK_RAM:
    case STATE_DUMP_EEPROM:
    case STATE_DUMP_CPU_RAM:
        DumpSingleSection(state);
        break;
    default:
        DumpPageLogger(state);
        break;
    }
}

void CCommWorker::DumpSingleFlash()
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    BYTE* buffer = m_buffer.get();
    CMemoryDumpFile& dump = logger.m_memDump;

    m_bDumpOk = 0;
    long startPointer = 0, endPointer = 0;
    if (logger.ReadRecordPointers(&startPointer, &endPointer)) {
        Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
        bool blocksOk = true;
        m_nRetry = 0;
        for (int block = 0; block < kSingleFlashBlocks && blocksOk; ++block) {
            const long from = static_cast<long>(block) * kSingleFlashBlock;
            for (;;) {
                if (TakeCancel()) {
                    Post(STATUS_PROGRESS_CLOSE, 0);
                    m_nNextState = STATE_READ_SETTINGS;
                    return;
                }
                if (serial.CmdReadBinary(from, from + kSingleFlashBlock - 1, buffer + from, true,
                                         DUMP_BUFFER_SIZE - static_cast<int>(from)) > 0) {
                    break;
                }
                Pause(kSingleFlashRetryMs);
                if (++m_nRetry >= kSingleFlashAttempts) {
                    Post(STATUS_RESULT, RESULT_BINARY_READ_1);
                    blocksOk = false;
                    break;
                }
            }
            logger.m_dProgress = 100.0 * block / kSingleFlashBlocks;
            Post(STATUS_PROGRESS_STEP, static_cast<LPARAM>(logger.m_dProgress.load()));
        }
        // The tail; after 20 failed blocks the dump goes on with it, but a dump with a block missing is not written.
        const long tail = static_cast<long>(kSingleFlashBlocks) * kSingleFlashBlock;
        int tailOk = 0;
        for (int attempt = 0; attempt < kSingleFlashAttempts && !tailOk; ++attempt) {
            tailOk = serial.CmdReadBinary(tail, kSingleFlashBytes - 1, buffer + tail, true,
                                          DUMP_BUFFER_SIZE - static_cast<int>(tail)) > 0;
        }
        if (!tailOk) {
            Post(STATUS_RESULT, RESULT_BINARY_READ_2);
            m_nNextState = STATE_DUMP_SINGLE;
            return;
        }
        logger.m_dProgress = 100.0;
        Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
        if (logger.m_pDataDownloaded != nullptr) {
            logger.m_pDataDownloaded->store(0);
        }
        if (blocksOk) {
            dump.m_strFolder = persist::DataFileFolder() + L"\\";
            dump.m_strSerial = logger.m_CurrentRecord.SerialNumber;
            m_bDumpOk = dump.WriteHexDumpFile(buffer, kSingleFlashBytes, startPointer, endPointer);
        }
        Post(STATUS_PROGRESS_CLOSE, 0);
    }
    if (!m_bDumpOk) {
        Post(STATUS_PROGRESS_CLOSE, 0);
        if (!FailDumpOnFileError()) {
            Post(STATUS_RESULT, RESULT_DUMP_ADDRESSES);
            dump.CloseFile();
        }
        m_nNextState = ResetOrReopen();
        return;
    }
    m_nNextState = STATE_DUMP_CLOCK_RAM;
    Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
}

void CCommWorker::DumpSingleSection(int state)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    BYTE* buffer = m_buffer.get();
    CMemoryDumpFile& dump = logger.m_memDump;

    m_bDumpOk = 0;
    Post(STATUS_PROGRESS_STEP, 0);
    LPARAM failure = RESULT_DUMP_CLOCK_RAM;
    int next = STATE_DUMP_EEPROM;
    switch (state) {
    case STATE_DUMP_CLOCK_RAM:
        if (serial.CmdReadBinaryRam(0, kClockRamBytes - 1, buffer, 0, DUMP_BUFFER_SIZE) > 0) {
            Post(STATUS_PROGRESS_STEP, 50);
            dump.WriteLine(CString(L"RTC RAM"), 0);
            m_bDumpOk = dump.WriteHexLines(buffer, kClockRamBytes);
        }
        break;
    case STATE_DUMP_EEPROM:
        failure = RESULT_DUMP_EEPROM;
        next = STATE_DUMP_CPU_RAM;
        if (serial.CmdReadBinary(0, kEepromDumpBytes - 1, buffer, false, DUMP_BUFFER_SIZE) > 0) {
            Post(STATUS_PROGRESS_STEP, 50);
            dump.WriteLine(CString(L"CPU EEPROM"), 0);
            m_bDumpOk = dump.WriteHexLines(buffer, kEepromDumpBytes);
        }
        break;
    default:
        failure = RESULT_DUMP_RAM;
        next = STATE_IDLE;
        if (serial.CmdReadASCIICPURam(0, kCpuRamTextLast, buffer, kCpuRamTextBytes) > 0) {
            Post(STATUS_PROGRESS_STEP, 50);
            dump.WriteLine(CString(L"CPU RAM"), 0);
            m_bDumpOk = dump.WriteTextLines(buffer, kCpuRamTextBytes);
            dump.WriteLine(CString(), 1);
            m_bDumpOk = m_bDumpOk && !dump.m_file.GetWriteError();
        }
        break;
    }
    if (m_bDumpOk) {
        Post(STATUS_PROGRESS_STEP, 99);
    }
    if (!m_bDumpOk) {
        Post(STATUS_PROGRESS_CLOSE, 0);
        if (!FailDumpOnFileError()) {
            Post(STATUS_RESULT, failure);
            dump.CloseFile();
        }
        m_nNextState = STATE_RESET;
        return;
    }
    Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
    if (next == STATE_IDLE) {
        // A dump whose last bytes did not reach the file is not reported as written.
        if (!dump.CloseFile()) {
            Post(STATUS_PROGRESS_CLOSE, 0);
            if (!FailDumpOnFileError())
                Post(STATUS_RESULT, RESULT_DUMP_RAM);
            m_nNextState = STATE_RESET;
            return;
        }
        Post(STATUS_RESULT, RESULT_DUMP_SAVED);
    }
    m_nNextState = next;
}

bool CCommWorker::FailDumpOnFileError()
{
    CDataFile& file = m_pLogger->m_memDump.m_file;
    // An earlier dump's error (its file already marked and renamed) is not this dump's.
    if (!file.GetWriteError() ||
        (!file.IsOpen() && GetFileAttributes(file.GetDataFileName()) == INVALID_FILE_ATTRIBUTES))
        return false;
    AbandonUnwritten({&file}, true);
    Post(STATUS_RESULT, RESULT_DUMP_FILE_WRITE);
    return true;
}

void CCommWorker::DumpReconnect()
{
    Post(STATUS_PROGRESS_CLOSE, 0);
    m_pLogger->m_CurrentRecord.m_SettingsValid = 0;
    m_nNextState = m_pLogger->m_Serial.m_bRadioLink ? STATE_IDLE : STATE_RECONNECT;
    Post(STATUS_LOST, 0);
    Notify(NOTICE_RECONNECT, 0);
}

void CCommWorker::DumpPageLogger(int state)
{
    CLogger& logger = *m_pLogger;
    CSerial& serial = logger.m_Serial;
    CMemoryDumpFile& dump = logger.m_memDump;
    BYTE* page = logger.m_pageBuffer.get();

    // A read failure: bounded retries, then the state's ending.
    auto failedRead = [&](LPARAM result, bool reconnect) {
        if (m_nRetry >= kMaxFailuresInARow) {
            if (!reconnect) {
                Post(STATUS_PROGRESS_CLOSE, 0);
            }
            dump.CloseFile();
            Post(STATUS_RESULT, result);
            if (reconnect) {
                DumpReconnect();
            } else {
                m_nNextState = ResetOrReopen();
            }
            return;
        }
        ++m_nRetry;
        ++logger.m_nReadRetries;
        Post(STATUS_READ_RETRIES, logger.m_nReadRetries);
    };
    // A failed write: the dump is reported as failed, never as written.
    auto failedWrite = [&]() {
        Post(STATUS_PROGRESS_CLOSE, 0);
        if (!FailDumpOnFileError()) {
            Post(STATUS_RESULT, RESULT_DUMP_FILE_WRITE);
            dump.CloseFile();
        }
        m_nNextState = ResetOrReopen();
    };

    switch (state) {
    case STATE_PAGE_DUMP_RAM_HEAD:
        logger.m_nReadRetries = 0;
        if (logger.ReadCPURam(0, page, kRamHeadBytes)) {
            if (!dump.WriteRawBytes(page, kRamHeadBytes)) {
                failedWrite();
                return;
            }
            m_nRetry = 0;
            m_nNextState = STATE_PAGE_DUMP_EEPROM;
        } else if (m_nRetry >= kMaxFailuresInARow) {
            dump.CloseFile();
            Post(STATUS_RESULT, RESULT_DUMP_ADDRESSES);
            DumpReconnect();
        } else {
            ++m_nRetry;
        }
        return;
    case STATE_PAGE_DUMP_EEPROM:
        if (serial.CmdReadBinary(kEepromFirst, kEepromLast, page, false, PAGE_BUFFER_SIZE) > 0) {
            std::memcpy(page + kEepromWritten, "QOR", 3); // the marker follows the 1263 bytes written
            if (!dump.WriteRawBytes(page, kEepromWritten + 3)) {
                failedWrite();
                return;
            }
            Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
            m_nRetry = 0;
            m_nNextState =
                LoggerModel(serial.m_nDeviceType).dumpPadsEeprom ? STATE_PAGE_DUMP_PADDING : STATE_PAGE_DUMP_INFO;
        } else {
            failedRead(RESULT_DUMP_SETTINGS, true);
        }
        return;
    case STATE_PAGE_DUMP_INFO: {
        const int length =
            serial.CmdSendNoCRbackAsterixAtEnd(CString(L"INFO"), logger.m_replyBuffer, kInfoReplyMs, REPLY_BUFFER_SIZE);
        if (length > 0) {
            // The reply as received and the "*" the exchange put after it.
            const int bytes = std::min(length + 1, REPLY_BUFFER_SIZE);
            if (!dump.WriteRawBytes(reinterpret_cast<const BYTE*>(logger.m_replyBuffer), bytes)) {
                failedWrite();
                return;
            }
            Post(STATUS_PROGRESS_STEP, PROGRESS_TASK_DONE);
            m_nRetry = 0;
            m_nNextState = STATE_PAGE_DUMP_PADDING;
        } else if (m_nRetry < kMaxFailuresInARow) {
            ++m_nRetry;
            ++logger.m_nReadRetries;
            Post(STATUS_READ_RETRIES, logger.m_nReadRetries);
        } else {
            dump.CloseFile();
            Post(STATUS_RESULT, RESULT_DUMP_SETTINGS);
            Post(STATUS_PROGRESS_CLOSE, 0);
            logger.m_CurrentRecord.m_SettingsValid = 0;
            m_nNextState = serial.m_bRadioLink ? STATE_IDLE : STATE_RECONNECT;
            Post(STATUS_LOST, 0);
        }
        return;
    }
    case STATE_PAGE_DUMP_PADDING: {
        const long long length = dump.BytesWritten();
        if (length > 0 && length < kPaddedLength) {
            const int fill = static_cast<int>(kPaddedLength - length);
            std::memset(page, 0, static_cast<size_t>(fill));
            if (!dump.WriteRawBytes(page, fill)) {
                failedWrite();
                return;
            }
        }
        m_nRetry = 0;
        m_nNextState = STATE_PAGE_DUMP_FLASH;
        return;
    }
    case STATE_PAGE_DUMP_FLASH: {
        if (m_nPagesDone >= kMemoryPages) {
            m_nRetry = 0;
            m_nNextState = STATE_PAGE_DUMP_BUFFER;
            return;
        }
        const int count = std::min(kBlockPages, kMemoryPages - m_nPagesDone);
        m_nPagesThisRead = count;
        int read = 0;
        if (logger.m_CurrentRecord.m_bCompressData && serial.m_bRadioLink) {
            BYTE* comp = logger.m_compBuffer.get();
            const int result = serial.CmdReadPageMultiComp(m_nPagesDone, count, comp, 0, COMP_BUFFER_SIZE);
            int records = 0;
            const int bytes = result > 0 && result <= COMP_BUFFER_SIZE - 4
                                  ? logger.ExpandCompressedRecords(comp + 3, result, page + 1,
                                                                   std::min(8192, PAGE_BUFFER_SIZE - 1), &records)
                                  : 0;
            read = bytes > 0 && bytes == serial.m_nCompPageLen * count;
        } else {
            read = serial.CmdReadPageMulti(m_nPagesDone, count, page, 0, PAGE_BUFFER_SIZE) == count * kPageBytes;
        }
        if (!read) {
            failedRead(RESULT_DUMP_DOWNLOAD, false);
            return;
        }
        if (!dump.WriteRawBytes(page + 1, count * kPageBytes)) {
            failedWrite();
            return;
        }
        logger.m_dProgress = std::min(100.0, 100.0 * m_nPagesDone / kMemoryPages);
        Post(STATUS_PROGRESS_STEP, static_cast<LPARAM>(logger.m_dProgress.load()));
        m_nPagesDone += kBlockPages;
        m_nRetry = 0;
        return;
    }
    case STATE_PAGE_DUMP_BUFFER:
    default: {
        if (serial.CmdReadPageMulti(0, 1, page, 1, PAGE_BUFFER_SIZE) != kPageBytes) {
            failedRead(RESULT_DUMP_DOWNLOAD, false);
            return;
        }
        if (!dump.WriteRawBytes(page + 1, kPageBytes)) {
            failedWrite();
            return;
        }
        // Every byte must have reached the file before the dump counts as written.
        if (!dump.CloseFile()) {
            failedWrite();
            return;
        }
        m_bDumpOk = 1;
        Post(STATUS_RESULT, RESULT_DUMP_SAVED);
        m_nNextState = STATE_IDLE;
        return;
    }
    }
}

// ---- State 27: the page-read exerciser ---------------------------------------------------------------------------

void CCommWorker::PageCountStep()
{
    CLogger& logger = *m_pLogger;
    constexpr int kFirst = 10;
    const int result =
        logger.m_Serial.CmdReadPageMulti(kFirst, kBlockPages, logger.m_pageBuffer.get(), 0, PAGE_BUFFER_SIZE);
    if (result == kBlockPages * kPageBytes) {
        m_nPagesGood += kBlockPages;
    } else {
        m_nPagesFailed += kBlockPages;
    }
    m_nPagesTotal += kBlockPages;
}
