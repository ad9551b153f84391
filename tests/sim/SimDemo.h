#pragma once
// The demonstration logger: a page-based logger of the VQ3520 family with a valid settings image, three sensors and
// some recorded data, so that a connection reads its settings at once. morvane-sim's demo fixture ("demo SERIAL")
// and the program's end-to-end tests use it.

#include <string>

#include "tests/sim/SimLogger.h"

namespace sim {

/// Sensors and readings of the demonstration logger.
constexpr int kDemoSensors = 3;
constexpr int kDemoReadings = 60;

/// Makes the simulator (a VQ3520-family model, kept as it is) the demonstration logger with this serial number:
/// the settings image (two vibrating-wire sensors and a thermistor), kDemoReadings hourly readings in the data pages
/// after the sensor pages with the memory pointers and both status records that count them, and the settings
/// commands. Everything the logger says about its memory comes from that one place, so every query agrees with what a
/// download reads: "S" (records stored and logged, the logging flag of EEPROM 269, the interval index of the status
/// record) and "RN" answer from it; "STPL" and "RL n" set the logging flag (a restart also sets the start time to the
/// logger's clock); "CLEAN" erases the data pages and counts no records everywhere. "RPD n" is accepted. The
/// settings write's commands are kept as every simulated logger keeps them (RegisterUploadCommands: page copies,
/// intervals into the EEPROM schedule), and "RT" / "WT" read and set the status record's clock, the logger's one clock.
/// Reloads the model's flash pages, so it comes after a "model" line.
void ApplyDemoLogger(SimLogger& logger, const std::string& serial);

/// The demonstration logger's logging flag as "STPL" sets it (stopped) or clears it (logging, the start time kept),
/// as when someone stops the logger at its keypad: the next status query says so.
void SetDemoLoggingStopped(SimLogger& logger, bool stopped);

/// The schedule entry the demonstration logger is at (the status record's interval index), as when its multiple
/// interval schedule moves on: the next status query says so.
void SetDemoCurrentInterval(SimLogger& logger, int index);

} // namespace sim
