#include "platform/clipboard/TiffPageCheck.h"

#include <tiffio.h>

namespace plat {

bool TiffPageIsUsable(TIFF* tif, uint64_t maxPixels) {
  if (tif == nullptr) return false;
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) return false;
  if (width == 0 || height == 0 || uint64_t(width) * height > maxPixels) return false;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples < 1 || samples > 4 || (bits != 1 && bits != 8 && bits != 16)) return false;
  // The decoded bytes of the whole page, as stored.
  const uint64_t page = (uint64_t(width) * samples * bits + 7) / 8 * height;
  if (TIFFIsTiled(tif)) {
    // Tiles are multiples of 16 pixels a side: none is wider or longer than
    // the page rounded up to that.
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    auto rounded = [](uint32_t n) { return (uint64_t(n) + 15) / 16 * 16; };
    return tileWidth > 0 && tileLength > 0 && tileWidth <= rounded(width) && tileLength <= rounded(height) &&
           TIFFTileSize64(tif) > 0;
  }
  const uint64_t strip = TIFFStripSize64(tif);
  return strip > 0 && strip <= page;
}

}  // namespace plat
