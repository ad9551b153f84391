// Data-flash page reads (single, fragment, multi-page, compressed) and the page-buffer write, against the simulated
// logger.

#include <cstring>
#include <vector>

#include "tests/comm/SerialTestSupport.h"

using commtest::SimSerialTest;
using commtest::Since;
using commtest::Sum8;
using sim::SimFault;
using sim::SimMemory;

namespace {

// Both ends of a block transfer count in whole pages. A plain page reply carries one byte before
// the data and one after it, hence the kPage + 2 buffers below.
constexpr int kPage = CSerial::kPageSize;

} // namespace

// ---- Multi-page reads ---------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadPageMulti_TwoPagesFrom1A_SendsRPM1A2AndReturns1056)
{
    // Two bytes beyond the pages: the LF that leads the block at index 0 and the check byte after
    // the last data byte. The data therefore starts at index 1.
    std::vector<unsigned char> buf(2 * kPage + 2);
    EXPECT_EQ(2 * kPage, serial.CmdReadPageMulti(0x1A, 2, buf.data(), 0, static_cast<int>(buf.size())));
    EXPECT_EQ(1, CountCommands("RPM 1A 2"));
    EXPECT_EQ(0x0A, buf[0]);
    EXPECT_EQ(sim.Page(0x1A) + sim.Page(0x1B), Bytes(buf.data() + 1, 2 * kPage));
    // The check byte is the low 8 bits of the sum over the data alone, without the LF. It stays in
    // the buffer, but the returned count leaves out both it and the LF.
    EXPECT_EQ(Sum8(sim.Page(0x1A) + sim.Page(0x1B)), buf[2 * kPage + 1]);
}

TEST_F(SimSerialTest, CmdReadPageMulti_CommandsForOnePageAndPageBuffer)
{
    std::vector<unsigned char> buf(kPage + 2);
    // A count of one selects "RPB", which takes no count, instead of "RPM".
    EXPECT_EQ(kPage, serial.CmdReadPageMulti(0x1A, 1, buf.data(), 0, static_cast<int>(buf.size())));
    EXPECT_EQ(1, CountCommands("RPB 1A"));
    // With 1 as the fourth argument the logger's page buffer is read. Page 0x1A and count 5 do not
    // appear in the command, and one page comes back, so the one-page buffer is large enough.
    EXPECT_EQ(kPage, serial.CmdReadPageMulti(0x1A, 5, buf.data(), 1, static_cast<int>(buf.size())));
    EXPECT_EQ(1, CountCommands("RBB 1"));
    EXPECT_EQ(sim.GetBytes(SimMemory::PageBuffer1, 0, kPage), Bytes(buf.data() + 1, kPage));
}

