/*
 * Checks the sensor record and the calibration and sweep records inside it: the values after
 * construction, what SetDefaults resets, and what assignment copies. Both operations are
 * selective. SetDefaults keeps the members that say which sensor this is, while assignment leaves
 * the sweep presets, the letter of the current sweep and a cleared m_SerialUnconfirmed with the
 * target. Tests therefore set members away from their defaults first, so that kept, reset and
 * copied values can be told apart.
 */
#include <gtest/gtest.h>

#include "model/DeviceTypes.h"
#include "model/SensorRecord.h"

// Many defaults are deliberately not zero. LinkedChannel is -1 because 0 is a valid channel, and
// PolyA and LinearCal are -1, so a calibration meant to pass readings through has to set its
// coefficients itself.
TEST(SensorRecord, Construction_GivesTheDefaults)
{
    const CSensorRecord r;
    // The current sweep starts with the letter and frequencies of the first preset, B.
    EXPECT_EQ(r.m_CurrentSweep.vwFreq1, 1200);
    EXPECT_EQ(r.m_CurrentSweep.vwFreq2, 3550);
    EXPECT_EQ(r.m_CurrentSweep.m_Letter, 'B');
    EXPECT_EQ(r.m_SweepLetter, 'B');
    EXPECT_EQ(r.SweepType, 1);
    EXPECT_EQ(r.LinkedChannel, -1);
    EXPECT_EQ(r.ModBusFunctionCode, 3);
    EXPECT_EQ(r.ModBusTries, 2);
    EXPECT_FLOAT_EQ(r.ModBusTimeout, 1.0f);
    EXPECT_FLOAT_EQ(r.m_Calibration.PolyA, -1.0f);
    EXPECT_FLOAT_EQ(r.m_Calibration.LinearCal, -1.0f);
    EXPECT_FLOAT_EQ(r.m_Calibration.TempCal, 1.0f);
    EXPECT_FLOAT_EQ(r.m_Calibration.UpperReading, 1.0f);
    EXPECT_FLOAT_EQ(r.m_Calibration.UpperEngUnits, 1.0f);
    EXPECT_EQ(r.DisplayFormat, 2);
    EXPECT_EQ(r.m_LoggerDisplayDigits, 2);
    EXPECT_EQ(r.m_MonitorDigits, 2);
    EXPECT_EQ(r.GainJEX, 30);
    EXPECT_EQ(r.EnableJEX, 1);
    EXPECT_EQ(r.m_SerialUnconfirmed, 1);
    EXPECT_EQ(r.NodeSensorNum, 1);
    EXPECT_EQ(r.LsaDataRequest, 2);
    EXPECT_EQ(r.LsaReadingScale, 1);
    EXPECT_FLOAT_EQ(r.SensorPosition, -1.0f);
    EXPECT_EQ(r.m_JexValues[0], 100000);
    EXPECT_EQ(r.m_JexValues[1], 500000);
    EXPECT_EQ(r.m_JexValues[2], 1000000);
    EXPECT_DOUBLE_EQ(r.vwFreq1Sq, 1000.0);
}

// Each record carries its own three presets, in the order B, C, F. Code that picks a preset by
// index depends on that order.
TEST(SensorRecord, Construction_FillsThePresetSweeps)
{
    struct Expected {
        char letter;
        int f1, f2, dec, half, delay, count, timeout;
    };
    const Expected table[] = {{'B', 1200, 3550, 9, 2, 75, 100, 500},
                              {'C', 450, 1200, 19, 2, 75, 100, 700},
                              {'F', 2500, 6000, 2, 2, 75, 100, 500}};
    const CSensorRecord r;
    for (int i = 0; i < 3; ++i) {
        const CSweepRecord& p = r.m_SweepPresets[i];
        // Adds the row index to each failure message inside the loop, since the checks look the
        // same for all three presets.
        SCOPED_TRACE(i);
        EXPECT_EQ(p.m_Letter, table[i].letter);
        EXPECT_EQ(p.vwFreq1, table[i].f1);
        EXPECT_EQ(p.vwFreq2, table[i].f2);
        EXPECT_EQ(p.Decrement, table[i].dec);
        EXPECT_EQ(p.HalfCycles, table[i].half);
        EXPECT_EQ(p.Delay, table[i].delay);
        EXPECT_EQ(p.MaxCount, table[i].count);
        EXPECT_EQ(p.TimeOut, table[i].timeout);
    }
}

// The label, number, kind, sweep command and HysteresisJEX survive; the other members checked go
// back to construction values. The sweep command stays "VW C" although the sweep itself returns to
// 1200, so code that needs the two to match must set the command too.
TEST(SensorRecord, SetDefaults_KeepsKindLabelCommandNumberAndHysteresis)
{
    CSensorRecord r;
    r.SensorType = SENSOR_THERMISTOR;
    r.SensorNumber = 7;
    r.SensorLabel = L"TH-07";
    r.m_SweepCommand = L"VW C";
    r.HysteresisJEX = 44;
    r.LinkedChannel = 3;
    r.m_Calibration.EnableEng = 1;
    r.m_CurrentSweep.vwFreq1 = 450;
    r.m_SerialUnconfirmed = 0;
    r.SetDefaults();
    EXPECT_EQ(r.SensorType, 2);
    EXPECT_EQ(r.SensorNumber, 7);
    EXPECT_EQ(r.SensorLabel, L"TH-07");
    EXPECT_EQ(r.m_SweepCommand, L"VW C");
    EXPECT_EQ(r.HysteresisJEX, 44);
    EXPECT_EQ(r.LinkedChannel, -1);
    EXPECT_EQ(r.m_Calibration.EnableEng, 0);
    EXPECT_EQ(r.m_CurrentSweep.vwFreq1, 1200);
    EXPECT_EQ(r.m_SerialUnconfirmed, 1);
}

