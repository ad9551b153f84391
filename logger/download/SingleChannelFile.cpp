// The file of CMemoryDownload as the single-channel legacy CSV file uses it.

#include "logger/download/SingleChannelMemory.h"

int CMemoryDownload::CreateCsvFile(const CString& strSerial)
{
    return m_file.CreateCsvFile(_T("VQ3170_"), strSerial) ? 1 : 0;
}

void CMemoryDownload::WriteLine(const CString& text, int bFlush)
{
    if (m_file.IsOpen())
        m_file.WriteOrFlush(text, bFlush);
}

int CMemoryDownload::CloseFile()
{
    m_file.Close();
    return 1;
}
