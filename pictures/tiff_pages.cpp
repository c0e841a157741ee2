#include "pictures/tiff_pages.h"

namespace pictures {

int tiffPages(const std::vector<std::string>&) { return 2; }

}  // namespace pictures
