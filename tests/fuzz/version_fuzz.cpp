// Version folder names: versionKey against a plain reference (a piece is a number when it
// is an optional sign and digits only, read by strtoll, which stops at the 64-bit
// limits), and versionNewer a strict total order that agrees with comparing the keys as
// sequences, larger first.
#include <cerrno>

#include "fuzz.h"
#include "numbers.h"

namespace {

using Key = std::vector<int64_t>;

Key referenceKey(std::string_view name) {
    Key key;
    for (std::string_view piece : pieces(name, '.', SIZE_MAX)) {
        std::string_view digits = piece;
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
        bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        key.push_back(number ? strtoll(std::string(piece).c_str(), nullptr, 10) : 0);
    }
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> names = pieces(asText(data, size), '\n', 8);
    std::vector<Key> keys;
    for (std::string_view name : names) {
        keys.push_back(versionKey(name));
        require(keys.back() == referenceKey(name), "versionKey reads the pieces as the reference does", name);
    }
    for (size_t i = 0; i < keys.size(); i++) {
        for (size_t k = 0; k < keys.size(); k++) {
            const Key &a = keys[i], &b = keys[k];
            bool ab = versionNewer(a, b), ba = versionNewer(b, a);
            require(ab == (b < a), "versionNewer agrees with comparing keys as sequences, larger first", names[i],
                    names[k]);
            require(int(ab) + int(ba) + int(a == b) == 1, "exactly one of: newer, older, equal key", names[i], names[k]);
            for (size_t m = 0; m < keys.size(); m++)
                if (ab && versionNewer(b, keys[m]))
                    require(versionNewer(a, keys[m]), "versionNewer is transitive", names[i], names[m]);
        }
    }
    return 0;
}
