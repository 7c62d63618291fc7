// Helpers of the image library's tests: owned records and sets, pixel access,
// netpbm reference files, temporary folders and file bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/ImageLib.h"

namespace imgtest {

inline std::string DataPath(const std::string& name) { return std::string(ORKENNA_TEST_DATA) + "/" + name; }
inline std::string SharedTiffPath(const std::string& name) {
  return std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/" + name;
}

// A record that frees its pixel block.
struct OwnedImg {
  IMGSTRUCT img{};
  OwnedImg() = default;
  OwnedImg(const OwnedImg&) = delete;
  OwnedImg& operator=(const OwnedImg&) = delete;
  ~OwnedImg() { FreeImgstruct(&img); }
  IMGSTRUCT* get() { return &img; }
  void reset() {
    FreeImgstruct(&img);
    img = IMGSTRUCT{};
  }
};

// A heap record or set freed at the end of the scope.
struct HeapImg {
  IMGSTRUCT* p = nullptr;
  explicit HeapImg(IMGSTRUCT* q) : p(q) {}
  ~HeapImg() { FreeImg(p); }
  IMGSTRUCT* operator->() { return p; }
  IMGSTRUCT* get() { return p; }
};

struct OwnedSet {
  SETOFIMGSTRUCT* p = nullptr;
  explicit OwnedSet(SETOFIMGSTRUCT* q) : p(q) {}
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  ~OwnedSet() { FreeSetofimgstruct(p); }
  SETOFIMGSTRUCT* get() { return p; }
  IMGSTRUCT* operator[](int i) { return GetImage(p, i); }
};

struct OwnedBuffer {
  BYTE* p = nullptr;
  explicit OwnedBuffer(BYTE* q) : p(q) {}
  ~OwnedBuffer() { FreeTIFFBuffer(p); }
};

// Pixel of a type-0 (1 = black) or 8-bit image.
inline int Px(const IMGSTRUCT* img, int x, int y) {
  const BYTE* row = GetLine(img, y);
  if (GetBitCount(img) == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return row[x];
}

inline void SetPx(IMGSTRUCT* img, int x, int y, int v) {
  BYTE* row = GetLine(img, y);
  if (GetBitCount(img) == 1) {
    if (v) row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
    else row[x >> 3] &= (BYTE)~(0x80 >> (x & 7));
  } else {
    row[x] = (BYTE)v;
  }
}

// A new image of the type filled with the byte value (rows only; for a
// type-0 image 0 is white).
inline void MakeImg(IMGSTRUCT* img, int type, int width, int height, BYTE fill = 0) {
  ASSERT_EQ(AllocImgstruct(img, height, width, type), 0);
  std::memset(img->bits, fill, GetImgBitmapSize(img));
}

// Pixel-by-pixel equality of two images of 1 or 8 bits (or of their bytes
// for deeper ones), with the position of the first difference.
inline ::testing::AssertionResult SamePixels(const IMGSTRUCT* a, const IMGSTRUCT* b) {
  if (GetWidth(a) != GetWidth(b) || GetHeight(a) != GetHeight(b) || GetBitCount(a) != GetBitCount(b))
    return ::testing::AssertionFailure() << "size or depth differs: " << GetWidth(a) << "x" << GetHeight(a) << "x"
                                         << GetBitCount(a) << " vs " << GetWidth(b) << "x" << GetHeight(b) << "x"
                                         << GetBitCount(b);
  int w = GetWidth(a), h = GetHeight(a), bpp = GetBitCount(a);
  for (int y = 0; y < h; ++y) {
    if (bpp == 1 || bpp == 8) {
      for (int x = 0; x < w; ++x)
        if (Px(a, x, y) != Px(b, x, y))
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") " << Px(a, x, y) << " vs "
                                               << Px(b, x, y);
    } else {
      size_t n = ((size_t)w * bpp + 7) / 8;
      if (std::memcmp(GetLine(a, y), GetLine(b, y), n) != 0)
        return ::testing::AssertionFailure() << "row " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

inline std::vector<BYTE> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// A raw netpbm file (P4 bitmap, 1 = black; P5 grey map, 8 bits) as an image.
inline void ReadNetpbm(const std::string& path, IMGSTRUCT* img) {
  std::vector<BYTE> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 3u) << path;
  size_t pos = 0;
  auto token = [&]() {
    std::string t;
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (isspace(bytes[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    while (pos < bytes.size() && !isspace(bytes[pos])) t += (char)bytes[pos++];
    return t;
  };
  std::string magic = token();
  int w = std::stoi(token()), h = std::stoi(token());
  bool grey = magic == "P5";
  ASSERT_TRUE(grey || magic == "P4") << path;
  if (grey) token();  // maximum value
  ++pos;              // the single white space before the raster
  ASSERT_EQ(AllocImgstruct(img, h, w, grey ? IMG_GRAY : IMG_BINARY), 0);
  size_t rowBytes = grey ? (size_t)w : (size_t)(w + 7) / 8;
  ASSERT_LE(pos + rowBytes * h, bytes.size()) << path;
  for (int y = 0; y < h; ++y) std::memcpy(GetLine(img, y), &bytes[pos + rowBytes * y], rowBytes);
}

// A temporary folder removed with its files at the end of the scope.
struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = ::testing::TempDir() + "orkenna-imaging-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    path = mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
  }
  ~TempDir() {
    if (path.empty()) return;
    for (const std::string& f : files) unlink(f.c_str());
    rmdir(path.c_str());
  }
  std::string File(const std::string& name) {
    std::string f = path + "/" + name;
    files.push_back(f);
    return f;
  }
  std::vector<std::string> files;
};

// Collects the warnings of the image library for the lifetime of the object.
struct WarningLog {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Handler(const char* module, const char* fmt, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    Lines().push_back(std::string(module ? module : "") + ": " + text);
  }
  IMGWARNINGHANDLER previous;
  explicit WarningLog(int level = 3) : previous(SetWarningHandler(Handler)) {
    Lines().clear();
    VerboseMode(level);
  }
  ~WarningLog() {
    SetWarningHandler(previous);
    VerboseMode(1);
    Lines().clear();
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace imgtest
