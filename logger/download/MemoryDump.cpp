// The memory dump files: names, the text dump's hexadecimal and text lines, the binary dump's raw bytes.

#include "logger/download/MemoryDump.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kHexLineBytes = 16;
// Each 56-byte block puts only its first 54 bytes into the text dump and the last two are skipped.
// For example, 60 bytes give one line from bytes 0-53 and a second from bytes 56-59.
constexpr int kTextBlockBytes = 56;
constexpr int kTextLineBytes = 54;

} // namespace

CString CMemoryDumpFile::DumpFileName(const CTime& time, const wchar_t* extension) const
{
    return m_strFolder + L"VW" + m_strSerial + L"_MemoryDump" + time.Format(L"_%y%m%d_%H%M%S") + extension;
}

int CMemoryDumpFile::Open(const wchar_t* extension, BOOL binary)
{
    // A dump that is still open is closed before the count restarts, so BytesWritten covers the
    // new file alone.
    m_file.Close();
    m_nBytes = 0;
    CString folder = m_strFolder;
    // Trailing separators come off for the folder check only. The file name is built from
    // m_strFolder as it stands, which must therefore end in a separator.
    while (!folder.IsEmpty() && (folder.Right(1) == L"\\" || folder.Right(1) == L"/")) {
        folder = folder.Left(folder.GetLength() - 1);
    }
    if (!folder.IsEmpty() && GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) {
        // This makes the last folder level only. Its result is not tested here: a folder that
        // cannot be made shows up as a failed open below.
        CreateDirectory(folder, nullptr);
    }
    const CString name = DumpFileName(CTime::GetCurrentTime(), extension);
    // An existing file keeps its bytes: the new dump takes the next free "_N" name.
    const int ok = binary ? m_file.OpenBinaryForWrite(name) : m_file.OpenForWrite(name);
    return ok ? 1 : 0;
}

int CMemoryDumpFile::CreateHexDumpFile()
{
    return Open(L".txt", FALSE);
}

int CMemoryDumpFile::CreateDumpFile()
{
    if (Open(L".dmp", TRUE)) {
        return 1;
    }
    AfxMessageBox(kCreateFailedText, MB_OK | MB_ICONERROR);
    return 0;
}

int CMemoryDumpFile::OpenFile(const CString& path)
{
    m_file.Close();
    m_nBytes = 0;
    return m_file.OpenForWrite(path) ? 1 : 0;
}

int CMemoryDumpFile::PutText(const CString& text)
{
    if (!m_file.IsOpen()) {
        return 0;
    }
    // The length is added before the write, so text whose write fails still counts.
    m_nBytes += text.GetLength();
    return m_file.WriteString(text, FALSE);
}

int CMemoryDumpFile::WriteHexDumpFile(const BYTE* bytes, int count, long startPointer, long endPointer)
{
    if (!CreateHexDumpFile()) {
        AfxMessageBox(kCreateFailedText, MB_OK | MB_ICONERROR);
        return 0;
    }
    CString line;
    line.Format(L"Current start address: %.4lX   \r\n", startPointer);
    int ok = PutText(line);
    line.Format(L"Current end address:   %.4lX   \r\n", endPointer);
    // The &= lets later lines go out after a failed one and still keeps the failure in the result.
    ok &= PutText(line);
    // The hexadecimal lines begin with their own CR LF: the empty line after the pointers.
    ok &= WriteHexLines(bytes, count);
    return ok ? 1 : 0;
}

int CMemoryDumpFile::WriteHexLines(const BYTE* bytes, int count)
{
    int ok = PutText(L"\r\n");
    CString line, cell;
    for (int offset = 0; offset < count; offset += kHexLineBytes) {
        line.Format(L"%.4X   ", offset);
        const int end = std::min(count, offset + kHexLineBytes);
        for (int i = offset; i < end; ++i) {
            cell.Format(L"%.2X ", bytes[i]);
            line += cell;
        }
        line += L"\r\n";
        ok &= PutText(line);
    }
    return ok ? 1 : 0;
}

int CMemoryDumpFile::WriteTextLines(const BYTE* bytes, int count)
{
    int ok = PutText(L"\r\n");
    for (int block = 0; block < count; block += kTextBlockBytes) {
        const int end = std::min(count, block + kTextLineBytes);
        CString line;
        for (int i = block; i < end; ++i) {
            line += static_cast<wchar_t>(bytes[i]);
        }
        line += L"\r\n";
        ok &= PutText(line);
    }
    return ok ? 1 : 0;
}

int CMemoryDumpFile::WriteRawBytes(const BYTE* bytes, int count)
{
    if (!m_file.IsOpen() || count < 0) {
        return 0;
    }
    // Text still in the buffer goes out first, so the file keeps the order of the calls. The
    // second flush below pushes out the raw bytes themselves.
    if (!m_file.WriteOrFlush(CString(), TRUE)) {
        return 0;
    }
    m_nBytes += count;
    if (!m_file.PutBytes(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count))) {
        return 0;
    }
    return m_file.WriteOrFlush(CString(), TRUE) ? 1 : 0;
}

void CMemoryDumpFile::WriteLine(const CString& text, int bFlush)
{
    if (!m_file.IsOpen()) {
        return;
    }
    // A flush call ignores its text, so only buffered text is counted.
    if (!bFlush) {
        m_nBytes += text.GetLength();
    }
    m_file.WriteOrFlush(text, bFlush);
}

int CMemoryDumpFile::CloseFile()
{
    // The byte count is left alone, so BytesWritten still gives the total after closing.
    return m_file.Close() ? 1 : 0;
}
