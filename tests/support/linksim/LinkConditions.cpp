/*
 * Turns a text of link conditions into numbers and draws from them what happens to each packet.
 * parse() looks up each key in a table that gives the field to set and its upper limit; LinkFate
 * then makes its draws from one generator per object, so the order of calls affects the results.
 * Datagrams can vanish, double or overtake each other, while a stream segment is only delayed, its
 * losses becoming extra waiting.
 */
#include "support/linksim/LinkConditions.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace zt::linksim {

namespace {

struct Key {
    std::string_view name;
    double LinkConditions::*field;
    double max;
};

constexpr Key kKeys[] = {
    {"delay", &LinkConditions::delayMs, 10000}, {"jitter", &LinkConditions::jitterMs, 10000},
    {"loss", &LinkConditions::loss, 1},         {"duplicate", &LinkConditions::duplicate, 1},
    {"reorder", &LinkConditions::reorder, 1},   {"reorderMs", &LinkConditions::reorderMs, 10000}};

}  // namespace

std::optional<LinkConditions> LinkConditions::parse(std::string_view text, std::string& error) {
    LinkConditions c;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Empty items are skipped, so a trailing or doubled comma is accepted. A repeated key
        // keeps its last value.
        if (item.empty()) continue;
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const Key* key =
            std::find_if(std::begin(kKeys), std::end(kKeys), [&](const Key& k) { return k.name == name; });
        if (key == std::end(kKeys)) {
            error =
                fmt::format("unknown key \"{}\" (delay, jitter, loss, duplicate, reorder, reorderMs)", name);
            return std::nullopt;
        }
        double value = -1;
        const std::string_view number = equals == std::string_view::npos ? "" : item.substr(equals + 1);
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must fill the rest of the item, so "75ms" fails, as does a key without a
        // value. The range test is negated as a whole so that NaN, which compares false, is
        // refused too.
        if (ec != std::errc() || end != number.data() + number.size() || !(value >= 0 && value <= key->max)) {
            error = fmt::format("\"{}\" needs a number from 0 to {}, not \"{}\"", name, key->max, number);
            return std::nullopt;
        }
        c.*(key->field) = value;
    }
    return c;
}

std::string LinkConditions::describe() const {
    return fmt::format("delay={} jitter={} loss={} duplicate={} reorder={} reorderMs={}", delayMs, jitterMs,
                       loss, duplicate, reorder, reorderMs);
}

double LinkFate::oneDelay() {
    double d = _conditions.delayMs;
    if (_conditions.jitterMs > 0)
        d += std::uniform_real_distribution<double>(-_conditions.jitterMs, _conditions.jitterMs)(_random);
    if (chance(_conditions.reorder)) d += _conditions.reorderMs;
    // Jitter may exceed the delay: 5 ms with a jitter of 20 draws from -15 to 25, and a negative
    // result becomes 0, which means at once.
    return std::max(d, 0.0);
}

std::vector<double> LinkFate::datagram() {
    if (chance(_conditions.loss)) return {};
    std::vector<double> arrivals{oneDelay()};
    if (chance(_conditions.duplicate)) arrivals.push_back(oneDelay());
    return arrivals;
}

double LinkFate::segment(double retransmitMs) {
    // Each loss adds the current wait and doubles the next: from 20 ms, three losses hold the
    // segment for 20 + 40 + 80 = 140 ms. With a loss of 1 the 60000 ms limit ends the loop, here
    // at 81900 ms because the last wait is added whole.
    double held = 0;
    // A resend is lost as any segment is; the chance of a run of them is what bounds this loop.
    for (double wait = retransmitMs; chance(_conditions.loss) && held < 60000; wait *= 2)
        held += wait;
    double d = _conditions.delayMs;
    if (_conditions.jitterMs > 0)
        d += std::uniform_real_distribution<double>(-_conditions.jitterMs, _conditions.jitterMs)(_random);
    return held + std::max(d, 0.0);
}

}  // namespace zt::linksim
