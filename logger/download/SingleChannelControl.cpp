// Control records of the single-channel logger's memory: their texts and their effects on the decoder.
//
// A control record starts with FF FF; byte 2's high nibble is the kind, its low nibble (n) a parameter. Numbers
// inside control records are big-endian, unlike everything else the logger stores. The dated kinds (start, end,
// clock) hold year = n x 16 + (byte 3 >> 4) as a signed count of years after 2000, month = low nibble of byte 3,
// then day, hour, minute and second in bytes 4-7, all binary.

#include "logger/download/SingleChannelMemory.h"

namespace {

struct CRecordDate {
    int year; ///< years after 2000, signed
    int month, day, hour, minute, second;

    bool Valid() const
    {
        return year >= 0 && year <= 99 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
               hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    }
    CClockTime Time() const { return CClockTime::FromFields(2000 + year, month, day, hour, minute, second); }
};

CRecordDate DateOf(const BYTE* r)
{
    CRecordDate d;
    d.year = static_cast<signed char>(((r[2] & 0x0F) << 4) | (r[3] >> 4));
    d.month = r[3] & 0x0F;
    d.day = r[4];
    d.hour = r[5];
    d.minute = r[6];
    d.second = r[7];
    return d;
}

int Word16(const BYTE* p)
{
    return (p[0] << 8) | p[1];
}

int32_t Long32(const BYTE* p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

wchar_t ALetter(int n)
{
    switch (n) {
    case 1:
        return L'W';
    case 2:
        return L'M';
    case 3:
        return L'R';
    case 4:
        return L'D';
    default:
        return L'?';
    }
}

// "X: 20yy/mm/dd hh:mi:ss" of a dated record, or "X: 1999/01/01 00:00:00" for an invalid one.
CString DatedText(wchar_t tag, const CRecordDate& d, bool valid)
{
    CString text;
    if (valid)
        text.Format(_T("%c: 20%.2d/%.2d/%.2d %.2d:%.2d:%.2d"), tag, d.year, d.month, d.day, d.hour, d.minute, d.second);
    else
        text.Format(_T("%c: %.2d/%.2d/%.2d %.2d:%.2d:%.2d"), tag, 1999, 1, 1, 0, 0, 0);
    return text;
}

// Texts of the kinds that carry no effect, shared by both renderings (0x40, 0x60, 0x70, 0xB0, and the names).
bool PlainText(const BYTE* r, CString& text, bool shortForm)
{
    const int n = r[2] & 0x0F;
    switch (r[2] & 0xF0) {
    case 0x00:
        text = _T("NULL");
        return true;
    case 0x10:
        text = _T("DATA");
        return true;
    case 0x40:
        text.Format(_T("T: %.2X %d"), n, r[3]);
        return true;
    case 0x60:
        text.Format(_T("B: %d.%d%d V"), n, r[3] >> 4, r[3] & 0x0F);
        return true;
    case 0x70:
        text = _T("Error");
        return true;
    case 0xB0:
        text.Format(_T("V: %d %d %d"), Word16(r + 4), Word16(r + 6), n * 256 + r[3]);
        return true;
    case 0xC0:
        text = shortForm ? _T("Unknown") : _T("Therm Type");
        return true;
    case 0xD0:
        text = shortForm ? _T("Unknown") : _T("KAVEX");
        return true;
    case 0xE0:
        text = shortForm ? _T("Unknown") : _T("Information Rec");
        return true;
    case 0xF0:
        text = _T("Unknown");
        return true;
    default:
        return false;
    }
}

} // namespace

BYTE CMemoryDownload::DescribeControlRecord(BYTE* r, CString& text, int bWrapped)
{
    if (r[0] != 0xFF || r[1] != 0xFF)
        return 0;
    const BYTE kind = r[2] & 0xF0;
    const int n = r[2] & 0x0F;

    switch (kind) {
    case 0x20:   // start
    case 0x30:   // end
    case 0x80: { // clock
        const CRecordDate d = DateOf(r);
        const bool valid = d.Valid();
        text = DatedText(kind == 0x20 ? L'S' : kind == 0x30 ? L'E' : L'C', d, valid);
        const CClockTime t = valid ? d.Time() : InvalidTime();
        if (valid)
            m_timeRecord = t;
        if (kind == 0x30) {
            m_timeEvent = t;
        } else if (kind == 0x80) {
            m_timeClock = t;
            if (valid && bWrapped && !m_bStartSet) {
                m_timeStart = m_timeClock;
                m_bStartSet = 1;
            }
        } else if (valid && !bWrapped && !m_bStartSet) {
            m_timeStart = t;
            m_bStartSet = 1;
        }
        return valid ? kind : 0;
    }
    case 0x50: { // schedule entry n: hours, minutes, seconds, count
        if (r[3] > 23)
            r[3] = 1;
        if (r[4] > 59)
            r[4] = 0;
        if (r[5] > 59)
            r[5] = 0;
        if (!m_bSpanSet) {
            m_spanFirst = m_schedule[0].SpanSeconds();
            m_bSpanSet = 1;
        }
        text.Format(_T("R: %d %.2d:%.2d:%.2d %d"), n, r[3], r[4], r[5], Word16(r + 6));
        return kind;
    }
    case 0x90: // A record
        text.Format(_T("A:  %c %d %ld"), ALetter(n), r[3], static_cast<long>(Long32(r + 4)));
        return kind;
    case 0xA0: { // restart at hour:minute:second on the clock record's date
        const int value = Word16(r + 3);
        const int hour = r[5], minute = r[6], second = r[7];
        const bool valid = hour <= 23 && minute <= 59 && second <= 59;
        if (valid) {
            int y, mo, d, h, mi, s;
            m_timeClock.GetFields(y, mo, d, h, mi, s);
            m_timeEvent = CClockTime::FromFields(y, mo, d, hour, minute, second);
            if (m_timeEvent < m_timeClock)
                m_timeEvent = m_timeEvent + 86400;
        } else {
            m_timeEvent = InvalidTime();
        }
        int y, mo, d, h, mi, s;
        m_timeEvent.GetFields(y, mo, d, h, mi, s);
        text.Format(_T("N: %d %d %.2d/%.2d/%.2d %.2d:%.2d:%.2d"), n, value, y, mo, d, h, mi, s);
        return valid ? kind : 0;
    }
    case 0xB0: // conversion constants
        m_nCycles = n * 256 + r[3];
        m_nFreqEnd = Word16(r + 4);
        m_nFreqStart = Word16(r + 6);
        PlainText(r, text, false);
        return kind;
    default:
        PlainText(r, text, false);
        return kind;
    }
}

int CMemoryDownload::ControlRecordText(const BYTE* r, CString& text)
{
    if (r[0] != 0xFF || r[1] != 0xFF)
        return 0;
    const int n = r[2] & 0x0F;
    switch (r[2] & 0xF0) {
    case 0x20:
    case 0x30:
    case 0x80: {
        const CRecordDate d = DateOf(r);
        const wchar_t tag = (r[2] & 0xF0) == 0x20 ? L'S' : (r[2] & 0xF0) == 0x30 ? L'E' : L'C';
        text.Format(_T("%c: 20%.2d/%.2d/%.2d %.2d:%.2d:%.2d"), tag, d.year, d.month, d.day, d.hour, d.minute, d.second);
        break;
    }
    case 0x50:
        text.Format(_T("R: %d %.2d:%.2d:%.2d %d"), n, r[3], r[4], r[5], Word16(r + 6));
        break;
    case 0x90: {
        CString t;
        t.Format(_T("A:   %d %ld"), r[3], static_cast<long>(Long32(r + 4)));
        t.SetAt(3, ALetter(n));
        text = t;
        break;
    }
    case 0xA0:
        text.Format(_T("N: %d %d %.2d:%.2d:%.2d"), n, Word16(r + 3), r[5], r[6], r[7]);
        break;
    default:
        PlainText(r, text, true);
        break;
    }
    return 1;
}
