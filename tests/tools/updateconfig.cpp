// The update settings of the executable the update tests run (build/tests/updates): the
// loopback server's address, which each test's server has on a port of its own, from
// VELMORA_TEST_UPDATE_URL, and the update's waits shortened by
// VELMORA_TEST_UPDATE_SECOND_MS, the milliseconds a second of them lasts. Linked only into
// that build, so that the release executable reads no such variable; its keys are
// generated from tests/tools/updatekeys/both.pem.
#include "updateconfig.h"

#include "numbers.h"
#include "win.h"

UpdateConfig updateConfig() {
    UpdateConfig c{envVar("VELMORA_TEST_UPDATE_URL"), 1000};
    auto ms = parseInt(envVar("VELMORA_TEST_UPDATE_SECOND_MS"));
    if (ms && *ms >= 1 && *ms <= 1000) c.secondMs = uint32_t(*ms);
    return c;
}
