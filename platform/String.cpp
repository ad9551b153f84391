/*
 * Implements CString on a std::wstring, together with printf-style formatting, strtod- and
 * strtol-style number reads and sscanf-style scanning whose results do not follow the process
 * locale. FormatString parses a conversion into a FieldSpec and hands it with the next tagged
 * argument to an Append function, which builds a narrow format for snprintf and widens the result.
 * ScanString works the other way round and writes through tagged targets. Because arguments and
 * targets carry their kind, a conversion that does not match is converted by value instead of
 * reinterpreting memory. Floating-point text goes through ScanFloatText in both the number reads
 * and ScanString, while integers have a saturating reader and a separate loop in ScanString. A
 * buffer taken with GetBuffer is to be ended with ReleaseBuffer.
 */
#include "platform/String.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <ostream>
#include <vector>

namespace {

// White space as the C library's iswspace sees it in the C locale.
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// ASCII digits only. The terminating 0 is no digit, so the digit loops of the format parsers stop
// at the end of the text by themselves.
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Letters of either case continue after 9, up to 35 for z. The 99 for other characters lies above
// the largest base, 36, so a caller needs just "value < base", and that test also ends its loop at
// the terminating 0.
int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return 99;
}

// Folds ASCII letters alone; accented and other letters stay as they are, so MakeUpper and
// CompareNoCase give the same result under any locale.
wchar_t FoldUpper(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Null counts as length 0, which lets Replace treat a null search text like an empty one.
size_t SafeLength(const wchar_t* psz)
{
    return psz ? std::wcslen(psz) : 0;
}

// A null or empty set has no members: trimming with it removes nothing, SpanIncluding returns an
// empty string and SpanExcluding the whole one.
bool InSet(wchar_t c, const wchar_t* set)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// The C locale, made once; number text is produced under it whatever the process locale is.
locale_t CLocale()
{
    // A local static is initialized once even when several threads arrive together. It stays null
    // if newlocale fails, which is why Enter tests it before switching.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for its lifetime, on first use only.
class CLocaleScope {
public:
    CLocaleScope() = default;
    // A copy would restore the saved locale a second time, so copying is ruled out.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope()
    {
        // Without a switch there is nothing to undo, so a scope that was never entered leaves the
        // thread's locale alone.
        if (m_active)
            uselocale(m_old);
    }
    void Enter()
    {
        // FormatString calls this before many of its conversions. Without the m_active test a
        // second call would save the C locale as m_old, and the destructor would then leave the
        // thread in it.
        if (!m_active && CLocale()) {
            m_old = uselocale(CLocale());
            m_active = true;
        }
    }

private:
    bool m_active = false;
    // Meaningful only while m_active is set.
    locale_t m_old = nullptr;
};

// ---- Number reads -------------------------------------------------------------------------------------------------

// Reads the longest leading decimal floating-point number of [p, p+limit) (limit < 0: no limit): optional sign, digits
// with an optional point (at least one digit), optional exponent. Returns the characters used (0: no number).
template <typename Ch> size_t ScanFloatText(const Ch* p, long limit, double& value)
{
    // The limit is tested before the character is read, so a limited range needs no terminating 0;
    // an unlimited one does.
    auto avail = [&](size_t i) { return (limit < 0 || static_cast<long>(i) < limit) && p[i] != 0; };
    size_t i = 0;
    bool negative = false;
    if (avail(i) && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    // The number is rebuilt as plain ASCII without its sign, because from_chars works on char and
    // accepts no leading '+'. The sign still counts in the characters used.
    std::string text;
    size_t digits = 0;
    while (avail(i) && p[i] >= '0' && p[i] <= '9') {
        text.push_back(static_cast<char>(p[i]));
        ++i;
        ++digits;
    }
    if (avail(i) && p[i] == '.') {
        size_t j = i + 1;
        std::string frac;
        while (avail(j) && p[j] >= '0' && p[j] <= '9') {
            frac.push_back(static_cast<char>(p[j]));
            ++j;
        }
        // The point belongs to the number when there is a digit on at least one side: "5." and
        // ".5" each use 2 characters, while a lone "." leaves digits at 0 and is no number.
        if (digits > 0 || !frac.empty()) {
            text.push_back('.');
            text += frac;
            digits += frac.size();
            i = j;
        }
    }
    if (digits == 0)
        return 0;
    // The exponent is taken only once a digit of it is seen. "12e+" therefore reads as 12 with 2
    // characters used, and "e+" is left for whatever follows.
    if (avail(i) && (p[i] == 'e' || p[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (avail(j) && (p[j] == '+' || p[j] == '-')) {
            exp.push_back(static_cast<char>(p[j]));
            ++j;
        }
        if (avail(j) && p[j] >= '0' && p[j] <= '9') {
            while (avail(j) && p[j] >= '0' && p[j] <= '9') {
                exp.push_back(static_cast<char>(p[j]));
                ++j;
            }
            text += exp;
            i = j;
        }
    }
    double v = 0;
    // from_chars takes '.' as the decimal point whatever the locale, so no CLocaleScope is needed
    // for reading.
    auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Like strtod: HUGE_VAL on overflow, 0 on underflow, told apart by the decimal magnitude of the number. The
        // exponent saturates far beyond a double's range, so that an exponent of any length adds up without
        // overflowing.
        constexpr long long kExponentCap = 1000000000;
        const size_t e = text.find('e');
        long long exponent = 0;
        if (e != std::string::npos) {
            size_t k = e + 1;
            const bool negativeExponent = text[k] == '-';
            if (text[k] == '+' || text[k] == '-')
                ++k;
            for (; k < text.size(); ++k)
                exponent = std::min(exponent * 10 + (text[k] - '0'), kExponentCap);
            if (negativeExponent)
                exponent = -exponent;
        }
        const size_t mantissaEnd = (e == std::string::npos) ? text.size() : e;
        size_t point = text.find('.');
        if (point == std::string::npos || point > mantissaEnd)
            point = mantissaEnd;
        // A range error implies a non-zero mantissa, so this finds a digit in front of the
        // exponent; leading zeros are skipped because they add nothing to the magnitude.
        const size_t firstNonZero = text.find_first_of("123456789");
        // Distance from the first significant digit to the decimal point, shifted by the exponent.
        // "1e400" gives 400 + 1 - 0 = 401 and so HUGE_VAL; "0.001e-400" gives -400 + 1 - 4 = -403
        // and so 0.
        const long long magnitude = exponent + static_cast<long long>(point) - static_cast<long long>(firstNonZero);
        v = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    // Negating at the end covers the special results too: "-1e400" becomes -HUGE_VAL and "-0"
    // becomes negative zero.
    value = negative ? -v : v;
    return i;
}

// strtol-style integer read, with the handheld's 32-bit long: out-of-range values saturate at LONG's limits.
template <typename Ch> long long ScanIntegerText(const Ch* psz, const Ch** pEnd, int base, bool isUnsigned)
{
    const Ch* p = psz;
    // Set before anything can fail, so each early return reports that no character was used.
    if (pEnd)
        *pEnd = psz;
    if (!p)
        return 0;
    // Base 0 means that the text's own prefix decides; other bases outside 2 to 36 read nothing.
    if (base != 0 && (base < 2 || base > 36))
        return 0;
    while (IsSpace(static_cast<wchar_t>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The prefix counts only when a hexadecimal digit follows it. In "0xg" the '0' is read as the
    // number 0 and the end pointer is left at the 'x'.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        DigitValue(static_cast<wchar_t>(p[2])) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped here: it is read as an octal digit, so that "0" alone is
        // still a number.
        base = (p[0] == '0') ? 8 : 10;
    }
    unsigned long long value = 0;
    bool overflow = false;
    const Ch* digitsStart = p;
    while (DigitValue(static_cast<wchar_t>(*p)) < base) {
        value = value * base + DigitValue(static_cast<wchar_t>(*p));
        // Digits are read on after an overflow so that the end pointer lands behind the whole
        // number. The flag stays set because value itself may wrap around 64 bits in a long run of
        // digits.
        if (value > 0xFFFFFFFFull)
            overflow = true;
        ++p;
    }
    // With no digits the end pointer stays at the start of the text, which gives back the white
    // space and sign already passed.
    if (p == digitsStart)
        return 0;
    if (pEnd)
        *pEnd = p;
    if (isUnsigned) {
        if (overflow)
            return 0xFFFFFFFFll;
        // A minus sign wraps within 32 bits as in strtoul: "-1" gives 0xFFFFFFFF. Overflow has
        // been answered before, so value fits in 32 bits here.
        return negative ? static_cast<long long>(static_cast<uint32_t>(0u - static_cast<uint32_t>(value)))
                        : static_cast<long long>(value);
    }
    // The negative side reaches one further than the positive: 0x80000000 is still exact as
    // -2147483648, and anything larger saturates.
    if (negative)
        return (overflow || value > 0x80000000ull) ? INT32_MIN : -static_cast<long long>(value);
    return (overflow || value > 0x7FFFFFFFull) ? INT32_MAX : static_cast<long long>(value);
}

// ---- Format -------------------------------------------------------------------------------------------------------

struct FieldSpec {
    // The flag characters in the order they were met, without repeats.
    std::string flags;
    // -1 when the format gives no width.
    int width = -1;
    // -1 when the format gives none, which differs from 0: "%.f" asks for precision 0, "%f" for
    // the default.
    int precision = -1;
    // Ptr stands for z, t and a plain I. IntegerBits treats None, L and Ptr alike, so only HH, H
    // and LL change the number of bits.
    enum Length { None, HH, H, L, LL, Ptr } length = None;
    wchar_t conv = 0;
};

constexpr int kMaxWidth = 4096; // a width or precision beyond this is cut: no Format call needs more

// Going through unsigned char gives bytes 0x80 to 0xFF the codes 128 to 255; a signed char would
// turn into a negative value first. The length is explicit, so 0 bytes are copied as well.
void AppendNarrow(std::wstring& out, const char* s, size_t n)
{
    const size_t start = out.size();
    out.resize(start + n);
    for (size_t k = 0; k < n; ++k)
        out[start + k] = static_cast<wchar_t>(static_cast<unsigned char>(s[k]));
}

// Runs snprintf with the given narrow format and one value, appending the result.
template <typename T> void AppendPrintf(std::wstring& out, const std::string& fmt, T value)
{
    char stack[128];
    // snprintf returns the length the full text needs, without its terminating 0, even when it was
    // cut. A text of 127 characters fits the stack buffer; one of 128 needs the second pass.
    int n = std::snprintf(stack, sizeof stack, fmt.c_str(), value);
    // A failed conversion adds nothing to the output.
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof stack) {
        AppendNarrow(out, stack, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), fmt.c_str(), value);
    AppendNarrow(out, big.data(), static_cast<size_t>(n));
}

// Builds for example "%-8.3lld" from flag '-', width 8, precision 3, length "ll" and 'd'. The
// length names the type the caller really passes to snprintf, not the prefix written in the
// original format; a '*' has been replaced by its number before this.
std::string NarrowFieldSpec(const FieldSpec& field, const char* length, char conv)
{
    std::string fmt = "%" + field.flags;
    if (field.width >= 0)
        fmt += std::to_string(field.width);
    if (field.precision >= 0)
        fmt += "." + std::to_string(field.precision);
    fmt += length;
    fmt.push_back(conv);
    return fmt;
}

// Used for text and characters, where '-' is the only flag that matters; a '0' flag still pads
// with blanks. With width 5, "ab" gets three blanks in front, or behind when '-' is set. A body
// longer than the width is not cut.
void Pad(std::wstring& out, const std::wstring& body, const FieldSpec& field)
{
    bool left = field.flags.find('-') != std::string::npos;
    size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
    if (!left && body.size() < width)
        out.append(width - body.size(), L' ');
    out += body;
    if (left && body.size() < width)
        out.append(width - body.size(), L' ');
}

// Takes an argument's value as an integer whatever its kind; text counts as 0.
long long ArgAsSigned(const platform::FormatArg& a)
{
    using K = platform::FormatArg;
    switch (a.kind) {
    case K::Signed:
        return a.i;
    case K::Unsigned:
        // Values above LLONG_MAX keep their bit pattern, which AppendInteger reads back as
        // unsigned.
        return static_cast<long long>(a.u);
    case K::Floating:
        // NaN compares false with both limits below, so it has to be sorted out first. The limits
        // lie just inside the range of long long (about 9.223e18), because casting a double beyond
        // that range is undefined.
        if (std::isnan(a.d))
            return 0;
        if (a.d >= 9.2e18)
            return LLONG_MAX;
        if (a.d <= -9.2e18)
            return LLONG_MIN;
        return static_cast<long long>(a.d);
    case K::Pointer:
        return static_cast<long long>(reinterpret_cast<uintptr_t>(a.p));
    default:
        return 0;
    }
}

// An integer given to a floating conversion is converted by value, so 3 under %f prints as
// 3.000000. Text and pointers count as 0.
double ArgAsDouble(const platform::FormatArg& a)
{
    using K = platform::FormatArg;
    switch (a.kind) {
    case K::Floating:
        return a.d;
    case K::Signed:
        return static_cast<double>(a.i);
    case K::Unsigned:
        return static_cast<double>(a.u);
    default:
        return 0.0;
    }
}

// The number of bits an integer argument is formatted with: the size prefix when given; else 32 bits, as the
// handheld's int and long, unless a 64-bit argument does not fit in 32 bits (then all 64 are kept).
int IntegerBits(const platform::FormatArg& a, FieldSpec::Length length)
{
    using K = platform::FormatArg;
    // An explicit hh, h or ll wins over the argument's own size. A single l falls to the default,
    // since long is 32 bits on the handheld.
    switch (length) {
    case FieldSpec::HH:
        return 8;
    case FieldSpec::H:
        return 16;
    case FieldSpec::LL:
        return 64;
    default:
        break;
    }
    // An argument of 5000000000 under %d thus prints in full instead of losing its upper half.
    if (a.kind == K::Signed && a.size == 8 && (a.i < INT32_MIN || a.i > INT32_MAX))
        return 64;
    if (a.kind == K::Unsigned && a.size == 8 && a.u > 0xFFFFFFFFull)
        return 64;
    if (a.kind == K::Floating || a.kind == K::Pointer) {
        // The upper limit is that of unsigned 32-bit, so a double of 3e9 is still formatted with
        // 32 bits: %u shows 3000000000, while %d shows -1294967296.
        long long v = ArgAsSigned(a);
        if (a.kind == K::Pointer || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
            return 64;
    }
    return 32;
}

void AppendText(std::wstring& out, const platform::FormatArg* a, const FieldSpec& field)
{
    using K = platform::FormatArg;
    std::wstring body;
    // The precision is the greatest number of characters taken. The loops test it before reading,
    // so text with a precision need not be terminated within that length.
    size_t maxLen = field.precision >= 0 ? static_cast<size_t>(field.precision) : SIZE_MAX;
    if (!a) {
        // missing argument: empty text
    } else if (a->kind == K::WideText) {
        const wchar_t* s = a->ws ? a->ws : L"(null)";
        for (size_t k = 0; k < maxLen && s[k]; ++k)
            body.push_back(s[k]);
    } else if (a->kind == K::NarrowText) {
        const char* s = a->ns ? a->ns : "(null)";
        for (size_t k = 0; k < maxLen && s[k]; ++k)
            body.push_back(static_cast<wchar_t>(static_cast<unsigned char>(s[k])));
    } else if (a->kind == K::Pointer && a->p == nullptr) {
        body = std::wstring(L"(null)").substr(0, maxLen);
    } else if (a->kind == K::Floating) {
        // A floating number given for %s is written in its %g form; the precision cuts real text
        // only, not numbers.
        AppendPrintf(body, "%g", a->d);
    } else {
        // A number given for %s is written in decimal instead of being taken for an address.
        AppendPrintf(body, "%lld", ArgAsSigned(*a));
    }
    // Padding comes after the cut: "%5.2s" with "abc" gives three blanks and "ab".
    Pad(out, body, field);
}

void AppendChar(std::wstring& out, const platform::FormatArg* a, const FieldSpec& field)
{
    using K = platform::FormatArg;
    // A missing argument or null text still yields one character, with code 0, so the result can
    // hold an embedded 0.
    wchar_t ch = 0;
    if (a) {
        // Text gives its first character. A one-byte argument, or an h prefix, is masked to 8 bits
        // so that a negative char becomes a code from 128 to 255 instead of a sign-extended one.
        if (a->kind == K::WideText)
            ch = a->ws ? a->ws[0] : 0;
        else if (a->kind == K::NarrowText)
            ch = a->ns ? static_cast<wchar_t>(static_cast<unsigned char>(a->ns[0])) : 0;
        else if (a->size == 1 || field.length == FieldSpec::H || field.length == FieldSpec::HH)
            ch = static_cast<wchar_t>(static_cast<unsigned long long>(ArgAsSigned(*a)) & 0xFF);
        else
            ch = static_cast<wchar_t>(static_cast<uint32_t>(ArgAsSigned(*a)));
    }
    Pad(out, std::wstring(1, ch), field);
}

void AppendInteger(std::wstring& out, const platform::FormatArg* a, const FieldSpec& field)
{
    // Stands in for a missing argument, which then prints as 0 with its field width and flags
    // applied.
    static const platform::FormatArg zero(0);
    const platform::FormatArg& arg = a ? *a : zero;
    int bits = IntegerBits(arg, field.length);
    unsigned long long raw = static_cast<unsigned long long>(ArgAsSigned(arg));
    // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own.
    unsigned long long mask = bits == 64 ? ~0ull : ((1ull << bits) - 1);
    raw &= mask;
    char conv = static_cast<char>(field.conv);
    if (conv == 'd' || conv == 'i') {
        long long v = static_cast<long long>(raw);
        // The top bit of the narrowed value is its sign. For 65535 under %hd, bits is 16 and raw
        // 0xFFFF; bit 15 is set, the upper bits are filled with ones and the result is -1.
        if (bits < 64 && (raw >> (bits - 1)) != 0)
            v = static_cast<long long>(raw | ~mask); // sign-extend
        // The value goes to snprintf as long long, so all narrowing must be done by now. An int of
        // -1 under %x has already been masked to 32 bits and prints as ffffffff.
        AppendPrintf(out, NarrowFieldSpec(field, "ll", 'd'), v);
    } else {
        AppendPrintf(out, NarrowFieldSpec(field, "ll", conv), raw);
    }
}

void AppendFloating(std::wstring& out, const platform::FormatArg* a, const FieldSpec& field)
{
    double v = a ? ArgAsDouble(*a) : 0.0;
    // The value is a double whatever size prefix the format had, so no length is passed on.
    AppendPrintf(out, NarrowFieldSpec(field, "", static_cast<char>(field.conv)), v);
}

} // namespace

// ---- FormatArg / FormatString -------------------------------------------------------------------------------------

platform::FormatArg::FormatArg(const CString& v) : kind(WideText), size(8), ws(v.GetString()) {}

// Arguments are used in order. One made from a CString holds a pointer to that string's
// characters, so the string has to outlive the call. A null format gives an empty result.
std::wstring platform::FormatString(const wchar_t* format, const FormatArg* args, size_t nArgs)
{
    std::wstring out;
    if (!format)
        return out;
    // Created inactive: a format with nothing but literal text and characters never switches the
    // locale. Its destructor restores the old one at every return.
    CLocaleScope locale;
    size_t next = 0;
    // Past the last argument this returns null and next stays put; the Append functions turn null
    // into empty text, a 0 character or the number 0.
    auto take = [&]() -> const FormatArg* { return next < nArgs ? &args[next++] : nullptr; };
    auto takeInt = [&]() -> long long {
        const FormatArg* a = take();
        return a ? ArgAsSigned(*a) : 0;
    };

    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            // A run of ordinary characters is copied in one piece up to the next '%' or the end.
            const wchar_t* q = p;
            while (*q && *q != L'%')
                ++q;
            out.append(p, q);
            p = q;
            continue;
        }
        // Kept so that a conversion that cannot be read is copied to the output from its '%' on.
        const wchar_t* specStart = p;
        ++p;
        FieldSpec field;
        for (;; ++p) {
            if (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0') {
                if (field.flags.find(static_cast<char>(*p)) == std::string::npos)
                    field.flags.push_back(static_cast<char>(*p));
            } else {
                break;
            }
        }
        // A '*' takes its argument before the value does, so the order is width, precision, value.
        // A negative width means left alignment in a field of the positive size.
        if (*p == L'*') {
            long long w = takeInt();
            if (w < 0) {
                if (field.flags.find('-') == std::string::npos)
                    field.flags.push_back('-');
                w = -w;
            }
            field.width = static_cast<int>(std::min<long long>(w, kMaxWidth));
            ++p;
        } else if (IsDigit(*p)) {
            long long w = 0;
            while (IsDigit(*p)) {
                // Limiting at each digit keeps the sum small, so a width of any length cannot
                // overflow.
                w = std::min<long long>(w * 10 + (*p - L'0'), kMaxWidth);
                ++p;
            }
            field.width = static_cast<int>(w);
        }
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                long long pr = takeInt();
                // A negative precision from an argument counts as not given.
                field.precision = pr < 0 ? -1 : static_cast<int>(std::min<long long>(pr, kMaxWidth));
                ++p;
            } else {
                // A point without digits means precision 0.
                long long pr = 0;
                while (IsDigit(*p)) {
                    pr = std::min<long long>(pr * 10 + (*p - L'0'), kMaxWidth);
                    ++p;
                }
                field.precision = static_cast<int>(pr);
            }
        }
        // Size prefixes: h, hh, l, ll, L, q, j, z, t, w, I, I32, I64.
        for (bool more = true; more;) {
            switch (*p) {
            case L'h':
                // The first h gives H, a second one right after turns it into HH; l works the same
                // way below.
                field.length = (field.length == FieldSpec::H) ? FieldSpec::HH : FieldSpec::H;
                ++p;
                break;
            case L'l':
                field.length = (field.length == FieldSpec::L) ? FieldSpec::LL : FieldSpec::L;
                ++p;
                break;
            case L'q':
            case L'j':
            case L'L':
                field.length = FieldSpec::LL;
                ++p;
                break;
            case L'z':
            case L't':
                field.length = FieldSpec::Ptr;
                ++p;
                break;
            case L'w':
                // Skipped without effect: the argument's kind already says whether text is wide.
                ++p;
                break;
            case L'I':
                if (p[1] == L'6' && p[2] == L'4') {
                    field.length = FieldSpec::LL;
                    p += 3;
                } else if (p[1] == L'3' && p[2] == L'2') {
                    // The same as no prefix, so a 64-bit argument that does not fit in 32 bits is
                    // still shown whole.
                    field.length = FieldSpec::None;
                    p += 3;
                } else {
                    field.length = FieldSpec::Ptr;
                    ++p;
                }
                break;
            default:
                more = false;
                break;
            }
        }
        // This is 0 when the format ends inside a conversion; the switch has a case for that.
        field.conv = *p;
        switch (*p) {
        case L'%':
            // Takes no argument and ignores a width.
            out.push_back(L'%');
            break;
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o':
            locale.Enter();
            AppendInteger(out, take(), field);
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            // Without this the decimal point would follow the thread's locale.
            locale.Enter();
            AppendFloating(out, take(), field);
            break;
        case L's':
        case L'S':
            locale.Enter();
            AppendText(out, take(), field);
            break;
        case L'c':
        case L'C':
            // Characters are appended without snprintf, so the locale stays as it is.
            AppendChar(out, take(), field);
            break;
        case L'p': {
            locale.Enter();
            const FormatArg* a = take();
            // A pointer is written as upper-case hexadecimal, filled with zeros to two digits per
            // byte of a pointer. With 8-byte pointers 0x1A2B becomes 0000000000001A2B. Flags,
            // width and precision from the format are replaced.
            FieldSpec ps = field;
            ps.conv = L'X';
            ps.length = FieldSpec::LL;
            ps.flags = "0";
            ps.width = static_cast<int>(2 * sizeof(void*));
            ps.precision = -1;
            FormatArg v(static_cast<unsigned long long>(a ? ArgAsSigned(*a) : 0));
            AppendInteger(out, &v, ps);
            break;
        }
        case L'n':
            take(); // writes nothing back: the count is never needed and writing through it is unsafe
            break;
        case 0:
            // A lone '%' at the end is kept as it stands.
            out.append(specStart, p);
            // Also reached for an unfinished conversion such as "%5". The loop must go on without
            // the ++p below, which would step over the terminating 0.
            continue;
        default:
            // Unknown conversion: the text is kept as it stands.
            out.append(specStart, p + 1);
            // No argument is taken for the unknown conversion itself, so the next one gets the
            // argument it would have had anyway.
            break;
        }
        ++p;
    }
    return out;
}

// ---- CString ------------------------------------------------------------------------------------------------------

CString::CString(const wchar_t* psz)
{
    // Null gives an empty string.
    if (psz)
        m_s = psz;
}

CString::CString(const wchar_t* pch, int nLength)
{
    // The length decides, so pch needs no terminating 0 and embedded zeros are kept. Null, zero or
    // negative lengths give an empty string.
    if (pch && nLength > 0)
        m_s.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(const char* psz)
{
    // Each byte becomes the character of the same code; UTF-8 is not decoded here, FromUtf8 does
    // that.
    if (psz)
        AppendNarrow(m_s, psz, std::strlen(psz));
}

CString::CString(const char* pch, int nLength)
{
    if (pch && nLength > 0)
        AppendNarrow(m_s, pch, static_cast<size_t>(nLength));
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}

CString::CString(wchar_t ch, int nRepeat)
{
    // A count of zero or less gives an empty string.
    if (nRepeat > 0)
        m_s.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(const wchar_t* psz)
{
    if (!psz)
        m_s.clear();
    else
        m_s = std::wstring(psz); // psz may point into this string
    return *this;
}

CString& CString::operator=(const char* psz)
{
    *this = CString(psz);
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    m_s.assign(1, ch);
    return *this;
}

wchar_t CString::GetAt(int nIndex) const
{
    // The position just behind the last character reads as 0, as do negative indexes.
    if (nIndex < 0 || nIndex >= GetLength())
        return 0;
    return m_s[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, wchar_t ch)
{
    // An index outside the string is ignored; the string does not grow.
    if (nIndex >= 0 && nIndex < GetLength())
        m_s[static_cast<size_t>(nIndex)] = ch;
}

wchar_t* CString::GetBuffer(int nMinBufLength)
{
    m_nBufferLength = GetLength();
    // The string grows but does not shrink. The new places hold 0, so ReleaseBuffer() without a
    // length finds the old end even if nothing was written. The pointer is good until the string
    // next changes its size.
    if (nMinBufLength > GetLength())
        m_s.resize(static_cast<size_t>(nMinBufLength), L'\0');
    return m_s.data();
}

wchar_t* CString::GetBufferSetLength(int nNewLength)
{
    // Sets the size exactly, cutting a longer string; a negative length counts as 0.
    m_s.resize(nNewLength > 0 ? static_cast<size_t>(nNewLength) : 0, L'\0');
    m_nBufferLength = GetLength();
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means "up to the first 0". The search stops at the string's size, so a
    // buffer filled to its last place without a 0 keeps everything.
    if (nNewLength < 0) {
        size_t n = 0;
        while (n < m_s.size() && m_s[n] != 0)
            ++n;
        m_s.resize(n);
    } else if (static_cast<size_t>(nNewLength) < m_s.size()) {
        // A length beyond the present size leaves the string as it is: this step cuts and does not
        // grow.
        m_s.resize(static_cast<size_t>(nNewLength));
    }
    // Drops the length recorded when the buffer was handed out.
    m_nBufferLength = -1;
}

CString& CString::operator+=(const CString& s)
{
    m_s += s.m_s;
    return *this;
}

CString& CString::operator+=(const wchar_t* psz)
{
    // The copy keeps the text usable if psz points into this string, whose storage may move while
    // it grows.
    if (psz)
        m_s += std::wstring(psz);
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    if (psz)
        AppendNarrow(m_s, psz, std::strlen(psz));
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_s.push_back(ch);
    return *this;
}

CString& CString::operator+=(char ch)
{
    // Through unsigned char, so that byte 0xE9 becomes character 0xE9.
    m_s.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
    return *this;
}

// This and the operators below extend a copy of the left side, so the operands stay unchanged. A
// null text on either side counts as empty.
CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const wchar_t* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const wchar_t* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, wchar_t b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(wchar_t a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

int CString::Compare(const wchar_t* psz) const
{
    // Null compares like an empty text.
    const wchar_t* other = psz ? psz : L"";
    size_t k = 0;
    for (;; ++k) {
        // Characters compare by their code, as unsigned values.
        uint32_t a = k < m_s.size() ? static_cast<uint32_t>(m_s[k]) : 0;
        uint32_t b = static_cast<uint32_t>(other[k]);
        // Both end here. A text that merely ends earlier differs by its 0 against the other's next
        // character and so sorts first. The loop cannot read past other's terminating 0, because
        // each path with b == 0 returns.
        if (k >= m_s.size() && b == 0)
            return 0;
        if (a != b)
            return a < b ? -1 : 1;
        if (b == 0)
            return 1; // this string goes on past an embedded 0 the other ends at
    }
}

int CString::CompareNoCase(const wchar_t* psz) const
{
    const wchar_t* other = psz ? psz : L"";
    size_t k = 0;
    for (;; ++k) {
        // Letters are folded to upper case, which affects the order as well: "a" sorts before "_"
        // here (0x41 < 0x5F) but after it in Compare (0x61 > 0x5F).
        uint32_t a = k < m_s.size() ? static_cast<uint32_t>(FoldUpper(m_s[k])) : 0;
        uint32_t b = static_cast<uint32_t>(FoldUpper(other[k]));
        if (k >= m_s.size() && b == 0)
            return 0;
        if (a != b)
            return a < b ? -1 : 1;
        if (b == 0)
            return 1;
    }
}

int CString::Find(wchar_t ch, int nStart) const
{
    // A start at the very end finds nothing, as there is no character there.
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    size_t pos = m_s.find(ch, static_cast<size_t>(nStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* pszSub, int nStart) const
{
    // Unlike the search for one character, a start equal to the length is allowed: an empty search
    // text is found there.
    if (!pszSub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_s.find(pszSub, static_cast<size_t>(nStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const
{
    size_t pos = m_s.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const wchar_t* pszCharSet) const
{
    // Null and empty sets match nothing.
    if (!pszCharSet || !*pszCharSet)
        return -1;
    size_t pos = m_s.find_first_of(pszCharSet);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

// Out-of-range counts are clipped instead of failing: zero or less gives an empty string, too many
// the whole one.
CString CString::Left(int nCount) const
{
    if (nCount <= 0)
        return CString();
    if (nCount >= GetLength())
        return *this;
    return CString(m_s.substr(0, static_cast<size_t>(nCount)));
}

// A negative start counts as 0, and a start at or behind the end gives an empty string.
CString CString::Mid(int nFirst) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst >= GetLength())
        return CString();
    return CString(m_s.substr(static_cast<size_t>(nFirst)));
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount <= 0 || nFirst >= GetLength())
        return CString();
    // Clipped against what remains rather than by adding nFirst and nCount, a sum that could
    // overflow an int. For "hello", Mid(3, 10) takes min(10, 5 - 3) = 2 characters, "lo".
    long long count = std::min<long long>(nCount, static_cast<long long>(GetLength()) - nFirst);
    return CString(m_s.substr(static_cast<size_t>(nFirst), static_cast<size_t>(count)));
}

// The last nCount characters, clipped in the same way as Left.
CString CString::Right(int nCount) const
{
    if (nCount <= 0)
        return CString();
    if (nCount >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(nCount)));
}

// The leading run of characters from the set: "123abc" with the digits as set gives "123". It is
// empty when the first character is not in the set.
CString CString::SpanIncluding(const wchar_t* pszCharSet) const
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], pszCharSet))
        ++n;
    return CString(m_s.substr(0, n));
}

// The counterpart of SpanIncluding: everything in front of the first character of the set, or the
// whole string when none occurs.
CString CString::SpanExcluding(const wchar_t* pszCharSet) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], pszCharSet))
        ++n;
    return CString(m_s.substr(0, n));
}