TEST_F(SimSerialTest, CmdReadPageMulti_ResultsTable)
{
    struct Case {
        const char* name;
        SimFault fault;
        int expected;
    };
    // Reading the results: a positive value is a full block, -1 a failed echo, another negative
    // value the bytes that came in a bad block, and 0 an echo with no data after it. The short
    // block counts its LF, the one with the wrong check byte does not.
    const Case cases[] = {
        {"answer stops after LF and one page: -(bytes received)", SimFault::ShortBlock(kPage), -(kPage + 1)},
        {"check byte wrong: -n", SimFault::BadCheckByte(), -2 * kPage},
        {"echo differs: -1", SimFault::BadEcho(), -1},
        {"no echo line: -1", SimFault::NoReply(), -1},
        // Far outside the cable's 300 ms window, so a reader kept waiting by a busy machine still misses it.
        {"data 3 s after the echo on a cable: nothing received", SimFault::DelayAfterEcho(3000), 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> buf(2 * kPage + 2);
        sim.InjectFault("RPM", c.fault);
        EXPECT_EQ(c.expected, serial.CmdReadPageMulti(3, 2, buf.data(), 0, static_cast<int>(buf.size()))) << c.name;
        // Drops whatever the fault left in the queue, so that the next case does not take it for
        // its own echo.
        serial.ClearRxBuffer(0.5);
    }
}

TEST_F(SimSerialTest, CmdReadPageMulti_RadioLink_WaitsForLateFirstByte)
{
    serial.m_bRadioLink = 1;
    std::vector<unsigned char> buf(2 * kPage + 2);
    // 400 ms is past the cable's 300 ms window, so a full count here shows that the radio flag
    // lengthens the wait.
    sim.InjectFault("RPM", SimFault::DelayAfterEcho(400));
    EXPECT_EQ(2 * kPage, serial.CmdReadPageMulti(3, 2, buf.data(), 0, static_cast<int>(buf.size())));
    // Gaps up to a second are taken on the radio link.
    sim.InjectFault("RPM", SimFault::DelayAfterEcho(900));
    EXPECT_EQ(2 * kPage, serial.CmdReadPageMulti(3, 2, buf.data(), 0, static_cast<int>(buf.size())));
}

TEST_F(SimSerialTest, CmdReadPageMulti_BufferTooSmall_SendsNothing)
{
    // One byte short: the LF and both pages would fit, the check byte would not. The size is
    // checked before the command goes out.
    std::vector<unsigned char> buf(2 * kPage + 1);
    EXPECT_EQ(0, serial.CmdReadPageMulti(3, 2, buf.data(), 0, static_cast<int>(buf.size())));
    // Gives a command sent by mistake time to reach the simulator; checked at once, the list could
    // be empty merely because nothing had arrived yet.
    Sleep(30);
    EXPECT_TRUE(sim.Commands().empty());
}

// ---- Compressed reads ---------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadPageMultiComp_ReturnsLengthFromHeaderAndTheData)
{
    const std::string data = sim.CompressedData(4, 10);
    // With no data the comparisons below would hold for an empty reply too.
    ASSERT_FALSE(data.empty());
    // Room for ten pages plus four bytes: the LF, two length bytes and the check byte. The data
    // starts at index 3.
    std::vector<unsigned char> buf(10 * kPage + 4);
    EXPECT_EQ(static_cast<int>(data.size()),
              serial.CmdReadPageMultiComp(4, 10, buf.data(), 0, static_cast<int>(buf.size())));
    // Page and count go out in hexadecimal, so ten pages are sent as "A".
    EXPECT_EQ(1, CountCommands("RPRC 4 A"));
    // The length comes low byte first.
    EXPECT_EQ(data.size(), static_cast<size_t>(buf[1] + 256 * buf[2]));
    EXPECT_EQ(data, Bytes(buf.data() + 3, data.size()));
}

TEST_F(SimSerialTest, CmdReadPageMultiComp_HeaderLength0210_Expects528Bytes)
{
    // 0x210 gives the bytes 0x10 and 0x02, and 16 + 2 * 256 = 528. Read in the wrong order they
    // would give 0x1002, or 4098.
    sim.SetCompressedReply(2, 1, std::string(0x210, '\x07'));
    std::vector<unsigned char> buf(kPage + 4);
    EXPECT_EQ(0x210, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, static_cast<int>(buf.size())));
    EXPECT_EQ(0x10, buf[1]);
    EXPECT_EQ(0x02, buf[2]);
}

