// Where a page-based logger's records lie: the memory pointers in its CPU RAM, read one byte per command.

#include "logger/Logger.h"
#include "platform/Clock.h"

namespace {

constexpr int kAddrFirstPage = 0;
constexpr int kAddrLastPage = 2;
constexpr int kAddrStatus = 4;
constexpr int kAddrRecordCount = 8;
constexpr int kAddrCounter23 = 23;
constexpr int kAddrWord27 = 27;
constexpr int kAddrStartPointer = 0;
constexpr int kAddrEndPointer = 4;

constexpr int kLastValidPage = 8192;      ///< pages 0..8192 are valid (8193 values)
constexpr int kMaxRecordCount = 1000000;  ///< a larger count is taken as 0
constexpr int kMaxCounter = 2000000000;   ///< the counter at 23 above this (or negative) is taken as 0
constexpr DWORD kRadioReadPauseMs = 1000; ///< before each read on the radio link

int LE(const BYTE* p, int n)
{
    DWORD v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return static_cast<int>(v);
}

} // namespace

static int ReadPointers(CLogger& logger, int* pFirst, int* pLast, int* pStatus)
{
    const bool radio = logger.m_Serial.m_bRadioLink == 1;
    BYTE b[4] = {};
    const auto read = [&](int address, int count) {
        if (radio) {
            Sleep(kRadioReadPauseMs); // the hub relays each byte: give the link time to settle
        }
        return logger.ReadCPURam(address, b, count) == 1;
    };
    if (!read(kAddrFirstPage, 2)) {
        return 0;
    }
    *pFirst = LE(b, 2);
    if (!read(kAddrLastPage, 2)) {
        return 0;
    }
    *pLast = LE(b, 2);
    if (!read(kAddrStatus, 1)) {
        return 0;
    }
    *pStatus = b[0];
    if (!read(kAddrRecordCount, 4)) {
        return 0;
    }
    CLoggerRecord& r = logger.m_CurrentRecord;
    int count = LE(b, 4);
    if (count > kMaxRecordCount) {
        count = 0;
    }
    r.m_RecordCount = count;
    r.m_RecordCountText.Format(L"%d", count);
    if (!read(kAddrCounter23, 4)) {
        return 0;
    }
    const int counter = LE(b, 4);
    r.m_nRam23Counter = (counter < 0 || counter > kMaxCounter) ? 0 : counter;

    const auto validPage = [](int page) { return page >= 0 && page <= kLastValidPage; };
    if (validPage(*pFirst) && validPage(*pLast) && count >= 0) {
        return 1;
    }
    *pFirst = -1;
    *pLast = -1;
    return -1;
}

int CLogger::ReadMemoryPointersFromRam(int* pFirst, int* pLast, int* pStatus)
{
    if (!pFirst || !pLast || !pStatus) {
        return 0;
    }
    // Wake the logger and keep it awake for the reads.
    m_Serial.SendCmdStr(L"#", 1, 0);
    Sleep(500);
    m_Serial.SendCmdStr(L"#", 1, 0);
    Sleep(200);
    m_Serial.SendCmdStr(L"# 20", 1, 0);
    Sleep(100);
    return ReadPointers(*this, pFirst, pLast, pStatus);
}

int CLogger::ReadMemoryPointersQuiet(int* pFirst, int* pLast, int* pStatus)
{
    if (!pFirst || !pLast || !pStatus) {
        return 0;
    }
    return ReadPointers(*this, pFirst, pLast, pStatus);
}

int CLogger::ReadRecordPointers(long* pFirst, long* pLast)
{
    if (!pFirst || !pLast) {
        return 0;
    }
    *pFirst = 0;
    *pLast = 0;
    // Each pointer is read as eight hexadecimal digits into a signed 32-bit number: 0x80000000 and above saturate.
    const auto pointer = [](const BYTE* p) {
        const DWORD v = static_cast<DWORD>(LE(p, 4));
        return v >= 0x80000000u ? 2147483647L : static_cast<long>(v);
    };
    BYTE b[4] = {};
    if (ReadCPURam(kAddrStartPointer, b, 4) != 1) {
        return 0;
    }
    *pFirst = pointer(b);
    if (ReadCPURam(kAddrEndPointer, b, 4) != 1) {
        return 0;
    }
    *pLast = pointer(b) - 1;
    return 1;
}

int CLogger::ReadRamWord27()
{
    BYTE b[4] = {};
    if (ReadCPURam(kAddrWord27, b, 4) != 1) {
        return 0;
    }
    m_CurrentRecord.m_nRamCounter = LE(b, 4);
    return 1;
}
