// The command primitives through the real CSerial against the simulated logger: command texts, reply parsing by
// position, short and garbled replies, the EEPROM write attempts and chunking.

#include <cstring>

#include "LoggerTestSupport.h"

using loggertest::LoggerSimTest;
using sim::SimFault;
using sim::SimMemory;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace

// ---- Battery -------------------------------------------------------------------------------------------------------

struct BatteryCase {
    const char* answer; ///< what follows the "B 3" echo
    int result;
    const char* voltageText;
    double mid;
    const char* lifeText;
    const char* minText;
    double minValue;
};

TEST_F(LoggerSimTest, ReadBatteryStatus_ParsesTheReportForms)
{
    const BatteryCase cases[] = {
        // Three extra values: the lowest.
        {",3.61,12.50,85%,3.60,3.55,3.50", 1, "3.61", 12.5, "85%", "3.50", 3.50},
        // Nothing after "%": no extra values.
        {",3.61,12.50,85%", 1, "3.61", 12.5, "85%", "- - -", 99.0},
        // One extra value stands for all three.
        {",3.61,12.50,85%,3.61", 1, "3.61", 12.5, "85%", "3.61", 3.61},
        // A first value of 0 does not count.
        {",3.61,12.50,85%,0.00,3.60,3.55", 1, "3.61", 12.5, "85%", "3.55", 3.55},
        // Two values: the second stands for the third.
        {",3.61,12.50,85%,3.70,3.65", 1, "3.61", 12.5, "85%", "3.65", 3.65},
    };
    for (const BatteryCase& c : cases) {
        SCOPED_TRACE(c.answer);
        sim.SetAnswer("B 3", c.answer);
        logger.m_CurrentRecord.m_BatteryText3 = L"old";
        ASSERT_EQ(c.result, logger.ReadBatteryStatus());
        const CLoggerRecord& r = logger.m_CurrentRecord;
        EXPECT_EQ(CString(c.voltageText), r.m_BatteryText1);
        EXPECT_DOUBLE_EQ(3.61, r.m_BatteryValues[BATTERY_VOLTAGE]);
        EXPECT_DOUBLE_EQ(c.mid, r.m_BatteryValues[BATTERY_MID]);
        EXPECT_EQ(CString(c.lifeText), r.m_BatteryText2);
        EXPECT_DOUBLE_EQ(85.0, r.m_BatteryValues[BATTERY_LIFE]);
        EXPECT_EQ(CString(c.minText), r.m_BatteryText3);
        EXPECT_DOUBLE_EQ(c.minValue, r.m_BatteryValues[BATTERY_MIN]);
    }
    EXPECT_EQ(5, CountCommands("B 3"));
}

TEST_F(LoggerSimTest, ReadBatteryStatus_ShortOrGarbledReportFailsAndKeepsTheFieldsNotReached)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    // No "," among the first six characters: nothing changes.
    sim.SetAnswer("B 3", " 3.61 12.50 85%");
    r.m_BatteryText1 = L"keep";
    EXPECT_EQ(0, logger.ReadBatteryStatus());
    EXPECT_EQ(CString(L"keep"), r.m_BatteryText1);

    // The report stops after the middle value: the voltage is stored, the life is not.
    sim.SetAnswer("B 3", ",3.58,12.50");
    r.m_BatteryText2 = L"keep";
    EXPECT_EQ(0, logger.ReadBatteryStatus());
    EXPECT_EQ(CString(L"3.58"), r.m_BatteryText1);
    EXPECT_EQ(CString(L"keep"), r.m_BatteryText2);

    // A voltage field of six characters is not a voltage.
    sim.SetAnswer("B 3", ",3.6123,12.50,85%");
    r.m_BatteryText1 = L"keep";
    EXPECT_EQ(0, logger.ReadBatteryStatus());
    EXPECT_EQ(CString(L"keep"), r.m_BatteryText1);

    // No reply at all.
    sim.InjectFault("B 3", SimFault::NoReply());
    EXPECT_EQ(0, logger.ReadBatteryStatus());
    EXPECT_EQ(CString(L"keep"), r.m_BatteryText1);
}

