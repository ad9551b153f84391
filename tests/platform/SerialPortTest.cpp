// Serial ports over a real pseudo-terminal: the test holds the master side, the port under test opens the slave
// through its COM number, as the program opens a logger's port.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/SerialPort.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCom = 42; // the COM number the tests map to their pseudo-terminal

// Polls pred every millisecond for at most 5 s of real time; true when it held.
bool WaitUntil(const std::function<bool()>& pred)
{
    // A steady clock, so a change of the system time cannot stretch or cut the wait.
    auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look after the deadline, in case the condition became true while this thread slept
    // or was not scheduled.
    return pred();
}

// Writes all bytes to fd (non-blocking), waiting for room at most 5 s in all; returns the bytes written.
size_t WriteAll(int fd, const std::vector<unsigned char>& data)
{
    size_t done = 0;
    auto end = Clock::now() + std::chrono::seconds(5);
    while (done < data.size() && Clock::now() < end) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n > 0) {
            // A write may take only part of the data, so the next one starts where this one ended.
            done += static_cast<size_t>(n);
        } else {
            // A full terminal and a real error both come here. Each waits up to 10 ms and tries
            // again, so a lasting error shows as a short count at the deadline.
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
    return done;
}

// Reads from fd until count bytes came or 5 s passed.
std::vector<unsigned char> ReadAll(int fd, size_t count)
{
    std::vector<unsigned char> out;
    auto end = Clock::now() + std::chrono::seconds(5);
    unsigned char buf[4096];
    while (out.size() < count && Clock::now() < end) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            // Never asks for more than is still missing, so surplus bytes stay in the terminal,
            // where a test can look for them afterwards.
            ssize_t n = read(fd, buf, std::min(sizeof buf, count - out.size()));
            if (n > 0)
                out.insert(out.end(), buf, buf + n);
        }
    }
    return out;
}

// Test data in which a lost, doubled or swapped block shows. The i / 251 part keeps it from
// repeating every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1) % 256 = 1.
std::vector<unsigned char> Pattern(size_t n)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 7 + i / 251) % 256); // every byte value, control characters included
    return v;
}

// The number of received bytes waiting in the port's queue. MAXDWORD means that the call failed,
// and the last error then tells why.
DWORD InQueue(HANDLE h)
{
    COMSTAT stat{};
    DWORD errors = 0;
    return ClearCommError(h, &errors, &stat) ? stat.cbInQue : MAXDWORD;
}

