#pragma once
// The simulated logger's commands around a download and a memory dump: "RPD" (bit-read delay), "STPL" (stop
// logging), "RL n" (restart logging), "CLEAN" (clear the record memory), "INFO" (the settings text), and the combined
// memory status that firmware above 3.09 reads ("LS 2").

#include <cstdint>
#include <string>

#include "tests/sim/SimLogger.h"

namespace sim {

/// What the download commands did, for the tests to look at.
struct SimDownloadState {
    bool logging = true;        ///< false after "STPL", true again after "RL"
    std::string restartCommand; ///< the last "RL ..." line
    int cleans = 0;             ///< "CLEAN" commands executed
};

/// Registers the commands on logger. infoText is the reply to "INFO" after its echo line (the handheld reads up to the
/// "*" it appends); cleanFirstPage is the first data page the memory pointers show after "CLEAN".
void RegisterDownloadCommands(SimLogger& logger, SimDownloadState* state, const std::string& infoText = "",
                              int cleanFirstPage = 1);

/// The combined memory status (kind 2): first page, last page, records in the last page, record count, status byte.
void SetMemoryStatus(SimLogger& logger, int firstPage, int lastPage, int lastPageRecords, uint32_t recordCount);

} // namespace sim