TEST_F(LoggerSimTest, ReadBattery_ShortForm)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    sim.SetAnswer("B", "3.61 85%");
    ASSERT_EQ(1, logger.ReadBattery());
    EXPECT_EQ(CString(L"3.61"), r.m_BatteryText1);
    EXPECT_DOUBLE_EQ(3.61, r.m_BatteryValues[BATTERY_VOLTAGE]);
    EXPECT_EQ(CString(L"85%"), r.m_BatteryText2);
    EXPECT_DOUBLE_EQ(85.0, r.m_BatteryValues[BATTERY_LIFE]);
    EXPECT_EQ(CString(L"N/A"), r.m_BatteryText3);
    EXPECT_DOUBLE_EQ(99.0, r.m_BatteryValues[BATTERY_MIN]);

    // Without "%" the life ends at index 10; the minimum is still "N/A".
    sim.SetAnswer("B", "3.55 7");
    r.m_BatteryText3 = L"old";
    ASSERT_EQ(1, logger.ReadBattery());
    EXPECT_EQ(CString(L"7%"), r.m_BatteryText2);
    EXPECT_EQ(CString(L"N/A"), r.m_BatteryText3);

    // Too short to hold a voltage: fails and changes nothing.
    sim.SetAnswer("B", "3");
    EXPECT_EQ(0, logger.ReadBattery());
    EXPECT_EQ(CString(L"3.55"), r.m_BatteryText1);
}

// ---- Values and clock ------------------------------------------------------------------------------------------

TEST_F(LoggerSimTest, ReadLTValue_AndFirmware)
{
    sim.SetAnswer("LT", "1.2345,0");
    ASSERT_EQ(1, logger.ReadLTValue());
    EXPECT_DOUBLE_EQ(1.2345, logger.m_CurrentRecord.m_LTValue);
    // Without a "," the value ends at index 9.
    sim.SetAnswer("LT", "123456789");
    ASSERT_EQ(1, logger.ReadLTValue());
    EXPECT_DOUBLE_EQ(1234567.0, logger.m_CurrentRecord.m_LTValue);

    sim.SetFirmware(3.12);
    float version = 0;
    ASSERT_EQ(1, logger.ReadFirmwareVersion(&version));
    EXPECT_FLOAT_EQ(3.12f, version);
    sim.InjectFault("F", SimFault::NoReply());
    version = 7.0f;
    EXPECT_EQ(0, logger.ReadFirmwareVersion(&version));
    EXPECT_FLOAT_EQ(7.0f, version);
}

TEST_F(LoggerSimTest, ReadClock_AllSevenValidFieldsOrNothing)
{
    CTime t(2001, 1, 1, 0, 0, 0);
    sim.SetClockText("26/12/16 10:11:12");
    ASSERT_EQ(1, logger.ReadClock(&t));
    EXPECT_EQ(CTime(2026, 12, 16, 10, 11, 12), t);

    const CTime before = t;
    for (const char* bad : {"26/13/16 10:11:12", "26/12/16", "26/02/30 10:11:12", "26/12/16 24:00:00"}) {
        SCOPED_TRACE(bad);
        sim.SetClockText(bad);
        EXPECT_EQ(0, logger.ReadClock(&t));
        EXPECT_EQ(before, t);
    }
}

TEST_F(LoggerSimTest, WriteClock_SendsTheFourDigitYearForm)
{
    ASSERT_EQ(1, logger.WriteClock(CTime(2027, 1, 2, 3, 4, 5)));
    EXPECT_EQ(1, CountCommands("WT 2027/01/02 03:04:05"));
    EXPECT_EQ("27/01/02 03:04:05", sim.ClockText());
    sim.InjectFault("WT", SimFault::Reject(), -1);
    EXPECT_EQ(0, logger.WriteClock(CTime(2027, 1, 2, 3, 4, 5)));
}