CString& CString::MakeUpper()
{
    for (wchar_t& c : m_s)
        c = FoldUpper(c);
    return *this;
}

// ASCII letters only, matching FoldUpper. Changes the string in place and returns it, so calls can
// be chained.
CString& CString::MakeLower()
{
    for (wchar_t& c : m_s)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

int CString::Replace(wchar_t chOld, wchar_t chNew)
{
    int n = 0;
    for (wchar_t& c : m_s)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

// Goes from left to right and does not search the inserted text again: replacing "a" with "aa" in
// "aba" gives "aabaa" and returns 2. A null pszNew deletes the matches.
int CString::Replace(const wchar_t* pszOld, const wchar_t* pszNew)
{
    size_t oldLen = SafeLength(pszOld);
    // An empty search text would be found at every position without moving on, and the loop below
    // would not end.
    if (oldLen == 0)
        return 0;
    std::wstring from(pszOld); // copies: both may point into this string
    std::wstring to(pszNew ? pszNew : L"");
    std::wstring result;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_s.find(from, pos);
        if (hit == std::wstring::npos)
            break;
        result.append(m_s, pos, hit - pos);
        result += to;
        pos = hit + oldLen;
        ++n;
    }
    // Without a match the string is left untouched; otherwise the part behind the last match is
    // still to be added.
    if (n > 0) {
        result.append(m_s, pos, std::wstring::npos);
        m_s.swap(result);
    }
    return n;
}

// Removes all occurrences in one pass and returns how many there were.
int CString::Remove(wchar_t ch)
{
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int nIndex, wchar_t ch)
{
    // A negative index inserts at the front, one beyond the end appends.
    size_t at = nIndex < 0 ? 0 : std::min(static_cast<size_t>(nIndex), m_s.size());
    m_s.insert(at, 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const wchar_t* psz)
{
    if (psz) {
        // Copied first, because psz may point into this string and inserting moves its characters.
        std::wstring text(psz);
        size_t at = nIndex < 0 ? 0 : std::min(static_cast<size_t>(nIndex), m_s.size());
        m_s.insert(at, text);
    }
    return GetLength();
}

// A negative index counts as 0 and the count is clipped to what remains. Returns the new length,
// also when nothing was deleted.
int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nCount > 0 && nIndex < GetLength()) {
        long long count = std::min<long long>(nCount, static_cast<long long>(GetLength()) - nIndex);
        m_s.erase(static_cast<size_t>(nIndex), static_cast<size_t>(count));
    }
    return GetLength();
}

