// CGear, the page-image object: holds one page image for the rest of the
// system over the image library's records, with a fixed polarity, a zoomed
// display copy and the rectangles of its display.
//
// Polarity: a 1-bit image held by a CGear (and every 1-bit image handed
// through its handle operations) keeps paper as bit 1 and ink as bit 0, the
// opposite of the image library and of image files; operations that hand an
// image to the library by meaning (saving, library rotation) invert before
// and after.
//
// Results: 0 success, -1 failure, -2010 an unreadable file, -2006 a missing
// page, -2040 a compressed BMP (NumberOfPages only). Operations that record
// an error code set it to -1 on entry and to 0 only on success. Nothing
// throws. Handle operations take an IMGSTRUCT** so that dialogs can apply
// them to images they own; a null handle or empty image gives -1.
#pragma once

#include <cstdint>

#include "framework/foundation/CArray.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"
#include "imaging/CATRect.h"
#include "imaging/IMGSTRUCT.h"

class CBitmap;
class CDC;

#define GEAR_ERR_FAILURE (-1)
#define GEAR_ERR_MISSING_PAGE (-2006)
#define GEAR_ERR_UNREADABLE (-2010)
#define GEAR_ERR_COMPRESSED_BMP (-2040)

// One scan setting to apply at the next acquisition; identifier 0 marks where
// the scan frame is negotiated.
struct CGearScanCap {
  uint16_t capability;
  int32_t value;
};

class CGear {
 public:
  CGear();
  virtual ~CGear();
  CGear(const CGear&) = delete;
  CGear& operator=(const CGear&) = delete;

  // ---- Lifecycle and copying
  int DeleteImage();
  int Copy(IMGSTRUCT** source);
  int Copy(const CGear& other);
  // A blank 1-bit page (all paper); only bits 1.
  int CreateEmpty(int width, int height, int bits);

  // ---- Loading and saving
  // Page (1-based) of a BMP or TIFF file, made bilevel (ask: grey pages at a
  // level the threshold dialog may change).
  int LoadImage(const char* path, int page, int ask);
  // The same load without the display copy, for a page that is only worked
  // on and never shown (the page-image object is not displayed from it).
  int LoadPageUndisplayed(const char* path, int page, int ask);
  // The first page of a TIFF file, grey thresholded at the optimal level.
  int LoadImage(const char* path);
  // Handle form: a new handle into out with a copy of the page (TIFF only).
  static int ImageLoad(const char* path, int page, IMGSTRUCT*** out);
  static int NumberOfPages(const char* path, unsigned* count);
  // code: the library's compression code. append > 0 adds the image as the
  // last page of an existing file; the file is replaced only once the whole
  // new file has been written, so a failed append leaves it as it was.
  int SaveImage(const char* path, int code, int append);
  int SaveImage(int image, const char* path, int code);  // not supported: -1
  static int ImageCreateDIB(int width, int height, int depth, AT_DIB* dib, IMGSTRUCT*** out);

  // ---- Polarity
  static void CorrectImage(IMGSTRUCT** image, IMGSTRUCT** reference);
  void CorrectImage();

  // ---- Operations on images (handle forms, and member forms on the
  // object's own image that keep the display in step)
  static int RotateMultiple90(IMGSTRUCT** image, int quarter);
  int RotateMultiple90(int quarter);
  static int RotateAnyAngle(IMGSTRUCT** image, double degrees, int mode);
  int RotateAnyAngle(double degrees, int mode);
  static int RotateAngle(BITMAPINFO** dib, double degrees, int enable, unsigned char* bits);
  static int ConvertToGray(IMGSTRUCT** image);
  static int ContrastInvert(IMGSTRUCT** image);
  static int ReduceToBitonal(IMGSTRUCT** image, int level);
  static int Crop(IMGSTRUCT** image, AT_RECT* rect);
  int EraseRectWith(CATRect& rect, int value);
  static int ClearRectangle(IMGSTRUCT** image, AT_RECT* rect, unsigned char* value);
  static int ClipboardCut(IMGSTRUCT** image, AT_RECT* rect, unsigned char* value);
  static int ImageDelete(IMGSTRUCT**& image);
  static bool ImageIsValid(IMGSTRUCT** image);
  static bool ImageIsBlank(IMGSTRUCT** image);
  static int ImageDIBPntrGet(IMGSTRUCT** image, AT_DIB** out);
  static int ImageDIBBitmpatPntrGet(IMGSTRUCT** image, unsigned char** out);
  AT_DIB* GetDIBPtr() const;
  unsigned char* GetDIBBitmapPtr() const;
  static AT_DIB* GetDIBPtr(IMGSTRUCT** image);
  static unsigned char* GetDIBBitmapPtr(IMGSTRUCT** image);
  static int GetImageDimensions(IMGSTRUCT** image, long* width, long* height, unsigned* bits);
  int GetImageDimensions(long* width, long* height, unsigned* bits);
  // The bit count; the dimension query's result becomes the error code.
  int ImageDimensions(SIZE* size);
  // colour: 0x00BBGGRR.
  static int PaletteEntrySet(IMGSTRUCT** image, int index, COLORREF colour);
  int PaletteEntrySet(int index, COLORREF colour);
  // Complements one row's worth of the caller's bytes and copies them into
  // row line (0 = top); -1 for a row outside the image or no image.
  static int DIBRasterSet(IMGSTRUCT** image, int line, unsigned char* bytes);
  // Complements bitCount / 8 bytes and copies them into row line from byte
  // x / 8; -1 when the span leaves the row.
  static int DIBRasterSet(IMGSTRUCT** image, int x, int line, int bitCount, unsigned char* bytes);
  static int ImageResolutionSet(IMGSTRUCT** image, unsigned xNum, unsigned xDen, unsigned yNum,
                                unsigned yDen, int unit);
  static int ImageResolutionGet(IMGSTRUCT** image, unsigned* xNum, unsigned* xDen, unsigned* yNum,
                                unsigned* yDen, int* unit);
  static long ConvertDPItoPPM(long dpi);
  static long ConvertPPMtoDPI(long ppm);
  // Copies the source's image into this one at the point: mode 10 writes
  // every pixel, any other only the source's ink.
  int MergeImage(CGear& source, POINT at, int mode);
  // Shows the image-information dialog about the file; 1, or 0 without an
  // image.
  int ImageInfo(const char* path, int value);
  int ConvertDIBToRuns();
  int ConvertRunsToDIB() { return 1; }  // images are always held as DIBs

