/*
 * Converts the page's 1-bit bitmap and its grey image into new 8-bit library images, and clones
 * bitmaps byte for byte. The bitmap functions expect one contiguous block: header, two colour
 * entries of four bytes each, then the pixel rows. HeaderBytes and RowBytes supply the offsets for
 * both conversion and cloning, so these agree on the layout.
 */
#include "recognition/recognizers/RecogImg.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int HeaderBytes(const BITMAPINFO* b) { return uint16_t(b->bmiHeader.biSize); }
// Rounds up to whole 32-bit words: 33 pixels take 8 bytes.
int RowBytes(const BITMAPINFO* b) { return int(((b->bmiHeader.biWidth + 31) / 32) * 4); }

// The eight samples of every bitmap byte, leftmost pixel first: a set bit
// is paper (255), a clear bit ink (0).
struct ByteSamples {
  unsigned char samples[256][8];
  ByteSamples() {
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 8; ++k) samples[b][k] = (b & (0x80 >> k)) ? 255 : 0;
  }
};
const ByteSamples kByteSamples;

}  // namespace

std::unique_ptr<varnok::Image> RecogImg::toVarnokImage() const { return convertImgToVarnokImage(grey); }

std::unique_ptr<varnok::Image> RecogImg::bwToVarnokImage() const { return toVarnokImage(bitmap); }

std::unique_ptr<varnok::Image> RecogImg::toVarnokImage(const BITMAPINFO* bitmap) {
  if (!bitmap) return nullptr;
  const int width = int16_t(bitmap->bmiHeader.biWidth);
  const int height = int16_t(bitmap->bmiHeader.biHeight);
  // A negative height, which marks a bitmap stored top row first, is turned away here, as the loop
  // below reads bottom row first.
  if (width <= 0 || height <= 0) return nullptr;
  const int stride = uint16_t(RowBytes(bitmap));
  auto image = std::make_unique<varnok::Image>(width, height, varnok::Image::Grayscale8);
  const unsigned char* bits = reinterpret_cast<const unsigned char*>(bitmap) + HeaderBytes(bitmap) + 8;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bits + size_t(height - 1 - y) * stride;
    unsigned char* out = image->data(0, y, 0);
    // Whole bytes eight samples at a time, then the last pixels one by one.
    int x = 0;
    // At a width of 20 two table copies fill 16 pixels and the loop below the last 4, so nothing
    // is written past the width.
    for (; x + 8 <= width; x += 8) std::memcpy(out + x, kByteSamples.samples[row[x >> 3]], 8);
    for (; x < width; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
  }
  return image;
}

size_t RecogImg::bitmapBytes(const BITMAPINFO* bitmap) {
  size_t pixels = bitmap->bmiHeader.biSizeImage;
  // The absolute height lets a top-down bitmap be measured and cloned too.
  if (pixels == 0) pixels = size_t(RowBytes(bitmap)) * size_t(std::abs(bitmap->bmiHeader.biHeight));
  return size_t(HeaderBytes(bitmap)) + 8 + pixels;
}

std::shared_ptr<char[]> RecogImg::cloneBitmap(const BITMAPINFO* bitmap) {
  if (!bitmap) return nullptr;
  const size_t n = bitmapBytes(bitmap);
  std::shared_ptr<char[]> clone(new char[n]);
  std::memcpy(clone.get(), bitmap, n);
  return clone;
}

std::unique_ptr<varnok::Image> convertImgToVarnokImage(const IMGSTRUCT* image) {
  if (!image) return nullptr;
  int width = 0, height = 0;
  GetImgSize(image, &width, &height);
  if (width <= 0 || height <= 0) return nullptr;
  auto out = std::make_unique<varnok::Image>(width, height, varnok::Image::Grayscale8);
  // Copies only the pixels of each row, so the two images may pad their rows differently.
  for (int y = 0; y < height; ++y) std::memcpy(out->data(0, y, 0), GetImgLine(image, y), size_t(width));
  return out;
}
