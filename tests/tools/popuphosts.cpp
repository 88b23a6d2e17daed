// The pop-up hosts of the executable the pop-up tests run: what a build configured with
// VELMORA_POPUP_HOSTS=accounts.velmora.example holds.
#include "settings.h"

const char popupHosts[] = "accounts.velmora.example";
