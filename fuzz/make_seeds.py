#!/usr/bin/env python3
"""Writes the seed inputs in fuzz/corpus/: every task, trained and untrained,
at the usual window size and at the extremes, with presses on the input
column and lone layers of every size the tasks use.

FuzzedDataProvider takes integers from the end of the input, most
significant byte first, so each seed is the reversed list of the bytes in
the order the target reads them (see fuzz_net.cpp).

The files named by a hash are inputs the fuzzer found that reach code these
seeds do not; this script leaves them alone."""
import os

INT_MIN, INT_MAX = -(2**31), 2**31 - 1
MAX_CLIENT = 10000


def value(v, lo, hi):
    span, n = hi - lo, 0
    while n < 4 and (span >> (8 * n)) > 0:
        n += 1
    v -= lo
    return [(v >> (8 * (n - 1 - i))) & 0xFF for i in range(n)]


def start(task, trained, w, h, image=True, paint=True):
    return (value(task, 0, 6) + value(1 if trained else 0, 0, 255) + value(1 if image else 0, 0, 7)
            + value(w, 0, MAX_CLIENT) + value(h, 0, MAX_CLIENT) + value(0 if paint else 1, 0, 3))


def redraw(w, h):
    return value(0, 0, 3) + value(w, 0, MAX_CLIENT) + value(h, 0, MAX_CLIENT)


def resize(w, h):
    return value(1, 0, 3) + value(w, 0, MAX_CLIENT) + value(h, 0, MAX_CLIENT)


def press(x, y, button=0):
    # Absolute coordinates; button then shift state.
    return (value(2, 0, 3) + value(0, 0, 2) + value(x, INT_MIN, INT_MAX) + value(0, 0, 2)
            + value(y, INT_MIN, INT_MAX) + value(button, 0, 2) + value(0, 0, 2**32 - 1))


COUNTS = [1, 2, 4, 5, 8, 16, 256]


def layer(n, h, image, left, bits, presses):
    out = value(3, 0, 3) + value(COUNTS.index(n), 0, 6) + value(1 if image else 0, 0, 255)
    out += value(h, 0, MAX_CLIENT) + value(left, 0, MAX_CLIENT) + value(bits, INT_MIN, INT_MAX)
    out += value(len(presses), 1, 4)
    for x, y in presses:
        out += value(0, 0, 2) + value(x, INT_MIN, INT_MAX) + value(0, 0, 2) + value(y, INT_MIN, INT_MAX)
    return out


def seeds():
    # 723 x 418: input column at x 72..92; its top and bottom per task.
    column = {0: (184, 234), 1: (184, 234), 2: (184, 234), 3: (154, 264), 4: (94, 324), 5: (94, 324), 6: (94, 324)}
    for task in range(7):
        top, bottom = column[task]
        n = 2 if task < 3 else 4 if task == 3 else 8
        band = (bottom - top) / n
        for trained in (False, True):
            ops = start(task, trained, 723, 418, paint=trained)
            for k in range(n):  # flip every input on, then the first off again
                ops += press(80, int(top + band * k + 2), k % 3)
            ops += press(80, top, 0) + press(92, bottom, 1) + press(93, top + 5, 2)
            yield f"task{task}_{'trained' if trained else 'untrained'}", ops
    yield "tiny_and_huge", (start(4, True, 3, 2) + press(0, 0) + redraw(10000, 10000) + press(1000, 5000)
                            + redraw(0, 0) + press(0, 0) + redraw(3840, 2160) + press(390, 1000))
    yield "resize_then_press", start(0, True, 723, 418) + resize(5, 5) + press(80, 190) + press(80, 220)
    yield "few_pixels_high", start(3, False, 723, 3) + press(75, 1) + redraw(723, 16) + press(75, 8)
    yield "extreme_presses", (start(6, True, 723, 418) + press(INT_MIN, INT_MIN) + press(INT_MAX, INT_MAX)
                              + press(-1, 100) + press(80, -1))
    yield "no_image", start(2, True, 723, 418, image=False) + press(25, 25) + press(25, 60) + press(40, 70)
    for n in COUNTS:
        yield f"layer{n}", (start(0, False, 723, 418)
                            + layer(n, 418, True, 100, 0x55, [(110, 200), (100, 418), (120, 0)])
                            + layer(n, n - 1 if n > 1 else 21, True, 0, -1, [(5, 1), (20, 10)])
                            + layer(n, 0, False, 7, 3, [(10, 30), (27, 20 + 30 * n - 10)]))


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(here, exist_ok=True)
    for name, ops in seeds():
        with open(os.path.join(here, name), "wb") as f:
            f.write(bytes(reversed(ops)))
