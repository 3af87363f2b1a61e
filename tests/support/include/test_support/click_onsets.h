#pragma once

// Where clicks set in within a rendered channel, and how loud each one is. A decaying click bends
// smoothly however loud it is, and its oscillator's phase runs on from click to click, so a level
// threshold would move with the phase; the envelope of a new click bends the signal at once. An
// onset is a frame whose difference (the step from the frame before, or the bend: the second
// difference) leaps far above every difference in a stretch before it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace tw3::test {

struct OnsetSearch {
    std::size_t difference = 2;  // 1: the step from frame to frame; 2: the bend
    std::size_t lookBack = 64;   // the frames before whose largest difference it must exceed
    double rise = 8.0;           // by this factor
    double floor = 1e-12;        // and this at the least, above the dither's and a tail's last bits
    std::size_t from = 2;        // the first frame looked at
    std::size_t gap = 2000;      // the least distance to the next onset: the click's own swings
};

// The onsets in frame order. A sliding maximum keeps the search linear in the channel's length.
template <typename Sample>
std::vector<std::size_t> clickOnsets(const std::vector<Sample>& samples,
                                     const OnsetSearch& search) {
    const std::size_t order = search.difference == 1 ? 1 : 2;
    const auto change = [&samples, order](std::size_t i) {
        const auto x = [&samples](std::size_t k) { return static_cast<double>(samples[k]); };
        return order == 1 ? std::fabs(x(i) - x(i - 1))
                          : std::fabs(x(i) - 2.0 * x(i - 1) + x(i - 2));
    };
    std::vector<std::size_t> onsets;
    std::deque<std::pair<std::size_t, double>> window;  // frames before i, their changes falling
    std::size_t next = std::max(order, search.from);
    for (std::size_t i = order; i < samples.size(); ++i) {
        const double here = change(i);
        while (!window.empty() && window.front().first + search.lookBack < i) window.pop_front();
        if (i >= next) {
            const double before = window.empty() ? 0.0 : window.front().second;
            if (here > search.floor && here > search.rise * before) {
                onsets.push_back(i);
                next = i + search.gap;
            }
        }
        while (!window.empty() && window.back().second <= here) window.pop_back();
        window.emplace_back(i, here);
    }
    return onsets;
}

// The loudest sample of the `frames` from `onset` on.
template <typename Sample>
Sample peakAfter(const std::vector<Sample>& samples, std::size_t onset, std::size_t frames) {
    Sample peak = 0;
    for (std::size_t i = onset; i < std::min(samples.size(), onset + frames); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace tw3::test
