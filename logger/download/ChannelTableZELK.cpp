// The channel table of the ZELK tunnel-convergence loggers and the VQ3930, as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::kBlank;
using table_cells::kUnknownKind;
using table_cells::UnitName;

// Rows 1 to 6: the ZELK potentiometer shows its value when its switch is on, the VQ3930's always.
CString Pot(const CTableCell& c, BOOL on, CString (*value)(const CTableCell&))
{
    switch (c.sensor.SensorType) {
    case SENSOR_LP_ZELK:
        return on ? value(c) : CString(kBlank);
    case SENSOR_LP_VQ3930:
        return value(c);
    default:
        return kUnknownKind;
    }
}

CString SensorName(const CTableCell& c)
{
    switch (c.sensor.SensorType) {
    case SENSOR_LP_ZELK: {
        CString s;
        s.Format(L"%.0f", static_cast<double>(c.logger.m_CurrentRecord.m_ZelkSettings.GraphYAxisAbsMaxZELK));
        return s;
    }
    case SENSOR_LP_VQ3930:
        return L"Linear Pot";
    default:
        return L"Unknown";
    }
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    switch (c.sensor.SensorType) {
    case SENSOR_LP_ZELK:
        return table_cells::Converted(c, L"Volts");
    case SENSOR_LP_VQ3930:
        return UnitName(c, 2);
    default:
        return kUnknownKind;
    }
}

CString UnitB(const CTableCell& c)
{
    switch (c.sensor.SensorType) {
    case SENSOR_LP_ZELK:
        return L"Volts";
    case SENSOR_LP_VQ3930:
        return L"%";
    default:
        return kUnknownKind;
    }
}

using Rows = CLinearColumn<Pot, SensorName>;

const CChannelTableSpec kTable = {
    nullptr, Rows::kRows, Rows::kCount, UnitA, UnitB, false, L"Alarm",
};

} // namespace

const CChannelTableSpec& ChannelTableZELK()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableZELK()
{
    return WriteChannelTable(ChannelTableZELK());
}
