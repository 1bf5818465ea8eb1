#pragma once
// What a headless member saw, frame by frame, for the tests and benchmarks that compare members (on one
// machine, whose monotonic clock every process shares). `zintar client --trace FILE` writes one record a
// line, space-separated, each starting with its kind and the monotonic clock in milliseconds:
//
//   f MS ID OWN X Y Z DEAD    each fighter every frame: OWN 1 for the member's own (its player, and its
//                             bots on the master), 0 for a copy; DEAD 1 while it lies dead
//   c MS SERVER_MS TIMER      every tenth frame: the shared clock as this member reckons it (ms) and
//                             the match clock (seconds left)
//   h MS VICTIM SHOOTER DMG   this member's shot hit a copy; the damage went to the victim's owner
//   d MS VICTIM SHOOTER DMG A damage for this member's fighter arrived from another member; A 1 when it
//                             was applied, 0 when the fighter was dead or immortal, or it was refused
//
// The file is written through the C library's buffer, so a frame costs a few formatted lines.
#include <cstdio>
#include <filesystem>
#include <string>

namespace zt {
class OnlineDeathmatchManager;
namespace net {
class NetClient;
}
}  // namespace zt

namespace zt::app {

class ClientTrace {
  public:
    /// Opens `file` for writing; ok() says whether it could.
    explicit ClientTrace(const std::filesystem::path& file);
    ~ClientTrace();
    ClientTrace(const ClientTrace&) = delete;
    ClientTrace& operator=(const ClientTrace&) = delete;

    bool ok() const { return _out != nullptr; }
    /// Records this frame's fighters and, every tenth frame, the clocks.
    void frame(const net::NetClient& net, const OnlineDeathmatchManager* match);

    static double monotonicMs();

  private:
    std::FILE* _out = nullptr;
    uint64_t _frames = 0;
};

}  // namespace zt::app
