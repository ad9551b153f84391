// The simulated logger spoken to over its pseudo-terminal with plain POSIX reads and writes, as a handheld would.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"

using namespace sim;

namespace {

using Steady = std::chrono::steady_clock;

std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

unsigned char Sum(const std::string& s)
{
    unsigned v = 0;
    for (char c : s)
        v += static_cast<unsigned char>(c);
    return static_cast<unsigned char>(v);
}

// How long a read waits for the next byte of an answer it knows the end of (its length or its line count). It returns
// as soon as the answer is whole, so this only bounds a fault; a busy machine may keep the simulator's thread waiting
// for a long time.
constexpr int kAnswerQuietMs = 10000;
// How long a read that expects nothing listens before it concludes that nothing comes.
constexpr int kSilenceMs = 200;

// The handheld's end of the line: the slave side opened raw.
class Line {
public:
    explicit Line(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios t{};
            ::tcgetattr(m_fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Line()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    void Send(const std::string& s)
    {
        size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::write(m_fd, s.data() + done, s.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
        }
    }
    // Collects what arrives until `want` bytes are in or `quietMs` of real time pass without a byte.
    std::string Read(size_t want = SIZE_MAX, int quietMs = kAnswerQuietMs)
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0)
                break;
            if (p.revents & (POLLHUP | POLLERR)) {
                m_hangup = true;
                break;
            }
            char buf[8192];
            const ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, want - got.size()));
            if (n <= 0) {
                m_hangup = n < 0 && errno == EIO;
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    std::string Exchange(const std::string& cmd, size_t want = SIZE_MAX, int quietMs = kAnswerQuietMs)
    {
        Send(cmd);
        return Read(want, quietMs);
    }
    // Collects until `lines` line ends (LF, or CR for the radio module's answers) are in, or quietMs pass.
    std::string ReadLines(int lines, char end = '\n', int quietMs = kAnswerQuietMs)
    {
        std::string got;
        while (lines > 0) {
            const std::string b = Read(1, quietMs);
            if (b.empty())
                break;
            got += b;
            if (b[0] == end)
                --lines;
        }
        return got;
    }
    std::string Ask(const std::string& cmd, int lines = 1, char end = '\n')
    {
        Send(cmd);
        return ReadLines(lines, end);
    }
    bool HungUp() const { return m_hangup; }

private:
    int m_fd = -1;
    bool m_hangup = false;
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockScale(20); // protocol delays of the simulator run twenty times faster
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        m_line = std::make_unique<Line>(m_sim.SlavePath());
        ASSERT_TRUE(m_line->Ok());
    }
    void TearDown() override
    {
        m_line.reset();
        m_sim.Stop();
        platform::SetClockScale(1);
    }
    // The answer of a block command: echo line CR LF, then `n` data bytes and the check byte.
    std::string Block(const std::string& cmd, size_t n) { return m_line->Exchange(cmd + "\r", cmd.size() + 2 + n + 1); }

    SimLogger m_sim{"VQ3520B"};
    std::unique_ptr<Line> m_line;
};

// The handheld's identification table, in its order: the first text found in the banner names the model.
int Identify(const std::string& reply)
{
    static const std::pair<const char*, int> kTable[] = {
        {"SINGLE CHANNEL VW", 8},     {"LOGGER VQ3520B", 15}, {"LOGGER VQ3520", 6},    {"TILT LOGGER VQL480B", 19},
        {"TILT LOGGER", 11},          {"LOGGER VQ3460", 7},   {"ZELKAMON LOGGER", 13}, {"ZELK GRAPHING LOGGER", 13},
        {"ZELK CLOSURE STATION", 16}, {"LOGGER VQ3170B", 12}, {"QOR RTU KAVEX", 17},   {"LOGGER VQ5280", 18},
        {"LOGGER VQ3690", 23},        {"VQ3810", 24},         {"VQ3740", 26},          {"ACOUSTIC", 27},
    };
    for (const auto& [text, type] : kTable)
        if (reply.find(text) != std::string::npos)
            return type;
    return 0;
}

} // namespace

