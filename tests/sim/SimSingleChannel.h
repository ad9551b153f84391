#pragma once
// The first-generation single-channel logger (VQ3170) in the simulator: its circular record memory of 4-byte slots
// in the serial EEPROM (128 KB, read with "RSB"), the memory pointers in CPU RAM, the conversion constants in EEPROM,
// and the commands that stop logging, restart it and clear the memory.
//
// A test describes the memory as what the logger recorded - readings and control events in order - and places the
// stream at a start address; a stream that runs past 0x1FFFF continues at 0x00000 (a wrapped memory).
//
// Memory map used here (addresses of "RSB", "RE"/"REB" and the CPU-RAM reads):
//   serial EEPROM 0x00000-0x1FFFF  record memory; erased bytes are 0xFF
//   CPU RAM 0-3                    start pointer: address of the oldest byte (little-endian)
//   CPU RAM 4-7                    end pointer: address after the newest byte
//   CPU RAM 8-11, 27-30            the logger's record counters
//   EEPROM 40-43                   period-counting clock, Hz (little-endian)
//   EEPROM 128-129, 130-131        frequency of sample 65527, of sample 0
//   EEPROM 140-141                 wire cycles per period count, minus one
//   EEPROM 256-261                 start of logging: year - 2000, month, day, hour, minute, second
//   EEPROM 266                     nonzero: the start time is moved on by the counters

#include <cstdint>
#include <string>

namespace sim {

class SimLogger;

/// A record memory's content in order of recording. Control records are written with big-endian numbers, as the
/// logger writes them.
class SimSingleChannelStream {
public:
    /// A data slot: the 16-bit sample and the 16-bit thermistor count.
    SimSingleChannelStream& Reading(int sample, int thermCount);
    /// The dated records: start (S), end (E) and clock (C); year is the full year (2000-2099).
    SimSingleChannelStream& Start(int year, int month, int day, int hour, int minute, int second);
    SimSingleChannelStream& End(int year, int month, int day, int hour, int minute, int second);
    SimSingleChannelStream& Clock(int year, int month, int day, int hour, int minute, int second);
    /// An R record: schedule entry index (0-15) takes the interval and the count.
    SimSingleChannelStream& Schedule(int index, int hours, int minutes, int seconds, int count);
    /// A B record (volts, tenths, hundredths).
    SimSingleChannelStream& Battery(int volts, int tenths, int hundredths);
    /// A V record: cycles minus one, frequency of sample 65527, frequency of sample 0.
    SimSingleChannelStream& Constants(int cycles, int freqEnd, int freqStart);
    /// An N record: logging restarts at hour:minute:second on the last clock record's date.
    SimSingleChannelStream& Restart(int n, int value, int hour, int minute, int second);
    /// An erased slot (FF FF FF FF).
    SimSingleChannelStream& Empty();
    /// Any bytes (hostile records).
    SimSingleChannelStream& Raw(const std::string& bytes);

    const std::string& Bytes() const { return m_bytes; }

private:
    SimSingleChannelStream& Dated(int kind, int year, int month, int day, int hour, int minute, int second);
    std::string m_bytes;
};

/// The logger's constants and counters outside the record memory.
struct SimSingleChannelSetup {
    uint32_t clockHz = 4000000;
    int freqEnd = 4000;       ///< EEPROM 128-129
    int freqStart = 400;      ///< EEPROM 130-131
    int cycles = 255;         ///< EEPROM 140-141
    int moveStart = 0;        ///< EEPROM 266
    uint32_t ramCounter8 = 0; ///< CPU RAM 8-11
    uint32_t ramWord27 = 0;   ///< CPU RAM 27-30
    /// EEPROM 256-261: start of logging.
    int startYear = 2023, startMonth = 3, startDay = 26, startHour = 1, startMinute = 0, startSecond = 0;
};

/// Size of the record memory.
constexpr uint32_t kSingleChannelMemorySize = 0x20000;

/// Erases the record memory, writes the stream from startAddress on (wrapping at the end of the memory), sets the
/// pointers (the end pointer is the address after the stream's last byte) and the setup values, and registers the
/// single-channel commands. A stream of the memory's whole size or more is cut to leave one slot free (a logger's
/// memory with equal pointers is empty). The model should be "VQ3170".
void LoadSingleChannelMemory(SimLogger& logger, const SimSingleChannelStream& stream, uint32_t startAddress,
                             const SimSingleChannelSetup& setup = SimSingleChannelSetup());
/// Sets the two memory pointers as raw words (hostile values too).
void SetSingleChannelPointers(SimLogger& logger, uint32_t start, uint32_t endAfter);

/// "STPL" (logging stops), "RL n" (logging restarts in mode n) and "CLEAN" (the record memory is erased and both
/// pointers set to 0). Each answers with its bare echo line.
void RegisterSingleChannelCommands(SimLogger& logger);

} // namespace sim
