#pragma once
// The data rows of a download in the CSV and TOA5 layouts: one row per decoded memory record, its cells in the
// column plan of the channel tables (TIMESTAMP, RECORD, BATTERY, block A of converted readings, the gap with the
// load-cell averages, block B of raw readings, and the CSV file's tail). One engine serves every page-based family and
// both layouts; the cell of a channel depends on its sensor kind, its calibration and a few logger settings.
//
// The rows are built as 8-bit text (numbers and the time stamp only) and handed to the file in one piece. Pure: the
// only state touched is the thermistor's type, which each conversion sets before it converts.

#include <string>

#include "logger/download/MemoryRecord.h"
#include "model/Thermistor.h"
#include "platform/WinTypes.h"

constexpr int LOAD_CELL_GROUPS = 10; ///< load cells a logger can have (the per-group count tables)

/// The two file layouts of a download's rows.
enum class RowLayout {
    Csv,  ///< time stamp bare, load-cell averages between the blocks, the tail
    Toa5, ///< time stamp quoted, three empty cells between the blocks, no tail
};

/// What the rows read of the logger: taken once per page from the current record and the sensor lists.
struct CRowContext {
    CSensorSpan sensors;       ///< channel positions 0 .. S1 - 1
    CSensorSpan busSensors;    ///< channel positions S1 .. S1 + S2 - 1
    int countedTotal = 0;      ///< K: the seven per-kind channel counts added up
    int deviceType = 0;        ///< LoggerDeviceType
    int linearCalOnly = 1;     ///< 0: vibrating-wire readings in hertz, calibrated on frequency; else B units
    float channelScale = 1.0f; ///< factor of tilt readings without sine output
    int loadCells = 0;         ///< load cells L (0: load-cell mode off), at most LOAD_CELL_GROUPS
    int loadCellCount[LOAD_CELL_GROUPS] = {};      ///< per load cell, its channels of kinds 1 and 3
    int loadCellThermCount[LOAD_CELL_GROUPS] = {}; ///< per load cell, its thermistor channels
    int loadCellDecimals[LOAD_CELL_GROUPS] = {};   ///< 6 when the group's first gauge converts, else 1
    DWORD countThreshold = 0;                      ///< acoustic channels: counts below it show 0
    int intervalSeconds = 86400;                   ///< logging interval of the rates (0:0:0 counts as 86400)
    int hardwareLevel = 0;                         ///< ZELK loggers show the logger temperature from level 2
    BOOL fahrenheit = 0;                           ///< converted temperatures in degrees F
    float customFactor = 1.0f;                     ///< the current record's custom-unit factor
    CThermistor* thermistor = nullptr; ///< converts the linked and the thermistor channels (its type is set)

    int Channels() const { return sensors.Size() + busSensors.Size(); }
};

/// Appends one row of the record to out (without its line end); recordNumber goes under RECORD.
void FormatDataRow(const CRowContext& ctx, const CMemoryRecord& record, int recordNumber, RowLayout layout,
                   std::string& out);

/// The load-cell sums of one row: per group the values of its gauges (a) and of its thermistors (t). A value that is
/// not a finite number is left out and counted, so the group's average is taken over the others.
struct CLoadCellSums {
    double a[LOAD_CELL_GROUPS] = {};
    double t[LOAD_CELL_GROUPS] = {};
    int skippedA[LOAD_CELL_GROUPS] = {};
    int skippedT[LOAD_CELL_GROUPS] = {};
};

/// The block-A cell of channel position c (converted reading) and the block-B cell (raw reading), for tests and
/// for the row. sums (may be null) receives the channel's share of its load cell.
void AppendBlockACell(const CRowContext& ctx, const CMemoryRecord& record, int c, RowLayout layout, std::string& out,
                      CLoadCellSums* sums);
void AppendBlockBCell(const CRowContext& ctx, const CMemoryRecord& record, int c, RowLayout layout, std::string& out);

/// Number cells as the C library's "%.<decimals>f", "%d", "%X" and "%.3X" write them. A value that is not a finite
/// number is an error reading and writes "NAN"; a finite value beyond the 32-bit range is taken at the range's end.
void AppendFixed(std::string& out, double value, int decimals);
void AppendInt(std::string& out, long long value);
void AppendTruncatedInt(std::string& out, double value);
void AppendTruncatedHex(std::string& out, double value);
