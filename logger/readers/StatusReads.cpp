// The logger's status, its memory pointers and EEPROM words: one binary exchange above firmware 3.09, CPU-RAM reads
// and text commands below.

#include "logger/readers/SettingsReader.h"

#include "logger/readers/ByteCursor.h"
#include "logger/readers/ImageDecoders.h"
#include "model/DataConverter.h"
#include "model/DisplayFormat.h"
#include "model/Seconds2000.h"

namespace readers {

namespace {

constexpr int kStatusTries = 4;
constexpr int kStatusTypeLogger = 1; // "LS 1 3 3"
constexpr int kStatusTypeMemory = 2; // "LS 2 20"
constexpr int kTextReplyMs = 1200;
constexpr int kBetweenUnitCommandsMs = 200;
// The combined-status reply in the buffer: a first byte, the length byte, the data, the sum.
constexpr int kStatusDataIndex = 2;

bool CombinedStatusFirmware(const CLoggerRecord& rec)
{
    return FirmwareAbove(rec.Firmware, kCombinedStatusFirmware);
}

// One combined-status exchange: the data bytes' length, or 0 when the exchange failed.
int ReadCombined(const CReaderContext& ctx, int type)
{
    BYTE* buffer = ctx.State().m_statusBuffer;
    const signed char length = ctx.pSerial->CmdReadStatusCombined(buffer, type, kStatusBufferSize);
    return length > 0 ? length : 0;
}

// The logger clock of the status: seconds since 2000 as a local time; false when the date does not validate.
bool StatusClock(DWORD seconds, CTime& time)
{
    CLoggerDateTime t;
    SecondsToDateTime2000(static_cast<int>(seconds), &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    t.Clamp();
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    if (!CDataConverter::ValidateSystemTime(&st))
        return false;
    time = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, -1);
    return true;
}

int ReadStatusCombined(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    CCombinedStatus& status = ctx.State().m_combinedStatus;
    bool read = false;
    for (int i = 0; i < kStatusTries && !read; ++i) {
        const int length = ReadCombined(ctx, kStatusTypeLogger);
        // A record shorter than its layout is a failed try: its missing fields are never taken as zeros.
        read = length > 0 && DecodeLoggerStatus(ctx.State().m_statusBuffer + kStatusDataIndex, length, status);
    }
    if (!read)
        return 0;
    StoreRecordCount(status.m_nRecordCount, rec);
    rec.LastMemoryPage = status.m_nLastPage;
    rec.m_CurrentInterval = status.m_nIntervalIndex;
    if (!StatusClock(status.m_nClockSeconds, rec.m_LoggerTime))
        return 0;
    rec.m_LTValue = status.m_fLTValue;
    return 1;
}

int ReadStatusFromRam(const CReaderContext& ctx)
{
    CLoggerRecord& rec = ctx.Rec();
    IReaderHost& host = *ctx.pHost;
    BYTE b[4] = {};
    if (!host.ReadCPURam(8, b, 4))
        return 0;
    StoreRecordCount(CByteCursor(b, 4).U32(), rec);
    if (!host.ReadCPURam(2, b, 2))
        return 0;
    rec.LastMemoryPage = CByteCursor(b, 2).U16();
    CString reply;
    ctx.pSerial->CmdSend(L"TU 3", &reply, kTextReplyMs);
    ctx.Pause(kBetweenUnitCommandsMs);
    ctx.pSerial->CmdSend(L"VWU 3", &reply, kTextReplyMs);
    host.ReadCurrentIntervalIndex();
    host.ReadClock(rec.m_LoggerTime);
    host.ReadLTValue();
    return 1;
}

} // namespace

int ReadStatus(const CReaderContext& ctx)
{
    return CombinedStatusFirmware(ctx.Rec()) ? ReadStatusCombined(ctx) : ReadStatusFromRam(ctx);
}

int ReadMemoryPointers(const CReaderContext& ctx)
{
    for (int i = 0; i < kStatusTries; ++i) {
        if (CombinedStatusFirmware(ctx.Rec())) {
            const int length = ReadCombined(ctx, kStatusTypeMemory);
            if (length > 0 && DecodeMemoryStatus(ctx.State().m_statusBuffer + kStatusDataIndex, length,
                                                 ctx.State().m_memoryStatus, ctx.Rec()) > 0)
                return 1;
        } else {
            int first = 0, last = 0;
            BYTE pageByte = 0;
            if (ctx.pHost->ReadMemoryPointersFromRam(first, last, pageByte) > 0)
                return 1;
        }
    }
    return 0;
}

DWORD ReadEEWord(const CReaderContext& ctx, int address)
{
    BYTE b[4] = {};
    if (!ctx.pHost->ReadEE(address, b, 4))
        return 0;
    if (b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF)
        return 0;
    return CByteCursor(b, 4).U32();
}

} // namespace readers
