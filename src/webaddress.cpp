#include "webaddress.h"

bool isWebAddress(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://");
}
