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

/// One calibration row of a family's table.
struct CCalibrationRowSpec {
    const wchar_t* linearLabel;           ///< label of the linear set, without its two leading commas; null: no row
    const wchar_t* polynomialLabel;       ///< label of the polynomial set; null: no row
    CString (*cell)(const CTableCell& c); ///< the cell text of one channel, without its quotes
    bool onlyWhenLinearCalOff;            ///< the row is written only when the logger takes polynomial forms (flag 0)
    bool unitTypeRow; ///< the Unit Type row: its margin numbers the load cells, it ends with the code
    /// A margin of the row's own: this text under TIMESTAMP (before the ",,," of the fixed columns) and a cell per
    /// channel under block A. Both null: the plain margin.
    const wchar_t* marginLabel = nullptr;
    CString (*marginCell)(const CTableCell& c) = nullptr;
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
const CChannelTableSpec& ChannelTableTilt();       ///< MR7713L, VQL480B
const CChannelTableSpec& ChannelTable420();        ///< VQ5280
const CChannelTableSpec& ChannelTableZELK();       ///< ZELK G, ZELK C, the VQ3930 variant of the VQ3520B
const CChannelTableSpec& ChannelTableVQBus();      ///< VQ3690
const CChannelTableSpec& ChannelTableStrain();     ///< VQ3740
const CChannelTableSpec& ChannelTableTwoGroups();  ///< VQ3810
const CChannelTableSpec& ChannelTableJEX();        ///< JEX5930

/// The table of a device type (variant 2 of the VQ3520 and VQ3520B is the VQ3930), or null when the type has none.
const CChannelTableSpec* ChannelTableFor(int deviceType, int variant);

/// Shared cell helpers of the family tables.
namespace table_cells {
CString Number(float value); ///< "%.5e" of the value widened to double
CString Integer(int value);  ///< "%d"
CString ThermistorName(int type);
CString SweepName(int code);
/// The quantity (0), input-unit (1) or output-unit (2) name of the sensor's calibration.
CString UnitName(const CTableCell& c, int which);
CString Temperature(const CTableCell& c); ///< "deg F" or "deg C"
} // namespace table_cells

/// A label as a CSV or TOA5 cell holds it: byte-exact but for CR and LF, which would break the line.
CString CsvCellText(const CString& text);
