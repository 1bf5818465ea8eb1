// zintar-linksim: a bad network on loopback between game members and a room server, for tests and
// benchmarks (and for trying the game by hand on a slow, lossy link). It prints
//   linksim udp=PORT tcp=PORT
// once it listens, relays until --seconds have passed or it is told to stop (SIGTERM, SIGINT), and
// then prints one "linksim done ..." line of what each direction did.
//
//   zintar-linksim --udp-target 27015 --tcp-target 27016 --link delay=75,jitter=20,loss=0.03
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "support/linksim/LinkSimulator.h"

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
    using zt::linksim::LinkConditions;
    CLI::App cli{"A bad network on loopback between game members and a room server."};
    zt::linksim::LinkSimulatorConfig config;
    std::string both, up, down;
    double seconds = 600;
    cli.add_option("--udp-target", config.udpTarget, "the server's UDP port on 127.0.0.1 (0: no UDP)")
        ->type_name("PORT");
    cli.add_option("--tcp-target", config.tcpTarget,
                   "the server's TCP (WebSocket) port on 127.0.0.1 (0: no TCP)")
        ->type_name("PORT");
    cli.add_option("--link", both,
                   "conditions both ways: delay=MS,jitter=MS,loss=P,duplicate=P,reorder=P,reorderMs=MS")
        ->type_name("CONDITIONS");
    cli.add_option("--up", up, "conditions from the members to the server (instead of --link's)")
        ->type_name("CONDITIONS");
    cli.add_option("--down", down, "conditions from the server to the members (instead of --link's)")
        ->type_name("CONDITIONS");
    cli.add_option("--seed", config.seed, "the random source's seed")->capture_default_str();
    cli.add_option("--seconds", seconds, "ends by itself after this long")
        ->check(CLI::Range(0.1, 3600.0))
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    const auto conditions = [](const std::string& text, const std::string& fallback, const char* what,
                               LinkConditions& out) {
        std::string error;
        const std::optional<LinkConditions> parsed =
            LinkConditions::parse(text.empty() ? fallback : text, error);
        if (!parsed) std::fprintf(stderr, "zintar-linksim: %s: %s\n", what, error.c_str());
        if (parsed) out = *parsed;
        return parsed.has_value();
    };
    if (!conditions(up, both, "--up", config.up) || !conditions(down, both, "--down", config.down)) return 2;

    zt::linksim::LinkSimulator simulator(config);
    if (!simulator.ok()) {
        std::fprintf(stderr, "zintar-linksim: %s\n", simulator.error().c_str());
        return 1;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    std::printf("linksim udp=%u tcp=%u\n", simulator.udpPort(), simulator.tcpPort());
    std::fflush(stdout);
    simulator.run(seconds, stopRequested);
    std::printf("linksim done %s\n", simulator.summary().c_str());
    return 0;
}
