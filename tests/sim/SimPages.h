#pragma once
// Recorded data in the simulated logger's memory: records built from readings a test knows, stored in the data-flash
// pages and, for the page being filled, in page buffer 1, with the memory pointers in CPU RAM that point at them.
// The compressed replies ("RPRC") are made from the same pages, so a test builds plain and compressed downloads from
// one list of readings.
//
// A record as the loggers store it: bytes 0-3 the time in seconds since 2000-01-01 (little-endian), bytes 4-7 the
// flag and code bytes (reset, battery, logger temperature, USB, radio), then one 3-byte value per channel, low byte
// first, its top byte the kind of value.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/SimLogger.h"

namespace sim {

/// One memory record.
struct SimRecord {
    uint32_t seconds = 0;         ///< seconds since 2000-01-01 00:00:00
    uint8_t flags[4] = {};        ///< record bytes 4-7
    std::vector<uint32_t> values; ///< per channel b0 | b1 << 8 | b2 << 16
};

/// Where StoreRecords put the records.
struct SimStoredRecords {
    int firstPage = 0;     ///< first page holding records
    int lastPage = 0;      ///< the page being filled (its records are in page buffer 1); equals the page after the
                           ///< last full page
    int fullPages = 0;     ///< full pages from firstPage on
    int bufferRecords = 0; ///< records in page buffer 1 (0: none)
};

/// Value codes of the channels.
uint32_t SimCodeHundredths(double value);   ///< b2 0x00-0x7F: value × 100 (vibrating wire in B units, ...)
uint32_t SimCodeThermistor(int count);      ///< b2 0xF0: the thermistor divider's 16-bit count
uint32_t SimCodeRaw16(int kind, int raw16); ///< b2 = kind (0x89, 0x8B-0x8F): a signed 16-bit count
uint32_t SimCodeRaw20(int kind, int raw20); ///< b2 = kind | bits 16-19 (0xA0, 0xB0, 0x90, 0xC0, 0xE0 families)

/// The bytes of one record of length bytes (values beyond the length dropped, missing ones 0).
std::string SimEncodeRecord(const SimRecord& record, int length);

/// Stores the records in the simulator's layout (RecordLength(), RecordsPerPage()) from firstPage on: whole pages of
/// records (page header: page number, 0xA5), the rest in page buffer 1; then the memory pointers in CPU RAM: first
/// page (0-1), last page (2-3), status byte 0 (4), the record count (8-11) and counter23 (23-26).
SimStoredRecords StoreRecords(SimLogger& logger, int firstPage, const std::vector<SimRecord>& records,
                              uint32_t counter23 = 0);

/// Sets the memory pointers in CPU RAM alone.
void SetMemoryPointers(SimLogger& logger, int firstPage, int lastPage, uint32_t recordCount, uint32_t counter23);

} // namespace sim
