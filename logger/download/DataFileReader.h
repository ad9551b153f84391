#pragma once
// Reads a downloaded CSV data file back for the data-file viewers: the logger model and the header values, the data
// rows, and the fields of a row. The rows are located by their own line ends (a row grows by a character whenever
// its record number gains a digit), indexed as they are first reached so that paging through a large file stays
// cheap. Layouts it does not know are refused with a message in m_strError, never misread.
//
// A page far beyond the rows indexed so far (the last page, for one) is found from the end of the file instead of by
// indexing every row before it: the rows of the file's last bytes are numbered back from the header's record count.
// That numbering is used only where the rows show it is theirs, as in every file the download writes: the first row
// carries record number 1, the last row the header's record count, and every line read from the end is a row with
// as many fields as the first and the number its place gives it; any other file is indexed from its start. The rows
// between are not read, so a file whose numbers skip or repeat only there is shown by its rows' own numbers near its
// end.

#include <memory>
#include <string>
#include <vector>

#include "model/LoggerMemberRecords.h"
#include "platform/Collections.h"
#include "platform/File.h"
#include "platform/String.h"

/// The fields of the last parsed row.
struct CDataFileRow {
    CString m_strTimestamp;
    CString m_strRecordNumber;
    CString m_strBattery;
    CStringArray m_values;         ///< one text per channel (block A)
    CStringArray m_loadCellValues; ///< two per load cell
    CString m_strValue1;           ///< single-channel legacy rows: the first value after the time stamp
    CString m_strValue2;           ///< and the second
    CString m_strRest;             ///< and everything after the third comma
    BOOL m_bValid = FALSE;
};

class CDataFileReader : public CFile {
public:
    CDataFileReader() = default;
    ~CDataFileReader() override = default;

    /// Opens m_strPath for reading (others may read and write it too); the open flag.
    BOOL Open();
    using CFile::Open;
    /// Forgets the rows found and closes the file.
    BOOL Close() override;

    /// One line, bytes up to a CR or the end of the file, line feeds dropped, one character per byte. A line longer
    /// than MAX_LINE keeps its first MAX_LINE characters (the rest is skipped up to the line end). FALSE at the end.
    BOOL ReadLine(CString& out);
    /// A line's text after its first comma; FALSE (the whole line in out) when it has none.
    BOOL ReadField(CString& out);

    /// Reads the header from the current position (right after Open): the device type, 0 when the file is not open,
    /// its model is not one the reader knows, or a line is missing or malformed (m_strError says which).
    int ReadHeader();
    /// Finds the first data row (the first line that starts with a digit). 1 found, 0 not open or no row.
    int FindFirstRecord();
    /// Reads count rows from row first (counted from 1) into m_rows; rows past the last come back empty, and so does
    /// a row longer than MAX_LINE. 1 read, 0 (m_strError says why) when the file is not open, has no data row or
    /// refused to be read (then every later read of this open fails too).
    int ReadRecords(int first, int count);
    /// Splits m_rows[index] into m_row: the common layout and the single-channel legacy layout. 1 parsed.
    int ParseRecord(int index);
    int ParseRecordSingleChannel(int index);

    static constexpr int MAX_LINE = 1 << 18;

    int m_nRecordLength = 0; ///< the first row's bytes including CR LF
    CString m_strPath;
    BOOL m_bOpen = FALSE;
    CDownloadInfoRecord m_info;
    int m_nFirstRecordOffset = -1; ///< -1 until the first row is found
    CDataFileRow m_row;
    CStringArray m_rows;
    BOOL m_bLegacySingleChannel =
        FALSE;          ///< the single-channel logger's own layout (its rows: ParseRecordSingleChannel)
    CString m_strError; ///< why the last header read or row parse failed

private:
    int Fail(const wchar_t* why);
    /// 0, with m_strError naming the file and the system's reason it could not be read.
    int ReadFailed();
    int ReadUnits(const CString& line);
    /// Indexes rows until row n (0-based) is known or the rows end; TRUE when it is.
    bool IndexRowsTo(size_t n);
    /// Where row n (0-based) starts, from the index or the rows found from the end; false when neither knows it.
    bool RowOffset(size_t n, ULONGLONG& at) const;
    /// Makes the rows first..last (0-based) known, from whichever end of the file is nearer.
    void FindRows(size_t first, size_t last);
    /// Finds rows from the end of the file back to row n (0-based); false (and nothing kept) when the file's rows
    /// cannot be numbered that way.
    bool FindRowsFromEndTo(size_t n);
    /// Reads `count` bytes from `at` into m_block; false when fewer came.
    bool ReadBlock(ULONGLONG at, size_t count);
    /// The record number a row of m_block starting at `at` carries (its second field), -1 when it has none.
    long long RecordNumberAt(ULONGLONG at) const;
    void ForgetRows();

    std::vector<ULONGLONG> m_rowOffsets;            ///< start of each data row found so far
    ULONGLONG m_nIndexEnd = 0;                      ///< where the line after the last row found starts
    std::string m_line;                             ///< the bytes of the line being read
    std::vector<int> m_commas;                      ///< where the commas of the row being parsed are
    static constexpr UINT kIndexBlock = 1 << 16;    ///< bytes the row index looks at a read
    static constexpr UINT kIndexStep = 1 << 12;     ///< a first read of the row index is a multiple of this
    static constexpr size_t kMostFromEnd = 1 << 22; ///< bytes read at most at a time when rows are found from the end
    /// Row at file offset `at` from the block the index read last, when the whole row lies in it: TRUE with its text
    /// in out (as ReadLine gives it), else false and out untouched.
    bool RowFromBlock(ULONGLONG at, CString& out) const;

    /// Room for count bytes in m_block. Its bytes are left as they were (not cleared): a read writes what it uses.
    unsigned char* BlockRoom(size_t count);

    std::unique_ptr<unsigned char[]> m_block; ///< the block of the file being indexed
    size_t m_nBlockRoom = 0;                  ///< the bytes m_block has room for
    ULONGLONG m_nBlockStart = 0;              ///< where in the file m_block starts
    UINT m_nBlockLength = 0;                  ///< the bytes of m_block read (0: none)
    bool m_bIndexBlock = false;               ///< m_block was read by the index: a short one ends the file
    bool m_bRowsEnd = false;                  ///< every row is indexed

    std::vector<ULONGLONG> m_tailOffsets; ///< start of each row found from the end of the file, in file order
    size_t m_nTailFirst = 0;              ///< the 0-based number of the row at m_tailOffsets[0]
    bool m_bTailRefused = false;          ///< the file's rows cannot be numbered from its end
    size_t m_nRowCommas = 0;              ///< the commas of the first row: every row of the file has as many
    bool m_bLastLineCut = false;          ///< the last line read was longer than MAX_LINE
};
