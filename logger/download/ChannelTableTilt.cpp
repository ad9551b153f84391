// The channel table of the tilt loggers (MR7713L, VQL480B), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Blank;
using table_cells::kBlank;
using table_cells::kUnknownKind;
using table_cells::Number;
using table_cells::UnitName;

bool IsTilt(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_TILT;
}

// Rows 1 to 6: "X" for another kind, " " for a tilt sensor whose calibration is off.
template <CString (*VALUE)(const CTableCell&)> CString CalibratedCell(const CTableCell& c)
{
    if (!IsTilt(c)) {
        return kUnknownKind;
    }
    return c.sensor.m_Calibration.EnableEng ? VALUE(c) : CString(kBlank);
}

// A calibration in mm/m of the Incline family has no offset, factor or zero of its own.
bool InMillimetresPerMetre(const CTableCell& c)
{
    return c.sensor.m_Calibration.UnitsType == UNITS_INCLINE && c.sensor.m_Calibration.UnitsOutput == 3;
}

CString Quantity(const CTableCell& c)
{
    return UnitName(c, 0);
}
CString Sine(const CTableCell&)
{
    return L"sin";
}
CString Output(const CTableCell& c)
{
    return UnitName(c, 2);
}
CString Offset(const CTableCell& c)
{
    return InMillimetresPerMetre(c) ? CString(kBlank) : Number(c.sensor.m_Calibration.UnitsOffset);
}
CString Factor(const CTableCell& c)
{
    return InMillimetresPerMetre(c) ? CString(kBlank) : Number(c.sensor.m_Calibration.LinearCal);
}
CString Zero(const CTableCell& c)
{
    return InMillimetresPerMetre(c) ? CString(kBlank) : Number(c.sensor.m_Calibration.LinearZero);
}

CString RangeName(int code)
{
    static const wchar_t* const kRanges[] = {L"None",       L"15 degrees", L"30 degrees", L"45 degrees",
                                             L"50 degrees", L"90 degrees", L"5 degrees"};
    return (code >= 0 && code < static_cast<int>(sizeof kRanges / sizeof kRanges[0])) ? kRanges[code] : L"Unknown";
}

// The first two channels name the ranges of the logger's two tilt sensors; later ones have none.
CString SensorName(const CTableCell& c)
{
    if (!IsTilt(c)) {
        return L"Unknown";
    }
    const CLoggerRecord& r = c.logger.m_CurrentRecord;
    return RangeName(c.channel == 0 ? r.TiltSensorTypeA : (c.channel == 1 ? r.TiltSensorTypeB : 0));
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    if (!IsTilt(c)) {
        return kUnknownKind;
    }
    if (!c.sensor.TiltCalValid) {
        return L"Volts";
    }
    return c.sensor.m_Calibration.EnableEng ? UnitName(c, 2) : CString(L"sin(angle)");
}

CString UnitB(const CTableCell& c)
{
    if (!IsTilt(c)) {
        return kUnknownKind;
    }
    return c.sensor.TiltCalValid ? L"sin(angle)" : L"Volts";
}

const CCalibrationRowSpec kRows[] = {
    {TableRow::UnitType, CalibratedCell<Quantity>},
    {TableRow::InputUnits, CalibratedCell<Sine>},
    {TableRow::OutputUnits, CalibratedCell<Output>},
    {TableRow::Offset, CalibratedCell<Offset>},
    {TableRow::CalA, CalibratedCell<Factor>},
    {TableRow::ZeroB, CalibratedCell<Zero>},
    {TableRow::CalC, Blank},
    {TableRow::TempCF, Blank},
    {TableRow::TempInitial, Blank},
    {TableRow::LinkedChannel, Blank},
    {TableRow::Sensor, SensorName},
};

const CChannelTableSpec kTable = {
    nullptr, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), UnitA, UnitB, false, L"RSSI",
};

} // namespace

const CChannelTableSpec& ChannelTableTilt()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableTilt()
{
    return WriteChannelTable(ChannelTableTilt());
}
