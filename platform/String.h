#pragma once
// CString: the framework's wide-character string with its methods and semantics.
//
// Characters are wchar_t. 8-bit text converts one byte per character both ways: a byte b becomes the character b
// (0..255), and a character goes out through platform::NarrowChar: itself when it is U+0000..U+00FF, "?" when it has
// no 8-bit form (never its low byte, which could be a CR or another control byte). Number text is always in the C
// locale, whatever the process locale is.
//
// Format and AppendFormat are type-safe variadic templates over the framework's printf specifiers: %s takes a CString,
// a wide or an 8-bit C string; %d %i %u %x %X %o %c %e %E %f %g %G %p %% with flags, width, precision ('*' too) and the
// l, ll, h, hh and I64 size prefixes. An argument that does not fit its specifier is converted, never undefined.

#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/WinTypes.h"

class CString;

namespace platform {

/// The 8-bit form of one character, for every text that goes to a logger, a radio module or an 8-bit file: the
/// character itself for U+0000..U+00FF, "?" for any character above. Filters that drop CR, LF or other control bytes
/// look at the result, so a character above U+00FF never becomes one of them.
inline char NarrowChar(wchar_t c)
{
    const auto u = static_cast<unsigned long>(c);
    return static_cast<char>(u <= 0xFFu ? u : static_cast<unsigned long>('?'));
}

} // namespace platform

namespace platform {

// One argument of a Format call, captured with its type.
struct FormatArg {
    enum Kind { Signed, Unsigned, Floating, WideText, NarrowText, Pointer };
    Kind kind;
    int size; // bytes of the original integer type (1, 2, 4 or 8): %X of int -1 gives FFFFFFFF
    union {
        long long i;
        unsigned long long u;
        double d;
        const wchar_t* ws;
        const char* ns;
        const void* p;
    };

    FormatArg(bool v) : kind(Signed), size(4), i(v) {}
    FormatArg(char v) : kind(Signed), size(1), i(v) {}
    FormatArg(signed char v) : kind(Signed), size(1), i(v) {}
    FormatArg(unsigned char v) : kind(Unsigned), size(1), u(v) {}
    FormatArg(wchar_t v) : kind(Unsigned), size(sizeof(wchar_t)), u(static_cast<unsigned long long>(v)) {}
    FormatArg(short v) : kind(Signed), size(2), i(v) {}
    FormatArg(unsigned short v) : kind(Unsigned), size(2), u(v) {}
    FormatArg(int v) : kind(Signed), size(4), i(v) {}
    FormatArg(unsigned int v) : kind(Unsigned), size(4), u(v) {}
    // LONG is 32 bits on the handheld; a 64-bit value without the ll/I64 prefix is formatted in 32 bits when it fits
    // (%X of -1L gives FFFFFFFF), in all 64 otherwise.
    FormatArg(long v) : kind(Signed), size(8), i(v) {}
    FormatArg(unsigned long v) : kind(Unsigned), size(8), u(v) {}
    FormatArg(long long v) : kind(Signed), size(8), i(v) {}
    FormatArg(unsigned long long v) : kind(Unsigned), size(8), u(v) {}
    FormatArg(float v) : kind(Floating), size(8), d(v) {}
    FormatArg(double v) : kind(Floating), size(8), d(v) {}
    FormatArg(long double v) : kind(Floating), size(8), d(static_cast<double>(v)) {}
    FormatArg(const wchar_t* v) : kind(WideText), size(8), ws(v) {}
    FormatArg(wchar_t* v) : kind(WideText), size(8), ws(v) {}
    FormatArg(const char* v) : kind(NarrowText), size(8), ns(v) {}
    FormatArg(char* v) : kind(NarrowText), size(8), ns(v) {}
    FormatArg(const unsigned char* v) : kind(NarrowText), size(8), ns(reinterpret_cast<const char*>(v)) {}
    FormatArg(unsigned char* v) : kind(NarrowText), size(8), ns(reinterpret_cast<const char*>(v)) {}
    FormatArg(const CString& v);
    FormatArg(const void* v) : kind(Pointer), size(8), p(v) {}
    FormatArg(std::nullptr_t) : kind(Pointer), size(8), p(nullptr) {}
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v))
    {
    }
};

