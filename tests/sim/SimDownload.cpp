// The simulated logger's download and dump commands: bit-read delay, stop and restart logging, memory clear, the
// settings text, and the combined memory status.

#include "tests/sim/SimDownload.h"

#include "tests/sim/SimPages.h"

namespace sim {

namespace {

// Overwrites bytes of s with value, low byte first; s must already reach to at + bytes, and higher
// bytes of value are dropped. For example 300 in two bytes becomes 2C 01.
void Put(std::string& s, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        s[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

} // namespace

void SetMemoryStatus(SimLogger& logger, int firstPage, int lastPage, int lastPageRecords, uint32_t recordCount)
{
    // The four fields fill nine bytes (2 + 2 + 1 + 4); the tenth, the status byte, stays zero.
    std::string status(10, '\0');
    Put(status, 0, static_cast<uint32_t>(firstPage), 2);
    Put(status, 2, static_cast<uint32_t>(lastPage), 2);
    Put(status, 4, static_cast<uint32_t>(lastPageRecords), 1);
    Put(status, 5, recordCount, 4);
    logger.SetStatusRecord(2, status);
}

// The handlers keep the state pointer, so a non-null state must outlive their use. A null state is
// accepted and nothing is noted.
void RegisterDownloadCommands(SimLogger& logger, SimDownloadState* state, const std::string& infoText,
                              int cleanFirstPage)
{
    logger.RegisterCommand("RPD", [](SimLogger&, const SimCommand&, SimReply&) {});
    logger.RegisterCommand("STPL", [state](SimLogger&, const SimCommand&, SimReply&) {
        if (state != nullptr)
            state->logging = false;
    });
    logger.RegisterCommand("RL", [state](SimLogger&, const SimCommand& c, SimReply&) {
        if (state != nullptr) {
            state->logging = true;
            state->restartCommand = c.line;
        }
    });
    logger.RegisterCommand("CLEAN", [state, cleanFirstPage](SimLogger& s, const SimCommand&, SimReply&) {
        const std::string erased(528, '\xFF');
        // The page count is read when the command runs, so a model or page count set after the
        // registration is honoured.
        for (int p = 0; p < s.FlashPageCount(); ++p) {
            s.SetPage(p, erased);
        }
        // Pointers and combined status are reset together, so both show an empty memory.
        SetMemoryPointers(s, cleanFirstPage, cleanFirstPage, 0, 0);
        SetMemoryStatus(s, cleanFirstPage, cleanFirstPage, 0, 0);
        if (state != nullptr)
            ++state->cleans;
    });
    logger.RegisterCommand("INFO", [infoText](SimLogger&, const SimCommand&, SimReply& r) { r.trailer = infoText; });
}

} // namespace sim
