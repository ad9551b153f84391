// The channel table of the vibrating-wire and thermistor loggers, as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"
#include "model/LoggerModels.h"

namespace {

using table_cells::Cal;
using table_cells::Integer;
using table_cells::kBlank;
using table_cells::kDisabled;
using table_cells::kUnknownKind;
using table_cells::Number;
using table_cells::ReadingUnit;

// Rows 7 to 11 and block A rely on this test; a kind added here must also be given a unit in
// UnitB, which lists its kinds itself.
bool IsVwKind(int kind)
{
    return kind == SENSOR_VW || kind == SENSOR_FIXED_VALUE || kind == SENSOR_CURRENT_LOOP;
}

// Rows 1 to 6 take a value for the gauges, the linear potentiometer and the strain gauge.
bool TakesUnitRows(int kind)
{
    // SENSOR_STRAIN passes here but not in IsVwKind, so it has values in rows 1 to 6 and "X" in
    // rows 7 to 11.
    return IsVwKind(kind) || kind == SENSOR_LP_VQ3930 || kind == SENSOR_STRAIN;
}

// The cell of rows 1 to 6: " " for a thermistor, "X" for a kind the table does not know, else the value.
template <CString (*VALUE)(const CTableCell&)> CString UnitRowCell(const CTableCell& c)
{
    // VALUE runs only after the kind has been accepted, so the cell functions below look at
    // switches and label set and never at the kind.
    const int kind = c.sensor.SensorType;
    if (kind == SENSOR_THERMISTOR) {
        return kBlank;
    }
    return TakesUnitRows(kind) ? VALUE(c) : CString(kUnknownKind);
}

// The cell of rows 7 to 11: only the gauges take a value; the linear potentiometer has none but the C0 row is "X".
template <CString (*VALUE)(const CTableCell&), bool C0_ROW = false> CString GaugeRowCell(const CTableCell& c)
{
    const int kind = c.sensor.SensorType;
    // With C0_ROW true the potentiometer fails this test and then IsVwKind, which is how it ends
    // up with "X" in that one row.
    if (kind == SENSOR_THERMISTOR || (kind == SENSOR_LP_VQ3930 && !C0_ROW)) {
        return kBlank;
    }
    return IsVwKind(kind) ? VALUE(c) : CString(kUnknownKind);
}

CString UnitNameCell(const CTableCell& c, int which)
{
    return Cal(c).EnableUnits ? table_cells::UnitName(c, which) : CString(kDisabled);
}

CString UnitType(const CTableCell& c)
{
    return UnitNameCell(c, 0);
}
CString InputUnits(const CTableCell& c)
{
    return UnitNameCell(c, 1);
}
CString OutputUnits(const CTableCell& c)
{
    return UnitNameCell(c, 2);
}
CString Offset(const CTableCell& c)
{
    // The offset follows EnableUnits like the names above it, not EnableEng like the coefficients
    // below it.
    return Cal(c).EnableUnits ? Number(Cal(c).UnitsOffset) : CString(kDisabled);
}

// The polynomial coefficients stand in the rows of A and B when the sensor or the label set is polynomial.
bool ShowsPolynomial(const CTableCell& c)
{
    // The three coefficient functions share this test, so rows C5, C4 and C3 change form together.
    // For example, PolyConversion 0 with linearSet false gives PolyA, PolyB and PolyC.
    return Cal(c).PolyConversion || !c.linearSet;
}

CString CoefficientA(const CTableCell& c)
{
    if (!Cal(c).EnableEng) {
        return kDisabled;
    }
    return Number(ShowsPolynomial(c) ? Cal(c).PolyA : Cal(c).LinearCal);
}
CString CoefficientB(const CTableCell& c)
{
    if (!Cal(c).EnableEng) {
        return kDisabled;
    }
    return Number(ShowsPolynomial(c) ? Cal(c).PolyB : Cal(c).LinearZero);
}
CString CoefficientC(const CTableCell& c)
{
    if (!Cal(c).EnableEng) {
        return kDisabled;
    }
    // A linear sensor under the linear set has no third coefficient, so the cell is blank, whereas
    // conversion switched off is marked kDisabled.
    return ShowsPolynomial(c) ? Number(Cal(c).PolyC) : CString(kBlank);
}
// Linear set: the temperature correction; polynomial set: the coefficients C2 and C1.
CString TempFactorOrC2(const CTableCell& c)
{
    // Only the label set is asked here, not ShowsPolynomial: a polynomial sensor under the linear
    // set shows TempCal in this row, beneath its polynomial coefficients.
    if (c.linearSet) {
        return Cal(c).EnableTemp ? Number(Cal(c).TempCal) : CString(kDisabled);
    }
    // LinearCal holds C2 for a polynomial sensor, as LinearZero holds C1 in the next function. A
    // linear sensor must stay blank, or its factor would be read as C2.
    return Cal(c).PolyConversion ? Number(Cal(c).LinearCal) : CString(kBlank);
}
CString TempInitialOrC1(const CTableCell& c)
{
    if (c.linearSet) {
        return Cal(c).EnableTemp ? Number(Cal(c).TempInitial) : CString(kDisabled);
    }
    return Cal(c).PolyConversion ? Number(Cal(c).LinearZero) : CString(kBlank);
}
CString CoefficientC0(const CTableCell& c)
{
    // PolyD has no linear counterpart, so the label set and EnableEng play no part.
    return Cal(c).PolyConversion ? Number(Cal(c).PolyD) : CString(kBlank);
}
CString LinkedChannel(const CTableCell& c)
{
    if (!Cal(c).EnableTemp) {
        return kDisabled;
    }
    // A linear sensor under the polynomial set is left blank even with EnableTemp on, matching its
    // blank C2 and C1 rows.
    if (c.linearSet || Cal(c).PolyConversion == 1) {
        return Integer(c.sensor.LinkedChannel);
    }
    return kBlank;
}

CString SensorName(const CTableCell& c)
{
    // This row is used without a wrapper, so it sorts out the kinds itself; SENSOR_FIXED_VALUE and
    // SENSOR_STRAIN fall to "Unknown".
    switch (c.sensor.SensorType) {
    case SENSOR_VW:
        return table_cells::SweepName(c.sensor.SweepType);
    case SENSOR_THERMISTOR:
        return table_cells::ThermistorName(c.sensor.ThermType);
    case SENSOR_CURRENT_LOOP:
        return L"420mA";
    case SENSOR_LP_VQ3930:
        return kBlank;
    default:
        return L"Unknown";
    }
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    // *table is written on every path: Value for the gauges and the potentiometer, Temperature for
    // a thermistor and for an unknown kind.
    const int kind = c.sensor.SensorType;
    *table = LoadCellUnit::Value;
    if (IsVwKind(kind)) {
        return table_cells::Converted(c, kind == SENSOR_CURRENT_LOOP ? L"mA" : ReadingUnit(c));
    }
    if (kind == SENSOR_LP_VQ3930) {
        return L"%";
    }
    *table = LoadCellUnit::Temperature;
    if (kind == SENSOR_THERMISTOR) {
        return table_cells::Temperature(c);
    }
    return kUnknownKind;
}

CString UnitB(const CTableCell& c)
{
    // These are units of the unconverted reading, so a thermistor is in ohms here and a
    // temperature in UnitA.
    switch (c.sensor.SensorType) {
    case SENSOR_VW:
    case SENSOR_FIXED_VALUE:
        return ReadingUnit(c);
    case SENSOR_THERMISTOR:
        return L"Ohms";
    case SENSOR_CURRENT_LOOP:
        return L"mA";
    case SENSOR_LP_VQ3930:
        return L"%";
    case SENSOR_COUNT:
        return L"G";
    default:
        return kUnknownKind;
    }
}

const wchar_t* SingleChannelNames(const CLogger& logger)
{
    // The text starts with a comma because it continues a line already begun, and it carries its
    // own quotes. Models without the singleChannel flag get nullptr.
    return LoggerModel(logger.GetDeviceType()).singleChannel ? L",\"VW 1\",\"Therm 1\"" : nullptr;
}

// The wrapper chosen for each row decides which kinds get a value: UnitRowCell for the first six,
// GaugeRowCell for the next five. A cell function entered without one would show values for
// thermistors and unknown kinds too.
const CCalibrationRowSpec kRowsVW[] = {
    {TableRow::UnitType, UnitRowCell<UnitType>},
    {TableRow::InputUnits, UnitRowCell<InputUnits>},
    {TableRow::OutputUnits, UnitRowCell<OutputUnits>},
    {TableRow::Offset, UnitRowCell<Offset>},
    {TableRow::C5, UnitRowCell<CoefficientA>},
    {TableRow::C4, UnitRowCell<CoefficientB>},
    {TableRow::C3, GaugeRowCell<CoefficientC>},
    {TableRow::C2, GaugeRowCell<TempFactorOrC2>},
    {TableRow::C1, GaugeRowCell<TempInitialOrC1>},
    {TableRow::C0, GaugeRowCell<CoefficientC0, true>, nullptr, nullptr, true},
    {TableRow::LinkedChannel, GaugeRowCell<LinkedChannel>},
    {TableRow::Sensor, SensorName},
};

// The initializer stops after the "RSSI" label, so the channel selection keeps its default.
const CChannelTableSpec kTableVW = {
    SingleChannelNames, kRowsVW, static_cast<int>(sizeof kRowsVW / sizeof kRowsVW[0]), UnitA, UnitB, true, L"RSSI",
};

} // namespace

const CChannelTableSpec& ChannelTableVW()
{
    return kTableVW;
}

// The result of WriteChannelTable is passed on unchanged.
int CLogger::WriteCsvChannelTableVW()
{
    return WriteChannelTable(ChannelTableVW());
}
