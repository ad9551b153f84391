#pragma once
// What a connection test does to the simulated logger between two connections: the simulator keeps its memory image
// (settings, sensor pages, status records) for as long as it runs, whatever the code under test does with the port,
// so a second connection finds the settings the first one read. Beyond that a test can make it another logger of the
// same model (another serial number) or make it vanish, as a logger does whose cable is pulled or whose battery died.
//
// Threads: any thread, while the simulator runs.

#include <string>

#include "tests/sim/SimLogger.h"

namespace sim {

/// Address and width of the serial-number text in the settings image of the page loggers.
constexpr int kImageSerialAddress = 16;
constexpr int kImageSerialWidth = 16;

/// Answers as the logger with this serial number: "SN", "S" and the settings image's serial text all give it.
void AnswerAsLogger(SimLogger& logger, const std::string& serial);
/// Stops answering anything, the banner included, until Reappear (the line stays open).
void Vanish(SimLogger& logger);
/// Answers again as before.
void Reappear(SimLogger& logger);

} // namespace sim
