#pragma once
// A redis-server of a test's own, on a free loopback port, without persistence. Started by the
// constructor (ready to answer when it returns), stopped by the destructor; stop() and start() in
// between play a Redis that goes away and comes back on the same port, empty. command() asks it
// something directly, as an operator would with redis-cli.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zt::test {

/// A TCP port on 127.0.0.1 that nothing listens on right now (the kernel's pick for port 0).
inline uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a port probe");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

/// Whether something accepts TCP connections on 127.0.0.1:port.
inline bool loopbackPortAnswers(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

class RedisProcess {
  public:
    RedisProcess() {
        // Another test may take the probed port between the probe and the bind: try a few.
        for (int attempt = 0; attempt < 5 && !_process.running(); ++attempt) {
            _port = freeLoopbackPort();
            if (!launch()) stop();
        }
        if (!_process.running()) throw std::runtime_error("redis-server did not start (is it installed?)");
    }
    ~RedisProcess() { stop(); }
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    uint16_t port() const { return _port; }
    bool running() const { return _process.running(); }

    /// The answer of redis-cli to one command, its last line break removed; empty when it gave none
    /// within a few seconds.
    std::string command(std::vector<std::string> words) const {
        TempDir dir("redis-cli");
        words.insert(words.begin(), {"redis-cli", "-h", "127.0.0.1", "-p", std::to_string(_port)});
        ChildProcess cli;
        if (!cli.start({.argv = std::move(words), .stdoutFile = (dir / "answer").string()}) ||
            cli.waitFor(std::chrono::seconds(5)) != 0)
            return {};
        std::string answer = readWholeFile(dir / "answer");
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return answer;
    }

    /// Ends the server at once (SIGKILL: nothing is saved, as in a crash) and waits for it.
    void stop() { _process.kill(); }
    /// Stops it where it stands (SIGSTOP) or lets it go on (SIGCONT): a Redis that hangs rather than
    /// goes, its connections open and its port accepting, but nothing answered.
    void freeze(bool frozen) {
        if (_process.running()) ::kill(_process.pid(), frozen ? SIGSTOP : SIGCONT);
    }
    /// Starts it again on the same port, empty. False if it does not come up.
    bool start() {
        if (_process.running()) return true;
        if (!launch()) {
            stop();
            return false;
        }
        return true;
    }

  private:
    bool launch() {
        if (!_process.start({.argv = {"redis-server", "--port", std::to_string(_port), "--bind", "127.0.0.1",
                                      "--save", "", "--appendonly", "no", "--protected-mode", "yes"},
                             .stdoutFile = "/dev/null"}))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (_process.waitFor(std::chrono::milliseconds(0)))  // ended: the port was taken, or no binary
                return false;
            if (loopbackPortAnswers(_port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    uint16_t _port = 0;
    ChildProcess _process;
};

}  // namespace zt::test
