#pragma once
// The channel table of a download's CSV file (and the column, units and processing lines of its TOA5 file): one
// layout for every logger family, written by one engine (CLogger::WriteChannelTable) from a family's table of data.
//
// The layout, left to right, for the column line, the calibration rows, the units line and every data row:
// TIMESTAMP, RECORD, BATTERY; block A (one converted column per channel); one empty column; in load-cell mode two
// columns per load cell; two empty columns; block B (one raw column per channel); LOGGER TEMP, RESET, USB, RSSI (or
// the family's fourth tail name), STATUS 0x. A calibration row puts its label into the last empty column before
// block B and its cells under block B.
//
// A family gives: where its channels come from (the sensor list, the bus-sensor list or both, group 1 first), its
// column names (the sensor labels as a rule), its calibration rows (label per label set, a cell per channel, and for
// some rows a margin of their own under TIMESTAMP and block A), its unit cells of blocks A and B, and the names of its
// load-cell columns. Every family reserves the load-cell columns whenever the logger is in load-cell mode, because the
// data rows carry them then; so every line of a table and every data row have the same number of cells.

#include "model/SensorRecord.h"
#include "platform/String.h"

class CLogger;

/// What a family's cell functions are given for one channel.
struct CTableCell {
    const CLogger& logger;
    const CSensorRecord& sensor;
    bool linearSet;  ///< the linear label set (the logger takes only the linear calibration form)
    BOOL fahrenheit; ///< temperatures in degrees F
    int channel = 0; ///< position in the table's channels, 0-based
    int group = 1;   ///< 1: an entry of the sensor list, 2: of the bus-sensor list
};

/// Where a family's channels come from.
enum class TableChannels {
    Sensors,    ///< the record's channel count of the sensor list (the TOA5 lines: every entry)
    BusSensors, ///< the record's channel count of the bus-sensor list (the TOA5 lines: every entry)
    BothGroups, ///< every entry of the sensor list, then every entry of the bus-sensor list
};

/// Which load-cell unit table a block-A unit goes into: the load value's or the temperature's.
enum class LoadCellUnit { Value, Temperature };

/// The label column of the calibration rows: each row's label in the linear and in the polynomial label set, one
/// table for every family (ChannelTable.cpp). Rows the polynomial set names by their coefficient (C5 to C0) are apart
/// from the rows whose label is the same in both sets.
enum class TableRow {
    UnitType,      ///< "Unit Type": its margin numbers the load cells, it ends with the code
    InputUnits,    ///< "Input Units"
    OutputUnits,   ///< "Output Units"
    Offset,        ///< "Offset"
    CalA,          ///< "Cal A =" in both sets
    ZeroB,         ///< "Zero B =" in both sets
    CalC,          ///< "Cal C =" in both sets
    TempCF,        ///< "Temp CF" in both sets
    TempInitial,   ///< "Temp Initial" in both sets
    C5,            ///< "Cal A =", polynomial "C5 ="
    C4,            ///< "Zero B =", polynomial "C4 ="
    C3,            ///< "Cal C =", polynomial "C3 ="
    C2,            ///< "Temp CF", polynomial "C2 ="
    C1,            ///< "Temp Initial", polynomial "C1 ="
    C0,            ///< polynomial "C0 =" only
    LinearMult,    ///< "Linear Mult ="
    LinearZero,    ///< "Linear Zero ="
    LowerReading,  ///< "Lower Reading ="
    UpperReading,  ///< "Upper Reading ="
    LowerEng,      ///< "Lower Eng ="
    UpperEng,      ///< "Upper Eng ="
    Gain,          ///< "Gain ="
    Mask,          ///< "Mask"
    LinkedChannel, ///< "Linked Channel"
    Sensor,        ///< "Sensor"
};

/// One calibration row of a family's table.
struct CCalibrationRowSpec {
    TableRow label;                       ///< its labels (the row is left out where its set has none)
    CString (*cell)(const CTableCell& c); ///< the cell text of one channel, without its quotes
    /// A margin of the row's own: this text under TIMESTAMP (before the ",,," of the fixed columns) and a cell per
    /// channel under block A. Both null: the plain margin.
    const wchar_t* marginLabel = nullptr;
    CString (*marginCell)(const CTableCell& c) = nullptr;
    bool onlyWhenLinearCalOff = false; ///< the row is written only when the logger takes polynomial forms (flag 0)
};

/// A family's channel table.
struct CChannelTableSpec {
    /// Fixed names of each block instead of the sensor labels (a single-channel logger), or null.
    const wchar_t* (*fixedBlockNames)(const CLogger& logger);
    const CCalibrationRowSpec* rows;
    int rowCount;
    /// Block-A unit of a channel, and the load-cell table it is kept in.
    CString (*unitA)(const CTableCell& c, LoadCellUnit* table);
    /// Block-B unit of a channel.
    CString (*unitB)(const CTableCell& c);
    bool numbersLoadCells;     ///< the Unit Type row numbers each channel's load cell in load-cell mode
    const wchar_t* fourthTail; ///< "RSSI" (or "Alarm")
    TableChannels channels = TableChannels::Sensors;
    /// Names of load cell %d's two columns (formatted with its number twice).
    const wchar_t* loadCellNames = L",\"LC%d Load\",\"LC%d Temp\"";
};

