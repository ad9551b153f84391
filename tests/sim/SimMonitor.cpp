// The simulated logger's monitor mode, sensor scan and special commands (see SimMonitor.h).

#include "tests/sim/SimMonitor.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/Clock.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

// Plays a logger's monitor mode, sensor scan and special commands on top of a SimLogger. The
// constructor registers command handlers, which start and stop runs in a shared State, and starts
// a thread that sends one cycle of reading lines per period. Setters change the State under its
// lock, raise the generation and wake the thread, so new settings reach a run in progress. The
// handlers hold the State weakly and reject commands once the monitor is gone. The thread calls
// the logger, so the logger must outlive the monitor.
constexpr int kPickTableAddress = 512; // EEPROM: picked channel numbers, 0xFF ends the list
constexpr int kPickTableSize = 40;
constexpr int kGroupSize = 10;
constexpr int kVQ3810 = 24; // the model whose monitor command is followed by a lone "#"

// A decimal number that is the whole text; false otherwise.
bool ParseDecimal(const std::string& text, int* value)
{
    // Nine digits at most keep the value within an int, since 999999999 fits. Signs fail the digit
    // check below, so "-6" is not a number here.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *value = std::atoi(text.c_str());
    return true;
}

// The words of a line split at spaces and commas.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string w;
    // Goes one step past the end, where a made-up space closes the last word. "M -6 1,2" gives
    // "M", "-6", "1" and "2"; repeated separators give no empty words.
    for (size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == ',') {
            if (!w.empty())
                words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

} // namespace

// Used by the command handlers, the cycle thread, the setters and the getters, so its fields are
// read and written with lock held.
struct SimMonitor::State {
    std::mutex lock;
    std::condition_variable changed;
    bool quit = false;
    int generation = 0; // changes with every change the cycle thread must look at

    int periodMs = 1000;
    int channelCount = 10;
    std::map<int, std::string> values;
    bool paused = false;

    bool monitoring = false;
    bool hashPending = false; // a VQ3810 monitor run: a lone "#" precedes the stop line
    std::vector<int> channels;
    // The count runs down to 0 inclusive, so a run has one cycle more than this number: 2 gives
    // the counts 2, 1, 0.
    int startCount = 100;
    int count = 0;
    // Not reset by a new run, so the computed readings go on rising from one run to the next.
    int cycle = 0;
    DWORD nextCycle = 0;
    DWORD runStart = 0;
    int cyclesSent = 0;
    int linesSent = 0;
    int mn = -1;
    int pdt = -1;

    std::map<int, SimDetectResult> detect;
    int detectIntervalMs = 200;
    // Negative means one scan line for each of channelCount channels.
    int detectLines = -1;

    std::string busValue = "123";
    std::vector<int> ipia;
    std::vector<std::string> tadp = {"TADP 1,0", "TADP 2,0"};

    // Starts a run over chans (lock held). A run that is renewed keeps the logger's cycle clock.
    void Start(std::vector<int> chans, bool hash)
    {
        channels = std::move(chans);
        hashPending = hash;
        count = startCount;
        // Only a fresh run sets the clock, and its first cycle comes a full period after the
        // command. Renewing a run restarts the count and swaps the channels, but the next cycle
        // stays due when it was.
        if (!monitoring) {
            runStart = GetTickCount();
            nextCycle = runStart + static_cast<DWORD>(periodMs);
        }
        monitoring = true;
        // Without a new generation the thread would sleep on, as it waits without a time limit
        // while no run is active.
        ++generation;
        platform::NotifyCondition(changed);
    }

    // The lines of one cycle, or empty when none is due (lock held).
    std::string TakeCycle()
    {
        if (!monitoring || paused)
            return std::string();
        // Checked one period after the cycle with count 0, so the run ends by itself then, without
        // a "Stop" line.
        if (count < 0) {
            monitoring = false;
            return std::string();
        }
        std::string out;
        for (int ch : channels) {
            // Channels the logger does not have give no line, but the cycle still counts. With 10
            // channels, a run over 10-19 sends nothing and ends as usual.
            if (ch < 0 || ch >= channelCount)
                continue;
            std::string value;
            auto it = values.find(ch);
            if (it != values.end()) {
                value = it->second;
            } else {
                char b[32];
                // Makes readings that differ by channel and cycle: channel 3 in cycle 5 reads
                // 1003.5. With count 100 its line is "*1003.5,3,0,A,100".
                std::snprintf(b, sizeof b, "%.1f", 1000.0 + ch + cycle / 10.0);
                value = b;
            }
            char tail[48];
            std::snprintf(tail, sizeof tail, ",%d,0,A,%d\r\n", ch, count);
            out += "*" + value + tail;
            ++linesSent;
        }
        // Lowered after the loop, so the lines of one cycle share the same count.
        --count;
        ++cycle;
        ++cyclesSent;
        return out;
    }
};

