#include "webaddress.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isLabel(std::string_view l) {
    if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-') return false;
    for (char c : l)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The domain itself or a name below it (one more label at least, before a dot).
bool isSubdomain(std::string_view host, std::string_view domain) {
    return !domain.empty() && host.size() > domain.size() + 1 && host[host.size() - domain.size() - 1] == '.' &&
           sameLetters(host.substr(host.size() - domain.size()), domain);
}

bool inDomain(std::string_view host, std::string_view domain) {
    return !domain.empty() && (sameLetters(host, domain) || isSubdomain(host, domain));
}

} // namespace

bool isWebAddress(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}

bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (size_t start = 0;;) {
        size_t dot = host.find('.', start);
        if (!isLabel(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

std::optional<std::string> httpsHost(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme)) return std::nullopt;
    std::string_view authority = address.substr(scheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    authority = authority.substr(0, authority.find(':'));
    if (authority.ends_with('.')) authority.remove_suffix(1);
    if (!isHostName(authority)) return std::nullopt;
    std::string host(authority);
    for (char& c : host) c = lower(c);
    return host;
}

bool hostListed(std::string_view host, std::string_view list) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (entry.starts_with("*.")) {
            if (isSubdomain(host, entry.substr(2))) return true;
        } else if (!entry.empty() && sameLetters(host, entry)) {
            return true;
        }
    }
    return false;
}

bool opensInPopup(std::string_view address, std::string_view list) {
    auto host = httpsHost(address);
    return host && hostListed(*host, list);
}

bool staysInApp(std::string_view address, std::string_view homeUrl, std::string_view siteHost,
                std::string_view popupList) {
    auto host = httpsHost(address);
    if (!host) return false;
    auto home = httpsHost(homeUrl);
    return (home && inDomain(*host, *home)) || inDomain(*host, siteHost) || hostListed(*host, popupList);
}

bool mayOpenInBrowser(std::vector<uint64_t>& opened, uint64_t now) {
    std::erase_if(opened, [&](uint64_t t) { return now - t >= browserOpenSpan; });
    if (opened.size() >= mostBrowserOpens) return false;
    opened.push_back(now);
    return true;
}
