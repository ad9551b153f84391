// The channel table of the two-group logger (VQ3810), as data on the common table layout. Group 1 (the sensor list:
// vibrating-wire, thermistor and other analog channels) comes first, group 2 (the bus-sensor list: the in-place
// inclinometer nodes) after it; the Unit Type row carries the nodes' serial numbers under block A.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Cal;
using table_cells::Converted;
using table_cells::If;
using table_cells::Integer;
using table_cells::kBlank;
using table_cells::kDisabled;
using table_cells::Kind;
using table_cells::kUnknownKind;
using table_cells::Number;
using table_cells::ReadingUnit;
using table_cells::UnitName;
// The group 1 helpers test this first. SENSOR_LP_VQ3930 is not included, so rows 1 to 6 name it
// separately and rows 7 to 10 leave it blank.
bool IsGauge(int kind) // group 1's vibrating-wire, kind 3 and current-loop channels
{
    return kind == SENSOR_VW || kind == SENSOR_FIXED_VALUE || kind == SENSOR_CURRENT_LOOP;
}
bool IsAxis(int kind) // group 2's tilt axes
{
    return kind == SENSOR_BUS_TILT_A || kind == SENSOR_BUS_TILT_B;
}

// Group 1: rows 1 to 4 follow unit naming, rows 5 and 6 the conversion.
CString Group1UnitRow(const CTableCell& c, const CString& value)
{
    const int k = Kind(c);
    // The kind is tested before the switch, so a thermistor stays blank and an unlisted kind stays
    // kUnknownKind whatever EnableUnits says.
    if (IsGauge(k) || k == SENSOR_LP_VQ3930) {
        return If(Cal(c).EnableUnits, value, kDisabled);
    }
    return k == SENSOR_THERMISTOR ? CString(kBlank) : CString(kUnknownKind);
}
// The coefficient of a row: the polynomial one when the sensor or the label set is polynomial, else the linear one.
CString Group1Coefficient(const CTableCell& c, float polynomial, float linear)
{
    const int k = Kind(c);
    if (IsGauge(k) || k == SENSOR_LP_VQ3930) {
        // The label set outweighs a linear sensor: with PolyConversion 0 and linearSet false, poly
        // is true and the cell shows the polynomial argument, in step with the row labels. Only
        // PolyConversion 0 together with linearSet true gives the linear one.
        const bool poly = Cal(c).PolyConversion || !c.linearSet;
        return If(Cal(c).EnableEng, Number(poly ? polynomial : linear), kDisabled);
    }
    return k == SENSOR_THERMISTOR ? CString(kBlank) : CString(kUnknownKind);
}
// Rows 7 to 10 hold values for the gauges only.
bool Group1Gauge(const CTableCell& c, CString* other)
{
    // On true, *other is left untouched and the caller goes on to build the value; on false it
    // holds the finished cell, which the caller must return as it is.
    const int k = Kind(c);
    if (IsGauge(k)) {
        return true;
    }
    *other = (k == SENSOR_THERMISTOR || k == SENSOR_LP_VQ3930) ? CString(kBlank) : CString(kUnknownKind);
    return false;
}

// Group 2: rows 1 to 3 for the axes and kind 3; the axes' calibration elsewhere.
CString Group2NameRow(const CTableCell& c, const CString& value)
{
    const int k = Kind(c);
    // A SENSOR_FIXED_VALUE channel gets its unit names here but kUnknownKind from Group2AxisRow,
    // so its cells change from names to the unknown mark at the Offset row.
    if (IsAxis(k) || k == SENSOR_FIXED_VALUE) {
        return If(Cal(c).EnableUnits, value);
    }
    return k == SENSOR_BUS_TILT_TEMP ? CString(kBlank) : CString(kUnknownKind);
}
// The caller chooses the switch: the offset and the two coefficients pass EnableEng, the
// temperature rows and the linked channel pass EnableTemp. The switch matters only for the axes.
CString Group2AxisRow(const CTableCell& c, BOOL on, const CString& value)
{
    const int k = Kind(c);
    if (IsAxis(k)) {
        return If(on, value);
    }
    return k == SENSOR_BUS_TILT_TEMP ? CString(kBlank) : CString(kUnknownKind);
}

