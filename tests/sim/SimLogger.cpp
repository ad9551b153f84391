// The simulated logger's core: the pseudo-terminal, the answering thread, reply framing, faults, pacing, the radio
// module and the memory image. The commands themselves are in SimCommands.cpp.

#include "tests/sim/SimLogger.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <thread>

#include "platform/Clock.h"
#include "platform/VirtualSerial.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimCommands.h"

namespace sim {

// ---- faults ----

SimFault SimFault::NoReply()
{
    // These factories start from a default SimFault and set one field, so a test can combine
    // faults by setting further fields on the result. Execute, ModuleReply and Enqueue act on
    // them.
    SimFault f;
    f.noReply = true;
    return f;
}
SimFault SimFault::BadEcho()
{
    SimFault f;
    f.badEcho = true;
    return f;
}
// The command's handler is not run, so a rejected write changes nothing in the memory image; the
// answer is the echo with " ?" added.
SimFault SimFault::Reject()
{
    SimFault f;
    f.reject = true;
    return f;
}
// The clamp matters because a negative cutAfter means that nothing is cut.
SimFault SimFault::ShortBlock(int dataBytes)
{
    SimFault f;
    f.cutAfter = std::max(0, dataBytes);
    return f;
}
SimFault SimFault::BadCheckByte()
{
    SimFault f;
    f.badCheckByte = true;
    return f;
}
// The first data byte is changed after Frame has computed the check byte, so the two no longer
// agree.
SimFault SimFault::CorruptData()
{
    SimFault f;
    f.corruptData = true;
    return f;
}
SimFault SimFault::NoEchoLf()
{
    SimFault f;
    f.noEchoLf = true;
    return f;
}
// Zero is not "no delay" here: WithLateLf then puts in the standing delay of SetLateLineFeed.
SimFault SimFault::LateLf(int ms)
{
    SimFault f;
    f.lateLfMs = std::max(0, ms);
    return f;
}
SimFault SimFault::Delay(int ms)
{
    SimFault f;
    f.delayMs = ms;
    return f;
}
// The pause falls between the echo's CR and its LF, so the LF arrives late together with the rest
// of the reply.
SimFault SimFault::DelayAfterEcho(int ms)
{
    SimFault f;
    f.delayAfterEchoMs = ms;
    return f;
}
SimFault SimFault::SlowBytes(int msPerByte)
{
    SimFault f;
    f.msPerByte = msPerByte;
    return f;
}
SimFault SimFault::Noise(const std::string& bytesAfter)
{
    SimFault f;
    f.noiseAfter = bytesAfter;
    return f;
}
// The line closes instead of a reply and stays closed until Stop and a new start, because Start
// returns at once while the simulator is running.
SimFault SimFault::Unplug()
{
    SimFault f;
    f.unplug = true;
    return f;
}

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPayloadTimeoutMs = 2000; // a block write whose data stop this long is given up
constexpr size_t kMaxLine = 8192;       // longest command line kept; more is dropped

// The cast is needed because toupper is undefined for negative char values, which bytes above 7F
// may be.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// An empty prefix matches each line, so a fault injected with one applies to whatever command
// comes.
bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    if (prefix.size() > s.size())
        return false;
    return Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

// Tick arithmetic across the 32-bit wrap: true when a is at or after b.
bool TickReached(DWORD now, DWORD due)
{
    // The signed difference orders ticks that lie less than 2^31 ms apart. With due 00000010 and
    // now FFFFFFF8 it is -24, so the time is not reached although now is the larger number.
    return static_cast<int32_t>(now - due) >= 0;
}

// A reply as bytes, with the places the faults work on.
struct Framed {
    std::string bytes;
    int echoEnd = -1;   // index just after the echo line's CR, -1 when there is no echo line
    int dataStart = -1; // index of the first data byte, -1 when the reply has no data part
    int dataLen = 0;
    int checkPos = -1; // index of the check byte, -1 when none
};

// One run of bytes to send; it starts gapMs (platform clock) after it reaches the front of the queue.
struct Segment {
    std::string bytes;
    size_t pos = 0;
    int gapMs = 0;
    int msPerByte = 0;
    bool started = false;
    // Also moved forward after each byte of a slow segment, so one field serves both the gap
    // before the segment and the gaps inside it.
    DWORD readyTick = 0;
};

// Bytes from EmitRaw wait here until their tick and then join the end of the output queue, so they
// do not cut into a reply queued earlier.
struct Scheduled {
    DWORD due;
    std::string bytes;
};

// TakeFault takes the first match in the list, so of two overlapping prefixes the one injected
// first wins until it is used up.
struct PrefixFault {
    std::string prefix;
    SimFault fault;
    int times; // < 0: for ever
};

struct CommandEntry {
    SimHandler handler;
    // Empty for a command that carries no binary data; otherwise it gives the number of bytes to
    // collect before the handler runs, or a negative number for bad arguments.
    SimPayloadSize payloadSize;
};

} // namespace

// The answering thread loops through RunTimers, WriteOutput and the received bytes, while other
// threads enter through SimLogger's methods. A line travels from LoggerByte to OnLine, Execute,
// the handler, Frame and Enqueue, and leaves as segments in out.
struct SimLogger::Impl {
    SimLogger* self = nullptr;
    std::function<bool(SimLogger&, unsigned char)> remoteHook; ///< the far side of the radio link (SetRemoteByteHook)

    // Everything below up to the thread-only part is guarded by lock. Recursive: handlers run with it held and may
    // call the public accessors.
    mutable std::recursive_mutex lock;
    // The "any" variant is needed because the plain condition variable works only with std::mutex,
    // and lock is recursive.
    mutable std::condition_variable_any logChanged;

    SimModelInfo model{};
    std::string banner;
    bool bootloader = false;
    double firmware = 0;
    std::string serial = "12345";
    std::string clockText = "26/12/16 10:00:00";
    std::string baudText = "115200";
    int maxChannels = 0;
    int channels = 0;

    std::vector<uint8_t> eeprom, serialEe, ram, clockRam, flash, buffer1, buffer2;
    std::map<std::pair<int, int>, std::string> compressedOverride;
    std::string status[3];
    std::map<std::string, std::string> readingLines;
    std::map<std::string, std::string> answers;

    // Keys are upper case, as ParseCommand makes the keyword. Map nodes do not move, so
    // payloadEntry stays valid while other commands are registered.
    std::map<std::string, CommandEntry> commands;

    std::vector<PrefixFault> prefixFaults;
    // Used by the next line that no prefix fault claims, and then cleared.
    std::optional<SimFault> nextFault;
    int lateLfMs = 0; ///< the standing late LF (SetLateLineFeed)

    std::vector<std::string> log;
    std::string received;

    std::deque<Segment> out;
    std::vector<Scheduled> scheduled;

    bool radioOn = false;
    bool radioCommandMode = false;
    int guardMs = 1000;
    int commandTimeoutMs = 10000;
    std::map<std::string, std::string> radioParams;

    std::string slavePath;
    std::string lastError;

    // Atomic because SetBaudPacing and BytesSent work without taking lock.
    std::atomic<int> baud{0};
    std::atomic<uint64_t> sent{0};
    std::atomic<bool> running{false};

