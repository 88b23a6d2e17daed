// The four-page setup wizard.
#pragma once

void runWizard();
