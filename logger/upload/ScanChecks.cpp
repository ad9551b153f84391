// The checks the sensor pages and the readers make before a write: the scan time of a sensor list, the logging
// interval against it, and whether the edited lists changed the sensor kinds or the bus nodes. They only read the
// records and lists.

#include <cmath>

#include "logger/Logger.h"
#include "logger/readers/SettingsReader.h"
#include "model/LoggerModels.h"

namespace {

// Works out how long one scan of a sensor list takes, judges the logging intervals against that
// time, and tells whether the desired lists differ from the current ones. SweepOf picks the sweep
// of each VW sensor, MinimumScanTime adds up the reading times into a minimum and a recommended
// figure in ms, and CheckIntervals takes two such figures and answers with flag bits. The change
// checks hand a comparison to ListsDiffer, which pairs entries by position. BusRecordCount shares
// GroupCountFor with the bus page writer, so both must count filler records alike.
const CSweepRecord& SweepOf(const CLogger& L, const CSensorRecord& s)
{
    if (LoggerModel(L.GetDeviceType()).singleChannel) {
        switch (s.m_SweepLetter) {
        case 'C':
            return L.m_sweepPresets[1];
        case 'F':
            return L.m_sweepPresets[2];
        case 'U':
            return s.m_CurrentSweep;
        default:
            return L.m_sweepPresets[0];
        }
    }
    switch (s.SweepType) {
    case 2:
        return L.m_sweepPresets[1];
    case 5:
        return L.m_sweepPresets[2];
    case 6:
        return s.m_CurrentSweep;
    default:
        return L.m_sweepPresets[0];
    }
}

// Adds whole seconds until the value's ceiling in seconds divides the day (at most 120).
int RoundUpToDayDivisor(int ms)
{
    // The returned ms is not itself a multiple of the divisor; only its ceiling in seconds is.
    // 121015 has the ceiling 122, and six additions give 127015, whose ceiling 128 goes into 86400
    // exactly 675 times. After 120 additions the value is returned as it stands.
    for (int i = 0; i < 120; ++i) {
        if (CLogger::DividesDay(static_cast<int>(std::ceil(ms / 1000.0))))
            break;
        ms += 1000;
    }
    return ms;
}

int EntrySeconds(const CIntervalEntry& e)
{
    return e.IntervalStructH * 3600 + e.IntervalStructM * 60 + e.IntervalStructS;
}

template <typename Same> int ListsDiffer(const CSensorRecordList& a, const CSensorRecordList& b, Same same)
{
    // The size test also keeps b[i] within range below. The same sensors in another order count as
    // different.
    if (a.GetSize() != b.GetSize())
        return 1;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (!same(*a[i], *b[i]))
            return 1;
    return 0;
}

} // namespace

int CLogger::VWSweepTime(const CSweepRecord& sweep)
{
    return readers::VWSweepTime(sweep);
}

int CLogger::VWSettleTime(const CSweepRecord& sweep)
{
    return readers::VWSettleTime(sweep);
}

int CLogger::VWReadingTime(const CSweepRecord& sweep)
{
    // With TRUE the reading of 0.0 is ignored and the tail is the settle time. That is capped at
    // what sweep, delay and 75 ms leave of 1000 ms, so the total reaches about 925 ms at most.
    return readers::VWReadingTime(sweep, 0.0, TRUE);
}