    // The virtual serial line instead of the pseudo-terminal (StartVirtual), and the COM number it sits behind.
    std::shared_ptr<platform::VirtualSerialLine> vline;
    int vcom = 0;
    std::set<int> extraComs; ///< further COM numbers that lead to the line (ServeComPort)

    // Thread-only state (and the controlling thread while the thread is not running).
    int master = -1;
    int slave = -1;
    // A pipe the thread polls beside the terminal: a byte written to its other end cuts the wait
    // short, so new output or a stop is noticed at once.
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;

    std::string line;           // command line being received
    bool inPayload = false;     // taking the binary bytes of a block write
    bool payloadSkipLf = false; // one LF before the data is still to be dropped
    size_t payloadNeed = 0;
    DWORD payloadDeadline = 0;
    // Together with payloadFault and payloadEntry this carries the command from its line to the
    // last data byte; the fault was drawn when the line came and is applied when the data are
    // complete.
    SimCommand payloadCommand;
    SimFault payloadFault;
    const CommandEntry* payloadEntry = nullptr;

    bool anyRx = false;
    DWORD lastRxTick = 0;
    int plusCount = 0;  // "+" held back by the radio module
    DWORD plusTick = 0; // when the last of them came
    std::string atLine;
    DWORD lastAtTick = 0;

    // While set, the next paced write starts a new time origin, so a quiet line does not save up a
    // budget that would then go out as one burst.
    bool paceIdle = true;
    SteadyClock::time_point paceOrigin;
    uint64_t pacedBytes = 0;

    // ---- set-up ----

    void ApplyModel(const SimModelInfo& m)
    {
        model = m;
        banner = m.banner;
        firmware = m.firmware;
        maxChannels = m.maxChannels;
        channels = m.channels;
        // resize keeps what is already there and gives FF only to added bytes, so a model change
        // does not erase a memory of the same size. SetModel therefore refills the record pages
        // itself.
        eeprom.resize(static_cast<size_t>(m.eepromSize), 0xFF);
        serialEe.resize(static_cast<size_t>(m.serialEeSize), 0xFF);
        ram.resize(static_cast<size_t>(m.ramSize), 0xFF);
        clockRam.resize(128, 0);
        flash.resize(static_cast<size_t>(m.flashPages) * kPageSize, 0xFF);
        buffer1.resize(kPageSize, 0xFF);
        buffer2.resize(kPageSize, 0xFF);
    }

    // Callers hold lock while they use the result, because a model or page count change can move
    // the bytes of these vectors.
    std::vector<uint8_t>* Memory(SimMemory mem)
    {
        switch (mem) {
        case SimMemory::Eeprom:
            return &eeprom;
        case SimMemory::SerialEe:
            return &serialEe;
        case SimMemory::Ram:
            return &ram;
        case SimMemory::ClockRam:
            return &clockRam;
        case SimMemory::Flash:
            return &flash;
        case SimMemory::PageBuffer1:
            return &buffer1;
        case SimMemory::PageBuffer2:
            return &buffer2;
        }
        return &eeprom;
    }

    void Wake()
    {
        if (vline)
            vline->Interrupt();
        // The pipe does not block. If it is full, a wake-up is already waiting in it, so a failed
        // write loses nothing.
        if (wakeWrite >= 0) {
            const char b = 1;
            ssize_t r = ::write(wakeWrite, &b, 1);
            (void)r;
        }
    }

    // ---- output ----

    void Enqueue(Framed f, const SimFault& fault)
    {
        std::string& b = f.bytes;
        // The changes that keep the length come first, while echoEnd, dataStart and checkPos still
        // point at the right bytes; the steps that shorten the reply follow.
        if (fault.badEcho) {
            // A banner has no echo line, so the whole text is searched and its first visible
            // character is spoiled instead.
            const size_t end = f.echoEnd >= 0 ? static_cast<size_t>(f.echoEnd) : b.size();
            for (size_t i = 0; i < end; ++i) {
                if (b[i] != '\r' && b[i] != '\n') {
                    b[i] = '~';
                    break;
                }
            }
        }
        if (fault.corruptData && f.dataLen > 0)
            b[static_cast<size_t>(f.dataStart)] ^= 0x55;
        // The addition wraps, so FF becomes 00 and the byte differs from the right one in every
        // case.
        if (fault.badCheckByte && f.checkPos >= 0)
            b[static_cast<size_t>(f.checkPos)] += 1;
        if (fault.cutAfter >= 0) {
            // With a data part the cut counts data bytes only: cutAfter 100 sends the echo, the
            // header and 100 bytes, without check byte and trailer. A text reply is cut to that
            // many bytes in total.
            if (f.dataStart >= 0)
                b.resize(static_cast<size_t>(f.dataStart) + static_cast<size_t>(std::min(fault.cutAfter, f.dataLen)));
            else
                b.resize(std::min(b.size(), static_cast<size_t>(fault.cutAfter)));
        }
        // The size is tested because a cut may already have removed the echo's LF.
        if (fault.noEchoLf && f.echoEnd >= 0 && b.size() > static_cast<size_t>(f.echoEnd) &&
            b[static_cast<size_t>(f.echoEnd)] == '\n')
            b.erase(static_cast<size_t>(f.echoEnd), 1);

        // The late LFs: the LF after the CR of each text line that no binary part follows (a block's echo line
        // keeps its LF with the data, which come in the same burst).
        std::vector<size_t> lateLfs;
        // The search begins behind the binary part, because data may contain the bytes 0D 0A by
        // chance and must not be torn apart there.
        size_t textFrom = 0;
        if (f.checkPos >= 0)
            textFrom = static_cast<size_t>(f.checkPos) + 1;
        else if (f.dataStart >= 0)
            textFrom = static_cast<size_t>(f.dataStart) + static_cast<size_t>(std::max(f.dataLen, 0));
        // Starting at 1 or later keeps b[i - 1] inside the string.
        for (size_t i = std::max<size_t>(textFrom, 1); fault.lateLfMs > 0 && i < b.size(); ++i)
            if (b[i] == '\n' && b[i - 1] == '\r')
                lateLfs.push_back(i);

        size_t split = b.size();
        if (fault.delayAfterEchoMs > 0 && f.echoEnd >= 0)
            split = std::min(b.size(), static_cast<size_t>(f.echoEnd));
        // When there is leading noise it carries the reply delay, and the reply follows it without
        // a second one.
        if (!fault.noiseBefore.empty())
            Queue(fault.noiseBefore, fault.delayMs, fault.msPerByte);
        Queue(b, 0, split, lateLfs, fault, true);
        if (split < b.size())
            Queue(b, split, b.size(), lateLfs, fault, false);
        if (!fault.noiseAfter.empty())
            Queue(fault.noiseAfter, 0, fault.msPerByte);
    }

    // Queues bytes as a segment that starts gapMs after the one before.
    void Queue(const std::string& bytes, int gapMs, int msPerByte)
    {
        Segment s;
        s.bytes = bytes;
        s.gapMs = gapMs;
        s.msPerByte = msPerByte;
        out.push_back(std::move(s));
    }