CString UnitType(const CTableCell& c)
{
    return c.group == 1 ? Group1UnitRow(c, UnitName(c, 0)) : Group2NameRow(c, UnitName(c, 0));
}
CString InputUnits(const CTableCell& c)
{
    // For group 2 the input unit is the fixed text "sin", not the name the calibration selects;
    // the output unit still comes from UnitName.
    return c.group == 1 ? Group1UnitRow(c, UnitName(c, 1)) : Group2NameRow(c, L"sin");
}
CString OutputUnits(const CTableCell& c)
{
    return c.group == 1 ? Group1UnitRow(c, UnitName(c, 2)) : Group2NameRow(c, UnitName(c, 2));
}
CString Offset(const CTableCell& c)
{
    // The two groups hang the offset on different switches: group 1 on EnableUnits, like its unit
    // names, and group 2 on EnableEng, like its coefficients.
    if (c.group == 1) {
        return Group1UnitRow(c, Number(Cal(c).UnitsOffset));
    }
    // An inclinometer unit type with output 3 shows no offset. The test is folded into the switch,
    // so such an axis gets the same cell as one with EnableEng off.
    const bool noOffset = Cal(c).UnitsType == UNITS_INCLINE && Cal(c).UnitsOutput == 3;
    return Group2AxisRow(c, Cal(c).EnableEng && !noOffset, Number(Cal(c).UnitsOffset));
}
CString CoefficientA(const CTableCell& c)
{
    // Group 2 has no polynomial form here: its axes show LinearCal whatever the label set is,
    // while group 1 chooses between PolyA and LinearCal.
    return c.group == 1 ? Group1Coefficient(c, Cal(c).PolyA, Cal(c).LinearCal)
                        : Group2AxisRow(c, Cal(c).EnableEng, Number(Cal(c).LinearCal));
}
CString CoefficientB(const CTableCell& c)
{
    return c.group == 1 ? Group1Coefficient(c, Cal(c).PolyB, Cal(c).LinearZero)
                        : Group2AxisRow(c, Cal(c).EnableEng, Number(Cal(c).LinearZero));
}
CString CoefficientC(const CTableCell& c)
{
    if (c.group == 2) {
        return CString(); // an empty quoted cell for every node
    }
    CString other;
    if (!Group1Gauge(c, &other)) {
        return other;
    }
    // EnableEng is tested before the form, so a gauge with conversion off shows kDisabled even
    // where a linear sensor would otherwise be blank.
    if (!Cal(c).EnableEng) {
        return kDisabled;
    }
    const bool poly = Cal(c).PolyConversion || !c.linearSet;
    // A linear conversion has only a factor and a zero, which rows 5 and 6 already show, so
    // nothing is left for this row.
    return poly ? Number(Cal(c).PolyC) : CString(kBlank);
}
// Linear set: the temperature correction; polynomial set: C2 and C1 of a polynomial sensor.
CString Group1TempOrCoefficient(const CTableCell& c, float temp, float coefficient)
{
    CString other;
    if (!Group1Gauge(c, &other)) {
        return other;
    }
    // The label set alone decides what the row means. A polynomial sensor under the linear set
    // therefore shows its temperature correction here, although rows 5 to 7 show its polynomial
    // coefficients.
    if (c.linearSet) {
        return If(Cal(c).EnableTemp, Number(temp), kDisabled);
    }
    // Neither EnableEng nor EnableTemp is consulted here; PolyConversion alone decides whether the
    // coefficient appears.
    return If(Cal(c).PolyConversion, Number(coefficient));
}
CString TempFactor(const CTableCell& c)
{
    // LinearCal and LinearZero do double duty: for a polynomial sensor they hold C2 and C1,
    // following PolyA, PolyB and PolyC in rows C5, C4 and C3. Changing how they are stored affects
    // both forms.
    return c.group == 1 ? Group1TempOrCoefficient(c, Cal(c).TempCal, Cal(c).LinearCal)
                        : Group2AxisRow(c, Cal(c).EnableTemp, Number(Cal(c).TempCal));
}
CString TempInitial(const CTableCell& c)
{
    return c.group == 1 ? Group1TempOrCoefficient(c, Cal(c).TempInitial, Cal(c).LinearZero)
                        : Group2AxisRow(c, Cal(c).EnableTemp, Number(Cal(c).TempInitial));
}
CString LinkedChannel(const CTableCell& c)
{
    const CString linked = Integer(c.sensor.LinkedChannel);
    if (c.group == 2) {
        return Group2AxisRow(c, Cal(c).EnableTemp, linked);
    }
    CString other;
    if (!Group1Gauge(c, &other)) {
        return other;
    }
    if (!Cal(c).EnableTemp) {
        return kDisabled;
    }
    // With EnableTemp on, a linear sensor under the polynomial set still gets a blank, because its
    // temperature rows show no correction there either.
    return (c.linearSet || Cal(c).PolyConversion == 1) ? linked : CString(kBlank);
}

