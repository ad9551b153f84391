// The per-model settings fixtures (SimModelSettings.h).

#include "tests/sim/SimModelSettings.h"

namespace sim {

// Fills in settings data with known field values, so that a decoded record can be checked against
// what was written. The fixture functions set the model, firmware and counts, list the sensor
// records and then write single bytes and words into the image at fixed addresses. Groups of
// addresses that belong together are written by block structs, which a fixture calls on its own
// image. Two blocks can cover the same addresses, and then the order of the calls decides what
// stays. The single-channel settings take another path: they put EEPROM, RAM and answers straight
// into a simulated logger.
void SimTiltBlock::Write(SimSettingsImage& image) const
{
    image.F32(1028, bitsToVolts).U8(1033, typeA).U8(1034, typeB);
    // The tables lie at 1040-1071 and 1088-1119, four bytes a coefficient; for k = 7 the floats go
    // to 1068 and 1116. The 16 bytes between the tables are left alone.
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
    // The list ends at 515 with 0xFF, so these 36 bytes are leftovers behind the end mark. A
    // reader that runs past the mark shows up by picking channel 9.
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
    // Five counts the null record too, while 188 below holds 4, so a decoder that takes the wrong
    // count gives a different number of sensors.
    f.sensorCount = 5; // address 59: the records with the null configuration
    f.image.U8(188, 4).U8(187, 12).U8(189, 255).U8(190, 1).U8(564, 0).F32(574, 12.5f).U16(552, 100).U16(554, 200);
    f.image.U8(808, 0x83);
    SimTiltBlock().Write(f.image);
    return f;
}

SimSettingsFixture FixtureVQ3690Bus(double firmware)
{
    SimSettingsFixture f;
    f.model = "VQ3690";
    f.firmware = firmware;
    f.sensorPages = 4;
    f.maxSensors = 170;
    const int tiltLayout = 3; // biaxial with temperature: NodeSensorNum 3
    // Returns the record so that a caller can chain more settings onto it. The three tilt records
    // share address 1234 and differ in kind and label, which makes them one node.
    auto tilt = [&](int kind, const char* label) {
        return SimSensorRecord(kind).Label(label).U16(53, 1234).U8(55, 3).U16(56, tiltLayout).F32(12, 1.5f);
    };
    // Modbus channel: parent kind 20, parent record 9, pressure-less data channel (type 3), encoding 1, index n.
    auto channel = [](const char* label, int index) {
        return SimSensorRecord(19).Label(label).U8(49, 20).U8(50, 9).U8(51, 3).U8(52, 1).U8(53, index);
    };
    f.sensors = {
        tilt(12, "North").EnableEng(1).U8(31, 1).U8(33, 0).F32(16, 0.25f).U8(38, 1).U8(80, 240),
        tilt(13, "East").F32(16, -0.5f),
        tilt(14, ""),
        SimSensorRecord(17).U16(49, 5).F32(86, 1.5f),
        SimSensorRecord(18).U8(49, 7).U8(51, 2).U16(52, 6).U8(54, 3).EnableEng(1).U8(31, 0).U8(33, 1).U8(38, 1),
        SimSensorRecord(19).U8(49, 18).U8(50, 4).U8(51, 2).U8(52, 1).U8(53, 1),
        SimSensorRecord(20).U8(49, 12).U8(50, 4).U16(51, 100).U8(53, 4).U8(54, 2).U8(55, 6).U8(56, 3).U8(
            57, 50), // time code 50: 0.5 s
        channel("Flow", 1),
        channel("Level", 2),
        channel("", 3),
        SimSensorRecord(19).U8(49, 20).U8(50, 9), // fillers: encoding 0, no channel
        SimSensorRecord(19).U8(49, 20).U8(50, 9),
    };
    // Equals the length of the list above, the two fillers included; change both together.
    f.sensorCount = 12;
    f.image.U8(188, 10).U8(187, 0).U8(564, 30).F32(574, 2.25f);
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
                 SimSensorRecord::Thermistor("T2", 2), SimSensorRecord(12).U16(53, 9), SimSensorRecord(13).U16(53, 9)};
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
    // Widths and addresses must agree: from 580 to 636 the fields follow each other without a gap.
    // For example, alarmCount takes 596-597 and limitInc starts at 598, so a wider write would
    // spoil its neighbour.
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
    // Only the converter factor is written at 1028, not the whole tilt block, so this fixture sets
    // no type codes or coefficients.
    f.image.F32(1028, 0.00025f).U8(105, 2).U8(768, 0x41).U8(769, 0xC3);
    return f;
}

SimSettingsFixture FixtureVQ5280()
{
    SimSettingsFixture f;
    f.model = "VQ5280";
    f.firmware = 3.18;
    // Byte 80 is set on the first sensor only, so a test can tell a record with a reading delay
    // from one without.
    f.sensors = {SimSensorRecord(4).Label("Pressure").Channel(0).U8(80, 10),
                 SimSensorRecord(4).Label("Level").Channel(1), SimSensorRecord::Thermistor("Air", 2)};
    f.image.U8(105, 2).U8(644, 150).F32(1136, 1.25f).F32(1140, -0.5f);
    return f;
}

} // namespace sim

