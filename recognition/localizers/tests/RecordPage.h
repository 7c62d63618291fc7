// A drawing handed to the stage sequence as the page record's 1-bit page
// block (a bitmap header, then rows bottom-up with paper as 1-bits).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/symbols/tests/DrawnPage.h"

// The page block of a drawing.
struct PageRecordBitmap {
  std::vector<BYTE> block;
  explicit PageRecordBitmap(const InkPage& page) {
    const size_t rowBytes = size_t((page.w + 31) / 32 * 4);
    block.assign(48 + rowBytes * size_t(page.h), 0);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    hdr->biSize = 40;
    hdr->biWidth = page.w;
    hdr->biHeight = page.h;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
    for (size_t i = 0; i < page.bits.size(); ++i) block[48 + i] = BYTE(~page.bits[i]);
  }
  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
};

// A 2000 x 1000 drawing and, once finished, its page image in the page
// record.
struct RecordPage {
  static constexpr int kW = 2000, kH = 1000;
  InkPage ink{kW, kH};
  std::unique_ptr<PageRecordBitmap> bitmap;
  IMGSTRUCT img{};
  RECOGNIZED_PAGE_INFO info;
  void Finish() {
    bitmap = std::make_unique<PageRecordBitmap>(ink);
    img.bitmapInfo = reinterpret_cast<BITMAPINFO*>(bitmap->block.data());
    img.bits = bitmap->block.data() + 48;
    img.rowSize = (kW + 31) / 32 * 4;
    img.topLine = img.bits + size_t(kH - 1) * size_t(img.rowSize);
    info.pageImage = &img;
  }
  // Ink at (x, y) of the page image now (y from the top).
  bool InkAt(int x, int y) const {
    return !(img.topLine[-ptrdiff_t(y) * img.rowSize + (x >> 3)] & (0x80 >> (x & 7)));
  }
};
