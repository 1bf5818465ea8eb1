#pragma once
// A process that a test starts (fork and exec) and ends. It never outlives the test process: it gets
// SIGKILL when the test process goes, however that ends. Whoever ends it also reaps it. The servers,
// clients and Redis of the tests are built on this.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zt::test {

class ChildProcess {
  public:
    struct Launch {
        /// argv[0] is the program: a path, or a name looked up in PATH.
        std::vector<std::string> argv;
        /// Where its standard output goes: a file (created or truncated), else this descriptor (the
        /// write end of the caller's pipe), else the test's own.
        std::string stdoutFile;
        int stdoutFd = -1;
        /// Where its standard error goes: a file, else the test's own.
        std::string stderrFile;
        std::vector<std::pair<std::string, std::string>> setEnv;
        std::vector<std::string> unsetEnv;
    };

    ChildProcess() = default;
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// False when it could not be started; a program that cannot be run ends at once with status 127.
    bool start(Launch launch) {
        const pid_t parent = getpid();
        _ended.reset();
        _pid = fork();
        if (_pid < 0) return false;
        if (_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);  // the test process went before the line above
            for (const auto& [name, value] : launch.setEnv)
                setenv(name.c_str(), value.c_str(), 1);
            for (const std::string& name : launch.unsetEnv)
                unsetenv(name.c_str());
            redirect(launch.stdoutFile, launch.stdoutFd, STDOUT_FILENO);
            redirect(launch.stderrFile, -1, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : launch.argv)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return true;
    }

    pid_t pid() const { return _pid; }
    bool running() const { return _pid > 0; }

    /// Waits up to `timeout` for it to end: its exit status, 128 + the signal when a signal ended it
    /// (also when an earlier call saw it end); nothing when it is still running (or never ran).
    std::optional<int> waitFor(std::chrono::milliseconds timeout) {
        const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
        while (_pid > 0) {
            int status = 0;
            const pid_t done = waitpid(_pid, &status, WNOHANG);
            if (done == _pid) {
                _pid = -1;
                _ended = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : -1;
                return _ended;
            }
            if (done < 0 || std::chrono::steady_clock::now() >= giveUpAt) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return _ended;
    }
    /// Whether it has ended (it is reaped if so).
    bool ended() { return waitFor(std::chrono::milliseconds(0)).has_value(); }

    /// Sends `signal` and waits up to `timeout` for it to end, as waitFor(); nothing when it had ended.
    std::optional<int> signalAndWait(int signal, std::chrono::milliseconds timeout) {
        if (_pid <= 0) return std::nullopt;
        ::kill(_pid, signal);
        return waitFor(timeout);
    }

    /// SIGKILL: it vanishes without a word to anyone.
    void kill() { signalAndWait(SIGKILL, std::chrono::milliseconds(5000)); }

  private:
    static void redirect(const std::string& file, int fd, int target) {
        if (!file.empty()) fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, target);
    }

    pid_t _pid = -1;
    std::optional<int> _ended;
};

/// Checks `condition` every few milliseconds until it holds or `timeout` has passed; whether it held.
/// What a test waits for in another process (a log line, a count, a state) it waits for this way, with
/// a deadline, never by sleeping a fixed time and hoping.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUpAt) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// How many times `fragment` occurs in `text`.
inline std::size_t occurrences(std::string_view text, std::string_view fragment) {
    std::size_t count = 0;
    for (auto at = text.find(fragment); !fragment.empty() && at != std::string_view::npos;
         at = text.find(fragment, at + fragment.size()))
        ++count;
    return count;
}

/// The whole text of a file; empty when it cannot be read.
inline std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zt::test
