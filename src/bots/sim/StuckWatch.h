#pragma once
// Notices bots that want to walk (roaming to a waypoint or chasing, with path left) but have not moved
// for a while: a defect of the movement or of the map, to be found and fixed, not hidden.
#include <map>
#include <vector>

#include "bots/sim/MatchSimulation.h"
#include "platform/core/Object.h"

namespace zt {

class AIHuman;
class OnlineDeathmatchManager;

class StuckWatch {
  public:
    explicit StuckWatch(double seconds) : _seconds(seconds) {}
    /// Looks at every bot of the match (call once per frame).
    void observe(const OnlineDeathmatchManager& match, double now);
    const std::vector<SimStuck>& events() const { return _events; }

  private:
    struct Track {
        float x = 0, y = 0, z = 0;
        double since = 0;
        bool reported = false;
    };
    double _seconds;
    double _nextSample = 0;
    std::map<ObjectId, Track, bool (*)(ObjectId, ObjectId)> _tracks{[](ObjectId a, ObjectId b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }};
    std::vector<SimStuck> _events;
};

}  // namespace zt
