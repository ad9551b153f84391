#pragma once
// Lines of 8-bit text to a data file: each line's text, then its CR LF as a separate piece, and a flush that writes
// the buffered bytes out. Remembers whether every write reached the file, so a writer never calls a file complete
// that was not written.

#include "persist/DataFile.h"

class CLineWriter {
public:
    explicit CLineWriter(CDataFile& file) : m_File(file) {}
    void Line(const CString& text)
    {
        m_bOk = m_File.WriteOrFlush(text, FALSE) && m_bOk;
        m_bOk = m_File.WriteOrFlush(L"\r\n", FALSE) && m_bOk;
    }
    void Flush() { m_bOk = m_File.WriteOrFlush(L"", TRUE) && m_bOk; }
    bool Ok() const { return m_bOk; }

private:
    CDataFile& m_File;
    bool m_bOk = true;
};