    // Queues b[from, to) after the fault's delay (first part) or the delay after the echo; each late LF in it starts
    // a segment of its own, lateLfMs after its CR.
    void Queue(const std::string& b, size_t from, size_t to, const std::vector<size_t>& lateLfs, const SimFault& fault,
               bool first)
    {
        int gap = first ? (fault.noiseBefore.empty() ? fault.delayMs : 0) : fault.delayAfterEchoMs;
        // With a 3 ms late LF, the text S CR LF A CR LF is queued as "S CR", then "LF A CR" after
        // 3 ms, then "LF" after another 3 ms.
        for (size_t cut : lateLfs) {
            // A cut at the very start is skipped: after a split behind the echo's CR, the second
            // part begins with that LF and already has the gap of delayAfterEchoMs.
            if (cut <= from || cut >= to)
                continue;
            Queue(b.substr(from, cut - from), gap, fault.msPerByte);
            from = cut;
            gap = fault.lateLfMs;
        }
        Queue(b.substr(from, to - from), gap, fault.msPerByte);
    }

    // Builds echo, CR, LF, header, data, check byte and trailer in that order and notes the
    // positions Enqueue needs. A rejected command gets the echo with " ?" and the line end, and
    // nothing else.
    static Framed Frame(const SimReply& r)
    {
        Framed f;
        std::string& b = f.bytes;
        b = r.echo;
        if (r.reject)
            b += " ?";
        b += '\r';
        f.echoEnd = static_cast<int>(b.size());
        b += '\n';
        if (r.reject)
            return f;
        b += r.header;
        // A reply with a check byte but no data still gets a data position, so that a cut removes
        // its check byte as well.
        if (!r.data.empty() || r.hasCheck) {
            f.dataStart = static_cast<int>(b.size());
            f.dataLen = static_cast<int>(r.data.size());
            b += r.data;
        }
        if (r.hasCheck) {
            // The check byte is the sum of the data bytes alone, modulo 256; the header is not
            // counted. The data FF 02 sum to 101 hexadecimal, so 01 is sent.
            unsigned sum = 0;
            for (char c : r.data)
                sum += static_cast<unsigned char>(c);
            f.checkPos = static_cast<int>(b.size());
            b += static_cast<char>(sum & 0xFF);
        }
        b += r.trailer;
        return f;
    }

    bool LineUp() const { return master >= 0 || (vline && !vline->Unplugged()); }

    // Queued output is dropped with the line, so an old reply cannot appear on the next
    // connection. The descriptors go to -1, which LineUp reads as closed and which keeps a second
    // call from closing them again.
    void CloseLine()
    {
        if (vline)
            vline->Unplug();
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
        out.clear();
    }