// ---- EEPROM and CPU RAM ----------------------------------------------------------------------------------------

TEST_F(LoggerSimTest, ReadEE_ReadsByteByByteAndStopsAtTheFirstFailure)
{
    sim.SetBytes(SimMemory::Eeprom, 0x100, Bytes({0x11, 0x22, 0x33, 0x44}));
    BYTE buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(1, logger.ReadEE(0x100, buffer, 4));
    EXPECT_EQ(0x11, buffer[0]);
    EXPECT_EQ(0x44, buffer[3]);
    EXPECT_EQ(1, CountCommands("RE 100"));
    EXPECT_EQ(1, CountCommands("RE 103"));

    std::memset(buffer, 0xEE, sizeof buffer);
    sim.InjectFault("RE 102", SimFault::NoReply());
    EXPECT_EQ(0, logger.ReadEE(0x100, buffer, 4));
    EXPECT_EQ(0x11, buffer[0]);
    EXPECT_EQ(0x22, buffer[1]);
    EXPECT_EQ(0xEE, buffer[2]);
    EXPECT_EQ(0xEE, buffer[3]);
    EXPECT_EQ(1, logger.ReadEE(0x100, buffer, 0));
}

TEST_F(LoggerSimTest, ReadCPURamByte_OnTheCableAndTheRadioLink)
{
    sim.SetBytes(SimMemory::Ram, 16, Bytes({0x07}));
    BYTE value = 0;
    ASSERT_EQ(1, logger.ReadCPURamByte(16, &value));
    EXPECT_EQ(7, value);
    EXPECT_EQ(1, CountCommands("RCR 10"));
    logger.m_Serial.m_bRadioLink = 1;
    value = 0;
    ASSERT_EQ(1, logger.ReadCPURamByte(16, &value));
    EXPECT_EQ(7, value);
    // A garbled answer (the echo without a value) fails and leaves the value.
    AnswerRaw("RCR", "");
    value = 0x55;
    EXPECT_EQ(0, logger.ReadCPURamByte(16, &value));
    EXPECT_EQ(0x55, value);
}

TEST_F(LoggerSimTest, WriteEE_ByteByByteWithFourAttempts)
{
    const BYTE data[3] = {0x01, 0xA2, 0xFF};
    ASSERT_EQ(1, logger.WriteEE(0x120, data, 3));
    EXPECT_EQ(Bytes({0x01, 0xA2, 0xFF}), sim.GetBytes(SimMemory::Eeprom, 0x120, 3));
    EXPECT_EQ(1, CountCommands("WE 120 01"));
    EXPECT_EQ(1, CountCommands("WE 122 FF"));

    // A logger that refuses every write: four attempts for the first byte, then nothing more. Each attempt is one
    // text exchange, which itself sends the command three times once an answer arrived.
    sim.ClearCommands();
    sim.InjectFault("WE", SimFault::Reject(), -1);
    EXPECT_EQ(0, logger.WriteEE(0x130, data, 3));
    EXPECT_EQ(4 * 3, CountCommands("WE 130 01"));
    EXPECT_EQ(0, CountCommands("WE 131"));
}

TEST_F(LoggerSimTest, WriteEE_RetriesALostWrite)
{
    const BYTE data[2] = {0x05, 0x06};
    sim.InjectFault("WE 141", SimFault::NoReply(), 2); // the first attempt's two sends are lost
    ASSERT_EQ(1, logger.WriteEE(0x140, data, 2));
    EXPECT_EQ(Bytes({0x05, 0x06}), sim.GetBytes(SimMemory::Eeprom, 0x140, 2));
}

