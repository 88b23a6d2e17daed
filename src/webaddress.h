// Web addresses: which ones may leave the app, and which open in a pop-up window of the
// app. No Windows header here, so that this unit also builds natively (sanitizers,
// fuzzing).
#pragma once
#include <optional>
#include <string>
#include <string_view>

// Only these addresses may leave the app for the default browser: exactly "http://"
// or "https://" at the start, in lower case.
bool isWebAddress(std::string_view address);

// A host name: dot-separated labels of ASCII letters, digits and hyphens, none empty,
// none longer than 63 or beginning or ending with a hyphen, 253 characters at most.
bool isHostName(std::string_view host);
// The host of an address that begins exactly with "https://", in lower case: what stands
// before the first "/", "?", "#" or "\" (which a browser reads as "/"), after the last
// "@" (a user name and password are not the host) and before a port, with one final dot
// dropped. Nothing when the address is not https or that is not a host name (an address
// in brackets, say).
std::optional<std::string> httpsHost(std::string_view address);
// Whether the host is on the list: entries separated by commas, each a host name that
// must be the host exactly, or "*." and a domain whose subdomains (not the domain
// itself) are meant; letter case does not count. An empty list holds nothing.
bool hostListed(std::string_view host, std::string_view list);
// Whether a page's request for a new window at this address opens in a pop-up window of
// the app: an https address whose host is on the list.
bool opensInPopup(std::string_view address, std::string_view list);
