// The single-channel logger's memory image: slots to slot records (first pass) and slot records to timed readings
// (second pass), with the sample conversion chain.

#include "logger/download/SingleChannelMemory.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Seconds from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// ---- CClockTime ------------------------------------------------------------------------------------------------
// The platform's SYSTEMTIME and FILETIME conversions are plain calendar arithmetic without a time zone, which is
// what the logger's clock is.

CClockTime CClockTime::FromFields(int year, int month, int day, int hour, int minute, int second)
{
    // Months carry into years first; days, hours, minutes and seconds then add up as plain seconds.
    const int64_t m0 = static_cast<int64_t>(month) - 1;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year + FloorDiv(m0, 12));
    st.wMonth = static_cast<WORD>(m0 - FloorDiv(m0, 12) * 12 + 1);
    st.wDay = 1;
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        return CClockTime(0);
    const uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const int64_t monthStart = static_cast<int64_t>(v / 10000000ULL) - kFileTimeEpochOffset;
    return CClockTime(monthStart + (static_cast<int64_t>(day) - 1) * kSecondsPerDay +
                      static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second);
}

CClockTime CClockTime::FromLocal(const CTime& time)
{
    SYSTEMTIME st;
    if (!time.GetAsSystemTime(st))
        return CClockTime(0);
    return FromFields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

void CClockTime::GetFields(int& year, int& month, int& day, int& hour, int& minute, int& second) const
{
    year = month = day = hour = minute = second = 0;
    const int64_t fileSeconds = m_nSeconds + kFileTimeEpochOffset;
    if (fileSeconds < 0)
        return;
    const uint64_t v = static_cast<uint64_t>(fileSeconds) * 10000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&ft, &st))
        return;
    year = st.wYear;
    month = st.wMonth;
    day = st.wDay;
    hour = st.wHour;
    minute = st.wMinute;
    second = st.wSecond;
}

CString CClockTime::FormatStamp() const
{
    int y, mo, d, h, mi, s;
    GetFields(y, mo, d, h, mi, s);
    CString text;
    text.Format(_T("%.4d/%.2d/%.2d %.2d:%.2d:%.2d"), y, mo, d, h, mi, s);
    return text;
}

// ---- Schedule -----------------------------------------------------------------------------------------------------

int64_t CScheduleEntry::SpanSeconds() const
{
    const int64_t span = static_cast<int64_t>(m_nHours) * 3600 + static_cast<int64_t>(m_nMinutes) * 60 + m_nSeconds;
    // A zero interval is the logger's once-a-day setting. A negative one only comes from a damaged schedule; taking
    // it as a day too keeps the time line moving forward.
    return span > 0 ? span : kSecondsPerDay;
}

// ---- CMemoryDownload ------------------------------------------------------------------------------------------------

CMemoryDownload::CMemoryDownload() = default;

CMemoryDownload::~CMemoryDownload() = default;

void CMemoryDownload::Reset()
{
    m_slots.RemoveAll();
    m_readings.RemoveAll();
    m_nReadingUnit = 3;
    m_bCarrySlot = 0;
}

int CMemoryDownload::ControlRecordSlots(BYTE kindByte)
{
    switch (kindByte & 0xF0) {
    case 0x20: // start
    case 0x30: // end
    case 0x50: // schedule
    case 0x70: // error
    case 0x80: // clock
    case 0x90: // A record
    case 0xA0: // N record
    case 0xB0: // conversion constants
    case 0xD0: // radio network
    case 0xE0: // information
        return 2;
    default:
        return 1;
    }
}

double CMemoryDownload::FrequencyToPeriodCount(double frequency) const
{
    if (frequency == 0.0)
        return 0.0;
    return m_dClockHz / frequency * (m_nCycles + 1);
}

int CMemoryDownload::SampleToPeriodCount(int sample, bool* pError) const
{
    if (pError)
        *pError = false;
    if (sample >= kFirstErrorSample || m_nFreqStart == 0 || m_nFreqEnd == 0) {
        if (pError)
            *pError = true;
        return 0;
    }
    const double pStart = FrequencyToPeriodCount(m_nFreqStart);
    const double pEnd = FrequencyToPeriodCount(m_nFreqEnd);
    const double count = static_cast<double>(static_cast<float>(sample)) * (pEnd - pStart) / 65527.0 + pStart;
    // The truncation below is only defined for values that fit 32 bits.
    if (!std::isfinite(count) || count >= 2147483648.0 || count <= -2147483649.0) {
        if (pError)
            *pError = true;
        return 0;
    }
    return static_cast<int>(count);
}

