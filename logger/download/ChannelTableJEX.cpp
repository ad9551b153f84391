// The channel table of the acoustic array logger (JEX5930), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::kUnknownKind;

bool IsAcoustic(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_ACOUSTIC;
}

// The text is a template argument, so it must be a named array with static storage, such as kJex;
// a string literal is not allowed there.
template <const wchar_t* TEXT> CString Fixed(const CTableCell& c)
{
    return IsAcoustic(c) ? CString(TEXT) : CString(kUnknownKind);
}
CString Gain(const CTableCell& c)
{
    return IsAcoustic(c) ? table_cells::Integer(c.sensor.GainJEX) : CString(kUnknownKind);
}
// One mask for the whole logger, repeated in every channel's cell.
CString Mask(const CTableCell& c)
{
    return IsAcoustic(c) ? table_cells::Integer(static_cast<int>(c.logger.m_CurrentRecord.JEXMask))
                         : CString(kUnknownKind);
}
CString SensorName(const CTableCell& c)
{
    return IsAcoustic(c) ? L"JEX" : L"Unknown";
}

// Every unit goes into the value table, so in load-cell mode the temperature unit of each load
// cell stays an empty cell.
CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    return IsAcoustic(c) ? L"RDC/Hour" : kUnknownKind;
}
CString UnitB(const CTableCell& c)
{
    return IsAcoustic(c) ? L"RDC/Interval" : kUnknownKind;
}

constexpr wchar_t kJex[] = L"JEX";
constexpr wchar_t kRdc[] = L"RDC";

// These labels are the same in both sets and no row depends on the sensor mode, so all six rows
// are written for every logger of this family.
const CCalibrationRowSpec kRows[] = {
    {TableRow::UnitType, Fixed<kJex>},
    {TableRow::InputUnits, Fixed<kRdc>},
    {TableRow::OutputUnits, Fixed<kRdc>},
    {TableRow::Gain, Gain},
    {TableRow::Mask, Mask},
    {TableRow::Sensor, SensorName},
};

// The two members left out keep their defaults: channels from the sensor list, and load-cell
// columns named "Load" and "Temp".
const CChannelTableSpec kTable = {
    nullptr, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), UnitA, UnitB, false, L"RSSI",
};

} // namespace

const CChannelTableSpec& ChannelTableJEX()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableJEX()
{
    return WriteChannelTable(ChannelTableJEX());
}
