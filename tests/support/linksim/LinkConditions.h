#pragma once
// What one direction of a simulated link does to what it carries: a delay with jitter, loss,
// duplication and reordering. Each packet's fate is drawn from the link's own seeded random source,
// so a run with the same seed and the same traffic treats it the same way.
//
// Jitter is drawn for every packet on its own, uniformly within ±jitterMs of the delay, so packets
// closer together than the jitter's spread can overtake each other, as on a real path. A reordered
// packet is held a further `reorderMs` on top of that. A duplicate is sent twice, each copy with its
// own delay.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zt::linksim {

struct LinkConditions {
    double delayMs = 0;
    double jitterMs = 0;
    double loss = 0;       ///< probability, 0 to 1
    double duplicate = 0;  ///< probability, 0 to 1
    double reorder = 0;    ///< probability, 0 to 1
    double reorderMs = 30;

    /// "delay=75,jitter=20,loss=0.03,duplicate=0.01,reorder=0.01,reorderMs=30"; any subset, any order.
    /// An unknown key or a value out of range: nothing, and `error` says which.
    static std::optional<LinkConditions> parse(std::string_view text, std::string& error);
    std::string describe() const;
};

/// Draws each packet's fate for one direction.
class LinkFate {
  public:
    LinkFate(const LinkConditions& conditions, uint64_t seed) : _conditions(conditions), _random(seed) {}

    /// The delays (milliseconds from now) at which the copies of one datagram arrive: none when it is
    /// lost, two when it is duplicated.
    std::vector<double> datagram();
    /// A stream segment: how long it takes to arrive, counting the retransmissions of a segment that
    /// was lost (each after `retransmitMs`, doubled every time the resend is lost too).
    double segment(double retransmitMs);

    const LinkConditions& conditions() const { return _conditions; }

  private:
    bool chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(_random) < p; }
    double oneDelay();

    LinkConditions _conditions;
    std::mt19937_64 _random;
};

}  // namespace zt::linksim
