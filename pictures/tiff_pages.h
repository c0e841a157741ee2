#pragma once

#include <string>
#include <vector>

namespace pictures {

// `tiff-pages <output> -- <ffmpeg command>`. Not built yet: exits 2.
int tiffPages(const std::vector<std::string>& args);

}  // namespace pictures
