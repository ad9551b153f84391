/*
 * Turns one decoded memory record into one line of text for the CSV or TOA5 file. FormatDataRow
 * drives the work: it writes the time stamp, record number and battery, then walks the channels
 * twice, first for the converted cells and then for the raw ones. The first walk also fills the
 * load-cell sums, so it has to finish before the CSV averages are written between the two blocks.
 * Each cell is appended to the same string, and numbers end in the fixed-point, integer or
 * hexadecimal writers. The thermistor in the context is shared by the conversions, so its type is
 * set immediately before every use.
 */
#include "logger/download/DataRows.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "model/Calibration.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"

namespace {

constexpr const char kNan[] = "NAN";
constexpr double kBadReading = 99999.0; ///< raw frequency cell of a negative vibrating-wire reading

double Value(const CMemoryRecord& r, int i)
{
    // An index outside the record reads as 0.0, so a channel list longer than the record still
    // gives a cell for every column.
    return (i >= 0 && i < MEMORY_RECORD_VALUES) ? static_cast<double>(r.m_fValues[i]) : 0.0;
}

bool Valid(const CMemoryRecord& r, int i)
{
    // Positions without a flag count as valid; only a stored zero marks a reading as invalid.
    return i < 0 || i >= MEMORY_RECORD_CHANNELS || r.m_bValid[i] != 0;
}

double ToFahrenheit(const CRowContext& ctx, double celsius)
{
    return ctx.fahrenheit ? celsius * 1.8 + 32.0 : celsius;
}

// The channel at overall position c: its sensor, its list and its position p in that list.
struct Channel {
    // Can be null, so both block writers test it before they use the sensor.
    const CSensorRecord* sensor = nullptr;
    CSensorSpan list;
    int p = 0;
};

Channel ChannelAt(const CRowContext& ctx, int c)
{
    Channel ch;
    // The bus sensors follow the first list without a gap: with 8 sensors in the first list, c =
    // 10 is position 2 of the bus list.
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
    // The same thermistor object serves sensors of different types, so a type left from an earlier
    // channel would give a wrong temperature.
    ctx.thermistor->m_nType = therm->ThermType;
    return ctx.thermistor->OhmsToCelsius(Value(r, linked));
}

bool Outside(double v, double low, double high)
{
    // NaN compares false with both limits and would pass as in range without the isfinite test.
    // The limits themselves count as inside.
    return !std::isfinite(v) || v > high || v < low;
}

void AddTo(double* sums, int* skipped, int group, double v)
{
    // A tag outside the group tables belongs to no load cell; the test also keeps the array
    // accesses below in bounds.
    if (group < 0 || group >= LOAD_CELL_GROUPS) {
        return;
    }
    // A single NaN added here would turn the whole group's sum into NaN, so it is counted instead
    // and taken off the divisor later.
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
    // With 4 channels, 1 skipped and a sum of 30, the average is 30 / 3 = 10. When all were
    // skipped the cell is NAN, which also avoids a division by zero.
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
    // The limits keep the cast to an integer defined and the later product with 3600 far inside 64
    // bits.
    if (!std::isfinite(v) || v > 999999999.0 || v < -999999999.0) {
        out += kNan;
        return;
    }
    const long long n = static_cast<long long>(v);
    // The threshold is unsigned, so a negative count is below it even when it is 0, and shows 0.
    if (n < static_cast<long long>(ctx.countThreshold)) {
        out += '0';
        return;
    }
    // The row context carries 0 when no interval applies, which must not reach the division. The
    // product is formed first to keep precision: 5 counts in 7200 s give 18000 / 7200 = 2, while
    // 3600 / 7200 alone would already be 0.
    if (ctx.intervalSeconds <= 0) {
        out += kNan;
        return;
    }
    // In 64 bits, so a large count gives its true rate rather than a wrapped one.
    AppendInt(out, n * 3600 / ctx.intervalSeconds);
}

// The cell of a reading with a plausible range: "NAN" outside it; with the conversion on the calibrated value with
// three decimals, else the reading with six.
template <class CALIBRATE>
void AppendRangedCell(std::string& out, double v, double low, double high, bool eng, CALIBRATE calibrate)
{
    // The range applies to the reading before calibration, and calibrate is called only for a
    // reading that passed it.
    if (Outside(v, low, high)) {
        out += kNan;
    } else if (eng) {
        AppendFixed(out, calibrate(), 3);
    } else {
        AppendFixed(out, v, 6);
    }
}

void AppendTemperatureCell(const CRowContext& ctx, double v, std::string& out)
{
    // The limits are in degrees C, so the test comes before the conversion to Fahrenheit.
    if (Outside(v, -80.0, 150.0)) {
        out += kNan;
    } else {
        AppendFixed(out, ToFahrenheit(ctx, v), 2);
    }
}

} // namespace

