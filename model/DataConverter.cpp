/*
 * Converts raw logger values and engineering units with pure static functions that share nothing
 * but constant tables. Unit conversion goes through a base unit: the input factor multiplies, the
 * output factor divides, and incline goes to its own routine because it needs trigonometry. The
 * clock path decodes seven BCD bytes, repairs the resulting fields and only then builds the time.
 * The byte and float helpers work by shifts and copies, so they depend on neither host byte order
 * nor alignment.
 */
#include "model/DataConverter.h"

#include <cmath>
#include <cstring>

#include "model/DeviceTypes.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Base units (psi) per unit, input order: kPa, psi, MPa, atm, bar, in H2O, ft H2O, mm H2O, m H2O.
constexpr float kPressureIn[] = {0.1450377f, 1.0f,       145.03773f,   14.695949f, 14.5037738f,
                                 0.0361273f, 0.4335276f, 0.001422334f, 1.422334f};
// Output order: kPa, psi, atm, bar, in H2O, ft H2O, mm H2O, m H2O, MPa.
constexpr float kPressureOut[] = {0.1450377f, 1.0f,         14.695949f, 14.5037738f, 0.0361273f,
                                  0.4335276f, 0.001422334f, 1.422334f,  145.03773f};
// Inches per unit: mm, cm, m, in, ft.
constexpr float kDistance[] = {0.03937008f, 0.3937008f, 39.3700787f, 1.0f, 12.0f};
// kN per unit: kips, kN, ton US, ton Metric, MN.
constexpr float kForce[] = {4.44822f, 1.0f, 8.896f, 9.96403f, 1000.0f};

// N is deduced from the array, so the bound follows the table when a unit is added. The -1.0 for a
// bad index goes into the caller's ratio unchecked; being nonzero, it never causes a division by
// zero.
template <size_t N> float Lookup(const float (&table)[N], int index)
{
    if (index < 0 || index >= static_cast<int>(N)) {
        return -1.0f;
    }
    return table[index];
}

// The array's length is lost in the pointer, so count must not exceed the real number of names.
const wchar_t* Pick(const wchar_t* const* names, int count, int index, const wchar_t* fallback)
{
    return (index >= 0 && index < count) ? names[index] : fallback;
}

} // namespace

float CDataConverter::PressureInputFactor(int unit)
{
    // Input and output indexes differ for pressure: 2 is MPa here but atm in PressureOutputFactor.
    return Lookup(kPressureIn, unit);
}
float CDataConverter::PressureOutputFactor(int unit)
{
    return Lookup(kPressureOut, unit);
}
float CDataConverter::DistanceFactor(int unit)
{
    return Lookup(kDistance, unit);
}
float CDataConverter::ForceFactor(int unit)
{
    return Lookup(kForce, unit);
}

// Multiplying by the source factor gives base units and dividing by the target factor leaves them.
// 100 kPa to psi is 0.1450377 / 1.0 * 100 = 14.50377.
float CDataConverter::ConvertUnits(float value, int family, int from, int to)
{
    // The logger code passes these as signed bytes.
    const int f = static_cast<signed char>(family);
    // The narrowing happens before any lookup, so an index of 255 becomes -1 and misses the table.
    const int a = static_cast<signed char>(from);
    const int b = static_cast<signed char>(to);
    switch (f) {
    case UNITS_PRESSURE: {
        // Equal indexes do not mean equal units here: from 2 to 2 is MPa to atm, 145.03773 /
        // 14.695949, about 9.869. A shortcut for a == b would therefore be wrong.
        const float ratio = PressureInputFactor(a) / PressureOutputFactor(b);
        return ratio * value;
    }
    case UNITS_DISTANCE: {
        // One table serves both sides: 2 ft to inches is 12.0 / 1.0 * 2 = 24.
        const float ratio = DistanceFactor(a) / DistanceFactor(b);
        return ratio * value;
    }
    case UNITS_FORCE: {
        const float ratio = ForceFactor(a) / ForceFactor(b);
        return ratio * value;
    }
    case UNITS_TEMPERATURE: {
        const double v = value;
        // 0 is Celsius and 1 Fahrenheit: 25 gives 25 * 9 / 5 + 32 = 77.
        if (a == 0 && b == 1) {
            return static_cast<float>(v * 9.0 / 5.0 + 32.0);
        }
        // Any nonzero source counts as Fahrenheit when the target is Celsius: 77 gives 45 * 5 / 9
        // = 25.
        if (a != 0 && b == 0) {
            return static_cast<float>((v - 32.0) * 5.0 / 9.0);
        }
        return value;
    }
    case UNITS_INCLINE:
        return ConvertIncline(value, a, b);
    default:
        return value;
    }
}