// Either pointer may be null, and the result is 1 in every case.
int CLogger::MinimumScanTime(const CSensorRecordList& list, int* pMinimum, int* pRecommended)
{
    int minimum = 0;
    int recommended = 0;
    const bool single = LoggerModel(GetDeviceType()).singleChannel;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const CSensorRecord& s = *list[i];
        switch (s.SensorType) {
        case SENSOR_VW:
            minimum += VWReadingTime(SweepOf(*this, s));
            if (!single)
                recommended += 1000;
            // A side effect to keep in mind: the custom sweep is copied into the desired record,
            // and with several such sensors the last one stays.
            if (single && s.m_SweepLetter == 'U')
                m_DesiredRecord.m_Sweep = s.m_CurrentSweep;
            break;
        case SENSOR_THERMISTOR:
            minimum += 300;
            recommended += 750;
            break;
        case SENSOR_CURRENT_LOOP: {
            // The delay counts in steps of 50 ms: 10 adds 500 ms, 240 adds 12000 ms, and a value
            // outside 1 to 240 adds nothing.
            const int extra = (s.ReadingDelay >= 1 && s.ReadingDelay <= 240) ? 50 * s.ReadingDelay : 0;
            minimum += 1000 + extra;
            recommended += 1000 + extra;
            break;
        }
        case SENSOR_BUS_TILT_A:
            minimum += 2500;
            recommended += 1500;
            break;
        case SENSOR_BUS_TILT_B:
            minimum += 500;
            recommended += 500;
            break;
        case SENSOR_STRAIN:
        case SENSOR_BUS_THERM_ARRAY:
        case SENSOR_ACOUSTIC:
            minimum += 2000;
            recommended += 2000;
            break;
        case SENSOR_BUS_PRESSURE:
            minimum += 1500;
            recommended += 1500;
            break;
        default:
            break;
        }
    }
    // Added once per scan, so an empty list still gives 15 ms before any radio time.
    minimum += 15;
    recommended += 15;
    const CRadioNetworkRecord& radio = m_CurrentRecord.m_Radio;
    // The radio state comes from the current record, not the desired one. State 1 adds 120 s and
    // rounds to a day divisor; state 2 adds 20 s without rounding.
    if (radio.xBeeCapable == 1) {
        if (radio.xBeeEnabled == 1) {
            minimum = RoundUpToDayDivisor(minimum + 120000);
            recommended = RoundUpToDayDivisor(recommended + 120000);
        } else if (radio.xBeeEnabled == 2) {
            minimum += 20000;
            recommended += 20000;
        }
    }
    if (pMinimum)
        *pMinimum = minimum;
    if (pRecommended)
        *pRecommended = recommended;
    return 1;
}

int CLogger::CheckIntervals(int minimum, int recommended, int multi) const
{
    const double minS = minimum / 1000.0;
    const double recS = recommended / 1000.0;
    if (!multi) {
        // 0:0:0 is no interval: refused like one below the minimum, never divided by.
        const int s = EntrySeconds(m_DesiredIntervals[0]);
        if (s <= 0 || s < minS)
            return INTERVAL_BELOW_MINIMUM;
        // Both flags can be set together: 7 s against a recommended 10.015 s does not divide the
        // day and is also too short.
        return (DividesDay(s) ? 0 : INTERVAL_NOT_DAY_DIVISOR) | (s < recS ? INTERVAL_BELOW_RECOMMENDED : 0);
    }
    int flags = 0;
    int n = m_DesiredRecord.IntervalNumMulti;
    // The count is used as an index limit, so it is held to the table size; zero entries return no
    // flags.
    n = n < 0 ? 0 : (n > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : n);
    for (int i = 0; i < n; ++i) {
        const CIntervalEntry& e = m_DesiredIntervals[i];
        int s = EntrySeconds(e);
        // Here 0:0:0 stands for a whole day, unlike the single interval above.
        if (e.IntervalStructH + e.IntervalStructM + e.IntervalStructS == 0)
            s = 86400;
        // One entry below the minimum ends the check and drops the flags gathered from earlier
        // entries.
        if (s <= 0 || s < minS)
            return INTERVAL_BELOW_MINIMUM;
        if (!DividesDay(s))
            flags |= INTERVAL_NOT_DAY_DIVISOR;
        if (s < recS)
            flags |= INTERVAL_BELOW_RECOMMENDED;
    }
    return flags;
}

BOOL CLogger::DividesDay(int seconds)
{
    if (seconds <= 0)
        return FALSE;
    // Integer division loses the remainder: 7 gives 12342 * 7 = 86394, so false. Above 86400 the
    // quotient is 0, also false.
    return (86400 / seconds) * seconds == 86400;
}

