// The channel table of the ZELK tunnel-convergence loggers and the VQ3930, as data on the common table layout.

#include "logger/Logger.h"
#include "logger/download/ChannelTable.h"

namespace {

using table_cells::Number;
using table_cells::UnitName;

const wchar_t kBlank[] = L" ";

const CCalibrationRecord& Cal(const CTableCell& c)
{
    return c.sensor.m_Calibration;
}

// Rows 1 to 6: the ZELK potentiometer shows its value when its switch is on, the VQ3930's always.
template <CString (*VALUE)(const CTableCell&), auto SWITCH> CString PotRow(const CTableCell& c)
{
    switch (c.sensor.SensorType) {
    case SENSOR_LP_ZELK:
        return Cal(c).*SWITCH ? VALUE(c) : CString(kBlank);
    case SENSOR_LP_VQ3930:
        return VALUE(c);
    default:
        return L"X";
    }
}

template <int WHICH> CString Name(const CTableCell& c)
{
    return UnitName(c, WHICH);
}
template <auto FIELD> CString Field(const CTableCell& c)
{
    return Number(Cal(c).*FIELD);
}
CString Blank(const CTableCell&)
{
    return kBlank;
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
        if (!Cal(c).EnableEng) {
            return L"Volts";
        }
        return Cal(c).EnableUnits ? UnitName(c, 2) : CString(L"EU");
    case SENSOR_LP_VQ3930:
        return UnitName(c, 2);
    default:
        return L"X";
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
        return L"X";
    }
}

using C = CCalibrationRecord;
const CCalibrationRowSpec kRows[] = {
    {L"Unit Type", L"Unit Type", PotRow<Name<0>, &C::EnableUnits>, false, true},
    {L"Input Units", L"Input Units", PotRow<Name<1>, &C::EnableUnits>, false, false},
    {L"Output Units", L"Output Units", PotRow<Name<2>, &C::EnableUnits>, false, false},
    {L"Offset", L"Offset", PotRow<Field<&C::UnitsOffset>, &C::EnableUnits>, false, false},
    {L"Cal A =", L"Cal A =", PotRow<Field<&C::LinearCal>, &C::EnableEng>, false, false},
    {L"Zero B =", L"Zero B =", PotRow<Field<&C::LinearZero>, &C::EnableEng>, false, false},
    {L"Cal C =", L"Cal C =", Blank, false, false},
    {L"Temp CF", L"Temp CF", Blank, false, false},
    {L"Temp Initial", L"Temp Initial", Blank, false, false},
    {L"Linked Channel", L"Linked Channel", Blank, false, false},
    {L"Sensor", L"Sensor", SensorName, false, false},
};

const CChannelTableSpec kTable = {
    nullptr, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]), UnitA, UnitB, false, L"Alarm",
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
