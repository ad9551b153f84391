// The metadata block at the top of a download's CSV file, and the first line of its TOA5 file.

#include "logger/Logger.h"
#include "logger/download/LineWriter.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"

namespace {

const wchar_t kSoftwareVersion[] = L"2.67";
const wchar_t kDefaultFilePrefix[] = L"Morvane_";
const wchar_t kTimeFormat[] = L"%Y/%m/%d,%H:%M:%S";

const wchar_t* BatteryTypeName(int type)
{
    static const wchar_t* const kNames[] = {L"LSH20",     L"LSH14Light", L"LS33600", L"LS26500",
                                            L"AA2500MAH", L"AAL3000MAH", L"LSH20_3S"};
    return (type >= 0 && type < 7) ? kNames[type] : L"Not set";
}

} // namespace

int CLogger::WriteCsvFileHeader()
{
    const CLoggerRecord& r = m_CurrentRecord;
    const CString prefix = r.m_FilePrefix.IsEmpty() ? CString(kDefaultFilePrefix) : r.m_FilePrefix;
    // A new download starts new files: the previous download's files are closed (and flushed) first, the TOA5 file
    // too, so no row of this download goes into the file of an earlier one.
    CDataFile& csv = m_decoder.m_csvFile;
    CDataFile& toa5 = m_decoder.m_toa5File;
    if (csv.IsOpen()) {
        csv.Close();
    }
    if (toa5.IsOpen()) {
        toa5.Close();
    }
    if (!csv.CreateCsvFile(prefix, r.SerialNumber)) {
        m_strDownloadError.Format(L"The data file could not be created in %s.", persist::DataFileFolder().GetString());
        return 0;
    }

    CLineWriter out(csv);
    CString line;
    line.Format(L"Model,%s", CsvCellText(r.LoggerModel).GetString());
    if (r.m_Variant == VARIANT_LINEAR_POT) {
        line += L",,,,Linear Pot";
    }
    out.Line(line);
    line.Format(L"Name,%s", CsvCellText(r.LoggerLabel).GetString());
    out.Line(line);
    line.Format(L"Serial Number,%s", CsvCellText(r.SerialNumber).GetString());
    out.Line(line);
    line.Format(L"Firmware Version,%.2f,Software Version,%s", r.Firmware, kSoftwareVersion);
    out.Line(line);

    m_timeNow = CTime::GetCurrentTime();
    if (r.LoggerStopped) {
        out.Line(r.m_MemoryFull ? L"Sampling Status,FULL" : L"Sampling Status,STOPPED");
    } else {
        out.Line(r.TimeStart > m_timeNow ? L"Sampling Status,LOG PENDING" : L"Sampling Status,LOGGING");
    }
    line = r.m_MultiInterval ? L"Sampling Rate,MULTI" : L"Sampling Rate,FIXED";
    if (r.StopOnMemFull) {
        line += L",STOP ON MEM FULL";
    }
    out.Line(line);
    // An index outside the 16-entry schedule names no interval.
    if (r.m_CurrentInterval >= 0 && r.m_CurrentInterval < INTERVAL_TABLE_SIZE && m_ReadIntervals) {
        const CIntervalEntry& e = m_ReadIntervals[r.m_CurrentInterval];
        if (e.IntervalStructH == 0 && e.IntervalStructM == 0 && e.IntervalStructS == 0) {
            line = L"Current Interval,24:0:0";
        } else {
            line.Format(L"Current Interval,%d:%d:%d", e.IntervalStructH, e.IntervalStructM, e.IntervalStructS);
        }
    } else {
        line = L"Current Interval,--";
    }
    out.Line(line);
    out.Line(L"Start Time," + r.TimeStart.Format(kTimeFormat));

    // The logger's clock as read, moved on by the time since it was read.
    m_timeNow = CTime::GetCurrentTime();
    const CTime loggerNow = r.m_LoggerTime + (m_timeNow - r.m_ReadTime);
    out.Line(L"Current Time," + m_timeNow.Format(kTimeFormat) + L",Logger Time," + loggerNow.Format(kTimeFormat));

    line.Format(L"Number Of Sensors,%d", r.SensorNum);
    if (r.LoadCellOn != 0) {
        line.AppendFormat(L",Load Cell Mode,%d", r.LoadCellOn);
    }
    out.Line(line);

    line.Format(L"Number Of Records,%d", r.m_RecordCount);
    const bool cached = r.m_CacheResult == CACHE_TAKEN;
    const CAppSettings* settings = persist::GetActiveSettings();
    if (m_Serial.m_bRadioLink == 1) {
        line += r.m_bCompressData ? L",Dnl using VQLink Comp" : L",Dnl using VQLink";
        if (cached) {
            line += L",Cached," + CsvCellText(r.m_CacheFileName);
        }
    } else if (settings && settings->useUSBPort) {
        line += L",Dnl using USB";
        if (LoggerModel(GetDeviceType()).usbDownloadNamesCache && cached) {
            line += L",Cached," + CsvCellText(r.m_CacheFileName);
        }
        if (r.m_Radio.xBeeCapable == 1) {
            line += r.m_Radio.xBeeEnabled == 1   ? L",KAVEX enabled"
                    : r.m_Radio.xBeeEnabled == 2 ? L",VQLink enabled"
                                                 : L",wireless capable";
        }
    } else {
        line += L",RS232";
    }
    out.Line(line);

    line.Format(L"Sensor Upload Num / Status Code,%d,%X,%X,%d", r.SensorUpdateNum, r.ErrorCode, r.ErrorCode2,
                r.m_nRam23Counter);
    line += L",Bat Type ";
    line += BatteryTypeName(r.BatteryType);
    line.AppendFormat(L",,WD %d,PO %d,EXT %d,BO %d,SW %d,PDI %d", r.ResetWD, r.ResetPO, r.ResetEXT, r.ResetBO,
                      r.ResetSW, r.ResetPDI);
    out.Line(line);
    if (!out.Ok()) {
        m_strDownloadError.Format(L"The data file %s could not be written.", csv.GetDataFileName().GetString());
        return 0; // the file stays open with its error: the caller closes it and marks it incomplete
    }

    if (r.m_bCampbellFile) {
        if (toa5.CreateDatFile(prefix, r.SerialNumber)) {
            CLineWriter t(toa5);
            t.Line(L"\"TOA5\"");
            t.Flush(); // a failed write stays in the file's error, which the channel table reports
        }
    }
    return 1;
}
