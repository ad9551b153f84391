#pragma once
// Before the single-channel logger's memory is decoded: its two memory pointers from CPU RAM, and the decoder's
// constants from EEPROM and from the logger record read at connection.
//
// The logger is reached through ISingleChannelAccess, so the steps can run against the CLogger's byte reads or a
// test's table. Worker thread.

#include "logger/download/SingleChannelMemory.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "platform/String.h"

/// The byte reads the preparation needs (the CLogger's, over the serial line).
class ISingleChannelAccess {
public:
    virtual ~ISingleChannelAccess() = default;
    /// count bytes of CPU RAM from address; 1 when all were read, else 0.
    virtual int ReadCpuRam(int address, BYTE* buffer, int count) = 0;
    /// One EEPROM byte; 1 when read, else 0 (value unchanged).
    virtual int ReadEepromByte(int address, BYTE& value) = 0;
    /// count EEPROM bytes from address; 1 when all were read, else 0.
    virtual int ReadEepromBytes(int address, BYTE* buffer, int count) = 0;
};

namespace singlechannel {

/// Result codes of ReadMemoryPointers.
enum PointerResult : signed char {
    POINTERS_EMPTY_OR_FAILED = 0, ///< start -1: the memory is empty; otherwise a read failed
    POINTERS_OK = 1,
    POINTERS_OUT_OF_RANGE = 2, ///< a pointer lies outside 0x00000-0x1FFFF
};

/// Reads CPU RAM 0-3 (start: the oldest byte) and 4-7 (the address after the newest byte, kept as the newest
/// byte's address: one less, wrapping to 0x1FFFF). Both outputs 0 first; equal pointers (an empty memory) give -1 and
/// -1. A pointer outside the memory returns POINTERS_OUT_OF_RANGE without reading further.
signed char ReadMemoryPointers(ISingleChannelAccess& access, int& start, int& end);

/// What the preparation takes from the connected logger besides its EEPROM.
struct CPrepareSource {
    const CLoggerRecord* pRecord = nullptr;     ///< the current record (required)
    const CIntervalEntry* pIntervals = nullptr; ///< the schedule as read, INTERVAL_TABLE_SIZE entries (or null)
    int nThermistorType = -1;                   ///< the thermistor channel's type; -1 leaves the type as it is
    CString strDataFolder;                      ///< the data folder, without the trailing backslash
};

/// Resets md and fills it: folder and serial number, the schedule (at most the table's 16 entries), the thermistor,
/// the start time (moved on by the record counters when EEPROM 266 says so and logging runs), and the conversion
/// constants from EEPROM 40-43, 128-131 and 140-141. A failed EEPROM read leaves that member as it was. Returns 1.
int PrepareDownload(CMemoryDownload& md, ISingleChannelAccess& access, const CPrepareSource& source);

} // namespace singlechannel
