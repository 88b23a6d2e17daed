// When the service cannot be reached: the app's own page in the main view, in the
// installed language, and the tries that bring the service back by themselves.
#pragma once
#include <cstdint>

// How long a second of waiting between tries lasts, in milliseconds: 1000 in the release
// (src/app/secondlength.cpp); the test build the offline tests run links one that they set.
uint32_t secondLength();
// Takes that length for the waits of this run.
void initReconnect();
// The main view's navigation completed (its event arguments). A network failure shows
// the app's own page and tries the address again after 5 s, then after waits that
// double up to a minute; the first navigation that ends otherwise after that (the
// service answered) ends the tries. The own page's own completion changes nothing.
void mainViewNavigated(void* args);
// A navigation of the main view is starting: true when it is the own page the app has
// just handed the view, whatever address the runtime gives it (about:blank, a data:
// address). Each page handed over answers for the first navigation after it; the app's
// own next try answers for none left over.
bool ownPageStarting();
// Loads the main view's page again (its renderer ended or hung): the own page, while it
// stands in for the service, is handed over anew, since its reload would be a navigation
// the rule refuses.
void reloadMainView();
// Handler: a page posted a message; the own page's button asks for a try at once.
intptr_t webMessageReceived(void* self, void* sender, void* args);
// The user brought the window to the front: a try at once, while the service cannot be
// reached.
void appActivated();
// The main view is gone (its runtime is started again): no try is waiting any more.
void forgetConnection();
