// The identification and status queries through the real CSerial against the simulated logger.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "LoggerTestSupport.h"

using loggertest::LoggerSimTest;
using sim::SimFault;
using sim::SimMemory;

namespace {

// Lays a float out as four little-endian bytes, the order in which the calibration test places
// values in EEPROM. 1.25f has the bit pattern 3FA00000, so the string holds 00 00 A0 3F.
// Characters are appended one at a time, which keeps zero bytes that a C string would end at.
std::string FloatBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

TEST_F(LoggerSimTest, SerialNumber_ReadAndCompare)
{
    sim.SetSerialNumber("40123");
    ASSERT_EQ(1, logger.ReadSerialNumber());
    EXPECT_EQ(CString(L"40123"), logger.m_CurrentRecord.SerialNumber);

    // 7 is neither of the two answers, so the checks below prove that the call writes the flag
    // itself.
    int changed = 7;
    ASSERT_EQ(1, logger.CompareSerialNumber(&changed));
    EXPECT_EQ(0, changed);
    sim.SetSerialNumber("40124");
    ASSERT_EQ(1, logger.CompareSerialNumber(&changed));
    EXPECT_EQ(1, changed);
    // The comparison only reports the difference; the stored number stays 40123 until
    // ReadSerialNumber runs.
    EXPECT_EQ(CString(L"40123"), logger.m_CurrentRecord.SerialNumber);

    sim.InjectFault("SN", SimFault::NoReply(), -1);
    changed = 7;
    EXPECT_EQ(0, logger.CompareSerialNumber(&changed));
    // A failed query also clears the flag, so 0 here doesn't mean the same logger. The return
    // value has to be looked at first.
    EXPECT_EQ(0, changed);
    EXPECT_EQ(0, logger.ReadSerialNumber());
    EXPECT_EQ(CString(L"40123"), logger.m_CurrentRecord.SerialNumber);
}

TEST_F(LoggerSimTest, ReadSerialWithWake_SnQueryBelowFirmware106_Table)
{
    // A logger that reports 1.06 is below 1.06 (the single-precision version widened to double): it gets "SN".
    const struct Case {
        float firmware;
        // 1.06f is about 1.05999994 as a double and falls below the limit, while 1.07f is above
        // it.
        const char* query;
    } cases[] = {{1.06f, "SN"}, {1.07f, "S"}};
    sim.SetSerialNumber("40123");
    for (const Case& c : cases) {
        logger.m_CurrentRecord.Firmware = c.firmware;
        sim.ClearCommands();
        EXPECT_EQ(CString(L"40123"), logger.ReadSerialWithWake()) << c.firmware;
        const std::vector<std::string> lines = sim.Commands();
        // Whole lines are compared, so an "SN" line doesn't count as "S", as it would with a
        // prefix count. Clearing the commands first keeps the previous case out of the count.
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), std::string(c.query))) << c.firmware;
    }
}

// The name starts after the first blank and keeps its later blanks. Variant 1 adds " - LP" to the
// stored name.
TEST_F(LoggerSimTest, ReadModelName_TextAfterTheFirstBlank)
{
    sim.SetAnswer("ML", "VQ3520B rev C");
    ASSERT_EQ(1, logger.ReadModelName());
    EXPECT_EQ(CString(L"VQ3520B rev C"), logger.m_CurrentRecord.LoggerModel);
    logger.m_CurrentRecord.m_Variant = 1;
    ASSERT_EQ(1, logger.ReadModelName());
    EXPECT_EQ(CString(L"VQ3520B rev C - LP"), logger.m_CurrentRecord.LoggerModel);

    AnswerRaw("ML", "VQ3520B"); // "MLVQ3520B": no blank
    // With no blank there is no start for the name, so the read fails and the earlier name stays.
    EXPECT_EQ(0, logger.ReadModelName());
    EXPECT_EQ(CString(L"VQ3520B rev C - LP"), logger.m_CurrentRecord.LoggerModel);
}

TEST_F(LoggerSimTest, ReadLabel)
{
    sim.SetAnswer("L", "Dam North 3");
    ASSERT_EQ(1, logger.ReadLabel());
    EXPECT_EQ(CString(L"Dam North 3"), logger.m_CurrentRecord.LoggerLabel);
    sim.InjectFault("L", SimFault::Reject(), -1);
    EXPECT_EQ(0, logger.ReadLabel());
    EXPECT_EQ(CString(L"Dam North 3"), logger.m_CurrentRecord.LoggerLabel);
}

