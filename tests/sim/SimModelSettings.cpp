// The per-model settings fixtures (SimModelSettings.h).

#include "tests/sim/SimModelSettings.h"

namespace sim {

void SimTiltBlock::Write(SimSettingsImage& image) const
{
    image.F32(1028, bitsToVolts).U8(1033, typeA).U8(1034, typeB);
    for (int k = 0; k < 8; ++k)
        image.F32(1040 + 4 * k, coeffA[k]).F32(1088 + 4 * k, coeffB[k]);
}

SimSettingsFixture FixtureVQ3460()
{
    SimSettingsFixture f;
    f.model = "VQ3460";
    f.firmware = 3.25;
    f.maxSensors = 40;
    f.sensors = {SimSensorRecord::VW("Cell 1", 0.5f, 0), SimSensorRecord::VW("Cell 2", 0.75f, 1),
                 SimSensorRecord::Thermistor("Air", 2)};
    f.image.U8(105, 10).U8(512, 3).U8(513, 1).U8(514, 2).U8(515, 0xFF);
    for (int a = 516; a < 552; ++a)
        f.image.U8(a, 9);
    return f;
}

SimSettingsFixture FixtureTilt(const std::string& model)
{
    SimSettingsFixture f;
    f.model = model;
    f.firmware = 3.12;
    f.sensorPages = 1;
    f.maxSensors = 2;
    f.sensors = {SimSensorRecord(12).Label("Tilt A"), SimSensorRecord(12).Label("Tilt B")};
    SimTiltBlock().Write(f.image);
    f.image.U8(768, 0x41).U8(769, 0xC3);
    return f;
}

SimSettingsFixture FixtureVQ3690()
{
    SimSettingsFixture f;
    f.model = "VQ3690";
    f.firmware = 3.5;
    f.sensorPages = 2;
    f.maxSensors = 170;
    f.sensors = {SimSensorRecord(12).U16(53, 77), SimSensorRecord(13).U16(53, 77), SimSensorRecord(14).U16(53, 77),
                 SimSensorRecord(12).U16(53, 78), SimSensorRecord::NullConfig()};
    f.sensorCount = 5; // address 59: the records with the null configuration
    f.image.U8(188, 4).U8(187, 12).U8(189, 255).U8(190, 1).U8(564, 0).F32(574, 12.5f).U16(552, 100).U16(554, 200);
    f.image.U8(808, 0x83);
    SimTiltBlock().Write(f.image);
    return f;
}

SimSettingsFixture FixtureVQ3810()
{
    SimSettingsFixture f;
    f.model = "VQ3810";
    f.firmware = 3.45;
    f.maxSensors = 20;
    f.sensors = {SimSensorRecord::VW("Strut", 0.25f, 0), SimSensorRecord::Thermistor("T1", 1),
                 SimSensorRecord::Thermistor("T2", 2), SimSensorRecord(12).U16(53, 9),
                 SimSensorRecord(13).U16(53, 9)};
    f.image.U8(39, 8).U16(552, 300).U16(554, 400).U8(808, 0x41);
    SimTiltBlock().Write(f.image);
    return f;
}

SimSettingsFixture FixtureVQ3170B()
{
    SimSettingsFixture f;
    f.model = "VQ3170B";
    f.firmware = 3.15;
    f.sensorPages = 1;
    f.maxSensors = 1;
    f.sensors = {SimSensorRecord::VW("Anchor", 0.125f, 0)};
    f.image.U8(105, 3); // a load-cell byte the model does not have
    return f;
}

SimZelkBlock::SimZelkBlock() : alarmTime(SimSeconds2000(2024, 1, 2, 3, 4, 5)) {}

void SimZelkBlock::Write(SimSettingsImage& image) const
{
    image.U8(112, backlight).U8(113, powerDownSel).U8(114, backlightOnSel);
    image.U16(557, trackingNum).U8(559, baseAvgNum).F32(560, rate).U8(576, alarmEnable).U16(580, ledPulseOn);
    image.U16(582, ledPeriod).F32(584, upper).F32(588, baseline).F32(592, lower).U16(596, alarmCount);
    image.F32(598, limitInc).U32(602, alarmTime).F32(606, alarmReading).U8(610, alarmType).U8(611, logNum);
    image.U8(612, logSpare).U8(613, logEntrySize).U16(614, logAddress).F32(616, absMax).F32(620, absMin);
    image.F32(624, axisMax).F32(628, axisMin).U32(632, span).U8(636, graphOptions);
}

SimSettingsFixture FixtureZELK()
{
    SimSettingsFixture f;
    f.model = "ZELKGRAPH";
    f.firmware = 3.10;
    f.sensorPages = 1;
    f.maxSensors = 2;
    f.sensors = {SimSensorRecord(10).Label("Crown").Channel(0), SimSensorRecord(10).Label("Wall").Channel(1)};
    SimZelkBlock().Write(f.image);
    f.image.F32(1028, 0.00025f).U8(105, 2).U8(768, 0x41).U8(769, 0xC3);
    return f;
}

SimSettingsFixture FixtureVQ5280()
{
    SimSettingsFixture f;
    f.model = "VQ5280";
    f.firmware = 3.18;
    f.sensors = {SimSensorRecord(4).Label("Pressure").Channel(0).U8(80, 10), SimSensorRecord(4).Label("Level").Channel(1),
                 SimSensorRecord::Thermistor("Air", 2)};
    f.image.U8(105, 2).U8(644, 150).F32(1136, 1.25f).F32(1140, -0.5f);
    return f;
}

} // namespace sim
