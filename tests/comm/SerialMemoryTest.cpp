// Memory block reads and writes, the RAM text read and the combined status record, against the simulated logger.

#include <cstring>

#include "tests/comm/SerialTestSupport.h"

using commtest::SimSerialTest;
using commtest::Since;
using commtest::Sum8;
using sim::SimFault;
using sim::SimMemory;

namespace {

// Byte i is (7 * i + seed) mod 256: seed 9 gives 9, 16, 23, 30 and so on. As 7 is odd, 256 bytes
// pass before the sequence repeats, so a dropped, doubled or shifted byte shows up when an image
// is compared.
std::string Pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return s;
}

} // namespace

// ---- Space form ---------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadBinary_Space_SendsREB00100013AndReadsFourBytes)
{
    sim.SetBytes(SimMemory::Eeprom, 0x10, "\x11\x22\x33\x44");
    unsigned char buf[4] = {};
    // The end address is inclusive: 0x10 to 0x13 is four bytes, exactly the buffer's size. This
    // form answers 1 for success, not a byte count as the dash form does.
    EXPECT_EQ(1, serial.CmdReadBinary(0x10, 0x13, buf, sizeof buf));
    EXPECT_EQ(1, CountCommands("REB 0010 0013"));
    EXPECT_EQ(std::string("\x11\x22\x33\x44"), Bytes(buf, 4));
}

TEST_F(SimSerialTest, SpaceFormReads_EachMemoryAndItsCommand)
{
    sim.SetBytes(SimMemory::SerialEe, 0x20, "SEEP");
    sim.SetBytes(SimMemory::Ram, 0x30, "RAM!");
    sim.SetBytes(SimMemory::ClockRam, 0x05, "\x01\x02\x03\x04");
    char se[4];
    EXPECT_EQ(1, serial.CmdReadBinarySerialEE(0x20, 0x23, se, sizeof se));
    EXPECT_EQ(1, CountCommands("RSB 0020 0023"));
    EXPECT_EQ("SEEP", std::string(se, 4));
    unsigned char ram[4];
    EXPECT_EQ(1, serial.CmdReadBinaryRAM(0x30, 0x33, ram, sizeof ram));
    EXPECT_EQ("RAM!", Bytes(ram, 4));
    // This name differs from the call above just in letter case and takes one more argument before
    // the size. Both send the same command, hence the count of two below.
    EXPECT_EQ(1, serial.CmdReadBinaryRam(0x30, 0x33, ram, 1, sizeof ram));
    EXPECT_EQ(2, CountCommands("RRAMB 0030 0033"));
    // Clock-chip RAM as a little-endian long: 01 02 03 04 in address order.
    EXPECT_EQ(0x04030201L, serial.ReadRTCRamLong(5));
    // A long takes four bytes, so a read at 5 asks for addresses 5 to 8 inclusive.
    EXPECT_EQ(1, CountCommands("RCRB 0005 0008"));
}

TEST_F(SimSerialTest, CmdReadBinary_Space_NoLFBeforeData_FirstByteIsData)
{
    sim.SetBytes(SimMemory::Eeprom, 0x10, "\x41\x42");
    // With no LF after the echo line, the data follows the CR directly. The reader must treat that
    // LF as optional, or it would drop 0x41 here.
    sim.InjectFault("REB", SimFault::NoEchoLf());
    unsigned char buf[2] = {};
    EXPECT_EQ(1, serial.CmdReadBinary(0x10, 0x11, buf, sizeof buf));
    EXPECT_EQ("AB", Bytes(buf, 2));
}

// The reader can't tell a missing LF followed by data 0x0A from the LF itself. It takes the 0x0A
// as the line end, is then one byte short of the two it asked for, and fails.
TEST_F(SimSerialTest, CmdReadBinary_Space_NoLFAndFirstByte0A_LosesItAndFails)
{
    sim.SetBytes(SimMemory::Eeprom, 0x10, "\x0A\x42");
    sim.InjectFault("REB", SimFault::NoEchoLf());
    unsigned char buf[2] = {};
    EXPECT_EQ(0, serial.CmdReadBinary(0x10, 0x11, buf, sizeof buf));
}