CString SensorName(const CTableCell& c)
{
    // Each kind is accepted only in the group it belongs to, so a tilt kind found in group 1 reads
    // "Unknown". SENSOR_FIXED_VALUE has no case and reads "Unknown" in both groups.
    switch (Kind(c)) {
    case SENSOR_VW:
        return c.group == 1 ? table_cells::SweepName(c.sensor.SweepType) : CString(L"Unknown");
    case SENSOR_CURRENT_LOOP:
        return c.group == 1 ? CString(L"420mA") : CString(L"Unknown");
    case SENSOR_LP_VQ3930:
        return c.group == 1 ? CString(kBlank) : CString(L"Unknown");
    case SENSOR_THERMISTOR:
        return c.group == 1 ? table_cells::ThermistorName(c.sensor.ThermType) : CString(L"Unknown");
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        return c.group == 2 ? CString(L"sin(angle)") : CString(L"Unknown");
    case SENSOR_BUS_TILT_TEMP:
        return c.group == 2 ? table_cells::ThermistorName(c.sensor.ThermType) : CString(L"Unknown");
    default:
        return L"Unknown";
    }
}

// The serial number of each node of group 2, under its block-A column.
CString Serial(const CTableCell& c)
{
    return c.group == 2 ? L"\"" + Integer(c.sensor.SensorSerial) + L"\"" : CString();
}

// *table is set on every path. It starts as Value and is switched to Temperature before the last
// test of each group, so an unknown kind also reports Temperature.
CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    const int k = Kind(c);
    if (c.group == 1) {
        if (IsGauge(k)) {
            return Converted(c, k == SENSOR_CURRENT_LOOP ? L"mA" : ReadingUnit(c));
        }
        if (k == SENSOR_LP_VQ3930) {
            return L"%";
        }
        *table = LoadCellUnit::Temperature;
        return k == SENSOR_THERMISTOR ? table_cells::Temperature(c) : CString(kUnknownKind);
    }
    if (IsAxis(k)) {
        return Converted(c, L"sin(angle)");
    }
    if (k == SENSOR_FIXED_VALUE) {
        return Converted(c, L"Volts");
    }
    *table = LoadCellUnit::Temperature;
    return k == SENSOR_BUS_TILT_TEMP ? table_cells::Temperature(c) : CString(kUnknownKind);
}

// Block B names the unit of the reading without Converted. A group 1 thermistor is thus in ohms
// here but a temperature in block A, while a group 2 SENSOR_BUS_TILT_TEMP is a temperature in
// both.
CString UnitB(const CTableCell& c)
{
    const int k = Kind(c);
    if (c.group == 1) {
        switch (k) {
        case SENSOR_VW:
        case SENSOR_FIXED_VALUE:
            return ReadingUnit(c);
        case SENSOR_CURRENT_LOOP:
            return L"mA";
        case SENSOR_THERMISTOR:
            return L"Ohms";
        case SENSOR_LP_VQ3930:
            return L"%";
        default:
            return kUnknownKind;
        }
    }
    if (IsAxis(k)) {
        return L"sin(angle)";
    }
    if (k == SENSOR_FIXED_VALUE) {
        return kBlank;
    }
    return k == SENSOR_BUS_TILT_TEMP ? table_cells::Temperature(c) : CString(kUnknownKind);
}

// The row numbers in the comments above follow this order, so moving an entry makes them wrong.
// Serial is attached to the first entry only.
const CCalibrationRowSpec kRows[] = {
    {TableRow::UnitType, UnitType, nullptr, Serial},
    {TableRow::InputUnits, InputUnits},
    {TableRow::OutputUnits, OutputUnits},
    {TableRow::Offset, Offset},
    {TableRow::C5, CoefficientA},
    {TableRow::C4, CoefficientB},
    {TableRow::C3, CoefficientC},
    {TableRow::C2, TempFactor},
    {TableRow::C1, TempInitial},
    {TableRow::LinkedChannel, LinkedChannel},
    {TableRow::Sensor, SensorName},
};

// The row count is computed from kRows, so a row can be added there without a change here.
// BothGroups is what makes cells arrive with c.group 1 or 2, on which the functions above branch.
const CChannelTableSpec kTable = {
    nullptr,
    kRows,
    static_cast<int>(sizeof kRows / sizeof kRows[0]),
    UnitA,
    UnitB,
    false,
    L"RSSI",
    TableChannels::BothGroups,
};

} // namespace

// The reference is to a constant with static lifetime, so callers may keep it.
const CChannelTableSpec& ChannelTableTwoGroups()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableTwoGroups()
{
    return WriteChannelTable(ChannelTableTwoGroups());
}
