#pragma once
// CIniFile: one INI text file held in memory, with typed readers and writers.
//
// Open reads the file and splits it into sections of key=value lines; the accessors work on that copy;
// Close(TRUE) writes the copy back whole. Nothing touches the disk in between. The text is 8-bit, one byte per
// character:
// - CR ends a line (an LF right after it belongs to the same line end); LF and TAB are dropped wherever they stand;
// - any other byte below 0x20 or above 0x7F ends the line and is dropped; when it comes before the first character of a
//   line, reading stops and the rest of the file is ignored (a file that begins with a byte-order mark has no
//   sections);
// - "[name]" starts a section; other lines belong to the last section before them and are kept exactly as read; empty
//   lines and lines before the first section are dropped; the key is the text before the first "=", nothing is
//   trimmed.
// Written: "[name]" CR LF, each line CR LF, then an empty line CR LF, every character as its low 8 bits.
//
// Lookups are indexed (sections by name, each section's lines by key), so reading or writing a file of n keys takes
// time in proportion to n, however many sections it has.
//
// An object is used by one thread at a time. Every Close of an open file waits 1000 ms (platform clock) before it
// returns: other programs on the handheld rely on the pause between two file operations.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Collections.h"
#include "platform/File.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

// One section of an INI file: its name and its lines (key=value lines and any other line kept as read), in order.
// The lines are read here and changed only through CIniFile, which keeps the index of their keys.
//
// The lines' text is kept in one buffer per section, one byte a character (every line read from a file is 8-bit
// text), each line followed by a NUL so that its value can be read where it stands; a line set with a character
// above 0x7F is kept whole as wide text beside it. So a section of n lines costs a few allocations, not n.
class CIniSection : public CObject {
public:
    CIniSection() = default;
    ~CIniSection() override = default;

    // Empties the name and the lines.
    void Clear();

    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }
    CString GetLine(int i) const;

    CString m_strName;

private:
    friend class CIniFile;
    // Where a line's text is: m_Text at offset (narrow) or m_Wide[offset] (wide), length characters.
    struct Line {
        uint32_t offset;
        uint32_t length;
        bool wide;
    };
    // Calls f with the line's text as a std::string_view or a std::wstring_view; either is followed by a NUL.
    template <class F> decltype(auto) WithLine(int i, F&& f) const
    {
        const Line& l = m_Lines[static_cast<size_t>(i)];
        if (l.wide)
            return f(std::wstring_view(m_Wide[l.offset].GetString(), l.length));
        return f(std::string_view(m_Text.data() + l.offset, l.length));
    }
    Line Store(std::string_view narrow);
    Line Store(const CString& line);
    void Release(const Line& l);
    void CompactIfWasteful();

    // The index of the lines' keys: the key's hash and the line, sorted by hash then line, for the lines up to
    // m_nSorted; the lines appended since are looked at one by one until there are enough of them to sort again.
    // Built on the first lookup, dropped when lines are replaced by others of another key or removed.
    struct KeyRef {
        uint32_t hash;
        int line;
    };
    // The first (or, with bLast, the last) line whose key is key; -1 when none.
    int FindLine(std::wstring_view key, bool bLast) const;
    // Makes room for as many lines and as much text as other holds.
    void ReserveLike(const CIniSection& other);
    // Appends, keeping a built index.
    void AddLine(std::string_view narrow);
    void AddLine(const CString& line);
    void Appended();
    void SetLine(int i, const CString& line);
    void RemoveLine(int i);
    void Changed() { m_bIndexed = false; }
    void Index() const;
    void Sort() const;

    std::string m_Text;          ///< the narrow lines, each followed by a NUL
    std::vector<CString> m_Wide; ///< the wide lines (an emptied one is no longer used)
    std::vector<Line> m_Lines;   ///< in order
    size_t m_nUnused = 0;        ///< bytes of m_Text that no line uses any more
    mutable std::vector<KeyRef> m_Keys;
    mutable size_t m_nSorted = 0;
    mutable bool m_bIndexed = false;
};

class CIniFile : public CFile {
public:
    CIniFile();
    // Closes without saving (the one-second wait included when a file was open), then frees the sections.
    ~CIniFile() override;

    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // Opens path for reading and writing, denying other writers. bCreate creates a missing file (an existing one is
    // never truncated); bLoad reads and parses the whole file, otherwise the in-memory file starts empty. Any file
    // still open is closed first without saving. Returns FALSE for an empty path or a file that cannot be opened; the
    // object is then closed and empty.
    BOOL Open(const CString& strPath, BOOL bCreate, BOOL bLoad);

