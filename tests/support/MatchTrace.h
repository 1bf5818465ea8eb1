#pragma once
// Reads the traces of `zintar client --trace` (app/ClientTrace.h) from the members of one match and
// measures them against each other on the machine's shared monotonic clock: how far each copy stands
// from where its owner had the fighter a moment earlier, how far each member's match clock is from the
// master's, and what became of the hits a member dealt to copies.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zt::test {

struct TracedPosition {
    double ms;
    float x, y, z;
    bool dead;
};

struct TracedClock {
    double ms;
    double serverMs;
    double timer;
};

struct TracedHit {
    double ms;
    int victim, shooter, damage;
    bool applied = false;  ///< arrivals only
};

/// One member's trace.
struct MemberTrace {
    std::map<int, std::vector<TracedPosition>> own;     ///< by fighter id
    std::map<int, std::vector<TracedPosition>> copies;  ///< by fighter id
    std::vector<TracedClock> clocks;
    std::vector<TracedHit> hitsSent;
    std::vector<TracedHit> hitsArrived;

    static MemberTrace read(const std::string& file) {
        MemberTrace t;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            char kind = 0;
            s >> kind;
            if (kind == 'f') {
                TracedPosition p{};
                int id = 0, own = 0, dead = 0;
                s >> p.ms >> id >> own >> p.x >> p.y >> p.z >> dead;
                p.dead = dead != 0;
                if (s) (own ? t.own : t.copies)[id].push_back(p);
            } else if (kind == 'c') {
                TracedClock c{};
                s >> c.ms >> c.serverMs >> c.timer;
                if (s) t.clocks.push_back(c);
            } else if (kind == 'h' || kind == 'd') {
                TracedHit h{};
                int applied = 0;
                s >> h.ms >> h.victim >> h.shooter >> h.damage;
                if (kind == 'd') s >> applied;
                h.applied = applied != 0;
                if (s) (kind == 'h' ? t.hitsSent : t.hitsArrived).push_back(h);
            }
        }
        return t;
    }
};

/// Where a track had its fighter at `ms` (between the two samples around it); nothing outside the
/// track, across a gap of more than `maxGapMs`, or when either sample lies dead.
inline std::optional<TracedPosition> positionAt(const std::vector<TracedPosition>& track, double ms,
                                                double maxGapMs = 250) {
    const auto after = std::lower_bound(track.begin(), track.end(), ms,
                                        [](const TracedPosition& p, double t) { return p.ms < t; });
    if (after == track.begin() || after == track.end()) return std::nullopt;
    const TracedPosition& a = *(after - 1);
    const TracedPosition& b = *after;
    if (b.ms - a.ms > maxGapMs || a.dead || b.dead) return std::nullopt;
    const float f = static_cast<float>((ms - a.ms) / (b.ms - a.ms));
    return TracedPosition{ms, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, false};
}

/// Whether the track has its fighter dead anywhere in [fromMs, toMs] (a death or a birth snaps a copy).
inline bool deadWithin(const std::vector<TracedPosition>& track, double fromMs, double toMs) {
    auto it = std::lower_bound(track.begin(), track.end(), fromMs,
                               [](const TracedPosition& p, double t) { return p.ms < t; });
    for (; it != track.end() && it->ms <= toMs; ++it)
        if (it->dead) return true;
    return false;
}