float CDataConverter::ConvertIncline(float value, int from, int to)
{
    enum { DEG = 0, RAD = 1, SINE = 2, MM_PER_M = 3 };
    // Returning early avoids rounding from a trip through sine and arc sine, and lets the cases
    // below assume two different units.
    if (from == to) {
        return value;
    }
    double v = value;
    // Every pair goes through the sine or the angle; mm per m is 1000 x sine, as the rest of the family treats it.
    switch (from) {
    case DEG:
        if (to == RAD) {
            return static_cast<float>(v * kPi / 180.0);
        }
        if (to == SINE) {
            return static_cast<float>(std::sin(v * kPi / 180.0));
        }
        // 30 degrees has the sine 0.5 and so gives 500 mm per m.
        if (to == MM_PER_M) {
            return static_cast<float>(std::sin(v * kPi / 180.0) * 1000.0);
        }
        return value;
    case RAD:
        if (to == DEG) {
            return static_cast<float>(v * 180.0 / kPi);
        }
        if (to == SINE) {
            return static_cast<float>(std::sin(v));
        }
        if (to == MM_PER_M) {
            return static_cast<float>(std::sin(v) * 1000.0);
        }
        return value;
    case SINE:
    case MM_PER_M:
        // Scaling down to a sine first lets both sources share the arc sine below: 500 mm per m
        // becomes 0.5, then 30 degrees. The limits further down apply to a sine, so this division
        // has to precede them.
        if (from == MM_PER_M) {
            if (to == SINE) {
                return static_cast<float>(v / 1000.0);
            }
            v /= 1000.0;
        }
        // Only a sine source reaches this, since equal units have already returned.
        if (to == MM_PER_M) {
            return static_cast<float>(v * 1000.0);
        }
        if (to == DEG || to == RAD) {
            // The arc sine is undefined outside -1 to 1 and would give NaN, so a slight overshoot
            // such as 1.02 reads as 90 degrees.
            if (v > 1.0) {
                v = 1.0;
            } else if (v < -1.0) {
                v = -1.0;
            }
            const double angle = std::asin(v);
            return static_cast<float>(to == DEG ? angle * 180.0 / kPi : angle);
        }
        // For an unknown target this returns value rather than v, so a mm per m input comes back
        // unscaled.
        return value;
    default:
        return value;
    }
}

// Only pressure looks at from; the other known families have a fixed source name. Unlike
// ConvertUnits, family and indexes are not narrowed to signed bytes first.
void CDataConverter::UnitNames(CString& quantity, CString& fromName, CString& toName, int family, int from, int to)
{
    // The order must match kPressureIn, and pressOut must match kPressureOut, or a value would be
    // shown under another unit's name.
    static const wchar_t* const pressIn[] = {L"kPa",    L"psi",    L"MPa",    L"atm",  L"bar",
                                             L"in H2O", L"ft H2O", L"mm H2O", L"m H2O"};
    static const wchar_t* const pressOut[] = {L"kPa",    L"psi",    L"atm",   L"bar", L"in H2O",
                                              L"ft H2O", L"mm H2O", L"m H2O", L"MPa"};
    static const wchar_t* const dist[] = {L"mm", L"cm", L"m", L"in", L"ft"};
    static const wchar_t* const force[] = {L"kips", L"kN", L"ton US", L"ton Metric"};
    static const wchar_t* const incline[] = {L"deg", L"rad", L"sin()"};
    switch (family) {
    case UNITS_PRESSURE:
        quantity = L"Pressure";
        // The literal counts passed to Pick must be kept equal to the array lengths by hand.
        fromName = Pick(pressIn, 9, from, L"kPa");
        toName = Pick(pressOut, 9, to, L"kPa");
        break;
    case UNITS_DISTANCE:
        quantity = L"Distance";
        fromName = L"mm";
        toName = Pick(dist, 5, to, L"mm");
        break;
    case UNITS_FORCE:
        quantity = L"Force";
        fromName = L"kips";
        toName = Pick(force, 4, to, L"kips");
        break;
    case UNITS_STRAIN:
        quantity = L"Strain";
        fromName = L"uE";
        toName = L"uE";
        break;
    case UNITS_TEMPERATURE:
        quantity = L"Temp";
        fromName = L"\u00B0C";
        toName = L"\u00B0C";
        break;
    case UNITS_INCLINE:
        quantity = L"Incline";
        fromName = L"deg";
        toName = Pick(incline, 3, to, L"deg");
        break;
    default:
        break; // Custom and unknown families leave the names as they are.
    }
}

