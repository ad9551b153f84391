/*
 * Loads an INI file into memory as sections of text lines, lets typed getters and setters work on
 * them, and writes everything back on request. Open reads the file in pieces and the parser fills
 * the sections; getters reach a line's text through WithValue, while setters format a value and
 * hand it through SetLine to SetValue. Each section stores its lines in shared buffers and finds
 * keys through a hash index built on first use. Edits stay in memory until Close(TRUE) writes a
 * temporary file and puts it in place of the old one; closing an open file also drops the
 * sections.
 */
#include "persist/IniFile.h"

#include <algorithm>
#include <cmath>

#include "persist/FileUtil.h"
#include "platform/Clock.h"

namespace {

const wchar_t kListSeparator[] = L"\\r\\n"; // the 4-character text backslash r backslash n

// Counts every control character as a blank, not only space and tab, so any of them separates
// tokens.
bool IsBlank(wchar_t c)
{
    return c <= 0x20;
}

// The start of a "%d" or "%X" reading: white space, then an optional sign. Returns where the digits begin.
template <class Ch> const Ch* SkipSpaceAndSign(const Ch* p, bool* pNegative)
{
    while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n' || *p == L'\v' || *p == L'\f')
        ++p;
    *pNegative = false;
    if (*p == L'+' || *p == L'-') {
        *pNegative = (*p == L'-');
        ++p;
    }
    return p;
}

// "%d" as the C library reads it: white space, optional sign, decimal digits; wraps to 32 bits like the handheld's.
// Read from wide text or, in place, from a narrow line.
template <class Ch> bool ParseDecimalText(const Ch* p, long long* pValue, const Ch** pEnd = nullptr)
{
    bool negative = false;
    p = SkipSpaceAndSign(p, &negative);
    // At least one digit is required, so "", "-" and "abc" fail and leave *pValue as it was. Text
    // after the digits is ignored: "12 ms" gives 12.
    if (*p < L'0' || *p > L'9')
        return false;
    unsigned long long v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + static_cast<unsigned long long>(*p - L'0');
        // Masking after each digit keeps v * 10 from overflowing 64 bits however long the number
        // is. The low 32 bits stay right, because dropping higher bits never changes lower ones:
        // "4294967297" ends up as 1 after ToInt32.
        v &= 0xFFFFFFFFFFull; // keep the low bits only; 32 of them are used
        ++p;
    }
    long long s = static_cast<long long>(v);
    *pValue = negative ? -s : s;
    if (pEnd)
        *pEnd = p;
    return true;
}

bool ParseDecimal(const wchar_t* p, long long* pValue)
{
    return ParseDecimalText(p, pValue);
}

// "%X": white space, optional sign, optional 0x, hexadecimal digits.
template <class Ch> bool ParseHexText(const Ch* p, unsigned long long* pValue)
{
    bool negative = false;
    p = SkipSpaceAndSign(p, &negative);
    // Gives the value of one hexadecimal digit, or -1 for any other character. The terminating
    // zero also gives -1, which is what ends the loops below.
    auto digit = [](Ch c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return -1;
    };
    // The prefix is skipped only when a digit follows it, so "0x1F" gives 31 while "0xg" reads
    // just the leading 0. The tests run left to right and stop at a terminator, so nothing past
    // the end of a short text is read.
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && digit(p[2]) >= 0)
        p += 2;
    if (digit(*p) < 0)
        return false;
    unsigned long long v = 0;
    while (digit(*p) >= 0) {
        // Four bits come in per digit and the mask drops the oldest ones, so an overlong number
        // keeps its last digits.
        v = ((v << 4) | static_cast<unsigned long long>(digit(*p))) & 0xFFFFFFFFFull;
        ++p;
    }
    *pValue = negative ? (0 - v) : v;
    return true;
}

bool ParseHex(const wchar_t* p, unsigned long long* pValue)
{
    return ParseHexText(p, pValue);
}

// The two StrToDouble overloads let ParseDouble be one template for wide tokens and for narrow
// lines read in place.
double StrToDouble(const wchar_t* p, wchar_t** pEnd)
{
    return wcstod_c(p, pEnd);
}

double StrToDouble(const char* p, char** pEnd)
{
    return strtod_c(p, pEnd);
}

// "%lf": the C library's reading in the C locale; at least one character must be used and the number must be finite.
template <class Ch> bool ParseDouble(const Ch* p, double* pValue)
{
    Ch* end = nullptr;
    double d = StrToDouble(p, &end);
    // An end pointer that has not moved means no number was found. The finite test refuses
    // infinities and NaN, so a caller keeps its default instead of carrying such a value into
    // calculations.
    if (end == p || !std::isfinite(d))
        return false;
    *pValue = d;
    return true;
}

// Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1. Going through unsigned
// types makes the narrowing a plain modulo step.
int ToInt32(long long v)
{
    return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

// Tokens of a list value: trimmed, separated by any character at or below 0x20.
std::vector<CString> Tokens(const CString& value)
{
    std::vector<CString> out;
    const int n = value.GetLength();
    int i = 0;
    while (i < n) {
        while (i < n && IsBlank(value[i]))
            ++i;
        int start = i;
        while (i < n && !IsBlank(value[i]))
            ++i;
        // Trailing blanks leave start equal to i at the end of the text, and this test keeps them
        // from adding an empty token. An empty or all-blank value therefore gives an empty vector.
        if (i > start)
            out.push_back(value.Mid(start, i - start));
    }
    return out;
}

// Fills pValues from the tokens of a counted list value ("count v1 v2 ..."); see GetIntArray. parse(token, pValue)
// reads one value and returns false for a token that does not parse (it is skipped).
template <class T, class Parse> BOOL ParseCountedList(const CString& value, int* pCount, T* pValues, Parse parse)
{
    // *pCount is the capacity of pValues on entry and the number of values stored on return. The
    // leading count must parse, but the tokens present and the capacity decide how many are
    // stored: "3 10 x 20" with room for 5 stores 10 and 20 and returns 2.
    std::vector<CString> t = Tokens(value);
    long long n = 0;
    if (t.empty() || !ParseDecimal(t[0], &n)) {
        *pCount = 0;
        return FALSE;
    }
    const int capacity = *pCount;
    // Here *pCount keeps the caller's value, unlike the unreadable count above, which sets it to
    // 0.
    if (capacity < 1 || !pValues)
        return FALSE;
    int stored = 0;
    // stored moves on only after a successful parse, so a skipped token leaves no gap and its slot
    // is used by the next one.
    for (size_t i = 1; i < t.size() && stored < capacity; ++i)
        if (parse(t[i], &pValues[stored]))
            ++stored;
    *pCount = stored;
    return TRUE;
}

// A date part: leading blanks, optional sign, digits up to the first non-digit; no digits gives 0.
int DatePart(const CString& s)
{
    long long v = 0;
    // Reading as decimal makes a zero-padded part such as "09" come out as 9, with no octal
    // meaning.
    if (!ParseDecimal(s, &v))
        return 0;
    return ToInt32(v);
}

} // namespace