// Creates a new pseudo-terminal for each test and maps COM42 to its slave side. The tests play the
// logger on m_master and call the port functions on m_port.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test program.
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        // The slave side can be opened only after both grantpt and unlockpt.
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(m_master, name, sizeof name), 0);
        m_slavePath = name;
        // With a non-blocking master, the helpers above can keep their deadlines, and a read of an
        // empty terminal returns at once.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        platform::SetComPortPathForTest(kCom, m_slavePath);
    }

    void TearDown() override
    {
        // A test that closes the port or the master itself resets the member, so that nothing is
        // closed twice here.
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
        if (m_master >= 0)
            close(m_master);
        // An empty path removes the mapping, so it does not outlive the terminal it points to.
        platform::SetComPortPathForTest(kCom, "");
    }

    // Opens the port the way the communication library does: queues, 8N1 at baud, reads that never wait.
    HANDLE OpenConfigured(DWORD baud = CBR_115200)
    {
        HANDLE h = CreateFile(L"COM42:", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return h;
        // The receive queue of 65535 bytes is what lets the burst tests leave 60000 bytes unread.
        SetupComm(h, 65535, 1024);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        // Starts from the current settings, so fields not set below keep valid values.
        GetCommState(h, &dcb);
        dcb.BaudRate = baud;
        dcb.fBinary = TRUE;
        dcb.fParity = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fAbortOnError = FALSE;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        EXPECT_TRUE(SetCommState(h, &dcb));
        COMMTIMEOUTS t{};
        GetCommTimeouts(h, &t);
        // MAXDWORD with two zeros means that a read returns at once with whatever is queued, even
        // nothing. The tests that need waiting change this through SetReadTimeouts.
        t.ReadIntervalTimeout = MAXDWORD;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = 0;
        // A write may take 10 ms per byte plus 1000 ms, so 256 bytes have 3560 ms.
        t.WriteTotalTimeoutMultiplier = 10;
        t.WriteTotalTimeoutConstant = 1000;
        EXPECT_TRUE(SetCommTimeouts(h, &t));
        // The settings above leave DTR and RTS out of automatic control, so the two lines are
        // raised by hand.
        EXPECT_TRUE(EscapeCommFunction(h, SETDTR));
        EXPECT_TRUE(EscapeCommFunction(h, SETRTS));
        // Remembered so that TearDown closes the port. A failed open returns earlier and leaves
        // the member invalid.
        m_port = h;
        return h;
    }

    // Changes only the read side of the time-outs. The tests use four forms: (MAXDWORD, 0, 0)
    // never waits; (MAXDWORD, MAXDWORD, c) waits up to c ms for a first byte; (0, 0, c) waits up
    // to c ms in all for the full count; (0, 0, 0) waits for the full count without limit.
    void SetReadTimeouts(DWORD interval, DWORD multiplier, DWORD constant)
    {
        COMMTIMEOUTS t{};
        ASSERT_TRUE(GetCommTimeouts(m_port, &t));
        t.ReadIntervalTimeout = interval;
        t.ReadTotalTimeoutMultiplier = multiplier;
        t.ReadTotalTimeoutConstant = constant;
        ASSERT_TRUE(SetCommTimeouts(m_port, &t));
    }

    int m_master = -1;
    std::string m_slavePath;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(SerialPortTest, SetCommState_StandardRates_ReadBackAs8N1AtThatRate)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    for (DWORD baud : {CBR_9600, CBR_115200, 230400u, 921600u}) {
        SCOPED_TRACE(baud);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ASSERT_TRUE(GetCommState(m_port, &dcb));
        // Only the rate changes between rounds, so the other checks show that setting a rate
        // leaves framing and flow control as they were.
        dcb.BaudRate = baud;
        ASSERT_TRUE(SetCommState(m_port, &dcb));
        DCB back{};
        back.DCBlength = sizeof back;
        ASSERT_TRUE(GetCommState(m_port, &back));
        EXPECT_EQ(back.BaudRate, baud);
        EXPECT_EQ(back.ByteSize, 8);
        EXPECT_EQ(back.Parity, NOPARITY);
        EXPECT_EQ(back.StopBits, ONESTOPBIT);
        EXPECT_EQ(back.fOutxCtsFlow, 0u);
        EXPECT_EQ(back.fOutX, 0u);
        EXPECT_EQ(back.fInX, 0u);
        EXPECT_EQ(back.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    }
}

TEST_F(SerialPortTest, SetCommState_RateOrFramingLinuxLacks_RefusedAndSettingsKept)
{
    ASSERT_NE(OpenConfigured(CBR_115200), INVALID_HANDLE_VALUE);
    struct Case {
        DWORD baud;
        BYTE byteSize;
        BYTE stopBits;
    };
    // Two rates without a Linux speed constant, then a byte size and a number of stop bits that
    // are refused. The rate in the last two is a valid one, so the framing alone causes the
    // refusal.
    for (Case c : {Case{CBR_14400, 8, ONESTOPBIT}, Case{12345, 8, ONESTOPBIT}, Case{CBR_9600, 9, ONESTOPBIT},
                   Case{CBR_9600, 8, ONE5STOPBITS}}) {
        SCOPED_TRACE(c.baud);
        DCB dcb{};
        ASSERT_TRUE(GetCommState(m_port, &dcb));
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.byteSize;
        dcb.StopBits = c.stopBits;
        // Cleared first, so the code checked below must come from this call.
        SetLastError(0);
        EXPECT_FALSE(SetCommState(m_port, &dcb));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        DCB back{};
        ASSERT_TRUE(GetCommState(m_port, &back));
        // The rate is still the one from opening. For the two framing cases this shows that the
        // valid 9600 was not applied either: a refused block changes nothing.
        EXPECT_EQ(back.BaudRate, CBR_115200);
        EXPECT_EQ(back.ByteSize, 8);
    }
}

TEST_F(SerialPortTest, RawLine_EveryByteValue_PassesUnchangedBothWaysWithoutEcho)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i); // CR, LF, XON, XOFF, Ctrl-C, Ctrl-D ... must not be cooked

    ASSERT_EQ(WriteAll(m_master, bytes), bytes.size());
    // The read below does not wait, so the test has to wait until all bytes are queued; otherwise
    // it could get only the first part.
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 256; })) << InQueue(m_port);
    // Asks for 300 bytes although 256 were sent, so additional bytes would show in the count.
    std::vector<unsigned char> got(300);
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(m_port, got.data(), 300, &n, NULL));
    got.resize(n);
    EXPECT_EQ(got, bytes);

    DWORD written = 0;
    ASSERT_TRUE(WriteFile(m_port, bytes.data(), 256, &written, NULL));
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(ReadAll(m_master, 256), bytes); // no LF to CR LF, nothing echoed back before them
    unsigned char extra;
    // The master does not block, so an empty terminal gives -1 here, and a result of 1 would mean
    // a surplus byte.
    EXPECT_LT(read(m_master, &extra, 1), 1);
}

