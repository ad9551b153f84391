/*
 * Checks what a new CLoggerRecord holds, what its assignment carries over and what it leaves with
 * the target. Assignment is not a full clone: one group of members is copied, another keeps the
 * target's values, and the sub-records apply such rules of their own when the outer record is
 * assigned. The tests tell the groups apart by giving source and target different values before
 * the assignment. Copy construction follows the same rule, with a fresh record as the target.
 */
#include <gtest/gtest.h>

#include "model/LoggerRecord.h"

// The record is const and nothing is set on it, so each value checked here comes from construction
// alone. Sub-records bring their own defaults, and many of those are not zero.
TEST(LoggerRecord, Construction_EmptyTextsZeroTimesAndSubRecordDefaults)
{
    const CLoggerRecord r;
    EXPECT_TRUE(r.SerialNumber.IsEmpty());
    EXPECT_TRUE(r.LoggerLabel.IsEmpty());
    EXPECT_TRUE(r.LoggerModel.IsEmpty());
    EXPECT_TRUE(r.m_FilePrefix.IsEmpty());
    EXPECT_TRUE(r.m_CacheFileName.IsEmpty());
    EXPECT_EQ(r.m_TerminalLines.GetSize(), 0);
    EXPECT_EQ(r.m_LoggerTime.GetTime(), 0);
    EXPECT_EQ(r.m_ReadTime.GetTime(), 0);
    EXPECT_EQ(r.TimeStart.GetTime(), 0);
    EXPECT_TRUE(r.m_CustomUnits.m_Label.IsEmpty());

    // These are the defaults of a record on its own. CLogger changes some of them in its current
    // record, for example RateZELK from 10 to 1 and GraphSpanTimeZELK from 43200 to 0.
    const CZELKSettingsRecord& z = r.m_ZelkSettings;
    EXPECT_EQ(z.AlarmEnableZELK, FALSE);
    EXPECT_EQ(z.AlarmType, 0);
    EXPECT_FLOAT_EQ(z.UpperLimitZELK, 200.0f);
    EXPECT_FLOAT_EQ(z.BaselineZELK, 50.0f);
    EXPECT_FLOAT_EQ(z.LowerLimitZELK, 0.0f);
    EXPECT_EQ(z.TrackingNumZELK, 3);
    EXPECT_EQ(z.BaseAvgNumZELK, 1);
    EXPECT_FLOAT_EQ(z.RateZELK, 10.0f);
    EXPECT_FLOAT_EQ(z.AlarmLimitIncZELK, 1.0f);
    EXPECT_FLOAT_EQ(z.GraphYAxisAbsMaxZELK, 200.0f);
    EXPECT_FLOAT_EQ(z.GraphYAxisMaxZELK, 200.0f);
    EXPECT_EQ(z.GraphSpanTimeZELK, 43200);
    EXPECT_EQ(z.LEDPulseOnTimeZELK, 50);
    EXPECT_EQ(z.LEDPeriodZELK, 60);

    EXPECT_EQ(r.m_Radio.NetworkID, 32767);
    EXPECT_EQ(r.m_Radio.xBeeBaseSerialNumHigh, L"00000000");
}