// Filters text before it becomes a line or a new section's name. A CR inside a value would
// otherwise end the line when the file is read back, and the rest would be taken as another line.
CString IniSafeText(const CString& text)
{
    // A line keeps the characters whose 8-bit form is printable, 0x20 to 0x7E, the ones the reader keeps. A character
    // above U+00FF has the form "?" (never its low byte, which could be a CR): it stays, and the file gets "?".
    const auto kept = [](wchar_t c) {
        const auto b = static_cast<unsigned char>(platform::NarrowChar(c));
        return b >= 0x20 && b <= 0x7E;
    };
    const std::wstring_view v(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (std::all_of(v.begin(), v.end(), kept))
        return text; // the usual case: nothing to drop
    CString out;
    for (wchar_t c : v)
        if (kept(c))
            out.AppendChar(c);
    return out;
}

void CIniSection::Clear()
{
    m_strName.Empty();
    m_Text.clear();
    m_Wide.clear();
    m_Lines.clear();
    m_nUnused = 0;
    // The index refers to lines by number, so it has to be given up along with them.
    Changed();
}

namespace {

// The view borrows the string's characters, so it must not outlive s or a change to it. It uses
// the stored length and does not search for a terminator.
std::wstring_view View(const CString& s)
{
    return std::wstring_view(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// The step through unsigned char matters where char is signed: byte 0xE9 becomes 0x00E9 and not a
// sign-extended value, so hashes and comparisons agree with wide text.
wchar_t WideChar(char c)
{
    return static_cast<wchar_t>(static_cast<unsigned char>(c));
}

wchar_t WideChar(wchar_t c)
{
    return c;
}

// The text of a narrow or wide view as a CString.
CString ToCString(std::string_view v)
{
    return CString(v.data(), static_cast<int>(v.size()));
}

CString ToCString(std::wstring_view v)
{
    return CString(v.data(), static_cast<int>(v.size()));
}

// The key of a key=value line: the text before the first "="; false for a line without one.
template <class View> bool KeyOfLine(View line, View* pKey)
{
    // The cut is at the first "=", so "a=b=c" has the key "a" and the value "b=c". Blanks are not
    // trimmed: the key of "a =1" is "a " with its space. A line starting with "=" has an empty
    // key.
    const size_t eq = line.find(static_cast<typename View::value_type>('='));
    if (eq == View::npos)
        return false;
    *pKey = line.substr(0, eq);
    return true;
}

bool KeyOfLine(const CString& line, std::wstring_view* pKey)
{
    return KeyOfLine(View(line), pKey);
}

// The same characters, whichever width each text has.
template <class View> bool SameText(View a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (WideChar(a[i]) != b[i])
            return false;
    return true;
}

// A hash of the characters' values (32-bit FNV-1a), the same for a narrow and a wide text of the same characters.
template <class View> uint32_t HashOf(View key)
{
    // Each character enters as one whole value and not byte by byte; that is what makes both
    // widths hash alike, so a wide search key finds a narrow line.
    uint32_t h = 2166136261u;
    for (auto c : key) {
        h ^= static_cast<uint32_t>(WideChar(c));
        h *= 16777619u;
    }
    return h;
}

} // namespace

// Returns a copy, which stays valid when the section's buffers later move or are compacted.
CString CIniSection::GetLine(int i) const
{
    return WithLine(i, [](auto v) { return ToCString(v); });
}

CIniSection::Line CIniSection::Store(std::string_view narrow)
{
    // The offset is taken before the append, while size() still marks where the new text will
    // begin. Offsets are kept instead of pointers because m_Text may move when it grows.
    const Line l{static_cast<uint32_t>(m_Text.size()), static_cast<uint32_t>(narrow.size()), false};
    m_Text.append(narrow);
    // The terminator lets the number parsers run directly on the stored text without a length. It
    // takes one byte that length does not count, hence the "+ 1" in Release and CompactIfWasteful.
    m_Text.push_back('\0');
    return l;
}

CIniSection::Line CIniSection::Store(const CString& line)
{
    const std::wstring_view v = View(line);
    // A line that is all ASCII goes into the narrow buffer at one byte per character; a single
    // character outside that range sends the whole line to m_Wide unchanged.
    if (std::all_of(v.begin(), v.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) {
        const Line l{static_cast<uint32_t>(m_Text.size()), static_cast<uint32_t>(v.size()), false};
        for (wchar_t c : v)
            m_Text.push_back(static_cast<char>(c));
        m_Text.push_back('\0');
        return l;
    }
    m_Wide.push_back(line);
    // For a wide line, offset is an index into m_Wide and not a position in m_Text, so the wide
    // flag has to be checked before offset is used.
    return Line{static_cast<uint32_t>(m_Wide.size() - 1), static_cast<uint32_t>(v.size()), true};
}

void CIniSection::Release(const Line& l)
{
    if (l.wide)
        m_Wide[l.offset].Empty();
    else
        m_nUnused += l.length + 1;
}

// Lines replaced or removed leave their text behind; once that is most of the buffer, the buffer is made anew.
void CIniSection::CompactIfWasteful()
{
    // Both limits must be reached: with 10000 bytes in the buffer, 4999 unused ones are left alone
    // and 5000 start the copy. Small sections are never compacted.
    if (m_nUnused < 4096 || m_nUnused < m_Text.size() / 2)
        return;
    std::string text;
    text.reserve(m_Text.size() - m_nUnused);
    // Only text still referred to by m_Lines is copied, so a replaced or removed line must be out
    // of m_Lines before this runs. Line numbers do not change, so the key index stays valid; views
    // into the old buffer do not.
    for (Line& l : m_Lines) {
        if (l.wide)
            continue;
        const uint32_t offset = static_cast<uint32_t>(text.size());
        text.append(m_Text, l.offset, l.length + 1);
        l.offset = offset;
    }
    m_Text.swap(text);
    m_nUnused = 0;
}

// Builds the index from nothing. Lines without "=" get no entry, since no key can find them, but
// they still count in the line numbers. It is const because the index is a cache that lookups fill
// when needed.
void CIniSection::Index() const
{
    m_Keys.clear();
    m_Keys.reserve(m_Lines.size());
    const int n = GetLineCount();
    for (int i = 0; i < n; ++i)
        WithLine(i, [&](auto line) {
            decltype(line) key;
            if (KeyOfLine(line, &key))
                m_Keys.push_back({HashOf(key), i});
        });
    m_nSorted = 0;
    Sort();
    m_bIndexed = true;
}

void CIniSection::Sort() const
{
    // Equal hashes are ordered by line number, which is what lets FindLine take the first or last
    // match simply by walking a range forwards or backwards.
    std::sort(m_Keys.begin(), m_Keys.end(),
              [](const KeyRef& a, const KeyRef& b) { return a.hash != b.hash ? a.hash < b.hash : a.line < b.line; });
    m_nSorted = m_Keys.size();
}

// Returns the number of the first or last line with exactly this key, case included, or -1. The
// sorted part is narrowed by binary search on the hash; the short unsorted tail is scanned entry
// by entry.
int CIniSection::FindLine(std::wstring_view key, bool bLast) const
{
    if (key.find(L'=') != std::wstring_view::npos)
        return -1; // a line's key never holds one
    if (!m_bIndexed)
        Index();
    const uint32_t hash = HashOf(key);
    // Different keys can share a hash, so the text decides. Comparing the hash first avoids
    // fetching the line for nearly all entries that do not match.
    auto matches = [&](const KeyRef& k) {
        return k.hash == hash && WithLine(k.line, [&](auto line) {
                   decltype(line) lineKey;
                   return KeyOfLine(line, &lineKey) && SameText(lineKey, key);
               });
    };
    // The appended lines come after every sorted one.
    const auto sortedEnd = m_Keys.begin() + static_cast<std::ptrdiff_t>(m_nSorted);
    // The comparison looks at the hash alone, so the 0 given as line number has no effect and the
    // range holds every sorted entry with this hash.
    auto range = std::equal_range(m_Keys.begin(), sortedEnd, KeyRef{hash, 0},
                                  [](const KeyRef& a, const KeyRef& b) { return a.hash < b.hash; });
    if (!bLast) {
        for (auto it = range.first; it != range.second; ++it)
            if (matches(*it))
                return it->line;
        for (auto it = sortedEnd; it != m_Keys.end(); ++it)
            if (matches(*it))
                return it->line;
        return -1;
    }
    // The last match is wanted, so the tail is searched first, from its end: its line numbers are
    // higher than all sorted ones.
    for (auto it = m_Keys.end(); it != sortedEnd;)
        if (matches(*--it))
            return it->line;
    for (auto it = range.second; it != range.first;)
        if (matches(*--it))
            return it->line;
    return -1;
}

void CIniSection::ReserveLike(const CIniSection& other)
{
    m_Text.reserve(other.m_Text.size());
    m_Lines.reserve(other.m_Lines.size());
}

void CIniSection::AddLine(std::string_view narrow)
{
    m_Lines.push_back(Store(narrow));
    Appended();
}

void CIniSection::AddLine(const CString& line)
{
    m_Lines.push_back(Store(line));
    Appended();
}

// Puts the last line into a built index.
void CIniSection::Appended()
{
    const int i = GetLineCount() - 1;
    // Without a built index there is nothing to keep up to date; the next lookup indexes all lines
    // at once. This keeps loading a file cheap.
    if (!m_bIndexed)
        return;
    WithLine(i, [&](auto line) {
        decltype(line) key;
        if (KeyOfLine(line, &key))
            m_Keys.push_back({HashOf(key), i});
    });
    // Sorted again when the unsorted tail has grown to a quarter of the rest: each line is sorted a few times only.
    if (m_Keys.size() - m_nSorted > 16 + m_nSorted / 4)
        Sort();
}

void CIniSection::SetLine(int i, const CString& line)
{
    Line& l = m_Lines[static_cast<size_t>(i)];
    // The old position is copied first because l is about to be overwritten, and Release needs it.
    // The index is not touched here: a caller that changes the line's key must call Changed
    // itself, as SetValue does.
    const Line old = l;
    l = Store(line);
    Release(old);
    CompactIfWasteful();
}

void CIniSection::RemoveLine(int i)
{
    Release(m_Lines[static_cast<size_t>(i)]);
    m_Lines.erase(m_Lines.begin() + i);
    // Every line after i has moved down by one, so the line numbers held in the index are wrong
    // from here on.
    Changed();
    CompactIfWasteful();
}

CIniFile::CIniFile() = default;

CIniFile::~CIniFile()
{
    // Destruction does not save: edits are kept only if Close(TRUE) was called before.
    // FreeSections follows because Close returns early, without freeing, when no file is open.
    Close(FALSE);
    FreeSections();
}

BOOL CIniFile::Open(const CString& strPath, BOOL bCreate, BOOL bLoad)
{
    m_strIniPath = strPath;
    // A file that is still open is closed without saving, so unsaved edits to it are lost when the
    // object is opened on another path.
    Close(FALSE);
    m_bOpen = FALSE;
    FreeSections();
    if (strPath.IsEmpty())
        return FALSE;

    UINT flags = CFile::modeReadWrite | CFile::shareDenyWrite;
    // modeNoTruncate keeps the contents of an existing file; modeCreate alone would empty it
    // before it could be read.
    if (bCreate)
        flags |= CFile::modeCreate | CFile::modeNoTruncate;
    m_bOpen = CFile::Open(strPath, flags) ? TRUE : FALSE;

    if (m_bOpen && bLoad && GetLength() <= 0x7FFFFFFFull) { // an INI file of gigabytes is not ours
        // Read in pieces as the parse goes: the file is never held whole, only its sections.
        SeekToBegin();
        m_Loaded.clear();
        // Position 0 in an empty buffer makes the first ReadByte fetch the first piece.
        m_nPosition = 0;
        ParseLoadedText();
        if (HasError())
            FreeSections(); // a file that could not be read whole counts as empty, as when it cannot be read at all
        m_Loaded.clear();
        m_Loaded.shrink_to_fit();
    }
    // The result tells only whether the file was opened. An unreadable or sectionless file still
    // returns TRUE, with no sections in memory.
    return m_bOpen;
}

BOOL CIniFile::Close(BOOL bSave)
{
    if (!m_bOpen)
        return FALSE;

    BOOL bResult = TRUE;
    if (bSave) {
        // The new text goes to a temporary file next to the old one and replaces it only once it is whole.
        CFile tmp;
        CString strTmp;
        if (!persist::CreateTempBeside(m_strIniPath, tmp, strTmp)) {
            bResult = FALSE;
        } else {
            m_bWriteFailed = FALSE;
            BOOL bWritten = WriteSections(tmp);
            // CloseChecked comes first in the expression so that it runs even after a failed
            // write; the other way round, && would skip it and the temporary file would still be
            // open when it is removed. A failed close counts as a failed save.
            bWritten = persist::CloseChecked(tmp) && bWritten;
            if (bWritten)
                bWritten = persist::ReplaceFile(strTmp, m_strIniPath);
            if (!bWritten)
                persist::RemoveFile(strTmp);
            bResult = bWritten;
        }
    }

    CFile::Close();
    Sleep(1000);
    // The sections go even when saving failed, so FALSE from Close(TRUE) means the edits are no
    // longer in memory.
    FreeSections();
    m_bOpen = FALSE;
    return bResult;
}

// m_Sections owns the section objects; the name map, m_pLastNamed and m_pCurrentSection only point
// at them or into the map. All are reset together so that none is left pointing at freed memory.
void CIniFile::FreeSections()
{
    for (auto& s : m_Sections)
        s->Clear();
    m_Sections.clear();
    m_SectionsByName.clear();
    m_pLastNamed = nullptr;
    m_pCurrentSection = nullptr;
}

// A repeated name makes a further section and is not merged. The map lists sections of one name in
// the order they were added, so front() is the first in the file. The returned pointer survives
// growth of m_Sections, which moves only the owning pointers.
CIniSection* CIniFile::AddSection(const CString& name)
{
    auto s = std::make_unique<CIniSection>();
    s->m_strName = name;
    CIniSection* p = s.get();
    m_Sections.push_back(std::move(s));
    auto it = m_SectionsByName.find(View(name));
    if (it == m_SectionsByName.end())
        it = m_SectionsByName.emplace(std::wstring(View(name)), std::vector<CIniSection*>()).first;
    it->second.push_back(p);
    return p;
}

// Returns null or a list with at least one section, so callers use front() and back() without
// checking. Although const, it updates m_pLastNamed, and lookups may build an index too, so
// threads sharing one object need a lock even for reading.
const std::vector<CIniSection*>* CIniFile::SectionsNamed(const CString& sec) const
{
    // A reader takes many keys of one section in a row: the last name found is tried before the hash.
    if (m_pLastNamed && !m_pLastNamed->second.empty() && m_pLastNamed->first == View(sec))
        return &m_pLastNamed->second;
    auto it = m_SectionsByName.find(View(sec));
    if (it == m_SectionsByName.end() || it->second.empty())
        return nullptr;
    m_pLastNamed = &*it;
    return &it->second;
}

// ---- Reading
// ----------------------------------------------------------------------------------------------------------

bool CIniFile::Refill()
{
    constexpr UINT kPiece = 64 * 1024;
    m_Loaded.resize(kPiece);
    const UINT n = CFile::Read(m_Loaded.data(), kPiece);
    // A short read shrinks the buffer to what arrived; at the end of the file it becomes empty,
    // and later calls keep returning false.
    m_Loaded.resize(n);
    m_nPosition = 0;
    return n > 0;
}

BOOL CIniFile::ReadByte(BYTE* pByte)
{
    if (m_nPosition < 0)
        return FALSE;
    if (m_nPosition >= static_cast<int>(m_Loaded.size()) && !Refill())
        return FALSE;
    *pByte = m_Loaded[static_cast<size_t>(m_nPosition++)];
    return TRUE;
}

// Looks at the next byte without taking it, but may fetch a new piece and so replace m_Loaded and
// reset m_nPosition. Positions or pointers held from before the call are then useless.
bool CIniFile::PeekByte(BYTE* pByte)
{
    if (m_nPosition < 0)
        return false;
    if (m_nPosition >= static_cast<int>(m_Loaded.size()) && !Refill())
        return false;
    *pByte = m_Loaded[static_cast<size_t>(m_nPosition)];
    return true;
}

// Reads up to a CR or CR LF; a lone LF or a tab is dropped and does not end the line. An empty
// line returns TRUE with no bytes, while FALSE tells the parser to stop.
BOOL CIniFile::ReadLine(std::string& bytes)
{
    bytes.clear();
    BOOL bLine = FALSE;
    BYTE b = 0;
    for (;;) {
        // A run of ordinary characters is taken at once.
        if (m_nPosition >= 0) {
            const size_t from = static_cast<size_t>(m_nPosition);
            size_t to = from;
            while (to < m_Loaded.size() && m_Loaded[to] >= 0x20 && m_Loaded[to] <= 0x7E)
                ++to;
            if (to > from) {
                bytes.append(reinterpret_cast<const char*>(m_Loaded.data() + from), to - from);
                m_nPosition = static_cast<int>(to);
            }
        }
        if (!ReadByte(&b)) {
            // The last line of a file counts even without a line end.
            bLine = bytes.empty() ? FALSE : TRUE;
            break;
        }
        if (b == 0x0D) {
            // An LF right after the CR belongs to the same line end; any other byte begins the next line.
            BYTE next = 0;
            if (PeekByte(&next) && next == 0x0A)
                ++m_nPosition;
            bLine = TRUE;
            break;
        }
        // A DEL is dropped, as the writer drops it: a value reads back as it was saved.
        if (b == 0x0A || b == 0x09 || b == 0x7F)
            continue;
        // Any other control byte or a byte above 0x7F ends the line and is consumed: "ab", 0x01,
        // "cd" gives two lines. As the first byte of a line it gives FALSE, which ends the whole
        // parse.
        if (b < 0x20 || b > 0x7F) {
            bLine = bytes.empty() ? FALSE : TRUE;
            break;
        }
        // An ordinary character arrives here when ReadByte had to fetch a new piece; the fast run
        // above then takes over from the byte after it.
        bytes.push_back(static_cast<char>(b));
    }
    return bLine;
}

BOOL CIniFile::ParseLoadedText()
{
    if (!m_bOpen)
        return FALSE;
    FreeSections();
    BOOL bSectionBegun = FALSE;
    // The bytes of each line go into a buffer that stays, then straight into the section's text.
    std::string line;
    while (ReadLine(line)) {
        const size_t n = line.size();
        // Blank lines are not stored; WriteSections puts one after each section again.
        if (n == 0)
            continue;
        // The shortest header is "[]", a section with an empty name. The name is everything
        // between the outer brackets, blanks included. Lines before the first header belong to no
        // section and are dropped.
        if (n >= 2 && line[0] == '[' && line[n - 1] == ']') {
            const CIniSection* pPrevious = m_pCurrentSection;
            m_pCurrentSection = AddSection(CString(line.data() + 1, static_cast<int>(n - 2)));
            // The sections of a file tend to be alike (one per sensor): room for as much as the one before.
            if (pPrevious)
                m_pCurrentSection->ReserveLike(*pPrevious);
            bSectionBegun = TRUE;
        } else if (bSectionBegun && m_pCurrentSection) {
            m_pCurrentSection->AddLine(std::string_view(line));
        }
    }
    return m_Sections.empty() ? FALSE : TRUE;
}

// ---- Lookup
// -----------------------------------------------------------------------------------------------------------

const CIniSection* CIniFile::FindValueLine(const CString& sec, const CString& key, int* pLine) const
{
    // Only the first section of that name is searched; of several lines with the key, the last wins.
    const auto* sections = SectionsNamed(sec);
    if (!sections)
        return nullptr;
    const CIniSection* s = sections->front();
    *pLine = s->FindLine(View(key), true);
    return *pLine < 0 ? nullptr : s;
}

template <class F> bool CIniFile::WithValue(const CString& sec, const CString& key, F&& f) const
{
    int i = 0;
    const CIniSection* s = FindValueLine(sec, key, &i);
    if (!s)
        return false;
    // Skips the key and its "=": for the key "Rate" and the line "Rate=50" that is 5 characters,
    // leaving "50". The match guarantees that the line is at least this long.
    const size_t skip = static_cast<size_t>(key.GetLength()) + 1;
    // The view passed to f runs to the end of the stored line, so its data() is terminated and can
    // go straight to the parsers. It must not be kept after f returns.
    s->WithLine(i, [&](auto line) { f(line.substr(skip)); });
    return true;
}

BOOL CIniFile::FindValue(const CString& sec, const CString& key, CString& value) const
{
    return WithValue(sec, key, [&](auto v) { value = ToCString(v); }) ? TRUE : FALSE;
}

int CIniFile::FindKeyIndex(const CIniSection& section, const CString& key)
{
    return section.FindLine(View(key), false);
}

// Replaces the first line with this key, going through the sections of that name in file order. If
// none has the key, the line is added to the last of them, or to a new section when the name is
// unknown.
void CIniFile::SetValue(const CString& sec, const CString& key, const CString& line)
{
    CString safeLine = IniSafeText(line);
    CIniSection* pLast = nullptr;
    if (const auto* sections = SectionsNamed(sec)) {
        for (CIniSection* s : *sections) {
            const int i = FindKeyIndex(*s, key);
            if (i >= 0) {
                std::wstring_view newKey;
                // Dropped characters can change the line's key: then the index no longer fits.
                const bool sameKey = KeyOfLine(safeLine, &newKey) && s->WithLine(i, [&](auto old) {
                    decltype(old) oldKey;
                    return KeyOfLine(old, &oldKey) && SameText(oldKey, newKey);
                });
                s->SetLine(i, safeLine);
                if (!sameKey)
                    s->Changed();
                return;
            }
        }
        pLast = sections->back();
    }
    // The name is filtered for the same reason as the line: it will be written on a line of its
    // own between brackets.
    if (!pLast)
        pLast = AddSection(IniSafeText(sec));
    pLast->AddLine(safeLine);
}

BOOL CIniFile::DeleteKey(const CString& sec, const CString& key)
{
    BOOL bDeleted = FALSE;
    const auto* sections = SectionsNamed(sec);
    if (!sections)
        return FALSE;
    for (CIniSection* s : *sections) {
        // Each removal renumbers lines, so the search is repeated until no line has the key. All
        // sections with the name are covered, and a section stays in the list even when its last
        // line goes.
        for (int i = s->FindLine(View(key), true); i >= 0; i = s->FindLine(View(key), true)) {
            s->RemoveLine(i);
            bDeleted = TRUE;
        }
    }
    return bDeleted;
}

// Copies all lines of the first section with this name, including those without "=". out is
// emptied first, so it is empty when the section is unknown.
BOOL CIniFile::GetSectionLines(const CString& sec, CStringArray& out) const
{
    out.RemoveAll();
    const auto* sections = SectionsNamed(sec);
    if (!sections)
        return FALSE;
    const CIniSection& s = *sections->front();
    const int n = s.GetLineCount();
    out.SetSize(n);
    for (int i = 0; i < n; ++i)
        out.ElementAt(i) = s.GetLine(i);
    return TRUE;
}

// Lists keys in line order; a key that occurs on two lines appears twice.
BOOL CIniFile::GetSectionKeys(const CString& sec, CStringArray& out) const
{
    out.RemoveAll();
    const auto* sections = SectionsNamed(sec);
    if (!sections)
        return FALSE;
    const CIniSection& s = *sections->front();
    const int n = s.GetLineCount();
    for (int i = 0; i < n; ++i)
        s.WithLine(i, [&](auto line) {
            decltype(line) key;
            if (KeyOfLine(line, &key))
                out.Add(ToCString(key));
        });
    return TRUE;
}

BOOL CIniFile::GetSectionNames(CStringArray& out) const
{
    out.RemoveAll();
    for (const auto& s : m_Sections)
        out.Add(s->m_strName);
    return m_Sections.empty() ? FALSE : TRUE;
}

BOOL CIniFile::DeleteSection(const CString& sec)
{
    BOOL bDeleted = FALSE;
    // Runs backwards so that erasing an element shifts only ones already visited.
    for (size_t i = m_Sections.size(); i-- > 0;) {
        if (m_Sections[i]->m_strName == sec) {
            if (m_pCurrentSection == m_Sections[i].get())
                m_pCurrentSection = nullptr;
            m_Sections[i]->Clear();
            m_Sections.erase(m_Sections.begin() + static_cast<std::ptrdiff_t>(i));
            bDeleted = TRUE;
        }
    }
    if (auto it = m_SectionsByName.find(View(sec)); it != m_SectionsByName.end()) {
        // m_pLastNamed points at the map entry itself and must be cleared before the erase, or the
        // next lookup would read a freed entry.
        if (m_pLastNamed == &*it)
            m_pLastNamed = nullptr;
        m_SectionsByName.erase(it);
    }
    return bDeleted;
}

// ---- Getters
// ----------------------------------------------------------------------------------------------------------

BOOL CIniFile::GetInt(const CString& sec, const CString& key, int* pOut, int nDefault)
{
    *pOut = nDefault;
    long long n = 0;
    bool parsed = false;
    // Fails both for a missing key and for a value that does not start with a number; either way
    // *pOut already holds the default.
    if (!WithValue(sec, key, [&](auto v) { parsed = ParseDecimalText(v.data(), &n); }) || !parsed)
        return FALSE;
    *pOut = ToInt32(n);
    return TRUE;
}

BOOL CIniFile::GetInt(const CString& sec, const CString& key, DWORD* pOut, DWORD nDefault)
{
    int n = 0;
    // The default passes through int and back without loss: 4000000000 becomes -294967296 and then
    // 4000000000 again.
    BOOL b = GetInt(sec, key, &n, static_cast<int>(nDefault));
    *pOut = static_cast<DWORD>(n);
    return b;
}

BOOL CIniFile::GetInt(const CString& sec, const CString& key, long* pOut, long nDefault)
{
    int n = 0;
    BOOL b = GetInt(sec, key, &n, static_cast<int>(nDefault));
    *pOut = b ? n : nDefault;
    return b;
}

BOOL CIniFile::GetHex(const CString& sec, const CString& key, DWORD* pOut, DWORD nDefault)
{
    *pOut = nDefault;
    unsigned long long n = 0;
    bool parsed = false;
    if (!WithValue(sec, key, [&](auto v) { parsed = ParseHexText(v.data(), &n); }) || !parsed)
        return FALSE;
    *pOut = static_cast<DWORD>(n);
    return TRUE;
}

BOOL CIniFile::GetDouble(const CString& sec, const CString& key, double* pOut, double dDefault)
{
    *pOut = dDefault;
    double d = 0.0;
    bool parsed = false;
    if (!WithValue(sec, key, [&](auto v) { parsed = ParseDouble(v.data(), &d); }) || !parsed)
        return FALSE;
    *pOut = d;
    return TRUE;
}

BOOL CIniFile::GetBool(const CString& sec, const CString& key, BOOL* pOut, BOOL bDefault)
{
    *pOut = bDefault;
    // Only the letters a-z fold to A-Z, as in CString::CompareNoCase.
    auto is = [](auto v, std::string_view word) {
        if (v.size() != word.size())
            return false;
        for (size_t i = 0; i < v.size(); ++i) {
            const wchar_t c = WideChar(v[i]);
            if ((c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c) != WideChar(word[i]))
                return false;
        }
        return true;
    };
    // Three states are needed, as FALSE is itself a valid result: -1 means missing or unreadable.
    // The whole value must match, so "True" is accepted but "1" or "TRUE " with a blank leaves the
    // default.
    int found = -1;
    WithValue(sec, key, [&](auto v) { found = is(v, "TRUE") ? TRUE : is(v, "FALSE") ? FALSE : -1; });
    if (found < 0)
        return FALSE;
    *pOut = found;
    return TRUE;
}

BOOL CIniFile::GetString(const CString& sec, const CString& key, CString& out, const CString& strDefault)
{
    // The default is assigned first and replaced only if the key exists. An existing key with
    // nothing after "=" gives an empty string and TRUE, not the default.
    out = strDefault;
    return WithValue(sec, key, [&](auto v) { out = ToCString(v); }) ? TRUE : FALSE;
}

BOOL CIniFile::GetStringList(const CString& sec, const CString& key, CStringArray& out)
{
    out.RemoveAll();
    CString v;
    if (!FindValue(sec, key, v))
        return FALSE;
    // Must equal the length of kListSeparator, four ordinary characters.
    const int sepLen = 4;
    int start = 0;
    for (;;) {
        int at = v.Find(kListSeparator, start);
        if (at < 0) {
            CString last = v.Mid(start);
            // An empty last part is dropped, so an empty value gives an empty list and a trailing
            // separator adds nothing. Empty parts in the middle are kept, and so positions in the
            // list hold.
            if (!last.IsEmpty())
                out.Add(last);
            break;
        }
        out.Add(v.Mid(start, at - start));
        start = at + sepLen;
    }
    return TRUE;
}

BOOL CIniFile::GetBytes(const CString& sec, const CString& key, BYTE* pOut, int nCapacity)
{
    CString v;
    if (!pOut || !FindValue(sec, key, v))
        return FALSE;
    int k = 0;
    for (const CString& t : Tokens(v)) {
        if (k >= nCapacity)
            break;
        unsigned long long n = 0;
        // Keeps the low byte of each token, so "1FF" stores 0xFF. Unreadable tokens are skipped
        // and do not use up a place; bytes of pOut beyond the last one stored stay as they were.
        if (ParseHex(t, &n))
            pOut[k++] = static_cast<BYTE>(n & 0xFF);
    }
    return TRUE;
}

BOOL CIniFile::GetByteArray(const CString& sec, const CString& key, CByteArray* pOut)
{
    if (!pOut)
        return FALSE;
    pOut->RemoveAll();
    CString v;
    if (!FindValue(sec, key, v))
        return FALSE;
    for (const CString& t : Tokens(v)) {
        unsigned long long n = 0;
        if (ParseHex(t, &n))
            pOut->Add(static_cast<BYTE>(n & 0xFF));
    }
    return TRUE;
}

BOOL CIniFile::GetDWordArray(const CString& sec, const CString& key, CDWordArray* pOut)
{
    if (!pOut)
        return FALSE;
    pOut->RemoveAll();
    CString v;
    if (!FindValue(sec, key, v))
        return FALSE;
    for (const CString& t : Tokens(v)) {
        long long n = 0;
        if (ParseDecimal(t, &n))
            pOut->Add(static_cast<DWORD>(ToInt32(n)));
    }
    return TRUE;
}

BOOL CIniFile::GetIntArray(const CString& sec, const CString& key, int* pCount, int* pValues)
{
    CString v;
    if (!pCount || !FindValue(sec, key, v))
        return FALSE;
    // A missing key returns before this point and leaves *pCount at the caller's capacity, so the
    // count is meaningful only after checking the result.
    return ParseCountedList(v, pCount, pValues, [](const CString& token, int* pValue) {
        long long x = 0;
        if (!ParseDecimal(token, &x))
            return false;
        *pValue = ToInt32(x);
        return true;
    });
}

BOOL CIniFile::GetDoubleArray(const CString& sec, const CString& key, int* pCount, double* pValues)
{
    CString v;
    if (!pCount || !FindValue(sec, key, v))
        return FALSE;
    return ParseCountedList(v, pCount, pValues, [](const CString& token, double* pValue) {
        return ParseDouble(token.GetString(), pValue);
    });
}

BOOL CIniFile::GetDateTime(const CString& sec, const CString& key, CTime* pOut, const CTime& tDefault)
{
    if (!m_bOpen || !pOut)
        return FALSE;
    *pOut = tDefault;
    CString v;
    if (!FindValue(sec, key, v))
        return FALSE;

    // Cut at "/", "/", " ", ":", ":"; a separator that is missing or that begins the remaining text is invalid.
    const wchar_t seps[5] = {L'/', L'/', L' ', L':', L':'};
    int parts[6] = {};
    CString rest = v;
    for (int i = 0; i < 5; ++i) {
        int at = rest.Find(seps[i]);
        // Finding the separator at 0 means the part before it is empty. The default is already in
        // *pOut, so every failure from here on leaves it there.
        if (at <= 0)
            return FALSE;
        parts[i] = DatePart(rest.Left(at));
        rest = rest.Mid(at + 1);
    }
    parts[5] = DatePart(rest);

    // The check comes before CTime is built, so parts that are no real date or time never reach
    // its constructor. A part without digits arrives here as 0.
    if (!persist::ValidDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]))
        return FALSE;
    *pOut = CTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], -1);
    return TRUE;
}

