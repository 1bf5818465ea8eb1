#pragma once
// Whose records a member needs at the full rate. A receiver gets a fighter's records at the full rate
// while that fighter can matter to it, and at a low rate otherwise, so a crowded arena costs each
// member the fighters near it rather than every fighter in it:
//   - a team-mate: beside it in a fight, and on its side of the arena;
//   - an enemy within sight range of the receiver's own fighter;
//   - a fighter that fired in the last second: its shots are heard and its tracers seen from afar;
//   - a fighter born or dead a moment ago, so its first and last poses place it at once;
//   - every fighter, for a receiver with no living fighter of its own (it looks over the arena from
//     wherever its camera is) and for the master client, whose bots aim at enemies at any distance.
// Line of sight over longer distances would need the arena's walls on the server, which it does not
// load: an enemy beyond sight range comes at the low rate even in the open, and its copy glides over
// longer steps (the copy's interpolation follows the rate its records come at).
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <unordered_map>

namespace zt::server {

/// What the rule knows of one fighter, as the room's referee follows it.
struct InterestFighter {
    int32_t owner = 0;  ///< the member's actor number
    int32_t team = 0;
    glm::vec3 position{0};
    bool alive = true;
    double firedAtMs = -1e18;    ///< the latest record that had it firing
    double changedAtMs = -1e18;  ///< its latest spawn, birth or death
};

struct InterestRule {
    /// Metres within which an enemy is always sent at the full rate.
    float sightRangeMetres = 30;
    /// Milliseconds a shot, a birth or a death keeps a fighter at the full rate for everyone.
    double recentMs = 1000;
    /// Milliseconds between two records of a fighter that does not matter to the receiver.
    double lowRateIntervalMs = 200;
};

/// Whether a receiver needs `sender`'s records at the full rate. `receiverOwn`: the receiver's own
/// fighters (its player); `receiverIsMaster`: it runs the room's bots.
bool fullInterest(const InterestRule& rule, std::span<const InterestFighter> receiverOwn,
                  bool receiverIsMaster, const InterestFighter& sender, double nowMs);

/// The low rate's pace, for one room: when each receiver last got each sender's records. Asked once
/// for each receiver of each record as it goes out (on the stream tick).
class InterestPacer {
  public:
    explicit InterestPacer(double lowRateIntervalMs) : _intervalMs(lowRateIntervalMs) {}
    /// Whether `receiver` gets `sender`'s record now: always at full interest, else when the last one
    /// it got is `lowRateIntervalMs` old (a little early is on time: ticks do not fall on the interval).
    bool pass(int32_t receiver, int32_t sender, bool full, double nowMs);
    /// A member left: its pairs go.
    void forget(int32_t actor);

  private:
    static uint64_t pair(int32_t receiver, int32_t sender) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(receiver)) << 32) | static_cast<uint32_t>(sender);
    }
    double _intervalMs;
    std::unordered_map<uint64_t, double> _lastMs;
};

}  // namespace zt::server
