#pragma once

#include <string>
#include <vector>

namespace pictures {

// `gif-pack <input> <output>`. Not built yet: exits 2.
int gifPack(const std::vector<std::string>& args);

}  // namespace pictures