double CMemoryDownload::ConvertPeriodCount(double periodCount, signed char unit) const
{
    if (unit == 0)
        return periodCount;
    if (periodCount == 0.0)
        return kErrorValue;
    const double f = (m_nCycles + 1) * (m_dClockHz / periodCount);
    double value;
    if (unit == 1)
        value = f;
    else if (unit == 2)
        value = f != 0.0 ? 1.0 / f : f;
    else
        value = f * f / 1000.0;
    return std::isfinite(value) ? value : kErrorValue;
}

double CMemoryDownload::SampleToReading(int sample) const
{
    const signed char unit = static_cast<signed char>(m_nReadingUnit & 0xFF);
    bool error = false;
    const int count = SampleToPeriodCount(sample, &error);
    if (error)
        return unit == 0 ? 0.0 : kErrorValue;
    return ConvertPeriodCount(count, unit);
}

namespace {

// A data slot: the sample in bytes 0-1, the thermistor count in bytes 2-3 (little-endian).
CMemorySlotRecord DataSlot(const BYTE* slot)
{
    CMemorySlotRecord rec;
    rec.m_nReadingCount = slot[0] | (slot[1] << 8);
    rec.m_nThermCount = slot[2] | (slot[3] << 8);
    return rec;
}

// The bytes of the control record at offset; a two-slot record takes the next slot too and moves offset onto it.
// False when the record is cut by the end of the image (nothing of it is used).
bool TakeControlRecord(const BYTE* image, int length, int& offset, BYTE record[8])
{
    for (int i = 0; i < 4; ++i) {
        record[i] = image[offset + i];
        record[4 + i] = 0;
    }
    if (CMemoryDownload::ControlRecordSlots(record[2]) != 2)
        return true;
    offset += 4;
    if (length - offset < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        record[4 + i] = image[offset + i];
    return true;
}

} // namespace

int CMemoryDownload::DecodeMemory(const BYTE* image, int length, int bConvert, int bWrapped, int startAddress)
{
    int offset = 0;
    if (m_bCarrySlot) {
        offset = 4;
        m_bCarrySlot = 0;
    }
    m_bStartSet = 0;
    m_bClockSeen = 0;
    m_bSpanSet = 0;
    m_timeClock = CClockTime::FromFields(2000, 1, 1, 0, 0, 0);
    int dataSlots = 0;
    int slotsBeforeClock = 0;
    bool endSeen = false;

    if (image == nullptr || length < 0)
        length = 0;

    while (offset < length) {
        if (length - offset < 4) {
            // A slot cut by the end of the image: the rest of it was never read.
            m_bCarrySlot = 1;
            break;
        }
        const BYTE* slot = image + offset;
        int address = startAddress + offset;
        if (address > kMemorySize - 1)
            address -= kMemorySize;

        if (slot[0] != 0xFF || slot[1] != 0xFF) {
            CMemorySlotRecord rec = DataSlot(slot);
            rec.m_nAddress = address;
            m_slots.Add(rec);
            ++dataSlots;
        } else if (slot[2] != 0xFF) {
            BYTE record[8];
            if (!TakeControlRecord(image, length, offset, record)) {
                m_bCarrySlot = 1;
                break;
            }
            CMemorySlotRecord rec;
            rec.m_nAddress = address;
            rec.m_bControl = 1;
            CString text;
            const BYTE kind = DescribeControlRecord(record, text, bWrapped);
            switch (kind) {
            case 0x30:
                rec.m_bEnd = 1;
                endSeen = true;
                break;
            case 0x20:
                if (endSeen) {
                    rec.m_timeRestart = m_timeRecord;
                    rec.m_bRestart = 1;
                    endSeen = false;
                }
                break;
            case 0x80:
                if (!m_bClockSeen) {
                    slotsBeforeClock = dataSlots;
                    m_bClockSeen = 1;
                }
                rec.m_timeClock = m_timeClock;
                rec.m_bClock = 1;
                break;
            case 0xA0:
                rec.m_timeRestart = m_timeEvent;
                rec.m_bRestart = 1;
                break;
            case 0x50: {
                rec.m_bSchedule = 1;
                rec.m_nIndex = record[2] & 0x0F;
                rec.m_nHours = record[3];
                rec.m_nMinutes = record[4];
                rec.m_nSeconds = record[5];
                rec.m_nCount = (record[6] << 8) | record[7];
                CScheduleEntry& entry = m_schedule[rec.m_nIndex];
                entry.m_nHours = static_cast<signed char>(rec.m_nHours);
                entry.m_nMinutes = static_cast<signed char>(rec.m_nMinutes);
                entry.m_nSeconds = static_cast<signed char>(rec.m_nSeconds);
                entry.m_nCount = rec.m_nCount;
                break;
            }
            default:
                break;
            }
            m_slots.Add(rec);
        }
        // An empty slot (bytes 0-2 erased) leaves no trace.
        offset += 4;
    }

    if (bWrapped && m_bSpanSet)
        m_timeStart = m_timeStart - m_spanFirst * slotsBeforeClock;

    if (bConvert)
        BuildReadings();
    return static_cast<int>(m_readings.GetSize());
}

namespace {

// The running state of the second pass: time, schedule entry, readings counted in it, and its interval.
class CScheduleWalk {
public:
    CScheduleWalk(const CScheduleEntry* schedule, CClockTime start) : m_schedule(schedule), m_t(start) { SetEntry(0); }

