// The settings image's schedule and start time, the combined-status records and the Modbus time code.

#include "logger/readers/ImageDecoders.h"

#include <cmath>

#include "model/DataConverter.h"

namespace readers {

int FieldInt(double v)
{
    constexpr double kBelowInt = -2147483649.0; // the first whole number below INT_MIN
    constexpr double kIntEnd = 2147483648.0;    // INT_MAX + 1
    constexpr double kWordEnd = 4294967296.0;   // 2^32
    // Both limits are whole numbers that a double holds exactly, so the comparison works on the
    // untruncated value: -2147483648.5 passes and truncates to INT_MIN, while 4294967296.0 is
    // rejected.
    if (!std::isfinite(v) || v <= kBelowInt || v >= kWordEnd)
        return 0;
    // The detour through DWORD keeps the bit pattern, since converting such a double straight to
    // int is undefined: 4294967295.0 becomes 0xFFFFFFFF and is returned as -1.
    if (v >= kIntEnd)
        return static_cast<int>(static_cast<DWORD>(v));
    return static_cast<int>(v);
}

BYTE FieldByte(double v)
{
    return static_cast<BYTE>(FieldInt(v) & 0xFF);
}

BYTE CImageView::U8(int address) const
{
    // Each call works on a fresh cursor, so a failed read shows up only as 0. An address below
    // nBase turns into a huge size_t index, which Seek rejects.
    return Cursor().U8At(Index(address));
}
WORD CImageView::U16(int address) const
{
    return Cursor().U16At(Index(address));
}
DWORD CImageView::U32(int address) const
{
    return Cursor().U32At(Index(address));
}
float CImageView::F32(int address) const
{
    return Cursor().F32At(Index(address));
}

bool CImageView::AllFF(int address, int n) const
{
    CByteCursor c = Cursor();
    if (!c.Seek(Index(address)))
        return false;
    // A range that runs past the end of the image counts as not erased, because the failed read
    // returns 0.
    for (int i = 0; i < n; ++i)
        if (c.U8() != 0xFF || !c.Ok())
            return false;
    return true;
}

CString CImageView::Text(int address, int n, bool (*isEnd)(BYTE)) const
{
    CString text;
    CByteCursor c = Cursor();
    if (!c.Seek(Index(address)))
        return text;
    for (int i = 0; i < n && c.Remaining() > 0; ++i) {
        const BYTE b = c.U8();
        if (isEnd(b))
            break;
        // Each byte is widened on its own, with no code page applied: 0xE9 becomes U+00E9. The
        // ending byte is not added.
        text += static_cast<wchar_t>(b);
    }
    return text;
}

void DecodeSchedule(const CImageView& image, CLoggerRecord& rec, CIntervalEntry* pRead, CIntervalEntry* pEdit)
{
    CByteCursor c = image.Cursor();
    // Reading the count leaves the cursor on the first entry, so the loop below must read the
    // fields in exactly their stored order, 5 bytes per entry.
    const int count = c.U8At(image.Index(kScheduleCountAddress));
    rec.IntervalNum = count > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : count;
    rec.IntervalNumMulti = rec.IntervalNum;
    for (int i = 0; i < rec.IntervalNum; ++i) {
        CIntervalEntry e;
        e.IntervalStructH = c.S8();
        e.IntervalStructM = c.S8();
        e.IntervalStructS = c.S8();
        e.IntervalStructIter = c.U16();
        pRead[i] = e;
        pEdit[i] = e;
    }
    rec.m_MultiInterval = pRead[0].IntervalStructIter == 0 ? 0 : 1;
}

void DecodeStartTime(const CImageView& image, CLoggerRecord& rec)
{
    CByteCursor c = image.Cursor();
    c.Seek(image.Index(kStartTimeAddress));
    CLoggerDateTime t;
    // The year byte is not range-checked: 24 gives 2024 and 255 gives 2255. Clamp repairs only the
    // other five fields.
    t.year = c.U8() + 2000;
    t.month = c.U8();
    t.day = c.U8();
    t.hour = c.U8();
    t.minute = c.U8();
    t.second = c.U8();
    t.Clamp();
    rec.TimeStart = CTime(t.year, t.month, t.day, t.hour, t.minute, t.second, -1);
}

void CLoggerDateTime::Clamp()
{
    if (month < 1 || month > 12)
        month = 1;
    if (day < 1 || day > 31)
        day = 1;
    if (hour < 0 || hour > 23)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    if (second < 0 || second > 59)
        second = 0;
}

bool DecodeLoggerStatus(const BYTE* pData, size_t nLength, CCombinedStatus& status)
{
    CByteCursor c(pData, nLength);
    // Testing the full length first keeps status untouched on a short record. The fields before
    // the tail take 19 of the 23 bytes.
    if (c.Remaining() < 23)
        return false;
    status.m_nStatusWord = c.U32();
    status.m_nRecordCount = c.U32();
    status.m_nLastPage = c.U16();
    status.m_nIntervalIndex = c.S8();
    status.m_fLTValue = c.F32();
    status.m_nClockSeconds = c.U32();
    c.Bytes(status.m_Tail, sizeof status.m_Tail);
    return c.Ok();
}

void StoreRecordCount(DWORD count, CLoggerRecord& rec)
{
    // The signed view makes an erased count, 0xFFFFFFFF, -1 and so 0; 1000000 is still kept.
    const int n = static_cast<int>(count);
    rec.m_RecordCount = (n < 0 || n > 1000000) ? 0 : n;
    rec.m_RecordCountText.Format(L"%d", rec.m_RecordCount);
}

int DecodeMemoryStatus(const BYTE* pData, size_t nLength, CMemoryStatus& status, CLoggerRecord& rec)
{
    CByteCursor c(pData, nLength);
    if (c.Remaining() < 10)
        return -1;
    status.MemFirstPage = c.U16();
    status.MemLastPage = c.U16();
    status.MemPageRecords = c.S8();
    status.MemRecordCount = c.U32();
    status.MemStatusByte = c.S8();
    // The count reaches rec before the pages are checked, so a record rejected below has still
    // updated it.
    StoreRecordCount(status.MemRecordCount, rec);
    const bool valid =
        status.MemFirstPage <= 8192 && status.MemLastPage <= 8192 && static_cast<int>(status.MemRecordCount) >= 0;
    if (valid)
        return 1;
    status.MemFirstPage = -1;
    status.MemLastPage = -1;
    return -1;
}

float DecodeTimeCode(BYTE code)
{
    // The three ranges join without overlap: 100 gives 1.0, 150 gives 6.0, 200 gives 11.0, 201
    // gives 12 and 249 gives 60.
    if (code <= 100)
        return static_cast<float>(code * 0.01);
    if (code <= 200)
        return static_cast<float>(1.0 + (code - 100) * 0.1);
    if (code <= 249)
        return static_cast<float>(code - 189);
    return 1.0f;
}

} // namespace readers
