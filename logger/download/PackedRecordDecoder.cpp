/*
 * Unpacks a logger's memory record into a CMemoryRecord: an eight-byte header gives time, battery,
 * temperature and flags, then a loop produces the channel values. For each channel DecodeRecord
 * loads gains, calibration and bus kind into members, and DecodeValue picks the conversion from
 * the third byte and reads those members. A 0x8A value leaves the size of a run in m_nMultiCount,
 * which the next pass of the loop consumes through DecodeMultiValue. This state passes between
 * calls, so one instance can decode only one record at a time. The calendar methods change no
 * members and convert between dates and seconds since the start of 2000.
 */
#include "logger/download/PackedRecordDecoder.h"

#include <cmath>
#include <cstring>

#include "logger/download/RecordCursor.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"

namespace {

constexpr int kSecondsPerDay = 86400;
// 365 days of 86400 seconds; the leap year below has 366.
constexpr int kCommonYear = 31536000;
constexpr int kLeapYear = 31622400;
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr int kHeaderBytes = 8;      ///< time stamp, flags and codes before the first channel value
constexpr int kValueBytes = 3;       ///< one channel value
constexpr int kMultiHeaderBytes = 6; ///< a type 0x8A value
constexpr int kMultiValueBytes = 4;  ///< one value of a multi-value run

int DaysIn(int monthIndex, bool leap)
{
    return (monthIndex == 1 && leap) ? 29 : kDaysInMonth[monthIndex];
}

float FloatFromBits(DWORD bits)
{
    // Copying the bytes reinterprets the bit pattern without a pointer cast, which would break the
    // aliasing rules.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int Raw16(const BYTE* p)
{
    // The cast to short carries the sign into the int: bytes 18 FC form 0xFC18, which becomes
    // -1000.
    return static_cast<short>(static_cast<WORD>(p[0] | (p[1] << 8)));
}

DWORD Raw20(const BYTE* p)
{
    // Only the low four bits of the third byte belong to the number; its high four bits are part
    // of the type that DecodeValue tests.
    return (static_cast<DWORD>(p[2] & 0x0F) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[0];
}

int Signed20(DWORD raw20)
{
    // Bit 19 is the sign, so 0xFFFFF becomes 1048575 - 1048576 = -1.
    return (raw20 & 0x80000) ? static_cast<int>(raw20) - 0x100000 : static_cast<int>(raw20);
}

// A 20-bit float: sign, e exponent bits, 19 - e mantissa bits; all-ones magnitudes are the infinities.
float ShortFloat(DWORD raw20, int expBits)
{
    if (raw20 == 0x7FFFF) {
        return INFINITY;
    }
    if (raw20 == 0xFFFFF) {
        return -INFINITY;
    }
    const int mantBits = 19 - expBits;
    const DWORD sign = (raw20 >> 19) & 1;
    const DWORD e = (raw20 >> mantBits) & ((1u << expBits) - 1);
    const DWORD mant = raw20 & ((1u << mantBits) - 1);
    // Moves the short exponent to the bias of a 32-bit float. With 3 exponent bits the base is 128
    // - 4 = 124, so raw 0x38000 has e = 3, a biased exponent of 127 and half a mantissa, which
    // gives 1.5.
    const DWORD biased = (128u - (1u << (expBits - 1))) + e;
    return FloatFromBits((sign << 31) | (biased << 23) | (mant << (4 + expBits)));
}

// Every field of a record to zero (its time stamp is set by the decoder): nothing of a previous record remains.
void Clear(CMemoryRecord& r)
{
    std::memset(r.m_fValues, 0, sizeof r.m_fValues);
    std::memset(r.m_bValid, 0, sizeof r.m_bValid);
    r.m_fBattery = 0.0f;
    r.m_bReset = 0;
    r.m_fLoggerTemp = 0.0f;
    r.m_bUsb = 0;
    r.m_nStatus = 0;
    r.m_nRssi = 0;
}

} // namespace

CPackedRecordDecoder::CPackedRecordDecoder() = default;
CPackedRecordDecoder::~CPackedRecordDecoder() = default;

// ---- Calendar ---------------------------------------------------------------------------------------------------

int CPackedRecordDecoder::SecondsInYear(const LoggerDateTime* p) const
{
    const LoggerDateTime& d = p ? *p : m_dtStored;
    // The year counts from 2000, so a plain division by four finds the leap years of the logger
    // calendar, in which year 100 is one too.
    const bool leap = d.year % 4 == 0;
    int s = 0;
    // The limit of 12 keeps the table index in range when the month byte holds a larger number.
    for (int m = 1; m < d.month && m <= 12; ++m) {
        s += DaysIn(m - 1, leap) * kSecondsPerDay;
    }
    // Without this test day 0 would take a whole day off the sum.
    if (d.day > 1) {
        s += (d.day - 1) * kSecondsPerDay;
    }
    return s + d.hour * 3600 + d.minute * 60 + d.second;
}

DWORD CPackedRecordDecoder::DateTimeToSeconds(const LoggerDateTime* p) const
{
    const LoggerDateTime& d = p ? *p : m_dtStored;
    const int y = d.year;
    int s = SecondsInYear(&d) + y * kCommonYear + (y / 4) * kSecondsPerDay;
    // Year 0 is itself a leap year, so y / 4 misses one leap day unless y is a multiple of four.
    // Year 5 has two leap years before it (0 and 4): 5 / 4 gives 1 and this adds the other.
    if (y % 4 != 0) {
        s += kSecondsPerDay;
    }
    return static_cast<DWORD>(s);
}

void CPackedRecordDecoder::SecondsToDateTime(int seconds, LoggerDateTime* out) const
{
    if (!out) {
        return;
    }
    int rest = seconds < 0 ? 0 : seconds;
    int y = 0;
    // Takes off whole years until the rest lies inside one. The largest int ends in year 68, so
    // the result fits the BYTE.
    while (rest >= (y % 4 == 0 ? kLeapYear : kCommonYear)) {
        rest -= (y % 4 == 0 ? kLeapYear : kCommonYear);
        ++y;
    }
    out->year = static_cast<BYTE>(y);
    const bool leap = y % 4 == 0;
    out->month = 12;
    // The rest is now shorter than the year, so the loop stops in December at the latest. With 59
    // whole days left in a leap year, January takes 31 and the remaining 28 fit February, giving
    // day 29.
    for (int m = 0; m < 12; ++m) {
        const int length = DaysIn(m, leap) * kSecondsPerDay;
        if (rest < length) {
            out->month = static_cast<BYTE>(m + 1);
            break;
        }
        rest -= length;
    }
    out->day = static_cast<BYTE>(rest / kSecondsPerDay + 1);
    rest %= kSecondsPerDay;
    out->hour = static_cast<BYTE>(rest / 3600);
    out->minute = static_cast<BYTE>(rest % 3600 / 60);
    out->second = static_cast<BYTE>(rest % 60);
}

CString& CPackedRecordDecoder::FormatDateTime(CString& out, int style, const LoggerDateTime* p) const
{
    // A null date gives the fixed text here, unlike the other calendar methods, which fall back to
    // m_dtStored.
    if (!p || (style != 1 && style != 8)) {
        out = L"2000/01/01 0:0:0";
        return out;
    }
    // "20%.2d/%.2d/%.2d %.2d:%.2d:%.2d" (a comma between date and time in style 8), digits by hand and into the
    // string's own buffer: every record gets one, and a record decoded again keeps its buffer.
    char text[32];
    // The longest text has 25 characters: "20", six fields of up to three digits and five
    // separators. No terminator is written, since the length comes from q.
    char* q = text;
    const auto put = [&q](int v) { // as "%.2d": two digits at least
        if (v >= 100) {
            *q++ = static_cast<char>('0' + v / 100);
        }
        *q++ = static_cast<char>('0' + v / 10 % 10);
        *q++ = static_cast<char>('0' + v % 10);
    };
    *q++ = '2';
    *q++ = '0';
    put(p->year);
    *q++ = '/';
    put(p->month);
    *q++ = '/';
    put(p->day);
    *q++ = style == 1 ? ' ' : ',';
    put(p->hour);
    *q++ = ':';
    put(p->minute);
    *q++ = ':';
    put(p->second);
    const int length = static_cast<int>(q - text);
    wchar_t* w = out.GetBufferSetLength(length);
    for (int k = 0; k < length; ++k) {
        w[k] = static_cast<wchar_t>(text[k]);
    }
    out.ReleaseBuffer(length);
    return out;
}

int CPackedRecordDecoder::DayOfWeek(const LoggerDateTime* p) const
{
    const int days = static_cast<int>(DateTimeToSeconds(p) / kSecondsPerDay);
    // Day 0 was a Saturday, so remainder 0 becomes 7 and day 1 gives 1, a Sunday.
    const int d = days % 7;
    return d == 0 ? 7 : d;
}

DWORD CPackedRecordDecoder::ReadLE32(const BYTE* p)
{
    // Each byte is widened to DWORD before its shift; as an int, a top byte of 0x80 or more would
    // run into the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

CTime CPackedRecordDecoder::ToCTime(const LoggerDateTime* p) const
{
    const LoggerDateTime& d = p ? *p : m_dtStored;
    return CTime(2000 + d.year, d.month, d.day, d.hour, d.minute, d.second, -1);
}

void CPackedRecordDecoder::BuildDateTime(BYTE out[7]) const
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Both macros are fixed when this source file is compiled, so the date moves only when this
    // file is built again.
    const char* date = __DATE__; // "Mmm dd yyyy"
    const char* time = __TIME__; // "hh:mm:ss"
    int month = 1;
    for (int m = 0; m < 12; ++m) {
        if (std::strncmp(date, kMonths + 3 * m, 3) == 0) {
            month = m + 1;
        }
    }
    LoggerDateTime d;
    d.year = static_cast<BYTE>(std::atoi(date + 7) - 2000);
    d.month = static_cast<BYTE>(month);
    // A one-digit day is padded with a space, which atoi skips; in the time fields it stops at the
    // colon.
    d.day = static_cast<BYTE>(std::atoi(date + 4));
    d.hour = static_cast<BYTE>(std::atoi(time));
    d.minute = static_cast<BYTE>(std::atoi(time + 3));
    d.second = static_cast<BYTE>(std::atoi(time + 6));
    // This relies on LoggerDateTime being exactly six BYTE members in the order year to second.
    std::memcpy(out, &d, 6);
    out[6] = static_cast<BYTE>(DayOfWeek(&d));
}

// ---- Value decoders -----------------------------------------------------------------------------------------------

float CPackedRecordDecoder::DecodeValue(const BYTE* p)
{
    // Only the raw16 conversions below can set this flag again, so a negative 20-bit value leaves
    // it 0. DecodeRecord turns it into the channel's valid flag.
    m_bNegative = 0;
    const BYTE b2 = p[2];
    const auto raw16 = [this, p]() {
        const int v = Raw16(p);
        m_bNegative = v < 0 ? 1 : 0;
        return v;
    };
    // The third byte is part of the number here, giving 23 bits in hundredths: bytes A0 86 01 are
    // 100000, hence 1000.0.
    if (b2 <= 0x7F) {
        const DWORD v = (static_cast<DWORD>(b2) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[0];
        return static_cast<float>(static_cast<float>(v) / 100.0);
    }
    if (b2 >= 0xF0) {
        const int count = (p[1] << 8) | p[0];
        return static_cast<float>(m_thermistor.CountsToOhms(count));
    }
    // Dividing by 2^19 gives a fraction from -1.0 to just below 1.0; raw 0x40000 becomes 0.5.
    if ((b2 >= 0xE0 && b2 <= 0xEF) || (b2 >= 0xA0 && b2 <= 0xAF)) {
        return static_cast<float>(static_cast<float>(Signed20(Raw20(p))) / 524288.0);
    }
    if (b2 >= 0xB0 && b2 <= 0xBF) {
        return static_cast<float>(Signed20(Raw20(p)) * 16);
    }
    if (b2 >= 0x90 && b2 <= 0x9F) {
        // Bridge millivolts per volt: 5 V over 2^24 steps, divided by the converter gain, per 5 V excitation.
        float v = static_cast<float>(Signed20(Raw20(p)) * 16 * 2.9802325e-7);
        v = v / static_cast<float>(static_cast<BYTE>(m_fAdcGain));
        v = static_cast<float>(static_cast<double>(v) / 5.0 * 1000.0);
        // At this point v is in millivolts per volt: raw 1000 with a converter gain of 1 gives
        // about 0.954. Each calibration pair holds the offset first, then the gain, and without a
        // pair v is returned uncorrected.
        const float* cal = m_bOddChannel == 1 ? m_pCalB : m_pCalA;
        return cal ? v * cal[1] + cal[0] : v;
    }
    if (b2 >= 0xC0 && b2 <= 0xCF) {
        const DWORD r = Raw20(p);
        // The bus kind chosen by DecodeRecord decides how the same 20 bits are read. Raw 0xFFFFF
        // is -1 for kind 2 but 1048575 in the default case, which is unsigned.
        switch (m_nBusKind) {
        case 2:
            return static_cast<float>(Signed20(r));
        case 3:
            return static_cast<float>(Signed20(r) * 0.00025);
        case 4:
            return static_cast<float>(Signed20(r) * 1e-5);
        case 5:
            return static_cast<float>(Signed20(r) * 2e-6);
        case 6:
            return ShortFloat(r, 3);
        case 7:
            return ShortFloat(r, 4);
        case 8:
            return ShortFloat(r, 5);
        default:
            return static_cast<float>(r);
        }
    }
    switch (b2) {
    case 0x8F: {
        // A 4-20 mA loop: 2.048 V full scale over an 83 ohm shunt, in mA.
        float v = static_cast<float>(raw16() * 2.048 / 32767.0);
        // For example, raw 5312 is about 0.332 V, which over 83 ohms is about 4.0 mA before gain
        // and offset.
        v = static_cast<float>(v / 83.0);
        v = static_cast<float>(v * 1000.0);
        return v * m_fGain + m_fOffset;
    }
    case 0x8E:
        return static_cast<float>(raw16() * 100.0 / 32767.0);
    case 0x8C:
    case 0x8D:
        return static_cast<float>(raw16() * 0.005);
    case 0x8B: {
        // Raw 32400 gives 0.6, less 0.1 is 0.5, which is then multiplied by the sensor's
        // multiplier.
        float v = static_cast<float>(raw16() / 54000.0);
        v = static_cast<float>(v - 0.1);
        return v * static_cast<float>(m_nScaleCode);
    }
    case 0x8A: {
        // A header of six bytes: b1 the length of the run, b5 b4 b3 b0 a float of its own.
        const int len = p[1];
        m_nValueStep = kMultiHeaderBytes;
        m_nMultiBytes = len - 2;
        // The run's bytes are shared out in fours and the header's own float is taken off. A
        // length of 5 gives floor(13 / 4) - 1 = 2 further values; a length of 2 or less gives no
        // run, which DecodeRecord sees as a count of 0 or below.
        m_nMultiCount = static_cast<int>(std::floor(((len - 1) * 3 + 1) / 4.0)) - 1;
        return FloatFromBits((static_cast<DWORD>(p[5]) << 24) | (static_cast<DWORD>(p[4]) << 16) |
                             (static_cast<DWORD>(p[3]) << 8) | p[0]);
    }
    case 0x89:
        return static_cast<float>(raw16());
    default:
        return 0.0f; // 0x80-0x88 and 0xD0-0xDF carry no reading
    }
}

float CPackedRecordDecoder::DecodeMultiValue(const BYTE* p)
{
    m_nValueStep = m_nMultiBytes * 3;
    return FloatFromBits(ReadLE32(p));
}

float CPackedRecordDecoder::DecodeBatteryEarly(BYTE byte4, int flag) const
{
    // Bits 3-6 hold the code: 0 is 2.9 V and 14 is 3.6 V. DecodeRecord passes flag 1, so there
    // code 15 reads as 3.65 V.
    const int c = (byte4 >> 3) & 15;
    if (c > 14 && flag == 0) {
        return 2.0f;
    }
    return static_cast<float>(c + 58) / 20.0f;
}

float CPackedRecordDecoder::DecodeBatteryAA(BYTE byte4, BYTE byte6) const
{
    const int c = (byte4 >> 3) & 15;
    if (c > 14) {
        return 2.0f;
    }
    const int f = (byte6 >> 4) & 7;
    // The coarse step is 0.15 V and the fine code splits it into eight parts of 0.01875 V, with
    // half a part added to land mid-interval. Coarse 4 and fine 2 give 3.1 + 0.0375 + 0.009375 =
    // 3.146875 V.
    const float x = static_cast<float>(2.5 + 0.15 * c);
    if (x <= 2.0f) {
        return 2.0f;
    }
    // Only coarse code 0 gets here. It covers the low end, so the fine code counts down from 2.65
    // V in wider steps of 0.05 V. Code 14 does the same upwards from 4.6 V. The limits sit just
    // beside the nominal voltages so that float rounding cannot pick the wrong branch.
    if (x < 2.6499) {
        return static_cast<float>(static_cast<float>(2.65 - 0.05 * f) - 0.025);
    }
    if (x > 4.5999) {
        return static_cast<float>(static_cast<float>(4.6 + 0.05 * f) + 0.025);
    }
    return static_cast<float>(static_cast<float>(x + 0.01875 * f) + 0.009375);
}

float CPackedRecordDecoder::DecodeBatteryLithium(BYTE byte4, BYTE byte6) const
{
    const int c = (byte4 >> 3) & 15;
    if (c > 14) {
        return 2.0f;
    }
    const int f = (byte6 >> 4) & 7;
    // Same scheme as the AA cells with a coarse step of 0.05 V: coarse 6 and fine 4 give 3.2 +
    // 0.025 + 0.003125 = 3.228125 V. The end codes 0 and 14 use fine steps of 0.07 V and so reach
    // from 2.425 V to 4.125 V.
    const float x = static_cast<float>(2.9 + 0.05 * c);
    if (x <= 2.0f) {
        return 2.0f;
    }
    if (x < 2.9499) {
        return static_cast<float>(static_cast<float>(2.95 - 0.07 * f) - 0.035);
    }
    if (x > 3.5999) {
        return static_cast<float>(static_cast<float>(3.6 + 0.07 * f) + 0.035);
    }
    return static_cast<float>(static_cast<float>(x + 0.00625 * f) + 0.003125);
}

float CPackedRecordDecoder::DecodeLoggerTemp(int code) const
{
    // Tenths of a degree with an offset of 1000: code 1250 is 25.0.
    return static_cast<float>((static_cast<float>(code) - 1000.0) / 10.0);
}

BYTE CPackedRecordDecoder::DecodeRssi(int code) const
{
    if (code == 0) {
        return 0;
    }
    // Takes the middle of a four-point band: code 1 gives 42 and code 15 gives 98. The cap matters
    // only for codes above 15.
    const double v = 40 + (code - 0.5) * 4;
    return static_cast<BYTE>(v > 100.0 ? 100 : static_cast<int>(v));
}

BYTE CPackedRecordDecoder::DecodeRadioStatus(BYTE b) const
{
    // The upper five bits move up one place and bit 7 drops out. That leaves bits 0-3 free, so the
    // low three bits plus the model's base of 1 or 3 cannot carry into them.
    const int high = ((b & 0xF8) * 2) & 0xFF;
    return static_cast<BYTE>(high + (b & 7) + LoggerModel(m_nDeviceType).radioStatusBase);
}

// ---- Record decoder -----------------------------------------------------------------------------------------------

int CPackedRecordDecoder::DecodeRecord(const BYTE* p, int length, const CRecordDecodeSettings& s, CMemoryRecord& out)
{
    Clear(out);
    m_nDeviceType = s.deviceType;
    // A negative length becomes 0; converted directly to size_t it would be a huge size.
    CRecordCursor cursor(p, length > 0 ? static_cast<size_t>(length) : 0);
    const BYTE* h = cursor.Take(kHeaderBytes);
    if (!h) {
        // Clear leaves the time stamp alone, so it is set here too, or a reused record would keep
        // its old one. The logger temperature stays 0.0 on this path, not LOGGER_TEMP_NONE.
        LoggerDateTime epoch;
        SecondsToDateTime(0, &epoch);
        FormatDateTime(out.m_strTimestamp, 1, &epoch);
        return 0;
    }

    // Bytes 0-3: seconds since 2000-01-01; an erased record (FF FF FF FF) and any count of 2^31 or more give 0.
    int t = static_cast<int>(ReadLE32(h));
    if (t < 0) {
        t = 0;
    }
    LoggerDateTime when;
    SecondsToDateTime(t, &when);
    FormatDateTime(out.m_strTimestamp, 1, &when);

    // Byte 4 holds the reset bit, the coarse battery code (bits 3-6) and the top three temperature
    // bits. Byte 6 holds the USB bit, the fine battery code (bits 4-6) and four low bits whose
    // meaning depends on the model and radio mode.
    const BYTE b4 = h[4], b5 = h[5], b6 = h[6], b7 = h[7];
    const CLoggerModel& model = LoggerModel(s.deviceType);
    // The first match wins, so the battery type setting counts only when neither the model nor its
    // early firmware fixes the decoding.
    if (model.zelk) {
        out.m_fBattery = DecodeBatteryAA(b4, b6);
    } else if (static_cast<double>(s.firmware) < model.recordBatteryEarlyBelow) {
        out.m_fBattery = DecodeBatteryEarly(b4, 1);
    } else if (model.recordBatteryCells > 0) { // lithium cells in series, whatever the battery type says
        out.m_fBattery = DecodeBatteryLithium(b4, b6) * static_cast<float>(model.recordBatteryCells);
    } else if (s.batteryType == 4 || s.batteryType == 5) {
        out.m_fBattery = DecodeBatteryAA(b4, b6);
    } else {
        out.m_fBattery = DecodeBatteryLithium(b4, b6);
    }
    // A code of 0 means no temperature and has to be caught before decoding, which would turn it
    // into -100.0. Low bits 4 with byte 5 = 0xE2 give 1250, or 25.0 degrees.
    out.m_fLoggerTemp =
        ((b4 & 7) != 0 || b5 != 0) ? DecodeLoggerTemp((((b4 & 7) << 8) | b5) & 0x7FF) : LOGGER_TEMP_NONE;
    out.m_bReset = static_cast<BYTE>((b4 >> 7) & 1);
    out.m_bUsb = (b6 >> 7) & 1;
    // The alarm bits of the ZELK models share bits 1-3 with the signal strength, so only one of
    // the two is decoded.
    if (model.zelk) {
        out.m_nStatus = static_cast<BYTE>((b6 & 0x0E) >> 1);
    } else if (s.radioMode == 2) {
        out.m_nRssi = DecodeRssi(b6 & 0x0F);
        out.m_nStatus = DecodeRadioStatus(b7);
    }

    // The limit keeps the index inside m_bValid.
    const int count = s.channels < MEMORY_RECORD_CHANNELS ? s.channels : MEMORY_RECORD_CHANNELS;
    m_bOddChannel = 0;
    // A run announced by the last channel of the previous record must not be taken up by this one.
    m_nMultiCount = 0;
    m_nValueStep = kValueBytes;
    size_t pos = kHeaderBytes;
    int complete = 1;
    for (int i = 0; i < count; ++i) {
        m_fGain = s.valueGain;
        m_fOffset = s.valueOffset;
        m_fAdcGain = s.adcGain;
        m_pCalA = s.calBridgeA;
        m_pCalB = s.calBridgeB;
        // Bus settings come first because the analog list below can override the kind.
        if (const CSensorRecord* bus = s.busSensors.At(i)) {
            m_nScaleCode = bus->m_nMultiplier;
            if (bus->SensorType == SENSOR_BUS_CUSTOM) {
                if (bus->CustomSensorParentType == SENSOR_MODBUS) {
                    m_nBusKind = 6;
                } else {
                    m_nBusKind = bus->CustomSensorType == 1   ? 5
                                 : bus->CustomSensorType == 2 ? 3
                                 : bus->CustomSensorType == 3 ? 4
                                                              : 0;
                }
            }
        }
        // The analog list has the last word: even an empty slot inside it resets the kind to 0. A
        // kind set from the bus list therefore lasts only for channels past the end of the analog
        // list.
        if (const CSensorRecord* analog = s.sensors.At(i)) {
            m_nBusKind = analog->SensorType == SENSOR_COUNT ? 9 : 0;
        } else if (i < s.sensors.Size()) {
            m_nBusKind = 0;
        }
        m_nDeviceType = s.deviceType;

        if (m_nMultiCount <= 0) {
            cursor.Seek(pos);
            const BYTE* v = cursor.Peek(kValueBytes);
            // The type byte must be read before the needed length is known: three bytes are enough
            // to see 0x8A, whose decoding then reads six.
            if (v && v[2] == 0x8A) {
                v = cursor.Peek(kMultiHeaderBytes);
            }
            if (!v) {
                complete = 0;
                break;
            }
            out.m_fValues[i] = DecodeValue(v);
            pos += static_cast<size_t>(m_nValueStep);
        } else {
            // The previous channel announced a run of 4-byte values.
            const int j = i;
            // The run fills consecutive channels and moves i along, so its first channel is kept
            // in j and its size in n.
            const int n = m_nMultiCount;
            for (int k = 0; k < n; ++k) {
                cursor.Seek(pos + static_cast<size_t>(kMultiValueBytes) * k);
                const BYTE* v = cursor.Peek(kMultiValueBytes);
                if (!v) {
                    complete = 0;
                    break;
                }
                const float value = DecodeMultiValue(v);
                // The run's length comes from the record and can reach past the last value slot.
                if (i < MEMORY_RECORD_VALUES) {
                    out.m_fValues[i] = value;
                }
                ++i;
            }
            m_nMultiCount = 0;
            if (!complete) {
                break;
            }
            if (const CSensorRecord* bus = s.busSensors.At(j)) {
                // The position moves on by the three-byte units of the sensor at the run's first
                // channel, not by the number of floats read.
                pos += 3u * bus->m_nValueUnits;
            }
        }
        if (i < MEMORY_RECORD_CHANNELS) {
            // A negative 16-bit reading marks its channel invalid, though the decoded value stays
            // in m_fValues.
            out.m_bValid[i] = m_bNegative == 0 ? 1 : 0;
            if (model.zelk) {
                out.m_fValues[i] = out.m_fValues[i] * s.channelScale;
            }
        }
        // Flips once per pass, so the first channel is even and uses m_pCalA.
        m_bOddChannel = m_bOddChannel ? 0 : 1;
    }
    return complete;
}