SimMonitor::SimMonitor(SimLogger& logger) : m_logger(logger), m_state(std::make_shared<State>())
{
    // A strong reference here would keep the State alive inside the logger's command table after
    // the monitor is destroyed.
    std::weak_ptr<State> weak = m_state;
    auto withState = [weak](auto body) {
        return [weak, body](SimLogger& s, const SimCommand& c, SimReply& r) {
            // Holds the State for as long as the handler runs, even if the monitor is destroyed
            // meanwhile.
            std::shared_ptr<State> st = weak.lock();
            if (!st) {
                r.reject = true;
                return;
            }
            body(*st, s, c, r);
        };
    };

    logger.RegisterCommand("MN", withState([](State& st, SimLogger&, const SimCommand& c, SimReply& r) {
                               int n = 0;
                               if (c.args.size() != 1 || !ParseDecimal(c.args[0], &n)) {
                                   r.reject = true;
                                   return;
                               }
                               std::lock_guard<std::mutex> g(st.lock);
                               st.mn = n;
                               // Takes effect with the next "M"; a run in progress keeps counting
                               // down from where it is.
                               st.startCount = n;
                           }));
    logger.RegisterCommand("PDT", withState([](State& st, SimLogger&, const SimCommand& c, SimReply& r) {
                               int n = 0;
                               if (c.args.size() != 1 || !ParseDecimal(c.args[0], &n)) {
                                   r.reject = true;
                                   return;
                               }
                               std::lock_guard<std::mutex> g(st.lock);
                               // Only recorded for PowerDownTime(); no timing here depends on it.
                               st.pdt = n;
                           }));

    logger.RegisterCommand(
        "M", withState([](State& st, SimLogger& s, const SimCommand& c, SimReply& r) {
            const std::vector<std::string> w = Words(c.line);
            // Tested first because it is a single reading: it neither starts a run nor disturbs
            // one in progress.
            if (w.size() == 2 && w[1] == "1") {
                r.trailer = s.ReadingLine("M 1") + "\r\n"; // the single-channel logger's one-shot reading
                return;
            }
            std::vector<int> chans;
            std::lock_guard<std::mutex> g(st.lock);
            if (w.size() == 1) {
                for (int ch = 0; ch < st.channelCount; ++ch)
                    chans.push_back(ch);
            } else if (w[1] == "-6" && w.size() >= 3) {
                for (size_t i = 2; i < w.size(); ++i) {
                    int ch = 0;
                    if (!ParseDecimal(w[i], &ch)) {
                        r.reject = true;
                        return;
                    }
                    chans.push_back(ch);
                }
            } else if (w[1] == "-10" && w.size() == 2) {
                // Reads the table at the moment of the command, so later changes to it do not
                // affect the run. The bytes 3, 1, 2, 0xFF select channels 3, 1, 2 in that order;
                // without an end mark all 40 bytes are used.
                const std::string table = s.GetBytes(SimMemory::Eeprom, kPickTableAddress, kPickTableSize);
                for (char b : table) {
                    if (static_cast<unsigned char>(b) == 0xFF)
                        break;
                    chans.push_back(static_cast<unsigned char>(b));
                }
            } else if (w.size() == 2 && (w[1] == "-1" || w[1] == "-2" || w[1] == "-3" || w[1] == "-4")) {
                // "-2" gives group 1, which is channels 10 to 19.
                const int group = w[1][1] - '1';
                for (int ch = group * kGroupSize; ch < (group + 1) * kGroupSize; ++ch)
                    chans.push_back(ch);
            } else {
                r.reject = true;
                return;
            }
            st.Start(std::move(chans), s.Model().deviceType == kVQ3810);
        }));

    // The empty line ends monitor mode; otherwise it is the wake-up that the banner answers.
    auto stopOrBanner = [](State& st, SimLogger& s, SimReply& r) {
        // Takes the lock itself, so a caller must not hold it: the mutex is not recursive.
        std::lock_guard<std::mutex> g(st.lock);
        if (st.monitoring) {
            st.monitoring = false;
            st.hashPending = false;
            r.trailer = "Stop\r\n";
        } else {
            r.trailer = s.Banner() + "\r\n";
        }
    };
    logger.RegisterCommand("", withState([stopOrBanner](State& st, SimLogger& s, const SimCommand&, SimReply& r) {
                               stopOrBanner(st, s, r);
                           }));
    logger.RegisterCommand("#", withState([stopOrBanner](State& st, SimLogger& s, const SimCommand& c, SimReply& r) {
                               bool asStop = false;
                               {
                                   // The inner scope releases the lock before stopOrBanner takes
                                   // it again.
                                   std::lock_guard<std::mutex> g(st.lock);
                                   asStop = st.monitoring && st.hashPending && c.args.empty() && c.line == "#";
                               }
                               if (asStop) {
                                   // The "#" is not echoed when it ends a run, so only the "Stop"
                                   // line goes back. In other cases the reply is left as it came.
                                   r.echo.clear();
                                   stopOrBanner(st, s, r);
                               }
                           }));

    logger.RegisterCommand("TSC", withState([](State& st, SimLogger& s, const SimCommand&, SimReply&) {
                               std::lock_guard<std::mutex> g(st.lock);
                               const int lines = st.detectLines >= 0 ? st.detectLines : st.channelCount;
                               for (int ch = 0; ch < lines; ++ch) {
                                   SimDetectResult d;
                                   auto it = st.detect.find(ch);
                                   if (it != st.detect.end())
                                       d = it->second;
                                   char head[64];
                                   std::snprintf(head, sizeof head, "%d,%d,%d,%c,", ch, d.expected, d.found, d.flag);
                                   // The lines are spaced by a growing delay: at 200 ms, channel 0
                                   // is due after 200 ms and channel 2 after 600 ms.
                                   s.EmitMonitorLine(head + d.text, st.detectIntervalMs * (ch + 1));
                               }
                           }));

    logger.RegisterCommand("IPIDA", withState([](State& st, SimLogger&, const SimCommand&, SimReply& r) {
                               std::lock_guard<std::mutex> g(st.lock);
                               r.echo += ", " + st.busValue;
                           }));
    logger.RegisterCommand("IPIA", withState([](State& st, SimLogger&, const SimCommand& c, SimReply& r) {
                               std::vector<int> v;
                               for (const std::string& a : c.args) {
                                   int n = 0;
                                   if (!ParseDecimal(a, &n)) {
                                       r.reject = true;
                                       return;
                                   }
                                   v.push_back(n);
                               }
                               // Nothing is stored unless there are exactly three numbers, so
                               // LastIpia() keeps the last accepted command. The arguments 1, 77,
                               // 3 add ", 77" to the echo.
                               if (v.size() != 3) {
                                   r.reject = true;
                                   return;
                               }
                               std::lock_guard<std::mutex> g(st.lock);
                               st.ipia = v;
                               r.echo += ", " + std::to_string(v[1]);
                           }));
    // Accepts the command and leaves the reply unchanged. A command registered later under the
    // same name can take its place, which is why SimMain builds the monitor before it loads a
    // fixture.
    auto plain = [](SimLogger&, const SimCommand&, SimReply&) {};
    logger.RegisterCommand("STPL", plain);
    logger.RegisterCommand("WSC", plain);
    logger.RegisterCommand("BOOT", plain);
    logger.RegisterCommand("MCL", plain);
    logger.RegisterCommand("TADP", withState([](State& st, SimLogger&, const SimCommand&, SimReply& r) {
                               std::lock_guard<std::mutex> g(st.lock);
                               for (const std::string& l : st.tadp)
                                   r.trailer += l + "\r\n";
                               // Closes the answer even when the list of lines is empty.
                               r.trailer += "Sleep\r\n";
                           }));

    // Counted by shared virtual time (when on): the clock waits for its cycles as for the logger's thread.
    platform::vtime::CountedThreadScope counted("the simulated logger's monitor");
    m_thread = std::thread([this, counted = std::move(counted)]() mutable {
        counted.Enter();
        std::shared_ptr<State> st = m_state;
        std::unique_lock<std::mutex> lk(st->lock);
        while (!st->quit) {
            DWORD wait = INFINITE;
            if (st->monitoring && !st->paused) {
                const DWORD now = GetTickCount();
                // The signed difference stays right when the tick counter wraps: nextCycle 5 and
                // now 0xFFFFFFFB leave 10 ms.
                const LONG left = static_cast<LONG>(st->nextCycle - now);
                if (left <= 0) {
                    const std::string lines = st->TakeCycle();
                    // Counts from the planned time, not from now, so small delays do not add up. A
                    // cycle due at 5000 and sent at 5030 is followed by one at 6000; sent at 7500,
                    // the next is moved to 8500.
                    st->nextCycle += static_cast<DWORD>(st->periodMs);
                    if (static_cast<LONG>(st->nextCycle - now) < 0)
                        st->nextCycle = now + static_cast<DWORD>(st->periodMs); // fell behind: no burst of cycles
                    if (!lines.empty()) {
                        // Sent without the lock: the logger's handlers take it under the simulator's own lock.
                        lk.unlock();
                        m_logger.EmitRaw(lines);
                        lk.lock();
                    }
                    // The lock may have been released for sending, so the whole state is looked at
                    // again before waiting.
                    continue;
                }
                wait = static_cast<DWORD>(left);
            }
            // Read under the lock that the wait releases, so a change made just before the thread
            // sleeps is not missed.
            const int seen = st->generation;
            platform::WaitOnCondition(st->changed, lk, wait, [&] { return st->quit || st->generation != seen; });
        }
    });
}

