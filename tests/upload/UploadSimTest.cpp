// The settings write against the simulated logger through the real serial code: the command sequence of the
// steps, the faults in the middle of a step (the result, the logger left running and asleep, the record as
// written), and round trips read back by the VQ3520 reader.

#include <cstring>
#include <mutex>

#include "logger/upload/UploadRun.h"
#include "tests/upload/UploadTestSupport.h"

using uploadtest::UploadTest;

namespace {

// Exercises the settings write end to end: a test connects a simulated VQ3520, edits the desired
// record or the desired sensor and interval lists, runs the write for a mask of steps, and
// compares the outcome. The outcome is read from four places: the command lines the simulator
// received, its EEPROM and flash bytes, the statuses posted to the window, and the current record.
// ConnectVQ3520 has to run first, because it fills the lists, registers the commands and then
// empties the recorded lines and statuses. Refusals are registered after it, and fixture values
// are set before it.
float FloatAt(const std::string& bytes, size_t at)
{
    // Copies the bytes instead of casting the pointer, since a string's buffer carries no promise
    // of float alignment. The caller must pass a string with at least four bytes from the given
    // offset on.
    float f = 0.0f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

// Commands without the EEPROM reads and writes (the step structure).
std::vector<std::string> Structure(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, so this is a prefix test. Page commands
    // such as CPB and WBB stay in the result; an address in a WE line never matters here.
    for (const std::string& l : lines)
        if (l.rfind("WE ", 0) != 0 && l.rfind("RE ", 0) != 0 && l.rfind("RT", 0) != 0)
            out.push_back(l);
    return out;
}

} // namespace

TEST_F(UploadTest, EmptyMask_WakesAndSleepsOnly)
{
    ConnectVQ3520();
    // Starts from a known 0, so that the last check shows an upload without steps leaves the flag
    // alone. The next test, which does write settings, expects 1.
    logger.m_CurrentRecord.m_CacheStale = 0;
    EXPECT_EQ(1, Upload(0));
    sim.WaitForCommand("# 0", 5000);
    // The whole list is compared, so a stray stop, restart or EEPROM access on an empty mask fails
    // the test.
    const std::vector<std::string> expected = {"#", "#", "# 20", "# 0"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(logger.m_CurrentRecord.m_CacheStale, 0);
}

TEST_F(UploadTest, CustomUnitsAndClock_StopOnceThenEraseAndRestart)
{
    ConnectVQ3520();
    desired.m_CustomUnits.m_Label = L"kPa";
    desired.m_CustomUnits.m_Factor = 2.5f;
    desired.m_tClockToSet = CTime(2025, 6, 7, 8, 9, 10);
    // The mask holds no UPLOAD_ERASE_RESTART, yet the memory is cleared once and logging
    // restarted.
    EXPECT_EQ(1, Upload(UPLOAD_CUSTOM_UNITS | UPLOAD_CLOCK));
    sim.WaitForCommand("# 0", 5000);
    EXPECT_EQ(Count("STPL"), 2); // once in the custom-units step, once in the memory clear
    EXPECT_EQ(state->Cleans(), 1);
    EXPECT_EQ(state->RestartCommand(), "RL 6");
    EXPECT_TRUE(state->Logging());
    // The length is given because a string built from the literal alone would end before the zero
    // byte. The wide label is stored with one byte a character, followed by its terminator.
    EXPECT_EQ(Eeprom(278, 4), std::string("kPa\0", 4));
    // The factor fills 274 to 277, directly in front of the label at 278.
    EXPECT_FLOAT_EQ(FloatAt(Eeprom(274, 4), 0), 2.5f);
    EXPECT_EQ(sim.ClockText(), "25/06/07 08:09:10");
    // Two posts, matching the two steps in the mask.
    EXPECT_EQ(wnd.Status(STATUS_UPDATE, STEP_DONE), 2);
    EXPECT_EQ(logger.m_CurrentRecord.m_CacheStale, 1);
    // The settings stamp at 838 is a recent time, not the erased bytes.
    EXPECT_NE(Eeprom(838, 4), std::string(4, '\xFF'));
}

TEST_F(UploadTest, StepsRunInTheirFixedOrder)
{
    ConnectVQ3520();
    desired.m_tClockToSet = CTime(2025, 1, 2, 3, 4, 5);
    desired.m_IntervalCommand = L"INTW 1 0:10:0 0";
    desired.StopOnMemFull = 1;
    desired.SysCal420mAmult = 1.5f;
    // The bits are listed in another order than the steps run in; the order comes from the upload,
    // not from the mask.
    EXPECT_EQ(1, Upload(UPLOAD_STOP_ON_FULL | UPLOAD_SINGLE_INTERVAL | UPLOAD_CLOCK | UPLOAD_420_CAL |
                        UPLOAD_BATTERY_CAL | UPLOAD_ERASE_RESTART));
    sim.WaitForCommand("# 0", 5000);
    const std::vector<std::string> s = Structure(Lines());
    const std::vector<std::string> head(s.begin(), s.begin() + 7);
    // The battery calibration (BI 5) goes out while logging still runs, and the clock is set only
    // after the stop. The EEPROM writes of the other steps do not show here, because Structure
    // drops the WE lines.
    const std::vector<std::string> expected = {"#", "#", "# 20", "PSW QL753", "BI 5", "STPL", "WT 2025/01/02 03:04:05"};
    EXPECT_EQ(head, expected);
    // Gives the index of a line, or the list's size if it was not sent. The size is not less than
    // any index, so a missing clock line fails the first comparison and a missing interval line
    // the second.
    auto pos = [&](const std::string& l) { return std::find(s.begin(), s.end(), l) - s.begin(); };
    EXPECT_LT(pos("WT 2025/01/02 03:04:05"), pos("INTW 1 0:10:0 0"));
    EXPECT_LT(pos("INTW 1 0:10:0 0"), pos("CLEAN"));
    EXPECT_EQ(s.back(), "# 0");
    EXPECT_EQ(state->Interval(1), "0:10:0 0");
    EXPECT_FLOAT_EQ(FloatAt(Eeprom(1136, 4), 0), 1.5f);
}

TEST_F(UploadTest, RefusedBatteryCalibration_FailsTheUpload)
{
    ConnectVQ3520();
    // The prefix is the full command, so the refusal hits the calibration line that the step
    // sends.
    Refuse("BI", "BI 5");
    EXPECT_EQ(0, Upload(UPLOAD_BATTERY_CAL));
    EXPECT_EQ(wnd.Status(STATUS_UPDATE, STEP_FAILED), 1);
}

TEST_F(UploadTest, HalfWritten420Calibration_FailsAndKeepsTheRecordAsWritten)
{
    ConnectVQ3520();
    Refuse("WE", "WE 474"); // the offset at 1140
    // The multiplier goes to 1136 and is accepted; the offset at 1140 is the write that fails.
    desired.SysCal420mAmult = 1.25f;
    desired.SysCal420mAoffset = 0.5f;
    // A value unlike the desired 0.5, so that a record updated before the logger had accepted the
    // offset would be noticed.
    logger.m_CurrentRecord.SysCal420mAoffset = 9.0f;
    EXPECT_EQ(0, Upload(UPLOAD_420_CAL));
    // The current record follows the logger field by field: the accepted multiplier is taken over
    // even though the step as a whole fails.
    EXPECT_FLOAT_EQ(logger.m_CurrentRecord.SysCal420mAmult, 1.25f);
    EXPECT_FLOAT_EQ(logger.m_CurrentRecord.SysCal420mAoffset, 9.0f);
}

TEST_F(UploadTest, RefusedStamp_RestartsLoggingWithoutErasingAndSleeps)
{
    ConnectVQ3520();
    // The stamp belongs to the end of the clock change, when logging has already been stopped. The
    // failure therefore has to undo the stop without going on to the erase.
    Refuse("WE", "WE 346"); // 838
    desired.m_tClockToSet = CTime(2025, 1, 2, 3, 4, 5);
    EXPECT_EQ(0, Upload(UPLOAD_CLOCK));
    sim.WaitForCommand("# 0", 5000);
    // The abort code is posted under the sensors status, although the mask asks only for the
    // clock.
    EXPECT_EQ(wnd.Status(STATUS_SENSORS_WRITTEN, UPLOAD_ABORT_STAMP), 1);
    EXPECT_EQ(state->Cleans(), 0);
    EXPECT_TRUE(state->Logging());
    EXPECT_EQ(Lines().back(), "# 0");
}

TEST_F(UploadTest, IntervalOnAnAppendUpload_FailsWithoutStoppingLogging)
{
    ConnectVQ3520();
    // With 0 the existing records are to be kept and appended to. An interval change does not fit
    // that, so the step fails before it sends a stop or an INTW line, and logging is never
    // interrupted.
    logger.m_bRestartLogging = 0;
    desired.m_IntervalCommand = L"INTW 1 0:10:0 0";
    EXPECT_EQ(0, Upload(UPLOAD_SINGLE_INTERVAL));
    sim.WaitForCommand("# 0", 5000);
    EXPECT_EQ(Count("STPL"), 0);
    EXPECT_EQ(Count("INTW"), 0);
    EXPECT_EQ(state->Cleans(), 0);
    EXPECT_EQ(wnd.Status(STATUS_INTERVAL_WRITTEN, STEP_FAILED), 1);
}

TEST_F(UploadTest, RefusedStopInTheIntervalStep_AbortsAndSleeps)
{
    ConnectVQ3520();
    Refuse("STPL", "STPL");
    desired.m_IntervalCommand = L"INTW 1 0:10:0 0";
    // UPLOAD_STOP_ON_FULL gives the upload one more EEPROM write to make, so the test can tell an
    // abort of the whole upload from a failure of the interval step alone.
    EXPECT_EQ(0, Upload(UPLOAD_SINGLE_INTERVAL | UPLOAD_ERASE_RESTART | UPLOAD_STOP_ON_FULL));
    sim.WaitForCommand("# 0", 5000);
    // A refused stop is reported with its own abort code in place of STEP_FAILED.
    EXPECT_EQ(wnd.Status(STATUS_INTERVAL_WRITTEN, UPLOAD_ABORT_STPL), 1);
    EXPECT_EQ(Count("WE 10C"), 0); // later steps skipped
    EXPECT_EQ(Lines().back(), "# 0");
}

TEST_F(UploadTest, MultiIntervalSchedule_CommandsWithoutLeadingZeros)
{
    ConnectVQ3520();
    // Hours, minutes, seconds and iterations. The first row, {0, 10, 0, 6}, has to arrive as
    // "0:10:0 6": the zeros stay single digits and are not padded to "00".
    const int rows[3][4] = {{0, 10, 0, 6}, {1, 0, 0, 0}, {0, 0, 30, 2}};
    for (int i = 0; i < 3; ++i) {
        CIntervalEntry& e = logger.m_DesiredIntervals[i];
        e.IntervalStructH = static_cast<signed char>(rows[i][0]);
        e.IntervalStructM = static_cast<signed char>(rows[i][1]);
        e.IntervalStructS = static_cast<signed char>(rows[i][2]);
        e.IntervalStructIter = static_cast<DWORD>(rows[i][3]);
    }
    // The count says how many entries of the desired list are sent. Entry 0 of the list becomes
    // interval 1 in the logger.
    desired.IntervalNumMulti = 3;
    EXPECT_EQ(1, Upload(UPLOAD_MULTI_INTERVAL | UPLOAD_ERASE_RESTART));
    EXPECT_EQ(state->Interval(1), "0:10:0 6");
    EXPECT_EQ(state->Interval(2), "1:0:0 0");
    EXPECT_EQ(state->Interval(3), "0:0:30 2");
    EXPECT_EQ(state->IntervalCount(), 3);
    EXPECT_EQ(wnd.Status(STATUS_INTERVAL_WRITTEN, STEP_DONE), 1);
}

TEST_F(UploadTest, MiscSettings_EveryBitWrittenAndTheLabelClamped)
{
    ConnectVQ3520();
    desired.m_MiscChangeMask = MISC_LABEL | MISC_TEST_FOR_VW;
    // The label field is 32 bytes, 192 to 223. Of the 40 characters the "A" and 31 of the "x" fit,
    // and the remaining 8 must be dropped.
    desired.LoggerLabel = CString(L"A") + CString(L'x', 39); // 40 characters
    desired.TestForVWbeforeReading = 1;
    // Taken before the upload, so that the bytes behind the label can be compared with themselves
    // afterwards.
    const std::string after = Eeprom(224, 4);
    EXPECT_EQ(1, Upload(UPLOAD_MISC));
    EXPECT_EQ(Eeprom(192, 32), "A" + std::string(31, 'x'));
    EXPECT_EQ(Eeprom(224, 4), after);                  // nothing past the field
    EXPECT_EQ(Eeprom(283, 1), std::string(1, '\x01')); // the second bit is written too
    EXPECT_EQ(wnd.Status(STATUS_LABEL_WRITTEN, STEP_DONE), 1);
    EXPECT_EQ(wnd.Status(STATUS_TEST_FOR_VW_WRITTEN, STEP_DONE), 1);
    ASSERT_EQ(1, ReadBack());
    // A label that fills its field leaves no room for a terminator; the reader has to stop at 32
    // characters by itself.
    EXPECT_EQ(logger.m_CurrentRecord.LoggerLabel, CString(L"A") + CString(L'x', 31));
}

TEST_F(UploadTest, MiscSettings_ARefusedBitFailsTheWriteAndStopsThere)
{
    ConnectVQ3520();
    Refuse("WE", "WE C0"); // 192: the label
    desired.m_MiscChangeMask = MISC_LABEL | MISC_TEST_FOR_VW;
    desired.LoggerLabel = L"Dam crest";
    desired.TestForVWbeforeReading = 1;
    // Within the misc step the first refusal ends the writes, so a later bit is not attempted. The
    // status names the setting that was refused.
    EXPECT_EQ(0, Upload(UPLOAD_MISC));
    EXPECT_EQ(wnd.Status(STATUS_LABEL_WRITTEN, STEP_FAILED), 1);
    EXPECT_EQ(Count("WE 11B"), 0); // 283 is not tried after the refusal
}

TEST_F(UploadTest, SensorModeRefused_RecordKeepsTheOldValue)
{
    ConnectVQ3520();
    Refuse("WE", "WE 345"); // 837
    // Set explicitly so that the old value differs from the desired 1 whatever the fixture loaded.
    logger.m_CurrentRecord.SensorMode = 0;
    desired.m_MiscChangeMask = MISC_SENSOR_MODE;
    desired.SensorMode = 1;
    EXPECT_EQ(0, Upload(UPLOAD_MISC));
    EXPECT_EQ(wnd.Status(STATUS_SENSOR_MODE_WRITTEN, STEP_FAILED), 1);
    EXPECT_EQ(logger.m_CurrentRecord.SensorMode, 0);
}

TEST_F(UploadTest, SensorPages_RoundTripThroughTheReader)
{
    // Must come before ConnectVQ3520, which applies the fixture to the simulator and reads it into
    // the logger.
    fixture.image.U32(76, 41); // the logger's count of sensor-set changes
    ConnectVQ3520();
    ASSERT_EQ(logger.m_CurrentRecord.SensorUpdateNum, 41);
    ASSERT_EQ(logger.m_DesiredSensors.GetSize(), 3);
    logger.m_DesiredSensors[0]->SensorLabel = L"Renamed";
    logger.m_DesiredSensors[0]->m_Calibration.LinearCal = 0.5f;
    logger.m_DesiredSensors[1]->SensorLabel = L"A very long label over sixteen";
    // Copied after sensor 0 was edited, so the new record shares its sweep and its linear factor
    // 0.5; only the label and zero are changed below. The test does not delete it once it is in
    // the list.
    CSensorRecord* added = new CSensorRecord(*logger.m_DesiredSensors[0]);
    added->SensorLabel = L"P4";
    added->m_Calibration.LinearZero = 1234.5f;
    logger.m_DesiredSensors.Add(added);
    // The count in the current record is raised by hand along with the list.
    logger.m_CurrentRecord.SensorNum = 4;
    logger.m_bRestartLogging = 1;
    EXPECT_EQ(1, Upload(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART));
    sim.WaitForCommand("# 0", 5000);
    EXPECT_EQ(wnd.Status(STATUS_SENSORS_WRITTEN, STEP_DONE), 1);
    EXPECT_EQ(state->Cleans(), 1);
    // Three records a page: page 0 full and stored, page 1 loaded, its one record stored.
    EXPECT_EQ(Count("CPB 0 2"), 1);
    EXPECT_EQ(Count("CBP 2 0"), 1);
    EXPECT_EQ(Count("CPB 1 2"), 1);
    EXPECT_EQ(Count("CBP 2 1"), 1);

    ASSERT_EQ(1, ReadBack());
    ASSERT_EQ(logger.m_CurrentSensors.GetSize(), 4);
    EXPECT_EQ(logger.m_CurrentSensors[0]->SensorLabel, L"Renamed");
    EXPECT_FLOAT_EQ(logger.m_CurrentSensors[0]->m_Calibration.LinearCal, 0.5f);
    // The label field of a sensor record holds 16 bytes, so the text is cut in the middle of
    // "label".
    EXPECT_EQ(logger.m_CurrentSensors[1]->SensorLabel, L"A very long labe");
    // The fixture's own factor: renaming a sensor must not disturb its calibration.
    EXPECT_FLOAT_EQ(logger.m_CurrentSensors[1]->m_Calibration.LinearCal, -0.25f);
    EXPECT_EQ(logger.m_CurrentSensors[2]->SensorType, SENSOR_THERMISTOR);
    EXPECT_EQ(logger.m_CurrentSensors[3]->SensorLabel, L"P4");
    EXPECT_FLOAT_EQ(logger.m_CurrentSensors[3]->m_Calibration.LinearZero, 1234.5f);
    // The added sensor has the sweep it was copied with, which shows that the fourth record, alone
    // on page 1, is written as fully as those on page 0.
    EXPECT_EQ(logger.m_CurrentSensors[3]->m_CurrentSweep.vwFreq1, logger.m_CurrentSensors[0]->m_CurrentSweep.vwFreq1);
    EXPECT_NE(Eeprom(833, 4), std::string(4, '\xFF')); // the change stamp
    // The counter the reader loaded, one up.
    EXPECT_EQ(Eeprom(76, 4), std::string("\x2A\0\0\0", 4));
    // 4C is 76 in hex. One matching line means the counter was raised once for the upload, not
    // once per sensor or per page.
    EXPECT_EQ(Count("WE 4C 2A"), 1);
    EXPECT_EQ(logger.m_CurrentRecord.SensorUpdateNum, 42);
}

TEST_F(UploadTest, SensorRecordBytes_ZeroedBetweenRecordsAndTypeNotOverwritten)
{
    ConnectVQ3520();
    // Exactly 16 characters, to fill the label field. If the record buffer were reused without
    // zeroing, "DEFGHIJKLMNOP" would be left behind "abc" in the next record.
    logger.m_DesiredSensors[0]->SensorLabel = L"ABCDEFGHIJKLMNOP";
    // The time-out has a single byte at offset 60, with the sensor type right behind it at 61. A
    // two-byte write of 0x01F4 would put 1 over the type.
    logger.m_DesiredSensors[0]->m_CurrentSweep.TimeOut = 0x1F4; // 500: high byte 1
    logger.m_DesiredSensors[1]->SensorLabel = L"abc";
    logger.m_bRestartLogging = 0;
    EXPECT_EQ(1, Upload(UPLOAD_SENSOR_PAGES));
    EXPECT_EQ(state->Cleans(), 0); // no erase without the user's agreement
    const std::string page = sim.GetBytes(sim::SimMemory::Flash, 0, sim::kPageSize);
    // Records start 8 bytes into the page and are 96 bytes long, so the second one begins at 104.
    const size_t r0 = 8, r1 = 8 + 96;
    EXPECT_EQ(page.substr(r0 + 64, 16), "ABCDEFGHIJKLMNOP");
    // The cast is needed where char is signed: 0xF4 would otherwise compare as -12.
    EXPECT_EQ(static_cast<uint8_t>(page[r0 + 60]), 0xF4);
    EXPECT_EQ(static_cast<uint8_t>(page[r0 + 61]), SENSOR_VW);
    EXPECT_EQ(page.substr(r1 + 64, 16), std::string("abc") + std::string(13, '\0'));
}

TEST_F(UploadTest, RefusedBufferWrite_NoStampNoEraseLoggingRestarted)
{
    ConnectVQ3520();
    Refuse("WBB", "WBB");
    // The erase has been agreed to, which makes the zero clean count below meaningful: the failed
    // page write is what holds it back.
    logger.m_bRestartLogging = 1;
    EXPECT_EQ(0, Upload(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART));
    sim.WaitForCommand("# 0", 5000);
    EXPECT_EQ(wnd.Status(STATUS_SENSORS_WRITTEN, STEP_FAILED), 1);
    EXPECT_EQ(Count("WE 341"), 0); // 833: not stamped as changed
    EXPECT_EQ(Count("WE 346"), 0); // 838: no settings stamp on its account
    EXPECT_EQ(state->Cleans(), 0);
    EXPECT_TRUE(state->Logging());
    EXPECT_EQ(Lines().back(), "# 0");
}

TEST_F(UploadTest, CustomSweep_BlockBytesThenTheKavexRead)
{
    ConnectVQ3520();
    desired.m_Sweep = CSweepRecord('U', 1200, 3550, 9, 2, 75, 100, 500);
    EXPECT_EQ(1, Upload(UPLOAD_CUSTOM_SWEEP));
    // Low byte first: 2, 1200 (B0 04), 3550 (DE 0D), 9, 75, 500 (F4 01), 100. The last two stand
    // in the opposite order to the constructor's arguments, and the letter is not part of the
    // block. The length is explicit because of the zero bytes.
    const std::string expected("\x02\xB0\x04\xDE\x0D\x09\x00\x4B\x00\xF4\x01\x64\x00", 13);
    EXPECT_EQ(Eeprom(115, 13), expected);
    EXPECT_EQ(Count("AT EE"), 1);
    EXPECT_EQ(Count("AT KY"), 1);
    EXPECT_EQ(wnd.Status(STATUS_SWEEP_WRITTEN, STEP_DONE), 1);
    // The sweep step also talks to the radio, so a radio status is posted although UPLOAD_RADIO is
    // not in the mask.
    EXPECT_EQ(wnd.Status(STATUS_RADIO_WRITTEN, STEP_DONE), 1);
    EXPECT_EQ(logger.m_CurrentRecord.m_Sweep.vwFreq2, 3550);
}

TEST_F(UploadTest, HubRadioWithoutCommandMode_SendsNoATLines)
{
    ConnectVQ3520();
    desired.m_Radio.RadioOperationCode = 13;
    desired.m_Radio.NetworkID = 0x1234;
    EXPECT_EQ(0, Upload(UPLOAD_RADIO));
    for (const std::string& l : Lines())
        EXPECT_NE(l.rfind("AT", 0), 0u) << l;
    // The outcome is handed back in the caller's own record: 2 here, 1 after the successful radio
    // write in the next test.
    EXPECT_EQ(desired.m_Radio.m_nOperationResult, 2);
    EXPECT_EQ(wnd.Status(STATUS_RADIO_WRITTEN, STEP_FAILED), 1);
}

TEST_F(UploadTest, RadioMode_ScanTimesAdjustedAndModuleInitialised)
{
    ConnectVQ3520();
    logger.m_CurrentRecord.m_Radio.xBeeEnabled = 0;
    logger.m_CurrentRecord.m_Radio.xBeeModuleDetected = 1;
    logger.m_CurrentRecord.ScanTimeMin = 5000;
    logger.m_CurrentRecord.ScanTimeWarning = 150000;
    // Copied after the current record has been prepared, so the two radios differ only in the
    // fields set below.
    desired.m_Radio = logger.m_CurrentRecord.m_Radio;
    desired.m_Radio.RadioOperationCode = 6;
    desired.m_Radio.xBeeEnabled = 1;
    desired.m_Radio.ModuleType = 24;
    EXPECT_EQ(1, Upload(UPLOAD_RADIO));
    EXPECT_EQ(Count("XBEE 1 1"), 1);
    EXPECT_EQ(Count("XINIT 2400 24 115200"), 1);
    // Turning the radio on raises the minimum from 5000 to 125000, while the warning time of
    // 150000 is left as it was.
    EXPECT_EQ(logger.m_CurrentRecord.ScanTimeMin, 125000u);
    EXPECT_EQ(logger.m_CurrentRecord.ScanTimeWarning, 150000u);
    EXPECT_EQ(desired.m_Radio.m_nOperationResult, 1);
}

TEST_F(UploadTest, BusWriter_ModbusNodeFillersAndRecordCount)
{
    ConnectVQ3520();
    // Changed after the connection, which sets the type to VQ3520 and reads the settings as that
    // model. From here on the upload takes the path for bus sensors.
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3690;
    logger.m_CurrentRecord.Firmware = 3.6f;
    logger.m_CurrentRecord.SensorNumIPI = 5;
    CSensorRecord* node = new CSensorRecord();
    node->SensorType = SENSOR_MODBUS;
    // The node announces four channels, and the loop below adds the same number of children behind
    // it.
    node->NodeSensorNum = 4;
    node->ModBusDataType = 2;
    node->ModBusTimeout = 61.0f;
    logger.m_DesiredBusSensors.Add(node);
    for (int i = 0; i < 4; ++i) {
        CSensorRecord* child = new CSensorRecord();
        child->SensorType = SENSOR_BUS_CUSTOM;
        child->CustomSensorParentType = SENSOR_MODBUS;
        logger.m_DesiredBusSensors.Add(child);
    }
    logger.m_bRestartLogging = 0;
    EXPECT_EQ(1, Upload(UPLOAD_SENSOR_PAGES));
    // Node, two children, two fillers, two children: seven records, three a page.
    EXPECT_EQ(logger.m_CurrentRecord.SensorNUMInclNullConf, 7);
    EXPECT_EQ(logger.BusRecordCount(), 7);
    EXPECT_EQ(Count("WBB 2"), 7);
    // The seven records less the node itself.
    EXPECT_EQ(node->ModBusConfigBlocksNum, 6);
    std::string kinds, positions;
    for (int k = 0; k < 7; ++k) {
        // Three records a page: for k = 5 this is page 1, slot 2, at offset 8 + 2 * 96 = 200.
        const std::string rec = sim.GetBytes(sim::SimMemory::Flash, (k / 3) * sim::kPageSize + 8 + (k % 3) * 96, 96);
        kinds += std::to_string(static_cast<uint8_t>(rec[61])) + " ";
        positions += std::to_string(static_cast<uint8_t>(rec[39])) + " ";
        if (k == 0) {
            EXPECT_EQ(static_cast<uint8_t>(rec[57]), 249); // 61 s stays the longest time-out, not 1 s
        }
    }
    EXPECT_EQ(kinds, "20 19 19 19 19 19 19 ");
    // The fillers repeat position 2 of the child before them, and the count goes on with 3 at the
    // next real child.
    EXPECT_EQ(positions, "0 1 2 2 2 3 4 ");
    // The count stored at 59 includes the fillers, so it is 7 and not the 5 entries of the desired
    // list.
    EXPECT_EQ(static_cast<uint8_t>(Eeprom(59, 1)[0]), 7);
    EXPECT_EQ(static_cast<uint8_t>(Eeprom(188, 1)[0]), 5);
}

TEST_F(UploadTest, SingleChannel_ClockAndSensorThenClearMemory)
{
    ConnectVQ3520();
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    ASSERT_GE(logger.m_DesiredSensors.GetSize(), 3);
    CSensorRecord& vw = *logger.m_DesiredSensors[0];
    vw.m_SweepCommand = L"VW C";
    vw.m_SweepLetter = 'C';
    vw.m_Calibration.PolyConversion = 0;
    vw.m_Calibration.LinearCal = 0.75f;
    logger.m_DesiredSensors[1]->ThermType = 3;
    // An empty handler makes the simulator accept the sweep command without doing anything for it.
    sim.RegisterCommand("VW", [](sim::SimLogger&, const sim::SimCommand&, sim::SimReply&) {});
    desired.m_tClockToSet = CTime(2025, 3, 4, 5, 6, 7);
    // Calls the single-channel write directly, since the Upload helper goes through
    // UploadSettings. The posted statuses therefore have to be delivered by hand before they are
    // counted.
    EXPECT_EQ(1, logger.UploadSettingsSingleChannel(&desired, 0x200 | 0x100000));
    Deliver();
    EXPECT_EQ(Count("STPL"), 2); // stopped once, then the memory clear
    EXPECT_EQ(state->Cleans(), 1);
    // With PolyConversion at 0 the linear factor is the one in use; it is stored at 444.
    EXPECT_FLOAT_EQ(FloatAt(Eeprom(444, 4), 0), 0.75f);
    EXPECT_EQ(Eeprom(111, 2), std::string("\xBC\x02", 2)); // 700 for "VW C"
    EXPECT_EQ(Eeprom(142, 1), "C");
    EXPECT_EQ(Count("WE 45 3"), 1);
    EXPECT_EQ(wnd.Status(STATUS_SENSORS_WRITTEN, STEP_DONE), 1);
}

namespace {

// The display-format byte of a sensor record by the logger's firmware: a logger that reports 3.03 is below 3.03 (the
// single-precision version widened to double) and gets the older packing.
struct FormatCase {
    const char* name;
    double firmware;
    int digits, mode;
    // Below 3.04 the byte is mode * 32 + digits, from 3.04 on mode * 64 + digits. Digits 3 with
    // mode 2 gives 2 * 32 + 3 = 67 in the older packing and 2 * 64 + 3 = 131 in the newer one.
    int byte;
};

const FormatCase kFormatCases[] = {
    {"At303_Digits2Mode1", 3.03, 2, 1, 0x22},
    {"At303_Digits3Mode2", 3.03, 3, 2, 67},
    {"At304_Digits2Mode1", 3.04, 2, 1, 0x42},
    {"At304_Digits3Mode2", 3.04, 3, 2, 131},
};

// Adds only the parameter interface, because UploadTest already derives from the gtest base class.
class UploadDisplayFormatTest : public UploadTest, public ::testing::WithParamInterface<FormatCase> {};

} // namespace

TEST_P(UploadDisplayFormatTest, SensorPages_ByteByFirmware_ReadBackTheSame)
{
    const FormatCase& c = GetParam();
    // Has to be set before the connection, which passes the fixture to the simulator.
    fixture.firmware = c.firmware;
    ConnectVQ3520();
    CSensorRecord& s = *logger.m_DesiredSensors[0];
    s.m_LoggerDisplayDigits = c.digits;
    s.m_LoggerDisplayMode = c.mode;
    logger.m_bRestartLogging = 0;
    ASSERT_EQ(1, Upload(UPLOAD_SENSOR_PAGES));
    // The upload also stores the packed byte in the desired sensor itself.
    EXPECT_EQ(s.DisplayFormat, c.byte);
    const std::string first = sim.GetBytes(sim::SimMemory::Flash, 8, 96); // the first record of page 0
    EXPECT_EQ(static_cast<uint8_t>(first[81]), c.byte);
    EXPECT_EQ(static_cast<uint8_t>(Eeprom(768, 1)[0]), c.byte); // the sensor's entry in the format table

    // Reading replaces the sensor lists, so the reference s must not be used after this call.
    ASSERT_EQ(1, ReadBack());
    ASSERT_GT(logger.m_CurrentSensors.GetSize(), 0);
    EXPECT_EQ(logger.m_CurrentSensors[0]->DisplayFormat, c.byte);
    EXPECT_EQ(logger.m_CurrentSensors[0]->m_LoggerDisplayDigits, c.digits);
    EXPECT_EQ(logger.m_CurrentSensors[0]->m_LoggerDisplayMode, c.mode);
}

// Test names may hold only letters, digits and underscores, which is why the cases are named
// "At303" and not "3.03".
INSTANTIATE_TEST_SUITE_P(Firmware, UploadDisplayFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

// A step that failed leaves the old settings in the logger: the erase the user agreed to was for the new ones, so the
// records stay and logging is restarted as it was, in both settings writes.
TEST_F(UploadTest, RefusedIntervalWrite_KeepsTheRecordsAndRestartsLogging)
{
    for (const bool singleChannel : {false, true}) {
        SCOPED_TRACE(singleChannel ? "single-channel write" : "page-based write");
        // Run again in each pass: it restores the device type, registers the commands anew with a
        // fresh state and empties the recorded lines and statuses, so the second pass counts from
        // zero. The refusal has to be registered again after it.
        ConnectVQ3520();
        if (singleChannel)
            logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
        {
            std::lock_guard<std::mutex> g(state->lock);
            // An interval other than the one being written, so the check below can tell a kept
            // value from a new one.
            state->intervals[1] = "0:15:0 0";
        }
        Refuse("INTW", "INTW");
        logger.m_bRestartLogging = 1; // the user agreed to erase the memory and restart logging
        const CString before = logger.m_CurrentRecord.m_IntervalCommand;
        desired.m_IntervalCommand = L"INTW 1 0:10:0 0";
        const int mask = UPLOAD_SINGLE_INTERVAL | UPLOAD_ERASE_RESTART;
        EXPECT_EQ(0, singleChannel ? logger.UploadSettingsSingleChannel(&desired, mask) : Upload(mask));
        // Needed for the direct single-channel call; the Upload helper has already delivered its
        // own messages.
        Deliver();
        sim.WaitForCommand("# 0", 5000);
        EXPECT_EQ(wnd.Status(28, 0), 1);
        EXPECT_EQ(state->Interval(1), "0:15:0 0");
        EXPECT_EQ(logger.m_CurrentRecord.m_IntervalCommand, before);
        // Count looks at the lines sent and Cleans at the erases carried out, so neither an
        // attempt nor an actual erase goes unnoticed.
        EXPECT_EQ(Count("CLEAN"), 0);
        EXPECT_EQ(state->Cleans(), 0);
        EXPECT_TRUE(state->Logging());
        EXPECT_EQ(state->RestartCommand(), logger.m_CurrentRecord.m_strRestartCmd.ToUtf8());
        EXPECT_EQ(Lines().back(), "# 0");
    }
}
