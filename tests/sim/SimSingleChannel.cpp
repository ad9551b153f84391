// The single-channel logger's record memory, pointers and constants in the simulator.

#include "tests/sim/SimSingleChannel.h"

#include <algorithm>

#include "tests/sim/SimLogger.h"

namespace sim {

namespace {

// Low byte first, as the memory map gives it for the pointers and the clock: 0x00012345 becomes 45
// 23 01 00. The control records need the opposite order, so they split their numbers by hand.
std::string Le32(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

std::string Le16(int v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Keeps the low 8 bits, so B(count >> 8), B(count) writes a 16-bit number high byte first: 300
// gives 01 2C. Higher bits are dropped without an error.
char B(int v)
{
    return static_cast<char>(v & 0xFF);
}

} // namespace

// Fills one slot, both halves little-endian. A sample of 65535 gives FF FF, the bytes that open
// the control records below, so such a slot no longer looks like a reading.
SimSingleChannelStream& SimSingleChannelStream::Reading(int sample, int thermCount)
{
    m_bytes += Le16(sample) + Le16(thermCount);
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Dated(int kind, int year, int month, int day, int hour, int minute,
                                                      int second)
{
    // Year after 2000 in 8 bits: its high nibble sits in byte 2's parameter, its low nibble above the month.
    const int yy = year - 2000;
    // Two slots. Start() at 2023-03-26 01:00:00 has yy = 23 = 0x17, so the 1 joins the kind and
    // the 7 joins the month: FF FF 21 73 1A 01 00 00.
    m_bytes += std::string{
        B(0xFF),   B(0xFF),  B(kind | ((yy >> 4) & 0x0F)), B(((yy & 0x0F) << 4) | (month & 0x0F)), B(day), B(hour),
        B(minute), B(second)};
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Start(int y, int mo, int d, int h, int mi, int s)
{
    return Dated(0x20, y, mo, d, h, mi, s);
}

SimSingleChannelStream& SimSingleChannelStream::End(int y, int mo, int d, int h, int mi, int s)
{
    return Dated(0x30, y, mo, d, h, mi, s);
}

SimSingleChannelStream& SimSingleChannelStream::Clock(int y, int mo, int d, int h, int mi, int s)
{
    return Dated(0x80, y, mo, d, h, mi, s);
}

SimSingleChannelStream& SimSingleChannelStream::Schedule(int index, int hours, int minutes, int seconds, int count)
{
    // The index shares its byte with the tag 0x50 and has four bits, so 16 would come out as entry
    // 0.
    m_bytes += std::string{B(0xFF),       B(0xFF), B(0x50 | (index & 0x0F)), B(hours), B(minutes), B(seconds),
                           B(count >> 8), B(count)};
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Battery(int volts, int tenths, int hundredths)
{
    // The short control record: one slot instead of two. 3, 6, 1 (3.61 V) gives FF FF 63 61.
    m_bytes += std::string{B(0xFF), B(0xFF), B(0x60 | (volts & 0x0F)), B((tenths << 4) | (hundredths & 0x0F))};
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Constants(int cycles, int freqEnd, int freqStart)
{
    // cycles has 12 bits, the top four beside the tag. The setup defaults 255, 4000 and 400 give
    // FF FF B0 FF 0F A0 01 90.
    m_bytes += std::string{B(0xFF),           B(0xFF),         B(0xB0 | ((cycles >> 8) & 0x0F)),
                           B(cycles),         B(freqEnd >> 8), B(freqEnd),
                           B(freqStart >> 8), B(freqStart)};
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Restart(int n, int value, int hour, int minute, int second)
{
    m_bytes +=
        std::string{B(0xFF), B(0xFF), B(0xA0 | (n & 0x0F)), B(value >> 8), B(value), B(hour), B(minute), B(second)};
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Empty()
{
    m_bytes += std::string(4, B(0xFF));
    return *this;
}

SimSingleChannelStream& SimSingleChannelStream::Raw(const std::string& bytes)
{
    m_bytes += bytes;
    return *this;
}

// Both pointers go out as one 8-byte block. They are neither wrapped nor checked against the
// memory size; LoadSingleChannelMemory() reduces its values before it calls this.
void SetSingleChannelPointers(SimLogger& logger, uint32_t start, uint32_t endAfter)
{
    logger.SetBytes(SimMemory::Ram, 0, Le32(start) + Le32(endAfter));
}

void LoadSingleChannelMemory(SimLogger& logger, const SimSingleChannelStream& stream, uint32_t startAddress,
                             const SimSingleChannelSetup& setup)
{
    const uint32_t size = kSingleChannelMemorySize;
    std::string data = stream.Bytes();
    // The cut drops the end of the stream, so the newest records are the ones lost.
    if (data.size() >= size)
        data.resize(size - 4);
    startAddress %= size;
    std::string memory(size, static_cast<char>(0xFF));
    // The modulo carries the stream over the end of the memory: 8 bytes from 0x1FFFC put their
    // last four at 0x00000, and the end pointer below becomes 4. An empty stream leaves both
    // pointers equal.
    for (size_t i = 0; i < data.size(); ++i)
        memory[(startAddress + i) % size] = data[i];
    logger.SetBytes(SimMemory::SerialEe, 0, memory);
    SetSingleChannelPointers(logger, startAddress, static_cast<uint32_t>((startAddress + data.size()) % size));
    logger.SetBytes(SimMemory::Ram, 8, Le32(setup.ramCounter8));
    logger.SetBytes(SimMemory::Ram, 27, Le32(setup.ramWord27));

    logger.SetBytes(SimMemory::Eeprom, 40, Le32(setup.clockHz));
    logger.SetBytes(SimMemory::Eeprom, 128, Le16(setup.freqEnd) + Le16(setup.freqStart));
    logger.SetBytes(SimMemory::Eeprom, 140, Le16(setup.cycles));
    // The year is a single byte counted from 2000, so 2023 is stored as 23.
    logger.SetBytes(SimMemory::Eeprom, 256,
                    std::string{B(setup.startYear - 2000), B(setup.startMonth), B(setup.startDay), B(setup.startHour),
                                B(setup.startMinute), B(setup.startSecond)});
    logger.SetBytes(SimMemory::Eeprom, 266, std::string(1, B(setup.moveStart)));
    RegisterSingleChannelCommands(logger);
}

void RegisterSingleChannelCommands(SimLogger& logger)
{
    // The echo line alone is the logger's acknowledgement of these commands.
    logger.RegisterCommand("STPL", [](SimLogger&, const SimCommand&, SimReply&) {});
    // Only the number of arguments is checked; the mode itself is neither examined nor kept.
    logger.RegisterCommand("RL", [](SimLogger&, const SimCommand& cmd, SimReply& reply) {
        if (cmd.args.size() != 1)
            reply.reject = true;
    });
    logger.RegisterCommand("CLEAN", [](SimLogger& s, const SimCommand&, SimReply&) {
        std::vector<uint8_t>& memory = s.MemoryRef(SimMemory::SerialEe);
        std::fill(memory.begin(), memory.end(), 0xFF);
        std::vector<uint8_t>& ram = s.MemoryRef(SimMemory::Ram);
        // Zeroes the two pointers alone, which makes them equal and the memory empty. The counters
        // from RAM 8 on keep their values.
        if (ram.size() >= 8)
            std::fill(ram.begin(), ram.begin() + 8, 0x00);
    });
}

} // namespace sim
