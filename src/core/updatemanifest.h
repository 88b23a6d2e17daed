// The update manifest the service publishes: its lines, its rules, and the bytes its
// signature covers. No Windows header here, so that this unit also builds natively
// (sanitizers, fuzzing); the signature itself is checked by the caller (BCrypt).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The whole manifest, and each of its lines without the line feed, at most.
inline constexpr size_t manifestLimit = 4096, manifestLineLimit = 512;
// The largest download a manifest may announce.
inline constexpr uint64_t updateSizeLimit = 64ull << 20;

struct UpdateManifest {
    std::string version, url;
    uint64_t size = 0;
    std::array<uint8_t, 32> sha256{};
    // Every byte before the signature line (its line feed included): what was signed.
    std::string_view signedBytes;
    // ECDSA P-256 over SHA-256 of signedBytes: r then s, 32 bytes each, big-endian.
    std::array<uint8_t, 64> signature{};
};

// Where the updater may fetch from: an https address with a host name, or plain http to
// the loopback only (127.0.0.1, [::1], localhost, with a port if given), for tests. No
// white space, control character, quote, backslash or user name anywhere.
bool updateAddressAllowed(std::string_view url);
// Numbers separated by dots, as VELMORA_VERSION is: "1.4", "2.10.3".
bool isVersionText(std::string_view v);
// Exactly 2 * out.size() hex digits of either case into out; false for anything else.
bool readHex(std::string_view hex, uint8_t* out, size_t n);
// The manifest in text (the bytes as fetched), for a build whose home address is
// `home`: nothing unless it keeps every rule (see README, Updates). The result's
// signedBytes points into text.
std::optional<UpdateManifest> parseManifest(std::string_view text, std::string_view home);
