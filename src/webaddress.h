// Web addresses: which ones may leave the app. No Windows header here, so that this unit
// also builds natively (sanitizers, fuzzing).
#pragma once
#include <string_view>

// Only these addresses may leave the app for the default browser: exactly "http://"
// or "https://" at the start, in lower case.
bool isWebAddress(std::string_view address);