// Every member that the assignment leaves with the target, set differently in source and target.
TEST(LoggerRecord, Assignment_LeavesTheHolderMembersOfTheTarget)
{
    CLoggerRecord src, dst;
    // Gives the held-back members one number and one text, so a member that was copied by mistake
    // shows up as 9 or "source" instead of 3 or "target". A new member that assignment must leave
    // alone belongs here and in the checks below.
    auto fill = [](CLoggerRecord& r, int v, const wchar_t* t) {
        r.ResetWD = r.ResetPO = r.ResetEXT = r.ResetBO = r.ResetSW = r.ResetPDI = static_cast<BYTE>(v);
        r.m_Aux8 = r.m_Aux9 = r.m_Aux10 = r.m_StatusWord2 = r.m_Aux17 = r.m_Aux32 = r.m_Aux33 = r.m_Aux39 = v;
        r.m_Text5 = r.m_Text8 = r.m_RemotePrefix = r.m_CacheStampText = r.m_TerminalText = r.m_Text11 = t;
        r.m_LoadCellPending = static_cast<BYTE>(v);
        // The loop variable is a reference because the array elements themselves must change; a
        // plain int would alter a copy.
        for (int& x : r.m_RadioOpValues) {
            x = v;
        }
        r.m_NodeCursor = r.m_NodeArgument = r.ModBusCurrHighestAddress = r.m_Aux38 = v;
        r.ModBusNodesPresent = v;
        // Emptied first so that the list holds exactly one line, whatever the record contained
        // before.
        r.m_TerminalLines.RemoveAll();
        r.m_TerminalLines.Add(CString(t));
    };
    fill(src, 9, L"source");
    fill(dst, 3, L"target");
    dst = src;

    EXPECT_EQ(dst.ResetWD, 3);
    EXPECT_EQ(dst.ResetPO, 3);
    EXPECT_EQ(dst.ResetEXT, 3);
    EXPECT_EQ(dst.ResetBO, 3);
    EXPECT_EQ(dst.ResetSW, 3);
    EXPECT_EQ(dst.ResetPDI, 3);
    // A braced list in a range-for needs one common element type, so these members can share a
    // loop only while their declared types are the same.
    for (DWORD v :
         {dst.m_Aux8, dst.m_Aux9, dst.m_Aux10, dst.m_StatusWord2, dst.m_Aux17, dst.m_Aux32, dst.m_Aux33, dst.m_Aux39}) {
        EXPECT_EQ(v, 3u);
    }
    // Pointers let the loop look at the strings in place without copying them.
    for (const CString* s :
         {&dst.m_Text5, &dst.m_Text8, &dst.m_RemotePrefix, &dst.m_CacheStampText, &dst.m_TerminalText, &dst.m_Text11}) {
        EXPECT_EQ(*s, L"target");
    }
    EXPECT_EQ(dst.m_LoadCellPending, 3);
    for (int x : dst.m_RadioOpValues) {
        EXPECT_EQ(x, 3);
    }
    EXPECT_EQ(dst.m_NodeCursor, 3);
    EXPECT_EQ(dst.m_NodeArgument, 3);
    EXPECT_EQ(dst.ModBusCurrHighestAddress, 3);
    EXPECT_EQ(dst.m_Aux38, 3);
    EXPECT_EQ(dst.ModBusNodesPresent, 3);
    // ASSERT rather than EXPECT: with an empty list the test must stop before element 0 is read.
    ASSERT_EQ(dst.m_TerminalLines.GetSize(), 1);
    EXPECT_EQ(dst.m_TerminalLines[0], L"target");
}