TEST_F(SimSerialTest, CmdReadBinary_Space_BadCheckOrShortAnswer_Fails)
{
    unsigned char buf[8];
    sim.InjectFault("REB", SimFault::BadCheckByte());
    EXPECT_EQ(0, serial.CmdReadBinary(0x10, 0x17, buf, sizeof buf));
    sim.InjectFault("REB", SimFault::ShortBlock(5));
    EXPECT_EQ(0, serial.CmdReadBinary(0x10, 0x17, buf, sizeof buf));
    // A fault injected without a count spoils one command, so this third read gets a good answer
    // with nothing to reset.
    EXPECT_EQ(1, serial.CmdReadBinary(0x10, 0x17, buf, sizeof buf));
}

TEST_F(SimSerialTest, CmdReadBinary_RangeLargerThanBuffer_SendsNothing)
{
    unsigned char buf[8];
    // 0x10 to 0x18 is nine bytes, one more than the buffer holds. Both overloads must refuse
    // before anything goes out; the pause below gives a command sent by mistake time to reach the
    // simulator.
    EXPECT_EQ(0, serial.CmdReadBinary(0x10, 0x18, buf, sizeof buf));
    EXPECT_EQ(0, serial.CmdReadBinary(0x10, 0x18, buf, true, sizeof buf));
    Sleep(30);
    EXPECT_TRUE(sim.Commands().empty());
}

// ---- Dash form ----------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadBinary_Dash_ReadsRangeAndReturnsCount)
{
    // 0x400 - 0x10 + 1 = 0x3F1, or 1009 bytes. The pattern runs through all byte values, CR and LF
    // among them, so the data must be read by count and not by line ends.
    const std::string image = Pattern(0x3F1, 3);
    sim.SetBytes(SimMemory::Eeprom, 0x10, image);
    std::vector<unsigned char> buf(0x3F1);
    EXPECT_EQ(0x3F1, serial.CmdReadBinary(0x10, 0x400, buf.data(), false, static_cast<int>(buf.size())));
    EXPECT_EQ(1, CountCommands("REB 0010-0400"));
    EXPECT_EQ(image, Bytes(buf.data(), buf.size()));
}

TEST_F(SimSerialTest, CmdReadBinary_DashSerialEE_FiveDigitCommand)
{
    sim.SetBytes(SimMemory::SerialEe, 0x10, "WXYZ");
    unsigned char buf[4];
    // The flag true selects the serial EEPROM, which changes both the keyword and the address
    // width; false in the test above gave REB with four digits.
    EXPECT_EQ(4, serial.CmdReadBinary(0x10, 0x13, buf, true, sizeof buf));
    EXPECT_EQ(1, CountCommands("RSB 00010-00013"));
    EXPECT_EQ("WXYZ", Bytes(buf, 4));
}

// A negative result is minus the number of data bytes received, but -1 also stands for a wrong
// echo, and 0 covers both silence and an echo without data. A caller can't tell these pairs apart
// by the result.
TEST_F(SimSerialTest, DashFormResults_TableOfFaults)
{
    struct Case {
        const char* name;
        SimFault fault;
        int expected;
    };
    const Case cases[] = {
        {"check byte wrong: -n, data kept", SimFault::BadCheckByte(), -16},
        {"echo differs: -1", SimFault::BadEcho(), -1},
        {"data stop after 5: -5", SimFault::ShortBlock(5), -5},
        {"data stop after 1: -1", SimFault::ShortBlock(1), -1},
        {"no answer: 0", SimFault::NoReply(), 0},
        {"echo then nothing: 0", SimFault::ShortBlock(0), 0},
    };
    const std::string image = Pattern(16, 9);
    sim.SetBytes(SimMemory::Eeprom, 0x40, image);
    for (const Case& c : cases) {
        for (bool xbee : {false, true}) {
            // Cleared on every pass, so the image comparison can't succeed on bytes left by the
            // cable read before it.
            unsigned char buf[16] = {};
            sim.InjectFault("REB", c.fault);
            const int r = xbee ? serial.CmdReadBinaryXBEE(0x40, 0x4F, buf, false, sizeof buf)
                               : serial.CmdReadBinary(0x40, 0x4F, buf, false, sizeof buf);
            EXPECT_EQ(c.expected, r) << c.name << (xbee ? " (radio)" : " (cable)");
            if (c.expected == -16) {
                EXPECT_EQ(image, Bytes(buf, 16)) << c.name;
            }
        }
    }
}

