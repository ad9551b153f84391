#pragma once
// CMemoryDumpFile: the file of a memory dump and its writers. The single-channel logger's dump is a text file of
// hexadecimal lines ("VW<serial>_MemoryDump_<yymmdd>_<hhmmss>.txt"); every other logger's dump is a binary file of
// its memories in the order they are read (".dmp"). Both go into m_strFolder; an existing file of the same name is
// never replaced (the name gets "_1", "_2" ... before its extension).
//
// Threads: the communication worker only.

#include "persist/DataFile.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

class CMemoryDumpFile {
public:
    /// Text shown when a dump file cannot be created.
    static constexpr const wchar_t* kCreateFailedText = L"Unable to create dump file";

    /// "VW" + serial + "_MemoryDump" + time as "_%y%m%d_%H%M%S" + extension (".txt" or ".dmp"), in m_strFolder.
    CString DumpFileName(const CTime& time, const wchar_t* extension) const;

    /// Opens the text dump (folder created when missing). 1 open, 0 not; shows nothing.
    int CreateHexDumpFile();
    /// Creates the text dump and writes the two pointer lines, an empty line and count bytes (a multiple of 16) as
    /// hexadecimal lines. 0 with the message box "Unable to create dump file" when the file cannot be created, or when
    /// the writes failed; 1 otherwise (the file stays open).
    int WriteHexDumpFile(const BYTE* bytes, int count, long startPointer, long endPointer);
    /// CR LF, then the bytes as lines of 16: "%.4X   " with the line's offset from 0, then "%.2X " per byte, CR LF. A
    /// shorter last line holds the bytes that remain. 1 written, 0 a write failed.
    int WriteHexLines(const BYTE* bytes, int count);
    /// CR LF, then per 56-byte block its first 54 bytes as characters and CR LF (a shorter last block: its bytes up
    /// to 54). 1 written, 0 a write failed.
    int WriteTextLines(const BYTE* bytes, int count);
    /// The bytes unchanged, written out at once (what is buffered goes first). 1 written, 0 a write failed or no file.
    int WriteRawBytes(const BYTE* bytes, int count);
    /// Without bFlush: the text's characters as 8-bit bytes into the buffer, no line end added. With bFlush: the
    /// buffer is written out and text is ignored. Nothing happens when no file is open.
    void WriteLine(const CString& text, int bFlush);
    /// Opens the binary ".dmp" dump (folder created when missing); on failure shows "Unable to create dump file" and
    /// returns 0.
    int CreateDumpFile();
    /// Opens path for writing; 1 or 0.
    int OpenFile(const CString& path);
    /// Closes the file, writing out what is buffered; 1 when every byte reached the file (or no file was open).
    int CloseFile();

    /// Bytes handed to the file since it was opened (written or buffered).
    long long BytesWritten() const { return m_nBytes; }
    BOOL IsOpen() const { return m_file.IsOpen(); }

    CString m_strFolder; ///< folder of the dump files, with a trailing backslash
    CString m_strSerial; ///< the logger's serial number
    CDataFile m_file;    ///< the open dump

private:
    int Open(const wchar_t* extension, BOOL binary);
    int PutText(const CString& text);
    long long m_nBytes = 0;
};