// Counterpart of the test above: these members must follow the source. A member missing from the
// assignment would show its default in dst.
TEST(LoggerRecord, Assignment_CopiesSettingsCountsAndSubRecords)
{
    CLoggerRecord src;
    src.SerialNumber = L"12345";
    src.m_LoggerTime = CTime(2019, 2, 1, 10, 30, 0);
    src.Firmware = 3.12f;
    src.VQBusCurrHighestAddress = 17;
    src.LoadCellOn = 4;
    src.SensorNum = 8;
    // The counts run from 1 to 6, all different, so a count copied into its neighbour is noticed
    // as well as one left out.
    src.SensorNumIPI = 1;
    src.m_SensorNumIPIRead = 2;
    src.SensorNumVWT = 3;
    src.m_SensorNumVWTRead = 4;
    src.SensorNumJEX = 5;
    src.m_SensorNumJEXRead = 6;
    // A single element stands for the array. Comparing with 0xFF also needs an unsigned element,
    // since a signed byte would read back as -1.
    src.m_Bytes[39] = 0xFF;
    src.TiltCoeffB[7] = 1.25f;
    src.m_ChannelFlagsB[9] = 6;
    src.m_Calibration.PolyConversion = 1;
    src.m_Sweep.vwFreq2 = 2222;
    src.m_CustomUnits.m_Factor = 2.0f;
    src.m_CustomUnits.m_Label = L"kg";
    src.m_ZelkSettings.AlarmLimitIncZELK = 2.5f;
    src.m_ZelkSettings.m_Extra4 = 7.5f;
    src.m_Radio.NetworkID = 1234;
    src.m_Radio.m_nQueryState = 1;

    // Declared first and assigned on the next line, because "CLoggerRecord dst = src" would run
    // the copy constructor instead of the assignment.
    CLoggerRecord dst;
    dst = src;
    EXPECT_EQ(dst.SerialNumber, L"12345");
    EXPECT_EQ(dst.m_LoggerTime, src.m_LoggerTime);
    EXPECT_FLOAT_EQ(dst.Firmware, 3.12f);
    EXPECT_EQ(dst.VQBusCurrHighestAddress, 17);
    EXPECT_EQ(dst.LoadCellOn, 4);
    EXPECT_EQ(dst.SensorNum, 8);
    EXPECT_EQ(dst.SensorNumIPI, 1);
    EXPECT_EQ(dst.m_SensorNumIPIRead, 2);
    EXPECT_EQ(dst.SensorNumVWT, 3);
    EXPECT_EQ(dst.m_SensorNumVWTRead, 4);
    EXPECT_EQ(dst.SensorNumJEX, 5);
    EXPECT_EQ(dst.m_SensorNumJEXRead, 6);
    EXPECT_EQ(dst.m_Bytes[39], 0xFF);
    EXPECT_FLOAT_EQ(dst.TiltCoeffB[7], 1.25f);
    EXPECT_EQ(dst.m_ChannelFlagsB[9], 6);
    EXPECT_EQ(dst.m_Calibration.PolyConversion, 1);
    EXPECT_EQ(dst.m_Sweep.vwFreq2, 2222);
    EXPECT_FLOAT_EQ(dst.m_CustomUnits.m_Factor, 2.0f);
    EXPECT_EQ(dst.m_CustomUnits.m_Label, L"kg");
    EXPECT_FLOAT_EQ(dst.m_ZelkSettings.AlarmLimitIncZELK, 2.5f);
    EXPECT_FLOAT_EQ(dst.m_ZelkSettings.m_Extra4, 7.5f);
    EXPECT_EQ(dst.m_Radio.NetworkID, 1234);
    EXPECT_EQ(dst.m_Radio.m_nQueryState, 0); // the radio status block stays with the target
}

// The held-back members sit among copied ones: m_Extra6 and m_Extra8 arrive as 66 and 88 while
// m_Extra7 stays 5. Copying the whole structure as one block would break this.
TEST(LoggerRecord, ZelkAssignment_KeepsCharsAndExtra7)
{
    CZELKSettingsRecord src, dst;
    src.m_Chars[0] = 'a';
    src.m_Chars[1] = 'b';
    src.m_Chars[2] = 'c';
    src.m_Extra7 = 77;
    src.m_Extra6 = 66;
    src.m_Extra8 = 88;
    src.AlarmType = 1;
    dst.m_Chars[0] = 'x';
    dst.m_Chars[1] = 'y';
    dst.m_Chars[2] = ' ';
    dst.m_Extra7 = 5;
    dst = src;
    EXPECT_EQ(dst.m_Chars[0], 'x');
    EXPECT_EQ(dst.m_Chars[1], 'y');
    EXPECT_EQ(dst.m_Chars[2], ' ');
    EXPECT_EQ(dst.m_Extra7, 5u);
    EXPECT_EQ(dst.m_Extra6, 66u);
    EXPECT_EQ(dst.m_Extra8, 88u);
    EXPECT_EQ(dst.AlarmType, 1);
}

// A copy has no earlier target values to keep, so the held-back members get construction defaults:
// ResetWD is 9 in the source and 0 in the copy. Code that passes or returns a record by value
// loses those members the same way.
TEST(LoggerRecord, CopyConstruction_IsAssignmentToAFreshRecord)
{
    CLoggerRecord src;
    src.LoggerLabel = L"Dam 3";
    src.ResetWD = 9;
    const CLoggerRecord copy(src);
    EXPECT_EQ(copy.LoggerLabel, L"Dam 3");
    EXPECT_EQ(copy.ResetWD, 0);
}
