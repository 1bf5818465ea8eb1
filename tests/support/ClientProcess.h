#pragma once
// A real headless game client for tests: a `zintar client ... --json` process that the test starts and
// stops. Its stdout (the one JSON object it prints at the end) and its log go to scratch files; its
// config folder is a scratch folder of its own, so it never reads or writes a user's files. The process
// dies with the test process, however the test ends.
//
//   zt::test::ClientProcess a({"--server", "127.0.0.1:" + port, "--autopilot", "--seconds", "20"});
//   ASSERT_TRUE(a.waitForMatch()) << a.log();         // an event, with a deadline
//   nlohmann::json report = a.finish(30s);            // waits, then the parsed JSON (null if none)
//
// A test target that uses it calls zintar_uses_game(<target>) in its CMakeLists.txt.
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef ZINTAR_GAME_PATH
#error "call zintar_uses_game(<target>) for this test target"
#endif

namespace zt::test {

/// The arguments of an autopiloted member at `server` (HOST:PORT or ws://HOST:PORT) that plays a match
/// of `matchSeconds` and leaves after `seconds`.
inline std::vector<std::string> autopilotMember(std::string server, const std::string& nickname, int seconds,
                                                int matchSeconds, uint64_t seed) {
    return {"--server",
            std::move(server),
            "--autopilot",
            "--nickname",
            nickname,
            "--seconds",
            std::to_string(seconds),
            "--match-seconds",
            std::to_string(matchSeconds),
            "--seed",
            std::to_string(seed)};
}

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
        const std::string config = (_dir / "config").string();
        _process.start({.argv = std::move(args),
                        .stdoutFile = (_dir / "stdout").string(),
                        .stderrFile = (_dir / "stderr").string(),
                        .setEnv = {{"ZINTAR_CONFIG_DIR", config}, {"ZINTAR_CACHE_DIR", config}},
                        .unsetEnv = {"ZINTAR_SERVER"}});
    }

    /// Waits up to `timeout` for the process to end (then kills it) and parses what it printed.
    nlohmann::json finish(std::chrono::milliseconds timeout) {
        _status = _process.waitFor(timeout);
        if (!_status) kill();
        std::ifstream in(_dir / "stdout");
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        return nlohmann::json::parse(last, nullptr, false);
    }
    /// SIGKILL: the client vanishes without a word to anyone.
    void kill() { _process.kill(); }
    /// Its exit status after finish() (nothing when it had to be killed).
    std::optional<int> status() const { return _status; }
    std::string log() const { return readWholeFile(_dir / "stderr"); }
    /// The line it logs once it is in the match scene (the room, its actor number, "(master)" when it is
    /// the master, the score then); each change of the score after it logs "client: score Blue a : Red b".
    static constexpr std::string_view kInTheMatch = "client: in the match of room ";
    /// Waits up to `timeout` until it is in the match; whether it is.
    bool waitForMatch(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return waitForLog(kInTheMatch, timeout);
    }
    /// Its in-the-match line; empty before it is in the match.
    std::string matchLine() const {
        const std::string text = log();
        const auto at = text.find(kInTheMatch);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    }
    /// Waits up to `timeout` until its log holds `fragment` at least `count` times; whether it does.
    /// Gives up at once when the client has ended (finish() still reports how).
    bool waitForLog(std::string_view fragment, std::chrono::milliseconds timeout, std::size_t count = 1) {
        const auto logged = [&] { return occurrences(log(), fragment) >= count; };
        return waitUntil([&] { return logged() || _process.ended(); }, timeout) && logged();
    }

  private:
    TempDir _dir;
    ChildProcess _process;
    std::optional<int> _status;
};

}  // namespace zt::test
