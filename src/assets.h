// Files built into the executable as data (the icon file and the header logos),
// looked up by their names under assets/.
#pragma once
#include <optional>
#include <string_view>

std::optional<std::string_view> builtinFile(std::string_view name);
