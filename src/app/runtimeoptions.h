// The options the runtime's environment is created with, in an object of the app's own
// that the runtime reads them from.
#pragma once
#include <string>

// The options object: the language the runtime tells the service (Accept-Language) and
// uses in its own menus and dialogs, as a BCP 47 tag, and the runtime version the app
// is compatible with; empty for either gives the runtime nothing for it. Every other
// option is what the runtime assumes when it is given no options: no further browser
// arguments, no single sign-on with the system's account, and no answer to the later
// option interfaces, which leaves each at its default. One object for the process; a
// later call gives it new values.
void* runtimeOptions(const std::string& languageTag, const std::string& targetVersion);
