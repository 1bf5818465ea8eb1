#pragma once
// A real room server for tests: a zintar-server process on a free loopback port, started by the
// test and stopped by it. The server picks its own port (--port 0) and reports it on its "listening"
// line, so parallel tests never race for ports. The process dies with the test process, even when
// the test crashes, and its log is kept in a scratch file that the test may read.
//
//   zt::test::ServerProcess server;                         // waits until it listens
//   ASSERT_TRUE(server.ok()) << server.error();
//   settings.port = server.port();
//   ...
//   EXPECT_EQ(server.stop(), 0);                            // SIGTERM, then SIGKILL after the timeout
//
// A test target that uses it calls zintar_uses_server(<target>) in its CMakeLists.txt.
#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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
        /// Further command-line arguments, after --bind 127.0.0.1 --port 0.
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
    pid_t pid() const { return _pid; }
    bool running() const { return _pid > 0; }

    /// SIGTERM, then SIGKILL when it has not ended within `timeout`. Returns its exit status, 128 + the
    /// signal when a signal ended it, or -1 when it was not running.
    int stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        if (_pid <= 0) return -1;
        ::kill(_pid, SIGTERM);
        if (auto status = waitFor(timeout)) return *status;
        ::kill(_pid, SIGKILL);
        return waitFor(std::chrono::milliseconds(5000)).value_or(-1);
    }

    /// SIGKILL: the server vanishes without a word to anyone.
    void kill() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        waitFor(std::chrono::milliseconds(5000));
    }

    /// Sends a signal and waits up to `timeout` for the process to end; its status as for stop().
    std::optional<int> signalAndWait(int signal, std::chrono::milliseconds timeout) {
        if (_pid <= 0) return std::nullopt;
        ::kill(_pid, signal);
        return waitFor(timeout);
    }

    /// Everything the server has logged so far.
    std::string log() const {
        std::ifstream in(_dir / "server.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    void start(Options options) {
        std::vector<std::string> args{ZINTAR_SERVER_PATH, "--bind", "127.0.0.1", "--port", "0"};
        if (!options.config.empty()) {
            const std::string file = (_dir / "server.json").string();
            std::ofstream(file) << options.config;
            args.insert(args.end(), {"--config", file});
        }
        args.insert(args.end(), options.args.begin(), options.args.end());

        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            _error = "no pipe";
            return;
        }
        const std::string logPath = (_dir / "server.log").string();
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            // The server goes when the test process goes, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            dup2(out[1], STDOUT_FILENO);
            const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd >= 0) dup2(logFd, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        if (_pid < 0) {
            close(out[0]);
            _error = "fork failed";
            return;
        }
        readPort(out[0], options.startTimeout);
        close(out[0]);
        if (_port == 0) {
            if (_error.empty()) _error = "the server did not report that it listens";
            _error += "; its log:\n" + log();
            kill();
        }
    }

    void readPort(int fd, std::chrono::milliseconds timeout) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        std::string text;
        while (std::chrono::steady_clock::now() < giveUpAt) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                _error = "the server ended before it listened";
                return;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            const auto at = text.find(" port=");
            if (text.rfind("listening ", 0) == 0 && at != std::string::npos &&
                text.find('\n', at) != std::string::npos) {
                _port = static_cast<uint16_t>(std::stoul(text.substr(at + 6)));
                return;
            }
        }
    }

    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _pid = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
                return -1;
            }
            if (done < 0 || std::chrono::steady_clock::now() >= giveUpAt) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    TempDir _dir;
    pid_t _pid = -1;
    uint16_t _port = 0;
    std::string _error;
};

}  // namespace zt::test