TEST_F(SerialPortTest, ReadFile_EmptyQueue_ReturnsAtOnceWithNothing)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    unsigned char buf[64];
    // Starts at 99 to prove that the call sets the count to zero.
    DWORD n = 99;
    auto start = Clock::now();
    EXPECT_TRUE(ReadFile(m_port, buf, sizeof buf, &n, NULL));
    EXPECT_EQ(n, 0u);
    // A generous bound: it tells "at once" from a real wait without failing on a busy machine.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(InQueue(m_port), 0u);
}

TEST_F(SerialPortTest, ReadFile_FewerThanQueued_TakesOldestAndLeavesRestCounted)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    std::vector<unsigned char> bytes = Pattern(10);
    ASSERT_EQ(WriteAll(m_master, bytes), 10u);
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 10; }));
    unsigned char buf[10];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(m_port, buf, 3, &n, NULL));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 3), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 3));
    // Ten came and three were taken, so seven are left. The second read asks for ten and gets just
    // those seven.
    EXPECT_EQ(InQueue(m_port), 7u);
    ASSERT_TRUE(ReadFile(m_port, buf, 10, &n, NULL));
    ASSERT_EQ(n, 7u);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 7), std::vector<unsigned char>(bytes.begin() + 3, bytes.end()));
}

TEST_F(SerialPortTest, Burst_LargerThanKernelBufferWhileCallerPauses_QueuedWholeAndInOrder)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    const std::vector<unsigned char> bytes = Pattern(60000);
    size_t sent = 0;
    std::jthread writer([&] { sent = WriteAll(m_master, bytes); });
    // Writing ends before the first ReadFile. The terminal's own buffer holds far less than 60000
    // bytes, so the writer can finish only if the port takes bytes in by itself.
    writer.join(); // the caller reads nothing meanwhile
    ASSERT_EQ(sent, bytes.size());
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 60000; })) << InQueue(m_port);

    std::vector<unsigned char> got;
    unsigned char buf[4096];
    DWORD n = 0;
    // Reads do not wait here, so an empty queue gives a count of 0 and ends the loop.
    while (ReadFile(m_port, buf, sizeof buf, &n, NULL) && n > 0)
        got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
}

