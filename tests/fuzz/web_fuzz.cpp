// Which new windows open in a pop-up of the app, and which navigations stay in its
// window, against a reference of its own: an input "list\naddress\nsite\nhome" (the last
// two may be missing). The host found is a host name of the address; a pop-up opens only
// for an https address whose host, letter case aside, is an exact entry of the list or
// lies below a "*." entry's domain, and for every such address. A navigation stays
// exactly when its https host is listed, or is the site's host or the home address's
// host or below either.
#include <algorithm>

#include "fuzz.h"
#include "webaddress.h"

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return out;
}

// The list's rule, spelt out anew: entries split at commas; "*.d" lists what ends in
// ".d" and has more before it; anything else lists itself.
bool listedReference(const std::string& host, std::string_view list) {
    for (std::string_view entry : pieces(list, ',', SIZE_MAX)) {
        std::string e = lowered(entry);
        if (e.size() > 2 && e.compare(0, 2, "*.") == 0) {
            std::string tail = e.substr(1);
            if (host.size() > tail.size() && host.compare(host.size() - tail.size(), tail.size(), tail) == 0) return true;
        } else if (!e.empty() && e == host) {
            return true;
        }
    }
    return false;
}

// The domain itself, or what ends in "." and the domain and has more before it.
bool inDomainReference(const std::string& host, std::string_view domain) {
    std::string d = lowered(domain), tail = "." + d;
    return !d.empty() && (host == d || (host.size() > tail.size() &&
                                        host.compare(host.size() - tail.size(), tail.size(), tail) == 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    auto parts = pieces(input, '\n', 4);
    auto part = [&](size_t i) { return parts.size() > i ? parts[i] : std::string_view(); };
    std::string_view list = part(0), address = part(1), site = part(2), home = part(3);
    auto host = httpsHost(address);
    if (host) {
        require(address.starts_with("https://"), "a host comes only from an https address", address);
        require(isHostName(*host), "the host found is a host name", address, *host);
        require(lowered(*host) == *host, "the host is in lower case", address, *host);
        require(lowered(address).find(*host) != std::string::npos, "the host is part of the address", address, *host);
    }
    bool popup = opensInPopup(address, list);
    require(popup == (host && listedReference(*host, list)), "a pop-up exactly for a listed host", input);
    require(!popup || isWebAddress(address), "a pop-up only for a web address", input);

    bool stays = staysInApp(address, home, site, list);
    auto homeHost = httpsHost(home);
    bool reference = host && (listedReference(*host, list) || inDomainReference(*host, site) ||
                              (homeHost && inDomainReference(*host, *homeHost)));
    require(stays == reference, "a navigation stays exactly on the service's hosts and the listed ones", input);
    require(!stays || address.starts_with("https://"), "only https stays", input);
    require(!popup || stays, "a pop-up's host stays in the window too", input);
    return 0;
}