// printf-style formatting with the rules above. Never reads past nArgs; a missing argument formats as 0 or "".
// Numbers are written as the C library writes them in the C locale ("%e" gives 1.500000e+01); a NULL string gives
// "(null)"; %n writes nothing back; an unknown conversion is copied as it stands. Width and precision stop at 4096.
// Any thread may call it.
std::wstring FormatString(const wchar_t* format, const FormatArg* args, size_t nArgs);

} // namespace platform

class CString {
public:
    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    CString(const wchar_t* psz);
    CString(const wchar_t* pch, int nLength);
    // 8-bit text: each byte becomes the character of that value.
    CString(const char* psz);
    CString(const char* pch, int nLength);
    CString(const unsigned char* psz);
    CString(wchar_t ch, int nRepeat = 1);
    explicit CString(const std::wstring& s) : m_s(s) {}

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(const wchar_t* psz);
    CString& operator=(const char* psz);
    CString& operator=(wchar_t ch);

    int GetLength() const { return static_cast<int>(m_s.size()); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    // Index outside 0..length-1: GetAt and operator[] give 0, SetAt does nothing.
    wchar_t GetAt(int nIndex) const;
    // Any integer index (a template, so that s[i] with an unsigned i is not ambiguous with the pointer conversion).
    template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>> wchar_t operator[](I nIndex) const
    {
        if constexpr (std::is_signed_v<I>)
            return (nIndex < 0 || nIndex > INT_MAX) ? wchar_t(0) : GetAt(static_cast<int>(nIndex));
        else
            return nIndex > static_cast<unsigned long long>(INT_MAX) ? wchar_t(0) : GetAt(static_cast<int>(nIndex));
    }
    void SetAt(int nIndex, wchar_t ch);

    operator const wchar_t*() const { return m_s.c_str(); }
    const wchar_t* GetString() const { return m_s.c_str(); }

    // A writable buffer of at least nMinBufLength characters (plus the terminator). ReleaseBuffer(-1) takes the length
    // up to the first 0 character; ReleaseBuffer(n) takes n characters.
    wchar_t* GetBuffer(int nMinBufLength = 0);
    wchar_t* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength < 0 ? 0 : nNewLength); }
    void SetString(const wchar_t* psz) { *this = psz; }
    // The nLength characters at pch (none when pch is null or nLength <= 0), written in the room the text has.
    void SetString(const wchar_t* pch, int nLength)
    {
        if (pch && nLength > 0)
            m_s.assign(pch, static_cast<size_t>(nLength));
        else
            m_s.clear();
        m_nBufferLength = -1;
    }

    CString& operator+=(const CString& s);
    CString& operator+=(const wchar_t* psz);
    CString& operator+=(const char* psz);
    CString& operator+=(wchar_t ch);
    CString& operator+=(char ch);
    void Append(const wchar_t* psz) { *this += psz; }
    void Append(const CString& s) { *this += s; }
    void Append(const wchar_t* pch, int nLength) { *this += CString(pch, nLength); }
    void AppendChar(wchar_t ch) { m_s.push_back(ch); }

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const wchar_t* b);
    friend CString operator+(const wchar_t* a, const CString& b);
    friend CString operator+(const CString& a, wchar_t b);
    friend CString operator+(wchar_t a, const CString& b);

    // Ordinal comparisons: <0, 0, >0. CompareNoCase folds a-z/A-Z only.
    int Compare(const wchar_t* psz) const;
    int CompareNoCase(const wchar_t* psz) const;
    int Collate(const wchar_t* psz) const { return Compare(psz); }
    int CollateNoCase(const wchar_t* psz) const { return CompareNoCase(psz); }

    // Find and ReverseFind: index of the first (last) match, -1 when none; nStart beyond the end finds nothing.
    int Find(wchar_t ch, int nStart = 0) const;
    int Find(const wchar_t* pszSub, int nStart = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* pszCharSet) const;

    // Extraction clamps its arguments to the string, as the framework does.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const wchar_t* pszCharSet) const;
    CString SpanExcluding(const wchar_t* pszCharSet) const;

    // MakeUpper and MakeLower change a-z / A-Z only.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Replace returns the number of replacements; Remove the number of characters removed.
    int Replace(wchar_t chOld, wchar_t chNew);
    int Replace(const wchar_t* pszOld, const wchar_t* pszNew);
    int Remove(wchar_t ch);
    int Insert(int nIndex, wchar_t ch);
    int Insert(int nIndex, const wchar_t* psz);
    int Delete(int nIndex, int nCount = 1);

    // Without an argument, white space (space, tab, CR, LF, VT, FF) is trimmed.
    CString& TrimLeft();
    CString& TrimLeft(wchar_t chTarget);
    CString& TrimLeft(const wchar_t* pszTargets);
    CString& TrimRight();
    CString& TrimRight(wchar_t chTarget);
    CString& TrimRight(const wchar_t* pszTargets);
    CString& Trim()
    {
        TrimRight();
        return TrimLeft();
    }
    CString& Trim(wchar_t chTarget)
    {
        TrimRight(chTarget);
        return TrimLeft(chTarget);
    }
    CString& Trim(const wchar_t* pszTargets)
    {
        TrimRight(pszTargets);
        return TrimLeft(pszTargets);
    }

    // Tokenize: the next token after iStart, skipping leading delimiters; iStart becomes -1 and the result empty at the
    // end.
    CString Tokenize(const wchar_t* pszTokens, int& iStart) const;

    template <typename... Args> void Format(const wchar_t* pszFormat, const Args&... args)
    {
        const platform::FormatArg packed[sizeof...(Args) + 1] = {platform::FormatArg(args)..., platform::FormatArg(0)};
        m_s = platform::FormatString(pszFormat, packed, sizeof...(Args));
    }
    template <typename... Args> void AppendFormat(const wchar_t* pszFormat, const Args&... args)
    {
        const platform::FormatArg packed[sizeof...(Args) + 1] = {platform::FormatArg(args)..., platform::FormatArg(0)};
        m_s += platform::FormatString(pszFormat, packed, sizeof...(Args));
    }

    // 8-bit text of the string, one byte per character (platform::NarrowChar of each).
    std::string ToNarrow() const;
    // UTF-8 text, for the user-interface backend and messages. UTF-16 surrogate pairs are joined; a lone surrogate
    // becomes U+FFFD. Linux file names go through platform::WideToUtf8/Utf8ToWide (FileSystem.h) instead, which keep
    // the bytes of names that are not UTF-8.
    std::string ToUtf8() const;
    // The text of UTF-8 bytes; each byte of a malformed sequence becomes U+FFFD.
    static CString FromUtf8(std::string_view utf8);
    const std::wstring& Std() const { return m_s; }