TEST_F(SerialPortTest, QueueFull_ReaderWaitsForRoom_NothingLost)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    // Shrinks the receive queue after opening. With 20000 bytes on the way, most must wait in the
    // terminal or in the writer until the test reads.
    ASSERT_TRUE(SetupComm(m_port, 256, 1024));
    const std::vector<unsigned char> bytes = Pattern(20000);
    size_t sent = 0;
    std::jthread writer([&] { sent = WriteAll(m_master, bytes); });
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 256; })); // full, and no more than full

    std::vector<unsigned char> got;
    unsigned char buf[100];
    DWORD n = 0;
    // The helper serves as a read loop with a time limit. Its result is not needed, since the size
    // and contents are checked afterwards.
    WaitUntil([&] {
        if (ReadFile(m_port, buf, sizeof buf, &n, NULL))
            got.insert(got.end(), buf, buf + n);
        return got.size() >= bytes.size();
    });
    // Joined before sent is looked at, because the other thread writes that variable.
    writer.join();
    EXPECT_EQ(sent, bytes.size());
    EXPECT_TRUE(got == bytes) << got.size();
}

TEST_F(SerialPortTest, ModemLines_OnPseudoTerminal_Tolerated)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    // A pseudo-terminal has no modem lines, yet the calls have to succeed, or a port on such a
    // device could not be set up.
    for (DWORD f : {SETDTR, CLRDTR, SETRTS, CLRRTS})
        EXPECT_TRUE(EscapeCommFunction(m_port, f)) << f;
    SetLastError(0);
    // 77 is not one of the function codes; unlike a missing line, an unknown code is an error.
    EXPECT_FALSE(EscapeCommFunction(m_port, 77));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SerialPortTest, OtherSideCloses_QueuedBytesFirstThenDeviceNotConnected)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(WriteAll(m_master, Pattern(5)), 5u);
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 5; }));
    // Closing the master hangs up the slave side, much like pulling out a USB adapter. The member
    // is reset so that TearDown does not close the descriptor again.
    close(m_master);
    m_master = -1;

    unsigned char buf[16];
    DWORD n = 0;
    // Bytes that came before the hang-up are still delivered; the error comes only once the queue
    // is empty.
    ASSERT_TRUE(ReadFile(m_port, buf, sizeof buf, &n, NULL));
    EXPECT_EQ(n, 5u);
    // The hang-up may be noticed a little later, so this waits until ClearCommError fails. The
    // last error checked next is the one left by that final call.
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == MAXDWORD; }));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

    SetLastError(0);
    EXPECT_FALSE(ReadFile(m_port, buf, sizeof buf, &n, NULL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(n, 0u);
    SetLastError(0);
    EXPECT_FALSE(WriteFile(m_port, "x", 1, &n, NULL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    DCB dcb{};
    EXPECT_FALSE(GetCommState(m_port, &dcb));
    // The handle itself stays valid after the device has gone and still has to be closed.
    EXPECT_TRUE(CloseHandle(m_port));
    m_port = INVALID_HANDLE_VALUE;
}

TEST_F(SerialPortTest, SecondOpen_SamePortOrSameDevice_RefusedUntilClosed)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    // The process number in the name keeps test runs at the same time apart, and the unlink
    // removes a leftover link that would make symlink fail.
    std::string link = ::testing::TempDir() + "serial-link-" + std::to_string(getpid());
    unlink(link.c_str());
    ASSERT_EQ(symlink(m_slavePath.c_str(), link.c_str()), 0);
    platform::SetComPortPathForTest(43, link); // the same device under another number and name

    // COM43 is refused as well, so the check follows the device and not the COM number or the
    // path.
    for (const wchar_t* name : {L"COM42:", L"COM43:"}) {
        SetLastError(0);
        EXPECT_EQ(CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // The reason a person reads: the device as mapped, busy.
    EXPECT_EQ(platform::PortOpenFailure(42), m_slavePath + ": device busy");
    // The message names the path as mapped, here the link and not the terminal it leads to.
    EXPECT_EQ(platform::PortOpenFailure(43), link + ": device busy");
    // Another program: the kernel refuses its open (TIOCEXCL), or, for root who passes that, the lock does.
    int other = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Either outcome is accepted, since it depends on the rights of the user running the tests.
    // What matters is that a second program cannot get both the open and the lock.
    if (other >= 0) {
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
        close(other);
    } else {
        EXPECT_EQ(errno, EBUSY);
    }
    ASSERT_TRUE(CloseHandle(m_port));
    // Opening through the other number works once the first handle is closed, so closing gives up
    // both the exclusive use and the lock. The handle goes into m_port for TearDown to close.
    m_port = CreateFile(L"COM43:", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    EXPECT_NE(m_port, INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform::PortOpenFailure(43), "") << "an open that succeeds clears the reason";
    platform::SetComPortPathForTest(43, "");
    unlink(link.c_str());
}

TEST_F(SerialPortTest, CreateFile_NoSuchPortOrNotAPort_FileNotFound)
{
    std::string regular = ::testing::TempDir() + "serial-regular-" + std::to_string(getpid());
    // An ordinary file: it exists and can be opened, but it is not a terminal.
    close(open(regular.c_str(), O_CREAT | O_WRONLY, 0600));
    platform::SetComPortPathForTest(44, "/nonexistent/ttyNothing");
    platform::SetComPortPathForTest(45, regular);
    // After the two mapped ports come numbers just outside 1 to 255, a missing or non-numeric
    // number, another device name, text after the colon and a plain file path.
    for (const wchar_t* name : {L"COM44:", L"COM45:", L"COM0:", L"COM256:", L"COM:", L"COMX:", L"LPT1:", L"COM42:x",
                                L"\\My Documents\\Morvane\\a.csv"}) {
        SetLastError(0);
        EXPECT_EQ(CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL), INVALID_HANDLE_VALUE)
            << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << name;
    }
    // The error code is the same for both ports; only this text tells a missing device from a file
    // of the wrong kind.
    EXPECT_EQ(platform::PortOpenFailure(44), "/nonexistent/ttyNothing: no such device");
    EXPECT_EQ(platform::PortOpenFailure(45), regular + ": not a serial device");
    platform::SetComPortPathForTest(44, "");
    platform::SetComPortPathForTest(45, "");
    unlink(regular.c_str());
}

TEST_F(SerialPortTest, ClosedHandle_Calls_FailWithInvalidHandle)
{
    // The other way to write a port name: with the device prefix, in lower case and without a
    // colon. The handle stays out of m_port because the test closes it itself.
    HANDLE h = CreateFile(L"\\\\.\\com42", GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(h));
    unsigned char buf[4];
    DWORD n = 7;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The count was 7 before the call, so even a call on a dead handle sets it to zero.
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(CloseHandle(h));
}

TEST_F(SerialPortTest, ReadTimeouts_OtherForms_WaitAsConfigured)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    unsigned char buf[8];
    DWORD n = 0;

    // A total time-out with nothing coming: TRUE with no bytes once it ran out.
    SetReadTimeouts(0, 0, 30);
    ASSERT_TRUE(ReadFile(m_port, buf, 4, &n, NULL));
    EXPECT_EQ(n, 0u);

    // No time-outs at all: waits until every byte asked for has come, in two pieces here.
    SetReadTimeouts(0, 0, 0);
    // The pause splits the data into two pieces, so a read that returned with what it had would
    // give 2 bytes and not 4.
    std::jthread writer([&] {
        WriteAll(m_master, {1, 2});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WriteAll(m_master, {3, 4});
    });
    ASSERT_TRUE(ReadFile(m_port, buf, 4, &n, NULL));
    writer.join();
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 4), (std::vector<unsigned char>{1, 2, 3, 4}));

    // Wait for the first byte, then return with what is there.
    SetReadTimeouts(MAXDWORD, MAXDWORD, 5000);
    // The read asks for eight bytes and returns after the first, long before its limit of 5000 ms.
    std::jthread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        WriteAll(m_master, {9});
    });
    ASSERT_TRUE(ReadFile(m_port, buf, 8, &n, NULL));
    late.join();
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(buf[0], 9);
}

