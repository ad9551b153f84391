// The channel table of the 4-20 mA logger (VQ5280), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Integer;
using table_cells::Number;
using table_cells::UnitName;

const wchar_t kBlank[] = L" ";

int Kind(const CTableCell& c)
{
    return c.sensor.SensorType;
}

const CCalibrationRecord& Cal(const CTableCell& c)
{
    return c.sensor.m_Calibration;
}

// Rows 1 to 3: the current-loop channel and kind 3 name their units when unit naming is on.
template <int WHICH> CString UnitNameRow(const CTableCell& c)
{
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
    case SENSOR_FIXED_VALUE:
        return Cal(c).EnableUnits ? UnitName(c, WHICH) : CString(kBlank);
    case SENSOR_THERMISTOR:
        return kBlank;
    default:
        return L"X";
    }
}

// Rows 4 to 13: a value of the current-loop channel when its switch is on; " " for a thermistor; "X" else.
template <CString (*VALUE)(const CTableCell&), auto SWITCH> CString LoopRow(const CTableCell& c)
{
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
        return Cal(c).*SWITCH ? VALUE(c) : CString(kBlank);
    case SENSOR_THERMISTOR:
        return kBlank;
    default:
        return L"X";
    }
}

template <auto FIELD> CString Field(const CTableCell& c)
{
    return Number(Cal(c).*FIELD);
}
CString Linked(const CTableCell& c)
{
    return Integer(c.sensor.LinkedChannel);
}

CString SensorName(const CTableCell& c)
{
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
        return L"420mA";
    case SENSOR_THERMISTOR:
        return table_cells::ThermistorName(c.sensor.ThermType);
    default:
        return L"Unknown";
    }
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    const int kind = Kind(c);
    if (kind == SENSOR_CURRENT_LOOP || kind == SENSOR_FIXED_VALUE) {
        *table = LoadCellUnit::Value;
        if (Cal(c).EnableEng) {
            return Cal(c).EnableUnits ? UnitName(c, 2) : CString(L"EU");
        }
        return kind == SENSOR_CURRENT_LOOP ? L"mA" : L"B Units";
    }
    *table = LoadCellUnit::Temperature;
    return kind == SENSOR_THERMISTOR ? table_cells::Temperature(c) : CString(L"X");
}

CString UnitB(const CTableCell& c)
{
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
        return L"mA";
    case SENSOR_THERMISTOR:
        return L"Ohms";
    case SENSOR_FIXED_VALUE:
        return kBlank;
    default:
        return L"X";
    }
}

using C = CCalibrationRecord;
const CCalibrationRowSpec kRows[] = {
    {L"Unit Type", L"Unit Type", UnitNameRow<0>, false, true},
    {L"Input Units", L"Input Units", UnitNameRow<1>, false, false},
    {L"Output Units", L"Output Units", UnitNameRow<2>, false, false},
    {L"Offset", L"Offset", LoopRow<Field<&C::UnitsOffset>, &C::EnableUnits>, false, false},
    {L"Lower Reading =", L"Lower Reading =", LoopRow<Field<&C::LowerReading>, &C::EnableEng>, false, false},
    {L"Upper Reading =", L"Upper Reading =", LoopRow<Field<&C::UpperReading>, &C::EnableEng>, false, false},
    {L"Lower Eng =", L"Lower Eng =", LoopRow<Field<&C::LowerEngUnits>, &C::EnableEng>, false, false},
    {L"Upper Eng =", L"Upper Eng =", LoopRow<Field<&C::UpperEngUnits>, &C::EnableEng>, false, false},
    {L"Linear Mult =", L"Linear Mult =", LoopRow<Field<&C::LinearCal>, &C::EnableEng>, false, false},
    {L"Linear Zero =", L"Linear Zero =", LoopRow<Field<&C::LinearZero>, &C::EnableEng>, false, false},
    {L"Temp CF", L"Temp CF", LoopRow<Field<&C::TempCal>, &C::EnableTemp>, false, false},
    {L"Temp Initial", L"Temp Initial", LoopRow<Field<&C::TempInitial>, &C::EnableTemp>, false, false},
    {L"Linked Channel", L"Linked Channel", LoopRow<Linked, &C::EnableTemp>, false, false},
    {L"Sensor", L"Sensor", SensorName, false, false},
};

const CChannelTableSpec kTable = {
    nullptr, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), UnitA, UnitB, true, L"RSSI",
    TableChannels::Sensors, L",\"LC%d 420\",\"LC%d Temp\"",
};

} // namespace

const CChannelTableSpec& ChannelTable420()
{
    return kTable;
}

int CLogger::WriteCsvChannelTable420()
{
    return WriteChannelTable(ChannelTable420());
}
