/*
 * Checks small rules of the logger's member records: detection status, what a reset keeps,
 * interval length and the radio status bits.
 */
#include <gtest/gtest.h>

#include "model/LoggerMemberRecords.h"

TEST(SensorDetectRecord, MatchStatus_Table)
{
    EXPECT_EQ(CSensorDetectRecord::MatchStatus(0, 5), 2);
    EXPECT_EQ(CSensorDetectRecord::MatchStatus(3, 3), 1);
    EXPECT_EQ(CSensorDetectRecord::MatchStatus(2, 5), 0);
    // Equality wins over the zero rule that gives 2 above.
    EXPECT_EQ(CSensorDetectRecord::MatchStatus(0, 0), 1);
}

TEST(SensorDetectRecord, FillThenReset)
{
    CSensorDetectRecord r;
    r.Fill(1, 1, L'x', L"Res ok");
    EXPECT_EQ(r.m_nMatch, 1);
    EXPECT_EQ(r.m_bUpdated.load(), 1);
    EXPECT_EQ(r.m_strText, L"Res ok");
    r.Reset();
    EXPECT_EQ(r.m_nMatch, 0);
    EXPECT_EQ(r.m_bUpdated.load(), 0);
    // Reset clears the result and the update flag but keeps the expected value.
    EXPECT_EQ(r.m_nExpected, 1);
}

TEST(IntervalEntry, ZeroLengthCountsAsOneDay)
{
    CIntervalEntry e;
    // A new entry has zero length.
    EXPECT_EQ(e.LengthSeconds(), 86400);
    e.IntervalStructH = 1;
    e.IntervalStructM = 2;
    e.IntervalStructS = 3;
    EXPECT_EQ(e.LengthSeconds(), 3723);
}

TEST(LoggerStatusRecord, RadioModuleBits)
{
    CLoggerStatusRecord r;
    EXPECT_FALSE(r.RadioModuleAccepted());
    r.m_StatusBytes[2] = 0x02;
    EXPECT_TRUE(r.RadioModuleAccepted());
    // 0xFC sets all but the two lowest bits, so the upper six alone never count as acceptance.
    r.m_StatusBytes[2] = 0xFC;
    EXPECT_FALSE(r.RadioModuleAccepted());
}
