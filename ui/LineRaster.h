// The pixels of a one-pixel line on a bitmap, found with integers only.
#pragma once

#include <algorithm>
#include <cstdint>

namespace raster {

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 TWide;

// Step t of a line whose major axis advances n and whose minor axis advances
// m lies k(t) = floor((2mt + n) / 2n) off the start along the minor axis:
// the pixel nearest the true line, an exact tie going away from the start.
// Returns the first step t >= 0 with k(t) >= k (m > 0).
inline std::int64_t FirstStepReaching(std::int64_t k, std::int64_t n, std::int64_t m)
{
    if (k <= 0)
        return 0;
    // 2mt + n >= 2nk, so t >= (2nk - n) / 2m, rounded up.
    const TWide need = TWide { 2 } * n * k - n;
    const TWide twoM = TWide { 2 } * m;
    const TWide t = (need + twoM - 1) / twoM;
    return t > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(t);
}

template <bool XMajor, class Plot>
void WalkLine(std::int64_t major0, std::int64_t minor0, std::int64_t majorStep, std::int64_t minorStep, std::int64_t n,
    std::int64_t m, std::int64_t majorLimit, std::int64_t minorLimit, Plot& plot)
{
    // Only the steps that land on the bitmap are walked, so a line with
    // far-off ends costs no more than one across the bitmap.
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (majorStep > 0) {
        first = std::max<std::int64_t>(0, -major0);
        last = std::min<std::int64_t>(n - 1, majorLimit - 1 - major0);
    } else {
        first = std::max<std::int64_t>(0, major0 - (majorLimit - 1));
        last = std::min<std::int64_t>(n - 1, major0);
    }
    // The offsets k(t) that keep the minor coordinate on the bitmap.
    const std::int64_t kLow = minorStep > 0 ? -minor0 : minor0 - (minorLimit - 1);
    const std::int64_t kHigh = minorStep > 0 ? minorLimit - 1 - minor0 : minor0;
    if (m == 0) {
        if (kLow > 0 || kHigh < 0)
            return;
    } else {
        if (kHigh < 0)
            return;
        first = std::max(first, FirstStepReaching(kLow, n, m));
        last = std::min(last, FirstStepReaching(kHigh + 1, n, m) - 1);
    }
    if (first > last)
        return;

    const std::int64_t twoN = 2 * n;
    const std::int64_t twoM = 2 * m;
    const TWide num = TWide { twoM } * first + n;
    std::int64_t minor = minor0 + minorStep * static_cast<std::int64_t>(num / twoN);
    std::int64_t err = static_cast<std::int64_t>(num % twoN);
    std::int64_t major = major0 + majorStep * first;
    for (std::int64_t t = first; t <= last; ++t) {
        if constexpr (XMajor)
            plot(static_cast<int>(major), static_cast<int>(minor));
        else
            plot(static_cast<int>(minor), static_cast<int>(major));
        major += majorStep;
        // Without a branch: the minor step follows no pattern a predictor could learn.
        err += twoM;
        const std::int64_t carry = -static_cast<std::int64_t>(err >= twoN);
        err -= twoN & carry;
        minor += minorStep & carry;
    }
}

// Calls plot(x, y) for every pixel of the line from (fromX, fromY) to
// (toX, toY) that lies in [0, width) x [0, height), in order from the start.
// One pixel per step along the longer axis: the start is painted and the
// end is not, whichever way the line runs; a line of no length paints nothing.
template <class Plot> void ForEachLinePixel(int fromX, int fromY, int toX, int toY, int width, int height, Plot&& plot)
{
    const std::int64_t dx = std::int64_t { toX } - fromX;
    const std::int64_t dy = std::int64_t { toY } - fromY;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const std::int64_t sx = dx < 0 ? -1 : 1;
    const std::int64_t sy = dy < 0 ? -1 : 1;
    if (adx >= ady) {
        if (adx > 0)
            WalkLine<true>(fromX, fromY, sx, sy, adx, ady, width, height, plot);
    } else {
        WalkLine<false>(fromY, fromX, sy, sx, ady, adx, height, width, plot);
    }
}

} // namespace raster