    // Writes what is due. Returns the real-time nanoseconds until something more can be written (-1: nothing waits on
    // real time); *tickWait the platform milliseconds until a delayed segment starts (-1: none); *wantOut when the
    // pseudo-terminal is full.
    int64_t WriteOutput(DWORD now, int* tickWait, bool* wantOut)
    {
        *tickWait = -1;
        *wantOut = false;
        while (!out.empty() && LineUp()) {
            Segment& s = out.front();
            // The gap starts when the segment reaches the front, so a delayed reply also holds
            // back the ones queued behind it.
            if (!s.started) {
                s.started = true;
                s.readyTick = now + static_cast<DWORD>(std::max(0, s.gapMs));
            }
            if (!TickReached(now, s.readyTick)) {
                *tickWait = static_cast<int>(s.readyTick - now);
                // The time spent in a gap must not count as line time, or the bytes after it would
                // be sent faster than the rate.
                paceIdle = true;
                return -1;
            }
            if (s.pos >= s.bytes.size()) {
                out.pop_front();
                continue;
            }
            size_t allowed = s.bytes.size() - s.pos;
            // One byte goes out per step, and the segment then waits msPerByte before its next
            // one.
            if (s.msPerByte > 0)
                allowed = 1;
            const int rate = vline ? 0 : baud.load(); // the virtual line paces the bytes itself
            if (rate > 0) {
                const auto t = SteadyClock::now();
                if (paceIdle) {
                    paceIdle = false;
                    paceOrigin = t;
                    pacedBytes = 0;
                }
                const double elapsed = std::chrono::duration<double>(t - paceOrigin).count();
                // A byte takes ten bit times on the line, so at 9600 baud a tenth of a second
                // allows 96 bytes.
                const uint64_t budgetTotal = static_cast<uint64_t>(elapsed * rate / 10.0);
                const uint64_t budget = budgetTotal > pacedBytes ? budgetTotal - pacedBytes : 0;
                // Write in chunks of about half a millisecond of line time, not byte by byte, so the thread does
                // not wake every 10 us at 921600 baud.
                const uint64_t chunk = std::min<uint64_t>(allowed, std::max<uint64_t>(1, rate / 10 / 2000));
                // Too little line time has passed for a whole chunk, so the time until it is due
                // is returned. At 115200 baud the chunk is 5 bytes and at 9600 it is the minimum
                // of 1, due after about 1.04 ms.
                if (budget < chunk) {
                    const double dueSeconds = static_cast<double>(pacedBytes + chunk) * 10.0 / rate;
                    const double waitSeconds = dueSeconds - elapsed;
                    // A floor of one microsecond keeps rounding from producing a zero wait.
                    return std::max<int64_t>(1000, static_cast<int64_t>(waitSeconds * 1e9));
                }
                allowed = static_cast<size_t>(std::min<uint64_t>(allowed, budget));
            }
            ssize_t n;
            if (vline) {
                vline->Send(s.bytes.substr(s.pos, allowed));
                n = static_cast<ssize_t>(allowed);
            } else {
                n = ::write(master, s.bytes.data() + s.pos, allowed);
            }
            if (n < 0) {
                // The terminal's buffer is full. The position has not moved, so the same bytes are
                // tried again when poll reports room.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    *wantOut = true;
                    return -1;
                }
                if (errno == EINTR)
                    continue;
                out.clear(); // the line is gone; what was to be sent is lost, as on a pulled cable
                return -1;
            }
            // A write may take fewer bytes than offered; the rest stays in the segment for the
            // next round.
            s.pos += static_cast<size_t>(n);
            sent += static_cast<uint64_t>(n);
            pacedBytes += static_cast<uint64_t>(n);
            // No wait is added after the last byte, so the next segment begins with its own gap
            // only.
            if (s.msPerByte > 0 && s.pos < s.bytes.size())
                s.readyTick = now + static_cast<DWORD>(s.msPerByte);
        }
        paceIdle = true;
        return -1;
    }

    // ---- faults ----

    SimFault TakeFault(const std::string& commandLine)
    {
        // Prefix faults come before the single next fault, which stays pending when a prefix
        // matches.
        for (size_t i = 0; i < prefixFaults.size(); ++i) {
            PrefixFault& p = prefixFaults[i];
            if (!StartsWithNoCase(commandLine, p.prefix))
                continue;
            // The fault is copied first because the erase below destroys the entry p refers to.
            // With times 2 it is used twice and then removed; a negative count is not counted
            // down.
            SimFault f = p.fault;
            if (p.times > 0 && --p.times == 0)
                prefixFaults.erase(prefixFaults.begin() + static_cast<long>(i));
            return WithLateLf(f);
        }
        SimFault f;
        if (nextFault) {
            f = *nextFault;
            nextFault.reset();
        }
        return WithLateLf(f);
    }

    SimFault WithLateLf(SimFault f) const
    {
        // A fault with its own late LF keeps it, and the standing delay fills in for the others.
        if (f.lateLfMs == 0)
            f.lateLfMs = lateLfMs;
        return f;
    }

    void LogLine(const std::string& l)
    {
        log.push_back(l);
        logChanged.notify_all();
    }

    // ---- the logger ----

    void SendBanner(const SimFault& fault)
    {
        Framed f;
        // Sent without an echo position, so the faults that work on the echo's LF or pause after
        // the echo leave a banner as it is.
        f.bytes = "\r\n" + self->Banner() + "\r\n";
        Enqueue(std::move(f), fault);
    }

    void Execute(const SimCommand& cmd, const CommandEntry* entry, const SimFault& fault)
    {
        // The unplug and no-reply cases return before the handler runs, so the command also has no
        // effect on the logger's state.
        if (fault.unplug) {
            CloseLine();
            return;
        }
        if (fault.noReply)
            return;
        SimReply r;
        r.echo = cmd.line;
        if (fault.reject || entry == nullptr)
            r.reject = true;
        else
            entry->handler(*self, cmd, r);
        // A handler that sets silent has still done its work; just the framed reply is left out.
        if (r.silent)
            return;
        Enqueue(Frame(r), fault);
    }

    void OnLine(const std::string& l, DWORD now)
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        // The line is logged before its fault is looked up, so a test sees it even when it is not
        // answered. Each line draws at most one injected fault, an empty one included.
        LogLine(l);
        SimFault fault = TakeFault(l);
        // An empty line answers with the banner unless a handler was registered for the empty keyword (a logger in
        // monitor mode answers it otherwise).
        if (l.empty() && commands.find(std::string()) == commands.end()) {
            if (fault.unplug) {
                CloseLine();
            } else if (!fault.noReply) {
                SendBanner(fault);
            }
            return;
        }
        SimCommand cmd = ParseCommand(l);
        auto it = commands.find(cmd.keyword);
        const CommandEntry* entry = it == commands.end() ? nullptr : &it->second;
        // A command with binary data is not run yet: its line, fault and entry are kept, and
        // LoggerByte takes the following bytes as data until the count is reached.
        if (entry != nullptr && entry->payloadSize) {
            bool skipLf = false;
            const int need = entry->payloadSize(cmd, &skipLf);
            if (need < 0) {
                Execute(cmd, nullptr, fault); // bad arguments: rejected at once
                return;
            }
            inPayload = true;
            payloadSkipLf = skipLf;
            payloadNeed = static_cast<size_t>(need);
            payloadDeadline = now + kPayloadTimeoutMs;
            payloadCommand = cmd;
            payloadFault = fault;
            payloadEntry = entry;
            // With no data to wait for, the command must run now, or it would hang until the
            // timeout and then be rejected.
            if (payloadNeed == 0)
                FinishPayload();
            return;
        }
        Execute(cmd, entry, fault);
    }

    void FinishPayload()
    {
        // Cleared before the handler runs, so the next byte is read as command text again.
        inPayload = false;
        Execute(payloadCommand, payloadEntry, payloadFault);
    }

    void LoggerByte(unsigned char b, DWORD now)
    {
        if (inPayload) {
            // Just the first byte after the command line is looked at here, so an LF later in the
            // data is kept.
            if (payloadSkipLf) {
                payloadSkipLf = false;
                if (b == '\n')
                    return;
            }
            payloadCommand.payload += static_cast<char>(b);
            // The deadline moves with each byte, so it limits the silence between bytes and not
            // the length of the whole transfer.
            payloadDeadline = now + kPayloadTimeoutMs;
            if (payloadCommand.payload.size() >= payloadNeed) {
                std::lock_guard<std::recursive_mutex> g(lock);
                FinishPayload();
            }
            return;
        }
        if (b == '\r') {
            std::string l;
            // The swap empties the buffer before the line is handled, so the next command starts
            // fresh.
            l.swap(line);
            OnLine(l, now);
            return;
        }
        // LF is ignored, so CR LF ends one line and does not add an empty one that would call up
        // the banner.
        if (b == '\n')
            return;
        if (line.size() < kMaxLine)
            line += static_cast<char>(b);
    }

    // ---- the radio module ----

    void ModuleReply(const std::string& text, const SimFault& fault)
    {
        if (fault.unplug) {
            CloseLine();
            return;
        }
        if (fault.noReply)
            return;
        // The module's replies have no echo and end in CR alone. A rejected command gets ERROR,
        // although AtAnswer has already applied it.
        Framed f;
        f.bytes = (fault.reject ? std::string("ERROR") : text) + "\r";
        Enqueue(std::move(f), fault);
    }

    void FlushPluses(DWORD now)
    {
        // The count is cleared before the held characters are delivered to the logger as ordinary
        // text.
        const int n = plusCount;
        plusCount = 0;
        for (int i = 0; i < n; ++i)
            LoggerByte('+', now);
    }

    std::string AtAnswer(const std::string& raw)
    {
        // "atdl ffff" becomes the name DL with the value FFFF. A name without a value asks for the
        // stored one, and a name that is not stored gives ERROR.
        const std::string u = Upper(Trim(raw));
        if (u.rfind("AT", 0) != 0)
            return "ERROR";
        const std::string rest = Trim(u.substr(2));
        if (rest.empty())
            return "OK";
        if (rest.size() < 2)
            return "ERROR";
        const std::string name = rest.substr(0, 2);
        const std::string value = Trim(rest.substr(2));
        if (name == "CN") {
            // Only the mode changes here; the caller still sends the OK.
            radioCommandMode = false;
            return "OK";
        }
        if (name == "WR" || name == "AC" || name == "FR" || name == "RE")
            return "OK";
        if (value.empty()) {
            auto it = radioParams.find(name);
            return it == radioParams.end() ? "ERROR" : it->second;
        }
        radioParams[name] = value;
        // Values are hexadecimal: GT 3E8 sets a guard time of 1000 ms, and CT 64 is 100 tenths of
        // a second, so 10000 ms. A value that is not a number is stored but changes no timer.
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 16);
        if (end != nullptr && *end == '\0') {
            if (name == "GT")
                guardMs = static_cast<int>(v);
            if (name == "CT")
                commandTimeoutMs = static_cast<int>(v) * 100;
        }
        return "OK";
    }

    void RadioByte(unsigned char b, DWORD now)
    {
        if (radioCommandMode) {
            // Each byte restarts the command mode timeout that RunTimers checks.
            lastAtTick = now;
            if (b == '\r') {
                std::lock_guard<std::recursive_mutex> g(lock);
                const std::string l = atLine;
                atLine.clear();
                LogLine(l);
                const SimFault fault = TakeFault(l);
                ModuleReply(AtAnswer(l), fault);
            } else if (b != '\n' && atLine.size() < 256) {
                atLine += static_cast<char>(b);
            }
            return;
        }
        // Transparent: "+++" counts only after GT of silence; it is held back until GT of silence follows it, and
        // handed on to the logger when anything else comes first.
        if (b == '+') {
            if (plusCount == 0) {
                // The last receive tick still belongs to the byte before this one, because
                // TakeBytes updates it afterwards. A "+" that follows too soon falls through as
                // ordinary text.
                if (!anyRx || static_cast<int>(now - lastRxTick) >= guardMs) {
                    plusCount = 1;
                    plusTick = now;
                    return;
                }
            } else if (plusCount < 3) {
                // The second and third "+" need no silence before them. A fourth finds the count
                // at three, so the held ones are flushed and it follows them as data.
                ++plusCount;
                plusTick = now;
                return;
            }
        }
        if (plusCount > 0)
            FlushPluses(now);
        // In transparent mode the far side sees the byte first; the simulator itself gets it only
        // when the hook declines.
        if (remoteHook && remoteHook(*self, b))
            return;
        LoggerByte(b, now);
    }

    // Platform-clock timers; returns the milliseconds until the next one (-1: none).
    int RunTimers(DWORD now)
    {
        int next = -1;
        auto consider = [&next](int ms) { next = next < 0 ? ms : std::min(next, ms); };
        std::lock_guard<std::recursive_mutex> g(lock);
        // The index moves on only when nothing was erased, since an erase shifts the next entry
        // into the same place.
        for (size_t i = 0; i < scheduled.size();) {
            if (TickReached(now, scheduled[i].due)) {
                Segment s;
                s.bytes = scheduled[i].bytes;
                out.push_back(std::move(s));
                scheduled.erase(scheduled.begin() + static_cast<long>(i));
            } else {
                consider(static_cast<int>(scheduled[i].due - now));
                ++i;
            }
        }
        if (inPayload) {
            if (TickReached(now, payloadDeadline)) {
                // Cleared first so that the timeout fires once. The null entry makes Execute
                // answer with the rejected echo.
                inPayload = false;
                Execute(payloadCommand, nullptr, payloadFault); // data stopped: rejected
            } else {
                consider(static_cast<int>(payloadDeadline - now));
            }
        }
        if (radioOn && plusCount > 0) {
            const DWORD due = plusTick + static_cast<DWORD>(guardMs);
            if (TickReached(now, due)) {
                // Exactly three, followed by the guard time of silence, enter command mode; one or
                // two were plain text and go on to the logger.
                if (plusCount == 3) {
                    plusCount = 0;
                    LogLine("+++");
                    const SimFault fault = TakeFault("+++");
                    // A lost "+++" is one the module ignored: it stays in transparent mode.
                    if (!fault.noReply) {
                        radioCommandMode = true;
                        lastAtTick = now;
                        atLine.clear();
                        ModuleReply("OK", fault);
                    }
                } else {
                    FlushPluses(now);
                }
            } else {
                consider(static_cast<int>(due - now));
            }
        }
        if (radioOn && radioCommandMode) {
            const DWORD due = lastAtTick + static_cast<DWORD>(commandTimeoutMs);
            if (TickReached(now, due))
                radioCommandMode = false;
            else
                consider(static_cast<int>(due - now));
        }
        return next;
    }

    // ---- the thread ----

    // Every received byte, at the tick it was taken.
    void TakeBytes(const unsigned char* in, size_t n, DWORD t)
    {
        // The lock covers the whole batch, so another thread sees the bytes in the received record
        // together with their effects.
        std::lock_guard<std::recursive_mutex> g(lock);
        received.append(reinterpret_cast<const char*>(in), n);
        for (size_t i = 0; i < n; ++i) {
            if (radioOn)
                RadioByte(in[i], t);
            else
                LoggerByte(in[i], t);
            anyRx = true;
            lastRxTick = t;
        }
    }

    // The thread on the virtual line: its waits are platform waits, so on shared virtual time the clock moves while
    // it waits for the next byte or its next timer.
    void RunVirtual()
    {
        std::string in;
        while (running.load()) {
            // Timers run before output so that bytes falling due now are written in the same
            // round. One tick value is used throughout, so the parts of a round agree on the time.
            const DWORD now = GetTickCount();
            int tickWait = RunTimers(now);
            int segmentWait = -1;
            bool wantOut = false;
            {
                std::lock_guard<std::recursive_mutex> g(lock);
                WriteOutput(now, &segmentWait, &wantOut);
            }
            // The earlier of the two deadlines decides how long the thread may wait.
            if (segmentWait >= 0)
                tickWait = tickWait < 0 ? segmentWait : std::min(tickWait, segmentWait);
            in.clear();
            if (vline->Receive(in) > 0) {
                TakeBytes(reinterpret_cast<const unsigned char*>(in.data()), in.size(), now);
                continue; // the replies go out before the thread waits again
            }
            vline->WaitForInput(tickWait < 0 ? platform::vtime::kNoDeadline
                                             : platform::ClockMicroseconds() + int64_t(tickWait) * 1000);
        }
    }

    void Run()
    {
        unsigned char in[4096];
        while (running.load()) {
            const DWORD now = GetTickCount();
            int tickWait = RunTimers(now);
            int segmentWait = -1;
            bool wantOut = false;
            int64_t realWait;
            {
                std::lock_guard<std::recursive_mutex> g(lock);
                realWait = WriteOutput(now, &segmentWait, &wantOut);
            }
            if (segmentWait >= 0)
                tickWait = tickWait < 0 ? segmentWait : std::min(tickWait, segmentWait);

            int64_t waitNs = 200'000'000; // nothing due: look again now and then (Stop and Emit also wake us)
            if (realWait >= 0)
                waitNs = std::min(waitNs, realWait);
            if (tickWait >= 0) {
                // Timers count platform time while ppoll waits in real time, so the wait is
                // divided by the scale: 100 platform ms at scale 10 are 10 real ms.
                const double scale = platform::GetClockScale();
                const int64_t ns = static_cast<int64_t>(std::ceil(tickWait * 1e6 / (scale > 0 ? scale : 1.0)));
                // The floor of 0.1 ms keeps the loop from spinning on a deadline that is almost
                // due.
                waitNs = std::min(waitNs, std::max<int64_t>(ns, 100'000));
            }
            pollfd fds[2];
            int nfds = 0;
            fds[nfds++] = {wakeRead, POLLIN, 0};
            // After an unplug there is no terminal to poll, but the wake pipe still lets Stop end
            // the thread.
            const int masterIndex = master >= 0 ? nfds : -1;
            if (master >= 0)
                fds[nfds++] = {master, static_cast<short>(POLLIN | (wantOut ? POLLOUT : 0)), 0};
            timespec ts{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
            const int r = ::ppoll(fds, static_cast<nfds_t>(nfds), &ts, nullptr);
            // After an error, such as an interrupting signal, the revents fields mean nothing, so
            // the round starts again.
            if (r < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                char drain[64];
                // The pipe is read until it is empty; a byte left behind would make each following
                // ppoll return at once.
                while (::read(wakeRead, drain, sizeof drain) > 0) {
                }
            }
            if (masterIndex >= 0 && (fds[masterIndex].revents & POLLIN)) {
                const ssize_t n = ::read(master, in, sizeof in);
                if (n > 0)
                    TakeBytes(in, static_cast<size_t>(n), GetTickCount());
            }
        }
    }

    static SimCommand ParseCommand(const std::string& l)
    {
        // "RL 5-7" gives the keyword RL, the arguments 5 and 7, and dashForm true. The keyword
        // ends at a space only, so a dash inside it stays part of it.
        SimCommand c;
        c.line = l;
        size_t i = 0;
        while (i < l.size() && l[i] == ' ')
            ++i;
        size_t j = i;
        while (j < l.size() && l[j] != ' ')
            ++j;
        c.keyword = Upper(l.substr(i, j - i));
        std::string word;
        // The loop goes one step past the end and treats it as a blank, which stores the last word
        // without extra code.
        for (size_t k = j; k <= l.size(); ++k) {
            const char ch = k < l.size() ? l[k] : ' ';
            if (ch == ' ' || ch == '-') {
                if (ch == '-')
                    c.dashForm = true;
                if (!word.empty())
                    c.args.push_back(word);
                word.clear();
            } else {
                word += ch;
            }
        }
        return c;
    }
};

// ---- SimLogger ----

SimLogger::SimLogger(const std::string& model) : m_impl(std::make_unique<Impl>())
{
    // The order matters: handlers are given self, and ApplyModel must have sized the memories
    // before the default image is written into them. An unknown model name falls back to the first
    // model.
    m_impl->self = this;
    const SimModelInfo* m = FindSimModel(model);
    m_impl->ApplyModel(m != nullptr ? *m : SimModels().front());
    RegisterBaseCommands(*this);
    RegisterStatusCommands(*this);
    SetDefaultImage(*this);
    // A suite run on a line with a late LF names its milliseconds in the environment.
    if (const char* env = std::getenv("MORVANE_SIM_LATE_LF_MS")) {
        const int ms = std::atoi(env);
        // Values outside 1 to 5, and text that is not a number, leave the late LF off.
        if (ms >= 1 && ms <= 5)
            m_impl->lateLfMs = ms;
    }
}

SimLogger::~SimLogger()
{
    Stop();
}

// The members are filled in only after every descriptor is open, so a failed start closes what it
// opened, leaves the reason in LastError and can be tried again.
bool SimLogger::Start()
{
    Impl& d = *m_impl;
    if (d.running.load())
        return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        d.lastError = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {0};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        d.lastError = std::string("pseudo-terminal set-up: ") + std::strerror(errno);
        ::close(master);
        return false;
    }
    // The slave stays open in the simulator so that the line does not hang up while the code under test closes and
    // reopens the port; raw mode so that the kernel neither echoes nor turns CR into LF.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        d.lastError = std::string("open ") + name + ": " + std::strerror(errno);
        ::close(master);
        return false;
    }
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    int pipeFds[2];
    // Both ends are non-blocking: Run reads the pipe until it is empty, and Wake must not hang on
    // a full one.
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        d.lastError = std::string("pipe: ") + std::strerror(errno);
        ::close(slave);
        ::close(master);
        return false;
    }
    d.master = master;
    d.slave = slave;
    d.wakeRead = pipeFds[0];
    d.wakeWrite = pipeFds[1];
    {
        std::lock_guard<std::recursive_mutex> g(d.lock);
        d.slavePath = name;
    }
    // Set before the thread starts, because its loop ends as soon as it finds the flag false.
    d.running = true;
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