TEST_F(SimSerialTest, CmdReadBinaryXBEE_LateEcho_WaitsLongerThanCable)
{
    sim.SetBytes(SimMemory::Eeprom, 0x40, "abcd");
    unsigned char buf[4];
    sim.InjectFault("REB", SimFault::Delay(1200));
    EXPECT_EQ(0, serial.CmdReadBinary(0x40, 0x43, buf, false, sizeof buf));
    // The cable read gave up before its delayed answer came. Half a second of waiting and a drain
    // keep that answer from standing ahead of the next command's echo.
    serial.ClearRxBuffer(0.5);
    sim.InjectFault("REB", SimFault::Delay(1200));
    EXPECT_EQ(4, serial.CmdReadBinaryXBEE(0x40, 0x43, buf, false, sizeof buf));
}

// ---- Text read ----------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadASCIICPURam_StopsAtMaxAndNeverWritesPast)
{
    // The buffer is 20 bytes longer than the limit passed, so index 100 is the first byte that
    // must keep its fill value.
    std::vector<unsigned char> buf(120, 0x5A);
    EXPECT_EQ(1, serial.CmdReadASCIICPURam(0, 0x1F, buf.data(), 100));
    EXPECT_EQ(1, CountCommands("RR 0000 001F"));
    EXPECT_EQ(0, memcmp(buf.data(), "0000: ", 6));
    EXPECT_EQ(0x5A, buf[100]);
    // Asking for more than comes: silence ends it with 0.
    std::vector<unsigned char> big(4096);
    EXPECT_EQ(0, serial.CmdReadASCIICPURam(0, 0x1F, big.data(), static_cast<long>(big.size())));
}

// ---- Combined status ----------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadStatusCombined_KindOneAndOthers)
{
    unsigned char buf[260];
    const std::string record = sim.StatusRecord(1);
    // The length is compared as a signed char, which holds at most 127; a length of 200 would turn
    // into -56.
    EXPECT_EQ(static_cast<signed char>(record.size()), serial.CmdReadStatusCombined(buf, 1));
    EXPECT_EQ(1, CountCommands("LS 1 3 3"));
    // Two bytes precede the record and the check byte follows it, so the buffer needs the record's
    // length plus three.
    EXPECT_EQ(record, Bytes(buf + 2, record.size()));
    EXPECT_EQ(Sum8(record), buf[record.size() + 2]);
    EXPECT_GT(serial.CmdReadStatusCombined(buf, 7), 0);
    EXPECT_EQ(1, CountCommands("LS 2 20"));
}

TEST_F(SimSerialTest, CmdReadStatusCombined_Faults)
{
    unsigned char buf[260];
    const int length = static_cast<int>(sim.StatusRecord(1).size());
    sim.InjectFault("LS", SimFault::BadCheckByte());
    EXPECT_EQ(-length, serial.CmdReadStatusCombined(buf, 1));
    sim.InjectFault("LS", SimFault::BadEcho());
    EXPECT_EQ(-1, serial.CmdReadStatusCombined(buf, 1));
    sim.InjectFault("LS", SimFault::ShortBlock(6));
    EXPECT_EQ(-6, serial.CmdReadStatusCombined(buf, 1));
}

