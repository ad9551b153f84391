#include "logger/download/DataRows.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "model/Calibration.h"
#include "model/DeviceTypes.h"

namespace {

constexpr const char kNan[] = "NAN";
constexpr double kBadReading = 99999.0; ///< raw frequency cell of a negative vibrating-wire reading

bool IsZelk(int type)
{
    return type == DEVICE_ZELK_G || type == DEVICE_ZELK_C;
}

// Loggers that deliver thermistor readings as resistances in ohms; the others send degrees C.
bool ThermistorInOhms(int type)
{
    return type == DEVICE_VQ3520 || type == DEVICE_VQ3460 || type == DEVICE_VQ3170B || type == DEVICE_VQ3520B ||
           type == DEVICE_VQ5280 || type == DEVICE_VQ3810;
}

double Value(const CMemoryRecord& r, int i)
{
    return (i >= 0 && i < MEMORY_RECORD_VALUES) ? static_cast<double>(r.m_fValues[i]) : 0.0;
}

bool Valid(const CMemoryRecord& r, int i)
{
    return i < 0 || i >= MEMORY_RECORD_CHANNELS || r.m_bValid[i] != 0;
}

double ToFahrenheit(const CRowContext& ctx, double celsius)
{
    return ctx.fahrenheit ? celsius * 1.8 + 32.0 : celsius;
}

// The channel at overall position c: its sensor, its list and its position p in that list.
struct Channel {
    const CSensorRecord* sensor = nullptr;
    CSensorSpan list;
    int p = 0;
};

Channel ChannelAt(const CRowContext& ctx, int c)
{
    Channel ch;
    if (c < ctx.sensors.Size()) {
        ch.list = ctx.sensors;
        ch.p = c;
    } else {
        ch.list = ctx.busSensors;
        ch.p = c - ctx.sensors.Size();
    }
    ch.sensor = ch.list.At(ch.p);
    return ch;
}

// Temperature of the thermistor linked to a channel, degrees C; 25.0 without a link inside the channel's own list.
double LinkedTemperature(const CRowContext& ctx, const CMemoryRecord& r, const Channel& ch)
{
    const int linked = ch.sensor->LinkedChannel;
    const CSensorRecord* therm = ch.list.At(linked);
    if (!therm || !ctx.thermistor) {
        return 25.0;
    }
    ctx.thermistor->m_nType = therm->ThermType;
    return ctx.thermistor->OhmsToCelsius(Value(r, linked));
}

bool Outside(double v, double low, double high)
{
    return !std::isfinite(v) || v > high || v < low;
}

void AddTo(double* sums, int* skipped, int group, double v)
{
    if (group < 0 || group >= LOAD_CELL_GROUPS) {
        return;
    }
    if (std::isfinite(v)) {
        sums[group] += v;
    } else {
        ++skipped[group];
    }
}

void AddGauge(CLoadCellSums* sums, int group, double v)
{
    if (sums) {
        AddTo(sums->a, sums->skippedA, group, v);
    }
}

void AddThermistor(CLoadCellSums* sums, int group, double v)
{
    if (sums) {
        AddTo(sums->t, sums->skippedT, group, v);
    }
}

// The average of a load cell's channels, those that were not numbers left out; an empty cell without channels.
void AppendAverage(std::string& out, double sum, int count, int skipped, int decimals)
{
    if (count <= 0) {
        return;
    }
    const int used = count - skipped;
    if (used <= 0) {
        out += kNan;
        return;
    }
    AppendFixed(out, sum / used, decimals);
}

// Acoustic counts per hour of the logging interval.
void AppendRate(const CRowContext& ctx, double v, std::string& out)
{
    if (!std::isfinite(v) || v > 999999999.0 || v < -999999999.0) {
        out += kNan;
        return;
    }
    const long long n = static_cast<long long>(v);
    if (n < static_cast<long long>(ctx.countThreshold)) {
        out += '0';
        return;
    }
    if (ctx.intervalSeconds <= 0) {
        out += kNan;
        return;
    }
    // In 64 bits, so a large count gives its true rate rather than a wrapped one.
    AppendInt(out, n * 3600 / ctx.intervalSeconds);
}

void AppendTemperatureCell(const CRowContext& ctx, double v, std::string& out)
{
    if (Outside(v, -80.0, 150.0)) {
        out += kNan;
    } else {
        AppendFixed(out, ToFahrenheit(ctx, v), 2);
    }
}

} // namespace

void AppendFixed(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value)) {
        out += kNan;
        return;
    }
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr);
}

