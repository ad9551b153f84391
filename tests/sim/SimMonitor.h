#pragma once
// The simulated logger's live monitor mode, sensor scan and special commands.
//
// A SimMonitor attaches to a SimLogger (construct it after the SimLogger has been built, before or after Start) and
// registers these commands in its table:
// - "MN n": the monitor count the next monitor run starts from (100 after construction). "PDT n": stored.
// - "M" and its forms start monitor mode (echo line first): "M" every channel, "M -1" .. "M -4" the channels of group
//   1-4 (0-9, 10-19, 20-29, 30-39), "M -10" the channels picked in EEPROM from address 512 (one channel number a byte,
//   0xFF or the 40th byte ends the list), "M -6 a,b,c" the channels named. "M 1" stays the one-shot reading of the
//   single-channel logger (the reading line set with SetReadingLine). Any other form is rejected.
//   While monitor mode runs, one cycle is sent per period of the platform clock: for each monitored channel (in
//   order, below the channel count) one line "*" value "," channel ",0,A," count CR LF. The count starts at the MN
//   value and falls by one each cycle; a cycle that would send a count below 0 ends monitor mode (the logger's own
//   time-out). An "M" while monitor mode runs restarts the count and keeps the cycle clock.
// - The empty line: while monitor mode runs it ends it and answers CR LF "Stop" CR LF; otherwise the banner. On the
//   VQ3810 the handheld sends a lone "#" without CR after its monitor command; the simulator takes a line "#" that
//   arrives while that monitor runs as the empty line it precedes.
// - "TSC": echo, then one detection line "*" channel "," expected "," found "," flag "," text CR LF per channel
//   0..detect channels-1, spaced by the detection interval (platform clock).
// - "IPIDA": echo followed by ", " and the bus value (SetBusValue) on the echo line. "IPIA a b c": the echo followed by
//   ", " and b; the three values are kept (LastIpia).
// - "STPL", "WSC ...", "BOOT 1", "MCL 1": echo (kept in the command log).
// - "TADP -1": echo, the TADP data lines (SetTadpLines), then "Sleep".
//
// Threads: the cycles come from a thread of the SimMonitor; every public method may be called from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/WinTypes.h"

namespace sim {

class SimLogger;

/// One line of the sensor scan.
struct SimDetectResult {
    int expected = 1;
    int found = 1;
    char flag = 'A';
    std::string text = "OK";
};

class SimMonitor {
public:
    /// Registers the commands on logger (which must outlive this object) and starts the cycle thread.
    explicit SimMonitor(SimLogger& logger);
    /// Stops the cycle thread. Commands that arrive later still get answers but no cycles.
    ~SimMonitor();
    SimMonitor(const SimMonitor&) = delete;
    SimMonitor& operator=(const SimMonitor&) = delete;

    /// Period of one monitor cycle, platform-clock ms (1000 after construction).
    void SetPeriod(int ms);
    /// Channels the logger has (monitor and scan); 10 after construction.
    void SetChannelCount(int n);
    /// The value text of a channel; an empty text restores the generated one ("%.1f" of 1000 + channel + cycle / 10).
    void SetValue(int channel, const std::string& text);
    /// While paused, no cycle is sent (a silent logger); the count does not fall.
    void SetPaused(bool paused);

    bool Monitoring() const;
    /// Channels of the running (or last) monitor run, in sending order.
    std::vector<int> MonitoredChannels() const;
    /// Cycles sent since construction.
    int CyclesSent() const;
    /// Lines sent since construction.
    int LinesSent() const;
    /// Platform tick at which the running (or last) monitor run began: its first cycle follows one period later.
    DWORD RunStartTick() const;
    /// Last "MN" and "PDT" values (-1 before any).
    int MonitorCount() const;
    int PowerDownTime() const;

    /// Sensor scan: the result of a channel (default expected 1, found 1, 'A', "OK") and the spacing of the lines.
    void SetDetectResult(int channel, const SimDetectResult& result);
    void SetDetectInterval(int ms);
    /// Number of lines a scan sends (the channel count unless set; -1 restores that).
    void SetDetectLineCount(int n);

    /// Text after "IPIDA, " and the values of the last "IPIA" (empty before any).
    void SetBusValue(const std::string& text);
    std::vector<int> LastIpia() const;
    /// Data lines answered to "TADP -1" before its "Sleep" line.
    void SetTadpLines(const std::vector<std::string>& lines);

    struct State;

private:
    SimLogger& m_logger;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace sim