CString& CString::TrimLeft()
{
    // Counts first and erases once, so the remaining characters move a single time.
    size_t n = 0;
    while (n < m_s.size() && IsSpace(m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(wchar_t chTarget)
{
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == chTarget)
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const wchar_t* pszTargets)
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], pszTargets))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsSpace(m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimRight(wchar_t chTarget)
{
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == chTarget)
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimRight(const wchar_t* pszTargets)
{
    size_t n = m_s.size();
    while (n > 0 && InSet(m_s[n - 1], pszTargets))
        --n;
    m_s.resize(n);
    return *this;
}

// Runs of delimiters count as one, so no empty tokens come out. For "a,,b" with ",": start 0 gives
// "a" and sets iStart to 2; the next call skips the second comma, gives "b" and sets 5; the call
// after that finds 5 beyond the length and sets -1. A caller loops until iStart is -1.
CString CString::Tokenize(const wchar_t* pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    if (!pszTokens || !*pszTokens) {
        // No delimiters: the rest is one token, and the next call ends.
        CString rest = Mid(iStart);
        iStart = GetLength();
        return rest;
    }
    size_t pos = static_cast<size_t>(iStart);
    while (pos < m_s.size() && InSet(m_s[pos], pszTokens))
        ++pos;
    if (pos >= m_s.size()) {
        iStart = -1;
        return CString();
    }
    size_t end = pos;
    while (end < m_s.size() && !InSet(m_s[end], pszTokens))
        ++end;
    // Steps over the delimiter that ended the token. After a last token this lies one beyond the
    // length, which the range test at the top takes as the end.
    iStart = static_cast<int>(end + 1);
    return CString(m_s.substr(pos, end - pos));
}

// One byte per character, as platform::NarrowChar maps it, so the result is as long as the string.
std::string CString::ToNarrow() const
{
    std::string out;
    out.reserve(m_s.size());
    for (wchar_t c : m_s)
        out.push_back(platform::NarrowChar(c));
    return out;
}

std::string CString::ToUtf8() const
{
    std::string out;
    out.reserve(m_s.size());
    for (size_t k = 0; k < m_s.size(); ++k) {
        uint32_t c = static_cast<uint32_t>(m_s[k]);
        // UTF-16 surrogate pairs (text that came from a 16-bit source) are joined; a lone surrogate is not text.
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < m_s.size()) {
            uint32_t lo = static_cast<uint32_t>(m_s[k + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // The halves carry 10 bits each. 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. The low half is then skipped, or it would be written again as a
                // lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++k;
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        // The size of the code decides the number of bytes, 1 to 4. 0xE9 takes the two-byte form:
        // 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

CString CString::FromUtf8(std::string_view utf8)
{
    std::wstring out;
    // Enough in any case, as a byte yields at most one character.
    out.reserve(utf8.size());
    size_t k = 0;
    const size_t n = utf8.size();
    auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    while (k < n) {
        unsigned char b = byte(k);
        uint32_t c = 0;
        size_t len = 0;
        // The smallest code that needs this many bytes. Anything below it is an overlong form: C0
        // 80 would decode to 0, which is less than 0x80, and is refused.
        uint32_t min = 0;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
            min = 0x10000;
        }
        // len is still 0 when the byte cannot begin a sequence, such as a stray continuation byte.
        // A sequence cut off by the end of the text fails here before its missing bytes are read.
        bool ok = len > 0 && k + len <= n;
        for (size_t j = 1; ok && j < len; ++j) {
            if ((byte(k + j) & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (byte(k + j) & 0x3F);
        }
        // Surrogates and codes above 0x10FFFF are no characters even when their bytes are well
        // formed.
        if (ok && len > 1 && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // A malformed sequence becomes one replacement character per bad byte.
            out.push_back(static_cast<wchar_t>(0xFFFD));
            // Moving on by one byte lets decoding resume at the next valid start. E2 82 41 gives
            // two replacement characters and then "A".
            ++k;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        k += len;
    }
    return CString(out);
}

void PrintTo(const CString& s, std::ostream* os)
{
    *os << "L\"" << s.ToUtf8() << "\"";
}

// ---- Number reads -------------------------------------------------------------------------------------------------

namespace {

// strtod in the C locale for either width of character: white space, then the longest number; *pEnd (when given)
// points after it, or at psz when there is none (the result is then 0).
template <typename Ch> double ReadDouble(const Ch* psz, Ch** pEnd)
{
    if (pEnd)
        *pEnd = const_cast<Ch*>(psz);
    if (!psz)
        return 0.0;
    const Ch* p = psz;
    while (IsSpace(static_cast<wchar_t>(*p)))
        ++p;
    double v = 0;
    // Without a limit the text must end with 0. Words such as "inf" or "nan" and hexadecimal forms
    // are not read as such: the scan needs decimal digits.
    size_t used = ScanFloatText(p, -1, v);
    if (used == 0)
        return 0.0;
    if (pEnd)
        *pEnd = const_cast<Ch*>(p + used);
    return v;
}

// strtol/strtoul with the handheld's 32-bit long for either width of character (ScanIntegerText).
template <typename Result, typename Ch> Result ReadInteger(const Ch* psz, Ch** pEnd, int base, bool isUnsigned)
{
    // Starts at psz and is moved only when digits were read; the const_cast below merely restores
    // the strtol-style signature.
    const Ch* end = psz;
    long long v = ScanIntegerText(psz, &end, base, isUnsigned);
    if (pEnd)
        *pEnd = const_cast<Ch*>(end);
    // The value already lies within 32 bits, so the cast keeps it even where long has 64 bits.
    return static_cast<Result>(v);
}

} // namespace

double wcstod_c(const wchar_t* psz, wchar_t** pEnd)
{
    return ReadDouble(psz, pEnd);
}

double strtod_c(const char* psz, char** pEnd)
{
    return ReadDouble(psz, pEnd);
}

long wcstol_c(const wchar_t* psz, wchar_t** pEnd, int base)
{
    // Saturates at the 32-bit limits: "3000000000" gives 2147483647.
    return ReadInteger<long>(psz, pEnd, base, false);
}

unsigned long wcstoul_c(const wchar_t* psz, wchar_t** pEnd, int base)
{
    // The unsigned range reaches 4294967295, which is also the result for larger numbers.
    return ReadInteger<unsigned long>(psz, pEnd, base, true);
}

long strtol_c(const char* psz, char** pEnd, int base)
{
    return ReadInteger<long>(psz, pEnd, base, false);
}

int _wtoi(const wchar_t* psz)
{
    // Nothing is lost in the cast, as the result is within 32 bits. Null and text without a number
    // give 0.
    return static_cast<int>(wcstol_c(psz, nullptr, 10));
}

long _wtol(const wchar_t* psz)
{
    return wcstol_c(psz, nullptr, 10);
}

double _wtof(const wchar_t* psz)
{
    return wcstod_c(psz, nullptr);
}

// ---- Scan ---------------------------------------------------------------------------------------------------------

namespace {

using platform::ScanArg;

void StoreInteger(const ScanArg& a, long long v)
{
    // The target's kind, not the format's size prefix, decides how many bytes are written, so a %d
    // into a short writes just the short. Values are cut to the target's width: 70000 stored in a
    // short becomes 70000 - 65536 = 4464. Floating targets get the value converted.
    switch (a.kind) {
    case ScanArg::Int:
        *static_cast<int*>(a.p) = static_cast<int>(static_cast<uint32_t>(v));
        break;
    case ScanArg::UInt:
        *static_cast<unsigned int*>(a.p) = static_cast<unsigned int>(v);
        break;
    case ScanArg::Short:
        *static_cast<short*>(a.p) = static_cast<short>(static_cast<uint16_t>(v));
        break;
    case ScanArg::UShort:
        *static_cast<unsigned short*>(a.p) = static_cast<unsigned short>(v);
        break;
    case ScanArg::LongLong:
        *static_cast<long long*>(a.p) = v;
        break;
    case ScanArg::ULongLong:
        *static_cast<unsigned long long*>(a.p) = static_cast<unsigned long long>(v);
        break;
    case ScanArg::Float:
        *static_cast<float*>(a.p) = static_cast<float>(v);
        break;
    case ScanArg::Double:
        *static_cast<double*>(a.p) = static_cast<double>(v);
        break;
    case ScanArg::WideText:
    case ScanArg::WideChar:
        // A number read into one character: that character gets the value.
        *static_cast<wchar_t*>(a.p) = static_cast<wchar_t>(v);
        break;
    case ScanArg::NarrowText:
    case ScanArg::NarrowChar:
        *static_cast<char*>(a.p) = static_cast<char>(v);
        break;
    }
}

// An integer target gets the number without its fraction, 3.9 as 3. Infinite, NaN or too large
// values are stored as 0, because casting them would be undefined.
void StoreDouble(const ScanArg& a, double v)
{
    if (a.kind == ScanArg::Float)
        *static_cast<float*>(a.p) = static_cast<float>(v);
    else if (a.kind == ScanArg::Double)
        *static_cast<double*>(a.p) = v;
    else
        StoreInteger(a, std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<long long>(v) : 0);
}

// Decides in ScanString whether a string conversion also writes a terminating 0.
bool IsTextTarget(const ScanArg& a)
{
    return a.kind == ScanArg::WideText || a.kind == ScanArg::NarrowText || a.kind == ScanArg::WideChar ||
           a.kind == ScanArg::NarrowChar;
}

// Stores characters [s, s+n) into a text target, with a terminating 0 when terminate is set. A number target gets the
// first character's code (a %c read into an int).
void StoreText(const ScanArg& a, const wchar_t* s, size_t n, bool terminate)
{
    // The target must have room for n characters, and for one more with terminate; no capacity is
    // passed in, so the caller's format width is what bounds n.
    if (a.kind == ScanArg::WideText || a.kind == ScanArg::WideChar) {
        wchar_t* d = static_cast<wchar_t*>(a.p);
        for (size_t k = 0; k < n; ++k)
            d[k] = s[k];
        if (terminate)
            d[n] = 0;
    } else if (a.kind == ScanArg::NarrowText || a.kind == ScanArg::NarrowChar) {
        char* d = static_cast<char*>(a.p);
        for (size_t k = 0; k < n; ++k)
            d[k] = platform::NarrowChar(s[k]);
        if (terminate)
            d[n] = 0;
    } else if (n > 0) {
        // With n == 0 a number target keeps its old value.
        StoreInteger(a, static_cast<long long>(static_cast<uint32_t>(s[0])));
    }
}

// A scan set "[...]" read from the format; p at the character after '['. Returns the position after ']'.
const wchar_t* ParseScanSet(const wchar_t* p, bool& negate, std::wstring& set)
{
    negate = false;
    // '^' turns the set round when it stands first; later it is an ordinary member.
    if (*p == L'^') {
        negate = true;
        ++p;
    }
    // A ']' in first place is a member, as otherwise it could not be part of a set; the next one
    // closes it.
    if (*p == L']') {
        set.push_back(L']');
        ++p;
    }
    while (*p && *p != L']') {
        // A '-' forms a range only between two members: "a-f" adds six characters, while in "[a-]"
        // it is added as itself. A range written backwards adds nothing.
        if (p[1] == L'-' && p[2] && p[2] != L']') {
            for (wchar_t c = p[0]; c <= p[2]; ++c)
                set.push_back(c);
            p += 3;
        } else {
            set.push_back(*p);
            ++p;
        }
    }
    // A set that is not closed ends with the format, and the position stays on the terminating 0.
    if (*p == L']')
        ++p;
    return p;
}

} // namespace

// Returns the number of targets written, or -1 for null arguments and when the input ends before a
// first conversion. Reading stops at the first mismatch, and targets stored until then keep their
// values.
int platform::ScanString(const wchar_t* input, const wchar_t* format, const ScanArg* args, size_t nArgs)
{
    if (!input || !format)
        return -1;
    const wchar_t* in = input;
    const wchar_t* f = format;
    size_t next = 0;
    int assigned = 0;
    bool converted = false; // a conversion has completed (EOF is reported only before the first one)
    auto inputFailure = [&]() { return converted ? assigned : -1; };

    while (*f) {
        // White space in the format matches any amount in the input, including none.
        if (IsSpace(*f)) {
            while (IsSpace(*f))
                ++f;
            while (IsSpace(*in))
                ++in;
            continue;
        }
        if (*f != L'%') {
            if (*in == 0)
                return inputFailure();
            // The differing character ends the scan; what was stored so far is reported.
            if (*in != *f)
                return assigned;
            ++in;
            ++f;
            continue;
        }
        ++f;
        bool suppress = false;
        if (*f == L'*') {
            suppress = true;
            ++f;
        }
        long width = 0;
        while (IsDigit(*f)) {
            // 0 stays for "no width". The cap keeps the sum from overflowing however many digits
            // the format has.
            width = std::min<long>(width * 10 + (*f - L'0'), 1 << 20);
            ++f;
        }
        while (*f == L'h' || *f == L'l' || *f == L'L' || *f == L'q' || *f == L'j' || *f == L'z' || *f == L't' ||
               *f == L'w' || *f == L'I') {
            // Skips two of the three characters of I64 or I32; the ++f below takes the last. Size
            // prefixes have no other effect, since the target's kind sets the size.
            if (*f == L'I' && ((f[1] == L'6' && f[2] == L'4') || (f[1] == L'3' && f[2] == L'2')))
                f += 2;
            ++f;
        }
        wchar_t conv = *f;
        // The format ends inside a conversion, so the scan ends with what it has.
        if (conv == 0)
            break;
        ++f;

        if (conv == L'%') {
            while (IsSpace(*in))
                ++in;
            if (*in == 0)
                return inputFailure();
            if (*in != L'%')
                return assigned;
            ++in;
            continue;
        }

        const ScanArg* target = nullptr;
        if (!suppress) {
            if (next >= nArgs)
                return assigned; // more conversions than outputs: stop rather than write anywhere
            target = &args[next++];
            // A null target uses up its argument but otherwise acts like '*': the input is
            // consumed, not stored and not counted.
            if (!target->p)
                target = nullptr;
        }

        // Handled before the test for the end of input, so the position can be asked for there
        // too. It counts input characters from the start and is not part of the returned number.
        if (conv == L'n') {
            if (target)
                StoreInteger(*target, static_cast<long long>(in - input));
            continue;
        }
        // %c and scan sets take white space as data; the other conversions skip it.
        if (conv != L'c' && conv != L'[') {
            while (IsSpace(*in))
                ++in;
        }
        if (*in == 0)
            return inputFailure();
        const long limit = width > 0 ? width : -1;
        // Offsets count from in, which is captured by reference, so in may move only after a field
        // has been measured.
        auto avail = [&](long i) { return (limit < 0 || i < limit) && in[i] != 0; };

        switch (conv) {
        case L'd':
        case L'i':
        case L'u':
        case L'o':
        case L'x':
        case L'X':
        case L'p': {
            int base = (conv == L'd' || conv == L'u') ? 10 : (conv == L'o') ? 8 : (conv == L'i') ? 0 : 16;
            long i = 0;
            bool negative = false;
            // The sign counts in the width: "%3d" on "-1234" reads -12 and leaves "34".
            if (avail(i) && (in[i] == L'+' || in[i] == L'-')) {
                negative = in[i] == L'-';
                ++i;
            }
            // The whole prefix and one digit must lie within the width. "%2x" on "0x1F" therefore
            // reads just the 0 and leaves "x1F".
            if ((base == 0 || base == 16) && avail(i) && in[i] == L'0' && avail(i + 1) &&
                (in[i + 1] == L'x' || in[i + 1] == L'X') && avail(i + 2) && DigitValue(in[i + 2]) < 16) {
                i += 2;
                base = 16;
            } else if (base == 0) {
                base = (avail(i) && in[i] == L'0') ? 8 : 10;
            }
            long digitsStart = i;
            unsigned long long value = 0;
            while (avail(i) && DigitValue(in[i]) < base) {
                value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(in[i]));
                ++i;
            }
            // A sign without digits is a mismatch, not an end of input, so the count so far is
            // returned.
            if (i == digitsStart)
                return assigned;
            in += i;
            // Set for suppressed conversions too, so that an input ending later returns the count,
            // perhaps 0, instead of -1.
            converted = true;
            // Negated as unsigned, where wrapping is defined; a signed negation could overflow.
            long long v = negative ? static_cast<long long>(0ull - value) : static_cast<long long>(value);
            if (target) {
                StoreInteger(*target, v);
                ++assigned;
            }
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A': {
            double v = 0;
            // The width covers sign, point and exponent: "%4f" on "3.14159" reads 3.14.
            size_t used = ScanFloatText(in, limit, v);
            if (used == 0)
                return assigned;
            in += used;
            converted = true;
            if (target) {
                StoreDouble(*target, v);
                ++assigned;
            }
            break;
        }
        case L's':
        case L'S': {
            long i = 0;
            while (avail(i) && !IsSpace(in[i]))
                ++i;
            // At least one character is there: white space was skipped and the end of input
            // excluded above.
            converted = true;
            if (target) {
                StoreText(*target, in, static_cast<size_t>(i), IsTextTarget(*target));
                ++assigned;
            }
            in += i;
            break;
        }
        case L'c':
        case L'C': {
            // The width is a count here, 1 by default. If the input ends earlier, the characters
            // present are stored and the conversion still counts. No terminating 0 is written.
            long want = width > 0 ? width : 1;
            long i = 0;
            while (i < want && in[i] != 0)
                ++i;
            converted = true;
            if (target) {
                StoreText(*target, in, static_cast<size_t>(i), false);
                ++assigned;
            }
            in += i;
            break;
        }
        case L'[': {
            bool negate = false;
            std::wstring set;
            // Moves f behind the set, whose characters would otherwise be matched as literal text.
            f = ParseScanSet(f, negate, set);
            long i = 0;
            // A character belongs to the field when its membership differs from negate, so one
            // test serves both "[...]" and "[^...]".
            while (avail(i) && ((set.find(in[i]) != std::wstring::npos) != negate))
                ++i;
            // Unlike %s, a set may match nothing at the current character; that is a mismatch and
            // its target stays unwritten.
            if (i == 0)
                return assigned;
            converted = true;
            if (target) {
                StoreText(*target, in, static_cast<size_t>(i), IsTextTarget(*target));
                ++assigned;
            }
            in += i;
            break;
        }
        default:
            return assigned; // unknown conversion
        }
    }
    return assigned;
}