private:
    std::wstring m_s;
    int m_nBufferLength = -1; // length handed out by GetBuffer, -1 when no buffer is out
};

inline bool operator==(const CString& a, const CString& b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const CString& a, const wchar_t* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const wchar_t* a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const CString& a, const wchar_t* b)
{
    return a.Compare(b) != 0;
}
inline bool operator!=(const wchar_t* a, const CString& b)
{
    return b.Compare(a) != 0;
}
inline bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}
inline bool operator>(const CString& a, const CString& b)
{
    return a.Compare(b) > 0;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return a.Compare(b) <= 0;
}
inline bool operator>=(const CString& a, const CString& b)
{
    return a.Compare(b) >= 0;
}

typedef CString CStringW;

// Readable CString values in test failure messages (GoogleTest finds it by argument-dependent lookup).
void PrintTo(const CString& s, std::ostream* os);

// ---- Number reads, always in the C locale ---------------------------------------------------------------------------

// The C library's conversions as the program uses them: leading white space skipped, the longest leading number read,
// *pEnd (when given) at the first character not used, 0 and *pEnd == psz when there is no number (or psz is NULL).
// As on the handheld: wcstod_c reads decimal numbers only (no "inf", "nan" or hexadecimal floats), giving +-HUGE_VAL
// on overflow and 0 on underflow; the integer reads have the handheld's 32-bit long, so wcstol_c saturates at
// INT32_MIN/INT32_MAX and wcstoul_c at 0xFFFFFFFF, and wcstoul_c("-1") wraps to 0xFFFFFFFF. Base 0 or 16 takes a
// "0x" prefix; base 0 reads a leading 0 as octal.
double wcstod_c(const wchar_t* psz, wchar_t** pEnd = nullptr);
long wcstol_c(const wchar_t* psz, wchar_t** pEnd, int base);
unsigned long wcstoul_c(const wchar_t* psz, wchar_t** pEnd, int base);
double strtod_c(const char* psz, char** pEnd = nullptr);
long strtol_c(const char* psz, char** pEnd, int base);
int _wtoi(const wchar_t* psz);
long _wtol(const wchar_t* psz);
double _wtof(const wchar_t* psz);
#define _ttoi _wtoi
#define _ttol _wtol
#define _tstof _wtof
#define _tcstod wcstod_c
#define _tcstol wcstol_c
#define _tcstoul wcstoul_c

