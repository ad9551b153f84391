// Another logger on the line, and a logger that vanishes.

#include "tests/sim/SimConnect.h"

namespace sim {

void AnswerAsLogger(SimLogger& logger, const std::string& serial)
{
    logger.SetSerialNumber(serial);
    std::string text = serial.substr(0, kImageSerialWidth);
    text.resize(kImageSerialWidth, '\0');
    logger.SetBytes(SimMemory::Eeprom, kImageSerialAddress, text);
}

void Vanish(SimLogger& logger)
{
    // Every line, an empty one included, is lost from now on.
    logger.InjectFault("", SimFault::NoReply(), -1);
}

void Reappear(SimLogger& logger)
{
    logger.ClearFaults();
}

} // namespace sim