// Sets quit under the lock, wakes the thread and waits for it to finish, including a send in
// progress. After that the thread no longer touches the logger.
SimMonitor::~SimMonitor()
{
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->quit = true;
    }
    platform::NotifyCondition(m_state->changed);
    if (m_thread.joinable())
        m_thread.join();
}

// The notification comes after the lock is released, so the woken thread can take it at once. A
// comma outside parentheses in body would split the macro's argument.
#define SIM_MONITOR_SET(body)                                                                                          \
    {                                                                                                                  \
        std::lock_guard<std::mutex> g(m_state->lock);                                                                  \
        body;                                                                                                          \
        ++m_state->generation;                                                                                         \
    }                                                                                                                  \
    platform::NotifyCondition(m_state->changed);

// The cycle already scheduled keeps its time; the new period counts from there. Values below 1
// become 1, so the thread cannot spin on a zero period.
void SimMonitor::SetPeriod(int ms)
{
    SIM_MONITOR_SET(m_state->periodMs = std::max(1, ms))
}
// Lowering it silences channels of a run in progress at once. Raising it adds none beyond the list
// fixed by the "M" command.
void SimMonitor::SetChannelCount(int n)
{
    SIM_MONITOR_SET(m_state->channelCount = std::max(0, n))
}
// An empty text returns the channel to its computed reading.
void SimMonitor::SetValue(int channel, const std::string& text)
{
    SIM_MONITOR_SET(if (text.empty()) m_state->values.erase(channel); else m_state->values[channel] = text)
}
// The count stands still during a pause. Resuming schedules the next cycle a full period ahead;
// otherwise the overdue one would go out at once.
void SimMonitor::SetPaused(bool paused)
{
    SIM_MONITOR_SET(m_state->paused = paused; if (!paused) m_state->nextCycle = GetTickCount() + m_state->periodMs)
}
void SimMonitor::SetDetectResult(int channel, const SimDetectResult& result)
{
    SIM_MONITOR_SET(m_state->detect[channel] = result)
}
void SimMonitor::SetDetectInterval(int ms)
{
    SIM_MONITOR_SET(m_state->detectIntervalMs = std::max(0, ms))
}
void SimMonitor::SetDetectLineCount(int n)
{
    SIM_MONITOR_SET(m_state->detectLines = n)
}
void SimMonitor::SetBusValue(const std::string& text)
{
    SIM_MONITOR_SET(m_state->busValue = text)
}
void SimMonitor::SetTadpLines(const std::vector<std::string>& lines)
{
    SIM_MONITOR_SET(m_state->tadp = lines)
}

