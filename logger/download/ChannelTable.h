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
// A family gives: its column names (the sensor labels as a rule), its calibration rows (label per label set and a
// cell per channel), its unit cells of blocks A and B, and whether it has load-cell columns. The next families are
// further tables of this kind.

#include "model/SensorRecord.h"
#include "platform/String.h"

class CLogger;

/// What a family's cell functions are given for one channel.
struct CTableCell {
    const CLogger& logger;
    const CSensorRecord& sensor;
    bool linearSet;  ///< the linear label set (the logger takes only the linear calibration form)
    BOOL fahrenheit; ///< temperatures in degrees F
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
    bool loadCellColumns;      ///< two columns per load cell between the blocks in load-cell mode
    const wchar_t* fourthTail; ///< "RSSI" (or "Alarm")
};

/// The table of the vibrating-wire and thermistor loggers (VQ3520, VQ3460, VQ3170B, VQ3520B, VQ3170 new format).
const CChannelTableSpec& ChannelTableVW();

/// A label as a CSV or TOA5 cell holds it: byte-exact but for CR and LF, which would break the line.
CString CsvCellText(const CString& text);
