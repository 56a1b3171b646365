// The pixels of a one-pixel line on a bitmap, found with integers only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace raster {

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 TWide;

// A line advancing n steps along its major axis and m (<= n) along its
// minor axis lies, at step t, k(t) = floor((2mt + n) / 2n) off its start on
// the minor axis: the pixel nearest the true line, an exact tie going away
// from the start. Returns the first step t >= 0 with k(t) >= k (m > 0), or n
// if no step gets that far. Wide holds 2n^2 without overflow.
template <class Wide> std::int64_t FirstStepReaching(std::int64_t k, std::int64_t n, std::int64_t m)
{
    if (k <= 0)
        return 0;
    if (k > m) // k(t) never exceeds m
        return n;
    // 2mt + n >= 2nk, so t >= (2nk - n) / 2m, rounded up.
    const Wide need = Wide { 2 } * n * k - n;
    const Wide twoM = Wide { 2 } * m;
    return static_cast<std::int64_t>((need + twoM - 1) / twoM);
}

// A bitmap of 32-bit pixels as the line routine sees it: the address of
// pixel (0, 0) and the byte distance from one row to the next.
struct TPixels {
    unsigned char* Origin;
    std::ptrdiff_t RowStride;
    int Width;
    int Height;
};

inline constexpr std::ptrdiff_t PixelSize = 4;
inline constexpr int FractionBits = 32;

// The fixed-point branch of WalkLine, made for each axis and minor direction
// so that a step along a row costs no multiplication.
template <bool XMajor, int MinorSign, class Store>
void StepFixed(unsigned char* origin, std::ptrdiff_t rowStride, std::ptrdiff_t offset, std::ptrdiff_t majorDelta,
    std::int64_t count, std::uint64_t acc, std::uint64_t slope, Store store)
{
    // store is a copy of its own, which no pixel store can alias, so what it
    // holds stays in registers.
    const std::ptrdiff_t minorDelta = MinorSign * (XMajor ? rowStride : PixelSize);
    const std::ptrdiff_t end = offset + count * majorDelta;
    for (; offset != end; offset += majorDelta, acc += slope)
        store(origin + offset + static_cast<std::ptrdiff_t>(acc >> FractionBits) * minorDelta);
}

// Lines shorter than this need no more than 64 bits anywhere.
inline constexpr std::int64_t ShortLine = std::int64_t { 1 } << 30;