TEST_F(SimTest, Banner_EveryModel_IsIdentifiedAsItsOwnType)
{
    ASSERT_EQ(SimModels().size(), 16u);
    for (const SimModelInfo& model : SimModels()) {
        ASSERT_TRUE(m_sim.SetModel(model.name));
        for (bool boot : {false, true}) {
            m_sim.SetBootloader(boot);
            const std::string reply = m_line->Ask("\r", 2);
            ASSERT_EQ(reply, "\r\n" + std::string(model.banner) + (boot ? " BOOTLOADER" : "") + "\r\n");
            EXPECT_EQ(Identify(reply), model.deviceType) << model.name;
        }
    }
}

TEST_F(SimTest, BlockReads_SpaceAndDashForms_SendEchoLfDataAndSum)
{
    m_sim.SetBytes(SimMemory::Eeprom, 0x10, Bytes({0x0A, 0x02, 0xFE, 0x80}));
    m_sim.SetBytes(SimMemory::SerialEe, 0x10, Bytes({1, 2, 3, 4}));
    m_sim.SetBytes(SimMemory::Ram, 0x10, Bytes({5, 6, 7, 8}));
    m_sim.SetBytes(SimMemory::ClockRam, 0x10, Bytes({9, 10, 11, 12}));
    struct Case {
        const char* cmd;
        SimMemory mem;
    } cases[] = {
        {"REB 0010 0013", SimMemory::Eeprom},   {"REB 0010-0013", SimMemory::Eeprom},
        {"RSB 0010 0013", SimMemory::SerialEe}, {"RSB 00010-00013", SimMemory::SerialEe},
        {"RRAMB 0010 0013", SimMemory::Ram},    {"RCRB 0010 0013", SimMemory::ClockRam},
    };
    for (const Case& c : cases) {
        const std::string data = m_sim.GetBytes(c.mem, 0x10, 4);
        const std::string reply = Block(c.cmd, 4);
        EXPECT_EQ(reply, std::string(c.cmd) + "\r\n" + data + static_cast<char>(Sum(data))) << c.cmd;
    }
}

TEST_F(SimTest, RejectedCommands_AnswerEchoAndQuestionMark)
{
    for (const char* cmd : {"XYZ", "REB 0013 0010", "REB 0000 1000", "REB 00G0 0010", "LS 3", "RPM 0 0", "RBB 3",
                            "WE 10 100", "RPB 0 0 210"}) {
        EXPECT_EQ(m_line->Ask(std::string(cmd) + "\r"), std::string(cmd) + " ?\r\n") << cmd;
    }
}

TEST_F(SimTest, TextCommands_AnswerOnTheEchoLine)
{
    EXPECT_EQ(m_line->Ask("WE 10 3F\r"), "WE 10 3F\r\n");
    EXPECT_EQ(m_line->Ask("RE 10\r"), "RE 10 3F\r\n");
    EXPECT_EQ(m_line->Ask("# 20\r"), "# 20\r\n");
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n");
    m_sim.SetSerialNumber("40123");
    EXPECT_EQ(m_line->Ask("SN\r"), "SN 40123\r\n");
    EXPECT_EQ(m_line->Ask("M 1\r", 2), "M 1\r\n2345.6B 21.5\r\n");
    // An LF after the CR (senders that add one) is not a command of its own.
    EXPECT_EQ(m_line->Ask("# 0\r\n#\r", 2), "# 0\r\n#\r\n");
    const std::vector<std::string> log = m_sim.Commands();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "WE 10 3F");
    EXPECT_EQ(log.back(), "#");
}

