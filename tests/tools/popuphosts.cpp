// The pop-up hosts of the executable the pop-up tests run: what a build configured with
// VELMORA_POPUP_HOSTS=accounts.velmora.example,*.id.example holds (the second lies outside
// the service's domain, where only the list keeps a page in the app's window).
#include "settings.h"

const char popupHosts[] = "accounts.velmora.example,*.id.example";
