// Which new windows open in a pop-up of the app, against a reference of its own: an
// input "list\naddress". The host found is a host name of the address; a pop-up opens
// only for an https address whose host, letter case aside, is an exact entry of the list
// or lies below a "*." entry's domain, and for every such address.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    auto parts = pieces(input, '\n', 2);
    std::string_view list = parts[0], address = parts.size() > 1 ? parts[1] : std::string_view();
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
    return 0;
}
