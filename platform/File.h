#pragma once
// CFile and CStdioFile: the framework's file classes over Linux files, addressed by handheld paths (FileSystem.h).
//
// Nothing throws: Open returns FALSE, Read returns the count it got (0 at the end or on an error), and Write, Flush,
// SetLength and Close return FALSE when the system refused them. A failed Write also sets a sticky error flag
// (HasError) that stays until the next Open, so a caller that writes many times can test once before it reports the
// file as saved. GetLastError holds the reason after every failure.
//
// Sharing (shareExclusive, shareDenyWrite, shareDenyRead, shareDenyNone) is enforced between the file objects of this
// process, as the handheld enforces it between all openers: an Open that conflicts with a file already open fails
// with ERROR_SHARING_VIOLATION. shareCompat counts as shareExclusive. An object is used by one thread at a time.

#include <string>

#include "platform/WinTypes.h"
#include "platform/String.h"

// The error record that Open fills when it is given one.
class CFileException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    int m_cause = none;    ///< one of the causes above
    LONG m_lOsError = 0;   ///< the error number (ERROR_*)
    CString m_strFileName; ///< the handheld path given to Open
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    // Opens at once; test IsOpen() for the result.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes the file if it is still open.
    virtual ~CFile();

    // Opens a handheld path. Access: modeRead, modeWrite or modeReadWrite. modeCreate creates a missing file and
    // empties an existing one, unless modeNoTruncate is given too; without modeCreate the file must exist. An object
    // that is still open is closed first. FALSE when the file cannot be opened (ERROR_FILE_NOT_FOUND,
    // ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED for a folder or a refused right, ERROR_SHARING_VIOLATION,
    // ERROR_INVALID_NAME); pError, when given, then holds the cause, the error number and the path.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Reads up to nCount bytes at the position; returns how many were read, fewer only at the end of the file or on an
    // error (HasError, GetLastError), 0 when the file is not open.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes nCount bytes at the position. FALSE (and the sticky error flag) when not all of them were written.
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // Moves the position (nFrom: begin, current, end); returns the new position, or (ULONGLONG)-1 with the position
    // unchanged when it would fall before the start (ERROR_INVALID_PARAMETER) or the file is not open.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    // Length in bytes; 0 when not open.
    virtual ULONGLONG GetLength() const;
    // Cuts or extends the file to dwNewLen bytes; the position stays. FALSE on failure.
    virtual BOOL SetLength(ULONGLONG dwNewLen);
    // The position in bytes from the start; 0 when not open.
    virtual ULONGLONG GetPosition() const;
    // Pushes what was written to the medium. FALSE when the system reports a write error.
    virtual BOOL Flush();
    // Closes the file. FALSE when it was not open or when the system reported a late write error; the object is closed
    // either way.
    virtual BOOL Close();
    // Closes without reporting anything.
    virtual void Abort();

    // The handheld path given to Open, its last component, and that without its extension.
    CString GetFilePath() const { return m_strFilePath; }
    CString GetFileName() const;
    CString GetFileTitle() const;

    BOOL IsOpen() const { return m_fd >= 0; }
    // TRUE once a Read, Write, Flush or SetLength of the current open failed; cleared by Open.
    BOOL HasError() const { return m_dwError != 0; }
    // The error number of the first such failure, 0 when none.
    DWORD GetError() const { return m_dwError; }
    // The system's words for the first failed Read, Write, Flush, SetLength or Close of the current open (for example
    // "No space left on device"); empty when none failed. Kept after Close, cleared by Open.
    CString GetErrorText() const;

    // DeleteFile and MoveFile of FileSystem.h.
    static BOOL Remove(LPCTSTR lpszFileName);
    static BOOL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);

protected:
    // The next byte, -1 at the end of the file or on an error: a fast path for line readers.
    int ReadByte()
    {
        if (m_nBufPos < m_nBufLen)
            return m_readBuf[m_nBufPos++];
        return FillAndReadByte();
    }

    // Gives back the byte that ReadByte returned last (one byte only).
    void UnreadByte()
    {
        if (m_nBufPos > 0)
            --m_nBufPos;
    }

    // Reads up to the next `stop` byte and past it, appending the bytes before it to *out until out holds nMax bytes
    // (out null: the bytes are only skipped). 1 when the stop byte was read, 2 when out became full first (the next
    // byte is the first one not taken), 0 when the end of the file (or an error) came after some bytes, -1 when no
    // byte was left to read.
    int ReadUntil(unsigned char stop, std::string* out, size_t nMax);

private:
    int FillAndReadByte();
    // One read of up to nCount bytes at the descriptor's position (a signal's interruption is repeated): the count
    // read, 0 at the end of the file, -1 on an error (HasError).
    long ReadSome(void* lpBuf, size_t nCount);
    void DropReadBuffer();
    void SetError(DWORD dwError);
    void SetWriteError(int err);
    void SetReadError(int err);

    int m_fd = -1;
    UINT m_nAccess = 0; ///< modeRead, modeWrite or modeReadWrite
    CString m_strFilePath;
    DWORD m_dwError = 0;
    int m_nWriteErrno = 0;            ///< errno of the first failed read, write, flush or close; 0 when none
    unsigned long long m_shareId = 0; ///< this open's entry in the process's sharing table
    unsigned char m_readBuf[4096];    ///< read-ahead; the Linux position is m_nBufLen - m_nBufPos ahead
    UINT m_nBufPos = 0;
    UINT m_nBufLen = 0;
    /// The descriptor's position (bytes), kept so that GetPosition and a Seek within the read-ahead need no system
    /// call; -1 when it is not known (after a failed write), then asked of the system.
    long long m_llFdPos = -1;
};

namespace platform {
// Tests make files refuse bytes, as a full disk or a pulled card does: the files opened for writing whose handheld
// path contains pathPart (case-insensitive) take allowBytes more bytes in all, then every CFile::Write of theirs writes
// what is left of the allowance and fails with errnoValue (ENOSPC for a full disk); once the allowance is spent their
// Flush fails with it too (a card pulled after the last write). An empty pathPart turns the fault off; off by default.
// One fault at a time, for any thread.
void SetFileWriteFaultForTest(const std::wstring& pathPart, unsigned long long allowBytes, int errnoValue);
// Tests make files refuse to be read, as a failing card does: the files whose handheld path contains pathPart
// (case-insensitive) give allowBytes more bytes in all, then every read of theirs fails with errnoValue (EIO for a
// medium error). An empty pathPart turns the fault off; off by default. One fault at a time, for any thread.
void SetFileReadFaultForTest(const std::wstring& pathPart, unsigned long long allowBytes, int errnoValue);
} // namespace platform

// A CFile that reads and writes lines. Characters are 8-bit: a byte becomes the character of that value and a
// character is written as its low 8 bits. In text mode (the default; typeBinary turns it off) CR LF reads as LF and
// LF is written as CR LF, as the handheld's C library does.
class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // The next line without its line end into rString. FALSE at the end of the file (rString then empty).
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 characters of the next line, its LF kept, into lpsz (terminated). nullptr at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // Writes the text (no line end added). FALSE (and the sticky error flag) when the write failed.
    virtual BOOL WriteString(LPCTSTR lpsz);

private:
    BOOL m_bText = TRUE;
};
