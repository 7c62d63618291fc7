#include "recognition/ocr/ZV_LoadImage.h"

#include <algorithm>

#include "framework/foundation/CFile.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"

int ZV_LoadImage(const char* path, int& count, IMGSTRUCT** images) {
  count = 0;
  if (!path || !images) return 0;
  {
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
    IMGSTRUCT* copy = page ? ExtractImgArea(page, 0, 0, w, h) : nullptr;
    if (!copy) {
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