// The seven numbers of the current sweep are copied but its own letter is not. The record's
// m_SweepLetter does follow the source, so after an assignment that member, not
// m_CurrentSweep.m_Letter, tells the letter: 'U' against 'B'.
TEST(SensorRecord, Assignment_CustomSweepKeepsTargetLetterAndPresets)
{
    CSensorRecord src;
    src.SensorType = SENSOR_VW;
    src.SensorLabel = L"VW1";
    src.m_SweepCommand = L"VW U";
    src.m_SweepLetter = 'U';
    src.SweepType = 6;
    // The arguments are the letter, the two frequencies, Decrement, HalfCycles, Delay, MaxCount
    // and TimeOut. All differ from preset B, so a number that was not copied is noticed.
    src.m_CurrentSweep = CSweepRecord('U', 800, 2000, 5, 3, 60, 90, 600);
    // An odd value in a source preset: dst must still show 450 afterwards, as the presets are not
    // copied.
    src.m_SweepPresets[1].vwFreq1 = 1;
    src.m_SerialUnconfirmed = 1;
    src.HysteresisJEX = 12;
    src.m_Calibration.PolyConversion = 1;
    src.m_Calibration.UnitsOffset = 2.5f;

    CSensorRecord dst;
    // Construction sets this to 1, so it has to be cleared to make the target a confirmed one
    // before the assignment.
    dst.m_SerialUnconfirmed = 0;
    dst = src;
    EXPECT_EQ(dst.m_CurrentSweep.m_Letter, 'B');
    EXPECT_EQ(dst.m_CurrentSweep.vwFreq1, 800);
    EXPECT_EQ(dst.m_CurrentSweep.vwFreq2, 2000);
    EXPECT_EQ(dst.m_CurrentSweep.Decrement, 5);
    EXPECT_EQ(dst.m_CurrentSweep.HalfCycles, 3);
    EXPECT_EQ(dst.m_CurrentSweep.Delay, 60);
    EXPECT_EQ(dst.m_CurrentSweep.MaxCount, 90);
    EXPECT_EQ(dst.m_CurrentSweep.TimeOut, 600);
    EXPECT_EQ(dst.m_SweepPresets[1].vwFreq1, 450);
    EXPECT_EQ(dst.m_SerialUnconfirmed, 0); // a confirmed target stays confirmed
    EXPECT_EQ(dst.m_SweepLetter, 'U');
    EXPECT_EQ(dst.SweepType, 6);
    EXPECT_EQ(dst.SensorLabel, L"VW1");
    EXPECT_EQ(dst.m_SweepCommand, L"VW U");
    EXPECT_EQ(dst.HysteresisJEX, 12);
    EXPECT_EQ(dst.m_Calibration.PolyConversion, 1);
    EXPECT_FLOAT_EQ(dst.m_Calibration.UnitsOffset, 2.5f);
}

// The twenty are thirteen floats, four switches and three unit indexes. A new member has to be
// added to the assignment and to the lists here, because nothing else would notice it missing.
TEST(SensorRecord, CalibrationAssignment_CopiesAllTwentyMembers)
{
    CCalibrationRecord src;
    float* floats[] = {&src.PolyA,        &src.PolyB,         &src.PolyC,        &src.LinearCal,   &src.LinearZero,
                       &src.PolyD,        &src.TempCal,       &src.TempInitial,  &src.UnitsOffset, &src.LowerReading,
                       &src.UpperReading, &src.LowerEngUnits, &src.UpperEngUnits};
    // Each float gets its own value from 10 to 22, so a swapped pair fails as surely as a missing
    // one. PolyD, at index 5, gets 15. Whole numbers this small are exact in a float, which is why
    // the checks can use EXPECT_EQ.
    for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i) {
        *floats[i] = 10.0f + static_cast<float>(i);
    }
    src.PolyConversion = 1;
    src.EnableEng = 1;
    src.EnableTemp = 1;
    src.EnableUnits = 1;
    src.UnitsType = 5;
    src.UnitsInput = 2;
    src.UnitsOutput = 3;

    CCalibrationRecord dst;
    dst = src;
    EXPECT_EQ(dst.PolyA, 10.0f);
    EXPECT_EQ(dst.PolyD, 15.0f);
    EXPECT_EQ(dst.UpperEngUnits, 22.0f);
    EXPECT_EQ(dst.PolyConversion, 1);
    EXPECT_EQ(dst.EnableEng, 1);
    EXPECT_EQ(dst.EnableTemp, 1);
    EXPECT_EQ(dst.EnableUnits, 1);
    EXPECT_EQ(dst.UnitsType, 5);
    EXPECT_EQ(dst.UnitsInput, 2);
    EXPECT_EQ(dst.UnitsOutput, 3);
    // Must list the members in the same order as the source array, since the index alone links a
    // member to its expected value.
    const float* copied[] = {&dst.PolyA,        &dst.PolyB,        &dst.PolyC,        &dst.LinearCal,
                             &dst.LinearZero,   &dst.PolyD,        &dst.TempCal,      &dst.TempInitial,
                             &dst.UnitsOffset,  &dst.LowerReading, &dst.UpperReading, &dst.LowerEngUnits,
                             &dst.UpperEngUnits};
    for (size_t i = 0; i < sizeof(copied) / sizeof(copied[0]); ++i) {
        EXPECT_EQ(*copied[i], 10.0f + static_cast<float>(i)) << i;
    }
}