CString CLogger::SecondsToHms(int seconds)
{
    CString s;
    // Nothing is padded and hours do not wrap at 24: 3661 gives 1:1:1 and 90000 gives 25:0:0.
    s.Format(L"%d:%d:%d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return s;
}

double CLogger::Round2(double value)
{
    // The cast cuts toward zero, so the half must carry the value's sign: -1.236 becomes -124.1,
    // then -124, then -1.24.
    const double x = value * 100.0 + (value < 0 ? -0.5 : 0.5);
    return static_cast<double>(static_cast<long long>(x)) / 100.0;
}

float CLogger::EvalPoly5(float x, const float c[6])
{
    float result = 0.0f;
    for (int k = 5; k >= 0; --k) {
        float power = 1.0f;
        for (int i = 0; i < k; ++i)
            power *= x;
        // c[k] belongs to x to the power k, so c[0] is the constant term.
        result += c[k] * power;
    }
    return result;
}

// ---- Change detection ------------------------------------------------------------------------------------------

BOOL CLogger::SameSensorType(const CSensorRecord& a, const CSensorRecord& b)
{
    return a.SensorType == b.SensorType;
}

BOOL CLogger::SameBusSensor(const CSensorRecord& a, const CSensorRecord& b)
{
    // Labels and calibration are left out, so editing only those does not count as a changed bus
    // list.
    return a.SensorType == b.SensorType && a.SensorSerial == b.SensorSerial && a.NodeSensorNum == b.NodeSensorNum &&
           a.NodeSensorConfig == b.NodeSensorConfig;
}

BOOL CLogger::SameSensorSettings(const CSensorRecord& a, const CSensorRecord& b) const
{
    const CCalibrationRecord& x = a.m_Calibration;
    const CCalibrationRecord& y = b.m_Calibration;
    if (a.vwFreq2Sq != b.vwFreq2Sq || a.vwFreq1Sq != b.vwFreq1Sq || x.EnableEng != y.EnableEng ||
        x.EnableTemp != y.EnableTemp || x.EnableUnits != y.EnableUnits || x.PolyConversion != y.PolyConversion ||
        x.TempInitial != y.TempInitial || x.UnitsInput != y.UnitsInput || x.UnitsOffset != y.UnitsOffset ||
        x.UnitsOutput != y.UnitsOutput || x.UnitsType != y.UnitsType || a.SensorLabel != b.SensorLabel ||
        a.DefaultValue != b.DefaultValue || a.SensorNumber != b.SensorNumber || a.SensorType != b.SensorType)
        return FALSE;
    const CLoggerModel& model = LoggerModel(GetDeviceType());
    // The sweep choice counts only on models that use it as a setting: the letter on
    // single-channel ones, the type where the model table says so.
    if (model.singleChannel && a.m_SweepLetter != b.m_SweepLetter)
        return FALSE;
    if (model.sweepTypeIsSetting && a.SweepType != b.SweepType)
        return FALSE;
    return a.ThermType == b.ThermType;
}

int CLogger::SensorTypesChanged() const
{
    return ListsDiffer(m_DesiredSensors, m_CurrentSensors, SameSensorType);
}

int CLogger::BusSensorListChanged() const
{
    return ListsDiffer(m_DesiredBusSensors, m_CurrentBusSensors, SameBusSensor);
}

int CLogger::SensorSettingsChanged() const
{
    return ListsDiffer(m_DesiredSensors, m_CurrentSensors,
                       [this](const CSensorRecord& a, const CSensorRecord& b) { return SameSensorSettings(a, b); });
}

int CLogger::GroupCountFor(int n)
{
    // This is the ceiling of (4n - 1) / 3, plus one: n = 4 gives 5 + 1 = 6, n = 5 gives 6.33, so 7
    // + 1 = 8.
    const float x = (4.0f * n - 1.0f) / 3.0f;
    const float f = std::floor(x);
    return static_cast<int>(f) + (f != x ? 1 : 0) + 1;
}

int CLogger::BusRecordCount() const
{
    // What the bus writer writes: every entry, and for a floating-point Modbus node the filler records its blocks
    // take beyond its sensors.
    int count = 0;
    for (INT_PTR i = 0; i < m_DesiredBusSensors.GetSize(); ++i) {
        const CSensorRecord& s = *m_DesiredBusSensors[i];
        ++count;
        if (s.SensorType == SENSOR_MODBUS && s.ModBusDataType == 2) {
            // A node with 4 sensors takes 6 blocks, so 2 fillers are added; its sensors are
            // counted as list entries of their own.
            const int extra = GroupCountFor(s.NodeSensorNum) - s.NodeSensorNum;
            if (extra > 0)
                count += extra;
        }
    }
    return count;
}

int CLogger::NodeCountChanged() const
{
    // WriteSensorPage stores the number of records it wrote in this field, fillers included, so
    // the list size alone would not compare.
    return BusRecordCount() != m_CurrentRecord.SensorNUMInclNullConf ? 1 : 0;
}

int CLogger::HighestVQBusAddress() const
{
    int highest = 0;
    for (INT_PTR i = 0; i < m_DesiredBusSensors.GetSize(); ++i) {
        const CSensorRecord& s = *m_DesiredBusSensors[i];
        const int t = s.SensorType;
        // These types carry their address in SensorSerial; the result stays 0 when the list has
        // none of them.
        if ((t == SENSOR_BUS_TILT_A || t == SENSOR_BUS_THERM_ARRAY || t == SENSOR_BUS_PRESSURE) &&
            s.SensorSerial > highest)
            highest = s.SensorSerial;
    }
    return highest;
}

int CLogger::HighestModBusAddress() const
{
    int highest = 0;
    for (INT_PTR i = 0; i < m_DesiredBusSensors.GetSize(); ++i) {
        const CSensorRecord& s = *m_DesiredBusSensors[i];
        if (s.SensorType == SENSOR_MODBUS && s.ModBusAddress > highest)
            highest = s.ModBusAddress;
    }
    return highest;
}