BYTE CDataConverter::BcdToByte(BYTE bcd)
{
    // 0x59 gives 5 * 10 + 9 = 59.
    return static_cast<BYTE>((bcd >> 4) * 10 + (bcd & 0x0F));
}

BYTE CDataConverter::ByteToBcd(int v)
{
    const int low = v & 0xFF;
    // 59 gives 5 * 16 + 9 = 0x59. From 160 up the tens no longer fit one nibble and the mask drops
    // the excess.
    return static_cast<BYTE>(((low / 10) * 16 + low % 10) & 0xFF);
}

// Fields are repaired from year to second without stopping at the first bad one, so the record is
// usable even when the result is FALSE. The order matters because the day limit needs a valid year
// and month.
BOOL CDataConverter::ValidateSystemTime(SYSTEMTIME* st)
{
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    BOOL valid = TRUE;
    // The logger's clock has two-digit years from 2000, so years up to 2099 are real dates.
    if (st->wYear < 1970 || st->wYear > 2099) {
        st->wYear = 1970;
        valid = FALSE;
    }
    if (st->wMonth < 1 || st->wMonth > 12) {
        st->wMonth = 1;
        valid = FALSE;
    }
    // The month repair above keeps this index within 0-11.
    int days = kMonthDays[st->wMonth - 1];
    // Divisibility by 4 is enough between 1970 and 2099: 2000 is a leap year, and the century
    // exceptions lie outside the range.
    if (st->wMonth == 2 && st->wYear % 4 == 0) {
        days = 29;
    }
    // A day beyond the month's end goes to 1, not to the last day: 31 April becomes 1 April.
    if (st->wDay < 1 || st->wDay > days) {
        st->wDay = 1;
        valid = FALSE;
    }
    // The fields are unsigned, so only the upper limit needs a test.
    if (st->wHour > 23) {
        st->wHour = 0;
        valid = FALSE;
    }
    if (st->wMinute > 59) {
        st->wMinute = 0;
        valid = FALSE;
    }
    if (st->wSecond > 59) {
        st->wSecond = 0;
        valid = FALSE;
    }
    return valid;
}

BOOL CDataConverter::BcdClockToTime(const BYTE* clock, CTime& time)
{
    SYSTEMTIME st = {};
    // Century and year are separate BCD bytes: 0x20 and 0x24 give 20 * 100 + 24 = 2024.
    st.wYear = static_cast<WORD>(BcdToByte(clock[0]) * 100 + BcdToByte(clock[1]));
    st.wMonth = BcdToByte(clock[2]);
    st.wDay = BcdToByte(clock[3]);
    st.wHour = BcdToByte(clock[4]);
    st.wMinute = BcdToByte(clock[5]);
    st.wSecond = BcdToByte(clock[6]);
    // Validation has to run before the time is built, because bad BCD can decode to values such as
    // month 165.
    const BOOL valid = ValidateSystemTime(&st);
    time = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, -1);
    return valid;
}

DWORD CDataConverter::GetBytes4(const BYTE* p)
{
    // Each byte is widened to DWORD before its shift; otherwise it would be promoted to int, and a
    // top byte of 0x80 or more would shift into the sign bit. Bytes 78 56 34 12 give 0x12345678.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

void CDataConverter::PutBytes4(DWORD value, BYTE* dest)
{
    dest[0] = static_cast<BYTE>(value);
    dest[1] = static_cast<BYTE>(value >> 8);
    dest[2] = static_cast<BYTE>(value >> 16);
    dest[3] = static_cast<BYTE>(value >> 24);
}

void CDataConverter::PutBytes2(WORD value, BYTE* dest)
{
    dest[0] = static_cast<BYTE>(value);
    dest[1] = static_cast<BYTE>(value >> 8);
}

float CDataConverter::FloatFromBits(DWORD bits)
{
    float f;
    // Copying the bytes avoids the undefined behaviour of reading a DWORD through a float pointer.
    // 0x3F800000 gives 1.0.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

DWORD CDataConverter::BitsFromFloat(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
