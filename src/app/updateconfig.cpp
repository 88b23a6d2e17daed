// The update settings the executable was configured with (VELMORA_UPDATE_URL; the keys
// are generated from VELMORA_UPDATE_KEY).
#include "updateconfig.h"

#include "updateurl.h"

UpdateConfig updateConfig() { return {updateUrl, 1000}; }
