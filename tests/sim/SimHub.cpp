// The remote loggers behind the simulated radio hub.

#include "tests/sim/SimHub.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/SerialDevice.h"
#include "platform/VirtualSerial.h"
#include "platform/VirtualTime.h"

namespace sim {

namespace {

// The count includes the opening "*". A CR among these bytes is stored as data; once twenty are
// held, the next CR ends the packet.
constexpr size_t kPollPacketBytes = 20;
constexpr int kNodeReplyGapMs = 5;
constexpr DWORD kNodeLineBaud = CBR_115200; // the radio link passes bytes on without a slow line of its own
constexpr DWORD kRelayLookMs = 1000;        // a relay's read returns at least this often without a reply

// Addresses are compared as numbers, so "0013A200" and "13A200" are the same half.
unsigned long Hex(const std::string& text)
{
    return std::strtoul(text.c_str(), nullptr, 16);
}

} // namespace

// For code 10, serial 12345, halves H and L, count 7 and label N the text is
// ID,0A?12345~H|L$000007^00000[N].
std::string SimNodeIdent(int hardwareCode, const std::string& serial5, const std::string& high, const std::string& low,
                         int count, const std::string& label)
{
    char head[64];
    std::snprintf(head, sizeof head, "ID,%02X?", hardwareCode & 0xFF);
    char countText[16];
    std::snprintf(countText, sizeof countText, "%06d", count);
    std::string ident(head);
    // The separator is chosen by which string the pointer names, not by its text, so two equal
    // address halves still get their own separators.
    for (const std::string* part : {&serial5, &high, &low})
        ident.append(*part).append(part == &serial5 ? "~" : part == &high ? "|" : "$");
    ident.append(countText).append("^00000[").append(label).append("]");
    return ident;
}

SimHub::SimHub(SimLogger& logger) : m_logger(logger)
{
    // The simulator calls the hook with its own lock held, so OnByte takes m_lock second. Other
    // methods here must not call into the simulator while holding m_lock, or the two locks could
    // be taken in opposite orders.
    m_logger.SetRemoteByteHook([this](SimLogger& l, unsigned char b) { return OnByte(l, b); });
}

SimHub::~SimHub()
{
    Detach();
}

void SimHub::Detach()
{
    // Removing the hook takes the simulator's lock, so no other thread is still inside OnByte once
    // it returns. The ports are closed next to end the relays' reads, and then the threads can be
    // joined.
    m_logger.SetRemoteByteHook(nullptr);
    m_running = false;
    std::vector<std::shared_ptr<platform::SerialDevice>> ports;
    {
        // The ports are copied so that closing and joining run without m_lock, which a relay needs
        // before it can finish.
        std::lock_guard<std::mutex> g(m_lock);
        ports = m_ports;
    }
    for (const auto& port : ports)
        if (port)
            port->Close(); // ends the relay's read
    for (std::thread& relay : m_relays)
        if (relay.joinable())
            relay.join();
    // The entries are emptied, not removed, so m_ports keeps the same indexes as m_nodes. A second
    // Detach finds nothing left to close or join.
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& port : m_ports)
        port.reset();
}

bool SimHub::AddNode(const SimRemoteNode& node)
{
    // The port is opened and set up before the node is listed, so a failure leaves no half-added
    // node.
    std::shared_ptr<platform::SerialDevice> port;
    if (node.logger) {
        const std::shared_ptr<platform::VirtualSerialLine> line = node.logger->VirtualLine();
        DWORD error = 0;
        port = line ? line->OpenPort(true, true, error) : nullptr;
        if (!port)
            return false;
        DCB dcb{};
        port->GetState(dcb);
        dcb.BaudRate = kNodeLineBaud;
        COMMTIMEOUTS look{};
        // This combination makes a read return at once with whatever has arrived, or wait up to
        // the constant for the first byte.
        look.ReadIntervalTimeout = MAXDWORD;
        look.ReadTotalTimeoutMultiplier = MAXDWORD;
        look.ReadTotalTimeoutConstant = kRelayLookMs;
        if (!port->SetState(dcb) || !port->SetTimeouts(look))
            return false;
    }
    size_t index;
    {
        std::lock_guard<std::mutex> g(m_lock);
        index = m_nodes.size();
        m_nodes.push_back(node);
        m_ports.push_back(port);
    }
    if (port) {
        // The count is taken before the thread exists and moved into it, so virtual time accounts
        // for the relay from its creation.
        platform::vtime::CountedThreadScope counted("a radio node's relay");
        m_relays.emplace_back([this, index, counted = std::move(counted)]() mutable {
            counted.Enter();
            Relay(index);
        });
    }
    return true;
}

// Called with m_lock held.
bool SimHub::PassOn(size_t node, unsigned char b)
{
    if (m_nodes[node].silent)
        return true; // out of range: lost
    // "SLEEP" ends the session: the node's radio waits for the next wake probe.
    if (b == '\r') {
        // The session ends at the CR of "SLEEP", yet that CR is still written below, so the node's
        // logger gets the complete line.
        if (m_line == "SLEEP")
            m_connected = false;
        m_line.clear();
    } else if (b != '\n' && m_line.size() < 16) {
        m_line += static_cast<char>(std::toupper(b));
    }
    const std::shared_ptr<platform::SerialDevice>& port = m_ports[node];
    if (!port)
        return false;
    DWORD written = 0;
    port->Write(&b, 1, written);
    return true;
}

