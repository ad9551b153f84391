// CLogger's steps of the single-channel logger's download: the legacy CSV file and its engineering values.

#include "logger/Logger.h"
#include "logger/download/SingleChannelCsv.h"
#include "logger/download/SingleChannelPrepare.h"
#include "persist/AppSettings.h"
#include "platform/MessageBox.h"

namespace {

// The vibrating-wire channel of the single-channel logger (entry 0 of the sensor list), or null.
const CSensorRecord* FirstChannel(const CSensorRecordList& sensors)
{
    return sensors.GetSize() > 0 ? sensors.GetAt(0) : nullptr;
}

// The CLogger's byte reads over the serial line, as the preparation asks for them.
class CLoggerAccess : public ISingleChannelAccess {
public:
    explicit CLoggerAccess(CLogger& logger) : m_Logger(logger) {}
    int ReadCpuRam(int address, BYTE* buffer, int count) override
    {
        return m_Logger.ReadCPURam(address, buffer, count);
    }
    int ReadEepromByte(int address, BYTE& value) override { return m_Logger.ReadEEByte(address, &value); }
    int ReadEepromBytes(int address, BYTE* buffer, int count) override
    {
        return m_Logger.ReadEEBytes(address, buffer, count);
    }

private:
    CLogger& m_Logger;
};

} // namespace

signed char CLogger::ReadMemoryPointersSingleChannel(int& start, int& end)
{
    CLoggerAccess access(*this);
    return singlechannel::ReadMemoryPointers(access, start, end);
}

int CLogger::PrepareDownloadSingleChannel()
{
    CLoggerAccess access(*this);
    singlechannel::CPrepareSource source;
    source.pRecord = &m_CurrentRecord;
    source.pIntervals = m_ReadIntervals.get();
    // The thermistor is the channel after the vibrating wire.
    source.nThermistorType = m_CurrentSensors.GetSize() > 1 ? m_CurrentSensors.GetAt(1)->ThermType : -1;
    source.strDataFolder = persist::DataFileFolder();
    return singlechannel::PrepareDownload(m_MemoryDownload, access, source);
}

void CLogger::CalibrateReadingsSingleChannel(const CCalibrationRecord& cal)
{
    singlechannel::CalibrateReadings(m_MemoryDownload.m_readings, cal, m_CurrentRecord.m_CustomUnits.m_Factor);
}

int CLogger::OpenLegacyCsvSingleChannel()
{
    const CString serial = m_CurrentRecord.SerialNumber;
    if (m_MemoryDownload.CreateCsvFile(serial))
        return 1;
    AfxMessageBox(_T("Open Failed"), MB_OK);
    return 0;
}

int CLogger::CloseLegacyCsvSingleChannel()
{
    return m_MemoryDownload.CloseFile();
}

int CLogger::WriteLegacyCsvSingleChannel(int recordCount)
{
    // One time for the sampling status and the "Current Time," line.
    const CTime now = CTime::GetCurrentTime();
    // The data file creates the data folder when it is missing.
    if (!OpenLegacyCsvSingleChannel())
        return 0;
    singlechannel::CLegacyCsvSource source;
    source.pRecord = &m_CurrentRecord;
    source.pIntervals = m_ReadIntervals.get();
    source.pFirstChannel = FirstChannel(m_CurrentSensors);
    source.nRecordCount = recordCount;
    source.now = now;
    singlechannel::WriteLegacyCsv(m_MemoryDownload, source);
    const BOOL writeError = m_MemoryDownload.m_file.GetWriteError();
    const int closed = m_MemoryDownload.m_file.Close();
    return (closed && !writeError) ? 1 : 0;
}

void CLogger::WriteLegacyCsvHeaderSingleChannel()
{
    singlechannel::WriteLegacyCsvHeaderOld(m_MemoryDownload, m_CurrentRecord, m_ReadIntervals.get(),
                                           CTime::GetCurrentTime());
}

namespace {

// The single-channel rows of the common layout into one of the decoder's files.
int WriteSingleChannelRows(CLogger& logger, CDataFile& file, BOOL bToa5, int& recordNumber)
{
    singlechannel::CRowSource source;
    source.pReadings = &logger.m_MemoryDownload.m_readings;
    source.pRecord = &logger.m_CurrentRecord;
    source.pSensors = logger.m_CurrentSensors.GetSize() > 0 ? &logger.m_CurrentSensors.ElementAt(0) : nullptr;
    source.nSensors = static_cast<int>(logger.m_CurrentSensors.GetSize());
    source.bFahrenheit = logger.m_bFahrenheit.load();
    source.pThermistor = &logger.m_Thermistor;
    return singlechannel::WriteRows(file, bToa5, source, recordNumber);
}

} // namespace

int CLogger::WriteCsvRecordsSingleChannel()
{
    return WriteSingleChannelRows(*this, m_decoder.m_csvFile, FALSE, m_nCsvRecordNumber);
}

int CLogger::WriteToa5RecordsSingleChannel()
{
    return WriteSingleChannelRows(*this, m_decoder.m_toa5File, TRUE, m_nToa5RecordNumber);
}
