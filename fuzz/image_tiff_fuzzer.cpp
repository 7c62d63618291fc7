// Fuzzes the image library's TIFF reader: the bytes read as a set of pages
// from memory and again from a scratch file, and every page then made
// bilevel (grey pages through their optimal threshold) and turned by a small
// angle, as a scanned page is on its way to recognition.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/ImageLib.h"

namespace {

// Pages larger than this are read but not converted further: the point is
// the reader, and turning a huge page would only spend the run's time.
const int64_t kMostPixelsTurned = 1 << 22;

void usePages(const SETOFIMGSTRUCT* set) {
  if (!set) return;
  for (int i = 0; i < GetNbImages(set); ++i) {
    const IMGSTRUCT* page = GetImage(set, i);
    if (!page || !page->bitmapInfo) continue;
    if (int64_t(GetWidth(page)) * GetHeight(page) > kMostPixelsTurned) continue;
    IMGSTRUCT bilevel{};
    if (GetType(page) == IMG_GRAY) {
      if (GRAYToBINARY(&bilevel, page, (BYTE)OptimalThreshold(page)) != IMG_OK) continue;
    } else if (GetType(page) == IMG_BINARY) {
      if (CopyImgstruct(&bilevel, page) != IMG_OK) continue;
    } else {
      continue;
    }
    IMGSTRUCT turned{};
    if (Rotate(&turned, &bilevel, 1.3, 1) == IMG_OK) FreeImgstruct(&turned);
    FreeImgstruct(&bilevel);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  SETOFIMGSTRUCT* fromMemory = ReadSetofimgstruct(data, (uint32_t)size);
  usePages(fromMemory);
  FreeSetofimgstruct(fromMemory);

  static const std::string path = "/tmp/image-tiff-fuzz-" + std::to_string(::getpid()) + ".tif";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  SETOFIMGSTRUCT* fromFile = LoadMultipleImgComp(path.c_str(), nullptr);
  usePages(fromFile);
  FreeSetofimgstruct(fromFile);
  return 0;
}