/// The table of the vibrating-wire and thermistor loggers (VQ3520, VQ3460, VQ3170B, VQ3520B, VQ3170 new format).
const CChannelTableSpec& ChannelTableVW();
const CChannelTableSpec& ChannelTableTilt();      ///< MR7713L, VQL480B
const CChannelTableSpec& ChannelTable420();       ///< VQ5280
const CChannelTableSpec& ChannelTableZELK();      ///< ZELK G, ZELK C, the VQ3930 variant of the VQ3520B
const CChannelTableSpec& ChannelTableVQBus();     ///< VQ3690
const CChannelTableSpec& ChannelTableStrain();    ///< VQ3740
const CChannelTableSpec& ChannelTableTwoGroups(); ///< VQ3810
const CChannelTableSpec& ChannelTableJEX();       ///< JEX5930

/// The table of a device type as built in a hardware variant (its family row's channel table; a VQ3520B of variant 2 is
/// the VQ3930), or null when the type has none.
const CChannelTableSpec* ChannelTableFor(int deviceType, int variant);

/// Shared cell helpers of the family tables.
namespace table_cells {
extern const wchar_t kBlank[];       ///< " ": the row does not apply to the channel, or its switch is off
extern const wchar_t kUnknownKind[]; ///< "X": a kind of channel the table does not know
extern const wchar_t kDisabled[];    ///< "Disabled"

CString Number(float value); ///< "%.5e" of the value widened to double
CString Integer(int value);  ///< "%d"
CString ThermistorName(int type);
CString SweepName(int code);
/// The quantity (0), input-unit (1) or output-unit (2) name of the sensor's calibration.
CString UnitName(const CTableCell& c, int which);
CString Temperature(const CTableCell& c); ///< "deg F" or "deg C"

inline const CCalibrationRecord& Cal(const CTableCell& c)
{
    return c.sensor.m_Calibration;
}
inline int Kind(const CTableCell& c)
{
    return c.sensor.SensorType;
}
/// value when on, else off.
inline CString If(BOOL on, const CString& value, const wchar_t* off = kBlank)
{
    return on ? value : CString(off);
}
/// A calibration field as a number.
template <auto FIELD> CString Field(const CTableCell& c)
{
    return Number(Cal(c).*FIELD);
}
/// The quantity (0), input-unit (1) or output-unit (2) name.
template <int WHICH> CString Name(const CTableCell& c)
{
    return UnitName(c, WHICH);
}
CString Blank(const CTableCell& c); ///< " " for every channel
/// A family's rule for one channel's cell in a row: value(c) when the row applies and its switch is on, else the
/// family's text for a switched-off row or an unknown kind.
using Gate = CString (*)(const CTableCell& c, BOOL on, CString (*value)(const CTableCell& c));
/// The cell of a row through the family's gate, switched by a calibration flag.
template <Gate GATE, CString (*VALUE)(const CTableCell&), auto SWITCH> CString Gated(const CTableCell& c)
{
    return GATE(c, Cal(c).*SWITCH, VALUE);
}
/// The unit of a converted column: the output unit with unit naming on, "EU" without; raw when conversion is off.
CString Converted(const CTableCell& c, const wchar_t* raw);
/// The reading unit of a vibrating-wire channel: "B Units" in the linear label set, "Hz Units" in the polynomial.
const wchar_t* ReadingUnit(const CTableCell& c);
} // namespace table_cells

/// The label column of the families with one linear calibration a sensor (the strain and the ZELK loggers): Unit Type,
/// Input Units, Output Units and Offset follow unit naming, Cal A and Zero B the conversion, each through the family's
/// gate; Cal C to Linked Channel are blank; Sensor names the sensor.
template <table_cells::Gate GATE, CString (*SENSOR)(const CTableCell&)> struct CLinearColumn {
    using C = CCalibrationRecord;
    static constexpr CCalibrationRowSpec kRows[] = {
        {TableRow::UnitType, table_cells::Gated<GATE, table_cells::Name<0>, &C::EnableUnits>},
        {TableRow::InputUnits, table_cells::Gated<GATE, table_cells::Name<1>, &C::EnableUnits>},
        {TableRow::OutputUnits, table_cells::Gated<GATE, table_cells::Name<2>, &C::EnableUnits>},
        {TableRow::Offset, table_cells::Gated<GATE, table_cells::Field<&C::UnitsOffset>, &C::EnableUnits>},
        {TableRow::CalA, table_cells::Gated<GATE, table_cells::Field<&C::LinearCal>, &C::EnableEng>},
        {TableRow::ZeroB, table_cells::Gated<GATE, table_cells::Field<&C::LinearZero>, &C::EnableEng>},
        {TableRow::CalC, table_cells::Blank},
        {TableRow::TempCF, table_cells::Blank},
        {TableRow::TempInitial, table_cells::Blank},
        {TableRow::LinkedChannel, table_cells::Blank},
        {TableRow::Sensor, SENSOR},
    };
    static constexpr int kCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);
};

/// A label as a CSV or TOA5 cell holds it: byte-exact but for CR and LF, which would break the line.
CString CsvCellText(const CString& text);
