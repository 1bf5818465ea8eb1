#pragma once
// A bad network for tests and benchmarks: a zintar-linksim process between members and a room server,
// on free loopback ports, started and stopped by the test (it also ends by itself after `seconds`).
//
//   zt::test::LinkSimProcess link({.udpTarget = server.port(), .up = "delay=75,jitter=20,loss=0.03"});
//   ASSERT_TRUE(link.ok()) << link.error();
//   ... members connect to 127.0.0.1:link.udpPort() ...
//   std::string figures = link.stop();                  // its "linksim done ..." line
//
// A target that uses it calls zintar_uses_linksim(<target>) in its CMakeLists.txt.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#ifndef ZINTAR_LINKSIM_PATH
#error "call zintar_uses_linksim(<target>) for this target"
#endif

namespace zt::test {

class LinkSimProcess {
  public:
    struct Options {
        uint16_t udpTarget = 0;
        uint16_t tcpTarget = 0;
        /// Conditions (LinkConditions::parse) from the members to the server and back.
        std::string up;
        std::string down;
        uint64_t seed = 1;
        double seconds = 600;
    };

    explicit LinkSimProcess(const Options& o) : _dir("linksim") {
        std::vector<std::string> args{ZINTAR_LINKSIM_PATH,        "--udp-target", std::to_string(o.udpTarget),
                                      "--tcp-target",             std::to_string(o.tcpTarget),
                                      "--up",                     o.up,
                                      "--down",                   o.down,
                                      "--seed",                   std::to_string(o.seed),
                                      "--seconds",                std::to_string(o.seconds)};
        if (!_process.start({.argv = std::move(args),
                             .stdoutFile = (_dir / "stdout").string(),
                             .stderrFile = (_dir / "stderr").string()})) {
            _error = "fork failed";
            return;
        }
        const std::string line = waitForLine("linksim udp=", std::chrono::seconds(10));
        if (line.empty()) {
            _error = "the link simulator did not report its ports: " + readWholeFile(_dir / "stderr");
            return;
        }
        _udpPort = portAfter(line, "udp=");
        _tcpPort = portAfter(line, "tcp=");
    }
    ~LinkSimProcess() { stop(); }
    LinkSimProcess(const LinkSimProcess&) = delete;
    LinkSimProcess& operator=(const LinkSimProcess&) = delete;

    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    uint16_t udpPort() const { return _udpPort; }
    uint16_t tcpPort() const { return _tcpPort; }

    /// Ends it; returns its closing line of counts ("linksim done udp up: packets=... ...").
    std::string stop() {
        if (_process.running()) {
            if (!_process.signalAndWait(SIGTERM, std::chrono::seconds(3))) _process.kill();
            _done = waitForLine("linksim done", std::chrono::milliseconds(500));
        }
        return _done;
    }

  private:
    std::string waitForLine(const std::string& start, std::chrono::milliseconds timeout) const {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        do {
            const std::string text = readWholeFile(_dir / "stdout");
            const std::size_t at = text.find(start);
            if (at != std::string::npos) {
                const std::size_t end = text.find('\n', at);
                if (end != std::string::npos) return text.substr(at, end - at);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < giveUpAt);
        return {};
    }
    static uint16_t portAfter(const std::string& line, const std::string& key) {
        const std::size_t at = line.find(key);
        return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoul(line.substr(at + key.size())));
    }

    TempDir _dir;
    ChildProcess _process;
    std::string _error;
    std::string _done;
    uint16_t _udpPort = 0;
    uint16_t _tcpPort = 0;
};

}  // namespace zt::test
