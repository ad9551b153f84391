// The remote loggers behind the simulated radio hub.

#include "tests/sim/SimHub.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

constexpr size_t kPollPacketBytes = 20;
constexpr int kNodeReplyGapMs = 5;

unsigned long Hex(const std::string& text)
{
    return std::strtoul(text.c_str(), nullptr, 16);
}

} // namespace

std::string SimNodeIdent(int hardwareCode, const std::string& serial5, const std::string& high, const std::string& low,
                         int count, const std::string& label)
{
    char head[64];
    std::snprintf(head, sizeof head, "ID,%02X?", hardwareCode & 0xFF);
    char countText[16];
    std::snprintf(countText, sizeof countText, "%06d", count);
    std::string ident(head);
    for (const std::string* part : {&serial5, &high, &low})
        ident.append(*part).append(part == &serial5 ? "~" : part == &high ? "|" : "$");
    ident.append(countText).append("^00000[").append(label).append("]");
    return ident;
}

SimHub::SimHub(SimLogger& logger) : m_logger(logger)
{
    m_logger.SetRemoteByteHook([this](SimLogger& l, unsigned char b) { return OnByte(l, b); });
}

SimHub::~SimHub()
{
    Detach();
}

void SimHub::Detach()
{
    m_logger.SetRemoteByteHook(nullptr);
}

void SimHub::AddNode(const SimRemoteNode& node)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_nodes.push_back(node);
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

bool SimHub::OnByte(SimLogger& logger, unsigned char b)
{
    std::lock_guard<std::mutex> g(m_lock);
    const unsigned long dh = Hex(logger.RadioParam("DH"));
    const unsigned long dl = Hex(logger.RadioParam("DL"));
    const bool broadcast = dh == 0 && dl == 0xFFFF;
    const SimRemoteNode* target = nullptr;
    for (const SimRemoteNode& n : m_nodes)
        if (Hex(n.high) == dh && Hex(n.low) == dl)
            target = &n;
    if (!broadcast && target == nullptr)
        return false;
    // After a completed handshake the node's logger takes the line, until the destination changes.
    if (dh != m_connectedHigh || dl != m_connectedLow)
        m_connected = false;
    if (m_connected)
        return false;
    m_radioed += static_cast<char>(b);
    if (m_inPacket) {
        if (m_packet.size() < kPollPacketBytes) {
            m_packet += static_cast<char>(b);
        } else if (b == '\r') {
            m_inPacket = false;
            m_packets.push_back(m_packet);
            if (target != nullptr && !target->silent) {
                logger.EmitRaw(target->pollReply + "\r");
                if (target->pollReply == "**") {
                    m_connected = true;
                    m_connectedHigh = dh;
                    m_connectedLow = dl;
                }
            }
        }
        return true;
    }
    switch (b) {
    case 'I':
        if (broadcast) {
            int delay = 0;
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
        if (target != nullptr && !target->silent)
            logger.EmitRaw(target->wakeReply + "\r");
        return true;
    case '*':
        m_inPacket = true;
        m_packet.assign(1, '*');
        return true;
    case 'C':
        return true;
    default:
        return true;
    }
}

} // namespace sim