bool SimLogger::StartVirtual(int comPort)
{
    Impl& d = *m_impl;
    if (d.running.load())
        return true;
    d.vline = platform::VirtualSerialLine::Create();
    d.vcom = comPort;
    // The line is attached to the COM number before the thread runs, so the port can be opened as
    // soon as this method returns.
    platform::AttachVirtualLineForTest(comPort, d.vline);
    {
        std::lock_guard<std::recursive_mutex> g(d.lock);
        d.slavePath.clear();
    }
    d.running = true;
    // Counted by shared virtual time from here, so the clock waits for the thread's first look at the line.
    platform::vtime::CountedThreadScope counted("the simulated logger");
    d.thread = std::thread([&d, counted = std::move(counted)]() mutable {
        counted.Enter();
        d.RunVirtual();
    });
    return true;
}

// Needs the line that StartVirtual makes. The number is remembered so that Stop can detach it
// again.
void SimLogger::ServeComPort(int n, bool on)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    std::shared_ptr<platform::VirtualSerialLine> line = on ? m_impl->vline : nullptr;
    platform::AttachVirtualLineForTest(n, line);
    if (on)
        m_impl->extraComs.insert(n);
    else
        m_impl->extraComs.erase(n);
}

void SimLogger::Stop()
{
    Impl& d = *m_impl;
    // The exchange lets a single caller wake and join the thread. The join happens without the
    // lock, which the thread needs to finish its round, and a handler must not call Stop, since it
    // would wait for its own thread.
    if (d.running.exchange(false)) {
        d.Wake();
        if (d.thread.joinable())
            d.thread.join();
    }
    std::lock_guard<std::recursive_mutex> g(d.lock);
    d.CloseLine(); // the virtual line too: an open port finds its device gone, as with the pseudo-terminal
    if (d.vline) {
        for (int n : d.extraComs)
            platform::AttachVirtualLineForTest(n, nullptr);
        d.extraComs.clear();
        platform::AttachVirtualLineForTest(d.vcom, nullptr);
        // WriteOutput picks the virtual line whenever there is one, so it has to go before a later
        // Start on a pseudo-terminal.
        d.vline.reset();
        d.vcom = 0;
    }
    if (d.wakeRead >= 0)
        ::close(d.wakeRead);
    if (d.wakeWrite >= 0)
        ::close(d.wakeWrite);
    // The descriptors are marked closed because the destructor calls Stop again.
    d.wakeRead = d.wakeWrite = -1;
}