    // With bSave, replaces the file by the in-memory sections. The new text is written to a temporary file in the same
    // folder and renamed over the old one, so a failed write leaves the old file whole. Then closes the file, waits
    // 1000 ms and frees the sections. Returns FALSE when no file was open (nothing happens) and, with bSave, when the
    // text could not be written or put in place; TRUE otherwise.
    BOOL Close(BOOL bSave);

    BOOL IsOpen() const { return m_bOpen; }
    const CString& GetPath() const { return m_strIniPath; }

    // ---- Typed getters. Each stores the default into the output first; TRUE only when the key was found and parsed.
    // They read the in-memory sections and do not look at the open flag (GetDateTime excepted).

    // "%d": leading blanks, optional sign, digits; text after the number is ignored. Values wrap to 32 bits, so an
    // unsigned value written as its negative signed reading comes back as the same 32 bits.
    BOOL GetInt(const CString& sec, const CString& key, int* pOut, int nDefault);
    BOOL GetInt(const CString& sec, const CString& key, DWORD* pOut, DWORD nDefault);
    BOOL GetInt(const CString& sec, const CString& key, long* pOut, long nDefault);
    // "%X" (an optional 0x prefix accepted).
    BOOL GetHex(const CString& sec, const CString& key, DWORD* pOut, DWORD nDefault);
    // "%lf". A value that is not a finite number does not parse.
    BOOL GetDouble(const CString& sec, const CString& key, double* pOut, double dDefault);
    // "TRUE" or "FALSE", compared without regard to case; any other value: FALSE with the output at the default.
    BOOL GetBool(const CString& sec, const CString& key, BOOL* pOut, BOOL bDefault);
    // Everything after the first "="; TRUE whenever the key exists, even with an empty value.
    BOOL GetString(const CString& sec, const CString& key, CString& out, const CString& strDefault);
    // Empties out, then splits the value at every 4-character text \r\n (backslash r backslash n); an empty last part
    // is dropped. FALSE (out empty) when the key is missing.
    BOOL GetStringList(const CString& sec, const CString& key, CStringArray& out);
    // Blank-separated "%X" tokens; the low 8 bits of the k-th parsed token go to pOut[k], for at most nCapacity bytes.
    // Tokens that do not parse are skipped. TRUE when the key exists.
    BOOL GetBytes(const CString& sec, const CString& key, BYTE* pOut, int nCapacity = 4);
    // The array is emptied and every parsed token appended; FALSE for a null array or a missing key.
    BOOL GetByteArray(const CString& sec, const CString& key, CByteArray* pOut);
    BOOL GetDWordArray(const CString& sec, const CString& key, CDWordArray* pOut);
    // Counted lists: on entry *pCount is the capacity of pValues. The first token is the count (not parsed: *pCount 0,
    // FALSE); a capacity below 1 gives FALSE with *pCount unchanged; then the following tokens fill pValues up to the
    // capacity and *pCount becomes the number stored.
    BOOL GetIntArray(const CString& sec, const CString& key, int* pCount, int* pValues);
    BOOL GetDoubleArray(const CString& sec, const CString& key, int* pCount, double* pValues);
    // "yyyy/mm/dd hh:mm:ss" in local time. FALSE with *pOut untouched when no file is open; FALSE with the default for
    // a missing, malformed or impossible date (years 1970 to 2099).
    BOOL GetDateTime(const CString& sec, const CString& key, CTime* pOut, const CTime& tDefault);

    // ---- Typed setters. FALSE and no change when no file is open; otherwise the line key=value replaces the key's
    // first line in the section or is appended (the section is created at the end when missing; of several sections
    // of that name, the first holding the key is changed, else the line goes to the last). Control characters
    // and characters whose byte would be above 0x7E are dropped from the line, so no value can start a new line or cut
    // the file when it is read back.
    BOOL SetInt(const CString& sec, const CString& key, int nValue);
    BOOL SetInt(const CString& sec, const CString& key, DWORD nValue);
    BOOL SetInt(const CString& sec, const CString& key, long nValue);
    // "%.10d": at least ten digits, the sign before the zeros.
    BOOL SetIntPadded(const CString& sec, const CString& key, int nValue);
    // Upper-case hexadecimal with at least nDigits digits.
    BOOL SetHex(const CString& sec, const CString& key, DWORD nValue, int nDigits);
    // Exponent form with nDigits digits after the point ("%.6e").
    BOOL SetDouble(const CString& sec, const CString& key, double dValue, int nDigits);
    BOOL SetBool(const CString& sec, const CString& key, BOOL bValue);
    BOOL SetString(const CString& sec, const CString& key, const CString& strValue);
    // Items joined by the 4-character text \r\n; a CR inside an item becomes the two characters \r, an LF \n.
    BOOL SetStringList(const CString& sec, const CString& key, const CStringArray& items);
    // "%.2X" bytes separated by one blank; n = 0 writes an empty value.
    BOOL SetBytes(const CString& sec, const CString& key, const BYTE* p, int n);
    BOOL SetByteArray(const CString& sec, const CString& key, const CByteArray& a);
    BOOL SetDWordArray(const CString& sec, const CString& key, const CDWordArray& a);
    // The count, then each value with a blank before it.
    BOOL SetIntArray(const CString& sec, const CString& key, int n, const int* pValues);
    BOOL SetDoubleArray(const CString& sec, const CString& key, int n, const double* pValues, int nDigits);
    // The local calendar fields of t, "%.4d/%.2d/%.2d %.2d:%.2d:%.2d".
    BOOL SetDateTime(const CString& sec, const CString& key, const CTime& t);

