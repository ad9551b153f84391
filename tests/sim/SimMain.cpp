// morvane-sim: a simulated logger on a pseudo-terminal, for trying the system by hand.
//
//   morvane-sim [--model NAME] [--fixture FILE] [--baud RATE] [--bootloader] [--radio] [--hub] [--log] [--list]
//
// Prints the pseudo-terminal's path on the first line of standard output and answers until interrupted (Ctrl-C).
// Point the program at the path (MORVANE_COM1=/dev/pts/N) or talk to it with a terminal program.
// --hub: the pseudo-terminal is a radio hub's module instead, with two remote loggers in range: "Pile cap" (serial
// 35201, a logger of its own that the fixture describes, with recorded data to download) and "Abutment" (35299).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimHub.h"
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
                 "usage: morvane-sim [--model NAME] [--fixture FILE] [--baud RATE] [--bootloader] [--radio] [--hub]"
                 " [--log] [--list]\n");
    return 2;
}

// The hub's module parameters (its address, network ID, power level ...) and the two remote loggers in its range.
bool StartHub(sim::SimLogger& hub, const std::shared_ptr<sim::SimLogger>& node, sim::SimDownloadState* download,
              std::unique_ptr<sim::SimHub>* radioHub)
{
    constexpr int kNodeComPort = 90; // the first remote logger's own line, inside this process only
    sim::SetHubModuleParams(hub);
    *radioHub = std::make_unique<sim::SimHub>(hub);
    node->StartVirtual(kNodeComPort);
    sim::RegisterDownloadCommands(*node, download);
    sim::AnswerAsLogger(*node, "35201");
    sim::SimRemoteNode listed;
    listed.high = "0013A200";
    listed.low = "41000001";
    listed.ident = sim::SimNodeIdent(0x55, "35201", listed.high, listed.low, 60, "Pile cap");
    listed.pollReply = "R1";
    listed.logger = node;
    sim::SimRemoteNode second;
    second.high = "0013A200";
    second.low = "41000002";
    second.ident = sim::SimNodeIdent(0x55, "35299", second.high, second.low, 12, "Abutment");
    if (!(*radioHub)->AddNode(listed) || !(*radioHub)->AddNode(second)) {
        std::fprintf(stderr, "morvane-sim: the remote loggers could not be added\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string model = "VQ3520B";
    std::string fixture;
    int baud = 0;
    bool bootloader = false, radio = false, hub = false, log = false;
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
        } else if (a == "--hub") {
            hub = true;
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
    // With --hub the fixture describes the first remote logger; the hub's own logger stays the plain model.
    auto node = std::make_shared<sim::SimLogger>();
    sim::SimMonitor nodeMonitor(*node);
    sim::SimLogger& described = hub ? *node : logger;
    if (!fixture.empty() && !described.LoadFixture(fixture)) {
        std::fprintf(stderr, "morvane-sim: %s\n", described.LastError().c_str());
        return 1;
    }
    logger.SetBootloader(bootloader);
    logger.EnableRadioModule(radio || hub);
    sim::SimDownloadState download;
    std::unique_ptr<sim::SimHub> radioHub;
    if (hub && !StartHub(logger, node, &download, &radioHub))
        return 1;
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
    if (radioHub)
        radioHub->Detach();
    node->Stop();
    logger.Stop();
    return 0;
}