TEST_F(SimTest, BlockWrites_ChangeTheImage_BadSumChangesNothing)
{
    // WEB: CR LF, data, sum. A first data byte equal to LF is data, not the line end.
    const std::string data = Bytes({0x0A, 0x20, 0x30});
    EXPECT_EQ(m_line->Ask("WEB 0040 0003\r\n" + data + static_cast<char>(Sum(data))), "WEB 0040 0003\r\n");
    EXPECT_EQ(m_sim.GetBytes(SimMemory::Eeprom, 0x40, 3), data);
    EXPECT_EQ(m_line->Ask("WEB 0050 0003\r\n" + data + static_cast<char>(Sum(data) + 1)), "WEB 0050 0003 ?\r\n");
    EXPECT_EQ(m_sim.GetBytes(SimMemory::Eeprom, 0x50, 3), std::string(3, '\xFF'));
    // WSB: CR only, then data and sum.
    EXPECT_EQ(m_line->Ask("WSB 0100 0003\r" + data + static_cast<char>(Sum(data))), "WSB 0100 0003\r\n");
    EXPECT_EQ(m_sim.GetBytes(SimMemory::SerialEe, 0x100, 3), data);
    // WBB: buffer in decimal; the lead byte 0x0A, count data bytes, their sum.
    const std::string page(16, '\x5A');
    const char sum = static_cast<char>(Sum(page));
    const char lead = '\x0A';
    EXPECT_EQ(m_line->Ask("WBB 2 10 10\r" + (lead + page) + sum), "WBB 2 10 10\r\n");
    EXPECT_EQ(m_sim.GetBytes(SimMemory::PageBuffer2, 0x10, 16), page);
    EXPECT_EQ(m_sim.GetBytes(SimMemory::PageBuffer2, 0x20, 1), "\xFF");
}

TEST_F(SimTest, BufferWrite_OnlyLeadRecordSumTaken_Table)
{
    // Any other block of count + 2 bytes is refused and leaves the buffer as it was.
    const std::string page(16, '\x5A');
    const char sum = static_cast<char>(Sum(page));
    const char lead = '\x0A';
    const struct Case {
        const char* name;
        std::string block;
    } cases[] = {
        {"data, sum, sum", page + sum + sum},
        {"data, sum, lead (record shifted)", page + sum + lead},
        {"lead, data, wrong sum", lead + page + static_cast<char>(sum + 1)},
        {"another lead byte", '\r' + page + sum},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_line->Ask("WBB 2 30 10\r" + c.block), "WBB 2 30 10 ?\r\n") << c.name;
        EXPECT_EQ(m_sim.GetBytes(SimMemory::PageBuffer2, 0x30, 16), std::string(16, '\xFF')) << c.name;
    }
}

TEST_F(SimTest, BlockWrite_DataStop_RejectedAfterTwoSeconds)
{
    const auto start = Steady::now();
    m_line->Send("WEB 0040 0003\r\n" + Bytes({1, 2}));
    EXPECT_EQ(m_line->Read(17), "WEB 0040 0003 ?\r\n");
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(2000 / 20)); // 2000 ms at scale 20
    EXPECT_EQ(m_sim.GetBytes(SimMemory::Eeprom, 0x40, 2), std::string(2, '\xFF'));
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n"); // back to command lines
}

TEST_F(SimTest, PageReads_SinglePageFragmentRunAndBuffer)
{
    const std::string page1A = m_sim.Page(0x1A), page1B = m_sim.Page(0x1B);
    EXPECT_EQ(Block("RPB 1A", 528), "RPB 1A\r\n" + page1A + static_cast<char>(Sum(page1A)));
    const std::string frag = page1A.substr(0x84, 0x84);
    EXPECT_EQ(Block("RPB 1A 84 107", 0x84), "RPB 1A 84 107\r\n" + frag + static_cast<char>(Sum(frag)));
    const std::string run = page1A + page1B;
    EXPECT_EQ(Block("RPM 1A 2", 1056), "RPM 1A 2\r\n" + run + static_cast<char>(Sum(run)));
    const std::string buf1(528, '\x11');
    m_sim.SetBytes(SimMemory::PageBuffer1, 0, buf1);
    EXPECT_EQ(Block("RBB 1", 528), "RBB 1\r\n" + buf1 + static_cast<char>(Sum(buf1)));
}

