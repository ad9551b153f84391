#pragma once
// One settings fixture per page-based model beyond the VQ3520, built from field values on SimSettingsFixture: each
// sets what that model's image holds apart from the others (its counts, its blocks, its sensor records) so that a
// test can compare the decoded record with the values written here.

#include "tests/sim/SimSettings.h"

namespace sim {

/// The tilt block at 1028-1119: converter factor, the two sensor type codes and eight coefficients a sensor.
struct SimTiltBlock {
    float bitsToVolts = 0.000125f;
    int typeA = 3, typeB = 4;
    float coeffA[8] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 7.0f, 8.0f}; ///< first six add up to 1.0: no mark
    float coeffB[8] = {0.5f, 0.25f, 0.125f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    void Write(SimSettingsImage& image) const;
};

/// VQ3460 at firmware 3.25 (compressed download withdrawn): two VW sensors and a thermistor, load-cell byte 10,
/// pick list 3, 1, 2, 0xFF, then 9s.
SimSettingsFixture FixtureVQ3460();
/// Tilt logger ("TILT", type 11; "VQL480B", type 19) at firmware 3.12: two tilt sensors on one page, the tilt block.
SimSettingsFixture FixtureTilt(const std::string& model = "TILT");
/// VQ3690 at firmware 3.5: a tilt node (axes A, B, temperature at bus address 77), an axis-A node at 78 and a null
/// configuration (59 holds 5, 188 holds 4), scan retry 12, retried channels 255, node maximum 0 on board revision 3,
/// head length 12.5, settle delays 100 and 200, bus display byte 0x83, the tilt block.
SimSettingsFixture FixtureVQ3690();
/// VQ3690 with a node of every kind (firmware 3.4 for the bus page, 3.50 for the Modbus page): a biaxial tilt node
/// with temperature at address 1234 (axis A "North", engineering units in mm, reading delay code 240; axis B
/// "East"), a thermistor array at 5 (position 1.5, head length 2.25, delay code 0), a pressure node with temperature
/// at 7 (range "1.2 m", output psi), and a Modbus node of floats at Modbus address 12 (first register 100, function
/// 4, 3 tries, time-out 0.5 s) with three channels ("Flow", "Level", "") and the two filler records its blocks take.
SimSettingsFixture FixtureVQ3690Bus(double firmware);
/// VQ3810 at firmware 3.45: a VW sensor, two thermistors, an axis-A and an axis-B tilt node at bus address 9,
/// 8 VW/TH sensors at most, settle delays 300 and 400, bus display byte 0x41, the tilt block.
SimSettingsFixture FixtureVQ3810();
/// VQ3170B at firmware 3.15: one VW sensor on its single page.
SimSettingsFixture FixtureVQ3170B();

/// The ZELK alarm, alarm-log and graph settings at 557-636 and the display option bytes at 112-114.
struct SimZelkBlock {
    int backlight = 1, powerDownSel = 3, backlightOnSel = 2;
    int trackingNum = 5, baseAvgNum = 4;
    float rate = 2.5f;
    int alarmEnable = 1, ledPulseOn = 120, ledPeriod = 30;
    float upper = 25.0f, baseline = 100.0f, lower = 20.0f;
    int alarmCount = 3;
    float limitInc = 0.5f;
    uint32_t alarmTime = 0; ///< set by the constructor to 2024-01-02 03:04:05
    float alarmReading = 123.5f;
    int alarmType = 1, logNum = 6, logSpare = 0, logEntrySize = 32, logAddress = 0x0800;
    float absMax = 300.0f, absMin = -10.0f, axisMax = 250.0f, axisMin = 5.0f;
    uint32_t span = 86400;
    int graphOptions = 0x81;
    SimZelkBlock();
    void Write(SimSettingsImage& image) const;
};

/// ZELK graphing logger (type 13) at firmware 3.10: two convergence sensors on one page, the ZELK block above, a
/// converter factor of 0.00025 at 1028 and the load-cell byte set (which the model does not have).
SimSettingsFixture FixtureZELK();
/// VQ5280 at firmware 3.18: a 4-20 mA sensor with a reading delay of 10 s, one without, and a thermistor; load-cell
/// byte 2, thermistor delay 150, system calibration 1.25 and -0.5 at 1136 and 1140.
SimSettingsFixture FixtureVQ5280();

} // namespace sim

namespace sim {

/// The long image's own blocks (VQ3740 and JEX5930): the 4-20 mA system calibration at 1136 and 1140, the gauge type
/// and gain at 637 and 639, and the two coefficient tables.
struct SimLongImageBlocks {
    float sysCalMult = 1.25f, sysCalOffset = -0.5f;
    int gaugeType = 2, gaugeGain = 7;
    float coeffA[8] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    float coeffB[8] = {-1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.5f};
    void Write(SimSettingsImage& image) const;
};

/// VQ3740 at firmware 3.35: three strain channels (the second with engineering units on), the long image's blocks,
/// load-cell byte 2, display bytes 0x41, 0x82, 0xC3 at 768-770; bytes it must not read (a tilt block at 1028-1034,
/// thermistor delay 150 at 644, hardware variant 1 at 38, the custom sweep) hold values of their own.
SimSettingsFixture FixtureVQ3740();
/// JEX5930 at firmware 3.6: three acoustic channels, the long image's blocks, gain 40 and enable 0 at 944-945,
/// setting words 111, 222, 333 at 948-959, channel mask 7 at 960, hysteresis resistance 40000 at 962.
SimSettingsFixture FixtureJEX5930();

/// The first-generation single-channel logger's EEPROM and CPU RAM as its settings read sees them, from field values.
struct SimSingleChannelSettings {
    // The calibration block at 432-479 (offsets from 432).
    float polyA = 0.5f, polyB = 0.25f, polyC = 0.125f, linearCal = -0.05f, linearZero = 8000.0f;
    int polyConversion = 0, enableEng = 1;
    float tempCal = 0.1f, tempInitial = 20.0f;
    int enableTemp = 1, unitsType = 2, unitsInput = 3, unitsOutput = 4;
    float unitsOffset = 1.5f;
    int enableUnits = 1;
    int freq1 = 1200, freq2 = 3550; ///< EEPROM 128-131
    int sweepLetter = 1;            ///< EEPROM 142 (1: 'B')
    // The custom sweep at 115-127.
    int halfCycles = 3, sweepFreq1 = 700, sweepFreq2 = 2500, decrement = 5, delay = 60, timeOut = 400, maxCount = 90;
    int thermType = 2;     ///< EEPROM 69
    int radioStatus = 4;   ///< EEPROM 150
    int scheduleCount = 2; ///< EEPROM 303; entries 1:00:00 x 10, then 0:15:30 x 0
    int startYear = 2023, startMonth = 3, startDay = 26, startHour = 1, startMinute = 2, startSecond = 3;
    int stopOnFull = 1, stopped = 0, memFills = 5; ///< EEPROM 268-271
    uint32_t startPointer = 16, endPointer = 400;  ///< CPU RAM 0-3, 4-7
    uint32_t counter8 = 420, counter27 = 500;      ///< CPU RAM 8-11, 27-30
    int intervalIndex = 1;                         ///< CPU RAM 16
    std::string label = "Weir 2", serial = "31705555";
    std::string clock = "39/01/02 03:04:05"; ///< "RT" answer: a year past 2038
    double firmware = 2.10;

    /// Writes the bytes and the answers into a simulated "VQ3170" and registers "TU", "VWU" and the other answers.
    void Apply(SimLogger& logger) const;
};

} // namespace sim