#undef SIM_MONITOR_SET

// The return value is copied while the lock is still held, so callers get a snapshot that later
// cycles do not change.
#define SIM_MONITOR_GET(expr)                                                                                          \
    std::lock_guard<std::mutex> g(m_state->lock);                                                                      \
    return expr;

// Stays true for one more period after the cycle with count 0. The channels returned by the next
// getter are those asked for, including ones the logger does not have, and they remain after the
// run ends.
bool SimMonitor::Monitoring() const {
    SIM_MONITOR_GET(m_state->monitoring)} std::vector<int> SimMonitor::MonitoredChannels() const
{
    SIM_MONITOR_GET(m_state->channels)
}
// A total over all runs, which also counts cycles that had no lines to send.
int SimMonitor::CyclesSent() const
{
    SIM_MONITOR_GET(m_state->cyclesSent)
}
int SimMonitor::LinesSent() const
{
    SIM_MONITOR_GET(m_state->linesSent)
}
int SimMonitor::MonitorCount() const
{
    SIM_MONITOR_GET(m_state->mn)
}
// Gives -1 until a "PDT" is accepted. The start tick beside it belongs to the latest fresh run and
// does not move when a run is renewed.
int SimMonitor::PowerDownTime() const {SIM_MONITOR_GET(m_state->pdt)} DWORD SimMonitor::RunStartTick() const {
    SIM_MONITOR_GET(m_state->runStart)} std::vector<int> SimMonitor::LastIpia() const
{
    SIM_MONITOR_GET(m_state->ipia)
}

#undef SIM_MONITOR_GET

} // namespace sim