std::shared_ptr<platform::VirtualSerialLine> SimLogger::VirtualLine() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->vline;
}

std::string SimLogger::SlavePath() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->slavePath;
}

std::string SimLogger::LastError() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->lastError;
}

void SimLogger::SetLastErrorForFixture(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->lastError = text;
}

// An unknown name returns false and changes nothing. Otherwise banner, firmware and layout are
// replaced, while serial number, clock and registered commands stay.
bool SimLogger::SetModel(const std::string& name)
{
    const SimModelInfo* m = FindSimModel(name);
    if (m == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->ApplyModel(*m);
    FillRecordPages(0, FlashPageCount(), 1);
    // When the model has no page 101, Page returns nothing and the buffer keeps its bytes.
    SetBytes(SimMemory::PageBuffer1, 0, Page(101));
    return true;
}

// The reference stays valid as long as the logger, but its content changes with SetModel and is
// read without the lock.
const SimModelInfo& SimLogger::Model() const
{
    return m_impl->model;
}

void SimLogger::SetBanner(const std::string& banner)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->banner = banner;
}

std::string SimLogger::Banner() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // The suffix is added when the banner is read, so switching the boot loader off brings back
    // the plain text.
    return m_impl->bootloader ? m_impl->banner + " BOOTLOADER" : m_impl->banner;
}

