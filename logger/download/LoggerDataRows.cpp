// The CLogger's row writers: the records of the decoder's list as rows of the CSV and the TOA5 file.

#include <string>

#include "logger/Logger.h"

CRowContext CLogger::MakeRowContext()
{
    const CLoggerRecord& r = m_CurrentRecord;
    // The thermistor takes the record's correction values at every call.
    m_Thermistor.m_fSeriesOffset = static_cast<float>(r.ShortCircuitResistance);
    m_Thermistor.m_fParallelR = static_cast<float>(r.OpenCircuitResistance);
    m_Thermistor.m_fMultiplier = static_cast<float>(r.ScalingResistance);

    CRowContext ctx;
    ctx.sensors = CSensorSpan::Of(m_CurrentSensors);
    ctx.busSensors = CSensorSpan::Of(m_CurrentBusSensors);
    ctx.countedTotal = r.SensorNumVWT + r.SensorNumIPI + r.SensorNumLP + r.SensorNumTilt + r.SensorNum420 +
                       r.SensorNumStrain + r.SensorNumJEX;
    ctx.deviceType = GetDeviceType();
    ctx.linearCalOnly = r.SensorMode;
    ctx.channelScale = r.TiltBitsToVolts;
    ctx.loadCells = r.LoadCellOn < LOAD_CELL_GROUPS ? r.LoadCellOn : LOAD_CELL_GROUPS;
    for (int g = 0; g < LOAD_CELL_GROUPS; ++g) {
        ctx.loadCellCount[g] = r.m_ChannelFlagsA[g];
        ctx.loadCellThermCount[g] = r.m_ChannelFlagsB[g];
        // The load value takes six decimals when the group's first gauge converts to engineering units.
        ctx.loadCellDecimals[g] = 1;
        for (INT_PTR i = 0; i < m_CurrentSensors.GetSize(); ++i) {
            const CSensorRecord* s = m_CurrentSensors.GetAt(i);
            if (s && s->LCtag == g && (s->SensorType == SENSOR_VW || s->SensorType == SENSOR_CURRENT_LOOP)) {
                ctx.loadCellDecimals[g] = s->m_Calibration.EnableEng ? 6 : 1;
                break;
            }
        }
    }
    ctx.countThreshold = r.JEXMask;
    // The rates count per hour of the interval in use; an index outside the schedule gives no interval (NAN).
    const int index = r.m_MultiInterval ? r.m_CurrentInterval : 0;
    ctx.intervalSeconds = 0;
    if (index >= 0 && index < INTERVAL_TABLE_SIZE && m_ReadIntervals) {
        const CIntervalEntry& e = m_ReadIntervals[index];
        const int t = e.IntervalStructH * 3600 + e.IntervalStructM * 60 + e.IntervalStructS;
        ctx.intervalSeconds = t == 0 ? 86400 : t;
    }
    ctx.hardwareLevel = r.BoardRev;
    ctx.fahrenheit = m_bFahrenheit.load(std::memory_order_relaxed);
    ctx.customFactor = r.m_CustomUnits.m_Factor;
    ctx.thermistor = &m_Thermistor;
    return ctx;
}

namespace {

// The rows of one page (or of a compressed run) into the file's buffer: every record is there before the first row
// is written. The rows reach the file when the buffer fills, at a flush and at the close (WritePageRows says when).
int WriteRows(CLogger& logger, CDataFile& file, int& recordNumber, RowLayout layout, int recordCount)
{
    if (!file.IsOpen()) {
        return 0;
    }
    const CRowContext ctx = logger.MakeRowContext();
    const int n = recordCount < 1 ? logger.m_CurrentRecord.RecordsPerPage : recordCount;
    const std::vector<CMemoryRecord>& records = logger.m_decoder.m_records;
    if (n > static_cast<int>(records.size())) {
        logger.m_strDownloadError.Format(L"Record %d of the page is missing.", static_cast<int>(records.size()) + 1);
        return 0;
    }
    std::string row;
    row.reserve(4096);
    bool written = !file.GetWriteError();
    for (int i = 0; i < n && written; ++i) {
        ++recordNumber;
        row.clear();
        FormatDataRow(ctx, records[static_cast<size_t>(i)], recordNumber, layout, row);
        row += "\r\n";
        written = file.PutBytes(row.data(), row.size()) != 0;
    }
    if (!written) {
        logger.m_strDownloadError.Format(L"The data file %s could not be written.", file.GetDataFileName().GetString());
        return 0;
    }
    return 1;
}

// A file whose buffer is half full or more is written out now: every write to it is then at least half a buffer
// long, and no more than a buffer of rows waits in memory.
int FlushWhenHalfFull(CLogger& logger, CDataFile& file)
{
    if (!file.IsOpen() || file.BufferedBytes() < CDataFile::kBufferSize / 2 || file.WriteOrFlush(L"", TRUE)) {
        return 1;
    }
    logger.m_strDownloadError.Format(L"The data file %s could not be written.", file.GetDataFileName().GetString());
    return 0;
}

} // namespace

int CLogger::WriteCsvRecords(int recordCount, int /*page*/)
{
    return WriteRows(*this, m_decoder.m_csvFile, m_nCsvRecordNumber, RowLayout::Csv, recordCount);
}

int CLogger::WriteToa5Records(int recordCount, int /*page*/)
{
    return WriteRows(*this, m_decoder.m_toa5File, m_nToa5RecordNumber, RowLayout::Toa5, recordCount);
}

int CLogger::WritePageRows(int recordCount, int page, int pages)
{
    if (!WriteCsvRecords(recordCount, page)) {
        return 0;
    }
    if (m_decoder.m_toa5File.IsOpen() && !WriteToa5Records(recordCount, page)) {
        return 0;
    }
    m_nPagesCommitted += pages;
    return FlushWhenHalfFull(*this, m_decoder.m_csvFile) && FlushWhenHalfFull(*this, m_decoder.m_toa5File);
}

int CLogger::FlushPageRows()
{
    CDataFile* files[] = {&m_decoder.m_csvFile, &m_decoder.m_toa5File};
    int ok = 1;
    for (CDataFile* file : files) {
        if (file->IsOpen() && !file->WriteOrFlush(L"", TRUE)) {
            m_strDownloadError.Format(L"The data file %s could not be written.", file->GetDataFileName().GetString());
            ok = 0;
        }
    }
    return ok;
}