// The download's expansion, written from the stream's description: per record a mask, then the set bytes.
static std::string Expand(const std::string& stream, int len, int maskBytes)
{
    std::string out, ref(static_cast<size_t>(std::max(len, 8 * maskBytes)), '\0');
    size_t pos = 0;
    while (pos < stream.size()) {
        const std::string mask = stream.substr(pos, static_cast<size_t>(maskBytes));
        pos += static_cast<size_t>(maskBytes);
        for (int j = 0; j < 8 * maskBytes; ++j)
            if (static_cast<unsigned char>(mask[static_cast<size_t>(j / 8)]) & (1u << (j % 8)))
                ref[j] = stream[pos++];
        out += ref.substr(0, static_cast<size_t>(len));
    }
    return out;
}

TEST_F(SimTest, CompressedRun_ExpandsToTheRecordsOfItsPages)
{
    struct Case {
        const char* model;
        int mask;
        int len;
    } cases[] = {{"VQ3520B", 5, 38}, {"VQ3460", 16, 128}, {"VQ3690", 65, 518}, {"VQ3170B", 2, 11}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_sim.SetModel(c.model));
        m_sim.FillRecordPages(0, 20, 7);
        ASSERT_EQ(m_sim.MaskBytes(), c.mask);
        ASSERT_EQ(m_sim.RecordLength(), c.len);
        m_line->Send("RPRC 3 A\r");
        const std::string head = m_line->Read(std::strlen("RPRC 3 A\r\n") + 2);
        ASSERT_EQ(head.substr(0, 10), "RPRC 3 A\r\n") << c.model;
        const size_t d = static_cast<unsigned char>(head[10]) + 256u * static_cast<unsigned char>(head[11]);
        const std::string rest = m_line->Read(d + 1);
        ASSERT_EQ(rest.size(), d + 1);
        const std::string data = rest.substr(0, d);
        EXPECT_EQ(static_cast<unsigned char>(rest[d]), Sum(data));
        std::string records;
        const int perPage = 525 / c.len;
        for (int p = 3; p < 13; ++p)
            records += m_sim.Page(p).substr(3, static_cast<size_t>(perPage * c.len));
        EXPECT_EQ(Expand(data, c.len, c.mask), records) << c.model;
        EXPECT_LT(d, records.size()) << c.model; // slowly drifting readings compress
    }
}

TEST_F(SimTest, CompressedRun_ReplacedStream_IsSentAsSet)
{
    const std::string stream = Bytes({0xFF, 0xFF, 1, 2, 3});
    m_sim.SetCompressedReply(0, 1, stream);
    EXPECT_EQ(Block("RPRC 0 1", 2 + stream.size()),
              "RPRC 0 1\r\n" + Bytes({5, 0}) + stream + static_cast<char>(Sum(stream)));
}

TEST_F(SimTest, StatusRecords_LengthRecordAndSum)
{
    const std::string k1 = m_sim.StatusRecord(1);
    ASSERT_EQ(k1.size(), 23u);
    EXPECT_EQ(Block("LS 1 3 3", 1 + k1.size()), "LS 1 3 3\r\n" + std::string(1, 23) + k1 + static_cast<char>(Sum(k1)));
    m_sim.SetStatusRecord(2, "ABC");
    EXPECT_EQ(Block("LS 2 20", 4), "LS 2 20\r\n\x03"
                                   "ABC" +
                                       std::string(1, static_cast<char>(Sum("ABC"))));
}

TEST_F(SimTest, RamText_FullRead_Is7504CharactersAndAClosingLine)
{
    // The read ends when the whole answer is in; the quiet time only bounds a fault (a busy machine may pause the
    // simulator for a while).
    const std::string reply = m_line->Exchange("RR 0000 085F\r", 14 + 7504 + 2 + 1, 5000);
    const std::string echo = "RR 0000 085F\r\n";
    ASSERT_EQ(reply.size(), echo.size() + 7504 + 2);
    EXPECT_EQ(reply.substr(echo.size(), 56), "0000: 01 00 64 00 00 FF FF FF D2 04 00 00 FF FF FF FF \r\n");
    EXPECT_EQ(reply.substr(reply.size() - 5), " \r\n\r\n");
}