void SimLogger::SetBootloader(bool on)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->bootloader = on;
}

void SimLogger::SetFirmware(double version)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->firmware = version;
}

double SimLogger::Firmware() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->firmware;
}

void SimLogger::SetSerialNumber(const std::string& serial)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->serial = serial;
}

std::string SimLogger::SerialNumber() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->serial;
}

void SimLogger::SetAnswer(const std::string& key, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->lock);
    m_impl->answers[key] = text;
}

std::string SimLogger::Answer(const std::string& key) const
{
    std::lock_guard<std::recursive_mutex> guard(m_impl->lock);
    const auto it = m_impl->answers.find(key);
    return it == m_impl->answers.end() ? std::string() : it->second;
}

void SimLogger::SetClockText(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->clockText = text;
}

std::string SimLogger::ClockText() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->clockText;
}

void SimLogger::SetBaudText(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->baudText = text;
}

std::string SimLogger::BaudText() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->baudText;
}

// Changes how pages are read and filled from now on; pages already filled keep their old layout
// until FillRecordPages runs again.
void SimLogger::SetRecordLayout(int maxChannels, int channels)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->maxChannels = std::max(0, maxChannels);
    m_impl->channels = std::max(0, channels);
}

void SimLogger::SetBytes(SimMemory mem, uint32_t address, const std::string& bytes)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    std::vector<uint8_t>& v = *m_impl->Memory(mem);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The 64-bit sum keeps an address near the top of the 32-bit range from wrapping round to
        // the start of the memory. Bytes past the end are dropped.
        const uint64_t a = static_cast<uint64_t>(address) + i;
        if (a >= v.size())
            break;
        v[a] = static_cast<uint8_t>(bytes[i]);
    }
}

std::string SimLogger::GetBytes(SimMemory mem, uint32_t address, uint32_t n) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    const std::vector<uint8_t>& v = *m_impl->Memory(mem);
    // Tested first because the subtraction below would wrap for an address past the end. With 100
    // bytes, address 98 and n 10, two bytes come back.
    if (address >= v.size())
        return {};
    const size_t count = std::min<size_t>(n, v.size() - address);
    return std::string(reinterpret_cast<const char*>(v.data()) + address, count);
}

uint32_t SimLogger::MemorySize(SimMemory mem) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return static_cast<uint32_t>(m_impl->Memory(mem)->size());
}

void SimLogger::SetPage(int page, const std::string& bytes528)
{
    if (page < 0)
        return;
    // Longer text is cut to one page, so the next page is not touched; shorter text leaves the
    // rest of this page as it was.
    SetBytes(SimMemory::Flash, static_cast<uint32_t>(page) * kPageSize, bytes528.substr(0, kPageSize));
}

std::string SimLogger::Page(int page) const
{
    if (page < 0 || page >= FlashPageCount())
        return {};
    return GetBytes(SimMemory::Flash, static_cast<uint32_t>(page) * kPageSize, kPageSize);
}

void SimLogger::SetFlashPageCount(int pages)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // Added pages are FF throughout, and pages beyond a smaller count are lost.
    m_impl->flash.resize(static_cast<size_t>(std::max(0, pages)) * kPageSize, 0xFF);
}

int SimLogger::FlashPageCount() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return static_cast<int>(m_impl->flash.size() / kPageSize);
}

int SimLogger::RecordLength() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // Eight fixed bytes and three per channel, so three channels make a record of 17 bytes.
    return 3 * m_impl->channels + 8;
}

int SimLogger::RecordsPerPage() const
{
    // The first three bytes of a page are its header. A 528-byte page with 17-byte records holds
    // 525 / 17 = 30 of them.
    return (kPageSize - 3) / RecordLength();
}

int SimLogger::MaskBytes() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return SimRecordMaskBytes(m_impl->channels, m_impl->maxChannels);
}

void SimLogger::FillRecordPages(int firstPage, int count, uint32_t seed)
{
    // The content depends only on page number, layout and seed, so a test can rebuild the bytes it
    // expects by filling again with the same values.
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    const int pages = FlashPageCount();
    const int len = RecordLength();
    const int perPage = RecordsPerPage();
    const int m = m_impl->channels;
    std::vector<uint8_t>& flash = m_impl->flash;
    for (int p = std::max(0, firstPage); p < std::min(pages, firstPage + count); ++p) {
        uint8_t* page = flash.data() + static_cast<size_t>(p) * kPageSize;
        // The tail behind the last whole record keeps this FF.
        std::fill(page, page + kPageSize, 0xFF);
        page[0] = static_cast<uint8_t>(p & 0xFF);
        page[1] = static_cast<uint8_t>((p >> 8) & 0xFF);
        page[2] = 0xA5;
        for (int r = 0; r < perPage; ++r) {
            uint8_t* rec = page + 3 + r * len;
            // The record number runs on across pages: with 30 records a page, record 5 of page 2
            // is number 65, so the clock has no jump at a page border.
            const uint32_t index = static_cast<uint32_t>(p) * static_cast<uint32_t>(perPage) + static_cast<uint32_t>(r);
            // Bytes 0-3: a clock that steps one interval (60 s) a record; 4-7: record flags and counts that rarely
            // change; then one 24-bit reading per channel that drifts in its low byte.
            const uint32_t seconds = 0x31000000u + index * 60u;
            for (int k = 0; k < 4; ++k)
                rec[k] = static_cast<uint8_t>(seconds >> (8 * k));
            rec[4] = static_cast<uint8_t>(m);
            rec[5] = static_cast<uint8_t>(seed);
            rec[6] = static_cast<uint8_t>(index / 1000);
            rec[7] = 0;
            for (int c = 0; c < m; ++c) {
                // The "or 1" keeps the factor odd and so not zero, which gives the channels
                // different base values even with seed 0.
                const uint32_t base = 0x200000u + static_cast<uint32_t>(c) * 0x1111u * (seed | 1u);
                // The remainder keeps a reading within 150 counts above its base. Channel 0 moves
                // on by 3 a record and channel 1 by 4, until they wrap.
                const uint32_t v = base + ((index * static_cast<uint32_t>(c + 3) + seed) % 151u);
                rec[8 + 3 * c] = static_cast<uint8_t>(v);
                rec[9 + 3 * c] = static_cast<uint8_t>(v >> 8);
                rec[10 + 3 * c] = static_cast<uint8_t>(v >> 16);
            }
        }
    }
}

std::string SimLogger::CompressedData(int firstPage, int count) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // A set reply is used only for exactly this first page and count; a range that merely overlaps
    // it is compressed from the flash.
    auto it = m_impl->compressedOverride.find({firstPage, count});
    if (it != m_impl->compressedOverride.end())
        return it->second;
    const int len = RecordLength();
    const int perPage = RecordsPerPage();
    std::string records;
    for (int p = firstPage; p < firstPage + count; ++p) {
        const std::string page = Page(p);
        // Page returns nothing outside the flash, so a range that runs past the end gives the
        // records found up to there.
        if (page.size() != kPageSize)
            break;
        // Leaves out the three header bytes and the unused tail, so the records of neighbouring
        // pages join without a gap.
        records += page.substr(3, static_cast<size_t>(perPage * len));
    }
    return SimCompressRecords(records, len, MaskBytes());
}