TEST_F(LoggerSimTest, ReadRecordNumbers_TwoFieldForm)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    sim.SetAnswer("RN", "5,1234,0");
    ASSERT_EQ(1, logger.ReadRecordNumbers());
    EXPECT_EQ(CString(L"5"), r.m_strRNFirst);
    EXPECT_EQ(CString(L"1234"), r.m_RecordCountText);
    // A count that is too large is no failure: the first number is stored and the count's text
    // becomes a single blank.
    sim.SetAnswer("RN", "6,2000000,0");
    ASSERT_EQ(1, logger.ReadRecordNumbers());
    EXPECT_EQ(CString(L" "), r.m_RecordCountText);
    // A missing second "," fails after the first field.
    sim.SetAnswer("RN", "7,99");
    EXPECT_EQ(0, logger.ReadRecordNumbers());
    // The first field is stored before the second is checked, so a failed call can leave a new
    // first number beside an old count.
    EXPECT_EQ(CString(L"7"), r.m_strRNFirst);
    EXPECT_EQ(CString(L" "), r.m_RecordCountText);
}

TEST_F(LoggerSimTest, ReadRecordNumber_OneFieldForm)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    sim.SetAnswer("RN", "1234 0");
    ASSERT_EQ(1, logger.ReadRecordNumber());
    EXPECT_EQ(CString(L"1234"), r.m_RecordCountText);
    sim.SetAnswer("RN", "2000000 0");
    ASSERT_EQ(1, logger.ReadRecordNumber());
    EXPECT_EQ(CString(L" "), r.m_RecordCountText);
    // The blank after the number is needed as its end. Without it the read fails, and the text
    // stays as the previous reply left it.
    sim.SetAnswer("RN", "1234");
    EXPECT_EQ(0, logger.ReadRecordNumber());
    EXPECT_EQ(CString(L" "), r.m_RecordCountText);
}

