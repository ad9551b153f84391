// The channel table of the strain logger (VQ3740), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Number;
using table_cells::UnitName;

const wchar_t kBlank[] = L" ";

const CCalibrationRecord& Cal(const CTableCell& c)
{
    return c.sensor.m_Calibration;
}

template <CString (*VALUE)(const CTableCell&), auto SWITCH> CString GaugeRow(const CTableCell& c)
{
    if (c.sensor.SensorType != SENSOR_STRAIN) {
        return L"X";
    }
    return Cal(c).*SWITCH ? VALUE(c) : CString(kBlank);
}

template <int WHICH> CString Name(const CTableCell& c)
{
    return UnitName(c, WHICH);
}
template <auto FIELD> CString Field(const CTableCell& c)
{
    return Number(Cal(c).*FIELD);
}
CString Blank(const CTableCell&)
{
    return kBlank;
}
CString SensorName(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_STRAIN ? L"Strain" : L"Unknown";
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    if (c.sensor.SensorType != SENSOR_STRAIN) {
        *table = LoadCellUnit::Temperature;
        return L"X";
    }
    if (!Cal(c).EnableEng) {
        return L"mV/V";
    }
    return Cal(c).EnableUnits ? UnitName(c, 2) : CString(L"EU");
}

CString UnitB(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_STRAIN ? L"mV/V" : L"X";
}

using C = CCalibrationRecord;
const CCalibrationRowSpec kRows[] = {
    {L"Unit Type", L"Unit Type", GaugeRow<Name<0>, &C::EnableUnits>, false, true},
    {L"Input Units", L"Input Units", GaugeRow<Name<1>, &C::EnableUnits>, false, false},
    {L"Output Units", L"Output Units", GaugeRow<Name<2>, &C::EnableUnits>, false, false},
    {L"Offset", L"Offset", GaugeRow<Field<&C::UnitsOffset>, &C::EnableUnits>, false, false},
    {L"Cal A =", L"Cal A =", GaugeRow<Field<&C::LinearCal>, &C::EnableEng>, false, false},
    {L"Zero B =", L"Zero B =", GaugeRow<Field<&C::LinearZero>, &C::EnableEng>, false, false},
    {L"Cal C =", L"Cal C =", Blank, false, false},
    {L"Temp CF", L"Temp CF", Blank, false, false},
    {L"Temp Initial", L"Temp Initial", Blank, false, false},
    {L"Linked Channel", L"Linked Channel", Blank, false, false},
    {L"Sensor", L"Sensor", SensorName, false, false},
};

// The logger can be put into load-cell mode; its data rows then carry the load-cell columns, named here.
const CChannelTableSpec kTable = {
    nullptr, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), UnitA, UnitB, false, L"RSSI",
};

} // namespace

const CChannelTableSpec& ChannelTableStrain()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableStrain()
{
    return WriteChannelTable(ChannelTableStrain());
}