    // ---- Sections and lines

    // The value of the key in the first section named sec (the last of several lines with that key wins). FALSE and
    // value untouched when the section or the key is missing.
    BOOL FindValue(const CString& sec, const CString& key, CString& value) const;
    // The common back end of the setters; does not look at the open flag.
    void SetValue(const CString& sec, const CString& key, const CString& line);
    // Removes every line with that key from every section of that name; TRUE if one went. Ignores the open flag.
    BOOL DeleteKey(const CString& sec, const CString& key);
    // Empties out and copies the lines of the first section of that name; TRUE when the section exists.
    BOOL GetSectionLines(const CString& sec, CStringArray& out) const;
    // The keys of the lines of the first section of that name that hold a "="; TRUE when the section exists.
    BOOL GetSectionKeys(const CString& sec, CStringArray& out) const;
    // Every section name in order; TRUE when there is at least one.
    BOOL GetSectionNames(CStringArray& out) const;
    // Removes every section of that name; TRUE if one went.
    BOOL DeleteSection(const CString& sec);

protected:
    BOOL ParseLoadedText();
    // The next line's kept bytes into line; FALSE when there is none.
    BOOL ReadLine(std::string& line);
    // The next byte of the file being loaded (read in pieces); FALSE at its end. PeekByte leaves it to be read.
    BOOL ReadByte(BYTE* pByte);
    bool PeekByte(BYTE* pByte);
    bool Refill();
    void FreeSections();
    BOOL WriteSections(CFile& out);
    BOOL WriteLine(CFile& out, std::string_view line);
    BOOL WriteLine(CFile& out, std::wstring_view line);
    BOOL PutByte(CFile& out, BYTE b);
    BOOL FlushBuffer(CFile& out);
    // Index of the first line of the section whose key is key, -1 when none.
    static int FindKeyIndex(const CIniSection& section, const CString& key);

private:
    BOOL SetLine(const CString& sec, const CString& key, const CString& value);
    // The section and line that FindValue reads the key's value from; null when there is none.
    const CIniSection* FindValueLine(const CString& sec, const CString& key, int* pLine) const;
    // Calls f with the key's value, as read by FindValue but in place (a std::string_view or a std::wstring_view,
    // followed by a NUL); false when the key is missing.
    template <class F> bool WithValue(const CString& sec, const CString& key, F&& f) const;

    // The sections of that name in file order; null when there is none.
    const std::vector<CIniSection*>* SectionsNamed(const CString& sec) const;
    CIniSection* AddSection(const CString& name);

    BOOL m_bOpen = FALSE;                                 ///< result of the last Open
    std::vector<std::unique_ptr<CIniSection>> m_Sections; ///< owned, in file order
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view s) const { return std::hash<std::wstring_view>{}(s); }
    };
    std::unordered_map<std::wstring, std::vector<CIniSection*>, NameHash, std::equal_to<>>
        m_SectionsByName; ///< the same, by name
    // The entry SectionsNamed found last (entries stay where they are while others come and go); null when none.
    mutable const std::pair<const std::wstring, std::vector<CIniSection*>>* m_pLastNamed = nullptr;
    CIniSection* m_pCurrentSection = nullptr; ///< working pointer set while parsing
    CString m_strIniPath;                     ///< the path last given to Open
    int m_nPosition = 0;                      ///< read position while parsing, bytes in the write buffer while saving
    BYTE m_Buffer[1024] = {};                 ///< write buffer
    std::vector<BYTE> m_Loaded;               ///< the piece of the file being parsed, only during Open
    BOOL m_bWriteFailed = FALSE;
};

// Drops the characters that must not reach an INI line: those whose 8-bit form (platform::NarrowChar) is below 0x20
// or above 0x7E (a character above U+00FF stays: the file gets "?" for it).
CString IniSafeText(const CString& text);