TEST_F(SimTest, Faults_SpoilOneReplyEach)
{
    const std::string page = m_sim.Page(0);
    const char sum = static_cast<char>(Sum(page));
    const std::string echo = "RPB 0\r\n";
    struct Case {
        const char* name;
        SimFault fault;
        std::string expected;
    } cases[] = {
        {"NoReply", SimFault::NoReply(), ""},
        {"BadEcho", SimFault::BadEcho(), "~PB 0\r\n" + page + sum},
        {"Reject", SimFault::Reject(), "RPB 0 ?\r\n"},
        {"ShortBlock", SimFault::ShortBlock(5), echo + page.substr(0, 5)},
        {"NoCheckByte", SimFault::ShortBlock(528), echo + page},
        {"BadCheckByte", SimFault::BadCheckByte(), echo + page + static_cast<char>(sum + 1)},
        {"CorruptData", SimFault::CorruptData(), echo + static_cast<char>(page[0] ^ 0x55) + page.substr(1) + sum},
        {"NoEchoLf", SimFault::NoEchoLf(), "RPB 0\r" + page + sum},
        {"Noise", SimFault::Noise(std::string("\x00\x0D\xFF", 3)), echo + page + sum + std::string("\x00\x0D\xFF", 3)},
        {"Delay", SimFault::Delay(1000), echo + page + sum},
    };
    for (const Case& c : cases) {
        m_sim.InjectFault(c.fault);
        const size_t want = c.expected.empty() ? std::string::npos : c.expected.size();
        EXPECT_EQ(m_line->Exchange("RPB 0\r", want, c.expected.empty() ? kSilenceMs : kAnswerQuietMs), c.expected)
            << c.name;
        EXPECT_EQ(m_line->Exchange("RPB 0\r", echo.size() + 529), echo + page + sum) << c.name << " next";
    }
}

TEST_F(SimTest, Faults_DelayAndSlowBytes_FollowThePlatformClock)
{
    m_sim.InjectFault(SimFault::DelayAfterEcho(4000)); // 200 ms of real time at scale 20
    auto start = Steady::now();
    m_line->Send("RE 0\r");
    EXPECT_EQ(m_line->Read(8), "RE 0 FF\r");
    EXPECT_EQ(m_line->Read(1), "\n");
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(4000 / 20));
    m_sim.InjectFault(SimFault::SlowBytes(400)); // 20 ms a byte
    start = Steady::now();
    EXPECT_EQ(m_line->Exchange("F\r", 8), "F 3.30\r\n");
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(7 * 20));
    // A late LF: the reply up to its CR at once, the LF after it later (100 ms of real time).
    m_sim.InjectFault(SimFault::LateLf(2000));
    start = Steady::now();
    m_line->Send("RE 0\r");
    EXPECT_EQ(m_line->Read(8), "RE 0 FF\r");
    EXPECT_EQ(m_line->Read(1), "\n");
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(2000 / 20));
}

TEST_F(SimTest, PrefixFault_SpoilsOnlyMatchingCommandsForItsCount)
{
    m_sim.InjectFault("rpm", SimFault::Reject(), 2);
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n");
    EXPECT_EQ(m_line->Ask("RPM 0 2\r"), "RPM 0 2 ?\r\n");
    EXPECT_EQ(m_line->Ask("RPM 0 2\r"), "RPM 0 2 ?\r\n");
    EXPECT_EQ(m_line->Exchange("RPM 0 2\r", 1066).size(), 9u + 1056 + 1);
}

TEST_F(SimTest, Unplug_HangsUpTheLine)
{
    m_sim.InjectFault(SimFault::Unplug());
    m_line->Send("F\r");
    EXPECT_EQ(m_line->Read(), ""); // ends at the hang-up
    EXPECT_TRUE(m_line->HungUp());
}

