// Pictures pasted as TIFF data: pages of 1 to 4 samples of 1, 8 or 16 bits
// decode; samples, bit depths, strips and tiles of no picture are refused
// before libtiff reserves memory for them (a few hundred bytes would
// otherwise cost gigabytes).
#include <gtest/gtest.h>

#include <vector>

#include "platform/clipboard/TiffImage.h"
#include "platform/tests/TiffBytes.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(TiffDecode, PicturesDecodeAndPagesOfNoPictureAreRefused) {
  using tiffbytes::Page;
  const auto page = tiffbytes::PageOf;
  Page hugeTile = page(1, 1, 1, 8);
  hugeTile.tileWidth = hugeTile.tileLength = 65536;
  Page wideTile = page(16, 16, 1, 8);
  wideTile.tileWidth = 32;
  wideTile.tileLength = 16;
  Page manySamples = page(500, 500, 4061, 8);
  manySamples.compression = 8;  // Deflate
  struct Case {
    const char* what;
    Page page;
    bool decodes;
  } const cases[] = {
      {"grey", page(2, 2, 1, 8), true},
      {"bilevel", page(8, 2, 1, 1), true},
      {"16-bit RGB", page(2, 2, 3, 16), true},
      {"4061 samples a pixel", manySamples, false},
      {"five samples a pixel", page(2, 2, 5, 8), false},
      {"32-bit samples", page(2, 2, 1, 32), false},
      {"4-bit samples", page(2, 2, 1, 4), false},
      {"a tile of 65536 x 65536 over one pixel", hugeTile, false},
      {"a tile wider than its page", wideTile, false},
      {"more than 64 million pixels", page(65536, 1025, 1, 1), false},
  };
  const std::vector<uint8_t> samples(16 * 16 * 3 * 2, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = tiffbytes::Make({c.page}, samples);
    plat::Image* image = plat::DecodeTiff(bytes.data(), bytes.size());
    EXPECT_EQ(c.decodes, image != nullptr);
    if (image != nullptr) {
      EXPECT_EQ(int(c.page.width), image->width());
      image->release();
    }
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