namespace {

// Indexed by the number of decimals, 0 to 8; AppendFixed checks that range before anything here is
// reached.
constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// value × 10^decimals rounded to the nearest integer, ties to even, computed exactly from the binary value (as the C
// library's "%.*f" rounds); false when the result would not fit 63 bits.
bool ScaledExact(double magnitude, int decimals, uint64_t* result)
{
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // The sign bit is masked off here, and the caller passes an absolute, finite value, so the
    // exponent field is never the one of infinity or NaN.
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
    if (biased == 0) {
        *result = 0; // subnormal: far below half a unit of the last decimal
        return true;
    }
    // A normal number's leading 1 bit is not stored and has to be put back.
    mantissa |= 1ull << 52;
    const int shift = 1075 - biased; // magnitude = mantissa / 2^shift
    // The mantissa is below 2^53 and the power below 2^27, so the product stays under 2^80 and is
    // exact in 128 bits.
    const unsigned __int128 n = static_cast<unsigned __int128>(mantissa) * kPow10[decimals];
    if (shift <= 0) {
        // The mantissa is at least 2^52, so a left shift of 11 or more reaches 2^63 even without
        // decimals. Up to 10, the shifted product still fits 128 bits.
        if (-shift > 10) {
            return false;
        }
        const unsigned __int128 q = n << -shift;
        if (q >> 63) {
            return false;
        }
        *result = static_cast<uint64_t>(q);
        return true;
    }
    // The product is below 2^80 and half a unit is at least 2^126 here, so the result rounds to 0.
    // Returning now also avoids a shift by 128 or more, which is undefined.
    if (shift >= 127) {
        *result = 0;
        return true;
    }
    unsigned __int128 q = n >> shift;
    const unsigned __int128 rest = n - (q << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    // 2.5 without decimals has shift 51, quotient 2 and a remainder of exactly half; 2 is even, so
    // it stays 2. 3.5 has the odd quotient 3 and becomes 4.
    if (rest > half || (rest == half && (q & 1))) {
        ++q;
    }
    if (q >> 63) {
        return false;
    }
    *result = static_cast<uint64_t>(q);
    return true;
}

// Writes the decimal digits of v backwards from end, two at a time; returns the first digit.
char* Digits(char* end, uint64_t v, int minDigits)
{
    // The two digits of a number n below 100 start at index 2 * n, so one division yields two
    // characters.
    static const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                 "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                 "8081828384858687888990919293949596979899";
    char* p = end;
    // Wide divisions run only until the rest fits 32 bits; the loop below takes over from there.
    while (v > 0xFFFFFFFFull) {
        const unsigned pair = static_cast<unsigned>(v % 100);
        v /= 100;
        *--p = kPairs[2 * pair + 1];
        *--p = kPairs[2 * pair];
    }
    uint32_t w = static_cast<uint32_t>(v); // most cells: 32-bit divisions are cheaper
    while (w >= 100) {
        const unsigned pair = w % 100;
        w /= 100;
        *--p = kPairs[2 * pair + 1];
        *--p = kPairs[2 * pair];
    }
    v = w;
    // One or two digits are left. A value of 0 takes the else branch and still writes a "0".
    if (v >= 10) {
        *--p = kPairs[2 * v + 1];
        *--p = kPairs[2 * v];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    // Restores the leading zeros of a decimal part: 5 with three decimals becomes "005", without
    // which 1.005 would read 1.5.
    while (end - p < minDigits) {
        *--p = '0';
    }
    return p;
}

struct SplitValue {
    uint64_t whole;
    uint64_t fraction;
};

template <int D> SplitValue SplitBy(uint64_t scaled)
{
    const uint64_t whole = scaled / kPow10[D];
    // The remainder comes from a multiplication and a subtraction, which saves a second division.
    return {whole, scaled - whole * kPow10[D]};
}

// The whole and the decimal part of value x 10^decimals (decimals 0 to 8). Each divisor is a constant, which the
// compiler turns into a multiplication: a division by a number known only at run time costs far more, and every cell
// of a row makes one.
SplitValue SplitAtPoint(uint64_t scaled, int decimals)
{
    // The entry at index D must be SplitBy<D>; there is no bounds check, so decimals has to be 0
    // to 8.
    static constexpr SplitValue (*kSplits[])(uint64_t) = {SplitBy<0>, SplitBy<1>, SplitBy<2>, SplitBy<3>, SplitBy<4>,
                                                          SplitBy<5>, SplitBy<6>, SplitBy<7>, SplitBy<8>};
    return kSplits[decimals](scaled);
}

} // namespace

void AppendFixed(std::string& out, double value, int decimals)
{
    if (!std::isfinite(value)) {
        out += kNan;
        return;
    }
    uint64_t scaled = 0;
    // Values too large for the scaled integer, or a number of decimals outside the table, fall
    // through to the library conversion below.
    if (decimals >= 0 && decimals <= 8 && ScaledExact(std::fabs(value), decimals, &scaled)) {
        // Every row has dozens of these cells: digits by hand, the same text as "%.<decimals>f".
        char text[40];
        char* end = text + sizeof text;
        char* p = end;
        const SplitValue parts = SplitAtPoint(scaled, decimals);
        // The text grows from its end towards its start, so the decimals go in first, then the
        // point, the whole part and the sign. 12.5 with two decimals is scaled to 1250 and split
        // into 12 and 50.
        if (decimals > 0) {
            p = Digits(end, parts.fraction, decimals);
            *--p = '.';
        }
        p = Digits(p, parts.whole, 1);
        // The sign bit is tested rather than value < 0, so a negative zero keeps its sign, and
        // -0.001 with two decimals gives "-0.00" as printf does.
        if (std::signbit(value)) {
            *--p = '-';
        }
        out.append(p, static_cast<size_t>(end - p)); // a count, not a range: the plain copy, no aliasing checks
        return;
    }
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, static_cast<size_t>(result.ptr - text));
}

void AppendInt(std::string& out, long long value)
{
    // The longest 64-bit value takes 20 characters with its sign.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<size_t>(result.ptr - text));
}

namespace {

int Saturate(double value)
{
    // Converting a double outside the int range is undefined, so both ends are caught before the
    // cast. NaN would pass both tests; callers must rule it out first.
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
    // The digits come out lowest first and are written in reverse below. The loop runs at least
    // once, so 0 gives "0"; 0x2A with three digits gives "02A". minDigits must not exceed the 8
    // characters of the buffer.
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
    // A negative value shows its two's complement bits: -1.0 gives FFFFFFFF.
    AppendHex(out, static_cast<DWORD>(Saturate(value)), 1);
}

void AppendBlockACell(const CRowContext& ctx, const CMemoryRecord& r, int c, RowLayout layout, std::string& out,
                      CLoadCellSums* sums)
{
    // Positions from the counted total on are written as hexadecimal whatever sensor they have,
    // and add nothing to a load cell.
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
    // The position in the sensor's own list and the overall position agree throughout the first
    // list, so this choice matters only for bus sensors.
    const bool atOverall = kind == SENSOR_BUS_TILT_A || kind == SENSOR_BUS_TILT_B || kind == SENSOR_BUS_TILT_TEMP ||
                           (toa5 && (kind == SENSOR_BUS_THERM_ARRAY || kind == SENSOR_BUS_CUSTOM));
    const double v = Value(r, atOverall ? c : ch.p);
    const bool eng = cal.EnableEng != 0;
    const int group = s.LCtag;
    const float factor = ctx.customFactor;
    // Calibration is wrapped in lambdas so that it runs only in the branches that show a
    // calibrated value.
    const auto zeroBased = [&] { return CCalibration::CalibrateZeroBased(cal, v, factor); };
    const auto linear = [&] { return CCalibration::CalibrateLinear(cal, v, factor); };

    switch (kind) {
    case SENSOR_VW: {
        const bool hertz = ctx.linearCalOnly == 0;
        // The upper limit is infinite, so only the lower one rejects finite readings. The load
        // cell still receives the reading, in hertz where a root exists; a negative one goes in
        // unchanged because its root would be NaN.
        if (Outside(v, 100.0, HUGE_VAL)) {
            out += kNan;
            AddGauge(sums, group, (hertz && v >= 0.0) ? std::sqrt(v * 1000.0) : v);
            return;
        }
        double shown;
        if (eng) {
            double t = 25.0;
            // The linked thermistor is consulted when the calibration asks for a temperature, and
            // always for the frequency calibration; otherwise 25 degrees stands in.
            if (cal.EnableTemp || hertz) {
                t = LinkedTemperature(ctx, r, ch);
            }
            shown = hertz ? CCalibration::CalibrateVWFrequency(cal, v, t, factor)
                          : CCalibration::CalibrateVW(cal, v, t, factor);
            AppendFixed(out, shown, 6);
        } else {
            // A reading of 9000 becomes the root of 9,000,000, which is 3000 Hz.
            shown = hertz ? std::sqrt(v * 1000.0) : v;
            AppendFixed(out, shown, 2);
        }
        AddGauge(sums, group, shown);
        return;
    }
    // The cell comes from the sensor record; the memory record's reading is not used.
    case SENSOR_FIXED_VALUE:
        AppendFixed(out, s.DefaultValue, 2);
        AddGauge(sums, group, s.DefaultValue);
        return;
    case SENSOR_THERMISTOR: {
        double celsius = v;
        // Some loggers record thermistors as resistances in ohms, the others in degrees C.
        if (LoggerModel(ctx.deviceType).thermistorOhmsInRecords && ctx.thermistor) {
            ctx.thermistor->m_nType = s.ThermType;
            celsius = ctx.thermistor->OhmsToCelsius(v);
        }
        if (Outside(celsius, -80.0, 150.0)) {
            out += kNan;
            AddThermistor(sums, group, celsius);
            return;
        }
        // The sum takes the value as displayed, so an in-range channel enters the average in the
        // unit of its own cell.
        const double shown = ToFahrenheit(ctx, celsius);
        AppendFixed(out, shown, 2);
        AddThermistor(sums, group, shown);
        return;
    }
    case SENSOR_TILT:
        if (s.TiltCalValid) {
            AppendRangedCell(out, v, -1.0, 1.0, eng, zeroBased);
        } else {
            // The CSV file tests the scaled reading against the range, the TOA5 file the reading itself.
            const double w = static_cast<double>(static_cast<float>(v) * ctx.channelScale);
            // With a reading of 4 and a scale of 2 the scaled value is 8: the CSV cell is NAN, the
            // TOA5 cell 8.000000.
            if (Outside(toa5 ? v : w, -5.0, 5.0)) {
                out += kNan;
            } else {
                AppendFixed(out, w, 6);
            }
        }
        return;
    case SENSOR_LP_ZELK:
        AppendRangedCell(out, v, -10.0, 200.0, eng, linear);
        return;
    case SENSOR_LP_VQ3930:
        AppendRangedCell(out, v, 0.0, 110.0, eng, linear);
        return;
    case SENSOR_STRAIN:
        AppendRangedCell(out, v, -10.0, 10.0, eng, linear);
        return;
    case SENSOR_CURRENT_LOOP:
        // The temperature lookup sits inside the lambda, so the thermistor is touched only for an
        // in-range reading that is being converted.
        AppendRangedCell(out, v, 0.0, 30.0, eng, [&] {
            const double t = cal.EnableTemp ? LinkedTemperature(ctx, r, ch) : 25.0;
            return CCalibration::CalibrateLinearTemp(cal, v, t, factor);
        });
        return;
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        AppendRangedCell(out, v, -1.0, 1.0, eng, zeroBased);
        return;
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_BUS_THERM_ARRAY:
        AppendTemperatureCell(ctx, v, out);
        return;
    case SENSOR_BUS_PRESSURE:
        // No plausible range applies here; only a value that is not finite turns into NAN, inside
        // AppendFixed. The compensation temperature is fixed at 25 degrees.
        if (eng) {
            AppendFixed(out, CCalibration::CalibrateVW(cal, v, 25.0, factor), 6);
        } else {
            AppendFixed(out, v, 2);
        }
        return;
    case SENSOR_BUS_CUSTOM:
        // In the CSV layout a custom sensor below a Modbus parent is a plain number; otherwise it
        // is treated as a temperature, with that range and unit.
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
        // The CSV layout shows a rate per hour, the TOA5 layout the reading itself within its own
        // limits.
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
    // Only counted channels with a sensor are adjusted; the others keep the stored value. No
    // calibration is applied in this block.
    if (ch.sensor && c < ctx.countedTotal) {
        if (kind == SENSOR_TILT && !ch.sensor->TiltCalValid) {
            raw = static_cast<double>(static_cast<float>(raw) * ctx.channelScale);
        } else if (kind == SENSOR_CURRENT_LOOP && !Valid(r, c)) {
            // A reading marked invalid keeps its size but changes sign: 12.5 is written as
            // -12.500000.
            raw = raw * -1.0;
        } else if (kind == SENSOR_VW && ctx.linearCalOnly == 0) {
            // The root of a negative number would be NaN, so a fixed marker value goes into the
            // cell instead.
            raw = raw >= 0.0 ? std::sqrt(raw * 1000.0) : kBadReading;
        }
    }
    if (kind == SENSOR_COUNT && layout == RowLayout::Csv) {
        AppendTruncatedInt(out, raw);
    } else {
        AppendFixed(out, raw, 6);
    }
}

void FormatDataRow(const CRowContext& ctx, const CMemoryRecord& r, int recordNumber, RowLayout layout, std::string& out)
{
    const bool toa5 = layout == RowLayout::Toa5;
    const int n = ctx.Channels();
    if (toa5) {
        out += '"';
    }
    for (wchar_t ch : r.m_strTimestamp.Std()) {
        out += platform::NarrowChar(ch);
    }
    out += toa5 ? "\"," : ",";
    AppendInt(out, recordNumber);
    out += ',';
    AppendFixed(out, r.m_fBattery, 2);

    // Starts at zero for each row, so nothing carries over from the record before.
    CLoadCellSums sums;
    for (int c = 0; c < n; ++c) {
        out += ',';
        AppendBlockACell(ctx, r, c, layout, out, &sums);
    }
    // This comma, the two after the averages and the one before the first raw cell make the three
    // empty TOA5 cells.
    out += ',';
    if (!toa5) {
        // The clamp keeps the index inside the per-group arrays should the context hold a larger
        // count.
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
    // When the temperature is not shown its commas remain, so the later columns keep their places.
    if (!LoggerModel(ctx.deviceType).zelk || ctx.hardwareLevel >= 2) {
        AppendFixed(out, r.m_fLoggerTemp, 2);
    }
    out += ',';
    AppendInt(out, r.m_bReset);
    out += ',';
    AppendInt(out, r.m_bUsb);
    out += ',';
    AppendInt(out, r.m_nRssi);
    out += ',';
    // At least three digits: a status of 5 is written as 005.
    AppendHex(out, r.m_nStatus, 3);
}