TEST_F(SimTest, UnsolicitedLines_MonitorAndDiscoveryForms)
{
    m_sim.EmitMonitorLine("12.5");
    EXPECT_EQ(m_line->Read(7), "*12.5\r\n");
    m_sim.EmitDiscovery("", 0x04030201u, 100);
    EXPECT_EQ(m_line->Read(6), Bytes({'{', 1, 2, 3, 4, '}'}));
    EXPECT_EQ(m_line->Read(std::string::npos, kSilenceMs), ""); // nothing else
}

TEST_F(SimTest, RadioModule_PlusPlusPlusAtCommandsAndBack)
{
    m_sim.EnableRadioModule(true);
    m_sim.SetRadioGuardTime(1000); // 50 ms of real time at scale 20
    // The command mode ends on its own after CT without a command; far more than a busy machine can delay the test.
    m_sim.SetRadioCommandTimeout(100000000);
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n"); // transparent: the logger answers
    ::usleep(80 * 1000);
    m_line->Send("+++");
    EXPECT_EQ(m_line->Read(3), "OK\r");
    EXPECT_TRUE(m_sim.RadioCommandMode());
    EXPECT_EQ(m_line->Ask("ATDL\r", 1, '\r'), "0\r");
    EXPECT_EQ(m_line->Ask("ATDL 40A1B2C3\r", 1, '\r'), "OK\r");
    EXPECT_EQ(m_sim.RadioParam("DL"), "40A1B2C3");
    EXPECT_EQ(m_line->Ask("ATZZ\r", 1, '\r'), "ERROR\r");
    EXPECT_EQ(m_line->Ask("ATWR\r", 1, '\r'), "OK\r");
    EXPECT_EQ(m_line->Ask("ATCN\r", 1, '\r'), "OK\r");
    EXPECT_FALSE(m_sim.RadioCommandMode());
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n");
}

TEST_F(SimTest, RadioModule_PlusWithoutGuardTime_GoesToTheLogger)
{
    m_sim.EnableRadioModule(true);
    m_sim.SetRadioGuardTime(1000);
    ::usleep(80 * 1000);
    // "+++" followed at once by more bytes is data.
    EXPECT_EQ(m_line->Ask("+++F\r"), "+++F ?\r\n");
    // "+++" right after other bytes (no silence before it) is data too.
    m_line->Send("F\r+++");
    EXPECT_EQ(m_line->ReadLines(1), "F 3.30\r\n");
    EXPECT_FALSE(m_sim.RadioCommandMode());
    EXPECT_EQ(m_line->Ask("\r"), "+++ ?\r\n");
}

TEST_F(SimTest, RadioModule_CommandModeTimesOut)
{
    m_sim.EnableRadioModule(true);
    m_sim.SetRadioGuardTime(200);
    m_sim.SetRadioCommandTimeout(2000); // 100 ms real
    ::usleep(30 * 1000);
    const DWORD sent = GetTickCount();
    m_line->Send("+++");
    EXPECT_EQ(m_line->Read(3), "OK\r");
    // It leaves the command mode by itself, no sooner than the guard time and CT after the pluses.
    const auto limit = Steady::now() + std::chrono::seconds(30);
    while (m_sim.RadioCommandMode() && Steady::now() < limit)
        ::usleep(1000);
    EXPECT_FALSE(m_sim.RadioCommandMode());
    EXPECT_GE(GetTickCount() - sent, 200u + 2000u);
    EXPECT_EQ(m_line->Ask("F\r"), "F 3.30\r\n");
}

TEST_F(SimTest, BaudPacing_TakesTheLineTimeInRealTime)
{
    m_sim.SetBaudPacing(115200);
    const std::string cmd = "RPM 0 2\r";
    const size_t n = 9 + 1056 + 1;
    const auto start = Steady::now();
    const std::string reply = m_line->Exchange(cmd, n, 500);
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    ASSERT_EQ(reply.size(), n);
    const double lineTime = n * 10.0 / 115200; // about 92 ms, whatever the clock scale
    EXPECT_GE(seconds, 0.95 * lineTime);
    // Paced, not stalled: the bytes keep flowing at about the rate (a busy machine may hold the thread a while).
    EXPECT_LT(seconds, 10 * lineTime + 5.0);
}