TEST_F(SimSerialTest, CmdReadStatusCombined_RecordLongerThanBufferOr127_NeverWritesPast)
{
    unsigned char buf[64];
    memset(buf, 0x5A, sizeof buf);
    sim.SetStatusRecord(2, std::string(40, '\x01'));
    // A 40-byte record needs 43 bytes with its framing, but the limit is 20. The refusal is -1,
    // and the fill value must survive from index 20 on.
    EXPECT_EQ(-1, serial.CmdReadStatusCombined(buf, 2, 20));
    for (size_t i = 20; i < sizeof buf; ++i)
        ASSERT_EQ(0x5A, buf[i]) << i;
    // Bytes of the refused record may still be queued and would be read as the start of the next
    // answer.
    serial.ClearRxBuffer(0.05);
    unsigned char big[300];
    sim.SetStatusRecord(2, std::string(200, '\x02'));
    // Here the buffer is large enough, but 200 can't be returned as a positive signed char, so the
    // record is refused.
    EXPECT_EQ(-1, serial.CmdReadStatusCombined(big, 2));
}

// ---- Writes -------------------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdWriteCPUEEArray_ChangesImage_StopsAtFirstRefusal)
{
    unsigned char data[3] = {0xA1, 0xB2, 0xC3};
    EXPECT_EQ(1, serial.CmdWriteCPUEEArray(0x20, data, 3));
    EXPECT_EQ(1, CountCommands("WE 20 A1"));
    EXPECT_EQ("\xA1\xB2\xC3", sim.GetBytes(SimMemory::Eeprom, 0x20, 3));

    unsigned char next[3] = {0x01, 0x02, 0x03};
    // The keyword includes the address, so 0x30 is still written. The count of -1 keeps the fault
    // active, so a repeated attempt at 0x31 is refused too.
    sim.InjectFault("WE 31", SimFault::Reject(), -1);
    EXPECT_EQ(0, serial.CmdWriteCPUEEArray(0x30, next, 3));
    // 0x31 was refused and 0x32 never sent, so both still read 0xFF.
    EXPECT_EQ("\x01\xFF\xFF", sim.GetBytes(SimMemory::Eeprom, 0x30, 3));
    EXPECT_EQ(0, CountCommands("WE 32"));
    EXPECT_EQ(1, serial.CmdWriteCPUEEArray(0x30, next, 0));
}

TEST_F(SimSerialTest, CmdWriteBinaryEE_StoresCheckByteInCallersData)
{
    // Four bytes are data; the fifth element is the place for the check byte, so the caller's
    // array must be one longer than the count.
    unsigned char data[5] = {1, 2, 3, 250, 0};
    EXPECT_EQ(1, serial.CmdWriteBinaryEE(0x60, 4, data));
    EXPECT_EQ(static_cast<unsigned char>(1 + 2 + 3 + 250), data[4]);
    // The second number is a byte count, unlike the end address in the read commands.
    EXPECT_EQ(1, CountCommands("WEB 0060 0004"));
    EXPECT_EQ(std::string("\x01\x02\x03\xFA"), sim.GetBytes(SimMemory::Eeprom, 0x60, 4));
}

TEST_F(SimSerialTest, CmdWriteBinarySerialEE_SendsCallersBytesAsTheyAre)
{
    // The caller supplies the check byte here: 97 + 98 + 99 = 294, which is 38 in eight bits. The
    // count of 3 passed below leaves it out, though it must follow the data.
    char data[4] = {'a', 'b', 'c', static_cast<char>('a' + 'b' + 'c')};
    EXPECT_EQ(1, serial.CmdWriteBinarySerialEE(0x10, 3, data));
    EXPECT_EQ("abc", sim.GetBytes(SimMemory::SerialEe, 0x10, 3));
    data[3] = 0; // wrong check byte: the logger refuses
    EXPECT_EQ(0, serial.CmdWriteBinarySerialEE(0x10, 3, data));
}
