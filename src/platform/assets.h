// Files built into the executable, looked up by their names under assets/: the header
// logos as packed data, and the icon file made from the icon group resource (so a
// program that asks for it must carry that resource).
#pragma once
#include <optional>
#include <string_view>

std::optional<std::string_view> builtinFile(std::string_view name);
