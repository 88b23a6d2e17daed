// The installer's languages in the chooser's order, as the tests pick them by index.
#pragma once
#include "lang.h"

// 0 Sorani, 1 Badini, 2 Kurmanji.
inline const char* const langCodes[3] = {"ckb", "bad", "kmr"};
inline const Lang& langAt(int index) { return *findLang(langCodes[index]); }
