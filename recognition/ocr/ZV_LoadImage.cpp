/*
 * Reads image files in two independent ways: through the imaging library for files of several
 * pages, and with a small parser for binary PBM. Both hand the caller new images to release, and
 * neither leaves partial results behind on failure.
 */
#include "recognition/ocr/ZV_LoadImage.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/foundation/CFile.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"

int ZV_LoadImage(const char* path, int& count, IMGSTRUCT** images) {
  count = 0;
  if (!path || !images) return 0;
  {
    // The inner scope ends the probe's life before the library opens the same file.
    CFile probe;
    if (!probe.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return 0;
  }
  SETOFIMGSTRUCT* set = LoadMultipleImg(path, FALSE);
  if (!set) return 0;
  int n = std::min(GetNbImages(set), ZV_MAX_IMAGES);
  int ok = 1;
  for (int i = 0; i < n; ++i) {
    IMGSTRUCT* page = GetImage(set, i);
    int w = 0, h = 0;
    if (page) GetImgSize(page, &w, &h);
    // The pages are copied because the set they come from is freed below.
    IMGSTRUCT* copy = page ? ExtractImgArea(page, 0, 0, w, h) : nullptr;
    if (!copy) {
      // Slot i was not written, so only the slots before it are undone.
      for (int j = 0; j < i; ++j) {
        FreeImg(images[j]);
        images[j] = nullptr;
      }
      ok = 0;
      break;
    }
    images[i] = copy;
  }
  FreeMultipleImg(set);
  if (ok) count = n;
  return ok;
}

CImage* ZV_LoadPbm(const char* path) {
  if (!path) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  long w = 0, h = 0;
  in >> magic >> w >> h;
  // Skips the single whitespace byte after the height; the pixel data starts right behind it.
  in.get();
  if (!in || magic != "P4" || w <= 0 || h <= 0 || w > 100000 || h > 100000) return nullptr;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rows are padded to whole bytes: a width of 10 takes 2.
  long row = (w + 7) / 8;
  if (static_cast<long>(data.size()) < row * h) return nullptr;
  CImage* img = new CImage(static_cast<int>(w), static_cast<int>(h));
  img->Erase(0);
  // The leftmost pixel is the high bit: x = 9 is bit 6 of the row's second byte.
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      if ((data[y * row + x / 8] >> (7 - x % 8)) & 1) img->SetAtXY(static_cast<int>(x), static_cast<int>(y), 1);
  return img;
}
