/*
 * Holds one page image and carries out loading, saving, rotating, cropping, erasing and header
 * queries on it through the library's image-record functions. Several operations come in two
 * forms: one takes an IMGSTRUCT** handle, the other passes m_hImage, which the constructor points
 * at the object's own m_pImage. Loading copies the wanted page out of a page set, then
 * CorrectImage settles the polarity of 1-bit pages. Memory and file polarity are opposite, so
 * saving and RotateImg run between two Invert calls that must stay paired. Loads and saves leave
 * their result in m_nError, which DeleteImage resets to 0, so a failure code has to be set after
 * it.
 */
#include "imaging/CGear.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/foundation/Win32Memory.h"
#include "imaging/DIBShear.h"
#include "imaging/IGearDialogs.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/ImgMemory.h"
#include "imaging/ImgRotate.h"
#include "imaging/SETOFIMGSTRUCT.h"

// The name shown for the folder and the file of a path without a folder.
#define IDS_IMAGE_NO_NAME 24718

// Shared by the whole class; the constructor writes -1 to its four sides again, so creating any
// CGear resets it for the others too.
AT_DRECT CGear::m_atScanRect = {-1.0, -1.0, -1.0, -1.0};
CArray<CGearScanCap, CGearScanCap&> CGear::m_arrScanCap;

