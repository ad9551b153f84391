// The alarm log of the ZELK loggers, appended to the CSV data file after the rows: a title, a column line and one
// line per alarm entry read from the logger's RAM.

#include <cstring>

#include "logger/Logger.h"
#include "logger/download/LineWriter.h"

namespace {

float FloatAt(const BYTE* p)
{
    const DWORD bits = CDataConverter::GetBytes4(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int SignedAt(const BYTE* p)
{
    return static_cast<int>(CDataConverter::GetBytes4(p));
}

} // namespace

int CLogger::WriteAlarmLogHeader()
{
    CDataFile& csv = m_decoder.m_csvFile;
    if (!csv.IsOpen()) {
        return 0;
    }
    CLineWriter out(csv);
    out.Line(L"");
    out.Line(L"\"ALARM LOG\"");
    out.Line(L"\"TIMESTAMP\",\"RECORD\",\"TYPE\",\"READING\",\"BASELINE\",\"UPPER_LIMIT\",\"LOWER_LIMIT\","
             L"\"BASE_RECORD_NUM\",\"TRACKING_NUM\",\"BASE_AVG_NUM\",\"LIMIT INCREASE\"");
    out.Flush();
    if (!out.Ok()) {
        m_strDownloadError.Format(L"The data file %s could not be written.", csv.GetDataFileName().GetString());
        return 0;
    }
    return 1;
}

int CLogger::WriteAlarmLogEntry(int address, int size)
{
    size &= 0xFF;
    CDataFile& csv = m_decoder.m_csvFile;
    if (!csv.IsOpen()) {
        return 0;
    }
    // Room for the largest entry a size byte can give; an entry shorter than its fields reads them as 0.
    BYTE entry[256 + 1] = {};
    if (m_Serial.CmdReadBinaryRAM(address, address + size, entry, static_cast<int>(sizeof entry)) <= 0) {
        return 0;
    }
    LoggerDateTime when{};
    m_decoder.SecondsToDateTime(static_cast<int>(CDataConverter::GetBytes4(entry)), &when);
    CString line;
    m_decoder.FormatDateTime(line, 1, &when);

    const float reading = FloatAt(entry + 8);
    const float baseline = FloatAt(entry + 12);
    const float upper = FloatAt(entry + 16) + baseline;
    const float lower = FloatAt(entry + 20) - baseline;
    const int baseRecord = SignedAt(entry + 24);
    const int limitIncrease = (static_cast<int>(entry[30] | (entry[31] << 8)) / 1000) * 7;

    line.AppendFormat(L",%d,%s,%.3f,%.3f,%.3f,%.3f,", SignedAt(entry + 4),
                      baseRecord >= 0 ? L"Rate Alarm" : L"Fixed Alarm", static_cast<double>(reading),
                      static_cast<double>(baseline), static_cast<double>(upper), static_cast<double>(lower));
    if (baseRecord >= 0) {
        line.AppendFormat(L"%d", baseRecord);
    }
    line.AppendFormat(L",%d,%d,%d", entry[28], entry[29], limitIncrease);

    CLineWriter out(csv);
    out.Line(line);
    out.Flush();
    if (!out.Ok()) {
        m_strDownloadError.Format(L"The data file %s could not be written.", csv.GetDataFileName().GetString());
        return 0;
    }
    return 1;
}