    CClockTime Time() const { return m_t; }
    void SetTime(CClockTime t) { m_t = t; }

    /// Schedule change: entry index, count 0, the interval given.
    void Jump(int index, int hours, int minutes, int seconds)
    {
        m_i = index < 0 ? 0 : (index >= CMemoryDownload::kScheduleSize ? CMemoryDownload::kScheduleSize - 1 : index);
        m_c = 0;
        m_interval.m_nHours = static_cast<signed char>(hours);
        m_interval.m_nMinutes = static_cast<signed char>(minutes);
        m_interval.m_nSeconds = static_cast<signed char>(seconds);
    }

    /// One interval: the time moves on, then the entry's count; a full count moves to the next entry.
    void Advance() { AdvanceSteps(1); }

    /// Advances one interval at a time while the time is not later than target, in closed form: a clock or restart
    /// record far ahead of the readings costs a few steps, not one per interval.
    void AdvanceWhileNotLater(CClockTime target)
    {
        while (m_t <= target) {
            const int64_t span = m_interval.SpanSeconds();
            const int64_t needed = (target - m_t) / span + 1;
            const int64_t toSwitch = StepsToSwitch();
            AdvanceSteps(toSwitch > 0 && toSwitch < needed ? toSwitch : needed);
        }
    }

private:
    void SetEntry(int index)
    {
        m_i = index;
        m_c = 0;
        m_interval = m_schedule[m_i];
    }

    // Steps until the entry changes; 0 when it applies without end (no count, or the last entry of the table).
    int64_t StepsToSwitch() const
    {
        const int count = m_schedule[m_i].m_nCount;
        if (count <= 0 || m_i >= CMemoryDownload::kScheduleSize - 1)
            return 0;
        // The first step of entry 0 counts twice.
        const int64_t first = (m_i == 0 && m_c == 0) ? 2 : 1;
        if (m_c + first >= count)
            return 1;
        return 1 + (count - (m_c + first));
    }

    void AdvanceSteps(int64_t n)
    {
        while (n > 0) {
            const int64_t span = m_interval.SpanSeconds();
            const int64_t toSwitch = StepsToSwitch();
            if (toSwitch == 0 || n < toSwitch) {
                m_t = m_t + span * n;
                if (m_schedule[m_i].m_nCount > 0) {
                    const int64_t added = ((m_i == 0 && m_c == 0) ? 1 : 0) + n;
                    m_c = static_cast<int>(std::min<int64_t>(m_c + added, m_schedule[m_i].m_nCount));
                }
                return;
            }
            m_t = m_t + span * toSwitch;
            n -= toSwitch;
            SetEntry(m_i + 1);
        }
    }