namespace {

// Tests all three levels: the handle, the record it points to and the record's header. An empty
// object has a valid handle to a null record, so testing the handle alone is not enough.
bool HasImage(IMGSTRUCT** image) { return image && *image && (*image)->bitmapInfo; }

// A heap copy of the record and its pixels, or null.
IMGSTRUCT* DuplicateImg(const IMGSTRUCT* src) {
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  if (CopyImgstruct(img, src) != IMG_OK) {
    // Only the record shell is released here, because the failed copy gave it no pixels to own.
    ImgFree(img);
    return nullptr;
  }
  // These fields are set by hand so that the duplicate carries them whatever CopyImgstruct does
  // with them.
  img->userWord = src->userWord;
  img->originX = src->originX;
  img->originY = src->originY;
  img->angle = src->angle;
  return img;
}

bool CanOpenForReading(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void SetPaletteEntry(IMGSTRUCT* img, int i, BYTE red, BYTE green, BYTE blue) {
  RGBQUAD* palette = GetImgPalette(img);
  // An image without a palette is left alone. The index is not checked here; the callers pass 0
  // and 1.
  if (palette) SetImgColor(palette, i, red, green, blue);
}

// Frees the page set read while loading, on every path.
struct SetGuard {
  // Since the set is freed when the scope ends, a page that must outlive it has to be duplicated
  // first.
  SETOFIMGSTRUCT* set;
  ~SetGuard() { FreeSetofimgstruct(set); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle and copying

CGear::CGear()
    : m_nError(0),
      m_nSwapFirst(0),
      m_nSwapLast(0),
      m_nZoom(100),
      m_pImage(nullptr),
      m_pDisplayImage(nullptr),
      m_hImage(&m_pImage),
      m_nForeground(0),
      m_nBackground(0xFFFFFF),
      m_nPatternMode(0),
      m_rcDevice(0, 0, 0, 0),
      m_rcImage(0, 0, 0, 0),
      m_bCentered(0),
      m_dwRop(0xCC0020) {
  m_atScanRect = {-1.0, -1.0, -1.0, -1.0};
}

CGear::~CGear() {
  if (m_pImage || m_pDisplayImage) DeleteImage();
}

int CGear::DeleteImage() {
  FreeImg(m_pImage);
  FreeImg(m_pDisplayImage);
  m_pImage = nullptr;
  m_pDisplayImage = nullptr;
  return m_nError = 0;
}

// Unlike a bare DeleteImage, this leaves m_nError untouched when there is nothing to free.
void CGear::DeleteImagesIfAny() {
  if (HasImage(m_hImage) || m_pDisplayImage) DeleteImage();
}

// The object's own images are freed before the source is read, so source must refer to an image
// held elsewhere.
int CGear::Copy(IMGSTRUCT** source) {
  DeleteImagesIfAny();
  m_nError = -1;
  if (!HasImage(source)) return m_nError;
  m_pImage = ExtractImgArea(*source, 0, 0, GetWidth(*source), GetHeight(*source));
  if (!m_pImage) return m_nError;
  // With a reference given, CorrectImage skips its polarity test: the pixels stay as extracted and
  // only palette entries 0 and 1 are taken from the source.
  CorrectImage(m_hImage, source);
  RGBQUAD* from = GetImgPalette(*source);
  RGBQUAD* to = GetImgPalette(m_pImage);
  if (from && to && GetBitCount(*source) <= 8 && GetBitCount(m_pImage) <= 8) {
    to[0] = from[0];
    to[1] = from[1];
  }
  return m_nError = 0;
}

int CGear::Copy(const CGear& other) {
  IMGSTRUCT* image = other.m_pImage;
  int r = Copy(&image);
  // The zoom and rectangles are taken over even when the image copy failed; r alone tells the
  // caller about the image.
  m_nZoom = other.m_nZoom;
  m_rcDevice = other.m_rcDevice;
  m_rcImage = other.m_rcImage;
  return r;
}

int CGear::CreateEmpty(int width, int height, int bits) {
  DeleteImagesIfAny();
  m_nError = -1;
  // Only 1-bit images can be made. Another depth is refused after the old image has already gone,
  // which leaves the object empty.
  if (bits != 1) return -1;
  m_pImage = NewImgBW(height, width);
  if (!m_pImage) return -1;
  Invert(m_pImage);  // new rows are zero (ink): make them paper
  SetPaletteEntry(m_pImage, 0, 0, 0, 0);
  SetPaletteEntry(m_pImage, 1, 255, 255, 255);
  m_rcImage = CRect(0, 0, width, height);
  m_rcDevice = m_rcImage;
  m_nZoom = 100;
  return m_nError = 0;
}

// ---------------------------------------------------------------------------
// Loading and saving

int CGear::LoadImage(const char* path, int page, int ask) {
  if (!path) {
    m_nError = -1;
    RefreshImage();
    return -1;
  }
  // Tested before anything is freed, so a path that cannot be opened keeps the present image. A
  // file that opens but cannot be decoded leaves the object empty.
  if (!CanOpenForReading(path)) return m_nError = -1;
  LoadPageUndisplayed(path, page, ask);
  RefreshImage();
  return m_nError;
}

// Pages count from 1: in a two-page file, page 2 is set index 1, while page 0 or 3 gives
// GEAR_ERR_MISSING_PAGE. If duplicating the page fails, m_nError keeps its preset -1.
int CGear::LoadPageUndisplayed(const char* path, int page, int ask) {
  m_nError = -1;
  if (!path || !CanOpenForReading(path)) return -1;
  DeleteImage();
  // Set again because DeleteImage has just reset it to 0; without this a failed duplicate would be
  // reported as success.
  m_nError = -1;
  WORD compression = 0;
  SetGuard pages{LoadMultipleImgCompBW(path, ask, &compression)};
  if (!pages.set) {
    m_nError = GEAR_ERR_UNREADABLE;
  } else if (page < 1 || page > GetNbImages(pages.set)) {
    m_nError = GEAR_ERR_MISSING_PAGE;
  } else {
    m_pImage = DuplicateImg(GetImage(pages.set, page - 1));
    if (m_pImage) {
      CorrectImage();
      m_nError = 0;
    }
  }
  return m_nError;
}

// Has no open test of its own, so any non-null path drops the present image, even if LoadImg then
// returns nothing.
int CGear::LoadImage(const char* path) {
  m_nError = -1;
  if (path) {
    DeleteImage();
    m_nError = -1;
    m_pImage = LoadImg(path);
    if (m_pImage) {
      CorrectImage();
      m_nError = 0;
    }
  }
  RefreshImage();
  return m_nError;
}

// Hands out a newly allocated handle rather than filling the object. A null path counts as success
// and yields a handle with a null record; ImageDelete releases the handle of a loaded page
// together with its record.
int CGear::ImageLoad(const char* path, int page, IMGSTRUCT*** out) {
  if (!out) return -1;
  *out = new (std::nothrow) IMGSTRUCT*(nullptr);
  if (!*out) return -1;
  if (!path) return 0;
  if (!CanOpenForReading(path)) return -1;
  SetGuard pages{LoadMultipleImg(path, 0)};
  if (!pages.set) return GEAR_ERR_UNREADABLE;
  if (page < 1 || page > GetNbImages(pages.set)) return GEAR_ERR_MISSING_PAGE;
  **out = DuplicateImg(GetImage(pages.set, page - 1));
  if (!**out) return -1;
  CorrectImage(*out, nullptr);
  return 0;
}

// Counts by loading the pages, so the cost is that of a full read. The count is zeroed first, so a
// failed load reads as no pages.
int CGear::NumberOfPages(const char* path, unsigned* count) {
  if (!count) return -1;
  *count = 0;
  WORD compression = 0;
  SETOFIMGSTRUCT* set = path ? LoadMultipleImgCompBW(path, 0, &compression) : nullptr;
  if (set) {
    *count = unsigned(GetNbImages(set));
    FreeSetofimgstruct(set);
  }
  // 1025 is BMP_COMPRESSED from CBmpMgr.h. It is tested before the set so that a refused
  // compressed BMP gets its own code and not the general -1.
  if (compression == 1025) return GEAR_ERR_COMPRESSED_BMP;
  return set ? 0 : -1;
}

int CGear::ReplaceFileWithSet(const char* path, const SETOFIMGSTRUCT* set, int code) {
  // The library's writers save through a mirror of the file.
  return SaveMultipleImg(path, set, code);
}

int CGear::SaveImage(const char* path, int code, int append) {
  m_nError = -1;
  if (!path || !HasImage(m_hImage)) return -1;
  Invert(m_pImage);  // file polarity: bit 1 is ink
  bool appended = false;
  if (append > 0) {
    // Appending reads the existing pages, adds this one and writes the whole set back. If no set
    // can be read, for instance because the file does not exist yet, the plain save below writes a
    // single page.
    if (SETOFIMGSTRUCT* set = LoadMultipleImg(path, 0)) {
      // Set as soon as the old pages are read, not once they are saved: otherwise a failed append
      // would fall through to SaveImg and replace the existing pages with this one.
      appended = true;
      // The set takes over the pixel block of an added image, so the copy is freed only when it
      // could not be added. Adding m_pImage itself would let the set free the object's pixels.
      IMGSTRUCT copy{};
      if (CopyImgstruct(&copy, m_pImage) == IMG_OK && AddImage(set, &copy) == IMG_OK) {
        if (ReplaceFileWithSet(path, set, code) == 0) m_nError = 0;
      } else {
        FreeImgstruct(&copy);
      }
      FreeSetofimgstruct(set);
    }
  }
  if (!appended && SaveImg(path, m_pImage, code) == 0) m_nError = 0;
  // Undoes the inversion above whether or not the save worked; a return placed between the two
  // would leave the image inverted in memory.
  Invert(m_pImage);
  return m_nError;
}

int CGear::SaveImage(int, const char*, int) { return m_nError = -1; }

int CGear::ImageCreateDIB(int width, int height, int, AT_DIB* dib, IMGSTRUCT*** out) {
  if (!out) return -1;
  *out = new (std::nothrow) IMGSTRUCT*(nullptr);
  if (!*out) return -1;
  if (dib) {
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    // The packed size is header, palette and rows: a 40-byte header, 2 colours and 50 rows of 16
    // bytes make 40 + 8 + 800 = 848. The height may be negative for a top-down bitmap, hence the
    // abs.
    size_t size = h.biSize + size_t(DibNumColors(&h)) * 4 +
                  size_t(DibRowStride(h.biBitCount, h.biWidth)) * size_t(std::abs(h.biHeight));
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, size);
    if (!block) return -1;
    std::memcpy(LocalLock(block), dib, size);
    LocalUnlock(block);
    **out = DIBToIMG(block);
    LocalFree(block);
  } else {
    **out = NewImgBW(width, height);
  }
  if (!**out) return -1;
  CorrectImage(*out, nullptr);
  return 0;
}

// ---------------------------------------------------------------------------
// Polarity

void CGear::CorrectImage(IMGSTRUCT** image, IMGSTRUCT** reference) {
  if (!HasImage(image)) return;
  IMGSTRUCT* img = *image;
  // A reference means the pixels already have the right polarity, so only its first two palette
  // entries are copied, and only between images of at most 8 bits.
  if (HasImage(reference)) {
    RGBQUAD* from = GetImgPalette(*reference);
    RGBQUAD* to = GetImgPalette(img);
    if (from && to && GetBitCount(*reference) <= 8 && GetBitCount(img) <= 8) {
      to[0] = from[0];
      to[1] = from[1];
    }
    return;
  }
  if (GetBitCount(img) != 1) return;
  // The polarity is judged from the page content: a result of 0.3 inverts the pixels, while 0.5 or
  // 0.8 leaves them. Both cases then get the same two palette entries.
  if (ComputeBackgroundPercent(img) < 0.5) Invert(img);
  SetPaletteEntry(img, 0, 255, 255, 255);
  SetPaletteEntry(img, 1, 0, 0, 0);
}

void CGear::CorrectImage() {
  if (!m_pImage) return;
  CorrectImage(m_hImage, nullptr);
  CorrectSizes();
}

// ---------------------------------------------------------------------------
// Operations on images

int CGear::RotateMultiple90(IMGSTRUCT** image, int quarter) {
  if (!HasImage(image) || quarter < 0 || quarter > 3) return -1;
  Invert(*image);
  // The angle is turned round for RotateImg: quarter 1 becomes 270, 2 becomes 180 and 3 becomes
  // 90. The result is kept until the second Invert has restored the polarity, so a failed rotation
  // does not leave the image inverted.
  int r = RotateImg(*image, 360 - quarter * 90);
  Invert(*image);
  return r == IMG_OK ? 0 : -1;
}

int CGear::RotateAnyAngle(IMGSTRUCT** image, double degrees, int mode) {
  if (!HasImage(image)) return -1;
  // Mode 0 passes the angle on with its fraction and without inverting. The other modes drop the
  // fraction: 12.7 degrees becomes 360 - 12 = 348.
  if (mode == 0) {
    RotateAngle(&(*image)->bitmapInfo, degrees, 1, (*image)->bits);
    return 0;
  }
  Invert(*image);
  int r = RotateImg(*image, 360 - std::trunc(degrees));
  Invert(*image);
  return r == IMG_OK ? 0 : -1;
}

int CGear::RotateAngle(BITMAPINFO** dib, double degrees, int enable, unsigned char* bits) {
  return RotateByAngle(dib, degrees, enable, bits);
}

namespace {

// Runs a rotation of the object's image keeping its palette entries 0 and 1.
template <typename Rotation>
int RotateKeepingPalette(IMGSTRUCT* img, Rotation rotate) {
  // The record pointer is held by value, so the rotation must change the contents of this same
  // record and not replace it.
  RGBQUAD kept[2] = {};
  RGBQUAD* palette = img && img->bitmapInfo ? GetImgPalette(img) : nullptr;
  bool hasPalette = palette && GetBitCount(img) <= 8;
  if (hasPalette) {
    kept[0] = palette[0];
    kept[1] = palette[1];
  }
  int r = rotate();
  if (r != 0) return r;
  // Fetched again because the rotation may have replaced the block that holds the header and
  // palette, which would leave the earlier pointer dangling.
  palette = img && img->bitmapInfo ? GetImgPalette(img) : nullptr;
  if (hasPalette && palette) {
    palette[0] = kept[0];
    palette[1] = kept[1];
  }
  return 0;
}

}  // namespace

int CGear::RotateMultiple90(int quarter) {
  int r = RotateKeepingPalette(m_pImage, [&] { return RotateMultiple90(m_hImage, quarter); });
  if (r != 0) return r;
  // Comes before RefreshImage because a quarter turn exchanges width and height. A failed rotation
  // returns earlier and skips both.
  CorrectSizes();
  RefreshImage();
  return 0;
}

int CGear::RotateAnyAngle(double degrees, int mode) {
  int r = RotateKeepingPalette(m_pImage, [&] { return RotateAnyAngle(m_hImage, degrees, mode); });
  if (r != 0) return r;
  CorrectSizes();
  RefreshImage();
  return 0;
}

int CGear::ConvertToGray(IMGSTRUCT** image) {
  if (!HasImage(image)) return -1;
  return ConvertImageToGray(*image) == IMG_OK ? 0 : -1;
}

int CGear::ContrastInvert(IMGSTRUCT** image) {
  if (!HasImage(image)) return -1;
  Invert(*image);
  return 0;
}

int CGear::ReduceToBitonal(IMGSTRUCT** image, int level) {
  if (!HasImage(image)) return -1;
  // Read before the reduction, which changes the depth. An image that was already 1-bit keeps its
  // polarity and palette; any other goes through CorrectImage.
  int bits = GetBitCount(*image);
  if (ReduceToBW(*image, level) != IMG_OK) return -1;
  if (bits == 1) return 0;
  CorrectImage(image, nullptr);
  return 0;
}

int CGear::Crop(IMGSTRUCT** image, AT_RECT* rect) {
  if (!HasImage(image) || !rect) return -1;
  int w = GetWidth(*image), h = GetHeight(*image);
  // The rectangle is clipped to the image: (-10, -5, 50, 40) on a 30 by 100 image becomes (0, 0,
  // 30, 40). Right and bottom are exclusive, so equal edges mean an empty area and give -1.
  int left = std::max(rect->left, 0), top = std::max(rect->top, 0);
  int right = std::min(rect->right, w), bottom = std::min(rect->bottom, h);
  if (right <= left || bottom <= top) return -1;
  IMGSTRUCT* area = ExtractImgArea(*image, left, top, right - left, bottom - top);
  if (!area) return -1;
  // Needs the old image as palette reference, so it must run before FreeImg. Until then a failure
  // has left the original in place.
  CorrectImage(&area, image);
  FreeImg(*image);
  *image = area;
  return 0;
}

int CGear::EraseRectWith(CATRect& rect, int value) {
  if (!HasImage(m_hImage)) return -1;
  // The :: selects the library function; the bare name would find this member. The library takes a
  // width and height, so edges 10 and 30 are passed as 10 and 20.
  return ::EraseRectWith(m_pImage, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         value);
}

int CGear::ClearRectangle(IMGSTRUCT** image, AT_RECT* rect, unsigned char* value) {
  if (!HasImage(image) || !rect || !value) return -1;
  ::EraseRectWith(*image, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                  *value);
  return 0;
}

// Erases only; whatever should be kept has to be copied by the caller beforehand.
int CGear::ClipboardCut(IMGSTRUCT** image, AT_RECT* rect, unsigned char* value) {
  return ClearRectangle(image, rect, value);
}

// Frees the record and then the handle itself, so it is meant for handles allocated by ImageLoad
// or ImageCreateDIB. An object's m_hImage must not come here, as it points at a member and not at
// a heap block.
int CGear::ImageDelete(IMGSTRUCT**& image) {
  if (!image || !*image) return -1;
  FreeImg(*image);
  delete image;
  image = nullptr;
  return 0;
}

// Weaker than HasImage: a record without a header passes.
bool CGear::ImageIsValid(IMGSTRUCT** image) { return image && *image; }

bool CGear::ImageIsBlank(IMGSTRUCT** image) { return HasImage(image) && IsImgErased(*image); }

// The pointer handed out still belongs to the record: the caller must not free it or use it after
// the image is deleted.
int CGear::ImageDIBPntrGet(IMGSTRUCT** image, AT_DIB** out) {
  if (!HasImage(image)) return -1;
  if (out) *out = (*image)->bitmapInfo;
  return 0;
}

int CGear::ImageDIBBitmpatPntrGet(IMGSTRUCT** image, unsigned char** out) {
  if (!HasImage(image)) return -1;
  if (out) *out = (*image)->bits;
  return 0;
}

AT_DIB* CGear::GetDIBPtr(IMGSTRUCT** image) { return HasImage(image) ? (*image)->bitmapInfo : nullptr; }
unsigned char* CGear::GetDIBBitmapPtr(IMGSTRUCT** image) { return HasImage(image) ? (*image)->bits : nullptr; }
AT_DIB* CGear::GetDIBPtr() const { return GetDIBPtr(m_hImage); }
unsigned char* CGear::GetDIBBitmapPtr() const { return GetDIBBitmapPtr(m_hImage); }

// Each output is optional, and none is written when there is no image, so callers that read them
// regardless preset them to 0.
int CGear::GetImageDimensions(IMGSTRUCT** image, long* width, long* height, unsigned* bits) {
  if (!HasImage(image)) return -1;
  if (width) *width = GetWidth(*image);
  if (height) *height = GetHeight(*image);
  if (bits) *bits = (*image)->bitmapInfo->bmiHeader.biBitCount;
  return 0;
}

int CGear::GetImageDimensions(long* width, long* height, unsigned* bits) {
  return GetImageDimensions(m_hImage, width, height, bits);
}

int CGear::ImageDimensions(SIZE* size) {
  long w = 0, h = 0;
  unsigned bits = 0;
  m_nError = GetImageDimensions(m_hImage, &w, &h, &bits);
  if (size && m_nError == 0) {
    size->cx = w;
    size->cy = h;
  }
  // Returns the bit depth, not a status: 0 means no image, and the status is in m_nError.
  return int(bits);
}

int CGear::PaletteEntrySet(IMGSTRUCT** image, int index, COLORREF colour) {
  if (!HasImage(image) || !(*image)->bits) return -1;
  if (index < 0 || index >= DibNumColors(&(*image)->bitmapInfo->bmiHeader)) return -1;
  RGBQUAD& entry = GetImgPalette(*image)[index];
  // A COLORREF has red in its lowest byte, so 0x102030 stores blue 0x10, green 0x20 and red 0x30.
  entry.rgbBlue = BYTE(colour >> 16);
  entry.rgbGreen = BYTE(colour >> 8);
  entry.rgbRed = BYTE(colour);
  return 0;
}

int CGear::PaletteEntrySet(int index, COLORREF colour) { return PaletteEntrySet(m_hImage, index, colour); }

int CGear::DIBRasterSet(IMGSTRUCT** image, int line, unsigned char* bytes) {
  if (!HasImage(image) || !bytes || line < 0 || line >= GetHeight(*image)) return -1;
  DWORD n = GetRowSize(*image);
  // Complements the caller's own buffer, which must hold a full row of GetRowSize bytes and comes
  // back inverted.
  for (DWORD i = 0; i < n; ++i) bytes[i] = (unsigned char)~bytes[i];
  std::memcpy(GetLine(*image, line), bytes, n);
  return 0;
}

int CGear::DIBRasterSet(IMGSTRUCT** image, int x, int line, int bitCount, unsigned char* bytes) {
  if (!HasImage(image) || !bytes || x < 0 || bitCount < 0 || line < 0 || line >= GetHeight(*image))
    return -1;
  // Works in whole bytes of 1-bit pixels: x = 16 with 24 bits writes 3 bytes from byte 2.
  // Remainders are dropped, so x and bitCount should be multiples of 8.
  long n = bitCount / 8, at = x / 8;
  if (at + n > long(GetRowSize(*image))) return -1;
  for (long i = 0; i < n; ++i) bytes[i] = (unsigned char)~bytes[i];
  std::memcpy(GetLine(*image, line) + at, bytes, size_t(n));
  return 0;
}

long CGear::ConvertDPItoPPM(long dpi) { return long(dpi / 0.0254); }
// The 0.5 makes up for truncation on the way back: 300 dpi is stored as 11811, which gives
// 299.9994 and would otherwise read as 299.
long CGear::ConvertPPMtoDPI(long ppm) { return long(ppm * 0.0254 + 0.5); }

int CGear::ImageResolutionSet(IMGSTRUCT** image, unsigned xNum, unsigned xDen, unsigned yNum,
                              unsigned yDen, int unit) {
  if (!HasImage(image)) return -1;
  // Unit 2 is stored per metre as it stands and unit 3 is converted from dots per inch. Any other
  // unit succeeds without changing the header.
  if (unit != 2 && unit != 3) return 0;
  if (xDen == 0 || yDen == 0) return -1;  // no quotient to store
  BITMAPINFOHEADER& h = (*image)->bitmapInfo->bmiHeader;
  unsigned x = xNum / xDen, y = yNum / yDen;
  h.biXPelsPerMeter = LONG(unit == 2 ? x : ConvertDPItoPPM(x));
  h.biYPelsPerMeter = LONG(unit == 2 ? y : ConvertDPItoPPM(y));
  return 0;
}

// Answers in dots per inch (unit 3) over a denominator of 1, whichever unit was used to set the
// values.
int CGear::ImageResolutionGet(IMGSTRUCT** image, unsigned* xNum, unsigned* xDen, unsigned* yNum,
                              unsigned* yDen, int* unit) {
  if (!HasImage(image)) return -1;
  const BITMAPINFOHEADER& h = (*image)->bitmapInfo->bmiHeader;
  if (xNum) *xNum = unsigned(ConvertPPMtoDPI(h.biXPelsPerMeter));
  if (yNum) *yNum = unsigned(ConvertPPMtoDPI(h.biYPelsPerMeter));
  if (xDen) *xDen = 1;
  if (yDen) *yDen = 1;
  if (unit) *unit = 3;
  return 0;
}

int CGear::MergeImage(CGear& source, POINT at, int mode) {
  if (!HasImage(m_hImage) || !HasImage(source.m_hImage)) return -1;
  // In the object's polarity 0 is ink: keeping the destination where the
  // source is 1 writes only the source's ink.
  return CopyImgTo(m_pImage, source.m_pImage, at.x, at.y, mode != 10) == IMG_OK ? 0 : -1;
}

int CGear::ImageInfo(const char* path, int value) {
  if (!HasImage(m_hImage) || !m_pImage->bits) return 0;
  CImageInfoFields fields;
  CString full = path ? path : "";
  int slash = full.ReverseFind('/');
  // Covers both a path without a slash (-1) and a file directly under the root (0); both show the
  // placeholder name.
  if (slash <= 0) {
    fields.folder.LoadString(IDS_IMAGE_NO_NAME);
    fields.name = fields.folder;
  } else {
    fields.folder = full.Left(slash);
    fields.name = full.Mid(slash + 1);
  }
  int dot = fields.name.ReverseFind('.');
  // Only the last dot splits: "page.one.tif" gives the name "page.one" and the extension "TIF". A
  // name whose only dot comes first stays whole.
  if (dot > 0) {
    fields.extension = fields.name.Mid(dot + 1);
    fields.extension.MakeUpper();
    fields.name = fields.name.Left(dot);
  }
  fields.value = value;
  if (IGearDialogs* dialogs = GetGearDialogs()) dialogs->ShowImageInfo(this, fields);
  return 1;
}

int CGear::ConvertDIBToRuns() {
  long w = 0, h = 0;
  unsigned bits = 0;
  m_nError = GetImageDimensions(m_hImage, &w, &h, &bits);
  // Without an image bits is still 0 and passes this test, so HasImage below has to give the 0.
  // The result is 1 only for an uncompressed 1-bit image.
  if (bits > 1) return 0;
  return HasImage(m_hImage) && m_pImage->bitmapInfo->bmiHeader.biCompression == 0;
}

int CGear::ImageFileInfo(const char*, unsigned* pages, unsigned* bits) {
  if (pages) *pages = 0;
  if (bits) *bits = 0;
  return 0;
}

void CGear::GetErrorDescription(int* code, char** text, int* length) {
  if (code) *code = -1;
  // The text is set to null, so a caller has to test it before use.
  if (text) *text = nullptr;
  if (length) *length = 0;
}