// ---- Setters
// ----------------------------------------------------------------------------------------------------------

BOOL CIniFile::SetLine(const CString& sec, const CString& key, const CString& value)
{
    if (!m_bOpen)
        return FALSE;
    SetValue(sec, key, key + L"=" + value);
    return TRUE;
}

BOOL CIniFile::SetInt(const CString& sec, const CString& key, int nValue)
{
    CString s;
    s.Format(L"%d", nValue);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetInt(const CString& sec, const CString& key, DWORD nValue)
{
    // Values above 2147483647 are saved as negative numbers; the DWORD getter turns them back into
    // the same bits.
    return SetInt(sec, key, static_cast<int>(nValue));
}

BOOL CIniFile::SetInt(const CString& sec, const CString& key, long nValue)
{
    return SetInt(sec, key, static_cast<int>(nValue));
}

BOOL CIniFile::SetIntPadded(const CString& sec, const CString& key, int nValue)
{
    CString s;
    // Pads with zeros to ten digits, the sign not counted: 42 is saved as "0000000042" and -42 as
    // "-0000000042".
    s.Format(L"%.10d", nValue);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetHex(const CString& sec, const CString& key, DWORD nValue, int nDigits)
{
    CString fmt, s;
    // "%%" leaves one percent sign, so nDigits 4 builds "%.4X" and 0x2A is saved as "002A". The
    // number is a minimum: a larger value keeps all its digits.
    fmt.Format(L"%%.%dX", nDigits);
    s.Format(fmt, nValue);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetDouble(const CString& sec, const CString& key, double dValue, int nDigits)
{
    CString fmt, s;
    // nDigits counts the digits after the point: with 2, the value 1250 is saved as "1.25e+03".
    fmt.Format(L"%%.%de", nDigits);
    s.Format(fmt, dValue);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetBool(const CString& sec, const CString& key, BOOL bValue)
{
    return SetLine(sec, key, bValue ? CString(L"TRUE") : CString(L"FALSE"));
}

BOOL CIniFile::SetString(const CString& sec, const CString& key, const CString& strValue)
{
    return SetLine(sec, key, strValue);
}

BOOL CIniFile::SetStringList(const CString& sec, const CString& key, const CStringArray& items)
{
    CString joined;
    const int n = static_cast<int>(items.GetSize());
    for (int i = 0; i < n; ++i) {
        CString item = items[i];
        // Real CR and LF characters would be dropped by IniSafeText, so each is first turned into
        // visible text of two characters.
        item.Replace(L"\r", L"\\r");
        item.Replace(L"\n", L"\\n");
        if (i > 0)
            joined += kListSeparator;
        joined += item;
    }
    return SetLine(sec, key, joined);
}

BOOL CIniFile::SetBytes(const CString& sec, const CString& key, const BYTE* p, int n)
{
    CString s;
    // Two digits per byte with a blank between: 0x0A and 0xFF give "0A FF". A null p or n of 0
    // stores an empty value and still succeeds.
    for (int i = 0; p && i < n; ++i)
        s.AppendFormat(i == 0 ? L"%.2X" : L" %.2X", static_cast<unsigned>(p[i]));
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetByteArray(const CString& sec, const CString& key, const CByteArray& a)
{
    return SetBytes(sec, key, a.GetData(), static_cast<int>(a.GetSize()));
}

BOOL CIniFile::SetDWordArray(const CString& sec, const CString& key, const CDWordArray& a)
{
    CString s;
    const int n = static_cast<int>(a.GetSize());
    for (int i = 0; i < n; ++i)
        s.AppendFormat(i == 0 ? L"%d" : L" %d", static_cast<int>(a[i]));
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetIntArray(const CString& sec, const CString& key, int n, const int* pValues)
{
    CString s;
    // The count goes first because ParseCountedList fails without a readable first token. With a
    // null pValues the count is all that is saved.
    s.Format(L"%d", n);
    for (int i = 0; pValues && i < n; ++i)
        s.AppendFormat(L" %d", pValues[i]);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetDoubleArray(const CString& sec, const CString& key, int n, const double* pValues, int nDigits)
{
    CString fmt, s;
    // The blank is part of the format, so it separates each value from what precedes it: two
    // values 1.5 and 20 with one digit give "2 1.5e+00 2.0e+01".
    fmt.Format(L" %%.%de", nDigits);
    s.Format(L"%d", n);
    for (int i = 0; pValues && i < n; ++i)
        s.AppendFormat(fmt, pValues[i]);
    return SetLine(sec, key, s);
}

BOOL CIniFile::SetDateTime(const CString& sec, const CString& key, const CTime& t)
{
    CString s;
    // The separators must stay in step with the list at which GetDateTime cuts the text.
    s.Format(L"%.4d/%.2d/%.2d %.2d:%.2d:%.2d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
             t.GetSecond());
    return SetLine(sec, key, s);
}

// ---- Writing
// ----------------------------------------------------------------------------------------------------------

BOOL CIniFile::PutByte(CFile& out, BYTE b)
{
    m_Buffer[m_nPosition++] = b;
    // Flushing as soon as the buffer is full guarantees room for the next byte, so no check is
    // needed before storing it.
    if (m_nPosition >= static_cast<int>(sizeof(m_Buffer)))
        return FlushBuffer(out);
    return TRUE;
}

BOOL CIniFile::FlushBuffer(CFile& out)
{
    if (m_nPosition > 0) {
        if (!persist::WriteAll(out, m_Buffer, static_cast<UINT>(m_nPosition)))
            m_bWriteFailed = TRUE;
    }
    // Reset even after a failure, or the following PutByte calls would run past the end of
    // m_Buffer.
    m_nPosition = 0;
    return m_bWriteFailed ? FALSE : TRUE;
}

BOOL CIniFile::WriteLine(CFile& out, std::string_view line)
{
    for (char c : line)
        PutByte(out, static_cast<BYTE>(c));
    PutByte(out, 0x0D);
    PutByte(out, 0x0A);
    // The results of the single PutByte calls are ignored because the flag remembers any failure
    // among them.
    return m_bWriteFailed ? FALSE : TRUE;
}

BOOL CIniFile::WriteLine(CFile& out, std::wstring_view line)
{
    for (wchar_t c : line)
        PutByte(out, static_cast<BYTE>(platform::NarrowChar(c)));
    PutByte(out, 0x0D);
    PutByte(out, 0x0A);
    return m_bWriteFailed ? FALSE : TRUE;
}

BOOL CIniFile::WriteSections(CFile& out)
{
    // Reading and writing share m_nPosition, so whatever the parser left there is cleared before
    // the first byte goes into m_Buffer.
    m_nPosition = 0;
    for (const auto& s : m_Sections) {
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for the view passed to WriteLine.
        WriteLine(out, View(L"[" + s->m_strName + L"]"));
        const int n = s->GetLineCount();
        for (int i = 0; i < n; ++i)
            s->WithLine(i, [&](auto line) { WriteLine(out, line); });
        WriteLine(out, std::string_view());
    }
    // Sends out the last, partly filled buffer; without it the end of the file would be missing.
    FlushBuffer(out);
    return m_bWriteFailed ? FALSE : TRUE;
}
