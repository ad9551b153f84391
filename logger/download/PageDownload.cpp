// The memory download of the page-based loggers: runs of 528-byte pages read plainly or compressed, split into
// records or expanded from the compressed stream, decoded, and written as rows of the CSV and TOA5 files.

#include <algorithm>
#include <cstring>
#include <vector>

#include "logger/Logger.h"
#include "logger/download/RecordCursor.h"

namespace {

constexpr int kRecordHeaderBytes = 8; ///< time stamp, flags and codes of every record

// The bytes of the whole records of 3m + 8 bytes that a compressed stream expands to.
int ExpandedRecordLength(int channels)
{
    return 3 * channels + kRecordHeaderBytes;
}

} // namespace

int CLogger::RecordMaskBytes(int m, int n) const
{
    if (n <= 2) {
        return 2;
    }
    if (n <= 10) {
        return 5;
    }
    if (n == 18) {
        return 8;
    }
    if (n <= 20) {
        return 9;
    }
    if (n <= 40) {
        return 16;
    }
    return (3 * m + 7) / 8 + 1;
}

int CLogger::CheckDownloadGeometry()
{
    const CLoggerRecord& r = m_CurrentRecord;
    const int lists = static_cast<int>(m_CurrentSensors.GetSize() + m_CurrentBusSensors.GetSize());
    const bool fits = r.RecordLength >= kRecordHeaderBytes && r.RecordsPerPage >= 1 &&
                      r.RecordsPerPage <= (MEMORY_PAGE_SIZE - MEMORY_PAGE_HEADER) / r.RecordLength;
    if (!fits) {
        m_strDownloadError.Format(L"The logger's record layout does not fit a memory page: %d records of %d bytes.",
                                  r.RecordsPerPage, r.RecordLength);
        return 0;
    }
    // Records without a channel hold no reading, and a data file without sensors is one no reader takes.
    if (r.SensorNum == 0) {
        m_strDownloadError = L"The logger reports 0 channels: its records hold no readings to download.";
        return 0;
    }
    if (r.SensorNum < 0 || r.SensorNum > MEMORY_RECORD_CHANNELS || lists > MEMORY_RECORD_CHANNELS) {
        m_strDownloadError.Format(L"The logger reports %d channels (%d sensors); at most %d can be downloaded.",
                                  r.SensorNum, lists, MEMORY_RECORD_CHANNELS);
        return 0;
    }
    return 1;
}

CRecordDecodeSettings CLogger::MakeDecodeSettings() const
{
    const CLoggerRecord& r = m_CurrentRecord;
    CRecordDecodeSettings s;
    s.deviceType = GetDeviceType();
    s.channels = r.SensorNum;
    s.firmware = r.Firmware;
    s.batteryType = r.BatteryType;
    s.radioMode = r.RecHeaderByte8;
    s.valueGain = r.SysCal420mAmult;
    s.valueOffset = r.SysCal420mAoffset;
    s.adcGain = r.SGgain;
    s.calBridgeA = r.m_calBridgeA;
    s.calBridgeB = r.m_calBridgeB;
    s.channelScale = r.TiltBitsToVolts;
    s.sensors = CSensorSpan::Of(m_CurrentSensors);
    s.busSensors = CSensorSpan::Of(m_CurrentBusSensors);
    return s;
}

int CLogger::DecodeRecord(const BYTE* pRecord, int length, int /*index*/)
{
    m_decoder.DecodeRecord(pRecord, length, MakeDecodeSettings(), m_record);
    m_decoder.m_records.push_back(m_record);
    return 1;
}

int CLogger::ParseMemoryPage(const BYTE* pPage, int recordCount, int recordsAtStart)
{
    std::vector<CMemoryRecord>& records = m_decoder.m_records;
    const int length = m_CurrentRecord.RecordLength;
    const int n = recordCount < 1 ? m_CurrentRecord.RecordsPerPage : recordCount;
    const CRecordDecodeSettings settings = MakeDecodeSettings();
    CRecordCursor page(pPage, MEMORY_PAGE_SIZE);
    if (length < 1 || n < 1 || !page.Seek(recordsAtStart ? 0 : MEMORY_PAGE_HEADER)) {
        records.clear();
        return 0;
    }
    // Decoded in place in the list, into the records of the page before (DecodeRecord sets every field): a record is
    // 1.5 kB, and every page has a dozen of them.
    records.resize(static_cast<size_t>(n));
    int count = 0;
    for (; count < n; ++count) {
        const BYTE* record = page.Take(static_cast<size_t>(length));
        if (!record) {
            break; // the page holds no further whole record
        }
        m_decoder.DecodeRecord(record, length, settings, records[static_cast<size_t>(count)]);
    }
    records.resize(static_cast<size_t>(count));
    return count;
}

int CLogger::ExpandCompressedRecords(const BYTE* pSrc, int srcLength, BYTE* pDest, int destCapacity,
                                     int* pRecords) const
{
    if (pRecords) {
        *pRecords = 0;
    }
    const int masks = RecordMaskBytes(m_CurrentRecord.SensorNum, m_CurrentRecord.MaxSensorNum);
    const int length = ExpandedRecordLength(m_CurrentRecord.SensorNum);
    if (masks <= 0 || !pSrc || !pDest || length <= 0) {
        return 0;
    }
    // Each entry: the change mask (bit j for record byte j), then the new values of the bytes whose bit is set;
    // the others keep the previous record's value. The first record carries all its bytes.
    std::vector<BYTE> reference(std::max(8 * masks, length), 0);
    CRecordCursor src(pSrc, srcLength > 0 ? static_cast<size_t>(srcLength) : 0);
    int written = 0;
    int count = 0;
    while (src.Remaining() > 0) {
        const BYTE* mask = src.Take(static_cast<size_t>(masks));
        if (!mask) {
            break; // a mask cut short: the entry is incomplete
        }
        bool whole = true;
        for (int j = 0; j < 8 * masks && whole; ++j) {
            if (mask[j / 8] & (1u << (j % 8))) {
                whole = src.ReadU8(reference[j]);
            }
        }
        if (!whole || written + length > destCapacity) {
            break;
        }
        std::memcpy(pDest + written, reference.data(), static_cast<size_t>(length));
        written += length;
        ++count;
    }
    if (pRecords) {
        *pRecords = count;
    }
    return written;
}