TEST_F(SerialPortTest, ReadWaitingForEver_PortClosedByAnotherThread_Aborted)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    SetReadTimeouts(0, 0, 0);
    std::atomic<bool> started{false};
    std::jthread closer([&] {
        // The flag holds the close back until the reading thread is about to call ReadFile; the 10
        // ms then give the read time to start waiting.
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        CloseHandle(m_port);
    });
    unsigned char buf[4];
    DWORD n = 0;
    started = true;
    SetLastError(0);
    // Nothing is ever sent and no time-out applies, so only the close can end this read. It
    // reports an aborted operation, not an invalid handle, because the handle was valid when the
    // call began.
    EXPECT_FALSE(ReadFile(m_port, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    closer.join();
    m_port = INVALID_HANDLE_VALUE;
}

// A read that waits for bytes takes them from the device itself, while the reader thread stands aside; ClearCommError
// and the reads between them take what came meanwhile. Whichever takes them, the stream arrives whole and in order.
TEST_F(SerialPortTest, WaitingReadsAndLooksAtTheQueue_StreamArrivesWholeAndInOrder)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    const std::vector<unsigned char> bytes = Pattern(30000);
    std::jthread writer([&] {
        // Thirty pieces of 1000 bytes with short pauses, so that the reads below meet both an
        // empty and a filled queue. The length has to be a multiple of 1000, or the last piece
        // would run past the end.
        for (size_t at = 0; at < bytes.size(); at += 1000) {
            WriteAll(m_master, std::vector<unsigned char>(bytes.begin() + at, bytes.begin() + at + 1000));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::vector<unsigned char> got;
    unsigned char buf[700];
    DWORD n = 0;
    // A limit for the whole loop, so that lost bytes make the test fail instead of hang.
    const auto end = Clock::now() + std::chrono::seconds(20);
    for (int turn = 0; got.size() < bytes.size() && Clock::now() < end; ++turn) {
        // In turn: a read that waits for its first byte, a look at the count, a read of what is queued.
        if (turn % 3 == 0)
            SetReadTimeouts(MAXDWORD, MAXDWORD, 50);
        else if (turn % 3 == 1)
            InQueue(m_port);
        else
            SetReadTimeouts(MAXDWORD, 0, 0);
        // The turn that only looks at the count is left out. A read that times out gives a count
        // of 0 and adds nothing.
        if (turn % 3 != 1 && ReadFile(m_port, buf, sizeof buf, &n, NULL))
            got.insert(got.end(), buf, buf + n);
    }
    writer.join();
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
}

// After reads that waited on the device, the reader thread drains it again by itself: a burst beyond the kernel's
// buffer is queued whole while the caller calls nothing.
TEST_F(SerialPortTest, AfterWaitingReads_BurstWhileCallerPauses_QueuedWhole)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    SetReadTimeouts(MAXDWORD, MAXDWORD, 20);
    unsigned char buf[4096];
    DWORD n = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadFile(m_port, buf, sizeof buf, &n, NULL)); // nothing comes: each waits its 20 ms
    const std::vector<unsigned char> bytes = Pattern(60000);
    size_t sent = 0;
    std::jthread writer([&] { sent = WriteAll(m_master, bytes); });
    // No port function runs between the start of the writer and its end, so a reader thread that
    // stayed aside after the waits would leave the writer stuck until its deadline.
    writer.join();
    ASSERT_EQ(sent, bytes.size());
    ASSERT_TRUE(WaitUntil([&] { return InQueue(m_port) == 60000; })) << InQueue(m_port);
    std::vector<unsigned char> got;
    // Back to reads that do not wait, so the loop below ends as soon as the queue is empty.
    SetReadTimeouts(MAXDWORD, 0, 0);
    while (ReadFile(m_port, buf, sizeof buf, &n, NULL) && n > 0)
        got.insert(got.end(), buf, buf + n);
    EXPECT_TRUE(got == bytes) << got.size();
}

// Two threads reading at once (one of them waits on the device, the other for the queue): every byte reaches one
// of them, once.
TEST_F(SerialPortTest, TwoThreadsReadingAtOnce_EveryByteTakenOnce)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    SetReadTimeouts(MAXDWORD, MAXDWORD, 20);
    const std::vector<unsigned char> bytes = Pattern(20000);
    // Shared by both readers to tell when all bytes have been taken; it is atomic because both
    // threads add to it.
    std::atomic<size_t> total{0};
    std::vector<unsigned char> got[2];
    // Each reader has its own buffer and its own result, so the port and the total are all they
    // share. The 20 ms time-out brings a reader without data back to the loop condition.
    auto reader = [&](std::vector<unsigned char>& mine) {
        unsigned char buf[300];
        DWORD n = 0;
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (total < bytes.size() && Clock::now() < end) {
            if (ReadFile(m_port, buf, sizeof buf, &n, NULL) && n > 0) {
                mine.insert(mine.end(), buf, buf + n);
                total += n;
            }
        }
    };
    {
        // The enclosing block ends the threads' lifetime: a jthread joins when it is destroyed, so
        // both have finished before their results are read below.
        std::jthread first(reader, std::ref(got[0]));
        std::jthread second(reader, std::ref(got[1]));
        for (size_t at = 0; at < bytes.size(); at += 500) {
            WriteAll(m_master, std::vector<unsigned char>(bytes.begin() + at, bytes.begin() + at + 500));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::vector<unsigned char> all = got[0];
    all.insert(all.end(), got[1].begin(), got[1].end());
    std::vector<unsigned char> expected = bytes;
    // It is not known which thread got which bytes, so order cannot be checked. Sorting both sides
    // compares how often each byte value came, which shows lost or doubled bytes.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all.size(), bytes.size());
    EXPECT_TRUE(all == expected);
}

// A read that waits on the device ends when another thread aborts it (the port stays usable) or when the other side
// goes away.
TEST_F(SerialPortTest, ReadWaitingOnTheDevice_AbortedOrDeviceGone_EndsWithItsError)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    SetReadTimeouts(0, 0, 0); // until every byte asked for has come: no time-out ends it
    unsigned char buf[4];
    DWORD n = 0;
    {
        std::atomic<bool> ended{false};
        std::jthread purger([&] {
            // Again and again, so that one of them comes while the read waits.
            while (!ended) {
                // Aborts a read that is waiting. A call that comes before the read has begun has
                // nothing to abort, hence the repetition.
                PurgeComm(m_port, PURGE_RXABORT);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        SetLastError(0);
        EXPECT_FALSE(ReadFile(m_port, buf, 4, &n, NULL));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
        // Must be set before the block ends, because the purger is joined there and would
        // otherwise run for ever.
        ended = true;
    }
    SetReadTimeouts(MAXDWORD, MAXDWORD, 5000);
    // The purger has finished by now, so it cannot abort the read that follows. The byte that
    // arrives shows that an abort leaves the port working.
    ASSERT_EQ(WriteAll(m_master, {7}), 1u);
    ASSERT_TRUE(ReadFile(m_port, buf, 4, &n, NULL));
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(buf[0], 7);

    SetReadTimeouts(0, 0, 0);
    std::jthread closer([&] {
        // Gives the read time to start waiting, so that the hang-up reaches it in the middle of
        // the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(m_master);
    });
    SetLastError(0);
    EXPECT_FALSE(ReadFile(m_port, buf, 4, &n, NULL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    closer.join();
    // Reset only after the join, since the other thread uses the member until then.
    m_master = -1;
}

TEST_F(SerialPortTest, WriteFile_OtherSideNotReading_EndsAtWriteTimeoutWithPartialCount)
{
    ASSERT_NE(OpenConfigured(), INVALID_HANDLE_VALUE);
    COMMTIMEOUTS t{};
    ASSERT_TRUE(GetCommTimeouts(m_port, &t));
    // With a multiplier of 0 the limit is 50 ms whatever the length. At 10 ms per byte, four
    // million bytes would have many hours.
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = 50;
    ASSERT_TRUE(SetCommTimeouts(m_port, &t));
    std::vector<unsigned char> big(4 << 20, 0x55); // far beyond what the pseudo-terminal buffers
    DWORD written = 0;
    auto start = Clock::now();
    // Running out of time is not a failure: the call returns TRUE, and the written count alone
    // tells that the data is incomplete.
    EXPECT_TRUE(WriteFile(m_port, big.data(), static_cast<DWORD>(big.size()), &written, NULL));
    EXPECT_LT(written, big.size());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(ComPortTable, DefaultsEnvironmentAndOverrides_MapBothWays)
{
    // Variables set outside the test run would change the default mapping checked below.
    unsetenv("MORVANE_COM9");
    unsetenv("MORVANE_COM5");
    // COM1 to COM4 stand for ttyS0 to ttyS3, the number less 1. From COM5 on they stand for ttyUSB
    // devices, the number less 5, so COM7 is ttyUSB2. Numbers outside 1 to 255 give an empty path.
    EXPECT_EQ(platform::ComPortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::ComPortDevicePath(4), "/dev/ttyS3");
    EXPECT_EQ(platform::ComPortDevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(platform::ComPortDevicePath(7), "/dev/ttyUSB2");
    EXPECT_EQ(platform::ComPortDevicePath(0), "");
    EXPECT_EQ(platform::ComPortDevicePath(256), "");
    // The way back accepts a device name with or without "/dev/". A result of 0 means that no COM
    // number belongs to the device.
    EXPECT_EQ(platform::ComPortNumberForDevice("ttyUSB0"), 5);
    EXPECT_EQ(platform::ComPortNumberForDevice("/dev/ttyUSB2"), 7);
    EXPECT_EQ(platform::ComPortNumberForDevice("ttyS1"), 2);
    EXPECT_EQ(platform::ComPortNumberForDevice("ttyACM0"), 0);
    EXPECT_EQ(platform::ComPortNumberForDevice(""), 0);

    // Takes effect although the table was used before, so the environment is looked at again on
    // later calls.
    setenv("MORVANE_COM9", "/tmp/sim-logger", 1);
    EXPECT_EQ(platform::ComPortDevicePath(9), "/tmp/sim-logger");
    EXPECT_EQ(platform::ComPortNumberForDevice("/tmp/sim-logger"), 9);
    platform::SetComPortPathForTest(9, "/tmp/test-pty"); // a test's override wins over the environment
    EXPECT_EQ(platform::ComPortDevicePath(9), "/tmp/test-pty");
    // Removing the override brings the environment's path back, not the default.
    platform::SetComPortPathForTest(9, "");
    EXPECT_EQ(platform::ComPortDevicePath(9), "/tmp/sim-logger");
    unsetenv("MORVANE_COM9");

    // A device mapped explicitly is found under that number, before the default table's.
    setenv("MORVANE_COM12", "/dev/ttyUSB0", 1);
    EXPECT_EQ(platform::ComPortNumberForDevice("ttyUSB0"), 12);
    unsetenv("MORVANE_COM12");
    // A default number moved elsewhere no longer names its default device.
    setenv("MORVANE_COM5", "/tmp/elsewhere", 1);
    EXPECT_EQ(platform::ComPortNumberForDevice("ttyUSB0"), 0);
    // The environment belongs to the whole process, so a variable left set would change the ports
    // of later tests.
    unsetenv("MORVANE_COM5");
}

} // namespace
