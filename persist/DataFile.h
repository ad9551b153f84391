#pragma once
// CDataFile: the buffered 8-bit file through which the program writes its own output files (CSV and TOA5 files of a
// download, memory dumps, the terminal log) and reads command files line by line.
//
// Text is handed over as wide strings and written one byte per character, its low 8 bits. Bytes collect in a 64 KB
// buffer and reach the file when the buffer is full, at an explicit flush and at Close, so a download's rows go out
// in large blocks. An object belongs to the thread
// of its user (the worker for downloads, the user-interface thread for the terminal window).

#include <memory>

#include "platform/Collections.h"
#include "platform/File.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

class CDataFile : public CFile {
public:
    CDataFile();
    // Flushes and closes a file still open, so no buffered byte is lost.
    ~CDataFile() override;

    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Creates the timestamped file <data folder>\<part1><part2>_YYYYMMDD_HHMMSS.csv (.dat) for writing, in local time;
    // the data folder is persist::DataFileFolder() and is created (one level) when missing. The name parts come from
    // the logger; only letters, digits, "-" and "_" of them are used. When a file of that name exists (two files within
    // one second), "_1", "_2", ... goes before the extension, so an existing file is never emptied. Returns nonzero
    // when open, 0 when the file cannot be created (object closed).
    int CreateCsvFile(const CString& strPart1, const CString& strPart2);
    int CreateDatFile(const CString& strPart1, const CString& strPart2);

    // Opens strPath for writing (write access, others may read and write). An existing file is kept: the name gets the
    // "_1", "_2", ... suffix before its extension, unless bReplaceExisting, which empties it. GetFileName gives the
    // name actually opened. Nonzero when open, 0 on failure.
    int OpenForWrite(const CString& strPath, BOOL bReplaceExisting = FALSE);
    // The same, denying other programs any access while it is open.
    int OpenBinaryForWrite(const CString& strPath, BOOL bReplaceExisting = FALSE);
    // Opens an existing file for reading, without sharing; the file name member is not changed. Nonzero when open.
    int OpenForRead(const CString& strPath);

    // Puts the low byte of each character into the buffer, then CR LF when bAddCrLf. Returns 1, or 0 once a write of
    // the buffer to the file has failed (what failed to reach the file stays lost; GetWriteError tells).
    int WriteString(const CString& text, BOOL bAddCrLf);
    // Appends one byte; a full buffer (kBufferSize bytes) is written to the file at once.
    void PutByte(BYTE b);
    // Appends n bytes as PutByte would, one buffer-full at a time. Returns 1, or 0 once a write has failed.
    int PutBytes(const char* bytes, size_t n);
    // Without bFlush: WriteString(text, FALSE). With bFlush: writes the buffered bytes to the file, ignoring text.
    // Returns 1, or 0 when a write failed now or earlier.
    int WriteOrFlush(const CString& text, BOOL bFlush);
    // The next line, without its CR; LF bytes are skipped wherever they stand. A byte of 0x80 or above becomes the
    // character 0xFF00 + byte (writing it back gives the same byte). Empty at the end of the file, and for an empty
    // line.
    CString ReadLine();
    // Flushes the buffer, closes the file and marks it closed. Returns 1, or 0 when a buffered write or the close
    // failed (the data did not all reach the file). Closing a closed file returns 1.
    int Close() override;

    BOOL IsOpen() const { return m_nOpenResult != 0; }
    // Full path of the file opened for writing.
    const CString& GetDataFileName() const { return m_strFileName; }
    // Nonzero once a write to the file failed since the last open (for example a full storage card).
    BOOL GetWriteError() const { return m_bWriteError; }
    // Bytes waiting in the buffer, 0..kBufferSize - 1.
    int BufferedBytes() const { return m_nFill; }

    static constexpr int kBufferSize = 65536; ///< bytes

private:
    int CreateTimestamped(const CString& strPart1, const CString& strPart2, const wchar_t* pszExt);
    int OpenWrite(const CString& strPath, BOOL bExclusive, BOOL bReplaceExisting);
    BOOL FlushBuffer();

    int m_nOpenResult = 0; ///< nonzero while open
    CString m_strFileName; ///< full path of the file opened for writing
    int m_nFill = 0;       ///< bytes waiting in the buffer, 0..kBufferSize - 1 between calls
    std::unique_ptr<BYTE[]> m_Buffer{new BYTE[kBufferSize]}; ///< bytes not yet written
    BOOL m_bWriteError = FALSE;
};

// The header of a downloaded data file, filled by the reader of downloaded data files.
class CDataFileHeader : public CObject {
public:
    CDataFileHeader();
    ~CDataFileHeader() override = default;

    CString m_strText1;
    CString m_strText2;
    CString m_strText3;
    COleDateTime m_Date1;
    COleDateTime m_Date2;
    CStringArray m_List1;
    CString m_strText4;
    CString m_strText5;
    CStringArray m_List2;
    CString m_strText6;
    CString m_strText7;
    CString m_strText8;
    CString m_strText9;
    CString m_strText10;
};