    const CScheduleEntry* m_schedule;
    CClockTime m_t;
    int m_i = 0;
    int m_c = 0;
    CScheduleEntry m_interval;
};

} // namespace

void CMemoryDownload::BuildReadings()
{
    // The readings are always those of every slot record held, on one time line.
    m_readings.RemoveAll();
    CScheduleWalk walk(m_schedule, m_timeStart);
    const CClockTime timeZero(0);
    bool stopped = false;

    for (INT_PTR n = 0; n < m_slots.GetSize(); ++n) {
        const CMemorySlotRecord& rec = m_slots[n];
        if (rec.m_bControl) {
            if (rec.m_bSchedule)
                walk.Jump(rec.m_nIndex, rec.m_nHours, rec.m_nMinutes, rec.m_nSeconds);
            if (rec.m_bEnd)
                stopped = true;
            if (rec.m_bClock && !stopped && walk.Time() >= timeZero)
                walk.AdvanceWhileNotLater(rec.m_timeClock);
            if (rec.m_bRestart && walk.Time() >= timeZero) {
                walk.AdvanceWhileNotLater(rec.m_timeRestart);
                walk.SetTime(rec.m_timeRestart);
            }
            continue;
        }
        stopped = false;
        CVWReadingRecord reading;
        reading.m_dValue = SampleToReading(rec.m_nReadingCount);
        reading.m_dTemperature = m_thermistor.CountsToCelsius(rec.m_nThermCount);
        reading.m_time = walk.Time();
        m_readings.Add(reading);
        walk.Advance();
    }
}

int CMemoryDownload::DecodeMemoryPlain(const BYTE* image, int length, int bConvert)
{
    int offset = 0;
    if (m_bCarrySlot) {
        offset = 4;
        m_bCarrySlot = 0;
    }
    if (image == nullptr || length < 0)
        length = 0;
    m_readings.RemoveAll();
    CScheduleWalk walk(m_schedule, m_timeStart);
    for (; offset < length; offset += 4) {
        if (length - offset < 4) {
            m_bCarrySlot = 1;
            break;
        }
        const BYTE* slot = image + offset;
        if (slot[0] == 0xFF && slot[1] == 0xFF) {
            BYTE record[8];
            if (!TakeControlRecord(image, length, offset, record)) {
                m_bCarrySlot = 1;
                break;
            }
            CString text;
            ControlRecordText(record, text);
            continue;
        }
        const CMemorySlotRecord rec = DataSlot(slot);
        m_slots.Add(rec);
        if (bConvert) {
            CVWReadingRecord reading;
            reading.m_dValue = SampleToReading(rec.m_nReadingCount);
            reading.m_dTemperature = m_thermistor.CountsToCelsius(rec.m_nThermCount);
            reading.m_time = walk.Time();
            m_readings.Add(reading);
            walk.Advance();
        }
    }
    return static_cast<int>(m_readings.GetSize());
}

bool CSingleChannelReadPlan::Make(int start, int end, CSingleChannelReadPlan& plan)
{
    const int top = CMemoryDownload::kMemorySize - 1;
    if (start < 0 || start > top || end < 0 || end > top)
        return false;
    CSingleChannelReadPlan p;
    auto fill = [](Stretch& s, int from, int to) {
        s.from = from;
        s.to = to;
        // Blocks cover all but the last 1 to 1024 bytes, which the tail read takes.
        s.blocks = (to - from) / kBlockSize;
        s.tailFrom = from + s.blocks * kBlockSize;
        s.tailBytes = to - s.tailFrom + 1;
    };
    p.wrapped = start > end ? 1 : 0;
    if (!p.wrapped) {
        p.stretches = 1;
        fill(p.stretch[0], start, end);
    } else {
        p.stretches = 2;
        fill(p.stretch[0], start, top);
        fill(p.stretch[1], 0, end);
    }
    for (int i = 0; i < p.stretches; ++i) {
        p.length += p.stretch[i].to - p.stretch[i].from + 1;
        p.totalBlocks += p.stretch[i].blocks;
    }
    plan = p;
    return true;
}
