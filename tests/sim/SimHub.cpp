// The remote loggers behind the simulated radio hub.

#include "tests/sim/SimHub.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
    m_relay = std::thread([this] { Relay(); });
}

SimHub::~SimHub()
{
    Detach();
}

void SimHub::Detach()
{
    m_logger.SetRemoteByteHook(nullptr);
    m_running = false;
    if (m_relay.joinable())
        m_relay.join();
    std::lock_guard<std::mutex> g(m_lock);
    for (int& fd : m_lines) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool SimHub::AddNode(const SimRemoteNode& node)
{
    int fd = -1;
    if (node.logger) {
        fd = ::open(node.logger->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_nodes.push_back(node);
    m_lines.push_back(fd);
    return true;
}

bool SimHub::PassOn(size_t node, unsigned char b)
{
    if (m_nodes[node].silent)
        return true; // out of range: lost
    // "SLEEP" ends the session: the node's radio waits for the next wake probe.
    if (b == '\r') {
        if (m_line == "SLEEP")
            m_connected = false;
        m_line.clear();
    } else if (b != '\n' && m_line.size() < 16) {
        m_line += static_cast<char>(std::toupper(b));
    }
    const int fd = m_lines[node];
    if (fd < 0)
        return false;
    while (::write(fd, &b, 1) < 0 && errno == EAGAIN && m_running.load()) {
        ::usleep(100);
    }
    return true;
}

void SimHub::Relay()
{
    std::vector<pollfd> fds;
    std::vector<size_t> owners;
    char buffer[512];
    while (m_running.load()) {
        fds.clear();
        owners.clear();
        {
            std::lock_guard<std::mutex> g(m_lock);
            for (size_t i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i] >= 0) {
                    fds.push_back({m_lines[i], POLLIN, 0});
                    owners.push_back(i);
                }
            }
        }
        if (::poll(fds.data(), fds.size(), 10) <= 0)
            continue;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & POLLIN))
                continue;
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            bool silent = false;
            {
                std::lock_guard<std::mutex> g(m_lock);
                silent = m_nodes[owners[k]].silent;
            }
            if (!silent)
                m_logger.EmitRaw(std::string(buffer, static_cast<size_t>(n)));
        }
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

bool SimHub::OnByte(SimLogger& logger, unsigned char b)
{
    std::lock_guard<std::mutex> g(m_lock);
    const unsigned long dh = Hex(logger.RadioParam("DH"));
    const unsigned long dl = Hex(logger.RadioParam("DL"));
    const bool broadcast = dh == 0 && dl == 0xFFFF;
    const SimRemoteNode* target = nullptr;
    size_t targetIndex = 0;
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
    if (!m_connected)
        m_line.clear();
    if (m_connected && target != nullptr)
        return PassOn(targetIndex, b);
    if (m_ready && target != nullptr) {
        if (b == m_readySkip) {
            m_radioed += static_cast<char>(b);
            return true;
        }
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