// The full pages of a run (the last one comes from the page buffer when it holds lastPageRecords records), or -1
// with the reason in m_strDownloadError when the layout or the run cannot be read.
static int FullPagesOfRun(CLogger& logger, int firstPage, int pageCount, int lastPageRecords)
{
    if (!logger.CheckDownloadGeometry()) {
        return -1;
    }
    if (firstPage < 0 || pageCount < 1 || pageCount > MAX_RUN_PAGES ||
        lastPageRecords > logger.m_CurrentRecord.RecordsPerPage) {
        logger.m_strDownloadError.Format(L"Pages %d to %d cannot be read in one run.", firstPage,
                                         firstPage + pageCount - 1);
        return -1;
    }
    return lastPageRecords < 1 ? pageCount : pageCount - 1;
}

// The logger's partly filled last page from its page buffer ("RBB 1"), with its first `records` records.
static int DownloadBufferPage(CLogger& logger, BYTE* buffer, int capacity, int page, int records)
{
    if (logger.m_Serial.CmdReadPageMulti(page, 1, buffer, 1, capacity) != MEMORY_PAGE_SIZE) {
        logger.m_strDownloadError.Format(L"The logger's page buffer (page %d) could not be read.", page);
        return 0;
    }
    if (logger.ParseMemoryPage(buffer + 1, records, 0) != records) {
        logger.m_strDownloadError.Format(L"Page %d holds fewer than %d records.", page, records);
        return 0;
    }
    return logger.WritePageRows(records, page, 1);
}

int CLogger::DownloadPages(int firstPage, int pageCount, int lastPageRecords)
{
    m_nPagesCommitted = 0;
    const int full = FullPagesOfRun(*this, firstPage, pageCount, lastPageRecords);
    if (full < 0) {
        return 0;
    }
    BYTE* buffer = m_pageBuffer.get();
    if (full > 0) {
        // Byte 0 is the line feed that ends the echo; page p of the run starts at 1 + p * 528.
        const int result = m_Serial.CmdReadPageMulti(firstPage, full, buffer, 0, PAGE_BUFFER_SIZE);
        if (result != full * MEMORY_PAGE_SIZE) {
            m_strDownloadError.Format(L"Memory pages %d to %d could not be read.", firstPage, firstPage + full - 1);
            return 0;
        }
        for (int p = 0; p < full; ++p) {
            if (ParseMemoryPage(buffer + 1 + p * MEMORY_PAGE_SIZE, 0, 0) == 0) {
                m_strDownloadError.Format(L"Memory page %d holds no records.", firstPage + p);
                return 0;
            }
            if (!WritePageRows(0, firstPage + p, 1)) {
                return 0;
            }
        }
    }
    if (lastPageRecords >= 1) {
        return DownloadBufferPage(*this, buffer, PAGE_BUFFER_SIZE, firstPage + full, lastPageRecords);
    }
    return 1;
}

int CLogger::DownloadPagesCompressed(int firstPage, int pageCount, int lastPageRecords)
{
    m_nPagesCommitted = 0;
    const int full = FullPagesOfRun(*this, firstPage, pageCount, lastPageRecords);
    if (full < 0) {
        return 0;
    }
    BYTE* buffer = m_pageBuffer.get();
    if (full > 0) {
        // Reply: a line feed, the data length (16 bits, low byte first), the data from byte 3, one check byte.
        BYTE* comp = m_compBuffer.get();
        const int result = m_Serial.CmdReadPageMultiComp(firstPage, full, comp, 0, COMP_BUFFER_SIZE);
        int records = 0;
        int bytes = 0;
        if (result > 0 && result <= COMP_BUFFER_SIZE - 4) {
            bytes = ExpandCompressedRecords(comp + 3, result, buffer, std::min(EXPANDED_CAPACITY, PAGE_BUFFER_SIZE),
                                            &records);
        }
        if (bytes != m_Serial.m_nCompPageLen * full) {
            m_strDownloadError.Format(L"Memory pages %d to %d could not be read (compressed).", firstPage,
                                      firstPage + full - 1);
            return 0;
        }
        // Into the records of the run before, as ParseMemoryPage does.
        std::vector<CMemoryRecord>& decoded = m_decoder.m_records;
        const int length = m_CurrentRecord.RecordLength;
        const CRecordDecodeSettings settings = MakeDecodeSettings();
        const int whole = length > 0 ? std::min(records, bytes / length) : 0;
        decoded.resize(static_cast<size_t>(whole));
        for (int i = 0; i < whole; ++i) {
            m_decoder.DecodeRecord(buffer + i * length, length, settings, decoded[static_cast<size_t>(i)]);
        }
        if (!WritePageRows(records, firstPage, full)) {
            return 0;
        }
    }
    if (lastPageRecords >= 1) {
        return DownloadBufferPage(*this, buffer, PAGE_BUFFER_SIZE, firstPage + full, lastPageRecords);
    }
    return 1;
}
