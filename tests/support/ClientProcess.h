#pragma once
// A real headless game client for tests: a `zintar client ... --json` process that the test starts and
// stops. Its stdout (the one JSON object it prints at the end) and its log go to scratch files; its
// config folder is a scratch folder of its own, so it never reads or writes a user's files. The process
// dies with the test process, however the test ends.
//
//   zt::test::ClientProcess a({"--server", "127.0.0.1:" + port, "--autopilot", "--seconds", "20"});
//   nlohmann::json report = a.finish(30s);            // waits, then the parsed JSON (null if none)
//
// A test target that uses it calls zintar_uses_game(<target>) in its CMakeLists.txt.
#include "support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef ZINTAR_GAME_PATH
#error "call zintar_uses_game(<target>) for this test target"
#endif

namespace zt::test {

class ClientProcess {
  public:
    /// Starts `zintar client --json` with `args`; `settingsFile` (if not empty) becomes the client's
    /// server.json. With `program`, that executable runs with `args` instead (a test's own tool).
    explicit ClientProcess(std::vector<std::string> args, const std::string& settingsFile = {},
                           const char* program = nullptr)
        : _dir("client") {
        std::filesystem::create_directories(_dir / "config");
        if (!settingsFile.empty()) std::ofstream(_dir / "config" / "server.json") << settingsFile;
        if (program)
            args.insert(args.begin(), program);
        else
            args.insert(args.begin(), {ZINTAR_GAME_PATH, "client", "--json"});
        const std::string out = (_dir / "stdout").string();
        const std::string err = (_dir / "stderr").string();
        const std::string config = (_dir / "config").string();
        const pid_t parent = getpid();
        _pid = fork();
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            setenv("ZINTAR_CONFIG_DIR", config.c_str(), 1);
            setenv("ZINTAR_CACHE_DIR", config.c_str(), 1);
            unsetenv("ZINTAR_SERVER");
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o >= 0) dup2(o, STDOUT_FILENO);
            if (e >= 0) dup2(e, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ClientProcess() { kill(); }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    /// Waits up to `timeout` for the process to end (then kills it) and parses what it printed.
    nlohmann::json finish(std::chrono::milliseconds timeout) {
        _status = waitFor(timeout);
        if (!_status) kill();
        std::ifstream in(_dir / "stdout");
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        return nlohmann::json::parse(last, nullptr, false);
    }
    /// SIGKILL: the client vanishes without a word to anyone.
    void kill() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGKILL);
        waitFor(std::chrono::milliseconds(5000));
    }
    /// Its exit status after finish() (nothing when it had to be killed).
    std::optional<int> status() const { return _status; }
    std::string log() const {
        std::ifstream in(_dir / "stderr");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        while (_pid > 0) {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _pid = -1;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            }
            if (done < 0 || std::chrono::steady_clock::now() >= giveUpAt) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    TempDir _dir;
    pid_t _pid = -1;
    std::optional<int> _status;
};

}  // namespace zt::test