namespace sim {

void SimLongImageBlocks::Write(SimSettingsImage& image) const
{
    // The coefficient tables below use the same addresses as those of SimTiltBlock, so the block
    // written last supplies them.
    image.F32(1136, sysCalMult).F32(1140, sysCalOffset).U8(637, gaugeType).U8(639, gaugeGain);
    for (int k = 0; k < 8; ++k)
        image.F32(1040 + 4 * k, coeffA[k]).F32(1088 + 4 * k, coeffB[k]);
}

SimSettingsFixture FixtureVQ3740()
{
    SimSettingsFixture f;
    f.model = "VQ3740";
    f.firmware = 3.35;
    f.maxSensors = 18;
    f.sensors = {SimSensorRecord(15).Label("SG 1").Channel(0),
                 SimSensorRecord(15).Label("SG 2").Channel(1).EnableEng(1),
                 SimSensorRecord(15).Label("SG 3").Channel(2)};
    // Must come before the long image's blocks, which then replace both coefficient tables: 1040
    // ends up as 1.0, not 0.0. Of the tilt block only 1028, 1033 and 1034 remain.
    SimTiltBlock().Write(f.image);
    SimLongImageBlocks().Write(f.image);
    f.image.U8(105, 2).U8(644, 150).U8(38, 1).U8(768, 0x41).U8(769, 0x82).U8(770, 0xC3);
    return f;
}

SimSettingsFixture FixtureJEX5930()
{
    SimSettingsFixture f;
    f.model = "JEX5930";
    f.firmware = 3.6;
    f.maxSensors = 32;
    f.sensors = {SimSensorRecord(24).Label("Hydro 1").Channel(0), SimSensorRecord(24).Label("Hydro 2").Channel(1),
                 SimSensorRecord(24).Label("Hydro 3").Channel(2)};
    SimLongImageBlocks().Write(f.image);
    f.image.U8(944, 40).U8(945, 0).U32(948, 111).U32(952, 222).U32(956, 333).U16(960, 7).U32(962, 40000);
    f.image.U8(768, 0x42).U8(769, 0x43).U8(770, 0x44);
    return f;
}

void SimSingleChannelSettings::Apply(SimLogger& logger) const
{
    logger.SetModel("VQ3170");
    logger.SetFirmware(firmware);
    SimSettingsImage e; // EEPROM from address 16, erased
    e.F32(432, polyA).F32(436, polyB).F32(440, polyC).F32(444, linearCal).F32(448, linearZero);
    e.U8(452, polyConversion).U8(453, enableEng).F32(454, tempCal).F32(458, tempInitial).U8(462, enableTemp);
    e.U8(463, unitsType).U8(464, unitsInput).U8(465, unitsOutput).F32(466, unitsOffset).U8(470, enableUnits);
    e.U16(128, freq1).U16(130, freq2).U8(142, sweepLetter);
    e.U8(115, halfCycles).U16(116, sweepFreq1).U16(118, sweepFreq2).U16(120, decrement).U16(122, delay);
    e.U16(124, timeOut).U16(126, maxCount);
    e.U8(69, thermType).U8(150, radioStatus);
    // An entry takes five bytes: hours, minutes, seconds and a two-byte repeat count. The two
    // entries are fixed, so a larger scheduleCount announces entries that are not written here.
    e.U8(303, scheduleCount).U8(304, 1).U8(305, 0).U8(306, 0).U16(307, 10);
    e.U8(309, 0).U8(310, 15).U8(311, 30).U16(312, 0);
    // The year is stored as its distance from 2000 in one byte, so 2023 becomes 23; startYear must
    // not lie before 2000.
    e.U8(256, startYear - 2000).U8(257, startMonth).U8(258, startDay).U8(259, startHour).U8(260, startMinute);
    e.U8(261, startSecond);
    e.U8(268, stopOnFull).U8(269, stopped).U16(270, memFills);
    // Stores the whole image at once, so addresses in its range that were not set above are
    // overwritten as well.
    logger.SetBytes(SimMemory::Eeprom, SimSettingsImage::kBase, e.bytes);

    // 31 bytes reach exactly to address 30, the last byte of counter27.
    std::string ram(31, '\0');
    // Writes four bytes, lowest first: 400 (0x190) becomes 0x90, 0x01, 0, 0. The string does not
    // grow, so at + 3 must stay below 31.
    const auto put = [&ram](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            ram[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, startPointer);
    put(4, endPointer);
    put(8, counter8);
    put(27, counter27);
    ram[16] = static_cast<char>(intervalIndex);
    logger.SetBytes(SimMemory::Ram, 0, ram);

    logger.SetSerialNumber(serial);
    logger.SetAnswer("L", label);
    logger.SetClockText(clock);
    RegisterSettingsCommands(logger, SimRadioAnswers());
}

} // namespace sim