void AppendInt(std::string& out, long long value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

namespace {

int Saturate(double value)
{
    if (value >= 2147483647.0) {
        return INT_MAX;
    }
    if (value <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

void AppendHex(std::string& out, DWORD value, int minDigits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char text[8];
    int n = 0;
    do {
        text[n++] = kDigits[value & 15];
        value >>= 4;
    } while (value != 0);
    while (n < minDigits) {
        text[n++] = '0';
    }
    while (n > 0) {
        out += text[--n];
    }
}

} // namespace

void AppendTruncatedInt(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += kNan;
        return;
    }
    AppendInt(out, Saturate(value));
}

void AppendTruncatedHex(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += kNan;
        return;
    }
    AppendHex(out, static_cast<DWORD>(Saturate(value)), 1);
}

void AppendBlockACell(const CRowContext& ctx, const CMemoryRecord& r, int c, RowLayout layout, std::string& out,
                      CLoadCellSums* sums)
{
    if (c >= ctx.countedTotal) {
        AppendTruncatedHex(out, Value(r, c));
        return;
    }
    const Channel ch = ChannelAt(ctx, c);
    if (!ch.sensor) {
        out += kNan;
        return;
    }
    const CSensorRecord& s = *ch.sensor;
    const CCalibrationRecord& cal = s.m_Calibration;
    const int kind = s.SensorType;
    const bool toa5 = layout == RowLayout::Toa5;
    const bool atOverall = kind == SENSOR_BUS_TILT_A || kind == SENSOR_BUS_TILT_B || kind == SENSOR_BUS_TILT_TEMP ||
                           (toa5 && (kind == SENSOR_BUS_THERM_ARRAY || kind == SENSOR_BUS_CUSTOM));
    const double v = Value(r, atOverall ? c : ch.p);
    const bool eng = cal.EnableEng != 0;
    const int group = s.LCtag;
    const float factor = ctx.customFactor;

    switch (kind) {
    case SENSOR_VW: {
        const bool hertz = ctx.linearCalOnly == 0;
        if (Outside(v, 100.0, HUGE_VAL)) {
            out += kNan;
            AddGauge(sums, group, (hertz && v >= 0.0) ? std::sqrt(v * 1000.0) : v);
            return;
        }
        double shown;
        if (eng) {
            double t = 25.0;
            if (cal.EnableTemp || hertz) {
                t = LinkedTemperature(ctx, r, ch);
            }
            shown = hertz ? CCalibration::CalibrateVWFrequency(cal, v, t, factor)
                          : CCalibration::CalibrateVW(cal, v, t, factor);
            AppendFixed(out, shown, 6);
        } else {
            shown = hertz ? std::sqrt(v * 1000.0) : v;
            AppendFixed(out, shown, 2);
        }
        AddGauge(sums, group, shown);
        return;
    }
    case SENSOR_FIXED_VALUE:
        AppendFixed(out, s.DefaultValue, 2);
        AddGauge(sums, group, s.DefaultValue);
        return;
    case SENSOR_THERMISTOR: {
        double celsius = v;
        if (ThermistorInOhms(ctx.deviceType) && ctx.thermistor) {
            ctx.thermistor->m_nType = s.ThermType;
            celsius = ctx.thermistor->OhmsToCelsius(v);
        }
        if (Outside(celsius, -80.0, 150.0)) {
            out += kNan;
            AddThermistor(sums, group, celsius);
            return;
        }
        const double shown = ToFahrenheit(ctx, celsius);
        AppendFixed(out, shown, 2);
        AddThermistor(sums, group, shown);
        return;
    }
    case SENSOR_TILT:
        if (s.TiltCalValid) {
            if (Outside(v, -1.0, 1.0)) {
                out += kNan;
            } else if (eng) {
                AppendFixed(out, CCalibration::CalibrateZeroBased(cal, v, factor), 3);
            } else {
                AppendFixed(out, v, 6);
            }
        } else {
            // The CSV file tests the scaled reading against the range, the TOA5 file the reading itself.
            const double w = static_cast<double>(static_cast<float>(v) * ctx.channelScale);
            if (Outside(toa5 ? v : w, -5.0, 5.0)) {
                out += kNan;
            } else {
                AppendFixed(out, w, 6);
            }
        }
        return;
    case SENSOR_LP_ZELK:
    case SENSOR_LP_VQ3930:
    case SENSOR_STRAIN: {
        const double low = kind == SENSOR_LP_ZELK ? -10.0 : kind == SENSOR_LP_VQ3930 ? 0.0 : -10.0;
        const double high = kind == SENSOR_LP_ZELK ? 200.0 : kind == SENSOR_LP_VQ3930 ? 110.0 : 10.0;
        if (Outside(v, low, high)) {
            out += kNan;
        } else if (eng) {
            AppendFixed(out, CCalibration::CalibrateLinear(cal, v, factor), 3);
        } else {
            AppendFixed(out, v, 6);
        }
        return;
    }
    case SENSOR_CURRENT_LOOP:
        if (Outside(v, 0.0, 30.0)) {
            out += kNan;
        } else if (eng) {
            const double t = cal.EnableTemp ? LinkedTemperature(ctx, r, ch) : 25.0;
            AppendFixed(out, CCalibration::CalibrateLinearTemp(cal, v, t, factor), 3);
        } else {
            AppendFixed(out, v, 6);
        }
        return;
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        if (Outside(v, -1.0, 1.0)) {
            out += kNan;
        } else if (eng) {
            AppendFixed(out, CCalibration::CalibrateZeroBased(cal, v, factor), 3);
        } else {
            AppendFixed(out, v, 6);
        }
        return;
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_BUS_THERM_ARRAY:
        AppendTemperatureCell(ctx, v, out);
        return;
    case SENSOR_BUS_PRESSURE:
        if (eng) {
            AppendFixed(out, CCalibration::CalibrateVW(cal, v, 25.0, factor), 6);
        } else {
            AppendFixed(out, v, 2);
        }
        return;
    case SENSOR_BUS_CUSTOM:
        if (!toa5 && s.CustomSensorParentType == SENSOR_MODBUS) {
            AppendFixed(out, eng ? CCalibration::CalibrateVW(cal, v, 25.0, factor) : v, 6);
        } else {
            AppendTemperatureCell(ctx, v, out);
        }
        return;
    case SENSOR_MODBUS:
        AppendFixed(out, (!toa5 && eng) ? CCalibration::CalibrateVW(cal, v, 25.0, factor) : v, 6);
        return;
    case SENSOR_COUNT:
        if (!toa5) {
            AppendRate(ctx, v, out);
        } else if (Outside(v, -100.0, 100.0)) {
            out += kNan;
        } else {
            AppendFixed(out, v, 6);
        }
        return;
    default:
        if (toa5) {
            AppendFixed(out, v, 6);
        } else {
            AppendTruncatedInt(out, v);
        }
        return;
    }
}

void AppendBlockBCell(const CRowContext& ctx, const CMemoryRecord& r, int c, RowLayout layout, std::string& out)
{
    const Channel ch = ChannelAt(ctx, c);
    double raw = Value(r, c);
    const int kind = ch.sensor ? ch.sensor->SensorType : -1;
    if (ch.sensor && c < ctx.countedTotal) {
        if (kind == SENSOR_TILT && !ch.sensor->TiltCalValid) {
            raw = static_cast<double>(static_cast<float>(raw) * ctx.channelScale);
        } else if (kind == SENSOR_CURRENT_LOOP && !Valid(r, c)) {
            raw = raw * -1.0;
        } else if (kind == SENSOR_VW && ctx.linearCalOnly == 0) {
            raw = raw >= 0.0 ? std::sqrt(raw * 1000.0) : kBadReading;
        }
    }
    if (kind == SENSOR_COUNT && layout == RowLayout::Csv) {
        AppendTruncatedInt(out, raw);
    } else {
        AppendFixed(out, raw, 6);
    }
}

void FormatDataRow(const CRowContext& ctx, const CMemoryRecord& r, int recordNumber, RowLayout layout,
                   std::string& out)
{
    const bool toa5 = layout == RowLayout::Toa5;
    const int n = ctx.Channels();
    if (toa5) {
        out += '"';
    }
    for (int i = 0; i < r.m_strTimestamp.GetLength(); ++i) {
        out += static_cast<char>(r.m_strTimestamp.GetAt(i) & 0xFF);
    }
    out += toa5 ? "\"," : ",";
    AppendInt(out, recordNumber);
    out += ',';
    AppendFixed(out, r.m_fBattery, 2);

    CLoadCellSums sums;
    for (int c = 0; c < n; ++c) {
        out += ',';
        AppendBlockACell(ctx, r, c, layout, out, &sums);
    }
    out += ',';
    if (!toa5) {
        const int groups = ctx.loadCells < LOAD_CELL_GROUPS ? ctx.loadCells : LOAD_CELL_GROUPS;
        for (int g = 0; g < groups; ++g) {
            out += ',';
            AppendAverage(out, sums.a[g], ctx.loadCellCount[g], sums.skippedA[g], ctx.loadCellDecimals[g]);
            out += ',';
            AppendAverage(out, sums.t[g], ctx.loadCellThermCount[g], sums.skippedT[g], 1);
        }
    }
    out += ",,";
    for (int c = 0; c < n; ++c) {
        out += ',';
        AppendBlockBCell(ctx, r, c, layout, out);
    }
    if (toa5) {
        return;
    }
    out += ',';
    if (!IsZelk(ctx.deviceType) || ctx.hardwareLevel >= 2) {
        AppendFixed(out, r.m_fLoggerTemp, 2);
    }
    out += ',';
    AppendInt(out, r.m_bReset);
    out += ',';
    AppendInt(out, r.m_bUsb);
    out += ',';
    AppendInt(out, r.m_nRssi);
    out += ',';
    AppendHex(out, r.m_nStatus, 3);
}
