// Pictures as TIFF data, for the clipboard: an image written as one RGBA
// page (8 bits a sample, associated alpha, LZW), and the first page of TIFF
// data of any kind libtiff reads turned back into an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"

namespace plat {

bool EncodeTiff(const Image* image, std::vector<uint8_t>& out);
// A new image (reference to release), or null when the data is no picture.
Image* DecodeTiff(const uint8_t* data, size_t size);

}  // namespace plat
