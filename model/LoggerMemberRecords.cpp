/*
 * Copies schedule entries, works out their length in seconds, and fills or clears a channel's
 * detection result, whose atomic flag tells another thread that the result is ready.
 */
#include "model/LoggerMemberRecords.h"

CIntervalEntry& CIntervalEntry::operator=(const CIntervalEntry& src)
{
    IntervalStructH = src.IntervalStructH;
    IntervalStructM = src.IntervalStructM;
    IntervalStructS = src.IntervalStructS;
    IntervalStructIter = src.IntervalStructIter;
    return *this;
}

int CIntervalEntry::LengthSeconds() const
{
    // 1:30:15 gives 3600 + 1800 + 15 = 5415.
    const int seconds = IntervalStructH * 3600 + IntervalStructM * 60 + IntervalStructS;
    if (IntervalStructH == 0 && IntervalStructM == 0 && IntervalStructS == 0) {
        return 86400;
    }
    return seconds;
}

void CSensorDetectRecord::Reset()
{
    m_nMatch = 0;
    m_bUpdated.store(0, std::memory_order_release);
}

int CSensorDetectRecord::MatchStatus(int expected, int found)
{
    if (expected == found) {
        return 1;
    }
    if (expected == 0 && found == 5) {
        return 2;
    }
    return 0;
}

void CSensorDetectRecord::Fill(int expected, int found, wchar_t flag, const CString& text)
{
    m_nExpected = expected;
    m_nFound = found;
    m_chFlag = flag;
    m_strText = text;
    m_nMatch = MatchStatus(expected, found);
    // The release store must stay last: a thread that reads 1 with acquire then also sees the
    // fields written above.
    m_bUpdated.store(1, std::memory_order_release);
}
