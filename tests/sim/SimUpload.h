#pragma once
// What the simulated logger does with the commands of a settings write, so a test can read the settings back:
// page copies between the data flash and page buffer 2 ("CPB page 2", "CBP 2 page"), logging stop and restart
// ("STPL", "RL n"), the memory clean ("CLEAN"), the logging intervals ("INTW ...", also written into the EEPROM
// schedule at 303 that the settings read takes), the acoustic array's gain and hysteresis ("JEXG n", "JEXH n"; a bare
// "JEXH" stays the live reading), and the commands that are answered with their echo ("PSW", "BI", "I", "ACLR", "RSC",
// "XKEY", "XVQL", "SN <text>" which also sets the serial number). EEPROM writes and page-buffer writes and the clock
// are applied by the base simulator.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/sim/SimLogger.h"

namespace sim {

/// The logger state these commands change. Read it through the accessors (any thread).
class SimUploadState {
public:
    bool Logging() const;
    void SetLogging(bool on);
    int Cleans() const;                 ///< "CLEAN" commands executed
    std::string RestartCommand() const; ///< last "RL n" executed, empty when none
    /// The single interval ("INTW 1 h:m:s 0" or any entry) by index from 1; "" when unset.
    std::string Interval(int index) const;
    int IntervalCount() const;        ///< the n of the last "INTW n"; -1 when none
    std::string LastPassword() const; ///< the code of the last "PSW"
    int JexGain() const;              ///< the n of the last "JEXG n"; -1 when none
    int JexHysteresis() const;        ///< the n of the last "JEXH n"; -1 when none

    mutable std::mutex lock;
    bool logging = true;
    int cleans = 0;
    std::string restart;
    std::map<int, std::string> intervals;
    int intervalCount = -1;
    std::string password;
    int jexGain = -1;
    int jexHysteresis = -1;
};

/// Registers the commands above; the state they change is returned (logging running at first).
std::shared_ptr<SimUploadState> RegisterUploadCommands(SimLogger& logger);

} // namespace sim
