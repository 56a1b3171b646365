// The complete log of an AND training run, worked out by hand: the one error
// is pattern 11 at step 3, learned by then for step 7.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> AndLog = {
    "Шаг=0  00=0 (0)",
    "Шаг=1  01=0 (0)",
    "Шаг=2  10=0 (0)",
    "Шаг=3  11=1 (0)",
    "Шаг=4  00=0 (0)",
    "Шаг=5  01=0 (0)",
    "Шаг=6  10=0 (0)",
    "Шаг=7  11=1 (1)",
    "Шаг=8  00=0 (0)",
    "Обученные веса:",
    "W[0,0]=0",
    "W[1,0]=0",
    "W[2,0]=0",
    "W[3,0]=1",
    "Ошибок = 1",
};
