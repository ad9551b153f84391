// The channel table of the digital-bus logger (VQ3690), as data on the common table layout. Its channels are the
// entries of the bus-sensor list, and seven rows carry a bus-status row in their margin: the node's address and six
// status bytes the logger keeps per channel.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Cal;
using table_cells::Converted;
using table_cells::If;
using table_cells::Integer;
using table_cells::kBlank;
using table_cells::kUnknownKind;
using table_cells::Number;
using table_cells::UnitName;

// The sensors of the bus as this table tells them apart.
enum class Bus { Tilt, Pressure, Modbus, ModbusExtra, OtherExtra, Temperature, Fixed, Other };

Bus KindOf(const CTableCell& c)
{
    switch (c.sensor.SensorType) {
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        return Bus::Tilt;
    case SENSOR_BUS_PRESSURE:
        return Bus::Pressure;
    case SENSOR_MODBUS:
        return Bus::Modbus;
    case SENSOR_BUS_CUSTOM:
        return c.sensor.CustomSensorParentType == SENSOR_MODBUS ? Bus::ModbusExtra : Bus::OtherExtra;
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_BUS_THERM_ARRAY:
        return Bus::Temperature;
    case SENSOR_FIXED_VALUE:
        return Bus::Fixed;
    default:
        return Bus::Other;
    }
}

// Bus cells of the margin.
CString Address(const CTableCell& c)
{
    switch (c.sensor.SensorType) {
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_THERM_ARRAY:
    case SENSOR_BUS_PRESSURE:
        return L"\"" + Integer(c.sensor.SensorSerial) + L"\"";
    case SENSOR_MODBUS:
        return L"\"" + Integer(c.sensor.ModBusAddress) + L"\"";
    default:
        return CString();
    }
}

// A status byte of the channel's entry, shown only when the entry's code says it holds a reading's status.
template <int BYTE_INDEX> CString Status(const CTableCell& c)
{
    constexpr int kEntry = 8; // bytes per channel
    const BYTE* stats = c.logger.m_busChannelInfo;
    const int at = c.channel * kEntry;
    if (c.channel < 0 || at + kEntry > BUS_CHANNEL_INFO_SIZE) {
        return CString();
    }
    const BYTE code = stats[at];
    return (code >= 10 && code <= 12) ? Integer(stats[at + BYTE_INDEX]) : CString();
}

CString ValueFormat(const CTableCell& c)
{
    switch (c.sensor.ModBusDataType) {
    case 2:
        return L"Float";
    case 1:
        return L"Int";
    default:
        return kBlank;
    }
}

// Rows 1 to 3: the unit names when unit naming is on. A pressure node names its own input unit.
template <int WHICH> CString NameRow(const CTableCell& c)
{
    switch (KindOf(c)) {
    case Bus::Tilt:
    case Bus::Fixed:
        return If(Cal(c).EnableUnits, WHICH == 1 ? CString(L"sin") : UnitName(c, WHICH));
    case Bus::Pressure:
    case Bus::Modbus:
    case Bus::ModbusExtra:
        return If(Cal(c).EnableUnits, UnitName(c, WHICH));
    case Bus::OtherExtra:
    case Bus::Temperature:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

// Rows 4 to 6: offset, factor and zero; the Modbus node's additional sensors follow unit naming instead.
template <int WHICH> CString LinearRow(const CTableCell& c)
{
    const float values[3] = {Cal(c).UnitsOffset, Cal(c).LinearCal, Cal(c).LinearZero};
    const CString value = Number(values[WHICH]);
    switch (KindOf(c)) {
    case Bus::Tilt:
    case Bus::Pressure:
        if (WHICH == 0 && Cal(c).UnitsType == UNITS_INCLINE && Cal(c).UnitsOutput == 3) {
            return kBlank;
        }
        return If(Cal(c).EnableEng, value);
    case Bus::Modbus:
        return If(Cal(c).EnableEng, value);
    case Bus::ModbusExtra:
        return If(Cal(c).EnableUnits, value);
    case Bus::OtherExtra:
    case Bus::Temperature:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

// Rows 7 to 9: the temperature correction of the tilt axes and the pressure node.
template <int WHICH> CString TempRow(const CTableCell& c)
{
    switch (KindOf(c)) {
    case Bus::Tilt:
    case Bus::Pressure: {
        const CString value = WHICH == 0   ? Number(Cal(c).TempCal)
                              : WHICH == 1 ? Number(Cal(c).TempInitial)
                                           : Integer(c.sensor.LinkedChannel);
        return If(Cal(c).EnableTemp, value);
    }
    case Bus::Fixed:
    case Bus::Other:
        return kUnknownKind;
    default:
        return kBlank;
    }
}

CString SensorName(const CTableCell& c)
{
    switch (KindOf(c)) {
    case Bus::Tilt:
        return L"sin(angle)";
    case Bus::Pressure:
        return L"Psi";
    case Bus::Modbus:
    case Bus::ModbusExtra:
        return ValueFormat(c);
    case Bus::OtherExtra:
        return kBlank;
    case Bus::Temperature:
        return table_cells::ThermistorName(c.sensor.ThermType);
    default:
        return L"Unknown";
    }
}

CString UnitA(const CTableCell& c, LoadCellUnit* table)
{
    *table = LoadCellUnit::Value;
    switch (KindOf(c)) {
    case Bus::Tilt:
        return Converted(c, L"sin(angle)");
    case Bus::Pressure:
        return Converted(c, L"Psi");
    case Bus::Modbus:
    case Bus::ModbusExtra:
        return Converted(c, L"Units");
    case Bus::Fixed:
        return Converted(c, L"Volts");
    case Bus::OtherExtra:
    case Bus::Temperature:
        *table = LoadCellUnit::Temperature;
        return table_cells::Temperature(c);
    default:
        *table = LoadCellUnit::Temperature;
        return kUnknownKind;
    }
}

CString UnitB(const CTableCell& c)
{
    switch (KindOf(c)) {
    case Bus::Tilt:
        return L"sin(angle)";
    case Bus::Pressure:
        return L"Psi";
    case Bus::Modbus:
    case Bus::ModbusExtra:
        return ValueFormat(c);
    case Bus::OtherExtra:
    case Bus::Temperature:
        return table_cells::Temperature(c);
    case Bus::Fixed:
        return kBlank;
    default:
        return kUnknownKind;
    }
}

const CCalibrationRowSpec kRows[] = {
    {TableRow::UnitType, NameRow<0>, L"Addr", Address},
    {TableRow::InputUnits, NameRow<1>},
    {TableRow::OutputUnits, NameRow<2>},
    {TableRow::Offset, LinearRow<0>, L"TR", Status<1>},
    {TableRow::LinearMult, LinearRow<1>, L"SR", Status<2>},
    {TableRow::LinearZero, LinearRow<2>, L"Null", Status<3>},
    {TableRow::TempCF, TempRow<0>, L"Decode", Status<4>},
    {TableRow::TempInitial, TempRow<1>, L"Retry#", Status<5>},
    {TableRow::LinkedChannel, TempRow<2>, L"RetryValid", Status<6>},
    {TableRow::Sensor, SensorName},
};

const CChannelTableSpec kTable = {
    nullptr,
    kRows,
    static_cast<int>(sizeof kRows / sizeof kRows[0]),
    UnitA,
    UnitB,
    false,
    L"RSSI",
    TableChannels::BusSensors,
};

} // namespace

const CChannelTableSpec& ChannelTableVQBus()
{
    return kTable;
}

int CLogger::WriteCsvChannelTableVQBus()
{
    return WriteChannelTable(ChannelTableVQBus());
}
