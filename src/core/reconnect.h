// When the service cannot be reached: which failed navigations mean the network, and how
// long the app waits before it tries again. Windows-free, so that the rules also build
// natively.
#pragma once
#include <cstdint>

// The runtime's web error statuses that say the network failed: a name not resolved, a
// connection refused, reset or aborted, a time-out, a disconnected network, a server
// unreachable. Not a cancelled navigation, a certificate, an HTTP answer or a download.
bool isNetworkError(int32_t webErrorStatus);

// The waits between tries, in seconds: 5 after the first failure, then doubling, but
// never more than a minute.
inline constexpr uint32_t firstRetryWait = 5, longestRetryWait = 60;
// The wait after a failed try that followed a wait of `previous` seconds (0: the first
// failure).
uint32_t nextRetryWait(uint32_t previous);