  // Operations the page-image object does not provide here: fixed results.
  int ClipboardCopy(IMGSTRUCT**, AT_RECT*) { return 0; }
  int ClipboardPaste(IMGSTRUCT***) { return 0; }
  int ClipboardPasteAvailable() { return 0; }
  int ImageRectGet(AT_RECT*) { return -1; }
  int ImageDimensionsGet(long*, long*) { return -1; }
  int DeviceRectGet(AT_RECT*) { return -1; }
  int DIBPixelSet(long, long, unsigned char) { return -1; }
  void DIBPixelGet(long, long, unsigned char* value) {
    if (value) *value = 0;
  }
  int ImageFileInfo(const char*, unsigned* pages, unsigned* bits);
  void GetErrorDescription(int* code, char** text, int* length);
  static bool GearError(int code) { return code != 0; }

  // ---- Display geometry
  void CorrectSizes();
  void RefreshImage(const RECT* unused = nullptr);
  int ZoomDisplay(HWND window, int zoom);
  int FitImageMethod(HWND window, AT_RECT* rectOut, unsigned* zoomOut, int mode);
  int SetDeviceRect(AT_RECT* rect, CPoint offset);
  int GetDeviceRect(AT_RECT* rect);
  int GetImageRect(AT_RECT* rect);
  int SetImageRect(AT_RECT* rect);
  int DisplayCentered(HWND window, int flag);
  int DisplayROPSet(DWORD rop);
  int IG10DsplDeviceToImage(HWND window, AT_POINT* point);
  int IG10DsplDeviceToImage(HWND window, AT_RECT* rect);
  int IG10DsplImageToDevice(HWND window, AT_POINT* point);
  int IG10DsplImageToDevice(HWND window, AT_RECT* rect);
  int DeskTopPattern(CBitmap* bitmap, AT_RGB* foreground, AT_RGB* background, int mode);
  int DeskTopPattern(CBitmap** bitmap, AT_RGB* foreground, AT_RGB* background, int* mode);
  // 0xFFFFFFFF stands for a colour that is not given.
  int SetDesktopPattern(int mode, DWORD background, DWORD foreground, CBitmap* bitmap);
  int PagePrint(CDC* dc, RECT* rect);
  void Mac_SwapLines(int first, int last);
  void Mac_SwapLinesRestore();

  // Display operations the object does not provide here: fixed results.
  int AliasSet(int) { return 0; }
  int ScrollBarSet(HWND, int) { return 0; }
  int DisplayImage(HWND, CDC*) { return 0; }
  int FillOutsideRect(HWND, CDC*) { return 0; }
  int ScrollImage(HWND, int, int) { return Fail(); }
  int ScrollAreaSet(HWND, AT_RECT*) { return Fail(); }
  int Resize(int, int) { return Fail(); }
  int IG10DsplScrollGet(HWND, AT_POINT*) { return Fail(); }
  int IG10DsplScrollTo(HWND, AT_POINT*) { return Fail(); }
  int IG10DsplZoomToRect(HWND, AT_RECT*) { return Fail(); }
  int PrintImage(CDC*, RECT*) { return Fail(); }
  int IG10DsplScrollSet(HWND, int, int) { return m_nError = 0; }
  int IG10DsplImageDraw(HWND, CDC*) {
    m_nError = -1;
    return 0;
  }
  int IG10DsplImagePrint(CDC*, RECT*) { return m_nError = m_pImage ? 0 : -1; }
  int AdjustAspect(HWND) { return m_nError = 0; }

  // ---- Fields, in order
  int32_t m_nError;
  int32_t m_nSwapFirst;
  int32_t m_nSwapLast;
  int32_t m_nZoom;
  IMGSTRUCT* m_pImage;         // the working image, null when empty
  IMGSTRUCT* m_pDisplayImage;  // the zoomed display copy, null when none
  IMGSTRUCT** m_hImage;        // always &m_pImage
  uint32_t m_nForeground;
  uint32_t m_nBackground;
  int32_t m_nPatternMode;
  CRect m_rcDevice;
  CRect m_rcImage;
  int32_t m_bCentered;
  uint32_t m_dwRop;

  // The scan frame (all -1.0 until set) and the settings to apply at the
  // next acquisition.
  static AT_DRECT m_atScanRect;
  static CArray<CGearScanCap, CGearScanCap&> m_arrScanCap;

 private:
  int Fail() { return m_nError = -1; }
  // Frees both images when the working image has bits.
  void DeleteImagesIfAny();
  // The zoom never goes below 1: conversions divide by it.
  void SetZoom(long zoom);
  bool ScrollPositions(HWND window, int* x, int* y) const;
  // Writes the set over the file at path (through a mirror, so that a failed
  // save leaves the old file as it was); 0, or the library's code.
  static int ReplaceFileWithSet(const char* path, const struct tagSETOFIMGSTRUCT* set, int code);
};
