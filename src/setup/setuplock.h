// One Velmora installer at a time in a user's session: two would write the same folder,
// shortcuts and entry at once.
#pragma once

// True when this process now holds the lock, until it ends; false when another
// installer (interactive or silent) holds it.
bool claimSetup();
// True while some installer holds the lock.
bool setupRunning();
// Brings the running installer's window (its wizard, or its language chooser) to the
// front, restored if minimised. A silent one has none: then nothing happens.
void bringSetupForward();