TEST_F(LoggerSimTest, ReadStatusLine_FieldsByPosition)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    r.SerialNumber = L"12345";
    // The leading comma leaves an empty first field. Then come the serial number, record count,
    // battery voltage, status text, records logged, stopped flag and interval index.
    sim.SetAnswer("S", ",12345,1234,3.61,OK,5000,1,2");
    int changed = 7;
    ASSERT_EQ(1, logger.ReadStatusLine(&changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(1234, r.m_RecordCount);
    EXPECT_EQ(CString(L"1234"), r.m_RecordCountText);
    EXPECT_EQ(CString(L"3.61"), r.m_BatteryText1);
    EXPECT_DOUBLE_EQ(3.61, r.m_BatteryValues[BATTERY_VOLTAGE]);
    EXPECT_EQ(CString(L"OK"), r.m_strStatusExtra);
    EXPECT_EQ(5000, r.m_nRecordsLogged);
    EXPECT_EQ(1, r.LoggerStopped);
    EXPECT_EQ(2, r.m_CurrentInterval);

    // Another serial number: flagged, and the rest still parsed.
    sim.SetAnswer("S", ",99999,77,3.50,XX,80,0,3");
    ASSERT_EQ(1, logger.ReadStatusLine(&changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(77, r.m_RecordCount);
    EXPECT_EQ(0, r.LoggerStopped);
    EXPECT_EQ(3, r.m_CurrentInterval);
}

TEST_F(LoggerSimTest, ReadStatusLine_ShortAndImplausibleLines)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    r.SerialNumber = L"12345";
    // A marker no reply contains, so any write to the battery text would show.
    r.m_BatteryText1 = L"keep";
    int changed = 0;
    // The line ends after the record count: the count is stored, the battery fields are not touched.
    sim.SetAnswer("S", ",12345,1500");
    ASSERT_EQ(1, logger.ReadStatusLine(&changed));
    EXPECT_EQ(1500, r.m_RecordCount);
    EXPECT_EQ(CString(L"keep"), r.m_BatteryText1);

    // A negative count becomes 0 and keeps the text; a count above 1000000 becomes 0 with its text.
    sim.SetAnswer("S", ",12345,-5");
    ASSERT_EQ(1, logger.ReadStatusLine(&changed));
    EXPECT_EQ(0, r.m_RecordCount);
    // "1500" is left from the reply before, so after a negative count the text and the number
    // disagree.
    EXPECT_EQ(CString(L"1500"), r.m_RecordCountText);
    sim.SetAnswer("S", ",12345,2000000");
    ASSERT_EQ(1, logger.ReadStatusLine(&changed));
    EXPECT_EQ(0, r.m_RecordCount);
    EXPECT_EQ(CString(L"2000000"), r.m_RecordCountText);

    // No "," near the start, or a serial field too long: success with nothing changed.
    for (const char* line : {" 12345 1234", ",12345678901234567,9"}) {
        SCOPED_TRACE(line);
        sim.SetAnswer("S", line);
        // Set again for each line, so that neither 1234 nor 9 can be taken as a count unnoticed.
        // Success from this call therefore doesn't prove that fields were updated.
        r.m_RecordCount = 42;
        ASSERT_EQ(1, logger.ReadStatusLine(&changed));
        EXPECT_EQ(42, r.m_RecordCount);
    }

    // Only a missing reply fails.
    sim.InjectFault("S", SimFault::NoReply(), -1);
    EXPECT_EQ(0, logger.ReadStatusLine(&changed));
}

TEST_F(LoggerSimTest, ReadCurrentIntervalIndex_AndLoggingOptions)
{
    sim.SetBytes(SimMemory::Ram, 16, std::string(1, '\x03'));
    ASSERT_EQ(1, logger.ReadCurrentIntervalIndex());
    EXPECT_EQ(3, logger.m_CurrentRecord.m_CurrentInterval);

    // Bytes 268 and 269 are the two flags; 270 and 271 form a word with the low byte first, 34 12
    // giving 0x1234, or 4660. The explicit length keeps the zero byte from ending the string.
    sim.SetBytes(SimMemory::Eeprom, 268, std::string("\x01\x00\x34\x12", 4));
    ASSERT_EQ(1, logger.ReadLoggingOptionsEE());
    EXPECT_EQ(1, logger.m_CurrentRecord.StopOnMemFull);
    EXPECT_EQ(0, logger.m_CurrentRecord.LoggerStopped);
    EXPECT_EQ(CString(L"4660"), logger.m_CurrentRecord.m_strWord270);

    // A failed read changes no field.
    sim.SetBytes(SimMemory::Eeprom, 268, std::string("\x00\x01\x00\x00", 4));
    // Hex 10E is 270, past both flags. Their new bytes are the reverse of the stored values, so
    // storing them before the whole read succeeds would show.
    sim.InjectFault("RE 10E", SimFault::NoReply());
    EXPECT_EQ(0, logger.ReadLoggingOptionsEE());
    EXPECT_EQ(1, logger.m_CurrentRecord.StopOnMemFull);
    EXPECT_EQ(0, logger.m_CurrentRecord.LoggerStopped);
}

// One EEPROM image of three consecutive floats and the values expected after the range checks. The
// expected numbers are all exact in single precision, so they can be compared as doubles.
struct CalibrationCase {
    std::string bytes; ///< EEPROM 240-251
    double cal1, cal2, cal3;
};

TEST_F(LoggerSimTest, ReadCalibrationEE_RangesAndDefaults)
{
    const std::string erased(4, '\xFF');
    // The two out-of-range rows try each value on both sides of its range, such as 150 and -0.5
    // for the second. The -1.0 row shows that each value is judged alone: the third falls back
    // while the first two are kept.
    const CalibrationCase cases[] = {
        {FloatBytes(2500000.0f) + FloatBytes(50.0f) + FloatBytes(2.0f), 2500000.0, 50.0, 2.0},
        // -1.0 is kept; erased bytes give the third value 1.0.
        {FloatBytes(-1.0f) + FloatBytes(1.25f) + erased, -1.0, 1.25, 1.0},
        // Out of range: the defaults.
        {FloatBytes(500.0f) + FloatBytes(150.0f) + FloatBytes(20.0f), 1937320.0, 1.5, 1.0},
        {FloatBytes(20000000.0f) + FloatBytes(-0.5f) + FloatBytes(0.05f), 1937320.0, 1.5, 1.0},
        // Erased bytes are not numbers: the defaults, never a NaN.
        {erased + erased + erased, 1937320.0, 1.5, 1.0},
    };
    for (const CalibrationCase& c : cases) {
        sim.SetBytes(SimMemory::Eeprom, 240, c.bytes);
        ASSERT_EQ(1, logger.ReadCalibrationEE());
        const CLoggerRecord& r = logger.m_CurrentRecord;
        EXPECT_DOUBLE_EQ(c.cal1, r.m_dCal1);
        EXPECT_DOUBLE_EQ(c.cal2, r.m_dCal2);
        EXPECT_DOUBLE_EQ(c.cal3, r.m_dCal3);
        // The single-precision copies have to follow the record's values, defaults included.
        EXPECT_FLOAT_EQ(static_cast<float>(c.cal1), logger.m_fCalValues[0].load());
        EXPECT_FLOAT_EQ(static_cast<float>(c.cal3), logger.m_fCalValues[2].load());
    }
    // Hex F5 is 245, inside the second float (244-247), so the read breaks off partway. 9.0
    // differs from both the default and the EEPROM value, which shows that nothing was stored.
    sim.InjectFault("RE F5", SimFault::NoReply());
    logger.m_CurrentRecord.m_dCal2 = 9.0;
    EXPECT_EQ(0, logger.ReadCalibrationEE());
    EXPECT_DOUBLE_EQ(9.0, logger.m_CurrentRecord.m_dCal2);
}

TEST_F(LoggerSimTest, TestPortState_FollowsThePort)
{
    EXPECT_NE(0, logger.TestPortState());
    // The fixture opened the port, and its TearDown closes it again after this, so a second close
    // must do no harm.
    logger.CloseLoggerPort();
    EXPECT_EQ(0, logger.TestPortState());
}
