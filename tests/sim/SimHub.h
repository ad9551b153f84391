#pragma once
// The radio hub's far side: remote loggers in range of the simulated hub module. With the module in transparent mode
// (SimLogger::EnableRadioModule), the bytes radioed to the module's destination (its DH and DL parameters) reach
// the node of that address, or every node for the broadcast address 0:FFFF, and the nodes answer:
// - "I" (discovery, broadcast): every node sends "*" its identification text CR LF, one after the other;
// - "P" (ping): the node sends its identification line the same way;
// - "X" (wake probe): the node sends its wake reply ("A..." acknowledged, "X" busy) and CR;
// - "**" 0x10 and 18 more bytes, CR (poll packet): the node sends its poll reply ("**" done, "R..." ready);
// - "C" (probe): the node stays silent.
// A node marked silent answers nothing, and whatever is radioed to it is lost (a logger out of range). Once a poll
// was answered "**", or answered "R..." and followed by anything but the "C" probes (or a wake probe was answered
// busy, "X...", and followed by anything but "X"), the bytes to that node go on to
// the node's logger until the destination changes or the node is sent "SLEEP".
//
// The node's logger: a SimLogger of its own (its own image, fixture and command log), started by the test behind a
// virtual serial line (StartVirtual); the hub holds the port end of that line, relays the bytes to it and radios its
// replies back through the hub's line. A node without one reaches the hub's own simulator (the logger behind the
// module).
//
// Threads: the byte hook runs on the hub simulator's thread; a relay thread for each node logger carries its replies,
// counted by shared virtual time when that is on (so add the nodes after it is turned on). Any method may be called
// from any thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/SimLogger.h"

namespace platform {
class SerialDevice;
}

namespace sim {

struct SimRemoteNode {
    std::string high, low;       ///< radio address halves, hexadecimal
    std::string ident;           ///< identification text (between "*" and CR)
    std::string wakeReply = "A"; ///< answer to "X"
    std::string pollReply = "**";
    bool silent = false;
    std::shared_ptr<SimLogger> logger; ///< the node's own logger (started), null: the hub's simulator
};

/// The identification text of a node: prefix, hardware code (2 hex digits), serial (5), address halves (8 and 8),
/// count (6 digits), five unused characters and the label.
std::string SimNodeIdent(int hardwareCode, const std::string& serial5, const std::string& high, const std::string& low,
                         int count, const std::string& label);

/// Gives the simulator's radio module the parameters a hub's module reports after a reset (address 0013A200
/// 40000001, network ID 1234, power level 4 ...), so the program's hub read finds a complete module.
void SetHubModuleParams(SimLogger& hub);

class SimHub {
public:
    /// Attaches to the simulator's radio module (installs its remote byte hook). The hub must outlive the simulator's
    /// run or Detach first.
    explicit SimHub(SimLogger& logger);
    ~SimHub();
    SimHub(const SimHub&) = delete;
    SimHub& operator=(const SimHub&) = delete;
    void Detach();

    /// Adds a node; false when its logger has no virtual line or the line's port is taken.
    bool AddNode(const SimRemoteNode& node);
    void SetSilent(int index, bool silent);
    /// The poll packets received (without the CR).
    std::vector<std::string> PollPackets() const;
    /// Bytes radioed to the nodes, in order.
    std::string Radioed() const;

private:
    bool OnByte(SimLogger& logger, unsigned char b);
    // Bytes to the connected node: its own logger takes them (true), or the hub's simulator does (false).
    bool PassOn(size_t node, unsigned char b);
    // Carries the replies of node's logger to the hub's line until Detach.
    void Relay(size_t node);
    SimLogger& m_logger;
    mutable std::mutex m_lock;
    std::vector<SimRemoteNode> m_nodes;
    std::vector<std::shared_ptr<platform::SerialDevice>> m_ports; ///< the node loggers' lines, null: none
    std::vector<std::string> m_packets;
    std::string m_packet;
    bool m_inPacket = false;
    std::string m_radioed;
    bool m_connected = false;
    bool m_ready = false;   ///< the node answered "R": the "C" probes follow, then its logger takes the line
    char m_readySkip = 'C'; ///< while ready: the probe character the node still ignores
    std::string m_line;     ///< the line being passed on to the connected node (upper case)
    unsigned long m_connectedHigh = 0, m_connectedLow = 0;
    std::atomic<bool> m_running{true};
    std::vector<std::thread> m_relays;
};

} // namespace sim
