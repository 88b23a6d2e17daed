#include "reconnect.h"

namespace {

// COREWEBVIEW2_WEB_ERROR_STATUS, as the runtime's public declaration numbers it.
enum : int32_t {
    serverUnreachable = 6,
    timeout = 7,
    connectionAborted = 9,
    connectionReset = 10,
    disconnected = 11,
    cannotConnect = 12,
    hostNameNotResolved = 13,
};

} // namespace

bool isNetworkError(int32_t status) {
    switch (status) {
    case serverUnreachable: case timeout: case connectionAborted: case connectionReset: case disconnected:
    case cannotConnect: case hostNameNotResolved:
        return true;
    default:
        return false;
    }
}

uint32_t nextRetryWait(uint32_t previous) {
    if (previous < firstRetryWait) return firstRetryWait;
    return previous >= longestRetryWait / 2 ? longestRetryWait : previous * 2;
}
