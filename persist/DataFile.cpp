/*
 * Collects output bytes in a memory buffer, hands them to the file in large blocks, and reads
 * files back one line at a time. Both ways of opening first close the previous file, then reset
 * the fill count and the error flag. Text and raw bytes share the one buffer, which is emptied
 * when full, on request and at Close. A failed write sets a flag that lasts until the next open,
 * so a caller can write many rows and check once at the end.
 */
#include "persist/DataFile.h"

#include <cstring>

#include "persist/AppSettings.h"
#include "persist/FileUtil.h"
#include "platform/FileSystem.h"

CDataFile::CDataFile() = default;

CDataFile::~CDataFile()
{
    // The call binds to this class's Close, and the buffer still exists here. The result is
    // dropped, so a caller who must know whether the last bytes arrived calls Close itself.
    if (m_nOpenResult)
        Close();
}

int CDataFile::CreateCsvFile(const CString& strPart1, const CString& strPart2)
{
    return CreateTimestamped(strPart1, strPart2, L".csv");
}

int CDataFile::CreateDatFile(const CString& strPart1, const CString& strPart2)
{
    return CreateTimestamped(strPart1, strPart2, L".dat");
}

int CDataFile::CreateTimestamped(const CString& strPart1, const CString& strPart2, const wchar_t* pszExt)
{
    const CString folder = persist::DataFileFolder();
    if (!persist::PathExists(folder))
        CreateDirectory(folder, nullptr); // one level; a failure shows as a failed open below

    const CTime now = CTime::GetCurrentTime();
    Close();

    CString name;
    name.Format(L"%s\\%s%s_%.4d%.2d%.2d_%.2d%.2d%.2d%s", folder, persist::SafeNamePart(strPart1),
                persist::SafeNamePart(strPart2), now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond(), pszExt);
    return OpenWrite(name, FALSE, FALSE);
}

int CDataFile::OpenForWrite(const CString& strPath, BOOL bReplaceExisting)
{
    return OpenWrite(strPath, FALSE, bReplaceExisting);
}

int CDataFile::OpenBinaryForWrite(const CString& strPath, BOOL bReplaceExisting)
{
    return OpenWrite(strPath, TRUE, bReplaceExisting);
}

int CDataFile::OpenWrite(const CString& strPath, BOOL bExclusive, BOOL bReplaceExisting)
{
    Close();
    m_strFileName = bReplaceExisting ? strPath : persist::FreeFileName(strPath);
    UINT flags = CFile::modeCreate | CFile::modeWrite | (bExclusive ? CFile::shareExclusive : CFile::shareDenyNone);
    m_nOpenResult = CFile::Open(m_strFileName, flags) ? 1 : 0;
    m_nFill = 0;
    m_bWriteError = FALSE;
    return m_nOpenResult;
}

int CDataFile::OpenForRead(const CString& strPath)
{
    Close();
    m_nOpenResult = CFile::Open(strPath, CFile::modeRead | CFile::shareExclusive) ? 1 : 0;
    m_nFill = 0;
    m_bWriteError = FALSE;
    return m_nOpenResult;
}

BOOL CDataFile::FlushBuffer()
{
    if (m_nFill > 0) {
        if (!m_nOpenResult || !persist::WriteAll(*this, m_Buffer.get(), static_cast<UINT>(m_nFill)))
            m_bWriteError = TRUE;
    }
    // Reset even after a failure: those bytes are given up, but the next PutByte still gets a
    // valid index.
    m_nFill = 0;
    return !m_bWriteError;
}

void CDataFile::PutByte(BYTE b)
{
    m_Buffer[m_nFill++] = b;
    if (m_nFill >= kBufferSize)
        FlushBuffer();
}

int CDataFile::PutBytes(const char* bytes, size_t n)
{
    while (n > 0) {
        // With 65000 bytes waiting and n = 2000, room is 536; these fill the buffer, it is
        // flushed, and the other 1464 start at index 0. Room is at least 1, since a full buffer is
        // flushed at once.
        const size_t room = static_cast<size_t>(kBufferSize - m_nFill);
        const size_t take = n < room ? n : room;
        std::memcpy(m_Buffer.get() + m_nFill, bytes, take);
        m_nFill += static_cast<int>(take);
        bytes += take;
        n -= take;
        if (m_nFill >= kBufferSize)
            FlushBuffer();
    }
    return m_bWriteError ? 0 : 1;
}

int CDataFile::WriteString(const CString& text, BOOL bAddCrLf)
{
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i)
        PutByte(static_cast<BYTE>(platform::NarrowChar(text[i])));
    if (bAddCrLf) {
        PutByte(13);
        PutByte(10);
    }
    return m_bWriteError ? 0 : 1;
}

int CDataFile::WriteOrFlush(const CString& text, BOOL bFlush)
{
    if (!bFlush)
        return WriteString(text, FALSE);
    return FlushBuffer() ? 1 : 0;
}

CString CDataFile::ReadLine()
{
    CString line;
    if (!m_nOpenResult)
        return line;
    for (int c = ReadByte(); c >= 0; c = ReadByte()) {
        const unsigned b = static_cast<unsigned>(c);
        if (b == 13)
            break;
        // Only CR ends a line, so the LF of a CR LF pair is met, and dropped, at the start of the
        // next call.
        if (b == 10)
            continue;
        // A byte of 0x80 or above is taken as a signed 8-bit value and widened to 16 bits.
        line.AppendChar(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFF00u | b));
    }
    return line;
}

int CDataFile::Close()
{
    if (!m_nOpenResult) {
        m_nFill = 0;
        return 1;
    }
    // The flush comes first: it can raise the file's error state, and it needs m_nOpenResult still
    // nonzero. Each call stands left of &&, so the file is closed even when an earlier step
    // failed.
    BOOL bOk = FlushBuffer();
    bOk = !HasError() && bOk;
    bOk = CFile::Flush() && bOk;
    bOk = CFile::Close() && bOk;
    m_nOpenResult = 0;
    if (!bOk)
        m_bWriteError = TRUE;
    return bOk ? 1 : 0;
}

CDataFileHeader::CDataFileHeader() : m_Date1(0.0), m_Date2(0.0) {}
