// morvane-sim: a simulated logger on a pseudo-terminal, for trying the system by hand.
//
//   morvane-sim [--model NAME] [--fixture FILE] [--baud RATE] [--bootloader] [--radio] [--log] [--list]
//
// Prints the pseudo-terminal's path on the first line of standard output and answers until interrupted (Ctrl-C).
// Point the program at the path (MORVANE_COM1=/dev/pts/N) or talk to it with a terminal program.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimMonitor.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: morvane-sim [--model NAME] [--fixture FILE] [--baud RATE] [--bootloader] [--radio] [--log]"
                 " [--list]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string model = "VQ3520B";
    std::string fixture;
    int baud = 0;
    bool bootloader = false, radio = false, log = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--model" && value(&v)) {
            model = v;
        } else if (a == "--fixture" && value(&v)) {
            fixture = v;
        } else if (a == "--baud" && value(&v)) {
            baud = std::atoi(v.c_str());
        } else if (a == "--bootloader") {
            bootloader = true;
        } else if (a == "--radio") {
            radio = true;
        } else if (a == "--log") {
            log = true;
        } else if (a == "--list") {
            for (const sim::SimModelInfo& m : sim::SimModels())
                std::printf("%-12s type %2d  \"%s\"\n", m.name, m.deviceType, m.banner);
            return 0;
        } else {
            return Usage();
        }
    }
    if (sim::FindSimModel(model) == nullptr) {
        std::fprintf(stderr, "morvane-sim: unknown model %s (see --list)\n", model.c_str());
        return 2;
    }
    sim::SimLogger logger(model);
    // Monitor mode, sensor scan and the special commands first: a fixture's own commands (the demonstration logger's
    // "STPL") replace the monitor's plain ones.
    sim::SimMonitor monitor(logger);
    if (!fixture.empty() && !logger.LoadFixture(fixture)) {
        std::fprintf(stderr, "morvane-sim: %s\n", logger.LastError().c_str());
        return 1;
    }
    logger.SetBootloader(bootloader);
    logger.EnableRadioModule(radio);
    logger.SetBaudPacing(baud);
    if (!logger.Start()) {
        std::fprintf(stderr, "morvane-sim: %s\n", logger.LastError().c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", logger.SlavePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "morvane-sim: %s (%s) on %s; Ctrl-C ends\n", logger.Model().name, logger.Banner().c_str(),
                 logger.SlavePath().c_str());
    size_t shown = 0;
    while (!g_stop) {
        Sleep(100);
        if (log) {
            const std::vector<std::string> commands = logger.Commands();
            for (; shown < commands.size(); ++shown)
                std::fprintf(stderr, "< %s\n", commands[shown].c_str());
        }
    }
    logger.Stop();
    return 0;
}
