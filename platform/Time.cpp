/*
 * Converts between calendar fields, Unix seconds, FILETIME units and OLE dates, and formats and
 * parses them as text. UTC and OLE calendar work runs on day counts through DaysFromCivil and
 * CivilFromDays, while local time goes through the C library in LocalFields and MakeLocal.
 * FILETIME functions split a value into seconds since 1970 and a 100-ns rest, then join them again
 * with a range check. CTime formats through FormatTm and FormatField; COleDateTime parses text by
 * tokenizing it, running DateParser over the tokens and leaving the range check to SetDateTime.
 * The helpers keep no changing state between calls.
 */
#include "platform/Time.h"

#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/Clock.h"

// LocalFields and MakeLocal pass __time64_t values through time_t, so a narrower type would cut
// off late dates.
static_assert(sizeof(time_t) == 8, "CTime needs a 64-bit time_t");

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kTicksPerSecond = 10000000;          // FILETIME units per second
constexpr int64_t kFileTimeEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01
// The largest 63-bit FILETIME falls within the year 30828, so this is the last year that fits as a
// whole.
constexpr int64_t kMaxFileTimeYear = 30827;

const wchar_t* const kDayShort[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const kDayLong[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthShort[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                      L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
const wchar_t* const kMonthLong[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                     L"July",    L"August",   L"September", L"October", L"November", L"December"};

// C++ division rounds toward zero, which would put times before an epoch in the wrong day. With -1
// / 86400 the quotient is 0 and the remainder -1, so q drops to -1 and the second of the day comes
// out as 86399.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // Counts years from March, so January and February belong to the year before and the leap day
    // is the last day of its year.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // The 153/5 step yields the days before each month counted from March. For 15 June the month
    // index is 3, (153 * 3 + 2) / 5 = 92 (31 + 30 + 31), and adding 14 gives day 106, counted from
    // 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: takes days since 1970, negative ones too, and works in the same
// March-based years.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so that the last day of an era stays in its
    // last year: for doe 146096, (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a March-based year but belong to the next calendar year, hence
    // the extra 1.
    y = yoe + era * 400 + (m <= 2);
}

bool IsLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table, so it must be 1..12. Callers that take fields from outside test the
// month earlier in the same condition, and that order must stay.
int DaysInMonth(int64_t y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
int WeekDay(int64_t daysSince1970)
{
    // Adding 7 lifts a negative remainder above zero before the shift by 4: day -1 gives (-1 + 11)
    // % 7 = 3, a Wednesday.
    return static_cast<int>(((daysSince1970 % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
}

// localtime_r fills the caller's struct and not a static buffer shared between threads. It fails
// when the year does not fit in tm_year.
bool LocalFields(__time64_t t, struct tm& out)
{
    time_t tt = static_cast<time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

// One local field of t plus offset (tm_year + 1900, tm_mon + 1 ...); 0 when the time has no local fields.
int LocalField(__time64_t t, int tm::*field, int offset)
{
    struct tm fields {};
    // The offset is left out on failure, so GetYear reports 0 there and not 1900.
    return LocalFields(t, fields) ? fields.*field + offset : 0;
}

// mktime on local fields; false when the C library cannot represent the time.
bool MakeLocal(struct tm fields, __time64_t& out)
{
    fields.tm_wday = -1; // mktime sets it on success; -1 is also a valid result, so this tells failure apart
    // mktime also normalizes fields that are out of range, turning 31 June into 1 July. It changes
    // only this function's own copy, as fields is passed by value.
    time_t r = mktime(&fields);
    if (r == static_cast<time_t>(-1) && fields.tm_wday == -1)
        return false;
    out = r;
    return true;
}

// The width is a minimum, so longer numbers are not cut. It counts digits without the sign: -5
// with width 2 becomes -05.
void AppendNumber(std::wstring& out, long long v, int width, bool dropZeros)
{
    std::wstring digits = std::to_wstring(v < 0 ? -v : v);
    if (!dropZeros && static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), L'0');
    if (v < 0)
        out += L'-';
    out += digits;
}

// Declared ahead because the two functions call each other: FormatField expands %c, %x and %X
// through FormatTm. The recursion ends there, since those inner formats use plain fields only.
void FormatTm(std::wstring& out, const wchar_t* fmt, const struct tm& t);

// The name tables are indexed straight from t, so its weekday and month must be in range, as
// localtime_r leaves them. drop affects numeric fields only.
void FormatField(std::wstring& out, wchar_t conversion, bool drop, const struct tm& t)
{
    switch (conversion) {
    case L'a':
        out += kDayShort[t.tm_wday];
        break;
    case L'A':
        out += kDayLong[t.tm_wday];
        break;
    case L'b':
        out += kMonthShort[t.tm_mon];
        break;
    case L'B':
        out += kMonthLong[t.tm_mon];
        break;
    case L'c':
        // The inner format carries no '#', so %#c gives the same text as %c.
        FormatTm(out, L"%m/%d/%y %H:%M:%S", t);
        break;
    case L'd':
        AppendNumber(out, t.tm_mday, 2, drop);
        break;
    case L'H':
        AppendNumber(out, t.tm_hour, 2, drop);
        break;
    case L'I':
        // On the 12-hour clock both midnight and noon show as 12: hours 0 and 12 leave remainder
        // 0, while 13 gives 1.
        AppendNumber(out, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, 2, drop);
        break;
    case L'j':
        AppendNumber(out, t.tm_yday + 1, 3, drop);
        break;
    case L'm':
        AppendNumber(out, t.tm_mon + 1, 2, drop);
        break;
    case L'M':
        AppendNumber(out, t.tm_min, 2, drop);
        break;
    case L'p':
        out += t.tm_hour < 12 ? L"AM" : L"PM";
        break;
    case L'S':
        AppendNumber(out, t.tm_sec, 2, drop);
        break;
    case L'w':
        AppendNumber(out, t.tm_wday, 1, drop);
        break;
    case L'x':
        FormatTm(out, L"%m/%d/%y", t);
        break;
    case L'X':
        FormatTm(out, L"%H:%M:%S", t);
        break;
    case L'y':
        AppendNumber(out, (t.tm_year + 1900) % 100, 2, drop);
        break;
    case L'Y':
        AppendNumber(out, t.tm_year + 1900L, 4, drop);
        break;
    case L'%':
        out += L'%';
        break;
    default:
        // An unknown conversion is copied through unchanged, with its '#' if it had one.
        out += L'%';
        if (drop)
            out += L'#';
        out += conversion;
        break;
    }
}

void FormatTm(std::wstring& out, const wchar_t* fmt, const struct tm& t)
{
    for (const wchar_t* p = fmt; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        bool drop = false;
        // Stepping onto the '#' makes p[1] the conversion letter in both cases, so the code below
        // needs no second path.
        if (p[1] == L'#') {
            drop = true;
            ++p;
        }
        if (!p[1]) { // a lone '%' at the end stays as it is
            out += drop ? L"%#" : L"%";
            break;
        }
        ++p;
        FormatField(out, *p, drop, t);
    }
}

// Splits FILETIME units into seconds since 1970 (rounded down) and the 100-ns rest.
void SplitFileTime(uint64_t v, int64_t& unixSeconds, int64_t& rest)
{
    // The division is done on the unsigned value before the epoch is subtracted, which is why it
    // rounds down before 1970 too. Half a second before 1970 gives seconds -1 and rest 5000000.
    unixSeconds = static_cast<int64_t>(v / kTicksPerSecond) - kFileTimeEpochSeconds;
    rest = static_cast<int64_t>(v % kTicksPerSecond);
}

// Joins seconds since 1970 and a rest of 0..9999999 units into a FILETIME value; false before 1601
// or beyond 63 bits. A time outside the range leaves out as it was, so callers start it at 0.
bool FileTimeFromUnixChecked(int64_t seconds, int64_t rest, uint64_t& out)
{
    int64_t since1601 = seconds + kFileTimeEpochSeconds;
    // The bound stays one second below the largest quotient, so neither the multiplication nor
    // adding rest can pass 63 bits.
    if (since1601 < 0 || since1601 > INT64_MAX / kTicksPerSecond - 1)
        return false;
    out = static_cast<uint64_t>(since1601) * kTicksPerSecond + static_cast<uint64_t>(rest);
    return out < (uint64_t(1) << 63);
}

// --- OLE dates ---

const int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30); // days since 1970 of DATE 0

bool OleFieldsValid(int y, int mo, int d, int h, int mi, int s)
{
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo) && h >= 0 && h < 24 &&
           mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// In a negative DATE the whole part counts days back, but the fraction still gives the time of day
// as a magnitude. 1899-12-29 06:00 has days -1 and frac 0.25, so the result is -1.25. Fields must
// have passed OleFieldsValid.
DATE OleFromFields(int y, int mo, int d, int h, int mi, int s)
{
    int64_t days = DaysFromCivil(y, mo, d) - kOleEpochDays;
    double frac = (h * 3600 + mi * 60 + s) / 86400.0;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// The chronological value of a DATE: days since 1899-12-30 counting forward everywhere.
double OleLinear(DATE dt)
{
    if (dt >= 0)
        return dt;
    // Flips the fraction to point forward in time: -1.25 becomes -1 + 0.25 = -0.75, a quarter of a
    // day after the start of day -1.
    double day = std::trunc(dt);
    return day + (day - dt);
}

// Filled by FieldsFromOle. weekDay counts from 0 for Sunday, dayOfYear from 1.
struct OleFields {
    int year, month, day, hour, minute, second, weekDay, dayOfYear;
};

bool FieldsFromOle(DATE dt, OleFields& f)
{
    // A NaN would slip through the range test below, as both comparisons are false for it, and
    // then reach the integer cast.
    if (!std::isfinite(dt))
        return false;
    double linear = OleLinear(dt);
    // Most times of day have no exact binary fraction, so cutting off could show a second too few.
    // Rounding comes before the range test, so a value that rounds up into the year 10000 is
    // refused.
    double secs = std::round(linear * 86400.0);
    if (secs < -657434.0 * 86400 || secs >= 2958466.0 * 86400) // 0100-01-01 .. 9999-12-31
        return false;
    int64_t total = static_cast<int64_t>(secs);
    // Rounding down keeps the second of the day at 0..86399 for early dates: DATE -1.25 gives
    // total -64800, day -1 and second 21600, which is 06:00.
    int64_t days = FloorDiv(total, kSecondsPerDay);
    int64_t sod = total - days * kSecondsPerDay;
    int64_t unixDays = days + kOleEpochDays;
    int64_t y;
    CivilFromDays(unixDays, y, f.month, f.day);
    f.year = static_cast<int>(y);
    f.hour = static_cast<int>(sod / 3600);
    f.minute = static_cast<int>(sod / 60 % 60);
    f.second = static_cast<int>(sod % 60);
    f.weekDay = WeekDay(unixDays);
    f.dayOfYear = static_cast<int>(unixDays - DaysFromCivil(y, 1, 1)) + 1;
    return true;
}

// The pieces of a date-time text: numbers, words and separators; blanks only separate.
struct Token {
    enum Kind { Number, Word, Sep } kind = Number;
    int value = 0;     // Number
    int digits = 0;    // Number
    std::wstring text; // Word, lower case
    wchar_t sep = 0;   // Sep
};

// Stops with false at the first character it does not know; out may then already hold some tokens.
bool Tokenize(const wchar_t* s, std::vector<Token>& out)
{
    for (const wchar_t* p = s; *p;) {
        wchar_t c = *p;
        if (c == L' ' || c == L'\t') {
            ++p;
        } else if (c >= L'0' && c <= L'9') {
            Token t;
            t.kind = Token::Number;
            while (*p >= L'0' && *p <= L'9') {
                // At most five digits, which keeps the value well inside an int.
                if (t.digits >= 5)
                    return false;
                t.value = t.value * 10 + (*p - L'0');
                // The digit count is kept beside the value because the parser uses it to tell a
                // year from a day: 21 is a short year, while 0021 stays the year 21.
                ++t.digits;
                ++p;
            }
            out.push_back(t);
        } else if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
            // A number ends at the first non-digit and a word at the first non-letter, so 10pm
            // splits into two tokens without a blank between them.
            Token t;
            t.kind = Token::Word;
            while ((*p >= L'a' && *p <= L'z') || (*p >= L'A' && *p <= L'Z')) {
                t.text += static_cast<wchar_t>(std::towlower(*p));
                ++p;
            }
            out.push_back(t);
        } else if (c == L'/' || c == L'-' || c == L'.' || c == L':' || c == L',') {
            Token t;
            t.kind = Token::Sep;
            t.sep = c;
            out.push_back(t);
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

// Index 1..n of word in names when it is the name or a prefix of it of at least three letters, else 0.
int MatchName(const std::wstring& word, const wchar_t* const* names, int n)
{
    // Three letters are enough to tell all the month and weekday names apart, so the first match
    // is the only one; two would leave June and July alike.
    if (word.size() < 3)
        return 0;
    for (int i = 0; i < n; ++i) {
        std::wstring name = names[i];
        for (auto& ch : name)
            ch = static_cast<wchar_t>(std::towlower(ch));
        if (name.compare(0, word.size(), word) == 0)
            return i + 1;
    }
    return 0;
}

// Walks the tokens with the cursor m_i. TryTime and TryDate either move past what they read and
// return true, or return false with the cursor where it was, though outputs may have changed.
// Values are not checked against the calendar here; SetDateTime does that afterwards.
class DateParser {
public:
    explicit DateParser(const std::vector<Token>& tokens) : m_t(tokens) {}

    // Takes a date, a time or both in either order. For 6/15/2021 2:30 pm, TryTime reads the 6,
    // finds no colon or am/pm and goes back; TryDate takes the date, and the second round reads
    // 14:30.
    bool Parse(int& y, int& mo, int& d, int& h, int& mi, int& s)
    {
        // An optional weekday name (and comma) in front; it is not checked against the date.
        if (IsWord() && MatchName(m_t[m_i].text, kDayLong, 7)) {
            ++m_i;
            SkipSep(L',');
        }
        bool haveDate = false, haveTime = false;
        for (int part = 0; part < 2 && m_i < m_t.size(); ++part) {
            // The comma between the parts is optional. When nothing follows it, both attempts
            // below fail and the text is refused.
            if (part == 1 && !SkipSep(L',') && m_i >= m_t.size())
                break;
            if (!haveTime && TryTime(h, mi, s)) {
                haveTime = true;
            } else if (!haveDate && TryDate(y, mo, d)) {
                haveDate = true;
            } else {
                return false;
            }
        }
        // Refuses leftover tokens, and a text with only a weekday name.
        if (m_i != m_t.size() || (!haveDate && !haveTime))
            return false;
        // A time alone gets the day of DATE 0, so the value is just the fraction: 10:30 becomes
        // 0.4375.
        if (!haveDate) {
            y = 1899;
            mo = 12;
            d = 30;
        }
        // A failed TryTime can leave a number behind, as 6/15 leaves 6 in h, so the time is
        // cleared.
        if (!haveTime)
            h = mi = s = 0;
        return true;
    }

private:
    bool IsNumber(size_t k = 0) const { return m_i + k < m_t.size() && m_t[m_i + k].kind == Token::Number; }
    bool IsWord(size_t k = 0) const { return m_i + k < m_t.size() && m_t[m_i + k].kind == Token::Word; }
    bool IsSep(wchar_t c, size_t k = 0) const
    {
        return m_i + k < m_t.size() && m_t[m_i + k].kind == Token::Sep && m_t[m_i + k].sep == c;
    }
    bool SkipSep(wchar_t c)
    {
        if (!IsSep(c))
            return false;
        ++m_i;
        return true;
    }
    int MonthAt(size_t k) const { return IsWord(k) ? MatchName(m_t[m_i + k].text, kMonthLong, 12) : 0; }

    static int FullYear(const Token& t)
    {
        // One or two digits are placed in 1930..2029: 29 means 2029 and 30 means 1930. Longer
        // years are taken as written.
        if (t.digits <= 2)
            return t.value < 30 ? 2000 + t.value : 1900 + t.value;
        return t.value;
    }

    // Dates without a year take the current local one, so the same text can give another result
    // next year.
    static int CurrentYear()
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return now.wYear;
    }

    // h:mm[:ss] [am|pm] or h am|pm.
    bool TryTime(int& h, int& mi, int& s)
    {
        size_t start = m_i;
        if (!IsNumber() || m_t[m_i].digits > 2)
            return false;
        h = m_t[m_i++].value;
        mi = s = 0;
        bool colon = false;
        if (SkipSep(L':')) {
            colon = true;
            if (!IsNumber() || m_t[m_i].digits > 2)
                return Rewind(start);
            mi = m_t[m_i++].value;
            if (SkipSep(L':')) {
                if (!IsNumber() || m_t[m_i].digits > 2)
                    return Rewind(start);
                s = m_t[m_i++].value;
            }
        }
        int ampm = 0;
        if (IsWord() && (m_t[m_i].text == L"am" || m_t[m_i].text == L"pm")) {
            ampm = m_t[m_i].text == L"am" ? 1 : 2;
            ++m_i;
        }
        // A bare number is not a time; it is handed back so that TryDate can read it as a day,
        // month or year.
        if (!colon && !ampm)
            return Rewind(start);
        if (ampm) {
            if (h > 12)
                return Rewind(start);
            // Twelve counts as hour 0 of its half day: 12 am gives 0, 12 pm gives 0 + 12 = 12, and
            // 2 pm gives 14.
            if (h == 12)
                h = 0;
            if (ampm == 2)
                h += 12;
        }
        return true;
    }

    // The first number's digit count and the separator after it choose the layout. No layout is
    // tried after another has begun to match, so 2021-06/15 fails at once.
    bool TryDate(int& y, int& mo, int& d)
    {
        size_t start = m_i;
        if (IsNumber()) {
            const Token& first = m_t[m_i];
            if (first.digits >= 3) {
                // Year first: 2021/06/15, 2021-06-15, 2021.06.15 (one separator throughout).
                wchar_t sep = 0;
                for (wchar_t c : {L'/', L'-', L'.'})
                    if (IsSep(c, 1))
                        sep = c;
                if (!sep || !IsNumber(2) || !IsSep(sep, 3) || !IsNumber(4))
                    return false;
                y = first.value;
                mo = m_t[m_i + 2].value;
                d = m_t[m_i + 4].value;
                m_i += 5;
                return true;
            }
            if (IsSep(L'/', 1) || IsSep(L'-', 1)) {
                // Month first: 6/15/2021, 6/15/21, 6/15.
                wchar_t sep = m_t[m_i + 1].sep;
                if (!IsNumber(2) || m_t[m_i + 2].digits > 2)
                    return false;
                mo = first.value;
                d = m_t[m_i + 2].value;
                m_i += 3;
                // The year must follow the same separator. In 6/15-21 the date ends after 15, and
                // the leftover tokens make Parse refuse the text.
                if (IsSep(sep) && IsNumber(1)) {
                    y = FullYear(m_t[m_i + 1]);
                    m_i += 2;
                } else {
                    y = CurrentYear();
                }
                return true;
            }
            // Day, month name, year: 15 Jun 2021.
            if (first.digits <= 2 && MonthAt(1)) {
                d = first.value;
                mo = MonthAt(1);
                m_i += 2;
                SkipSep(L',');
                // A number with a colon after it is the hour of a following time, not a year: 15
                // Jun 10:30 takes the current year.
                if (IsNumber() && !IsSep(L':', 1)) {
                    y = FullYear(m_t[m_i]);
                    ++m_i;
                } else {
                    y = CurrentYear();
                }
                return true;
            }
            return Rewind(start);
        }
        // Month name, day, year: Jun 15 2021, June 15, 2021.
        if (MonthAt(0) && IsNumber(1) && m_t[m_i + 1].digits <= 2 && !IsSep(L':', 2)) {
            mo = MonthAt(0);
            d = m_t[m_i + 1].value;
            m_i += 2;
            size_t beforeYear = m_i;
            SkipSep(L',');
            if (IsNumber() && !IsSep(L':', 1)) {
                y = FullYear(m_t[m_i]);
                ++m_i;
            } else {
                // Gives the comma back for Parse to skip, as in June 15, 10:30.
                m_i = beforeYear;
                y = CurrentYear();
            }
            return true;
        }
        return false;
    }

    // Returns false so that a failing attempt can restore the cursor and leave in one statement.
    bool Rewind(size_t start)
    {
        m_i = start;
        return false;
    }

    // Held by reference: the token vector must outlive the parser.
    const std::vector<Token>& m_t;
    size_t m_i = 0;
};

} // namespace

// --- SYSTEMTIME and FILETIME ---

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime)
        return;
    int64_t us = platform::WallTimeMicroseconds();
    uint64_t v = 0;
    // Rounding down keeps the rest positive before 1970 too; times 10 turns microseconds into
    // 100-ns units. If the clock is out of range, v stays 0 and the result is 1601-01-01.
    FileTimeFromUnixChecked(FloorDiv(us, 1000000), (us - FloorDiv(us, 1000000) * 1000000) * 10, v);
    FILETIME ft = platform::FileTimeFromUInt64(v);
    FileTimeToSystemTime(&ft, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime)
        return;
    int64_t us = platform::WallTimeMicroseconds();
    int64_t secs = FloorDiv(us, 1000000);
    struct tm t {};
    if (!LocalFields(secs, t)) {
        // Without local fields the caller gets UTC rather than an unfilled struct.
        GetSystemTime(lpSystemTime);
        return;
    }
    lpSystemTime->wYear = static_cast<WORD>(t.tm_year + 1900);
    lpSystemTime->wMonth = static_cast<WORD>(t.tm_mon + 1);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    lpSystemTime->wDay = static_cast<WORD>(t.tm_mday);
    lpSystemTime->wHour = static_cast<WORD>(t.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(t.tm_min);
    lpSystemTime->wSecond = static_cast<WORD>(t.tm_sec);
    lpSystemTime->wMilliseconds = static_cast<WORD>((us - secs * 1000000) / 1000);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime)
{
    // The month is tested before DaysInMonth uses it as an index. wDayOfWeek is ignored.
    if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > kMaxFileTimeYear || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t secs = DaysFromCivil(st->wYear, st->wMonth, st->wDay) * kSecondsPerDay + st->wHour * 3600 +
                   st->wMinute * 60 + st->wSecond;
    uint64_t v = 0;
    // The result needs no check, since the years accepted above all fit the FILETIME range.
    FileTimeFromUnixChecked(secs, st->wMilliseconds * 10000LL, v);
    *lpFileTime = platform::FileTimeFromUInt64(v);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME st)
{
    if (!lpFileTime || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t v = platform::FileTimeToUInt64(*lpFileTime);
    // Values with the top bit set are refused, which also keeps the year small enough for a WORD.
    if (v >= (uint64_t(1) << 63)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t secs, rest;
    SplitFileTime(v, secs, rest);
    int64_t days = FloorDiv(secs, kSecondsPerDay);
    int64_t sod = secs - days * kSecondsPerDay;
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDayOfWeek = static_cast<WORD>(WeekDay(days));
    st->wDay = static_cast<WORD>(d);
    st->wHour = static_cast<WORD>(sod / 3600);
    st->wMinute = static_cast<WORD>(sod / 60 % 60);
    st->wSecond = static_cast<WORD>(sod % 60);
    // Anything below a millisecond is cut off, so converting back may not give the same FILETIME.
    st->wMilliseconds = static_cast<WORD>(rest / 10000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t secs, rest;
    SplitFileTime(platform::FileTimeToUInt64(*lpFileTime), secs, rest);
    struct tm t {};
    uint64_t v = 0;
    // tm_gmtoff is the offset in force at that very moment, daylight saving included; two hours
    // east of UTC adds 7200 seconds. The sum is checked again because it can leave the range near
    // 1601.
    if (!LocalFields(secs, t) || !FileTimeFromUnixChecked(secs + t.tm_gmtoff, rest, v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpLocalFileTime = platform::FileTimeFromUInt64(v);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t secs, rest;
    SplitFileTime(platform::FileTimeToUInt64(*lpLocalFileTime), secs, rest);
    // Reads the local value as if it were UTC just to get its clock fields; mktime then finds the
    // real UTC time. The offset cannot simply be subtracted, as it depends on the moment being
    // looked for.
    int64_t days = FloorDiv(secs, kSecondsPerDay);
    int64_t sod = secs - days * kSecondsPerDay;
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    struct tm t {};
    t.tm_year = static_cast<int>(y - 1900);
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = static_cast<int>(sod / 3600);
    t.tm_min = static_cast<int>(sod / 60 % 60);
    t.tm_sec = static_cast<int>(sod % 60);
    // Lets the C library decide whether daylight saving applies on that date.
    t.tm_isdst = -1;
    __time64_t utc = 0;
    uint64_t v = 0;
    if (!MakeLocal(t, utc) || !FileTimeFromUnixChecked(utc, rest, v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = platform::FileTimeFromUInt64(v);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    uint64_t a = platform::FileTimeToUInt64(*lpFileTime1);
    uint64_t b = platform::FileTimeToUInt64(*lpFileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// --- CTimeSpan ---

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + 24 * static_cast<__time64_t>(lDays))))
{
}

// Knows only %D, %H, %M, %S and %%; other conversions and a lone '%' at the end are copied as they
// stand. A null format gives an empty string.
CString CTimeSpan::Format(LPCTSTR pszFormat) const
{
    std::wstring out;
    for (const wchar_t* p = pszFormat ? pszFormat : L""; *p; ++p) {
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case L'D':
            AppendNumber(out, GetDays(), 1, false);
            break;
        case L'H':
            AppendNumber(out, GetHours(), 2, false);
            break;
        case L'M':
            AppendNumber(out, GetMinutes(), 2, false);
            break;
        case L'S':
            AppendNumber(out, GetSeconds(), 2, false);
            break;
        case L'%':
            out += L'%';
            break;
        default:
            out += L'%';
            out += *p;
            break;
        }
    }
    return CString(out.c_str());
}

// --- CTime ---

CTime CTime::GetCurrentTime()
{
    return CTime(FloorDiv(platform::WallTimeMicroseconds(), 1000000));
}

// Takes local time and normalizes like mktime, so 31 June becomes 1 July rather than an error.
// nDST goes to tm_isdst: negative lets the library decide.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    if (!MakeLocal(t, m_time))
        m_time = -1;
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

// A FILETIME is already UTC, so the daylight saving argument has no use here. The part below a
// second is dropped.
CTime::CTime(const FILETIME& ft, int)
{
    int64_t rest;
    SplitFileTime(platform::FileTimeToUInt64(ft), m_time, rest);
}

int CTime::GetYear() const
{
    return LocalField(m_time, &tm::tm_year, 1900);
}

int CTime::GetMonth() const
{
    return LocalField(m_time, &tm::tm_mon, 1);
}

int CTime::GetDay() const
{
    return LocalField(m_time, &tm::tm_mday, 0);
}

int CTime::GetHour() const
{
    return LocalField(m_time, &tm::tm_hour, 0);
}

int CTime::GetMinute() const
{
    return LocalField(m_time, &tm::tm_min, 0);
}

int CTime::GetSecond() const
{
    return LocalField(m_time, &tm::tm_sec, 0);
}

// 1 for Sunday to 7 for Saturday, and 0 when the time has no local fields.
int CTime::GetDayOfWeek() const
{
    return LocalField(m_time, &tm::tm_wday, 1);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (!ptm)
        return nullptr;
    // Works on a copy, so the caller's struct stays untouched on failure.
    struct tm t {};
    if (!LocalFields(m_time, t))
        return nullptr;
    *ptm = t;
    return ptm;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t {};
    // Keeps to the years that SystemTimeToFileTime accepts.
    if (!LocalFields(m_time, t) || t.tm_year + 1900 < 1601 || t.tm_year + 1900 > kMaxFileTimeYear)
        return false;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return true;
}

CString CTime::Format(LPCTSTR pszFormat) const
{
    struct tm t {};
    if (!pszFormat || !LocalFields(m_time, t))
        return CString();
    std::wstring out;
    FormatTm(out, pszFormat, t);
    return CString(out.c_str());
}

// --- COleDateTime ---

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return COleDateTime(st);
}

// Returns 0 on success and 1 on failure. Unlike the CTime constructor it does not normalize: 31
// June makes the object invalid.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    if (!OleFieldsValid(nYear, nMonth, nDay, nHour, nMin, nSec)) {
        m_dt = 0.0;
        m_status = invalid;
        return 1;
    }
    m_dt = OleFromFields(nYear, nMonth, nDay, nHour, nMin, nSec);
    m_status = valid;
    return 0;
}

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, DWORD)
{
    std::vector<Token> tokens;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (lpszDate && Tokenize(lpszDate, tokens) && DateParser(tokens).Parse(y, mo, d, h, mi, s)) {
        // The flags act before the range check, so with VAR_TIMEVALUEONLY the text 2/31/2021 10:30
        // still gives 10:30. With both flags the result is DATE 0.
        if (dwFlags & VAR_TIMEVALUEONLY) {
            y = 1899;
            mo = 12;
            d = 30;
        }
        if (dwFlags & VAR_DATEVALUEONLY)
            h = mi = s = 0;
        if (SetDateTime(y, mo, d, h, mi, s) == 0)
            return true;
    }
    m_dt = 0.0;
    m_status = invalid;
    return false;
}

// Builds a getter that decodes m_dt anew on each call and returns -1 for an invalid or
// out-of-range date. expr is written in terms of the local f.
#define OLE_FIELD(name, expr)                                                                                          \
    int COleDateTime::name() const                                                                                     \
    {                                                                                                                  \
        OleFields f;                                                                                                   \
        if (m_status != valid || !FieldsFromOle(m_dt, f))                                                              \
            return -1;                                                                                                 \
        return expr;                                                                                                   \
    }
// GetDayOfWeek adds 1 to count from 1 for Sunday, as CTime does.
OLE_FIELD(GetYear, f.year)
OLE_FIELD(GetMonth, f.month)
OLE_FIELD(GetDay, f.day)
OLE_FIELD(GetHour, f.hour)
OLE_FIELD(GetMinute, f.minute)
OLE_FIELD(GetSecond, f.second)
OLE_FIELD(GetDayOfWeek, f.weekDay + 1)
OLE_FIELD(GetDayOfYear, f.dayOfYear)
#undef OLE_FIELD

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    OleFields f;
    // Years from 100 on are passed through, so the result may lie before 1601, where
    // SystemTimeToFileTime refuses it.
    if (m_status != valid || !FieldsFromOle(m_dt, f))
        return false;
    st.wYear = static_cast<WORD>(f.year);
    st.wMonth = static_cast<WORD>(f.month);
    st.wDayOfWeek = static_cast<WORD>(f.weekDay);
    st.wDay = static_cast<WORD>(f.day);
    st.wHour = static_cast<WORD>(f.hour);
    st.wMinute = static_cast<WORD>(f.minute);
    st.wSecond = static_cast<WORD>(f.second);
    st.wMilliseconds = 0;
    return true;
}

bool COleDateTime::operator==(const COleDateTime& o) const
{
    // Compares moments, not raw numbers: -0.25 and 0.25 both mean 06:00 on 1899-12-30 and are
    // equal.
    return m_status == o.m_status && OleLinear(m_dt) == OleLinear(o.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Raw values would sort times within a day before 1899-12-30 backwards: -1.75 is 18:00 and
    // later than -1.25, which is 06:00. The status plays no part here.
    return OleLinear(m_dt) < OleLinear(o.m_dt);
}
