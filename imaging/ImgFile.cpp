/*
 * Loads pages from BMP or TIFF files and saves them in the format that a compression code selects.
 * The set loaders try BMP first and open the path as TIFF only when that yields nothing. LoadImg
 * reads through LoadTIFF alone and delivers a bilevel page.
 */
#include "imaging/ImgFile.h"

#include "imaging/CBmpMgr.h"
#include "imaging/ImgConvert.h"
#include "imaging/TIFFHANDLE.h"

SETOFIMGSTRUCT* LoadSetofimgstructComp(const char* path, WORD* compression) {
  SETOFIMGSTRUCT* set = LoadBmpImage(path, compression);
  if (set) return set;
  TIFFHANDLE* h = OpenTIFFFileRead(path);
  if (!h) return nullptr;
  TIFFGetCompression(h, compression);
  set = GetSetofimgstruct(h);
  // The handle is closed whether or not the pages could be read; a null set then goes back to the
  // caller.
  CloseTIFF(h);
  return set;
}

SETOFIMGSTRUCT* LoadSetofimgstructCompBW(const char* path, WORD* compression, BOOL ask) {
  SETOFIMGSTRUCT* set = LoadBmpImageBW(path, compression);
  if (set) return set;
  TIFFHANDLE* h = OpenTIFFFileRead(path);
  if (!h) return nullptr;
  TIFFGetCompression(h, compression);
  set = GetSetofimgstructBW(h, ask);
  CloseTIFF(h);
  return set;
}

SETOFIMGSTRUCT* LoadMultipleImgComp(const char* path, WORD* compression) {
  return LoadSetofimgstructComp(path, compression);
}

SETOFIMGSTRUCT* LoadMultipleImgCompBW(const char* path, BOOL ask, WORD* compression) {
  return LoadSetofimgstructCompBW(path, compression, ask);
}

SETOFIMGSTRUCT* LoadMultipleImg(const char* path, BOOL ask) { return LoadSetofimgstructBW(path, ask); }

// A bilevel page is taken as it is, a grey one is cut at its own optimal threshold, and any other
// type gives null.
IMGSTRUCT* LoadImg(const char* path) {
  IMGSTRUCT page{};
  if (LoadTIFF(path, &page) != IMG_OK) return nullptr;
  IMGSTRUCT bw{};
  int type = GetType(&page);
  if (type == IMG_BINARY) {
    // bw takes over the pixels of page here, so page must not be freed on this branch; the other
    // one frees it after conversion.
    bw = page;
  } else {
    int r = type == IMG_GRAY ? GRAYToBINARY(&bw, &page, (BYTE)OptimalThreshold(&page)) : IMG_ERR_UNSUPPORTED;
    FreeImgstruct(&page);
    if (r != IMG_OK) return nullptr;
  }
  IMGSTRUCT* img = CreateImg();
  if (!img) {
    FreeImgstruct(&bw);
    return nullptr;
  }
  *img = bw;
  img->userWord = 0;
  img->originX = img->originY = img->angle = 0;
  return img;
}

// Two numberings are accepted for the same writers: 4 and 262184 both lead to G4. An unlisted code
// is refused without writing a file.
int SaveMultipleImg(const char* path, const SETOFIMGSTRUCT* set, int compression) {
  SetTIFFComment(IMG_SOFTWARE_NAME);
  switch (compression) {
    case 1:
    case 40: return SaveSetofimgstructNONE(path, set);
    case 4:
    case 262184: return SaveSetofimgstructG4(path, set);
    case 5:
    case 524328: return SaveSetofimgstructLZW(path, set);
    case 32773:
    case 65576: return SaveSetofimgstructPACKBITS(path, set);
    case BMP_UNCOMPRESSED: return SaveSetofimgstructBMPUNCOMPRESSED(path, set);
    default: return IMG_ERR_UNSUPPORTED;
  }
}

int SaveMultipleImgArray(const char* path, const IMGSTRUCT* images, int count, int compression) {
  if (!path || !images) return IMG_ERR_UNSUPPORTED;
  SETOFIMGSTRUCT* set = AllocSetofimgstruct();
  if (!set) return IMG_ERR_MEMORY;
  for (int i = 0; i < count; ++i) {
    // The set gets copies, so freeing it leaves the caller's images intact. A copy is freed here
    // only when it did not make it into the set.
    IMGSTRUCT copy{};
    if (CopyImgstruct(&copy, &images[i]) != IMG_OK || AddImage(set, &copy) != IMG_OK) {
      FreeImgstruct(&copy);
      FreeSetofimgstruct(set);
      return IMG_ERR_MEMORY;
    }
  }
  int r = SaveMultipleImg(path, set, compression);
  FreeSetofimgstruct(set);
  return r;
}

// Only 40 selects the uncompressed writer; any other value, 1 included, goes to G4.
int SaveImg(const char* path, const IMGSTRUCT* img, int compression) {
  SetTIFFComment(IMG_SOFTWARE_NAME);
  return compression == 40 ? SaveTIFFNONE(path, img) : SaveTIFFG4(path, img);
}
