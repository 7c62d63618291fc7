// The TIFF pages the program takes from outside data (the clipboard, page
// images): 1 to 4 samples a pixel of 1, 8 or 16 bits, at most `maxPixels`
// pixels, and strips or tiles no larger than the page they cut. Anything
// else (thousands of samples a pixel, a tile of gigabytes over a page of a
// few pixels) would make libtiff's decoders allocate far beyond any picture
// before a pixel is seen; such a page is refused before it is read.
#pragma once

#include <cstdint>

// libtiff's handle, kept opaque here.
struct tiff;

namespace plat {

bool TiffPageIsUsable(struct tiff* tif, uint64_t maxPixels);

}  // namespace plat