void SimHub::Relay(size_t node)
{
    std::shared_ptr<platform::SerialDevice> port;
    {
        std::lock_guard<std::mutex> g(m_lock);
        port = m_ports[node];
    }
    BYTE buffer[512];
    while (m_running.load()) {
        DWORD got = 0;
        if (!port->Read(buffer, sizeof buffer, got))
            return; // closed by Detach, or the node's line is gone
        if (got == 0)
            continue;
        bool silent = false;
        {
            // The flag is read again for each batch, so SetSilent also cuts off a reply that is
            // already under way.
            std::lock_guard<std::mutex> g(m_lock);
            silent = m_nodes[node].silent;
        }
        if (!silent)
            m_logger.EmitRaw(std::string(reinterpret_cast<const char*>(buffer), got));
    }
}

void SimHub::SetSilent(int index, bool silent)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (index >= 0 && index < static_cast<int>(m_nodes.size()))
        m_nodes[static_cast<size_t>(index)].silent = silent;
}

std::vector<std::string> SimHub::PollPackets() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_packets;
}

std::string SimHub::Radioed() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_radioed;
}

// True means the radio side took the byte, false hands it to the hub's own simulator. A
// destination goes from unconnected through a poll or wake reply, with an optional ready stage, to
// connected, where PassOn takes over.
bool SimHub::OnByte(SimLogger& logger, unsigned char b)
{
    std::lock_guard<std::mutex> g(m_lock);
    const unsigned long dh = Hex(logger.RadioParam("DH"));
    const unsigned long dl = Hex(logger.RadioParam("DL"));
    const bool broadcast = dh == 0 && dl == 0xFFFF;
    const SimRemoteNode* target = nullptr;
    size_t targetIndex = 0;
    // The search runs to the end, so of two nodes with one address the one added last answers.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (Hex(m_nodes[i].high) == dh && Hex(m_nodes[i].low) == dl) {
            target = &m_nodes[i];
            targetIndex = i;
        }
    }
    if (!broadcast && target == nullptr)
        return false;
    // After a completed handshake the node's logger takes the line, until the destination changes.
    if (dh != m_connectedHigh || dl != m_connectedLow) {
        m_connected = false;
        m_ready = false;
    }
    // Text left from an unfinished line must not be put in front of the next session's first line,
    // or its "SLEEP" would not be recognised.
    if (!m_connected)
        m_line.clear();
    if (m_connected && target != nullptr)
        return PassOn(targetIndex, b);
    if (m_ready && target != nullptr) {
        if (b == m_readySkip) {
            m_radioed += static_cast<char>(b);
            return true;
        }
        // The first byte that is not the probe opens the connection and already belongs to the
        // node's logger, so it is passed on, not swallowed.
        m_ready = false;
        m_connected = true;
        return PassOn(targetIndex, b);
    }
    m_radioed += static_cast<char>(b);
    if (m_inPacket) {
        if (m_packet.size() < kPollPacketBytes) {
            m_packet += static_cast<char>(b);
        } else if (b == '\r') {
            m_inPacket = false;
            m_packets.push_back(m_packet);
            if (target != nullptr && !target->silent) {
                logger.EmitRaw(target->pollReply + "\r");
                m_connectedHigh = dh;
                m_connectedLow = dl;
                // "**" connects at once, while an "R" reply first lets any number of "C" probes
                // pass without reaching the logger.
                if (target->pollReply == "**")
                    m_connected = true;
                else if (!target->pollReply.empty() && (target->pollReply[0] == 'R' || target->pollReply[0] == 'r')) {
                    m_ready = true;
                    m_readySkip = 'C';
                }
            }
        }
        return true;
    }
    switch (b) {
    case 'I':
        if (broadcast) {
            int delay = 0;
            // A silent node takes no time slot: with the second of three silent, the others answer
            // after 5 and 10 ms.
            for (const SimRemoteNode& n : m_nodes)
                if (!n.silent)
                    logger.EmitMonitorLine(n.ident, delay += kNodeReplyGapMs);
        }
        return true;
    case 'P':
        if (target != nullptr && !target->silent)
            logger.EmitMonitorLine(target->ident);
        return true;
    case 'X':
        if (target != nullptr && !target->silent) {
            logger.EmitRaw(target->wakeReply + "\r");
            // A busy node is awake already: after the "XXX" that answers its "X", its logger takes the line.
            if (!target->wakeReply.empty() && (target->wakeReply[0] == 'X' || target->wakeReply[0] == 'x')) {
                m_ready = true;
                m_readySkip = 'X';
                m_connectedHigh = dh;
                m_connectedLow = dl;
            }
        }
        return true;
    case '*':
        // From here the bytes belong to the packet, so an "I", "P" or "X" inside it is not taken
        // for a probe.
        m_inPacket = true;
        m_packet.assign(1, '*');
        return true;
    case 'C':
        return true;
    default:
        return true;
    }
}

// Other parameters, the destination DH and DL among them, stay as they were.
void SetHubModuleParams(SimLogger& hub)
{
    static const std::pair<const char*, const char*> kParams[] = {
        {"SH", "0013A200"}, {"SL", "40000001"}, {"VH", "1"}, {"ID", "1234"},
        {"RR", "1"},        {"PL", "4"},        {"D5", "5"}, {"DB", "2B"},
    };
    for (const auto& [name, value] : kParams)
        hub.SetRadioParam(name, value);
}

} // namespace sim
