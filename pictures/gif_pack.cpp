#include "pictures/gif_pack.h"

namespace pictures {

int gifPack(const std::vector<std::string>&) { return 2; }

}  // namespace pictures