namespace platform {
// One output of a scan, captured with its type.
struct ScanArg {
    enum Kind {
        Int,
        UInt,
        Short,
        UShort,
        LongLong,
        ULongLong,
        Float,
        Double,
        WideText,
        NarrowText,
        WideChar,
        NarrowChar
    };
    Kind kind;
    void* p;
    ScanArg(int* v) : kind(Int), p(v) {}
    ScanArg(unsigned int* v) : kind(UInt), p(v) {}
    ScanArg(long* v) : kind(LongLong), p(v) {}
    ScanArg(unsigned long* v) : kind(ULongLong), p(v) {}
    ScanArg(short* v) : kind(Short), p(v) {}
    ScanArg(unsigned short* v) : kind(UShort), p(v) {}
    ScanArg(long long* v) : kind(LongLong), p(v) {}
    ScanArg(unsigned long long* v) : kind(ULongLong), p(v) {}
    ScanArg(float* v) : kind(Float), p(v) {}
    ScanArg(double* v) : kind(Double), p(v) {}
    ScanArg(wchar_t* v) : kind(WideText), p(v) {}
    ScanArg(char* v) : kind(NarrowText), p(v) {}
    ScanArg(unsigned char* v) : kind(NarrowText), p(v) {}
};
// scanf over wide text with the framework's meaning (%s and %c into wchar_t buffers): the number of fields assigned,
// -1 (EOF) when the input ended before the first conversion. Never writes to more than nArgs outputs.
// Conversions: d i u o x X p f e g E G a c s [set] n %, with '*' and a width ("%4X" reads at most four characters
// after the skipped white space). The output's own type decides how a value is stored (%f and %lf both fill a float*
// or a double*); a number read into a character target stores its low bits there (a BYTE* gets one byte). %s, %c
// and %[ write into the caller's buffer without knowing its size: give a width when the text is not trusted.
int ScanString(const wchar_t* input, const wchar_t* format, const ScanArg* args, size_t nArgs);
} // namespace platform

// swscanf with the framework's wide %s, in the C locale.
template <typename... Args> int _stscanf(const wchar_t* input, const wchar_t* format, Args... args)
{
    const platform::ScanArg packed[sizeof...(Args) + 1] = {platform::ScanArg(args)...,
                                                           platform::ScanArg((int*)nullptr)};
    return platform::ScanString(input, format, packed, sizeof...(Args));
}
#define _swscanf _stscanf
