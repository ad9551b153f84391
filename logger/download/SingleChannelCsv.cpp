// The single-channel logger's legacy CSV file and its rows in the common CSV and TOA5 layout.

#include "logger/download/SingleChannelCsv.h"

#include <cmath>

#include "logger/download/ChannelTable.h"
#include "logger/download/LineWriter.h"
#include "model/Calibration.h"
#include "model/DataConverter.h"
#include "model/DeviceTypes.h"
#include "model/UnitNames.h"

namespace singlechannel {

// Goes as text into the firmware line that both header shapes share, while the logger's firmware
// is a number printed with two decimals.
const wchar_t kSoftwareVersion[] = L"2.67";

namespace {

// Written on its own it makes a blank line, which sets the header and the rows apart.
const CString kCrLf(_T("\r\n"));
// The hour is on the 12-hour clock, so it needs the AM/PM mark at the end to be unambiguous; the
// year has two digits.
const wchar_t kHeaderTimeFormat[] = L"%a  %b  %d  %y  %I:%M:%S  %p";

// Text from the logger goes into a cell unchanged except for line breaks, which would split the line.
CString Cell(const CString& text)
{
    return CsvCellText(text);
}

// Keeps "nan" and "inf" texts out of the cells: either one becomes the error value that readers of
// the file already meet for bad readings.
double Finite(double v)
{
    return std::isfinite(v) ? v : CMemoryDownload::kErrorValue;
}

// The limits themselves count as in range. A NaN compares false both times and so passes as in
// range, which is why callers still put the value through Finite or a test of their own.
bool OutOfRange(double v, const CLoggerRecord& rec)
{
    return v < rec.m_MonitorMin || v > rec.m_MonitorMax;
}

// The schedule entry in use; an index outside the table reads as an entry of zeros.
CIntervalEntry CurrentInterval(const CLoggerRecord& rec, const CIntervalEntry* pIntervals)
{
    // The null and bounds tests must come before the indexing below. The zero entry returned here
    // later prints as an interval of 24 hours.
    if (pIntervals == nullptr || rec.m_CurrentInterval < 0 || rec.m_CurrentInterval >= INTERVAL_TABLE_SIZE)
        return CIntervalEntry();
    return pIntervals[rec.m_CurrentInterval];
}

void Line(CMemoryDownload& md, const CString& text)
{
    md.WriteLine(text, 0);
    md.WriteLine(kCrLf, 0);
}

// Header lines 1 to 7 and the battery lines, which both header shapes share; the times differ.
void CommonHeaderStart(CMemoryDownload& md, const CLoggerRecord& rec, const CIntervalEntry* pIntervals, CTime now)
{
    // The order of the calls fixes the line numbers of the header, so a line added here moves all
    // that follows in both shapes.
    CString s;
    s.Format(_T("Model,%s"), Cell(rec.LoggerModel));
    Line(md, s);
    s.Format(_T("Name,%s"), Cell(rec.LoggerLabel));
    Line(md, s);
    s.Format(_T("Serial Number,%s"), Cell(rec.SerialNumber));
    Line(md, s);
    s.Format(_T("Firmware Version,v%.2f,Software Version,v%s"), rec.Firmware, kSoftwareVersion);
    Line(md, s);
    // A stopped logger reads FULL even when its start time lies ahead; only then does the start
    // time decide between pending and logging.
    if (rec.LoggerStopped)
        Line(md, _T("Sampling Status,FULL"));
    else if (rec.TimeStart > now)
        Line(md, _T("Sampling Status,LOG PENDING"));
    else
        Line(md, _T("Sampling Status,LOGGING"));
    s = rec.m_MultiInterval ? _T("Sampling Rate,MULTI") : _T("Sampling Rate,FIXED");
    if (rec.StopOnMemFull)
        s += _T(",STOP ON MEM FULL");
    Line(md, s);
    const CIntervalEntry entry = CurrentInterval(rec, pIntervals);
    int h = entry.IntervalStructH, m = entry.IntervalStructM, sec = entry.IntervalStructS;
    // An interval of 0:00:00 is written as "24 Hours  0 Minutes  0 Seconds"; 0:00:30 keeps its
    // zero hours.
    if (h == 0 && m == 0 && sec == 0)
        h = 24;
    s.Format(_T("Current Interval,%d Hours  %d Minutes  %d Seconds"), h, m, sec);
    Line(md, s);
}

void BatteryLines(CMemoryDownload& md, const CLoggerRecord& rec)
{
    Line(md, _T("Battery Voltage,") + Cell(rec.m_BatteryText1));
    Line(md, _T("Battery Life Remaining,") + Cell(rec.m_BatteryText2));
}

// The three calibration lines; the two header shapes differ in their formats and in the name of the custom family.
struct CCalibrationLineForms {
    // These are format strings, and their placeholders must match the arguments in
    // CalibrationLines in number, type and order: two numbers for linear, three for polynomial,
    // two for temperature, and three texts and a number for units. The compiler can't check this
    // through the pointers.
    const wchar_t* linear;
    const wchar_t* polynomial;
    const wchar_t* temperature;
    const wchar_t* units;
    bool customQuantityName; ///< the custom family's quantity is written "Custom"
};

// The parameters share one cell with the name of the conversion, so the linear line has three
// cells.
const CCalibrationLineForms kLegacyForms = {L"Engineering Units,Enabled,Linear Conversion  CF=%.5e  ZR=%.5e",
                                            L"Engineering Units,Enabled,Polynomial Conversion  A=%.5e  B=%.5e  C=%.5e",
                                            L"Temperature Correction,Enabled,TempCF=%.5e  InitialTemp=%.2f",
                                            L"Units Conversion,Enabled,%s  Input=%s  Output=%s  Offset=%.5e", false};

// Each parameter name and each value has a cell of its own, so the linear line has seven cells
// here against three above. The initial temperature is in exponent form too.
const CCalibrationLineForms kOldForms = {L"Engineering Units,Enabled,Linear Conversion,CF=,%.5e,ZR=,%.5e",
                                         L"Engineering Units,Enabled,Polynomial Conversion,A=,%.5e,B=,%.5e,C=,%.5e",
                                         L"Temperature Correction,Enabled,TempCF=,%.5e,InitialTemp=,%.5e",
                                         L"Units Conversion,Enabled,%s,Input=,%s,Output=,%s,Offset=,%.5e", true};

// Writes exactly three lines whatever is enabled, so the lines below keep their place in the
// header.
void CalibrationLines(CMemoryDownload& md, const CCalibrationRecord& cal, const CLoggerRecord& rec,
                      const CCalibrationLineForms& forms)
{
    CString s;
    if (!cal.EnableEng)
        s = _T("Engineering Units,Disabled");
    else if (cal.PolyConversion == 0)
        s.Format(forms.linear, cal.LinearCal, cal.LinearZero);
    else
        s.Format(forms.polynomial, cal.PolyA, cal.PolyB, cal.PolyC);
    Line(md, s);
    if (!cal.EnableTemp)
        s = _T("Temperature Correction,Disabled");
    else
        s.Format(forms.temperature, cal.TempCal, cal.TempInitial);
    Line(md, s);
    if (!cal.EnableUnits) {
        s = _T("Units Conversion,Disabled");
    } else {
        CString quantity, input, output;
        CUnitNames::SensorUnitNames(cal, rec.m_CustomUnits.m_Label, quantity, input, output);
        if (forms.customQuantityName && cal.UnitsType == UNITS_CUSTOM)
            quantity = _T("Custom");
        s.Format(forms.units, Cell(quantity), Cell(input), Cell(output), cal.UnitsOffset);
    }
    Line(md, s);
}

} // namespace

// Works in place on m_dEngValue, in the fixed order engineering units, temperature, unit
// conversion; each enabled stage takes the result of the one before. With factor 0.5 and zero
// 8000, a reading of 6000 gives 0.5 * (8000 - 6000) = 1000; a temperature factor of 2 and a rise
// from 20 to 25 degrees make it 1010; a custom factor of 2 with offset 5 makes it 2025.
void CalibrateReadings(CArray<CVWReadingRecord>& readings, const CCalibrationRecord& cal, float customFactor)
{
    const INT_PTR n = readings.GetSize();
    // Starting again from the raw value, which no stage changes, lets a second call give the same
    // result instead of converting twice.
    for (INT_PTR i = 0; i < n; ++i)
        readings[i].m_dEngValue = readings[i].m_dValue;
    if (cal.EnableEng) {
        for (INT_PTR i = 0; i < n; ++i) {
            double& e = readings[i].m_dEngValue;
            if (cal.PolyConversion == 0)
                e = static_cast<double>(cal.LinearCal) * (static_cast<double>(cal.LinearZero) - e);
            else
                e = static_cast<double>(cal.PolyA) * e * e + static_cast<double>(cal.PolyB) * e +
                    static_cast<double>(cal.PolyC);
        }
    }
    if (cal.EnableTemp) {
        for (INT_PTR i = 0; i < n; ++i) {
            double& e = readings[i].m_dEngValue;
            // The correction is added to the result so far, so its factor is in engineering units
            // per degree, or in raw units per degree when the first stage is off.
            e = static_cast<double>(cal.TempCal) * (readings[i].m_dTemperature - static_cast<double>(cal.TempInitial)) +
                e;
        }
    }
    if (cal.EnableUnits) {
        for (INT_PTR i = 0; i < n; ++i) {
            double& e = readings[i].m_dEngValue;
            if (cal.UnitsType == UNITS_CUSTOM) {
                // The custom family has no table conversion: its factor comes from the logger's
                // record, not from the calibration.
                e = static_cast<double>(cal.UnitsOffset) + static_cast<double>(customFactor) * e;
            } else {
                // The value passes through float here, which leaves about seven significant
                // digits. The offset is added after the conversion and so is in the output unit.
                const float converted = CDataConverter::ConvertUnits(
                    static_cast<float>(e), static_cast<signed char>(cal.UnitsType),
                    static_cast<signed char>(cal.UnitsInput), static_cast<signed char>(cal.UnitsOutput));
                e = static_cast<double>(converted + cal.UnitsOffset);
            }
        }
    }
    // Done after the last stage, since an error value put in earlier would be scaled like a
    // reading.
    for (INT_PTR i = 0; i < n; ++i)
        readings[i].m_dEngValue = Finite(readings[i].m_dEngValue);
}

void WriteLegacyCsv(CMemoryDownload& md, const CLegacyCsvSource& source)
{
    // Without an open file or a record nothing is written, and the caller gets no sign of it.
    if (!md.m_file.IsOpen() || source.pRecord == nullptr)
        return;
    const CLoggerRecord& rec = *source.pRecord;
    // Without a channel the file takes the plain columns and every conversion reads as disabled.
    static const CCalibrationRecord kNoCalibration;
    const CCalibrationRecord& cal = source.pFirstChannel ? source.pFirstChannel->m_Calibration : kNoCalibration;

    CommonHeaderStart(md, rec, source.pIntervals, source.now);
    Line(md, _T("Start Time,") + rec.TimeStart.Format(kHeaderTimeFormat));
    Line(md, _T("Current Time,") + source.now.Format(kHeaderTimeFormat));
    BatteryLines(md, rec);
    CString s;
    // The count is the caller's, whereas the rows below follow the size of m_readings.
    s.Format(_T("Number Of Records,%d"), source.nRecordCount);
    Line(md, s);
    CalibrationLines(md, cal, rec, kLegacyForms);
    s.Format(_T("Sensor Label,%s"), Cell(rec.LoggerLabel));
    Line(md, s);
    md.WriteLine(kCrLf, 0);

    CArray<CVWReadingRecord>& readings = md.m_readings;
    // One enabled stage is enough for the four-column layout. The column titles and the row format
    // further down both depend on this flag and must change together.
    const bool converted = cal.EnableEng || cal.EnableTemp || cal.EnableUnits;
    if (converted) {
        CalibrateReadings(readings, cal, rec.m_CustomUnits.m_Factor);
        Line(md, _T("Date/Time,Eng Units,Temperature,B Units"));
    } else {
        Line(md, _T("Date/Time,B Units,Temperature"));
    }
    for (INT_PTR i = 0; i < readings.GetSize(); ++i) {
        const CVWReadingRecord& r = readings[i];
        // The limits apply to the raw value, not the converted one. A reading outside them shows
        // the error value in both the B units and the engineering cell but keeps its time and
        // temperature.
        const bool bad = OutOfRange(r.m_dValue, rec);
        const double b = bad ? CMemoryDownload::kErrorValue : Finite(r.m_dValue);
        const double t = Finite(r.m_dTemperature);
        if (converted)
            s.Format(_T("%s,%.2f,%.2f,%.2f"), r.m_time.FormatStamp(),
                     bad ? CMemoryDownload::kErrorValue : r.m_dEngValue, t, b);
        else
            s.Format(_T("%s,%.2f,%.2f"), r.m_time.FormatStamp(), b, t);
        Line(md, s);
    }
    md.WriteLine(kCrLf, 1);
}

void WriteLegacyCsvHeaderOld(CMemoryDownload& md, const CLoggerRecord& rec, const CIntervalEntry* pIntervals, CTime now)
{
    const wchar_t kNumericTime[] = L"%.4d/%.2d/%.2d  %.2d:%.2d:%.2d";
    CommonHeaderStart(md, rec, pIntervals, now);
    CString s;
    s.Format(kNumericTime, rec.TimeStart.GetYear(), rec.TimeStart.GetMonth(), rec.TimeStart.GetDay(),
             rec.TimeStart.GetHour(), rec.TimeStart.GetMinute(), rec.TimeStart.GetSecond());
    Line(md, _T("Start Time,") + s);
    s.Format(kNumericTime, now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
             now.GetSecond());
    Line(md, _T("Current Time,") + s);
    BatteryLines(md, rec);
    // This shape counts the logger's own record counter (CPU RAM 8-11), not the decoded readings.
    s.Format(_T("Number Of Records,%d"), static_cast<int>(rec.m_MemoryFull));
    Line(md, s);
    // The calibration comes from the record itself here, not from the first channel as in
    // WriteLegacyCsv.
    const CCalibrationRecord& cal = rec.m_Calibration;
    CalibrationLines(md, cal, rec, kOldForms);
    md.WriteLine(kCrLf, 0);
    // Temperature correction alone does not add the engineering column in this shape, unlike in
    // WriteLegacyCsv.
    Line(md, (cal.EnableEng || cal.EnableUnits) ? _T("Date/Time,Temperature,B Units,Eng Units")
                                                : _T("Date/Time,Temperature,B Units"));
}

namespace {

// The uncalibrated vibrating-wire value: frequency in Hz when the logger shows frequencies, else B units.
double PlainVibratingWire(double v, const CLoggerRecord& rec)
{
    // Tested before the root is taken, so the limits are in the unit of the stored value and not
    // in Hz.
    if (OutOfRange(v, rec))
        return CMemoryDownload::kErrorValue;
    // A stored value of 9000 gives sqrt(9000 * 1000) = 3000 Hz. A negative one has no real root
    // and becomes the error value.
    if (rec.SensorMode == 0)
        return v >= 0.0 ? Finite(std::sqrt(v * 1000.0)) : CMemoryDownload::kErrorValue;
    return Finite(v);
}

} // namespace

int WriteRows(CDataFile& file, BOOL bToa5, const CRowSource& source, int& recordNumber)
{
    // The record and the readings must not be null. The caller's recordNumber runs on from its
    // present value, one per row, and stays as it is when the file is not open.
    if (!file.IsOpen())
        return 0;
    const CLoggerRecord& rec = *source.pRecord;
    if (source.pThermistor) {
        // These settings go into the caller's own object and remain there after the call.
        source.pThermistor->m_fSeriesOffset = static_cast<float>(rec.ShortCircuitResistance);
        source.pThermistor->m_fParallelR = static_cast<float>(rec.OpenCircuitResistance);
        source.pThermistor->m_fMultiplier = static_cast<float>(rec.ScalingResistance);
    }
    // The channel table names one column per channel; a logger never holds more than 170.
    const int channels = rec.SensorNum < 0 ? 0 : (rec.SensorNum > 170 ? 170 : rec.SensorNum);
    const CArray<CVWReadingRecord>& readings = *source.pReadings;
    CLineWriter out(file);
    CString row, cell;
    for (INT_PTR i = 0; i < readings.GetSize(); ++i) {
        const CVWReadingRecord& r = readings[i];
        const double v = r.m_dValue;
        ++recordNumber;
        const CString stamp = r.m_time.FormatStamp();
        // The two layouts differ only in the quotes around the time stamp.
        if (bToa5)
            row.Format(_T("\"%s\",%d,%s"), stamp, recordNumber, Cell(rec.m_BatteryText1));
        else
            row.Format(_T("%s,%d,%s"), stamp, recordNumber, Cell(rec.m_BatteryText1));
        for (int j = 0; j < channels; ++j) {
            // A channel without a sensor gets kind -1 and ends in the last branch, which writes
            // the error value; the cell is still there, so later columns stay aligned.
            const CSensorRecord* s = j < source.nSensors ? source.pSensors[j] : nullptr;
            const int kind = s ? s->SensorType : -1;
            if (kind == SENSOR_VW && s->m_Calibration.EnableEng) {
                // The fixed 25.0 stands in for the measured temperature only when correction is
                // off and the logger does not show frequencies.
                const double t = (s->m_Calibration.EnableTemp || rec.SensorMode == 0) ? r.m_dTemperature : 25.0;
                double value;
                if (OutOfRange(v, rec))
                    value = CMemoryDownload::kErrorValue;
                else if (rec.SensorMode == 0)
                    value = CCalibration::CalibrateVWFrequency(s->m_Calibration, v, t, rec.m_CustomUnits.m_Factor);
                else
                    value = CCalibration::CalibrateVW(s->m_Calibration, v, t, rec.m_CustomUnits.m_Factor);
                cell.Format(_T("%.6f"), Finite(value));
            } else if (kind == SENSOR_VW) {
                cell.Format(_T("%.2f"), PlainVibratingWire(v, rec));
            } else if (kind == SENSOR_THERMISTOR) {
                double t = Finite(r.m_dTemperature);
                if (source.bFahrenheit)
                    t = t * 1.8 + 32.0;
                // With several thermistor channels the type of the last one remains set.
                if (source.pThermistor)
                    source.pThermistor->m_nType = s->ThermType;
                cell.Format(_T("%.2f"), t);
            } else if (kind == SENSOR_FIXED_VALUE) {
                cell.Format(_T("%.2f"), static_cast<double>(s->DefaultValue));
            } else {
                cell.Format(_T("%.6f"), CMemoryDownload::kErrorValue);
            }
            row += _T(",");
            row += cell;
        }
        // Four commas leave three empty cells before the plain value and the temperature, and the
        // five commas after them leave five more. With the three leading cells, a one-channel row
        // has 3 + 1 + 10 = 14 cells.
        row += _T(",,,,");
        // Written for every row whatever the channels hold; this temperature stays as read, even
        // when the thermistor columns are in Fahrenheit.
        cell.Format(_T("%.6f,%.6f"), PlainVibratingWire(v, rec), Finite(r.m_dTemperature));
        row += cell;
        row += _T(",,,,,");
        out.Line(row);
    }
    if (readings.GetSize() > 0)
        out.Flush();
    // Closing comes after the flush, because the writer works on this file, and before the test of
    // Ok, so the file is closed after a failed write too. Success needs both.
    const int closed = file.Close();
    return (closed && out.Ok()) ? 1 : 0;
}

} // namespace singlechannel
