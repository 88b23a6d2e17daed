// The second of the waits between tries in the executable the offline tests run: the
// milliseconds in VELMORA_TEST_SECOND_MS (1 to 60000), so that a test sees a whole series
// of tries in moments or none but those it asks for; a second without it.
#include "numbers.h"
#include "offline.h"
#include "win.h"

uint32_t secondLength() {
    auto ms = parseInt(envVar("VELMORA_TEST_SECOND_MS"));
    return ms && *ms >= 1 && *ms <= 60000 ? static_cast<uint32_t>(*ms) : 1000;
}
