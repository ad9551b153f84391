// The channel table of the acoustic array logger (JEX5930), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

bool IsAcoustic(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_ACOUSTIC;
}

template <const wchar_t* TEXT> CString Fixed(const CTableCell& c)
{
    return IsAcoustic(c) ? CString(TEXT) : CString(L"X");
}
CString Gain(const CTableCell& c)
{
    return IsAcoustic(c) ? table_cells::Integer(c.sensor.GainJEX) : CString(L"X");
}
// One mask for the whole logger, repeated in every channel's cell.
CString Mask(const CTableCell& c)
{
    return IsAcoustic(c) ? table_cells::Integer(static_cast<int>(c.logger.m_CurrentRecord.JEXMask)) : CString(L"X");
}
CString SensorName(const CTableCell& c)
{
    return IsAcoustic(c) ? L"JEX" : L"Unknown";
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    return IsAcoustic(c) ? L"RDC/Hour" : L"X";
}
CString UnitB(const CTableCell& c)
{
    return IsAcoustic(c) ? L"RDC/Interval" : L"X";
}

constexpr wchar_t kJex[] = L"JEX";
constexpr wchar_t kRdc[] = L"RDC";

const CCalibrationRowSpec kRows[] = {
    {L"Unit Type", L"Unit Type", Fixed<kJex>, false, true},
    {L"Input Units", L"Input Units", Fixed<kRdc>, false, false},
    {L"Output Units", L"Output Units", Fixed<kRdc>, false, false},
    {L"Gain =", L"Gain =", Gain, false, false},
    {L"Mask", L"Mask", Mask, false, false},
    {L"Sensor", L"Sensor", SensorName, false, false},
};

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
