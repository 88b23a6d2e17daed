// How long a second of waiting between the tries lasts: a second. It stands alone in the
// core library, so that the test build of the executable whose waits the tests set can
// link its own (tests/tools/secondlength.cpp) in its place.
#include "offline.h"

uint32_t secondLength() { return 1000; }
