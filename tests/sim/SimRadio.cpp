// The radio side of the simulated logger: module reports and radio network commands.

#include "tests/sim/SimRadio.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

std::string StarLines(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += "*" + t + "\r\n";
    return out;
}

} // namespace

// Every field, the last byte included, ends in a comma: name "ID", status 0 and bytes 0x33, 0x32
// give "AT ID,0,2,33,32,". The count is decimal, the bytes hexadecimal.
std::string SimReportEntry(const std::string& name, int status, const std::vector<int>& bytes)
{
    std::string line = "AT " + name + "," + std::to_string(status) + "," + std::to_string(bytes.size()) + ",";
    for (int b : bytes) {
        char hex[4];
        // The mask limits the output to two digits, which fit the buffer with their terminator; -1
        // becomes FF.
        std::snprintf(hex, sizeof hex, "%02X", b & 0xFF);
        line += std::string(hex) + ",";
    }
    return line;
}

std::string SimReportHeader(bool defaults, int lines)
{
    return std::string(defaults ? "AT 2 1," : "AT 2,") + std::to_string(lines) + ",";
}

// Each handler captures its own copy of radio, so changing the caller's struct afterwards does not
// alter the answers.
void RegisterRadioNetwork(SimLogger& logger, const SimRadioNetwork& radio)
{
    const SimHandler echo = [](SimLogger&, const SimCommand&, SimReply&) {};
    logger.RegisterCommand("PDT", echo);
    logger.RegisterCommand("XVQL", echo);
    // The two report forms are matched before the refused list. A parameter that matches nothing,
    // such as "WR" when it is not refused, gets its echo alone.
    logger.RegisterCommand("AT", [radio](SimLogger&, const SimCommand& c, SimReply& r) {
        if (c.args.size() == 1 && c.args[0] == "2")
            r.trailer = StarLines(radio.report);
        else if (c.args.size() == 2 && c.args[0] == "2" && c.args[1] == "1")
            r.trailer = StarLines(radio.defaults);
        else if (!c.args.empty() &&
                 std::find(radio.refused.begin(), radio.refused.end(), c.args[0]) != radio.refused.end())
            r.reject = true;
    });
    logger.RegisterCommand("XPING", [radio](SimLogger& l, const SimCommand&, SimReply&) {
        int delay = 0;
        for (const std::string& t : radio.ping) {
            // Delays add up to keep the lines in order: at 50 ms, three lines get 50, 100 and 150.
            delay += radio.pingLineMs;
            l.EmitMonitorLine(t, delay);
        }
    });
    logger.RegisterCommand("XSYNC", [radio](SimLogger&, const SimCommand&, SimReply& r) { r.echo += radio.sync; });
    logger.RegisterCommand("XKEY", [radio](SimLogger&, const SimCommand& c, SimReply& r) {
        r.echo += c.args.empty() ? radio.keyStatus : radio.keyCode;
    });
}

} // namespace sim
