/*
 * Turns readings into the byte image of a logger's memory. The SimCode functions pack a reading
 * into a 24-bit value, SimEncodeRecord lays such values out as one record, and StoreRecords groups
 * records into pages, hands them to the logger and finishes with SetMemoryPointers. The page
 * layout is read from the logger, so it must be set up before StoreRecords runs.
 */
#include "tests/sim/SimPages.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

std::string LittleEndian(uint32_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return s;
}

} // namespace

// Clamping keeps the top byte within 0x00-0x7F, the range that marks this kind: 12.34 gives 1234
// (0x0004D2), and a negative reading gives 0.
uint32_t SimCodeHundredths(double value)
{
    const long v = std::lround(value * 100.0);
    return static_cast<uint32_t>(std::clamp<long>(v, 0, 0x7FFFFF));
}

uint32_t SimCodeThermistor(int count)
{
    return 0xF00000u | (static_cast<uint32_t>(count) & 0xFFFF);
}

uint32_t SimCodeRaw16(int kind, int raw16)
{
    return (static_cast<uint32_t>(kind & 0xFF) << 16) | (static_cast<uint32_t>(raw16) & 0xFFFF);
}

// The count's bits 16-19 share the top byte with the kind, so the kind's low nibble is masked off:
// kind 0xA0 with -1 gives 0xAFFFFF.
uint32_t SimCodeRaw20(int kind, int raw20)
{
    return (static_cast<uint32_t>(kind & 0xF0) << 16) | (static_cast<uint32_t>(raw20) & 0xFFFFF);
}

std::string SimEncodeRecord(const SimRecord& record, int length)
{
    std::string bytes = LittleEndian(record.seconds, 4);
    for (uint8_t f : record.flags) {
        bytes += static_cast<char>(f);
    }
    for (uint32_t v : record.values) {
        bytes += LittleEndian(v, 3);
    }
    bytes.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return bytes;
}

void SetMemoryPointers(SimLogger& logger, int firstPage, int lastPage, uint32_t recordCount, uint32_t counter23)
{
    logger.SetBytes(SimMemory::Ram, 0, LittleEndian(static_cast<uint32_t>(firstPage), 2));
    logger.SetBytes(SimMemory::Ram, 2, LittleEndian(static_cast<uint32_t>(lastPage), 2));
    logger.SetBytes(SimMemory::Ram, 4, std::string(1, '\0'));
    logger.SetBytes(SimMemory::Ram, 8, LittleEndian(recordCount, 4));
    logger.SetBytes(SimMemory::Ram, 23, LittleEndian(counter23, 4));
}

SimStoredRecords StoreRecords(SimLogger& logger, int firstPage, const std::vector<SimRecord>& records,
                              uint32_t counter23)
{
    const int length = logger.RecordLength();
    const int perPage = logger.RecordsPerPage();
    SimStoredRecords where;
    where.firstPage = firstPage;
    size_t next = 0;
    int page = firstPage;
    // Only whole pages are written here. With 13 records a page, 30 records from page 5 fill pages
    // 5 and 6 and leave 4 for the buffer of page 7.
    while (records.size() - next >= static_cast<size_t>(perPage)) {
        std::string bytes;
        bytes += static_cast<char>(page & 0xFF);
        bytes += static_cast<char>((page >> 8) & 0xFF);
        bytes += static_cast<char>(0xA5);
        for (int r = 0; r < perPage; ++r) {
            bytes += SimEncodeRecord(records[next++], length);
        }
        bytes.resize(kPageSize, static_cast<char>(0xFF));
        logger.SetPage(page++, bytes);
        ++where.fullPages;
    }
    // Built even when no record is left: the buffer then holds just the header of the next page,
    // and bufferRecords stays 0.
    std::string buffer;
    buffer += static_cast<char>(page & 0xFF);
    buffer += static_cast<char>((page >> 8) & 0xFF);
    buffer += static_cast<char>(0xA5);
    for (; next < records.size(); ++next) {
        buffer += SimEncodeRecord(records[next], length);
        ++where.bufferRecords;
    }
    buffer.resize(kPageSize, static_cast<char>(0xFF));
    logger.SetBytes(SimMemory::PageBuffer1, 0, buffer);
    where.lastPage = page;
    SetMemoryPointers(logger, firstPage, page, static_cast<uint32_t>(records.size()), counter23);
    return where;
}

} // namespace sim