void SimLogger::SetCompressedReply(int firstPage, int count, const std::string& data)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    if (data.empty())
        m_impl->compressedOverride.erase({firstPage, count});
    else
        m_impl->compressedOverride[{firstPage, count}] = data;
}

void SimLogger::SetStatusRecord(int kind, const std::string& record)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // A kind other than 1 is stored as kind 2, as StatusRecord reads it, and the record is cut to
    // 255 bytes.
    m_impl->status[kind == 1 ? 1 : 2] = record.substr(0, 255);
}

std::string SimLogger::StatusRecord(int kind) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->status[kind == 1 ? 1 : 2];
}

void SimLogger::SetReadingLine(const std::string& command, const std::string& line)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // The key is trimmed and upper-cased here and in ReadingLine, so spelling differences in a
    // fixture do not hide a line.
    m_impl->readingLines[Upper(Trim(command))] = line;
}

std::string SimLogger::ReadingLine(const std::string& command) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    auto it = m_impl->readingLines.find(Upper(Trim(command)));
    return it == m_impl->readingLines.end() ? std::string() : it->second;
}

void SimLogger::EmitRaw(const std::string& bytes, int delayMs)
{
    {
        std::lock_guard<std::recursive_mutex> g(m_impl->lock);
        // The caller does not write to the line itself: the answering thread moves the bytes to
        // the output queue at this tick, so replies stay in one piece.
        m_impl->scheduled.push_back({GetTickCount() + static_cast<DWORD>(std::max(0, delayMs)), bytes});
    }
    // Called after the lock is released, so the woken thread does not have to wait for it.
    m_impl->Wake();
}

void SimLogger::EmitMonitorLine(const std::string& text, int delayMs)
{
    EmitRaw("*" + text + "\r\n", delayMs);
}

void SimLogger::EmitDiscovery(const std::string& text, uint32_t value, int delayMs)
{
    std::string b = text + "{";
    // The value goes out low byte first, so 01020304 is sent as 04 03 02 01 between the braces,
    // with no line end after it.
    for (int k = 0; k < 4; ++k)
        b += static_cast<char>((value >> (8 * k)) & 0xFF);
    b += "}";
    EmitRaw(b, delayMs);
}

void SimLogger::InjectFault(const SimFault& fault)
{
    {
        std::lock_guard<std::recursive_mutex> g(m_impl->lock);
        // One such fault is kept at a time, so a second call before the next line replaces the
        // first.
        m_impl->nextFault = fault;
    }
    m_impl->Wake();
}

void SimLogger::InjectFault(const std::string& prefix, const SimFault& fault, int times)
{
    // A stored count of 0 would not be counted down in TakeFault and would last for ever, so it is
    // ignored here.
    if (times == 0)
        return;
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->prefixFaults.push_back({prefix, fault, times});
}

void SimLogger::ClearFaults()
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // The standing late LF is a setting of the line and stays in force.
    m_impl->prefixFaults.clear();
    m_impl->nextFault.reset();
}

void SimLogger::SetLateLineFeed(int ms)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->lateLfMs = std::max(0, ms);
}

int SimLogger::LateLineFeed() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->lateLfMs;
}

void SimLogger::SetBaudPacing(int baud)
{
    // Zero turns pacing off. The value is used on the pseudo-terminal; the virtual line does its
    // own pacing.
    m_impl->baud = std::max(0, baud);
    m_impl->Wake();
}

void SimLogger::SetRemoteByteHook(std::function<bool(SimLogger&, unsigned char)> hook)
{
    // The hook runs under this lock, so once the call returns another thread is no longer inside
    // the old one.
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->remoteHook = std::move(hook);
}

void SimLogger::EnableRadioModule(bool on)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->radioOn = on;
    if (!on)
        m_impl->radioCommandMode = false;
}

bool SimLogger::RadioCommandMode() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->radioCommandMode;
}

void SimLogger::SetRadioGuardTime(int ms)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->guardMs = std::max(0, ms);
}

void SimLogger::SetRadioCommandTimeout(int ms)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->commandTimeoutMs = std::max(1, ms);
}

void SimLogger::SetRadioParam(const std::string& name, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // Stores the text only: setting GT or CT here does not change the timers, as an AT command
    // would.
    m_impl->radioParams[Upper(name)] = value;
}

std::string SimLogger::RadioParam(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    auto it = m_impl->radioParams.find(Upper(name));
    return it == m_impl->radioParams.end() ? std::string() : it->second;
}

std::vector<std::string> SimLogger::Commands() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->log;
}

void SimLogger::ClearCommands()
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    m_impl->log.clear();
}

bool SimLogger::WaitForCommand(const std::string& prefix, int timeoutMs) const
{
    // The whole log is searched, so a command received before the call counts too; clear the log
    // first to wait for a new one.
    return WaitForLog(timeoutMs, [&](const std::vector<std::string>& log) {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return StartsWithNoCase(l, prefix); });
    });
}

bool SimLogger::WaitForCommandCount(size_t n, int timeoutMs) const
{
    return WaitForLog(timeoutMs, [n](const std::vector<std::string>& log) { return log.size() >= n; });
}

bool SimLogger::WaitForLog(int timeoutMs, const std::function<bool(const std::vector<std::string>&)>& done) const
{
    const DWORD start = GetTickCount();
    std::unique_lock<std::recursive_mutex> g(m_impl->lock);
    for (;;) {
        // The condition is tested before the time, so a timeout of 0 is a single look. It runs
        // with the lock held and must not wait for the answering thread.
        if (done(m_impl->log))
            return true;
        const int left = timeoutMs - static_cast<int>(GetTickCount() - start);
        if (left <= 0)
            return false;
        if (platform::vtime::Active()) {
            // A platform wait, so that the shared clock moves on while this thread waits.
            g.unlock();
            Sleep(static_cast<DWORD>(std::min(left, 5)));
            g.lock();
            continue;
        }
        // Real-time slices, so the wait follows the platform clock whatever its scale.
        m_impl->logChanged.wait_for(g, std::chrono::milliseconds(5));
    }
}

std::string SimLogger::ReceivedBytes() const
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    return m_impl->received;
}

uint64_t SimLogger::BytesSent() const
{
    return m_impl->sent.load();
}

void SimLogger::RegisterCommand(const std::string& keyword, SimHandler handler, SimPayloadSize payloadSize)
{
    std::lock_guard<std::recursive_mutex> g(m_impl->lock);
    // A keyword registered again replaces the earlier entry, which is how a fixture puts its own
    // handler in place of a base command.
    m_impl->commands[Upper(keyword)] = CommandEntry{std::move(handler), std::move(payloadSize)};
}

std::vector<uint8_t>& SimLogger::MemoryRef(SimMemory mem)
{
    // Takes no lock, so it suits handlers, which run with the lock held. The reference must not be
    // kept across a change that resizes the memory if iterators or pointers into it are in use.
    return *m_impl->Memory(mem);
}

} // namespace sim