inline float distance(const TracedPosition& a, const TracedPosition& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

/// Every copy's distance (metres), on every member, from where the fighter's owner had it `lagMs`
/// earlier. Moments within `settleMs` of a death or a birth on either side are left out: the copy
/// snaps there on purpose. With `minSpeed` (metres a second) only moments when the owner's fighter
/// moved at least that fast count (a fighter standing still is easy to show).
inline std::vector<double> copyErrors(const std::vector<MemberTrace>& members, double lagMs,
                                      double minSpeed = 0, double settleMs = 1500) {
    std::map<int, const std::vector<TracedPosition>*> owners;
    for (const MemberTrace& m : members)
        for (const auto& [id, track] : m.own)
            owners[id] = &track;
    std::vector<double> errors;
    for (const MemberTrace& m : members)
        for (const auto& [id, track] : m.copies) {
            const auto owner = owners.find(id);
            if (owner == owners.end()) continue;
            for (const TracedPosition& seen : track) {
                if (seen.dead || deadWithin(track, seen.ms - settleMs, seen.ms) ||
                    deadWithin(*owner->second, seen.ms - lagMs - settleMs, seen.ms))
                    continue;
                const auto truth = positionAt(*owner->second, seen.ms - lagMs);
                if (!truth) continue;
                if (minSpeed > 0) {
                    const auto before = positionAt(*owner->second, seen.ms - lagMs - 100);
                    if (!before || distance(*before, *truth) < minSpeed * 0.1f) continue;
                }
                errors.push_back(distance(seen, *truth));
            }
        }
    return errors;
}

/// Each member's match clock (seconds left) minus the master's at the same moment, in seconds, from
/// `skipMs` after the member's first clock sample on.
inline std::vector<double> clockOffsets(const MemberTrace& master, const MemberTrace& member,
                                        double skipMs = 0) {
    std::vector<double> out;
    if (member.clocks.empty()) return out;
    const double from = member.clocks.front().ms + skipMs;
    for (const TracedClock& c : member.clocks) {
        if (c.ms < from) continue;
        const auto after = std::lower_bound(master.clocks.begin(), master.clocks.end(), c.ms,
                                            [](const TracedClock& k, double t) { return k.ms < t; });
        if (after == master.clocks.begin() || after == master.clocks.end()) continue;
        const TracedClock& a = *(after - 1);
        const TracedClock& b = *after;
        // The match clock stops at 0: compare it only while both are running.
        if (a.timer <= 0 || b.timer <= 0 || c.timer <= 0) continue;
        const double f = (c.ms - a.ms) / (b.ms - a.ms);
        out.push_back(c.timer - (a.timer + (b.timer - a.timer) * f));
    }
    return out;
}

/// The value below which a share `p` (0 to 1) of `values` lies.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

/// What became of the hits that members dealt to copies, each matched to its arrival at the owner (in
/// order, per shooter and victim: the calls travel on one reliable channel).
struct HitFigures {
    int sent = 0;
    int arrived = 0;
    int applied = 0;
    std::vector<double> delaysMs;  ///< from the hit on the shooter's screen to its arrival at the owner
    /// How far the copy the shooter hit stood from where the owner had the victim at that moment.
    std::vector<double> behindMetres;
};

inline HitFigures hitFigures(const std::vector<MemberTrace>& members) {
    HitFigures f;
    std::map<std::pair<int, int>, std::vector<const TracedHit*>> arrivals;
    std::map<int, const std::vector<TracedPosition>*> owners;
    for (const MemberTrace& m : members) {
        for (const TracedHit& d : m.hitsArrived)
            arrivals[{d.victim, d.shooter}].push_back(&d);
        for (const auto& [id, track] : m.own)
            owners[id] = &track;
    }
    std::map<std::pair<int, int>, std::size_t> next;
    std::vector<const TracedHit*> sent;
    for (const MemberTrace& m : members)
        for (const TracedHit& h : m.hitsSent) {
            sent.push_back(&h);
            const auto copy = m.copies.find(h.victim);
            const auto owner = owners.find(h.victim);
            if (copy != m.copies.end() && owner != owners.end()) {
                const auto seen = positionAt(copy->second, h.ms);
                const auto truth = positionAt(*owner->second, h.ms);
                if (seen && truth) f.behindMetres.push_back(distance(*seen, *truth));
            }
        }
    std::sort(sent.begin(), sent.end(), [](const TracedHit* a, const TracedHit* b) { return a->ms < b->ms; });
    for (const TracedHit* h : sent) {
        ++f.sent;
        auto& queue = arrivals[{h->victim, h->shooter}];
        std::size_t& i = next[{h->victim, h->shooter}];
        while (i < queue.size() && queue[i]->ms < h->ms)
            ++i;  // an arrival before the hit belongs to an earlier one whose record was cut off
        if (i >= queue.size()) continue;
        ++f.arrived;
        f.applied += queue[i]->applied;
        f.delaysMs.push_back(queue[i]->ms - h->ms);
        ++i;
    }
    return f;
}

}  // namespace zt::test