TEST_F(SimSerialTest, CmdReadPageMultiComp_Faults)
{
    sim.SetCompressedReply(2, 1, std::string(100, '\x03'));
    std::vector<unsigned char> buf(kPage + 4);
    const int cap = static_cast<int>(buf.size());
    sim.InjectFault("RPRC", SimFault::BadCheckByte());
    EXPECT_EQ(-100, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
    sim.InjectFault("RPRC", SimFault::ShortBlock(40));
    // ShortBlock(40) gives -40 exactly, whereas CmdReadPageMulti's short block also counts the LF.
    EXPECT_EQ(-40, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
    sim.InjectFault("RPRC", SimFault::BadEcho());
    EXPECT_EQ(-1, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
    // The cable allows 400 ms from the echo to the header (a 100 ms pause, then a 300 ms window); radio 10 s. The
    // delays stay well inside and far outside the window, so a busy machine's scheduling cannot move them across.
    sim.InjectFault("RPRC", SimFault::DelayAfterEcho(150));
    EXPECT_EQ(100, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
    sim.InjectFault("RPRC", SimFault::DelayAfterEcho(4000));
    EXPECT_EQ(0, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
    // The 104 bytes are the LF and length, the data and the check byte. Clearing before they
    // arrive would leave them to spoil the next exchange.
    WaitQueued(3 + 100 + 1); // the late reply comes and goes
    serial.ClearRxBuffer(0.01);
    serial.m_bRadioLink = 1;
    // 500 ms is beyond the cable's 400 ms but well within the radio's 10 s.
    sim.InjectFault("RPRC", SimFault::DelayAfterEcho(500));
    EXPECT_EQ(100, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, cap));
}

TEST_F(SimSerialTest, CmdReadPageMultiComp_LengthBeyondBuffer_NeverWritesPast)
{
    sim.SetCompressedReply(2, 1, std::string(600, '\x01'));
    // The real buffer holds 700 bytes, more than the whole 604-byte reply, while the reader is
    // told 300. An overrun would then show as changed filler instead of damaging other memory.
    std::vector<unsigned char> buf(700, 0x5A);
    EXPECT_EQ(-1, serial.CmdReadPageMultiComp(2, 1, buf.data(), 0, 300));
    // Only the three header bytes may change. Even the room below the stated 300 stays untouched,
    // because the length is refused before any data is stored.
    for (size_t i = 3; i < buf.size(); ++i)
        ASSERT_EQ(0x5A, buf[i]) << i;
}

// ---- Single-page and fragment reads -------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdReadPage_OnePageOrBuffer_DataFromIndexZero)
{
    // Exactly one page: this reader keeps the LF and check byte out of the caller's buffer, unlike
    // CmdReadPageMulti.
    std::vector<unsigned char> buf(kPage);
    EXPECT_EQ(kPage, serial.CmdReadPage(0x1A, 1, buf.data(), 0, kPage));
    EXPECT_EQ(1, CountCommands("RPB 1A"));
    EXPECT_EQ(sim.Page(0x1A), Bytes(buf.data(), kPage));
    EXPECT_EQ(kPage, serial.CmdReadPage(0x1A, 1, buf.data(), 1, kPage));
    EXPECT_EQ(1, CountCommands("RBB 1"));
    sim.InjectFault("RPB", SimFault::ShortBlock(100));
    EXPECT_EQ(-100, serial.CmdReadPage(0x1A, 1, buf.data(), 0, kPage));
    sim.InjectFault("RPB", SimFault::NoReply());
    // A missing echo gives 0 here, where CmdReadPageMulti gives -1.
    EXPECT_EQ(0, serial.CmdReadPage(0x1A, 1, buf.data(), 0, kPage));
}

TEST_F(SimSerialTest, CmdReadPageFragment_132Bytes_AndBufferFormNeedsWholePage)
{
    std::vector<unsigned char> buf(kPage, 0x5A);
    // Both offsets are inclusive: 0x107 - 0x84 + 1 = 263 - 132 + 1 = 132 bytes.
    EXPECT_EQ(132, serial.CmdReadPageFragment(5, 0x84, 0x107, buf.data(), 0, 132));
    EXPECT_EQ(1, CountCommands("RPB 5 84 107"));
    EXPECT_EQ(sim.Page(5).substr(0x84, 132), Bytes(buf.data(), 132));
    EXPECT_EQ(0x5A, buf[132]);
    // "RBB 1" returns a whole page: a fragment-sized buffer is refused before anything is sent.
    EXPECT_EQ(0, serial.CmdReadPageFragment(5, 0x84, 0x107, buf.data(), 1, 132));
    EXPECT_EQ(0, CountCommands("RBB"));
    sim.InjectFault("RPB", SimFault::BadEcho());
    EXPECT_EQ(-1, serial.CmdReadPageFragment(5, 0x84, 0x107, buf.data(), 0, 132));
}

// ---- Page-buffer write --------------------------------------------------------------------------------------------

TEST_F(SimSerialTest, CmdWriteDataFlashBuffer_Count16_Sends18BytesAfterCommand)
{
    // The caller's block: the lead byte 0x0A, the 16 data bytes, their sum; all 18 go out as they are.
    std::vector<unsigned char> data(18);
    data[0] = 0x0A;
    for (int i = 1; i <= 16; ++i)
        data[i] = static_cast<unsigned char>(0x30 + i);
    // The end iterator is exclusive, so the sum covers indexes 1 to 16 and leaves out the lead
    // byte.
    data[17] = Sum8(std::string(data.begin() + 1, data.begin() + 17));
    EXPECT_EQ(1, serial.CmdWriteDataFlashBuffer(0x20, 16, data.data(), 2, 50));
    // The command names the page buffer first, then offset and count in hexadecimal: 16 becomes
    // "10".
    EXPECT_EQ(1, CountCommands("WBB 2 20 10"));
    const std::string received = sim.ReceivedBytes();
    // The command line comes first in the received bytes, so the block is the last 18.
    EXPECT_EQ(std::string(data.begin(), data.end()), received.substr(received.size() - 18));
    EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 17), sim.GetBytes(SimMemory::PageBuffer2, 0x20, 16));
}

TEST_F(SimSerialTest, CmdWriteDataFlashBuffer_Refused_ReturnsZeroOnlyAfterTenSeconds)
{
    std::vector<unsigned char> data(18, 0);
    data[0] = 0x0A;
    data[17] = 1; // wrong sum: the logger answers the echo and "?"
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, serial.CmdWriteDataFlashBuffer(0, 16, data.data(), 2, 0));
    // The "?" does not end the wait early; a caller is held for the full ten seconds.
    EXPECT_GE(Since(start), 10000u);
}