template <class Wide, class Store>
void WalkLine(const TPixels& bitmap, bool xMajor, std::int64_t major0, std::int64_t minor0, std::int64_t majorStep,
    std::int64_t minorStep, std::int64_t n, std::int64_t m, Store& store)
{
    const std::int64_t majorLimit = xMajor ? bitmap.Width : bitmap.Height;
    const std::int64_t minorLimit = xMajor ? bitmap.Height : bitmap.Width;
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
    // The offsets k(t), 0..m, that keep the minor coordinate on the bitmap.
    const std::int64_t kLow = minorStep > 0 ? -minor0 : minor0 - (minorLimit - 1);
    const std::int64_t kHigh = minorStep > 0 ? minorLimit - 1 - minor0 : minor0;
    if (kLow > 0 || kHigh < m) {
        if (kHigh < 0 || kLow > m)
            return;
        first = std::max(first, FirstStepReaching<Wide>(kLow, n, m));
        last = std::min(last, FirstStepReaching<Wide>(kHigh + 1, n, m) - 1);
    }
    if (first > last)
        return;

    const std::int64_t count = last - first + 1;
    // 2mt + n = 2n k(t) + rest at the first step walked. Divisions cost more
    // than a short stub's stores, so a line walked from its start has none.
    std::int64_t k0 = 0;
    Wide rest = n;
    if (first > 0) {
        const Wide twoN = Wide { 2 } * n;
        const Wide num = Wide { 2 } * m * first + n;
        k0 = static_cast<std::int64_t>(num / twoN);
        rest = num - twoN * k0;
    }
    const std::ptrdiff_t majorStride = xMajor ? PixelSize : bitmap.RowStride;
    const std::ptrdiff_t minorStride = xMajor ? bitmap.RowStride : PixelSize;
    const std::ptrdiff_t majorDelta = majorStep * majorStride;
    const std::ptrdiff_t minorDelta = minorStep * minorStride;
    // Offsets rather than pointers, so no address off the bitmap is ever formed.
    std::ptrdiff_t offset = (major0 + majorStep * first) * majorStride + (minor0 + minorStep * k0) * minorStride;

    constexpr std::int64_t One = std::int64_t { 1 } << FractionBits;
    if (n <= (One >> 1) / count) {
        // Fixed point: k(t) - k(first) is the integer part of acc, which
        // starts at k(first)'s fraction rounded up and grows by m/n rounded
        // up. After j steps it runs ahead by less than j + 1 units of the
        // last bit, and as k's fraction is a multiple of 1/2n, the integer
        // part stays exact while 2n * count <= 2^32. No branch follows the
        // minor steps, which come in no pattern a predictor could learn.
        // Here n < 2^31, so every product below fits in 64 bits.
        const std::uint64_t un = static_cast<std::uint64_t>(n);
        const std::uint64_t slope = m == 0 ? 0 : ((static_cast<std::uint64_t>(m) << FractionBits) + un - 1) / un;
        std::uint64_t acc = first == 0 ? std::uint64_t { 1 } << (FractionBits - 1) // rest = n: one half
                                       : ((static_cast<std::uint64_t>(rest) << FractionBits) + 2 * un - 1) / (2 * un);
        const auto walk = xMajor ? (minorStep > 0 ? StepFixed<true, 1, Store> : StepFixed<true, -1, Store>)
                                 : (minorStep > 0 ? StepFixed<false, 1, Store> : StepFixed<false, -1, Store>);
        walk(bitmap.Origin, bitmap.RowStride, offset, majorDelta, count, acc, slope, store);
    } else {
        // Lines millions of pixels long: the exact remainder, one step at a time.
        const std::int64_t twoM = 2 * m;
        const std::int64_t twoN64 = 2 * n;
        std::int64_t err = static_cast<std::int64_t>(rest);
        for (std::int64_t j = 0; j < count; ++j) {
            store(bitmap.Origin + offset);
            offset += majorDelta;
            err += twoM;
            if (err >= twoN64) {
                err -= twoN64;
                offset += minorDelta;
            }
        }
    }
}

// Calls store(address) for every pixel of the line from (fromX, fromY) to
// (toX, toY) that lies on the bitmap, in order from the start. One pixel
// per step along the longer axis: the start is stored and the end is not,
// whichever way the line runs; a line of no length stores nothing.
template <class Store>
void ForEachLinePixel(const TPixels& bitmap, int fromX, int fromY, int toX, int toY, Store&& store)
{
    const std::int64_t dx = std::int64_t { toX } - fromX;
    const std::int64_t dy = std::int64_t { toY } - fromY;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const std::int64_t sx = dx < 0 ? -1 : 1;
    const std::int64_t sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const std::int64_t n = xMajor ? adx : ady;
    if (n == 0)
        return;
    const std::int64_t major0 = xMajor ? fromX : fromY;
    const std::int64_t minor0 = xMajor ? fromY : fromX;
    const std::int64_t majorStep = xMajor ? sx : sy;
    const std::int64_t minorStep = xMajor ? sy : sx;
    const std::int64_t m = xMajor ? ady : adx;
    if (n < ShortLine)
        WalkLine<std::int64_t>(bitmap, xMajor, major0, minor0, majorStep, minorStep, n, m, store);
    else
        WalkLine<TWide>(bitmap, xMajor, major0, minor0, majorStep, minorStep, n, m, store);
}

} // namespace raster
