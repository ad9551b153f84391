// The channel table of the strain logger (VQ3740), as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::kBlank;
using table_cells::kUnknownKind;

CString Gauge(const CTableCell& c, BOOL on, CString (*value)(const CTableCell&))
{
    if (c.sensor.SensorType != SENSOR_STRAIN) {
        return kUnknownKind;
    }
    return on ? value(c) : CString(kBlank);
}

CString SensorName(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_STRAIN ? L"Strain" : L"Unknown";
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    if (c.sensor.SensorType != SENSOR_STRAIN) {
        *table = LoadCellUnit::Temperature;
        return kUnknownKind;
    }
    return table_cells::Converted(c, L"mV/V");
}

CString UnitB(const CTableCell& c)
{
    return c.sensor.SensorType == SENSOR_STRAIN ? L"mV/V" : kUnknownKind;
}

using Rows = CLinearColumn<Gauge, SensorName>;

// The logger can be put into load-cell mode; its data rows then carry the load-cell columns, named here.
const CChannelTableSpec kTable = {
    nullptr, Rows::kRows, Rows::kCount, UnitA, UnitB, false, L"RSSI",
};

} // namespace

const CChannelTableSpec& ChannelTableStrain()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableStrain()
{
    return WriteChannelTable(ChannelTableStrain());
}
