#pragma once
// A real room server for tests: a zintar-server process on a free loopback port, started by the
// test and stopped by it. The server picks its own ports (--port 0 --ws-port 0) and reports them on
// its "listening" and "websocket" lines, so parallel tests never race for ports. The process dies with the
// test process, even when the test crashes, and its log is kept in a scratch file that the test may read.
//
//   zt::test::ServerProcess server;                         // waits until it listens
//   ASSERT_TRUE(server.ok()) << server.error();
//   settings.port = server.port();
//   ...
//   EXPECT_EQ(server.stop(), 0);                            // SIGTERM, then SIGKILL after the timeout
//
// A test target that uses it calls zintar_uses_server(<target>) in its CMakeLists.txt.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifndef ZINTAR_SERVER_PATH
#error "call zintar_uses_server(<target>) for this test target"
#endif

namespace zt::test {

class ServerProcess {
  public:
    struct Options {
        /// JSON config given with --config; empty: none.
        std::string config;
        /// Further command-line arguments, after --bind 127.0.0.1 --port 0 --ws-port 0.
        std::vector<std::string> args;
        /// How long the server may take to report that it listens.
        std::chrono::milliseconds startTimeout{10000};
    };

    ServerProcess() : ServerProcess(Options{}) {}
    explicit ServerProcess(Options options) : _dir("server") { start(std::move(options)); }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Whether it started and listens; error() says why not.
    bool ok() const { return _port != 0; }
    const std::string& error() const { return _error; }
    uint16_t port() const { return _port; }
    /// The WebSocket port; 0 when the server was started without WebSocket (--ws-port -1).
    uint16_t wsPort() const { return _wsPort; }
    /// How a server that ended by itself before it listened ended; nothing otherwise.
    std::optional<int> exitStatus() const { return _exitStatus; }
    pid_t pid() const { return _process.pid(); }
    bool running() const { return _process.running(); }

    /// SIGTERM, then SIGKILL when it has not ended within `timeout`. Returns its exit status, 128 + the
    /// signal when a signal ended it, or -1 when it was not running.
    int stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        if (!_process.running()) return -1;
        if (auto status = _process.signalAndWait(SIGTERM, timeout)) return *status;
        return _process.signalAndWait(SIGKILL, std::chrono::milliseconds(5000)).value_or(-1);
    }

    /// SIGKILL: the server vanishes without a word to anyone.
    void kill() { _process.kill(); }

    /// Sends a signal and waits up to `timeout` for the process to end; its status as for stop().
    std::optional<int> signalAndWait(int signal, std::chrono::milliseconds timeout) {
        return _process.signalAndWait(signal, timeout);
    }

    /// Everything the server has logged so far.
    std::string log() const { return readWholeFile(_dir / "server.log"); }
    /// Waits up to `timeout` until the log holds `fragment` at least `count` times; whether it does.
    /// Gives up at once when the server has ended.
    bool waitForLog(std::string_view fragment, std::chrono::milliseconds timeout, std::size_t count = 1) {
        const auto logged = [&] { return occurrences(log(), fragment) >= count; };
        return waitUntil([&] { return logged() || _process.ended(); }, timeout) && logged();
    }

  private:
    void start(Options options) {
        std::vector<std::string> args{ZINTAR_SERVER_PATH, "--bind", "127.0.0.1", "--port", "0",
                                      "--ws-port",        "0"};
        if (!options.config.empty()) {
            const std::string file = (_dir / "server.json").string();
            std::ofstream(file) << options.config;
            args.insert(args.end(), {"--config", file});
        }
        args.insert(args.end(), options.args.begin(), options.args.end());
        // Of an option given twice the last counts; the command line wins over the config file.
        bool webSocketOff = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--ws-port" && i + 1 < args.size()) webSocketOff = args[i + 1] == "-1";
            if (args[i].starts_with("--ws-port=")) webSocketOff = args[i] == "--ws-port=-1";
        }

        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            _error = "no pipe";
            return;
        }
        const bool started = _process.start(
            {.argv = std::move(args), .stdoutFd = out[1], .stderrFile = (_dir / "server.log").string()});
        close(out[1]);
        if (!started) {
            close(out[0]);
            _error = "fork failed";
            return;
        }
        const bool outputClosed = !readPort(out[0], options.startTimeout, webSocketOff);
        close(out[0]);
        if (_port == 0) {
            // A server that closed its output is ending by itself: its status says how.
            if (outputClosed) _exitStatus = _process.waitFor(std::chrono::milliseconds(5000));
            if (_error.empty()) _error = "the server did not report that it listens";
            _error += "; its log:\n" + log();
            kill();
        }
    }

    /// Reads its standard output until it has reported its ports: the "listening" line, and the
    /// "websocket" line unless `webSocketOff`. False when the output closed first.
    bool readPort(int fd, std::chrono::milliseconds timeout, bool webSocketOff) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        std::string text;
        uint16_t port = 0;
        while (std::chrono::steady_clock::now() < giveUpAt) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                _error = "the server ended before it listened";
                return false;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (port == 0) port = portOnLine(text, "listening ");
            if (!webSocketOff && _wsPort == 0) _wsPort = portOnLine(text, "websocket ");
            if (port != 0 && (webSocketOff || _wsPort != 0)) {
                _port = port;
                return true;
            }
        }
        if (port != 0) _error = "the server listened but did not report its WebSocket port";
        return true;
    }

    /// The port on the complete line that starts with `start`; 0 when there is none yet.
    static uint16_t portOnLine(const std::string& text, const std::string& start) {
        for (std::size_t line = 0; line < text.size();) {
            const std::size_t end = text.find('\n', line);
            if (end == std::string::npos) return 0;
            const std::string_view row(text.data() + line, end - line);
            if (row.substr(0, start.size()) == start) {
                const auto at = row.find(" port=");
                if (at != std::string_view::npos)
                    return static_cast<uint16_t>(std::stoul(std::string(row.substr(at + 6))));
            }
            line = end + 1;
        }
        return 0;
    }

    TempDir _dir;
    ChildProcess _process;
    uint16_t _port = 0;
    uint16_t _wsPort = 0;
    std::optional<int> _exitStatus;
    std::string _error;
};

}  // namespace zt::test
