// The channel table of the 4-20 mA logger (VQ5280), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Cal;
using table_cells::Field;
using table_cells::Integer;
using table_cells::kBlank;
using table_cells::Kind;
using table_cells::kUnknownKind;
using table_cells::UnitName;

// Rows 1 to 3: the current-loop channel and kind 3 name their units when unit naming is on.
template <int WHICH> CString UnitNameRow(const CTableCell& c)
{
    // Kind 3 shares the loop channel's case here but not in LoopRow. With unit naming on, it shows
    // its unit names in the first three rows and "X" from Offset to Linked Channel.
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
    case SENSOR_FIXED_VALUE:
        return Cal(c).EnableUnits ? UnitName(c, WHICH) : CString(kBlank);
    case SENSOR_THERMISTOR:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

// Rows 4 to 13: a value of the current-loop channel when its switch is on; " " for a thermistor; "X" else.
template <CString (*VALUE)(const CTableCell&), auto SWITCH> CString LoopRow(const CTableCell& c)
{
    // VALUE and SWITCH are template arguments, so each row gets a plain function that fits the
    // cell pointer of the row table. VALUE is called only for a loop channel whose switch is on.
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
        return Cal(c).*SWITCH ? VALUE(c) : CString(kBlank);
    case SENSOR_THERMISTOR:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

// The linked channel is a field of the sensor, not of its calibration, so Field cannot read it.
// LoopRow shows it only with EnableTemp on.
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

// A loop channel and a thermistor with the same load-cell tag fill the two unit columns of that
// load cell. An unknown kind puts its "X" into the temperature table.
CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    const int kind = Kind(c);
    if (kind == SENSOR_CURRENT_LOOP || kind == SENSOR_FIXED_VALUE) {
        *table = LoadCellUnit::Value;
        return table_cells::Converted(c, kind == SENSOR_CURRENT_LOOP ? L"mA" : L"B Units");
    }
    *table = LoadCellUnit::Temperature;
    return kind == SENSOR_THERMISTOR ? table_cells::Temperature(c) : CString(kUnknownKind);
}

CString UnitB(const CTableCell& c)
{
    switch (Kind(c)) {
    case SENSOR_CURRENT_LOOP:
        return L"mA";
    case SENSOR_THERMISTOR:
        return L"Ohms";
    // Kind 3 has a converted unit in block A but a blank one here.
    case SENSOR_FIXED_VALUE:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

using C = CCalibrationRecord;
// The file follows this order, not that of TableRow, so rows can be moved freely. No label used
// here differs between the linear and polynomial sets.
const CCalibrationRowSpec kRows[] = {
    {TableRow::UnitType, UnitNameRow<0>},
    {TableRow::InputUnits, UnitNameRow<1>},
    {TableRow::OutputUnits, UnitNameRow<2>},
    {TableRow::Offset, LoopRow<Field<&C::UnitsOffset>, &C::EnableUnits>},
    {TableRow::LowerReading, LoopRow<Field<&C::LowerReading>, &C::EnableEng>},
    {TableRow::UpperReading, LoopRow<Field<&C::UpperReading>, &C::EnableEng>},
    {TableRow::LowerEng, LoopRow<Field<&C::LowerEngUnits>, &C::EnableEng>},
    {TableRow::UpperEng, LoopRow<Field<&C::UpperEngUnits>, &C::EnableEng>},
    {TableRow::LinearMult, LoopRow<Field<&C::LinearCal>, &C::EnableEng>},
    {TableRow::LinearZero, LoopRow<Field<&C::LinearZero>, &C::EnableEng>},
    {TableRow::TempCF, LoopRow<Field<&C::TempCal>, &C::EnableTemp>},
    {TableRow::TempInitial, LoopRow<Field<&C::TempInitial>, &C::EnableTemp>},
    {TableRow::LinkedChannel, LoopRow<Linked, &C::EnableTemp>},
    {TableRow::Sensor, SensorName},
};

// The values are matched to the members by position. The leading null selects the sensor labels as
// column names, and true numbers the load cells in the Unit Type row. The last text must keep its
// two %d, since the load-cell number is passed twice: cell 1 gives "LC1 420" and "LC1 Temp".
const CChannelTableSpec kTable = {
    nullptr,
    kRows,
    static_cast<int>(sizeof kRows / sizeof kRows[0]),
    UnitA,
    UnitB,
    true,
    L"RSSI",
    TableChannels::Sensors,
    L",\"LC%d 420\",\"LC%d Temp\"",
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
