// A small generator of TIFF files for tests: classic little-endian TIFF,
// one directory a page, each page's tags written as given (whatever values
// they hold) over one shared block of sample bytes. It stands on the
// standard library only, so that the tests of any module can use it.
#pragma once

#include <cstdint>
#include <vector>

namespace tiffbytes {

struct Page {
  uint32_t width = 1, height = 1;
  uint16_t samples = 1, bits = 8;
  uint16_t compression = 1;  // none
  uint16_t photometric = 1;  // min-is-black
  uint32_t rowsPerStrip = 0;  // 0: the page's height
  uint32_t tileWidth = 0, tileLength = 0;  // both set: one tile
};

// A page of the given size and samples, grey for one or two samples and
// RGB for more.
inline Page PageOf(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits) {
  Page p;
  p.width = width;
  p.height = height;
  p.samples = samples;
  p.bits = bits;
  p.photometric = samples >= 3 ? 2 : 1;
  return p;
}

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The file: header, the sample bytes, then the directories in page order.
inline std::vector<uint8_t> Make(const std::vector<Page>& pages, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {'I', 'I', 42, 0};
  const uint32_t dataAt = 8;
  uint32_t ifdAt = uint32_t(dataAt + data.size() + (data.size() & 1));
  Put32(out, ifdAt);
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
  for (size_t p = 0; p < pages.size(); ++p) {
    const Page& page = pages[p];
    const bool tiled = page.tileWidth != 0 && page.tileLength != 0;
    struct Entry {
      uint16_t tag, type;
      uint32_t value;
    };
    std::vector<Entry> entries = {
        {256, 4, page.width},
        {257, 4, page.height},
        {258, 3, page.bits},
        {259, 3, page.compression},
        {262, 3, page.photometric},
    };
    if (!tiled) entries.push_back({273, 4, dataAt});
    entries.push_back({277, 3, page.samples});
    if (!tiled) {
      entries.push_back({278, 4, page.rowsPerStrip != 0 ? page.rowsPerStrip : page.height});
      entries.push_back({279, 4, uint32_t(data.size())});
    } else {
      entries.push_back({322, 4, page.tileWidth});
      entries.push_back({323, 4, page.tileLength});
      entries.push_back({324, 4, dataAt});
      entries.push_back({325, 4, uint32_t(data.size())});
    }
    Put16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
      Put16(out, e.tag);
      Put16(out, e.type);
      Put32(out, 1);
      if (e.type == 3) {
        Put16(out, e.value);
        Put16(out, 0);
      } else {
        Put32(out, e.value);
      }
    }
    const uint32_t next = p + 1 < pages.size() ? uint32_t(out.size() + 4) : 0;
    Put32(out, next);
  }
  return out;
}

}  // namespace tiffbytes
