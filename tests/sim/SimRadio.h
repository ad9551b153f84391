#pragma once
// The radio side of the simulated logger: the reports of its radio module ("AT 2", "AT 2 1"), the radio network
// commands ("XPING", "XSYNC", "XKEY") and the commit commands ("AT WR", "XVQL", "PDT"). A report is sent as "*" lines
// after the command's echo, one "*AT <name>,..." line per entry; ping lines follow "XPING" the same way.

#include <string>
#include <vector>

#include "tests/sim/SimLogger.h"

namespace sim {

struct SimRadioNetwork {
    std::vector<std::string> report;   ///< texts of the "AT 2" lines (between "*" and CR), header first
    std::vector<std::string> defaults; ///< texts of the "AT 2 1" lines, header first
    std::vector<std::string> ping;     ///< texts of the ping lines sent after "XPING"
    int pingLineMs = 50;               ///< platform-clock pause between ping lines
    std::string sync;                  ///< what follows the echo of "XSYNC 2" (",1,...")
    std::string keyCode;               ///< what follows the echo of "XKEY 0"
    std::string keyStatus;             ///< what follows the echo of "XKEY"
    std::vector<std::string> refused;  ///< AT parameters the module refuses ("PL": "AT PL 2" is answered "?")
};

/// One report entry of "AT 2": name, status, the value bytes in two hexadecimal digits each.
std::string SimReportEntry(const std::string& name, int status, const std::vector<int>& bytes);
/// The header of a report: "AT 2,K," (K the lines including the header) or "AT 2 1,K,".
std::string SimReportHeader(bool defaults, int lines);

/// Registers "AT", "XPING", "XSYNC", "XKEY", "XVQL" and "PDT" on the simulator with these answers (copied).
void RegisterRadioNetwork(SimLogger& logger, const SimRadioNetwork& radio);

} // namespace sim
