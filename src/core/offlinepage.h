// The app's own page for when the service cannot be reached, made in memory and handed
// to the runtime as a string. No Windows header, so that it also builds natively.
#pragma once
#include <string>
#include <string_view>

#include "lang.h"

// What the page's button posts to the app through the runtime's page-to-host channel.
inline constexpr const char* retryMessage = "retry";

// The page's UTF-8 HTML in the language's texts and direction, naming the service by its
// host. It loads nothing: its one style and one script are inline, and its security
// policy allows nothing else. Every text is escaped, so none can add markup.
std::string offlinePage(const Lang& lang, std::string_view host);