TEST(SimFixture, LoadsIdentityAndMemory)
{
    SimLogger s;
    ASSERT_TRUE(s.LoadFixture(std::string(MORVANE_SIM_FIXTURES) + "/vq3460.sim")) << s.LastError();
    EXPECT_EQ(s.Model().deviceType, 7);
    EXPECT_EQ(s.SerialNumber(), "30417");
    EXPECT_DOUBLE_EQ(s.Firmware(), 3.25);
    EXPECT_EQ(s.GetBytes(SimMemory::Eeprom, 0x341, 4), Bytes({0x10, 0x32, 0x54, 0x76}));
    EXPECT_EQ(s.GetBytes(SimMemory::Eeprom, 0x10, 5), "30417");
    EXPECT_EQ(s.Page(2).substr(0, 3), Bytes({0x02, 0x00, 0xA5}));
    EXPECT_EQ(s.StatusRecord(2).size(), 20u);
}

TEST(SimFixture, BadLine_FailsNamingTheLine)
{
    const std::string path = ::testing::TempDir() + "/bad-" + std::to_string(::getpid()) + ".sim";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("model VQ3520\n# comment\neeprom 0010: 01 0G\n", f);
    std::fclose(f);
    SimLogger s;
    EXPECT_FALSE(s.LoadFixture(path));
    EXPECT_NE(s.LastError().find(":3:"), std::string::npos) << s.LastError();
    EXPECT_EQ(s.Model().deviceType, 6);
    std::remove(path.c_str());
}

// The demonstration logger keeps what a settings write sends: the schedule lands in the EEPROM where the settings read
// takes it from, page copies are accepted, and "RT" and "WT" read and set the clock of its status record.
TEST(SimDemoTest, ScheduleClockAndPageCopies_KeptWhereTheProgramReadsThem)
{
    platform::SetClockScale(20);
    SimLogger sim("VQ3520B");
    ApplyDemoLogger(sim, "35201");
    ASSERT_TRUE(sim.Start()) << sim.LastError();
    Line line(sim.SlavePath());
    ASSERT_TRUE(line.Ok());
    EXPECT_EQ(line.Ask("RT\r"), "RT 24/02/03 12:00:00\r\n");
    EXPECT_EQ(line.Ask("WT 2025/06/07 08:09:10\r"), "WT 2025/06/07 08:09:10\r\n");
    EXPECT_EQ(line.Ask("RT\r"), "RT 25/06/07 08:09:10\r\n");
    const std::string status = sim.StatusRecord(1);
    ASSERT_GE(status.size(), 19u);
    uint32_t clock = 0;
    for (int i = 3; i >= 0; --i)
        clock = (clock << 8) | static_cast<unsigned char>(status[15 + static_cast<size_t>(i)]);
    EXPECT_EQ(clock, SimSeconds2000(2025, 6, 7, 8, 9, 10));
    EXPECT_EQ(line.Ask("WT 2025/13/07 08:09:10\r"), "WT 2025/13/07 08:09:10 ?\r\n");

    EXPECT_EQ(line.Ask("INTW 1 0:30:0 0\r"), "INTW 1 0:30:0 0\r\n");
    EXPECT_EQ(line.Ask("INTW 2 1:2:3 300\r"), "INTW 2 1:2:3 300\r\n");
    EXPECT_EQ(line.Ask("INTW 2\r"), "INTW 2\r\n");
    EXPECT_EQ(sim.GetBytes(SimMemory::Eeprom, 303, 11), Bytes({2, 0, 30, 0, 0, 0, 1, 2, 3, 0x2C, 0x01}));

    EXPECT_EQ(line.Ask("CPB 1 2\r"), "CPB 1 2\r\n");
    EXPECT_EQ(sim.GetBytes(SimMemory::PageBuffer2, 0, 528), sim.Page(1));
    sim.Stop();
    platform::SetClockScale(1);
}
