#pragma once
// The simulated logger's built-in commands and default image (used by the SimLogger constructor).

#include <cstdint>
#include <string>

namespace sim {

class SimLogger;

/// Registers the memory, page, status, live-reading and plain text commands of the simulated logger.
void RegisterBaseCommands(SimLogger& logger);
/// Registers the identification and status commands ("ML", "L", "S", "RN", "B", "B 3", "LT", "RCR", "WT" and the
/// multi-byte "WE"), defined in SimStatusCommands.cpp.
void RegisterStatusCommands(SimLogger& logger);
/// Puts the default image into a new simulator: memory pointers in RAM, record pages, page buffer 1, status records.
void SetDefaultImage(SimLogger& logger);
/// Reads a hexadecimal word of 1 to 8 digits, nothing else; false when the text is not one.
bool ParseHexWord(const std::string& text, uint32_t* value);

} // namespace sim
