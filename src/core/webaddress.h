// Web addresses: which ones may leave the app (and how often), which stay in its window,
// and which open in a pop-up window of the app. No Windows header here, so that this
// unit also builds natively (sanitizers, fuzzing).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Whether a top-level navigation of the app's window to this address stays in it: an
// https address whose host is the home address's host or siteHost, either of them with
// its subdomains, or on the pop-up list. Anything else would show a stranger's page in
// a window with no address bar that saves passwords.
bool staysInApp(std::string_view address, std::string_view homeUrl, std::string_view siteHost,
                std::string_view popupList);

// Opens in the default browser that the app's window passes on: at most this many in any
// window of this many milliseconds, so that a page cannot open a storm of tabs.
inline constexpr size_t mostBrowserOpens = 3;
inline constexpr uint64_t browserOpenSpan = 10000;
// Whether an open asked for at `now` (milliseconds) may go ahead, given the moments of
// the opens that went ahead before it in `opened`, which keeps those of the last span
// and gains `now` when the answer is yes. One refused is not counted.
bool mayOpenInBrowser(std::vector<uint64_t>& opened, uint64_t now);