TEST_F(LoggerSimTest, WriteEEMulti_TenBytesACommand)
{
    BYTE data[25];
    for (int i = 0; i < 25; ++i)
        data[i] = static_cast<BYTE>(i + 1);
    ASSERT_EQ(1, logger.WriteEEMulti(0x200, data, 25));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 25), sim.GetBytes(SimMemory::Eeprom, 0x200, 25));
    const std::vector<std::string> lines = sim.Commands();
    std::vector<std::string> writes;
    for (const std::string& l : lines)
        if (l.rfind("WE ", 0) == 0)
            writes.push_back(l);
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ("WE 200 01 02 03 04 05 06 07 08 09 0A", writes[0]);
    EXPECT_EQ("WE 20A 0B 0C 0D 0E 0F 10 11 12 13 14", writes[1]);
    EXPECT_EQ("WE 214 15 16 17 18 19", writes[2]);

    // Exactly ten bytes: one command, no second one; none sends nothing.
    sim.ClearCommands();
    ASSERT_EQ(1, logger.WriteEEMulti(0x300, data, 10));
    EXPECT_EQ(1, CountCommands("WE "));
    EXPECT_EQ(1, logger.WriteEEMulti(0x300, data, 0));
    EXPECT_EQ(1, CountCommands("WE "));
}

TEST_F(LoggerSimTest, WriteEEMulti_StopsAfterFourFailedAttemptsOfOneCommand)
{
    BYTE data[15] = {};
    sim.InjectFault("WE 20A", SimFault::Reject(), -1);
    EXPECT_EQ(0, logger.WriteEEMulti(0x200, data, 15));
    EXPECT_EQ(1, CountCommands("WE 200"));
    EXPECT_EQ(4 * 3, CountCommands("WE 20A"));

    // A lost first attempt is made good by the second.
    sim.ClearFaults();
    sim.ClearCommands();
    sim.InjectFault("WE 20A", SimFault::NoReply(), 2);
    EXPECT_EQ(1, logger.WriteEEMulti(0x200, data, 15));
    EXPECT_EQ(3, CountCommands("WE 20A"));
}

// ---- Replies read from their echo ----------------------------------------------------------------------------------

TEST_F(LoggerSimTest, PositionalReads_LateLineFeedOfTheReplyBefore_ReadFromTheEcho)
{
    // Each reply's LF comes a few ms after its CR, when the reader that stopped at the CR has returned: it lands in
    // the next exchange's buffer ahead of the echo. Every value is still read at its place after the echo.
    sim.SetBytes(SimMemory::Eeprom, 833, Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27, 0x00, 0x00}));
    sim.SetBytes(SimMemory::Ram, 16, Bytes({0x07}));
    sim.SetSerialNumber("40123");
    sim.SetFirmware(3.12);
    sim.SetAnswer("B", "3.61 85%");
    sim.SetAnswer("LT", "1.2345,0");
    CLoggerRecord& r = logger.m_CurrentRecord;
    for (int ms = 1; ms <= 5; ++ms) {
        SCOPED_TRACE(ms);
        sim.SetLateLineFeed(ms);
        EXPECT_EQ(255u, logger.ReadEEWord(833)); // "RE 341 FF", not 0x0F
        EXPECT_EQ(10000u, logger.ReadEEWord(838));
        BYTE ram = 0;
        ASSERT_EQ(1, logger.ReadCPURamByte(16, &ram));
        EXPECT_EQ(7, ram);
        ASSERT_EQ(1, logger.ReadSerialNumber());
        EXPECT_EQ(CString(L"40123"), r.SerialNumber);
        float version = 0;
        ASSERT_EQ(1, logger.ReadFirmwareVersion(&version));
        EXPECT_FLOAT_EQ(3.12f, version);
        ASSERT_EQ(1, logger.ReadBattery());
        EXPECT_EQ(CString(L"3.61"), r.m_BatteryText1);
        EXPECT_EQ(CString(L"85%"), r.m_BatteryText2);
        ASSERT_EQ(1, logger.ReadLTValue());
        EXPECT_DOUBLE_EQ(1.2345, r.m_LTValue);
    }
}
