#include "wizard.h"

void runWizard() {}
