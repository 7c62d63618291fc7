// The display side of the page-image object: zoom, device and image
// rectangles, the zoomed display image, fitting, coordinate conversion, the
// desktop pattern and the reversible row swap.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "imaging/CGear.h"
#include "imaging/IGearWindow.h"
#include "imaging/ImgConvert.h"

namespace {

// Width x zoom / 100 in 64 bits, truncated toward zero.
LONG Zoomed(long length, long zoom) { return LONG(int64_t(length) * zoom / 100); }

// Exchanges two rows of bytes, complementing every byte (one row complemented
// in place when both are the same).
void SwapComplemented(BYTE* a, BYTE* b, DWORD n) {
  if (a == b) {
    for (DWORD i = 0; i < n; ++i) a[i] = (BYTE)~a[i];
    return;
  }
  for (DWORD i = 0; i < n; ++i) {
    BYTE t = a[i];
    a[i] = (BYTE)~b[i];
    b[i] = (BYTE)~t;
  }
}

// The first member takes bits 16 to 23, so 0x112233 gives 0x11, 0x22, 0x33; the top byte is
// dropped.
AT_RGB RgbOf(uint32_t v) { return AT_RGB{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

}  // namespace

// The upper bound keeps the narrowing cast in range where long has 64 bits. An image 10000 wide
// shown 50 wide works out as 50 * 100 / 10000 = 0 and is stored as 1.
void CGear::SetZoom(long zoom) { m_nZoom = int32_t(std::clamp<long>(zoom, 1, INT32_MAX)); }

// Both rectangles keep their top left corner and get a new far corner from the image size: 1700
// pixels at zoom 33 give a device width of 561. The display copy is not rebuilt here.
void CGear::CorrectSizes() {
  if (!m_pImage || !m_pImage->bitmapInfo) return;
  long w = GetWidth(m_pImage), h = GetHeight(m_pImage);
  m_rcImage.right = m_rcImage.left + w;
  m_rcImage.bottom = m_rcImage.top + h;
  m_rcDevice.right = m_rcDevice.left + Zoomed(w, m_nZoom);
  m_rcDevice.bottom = m_rcDevice.top + Zoomed(h, m_nZoom);
}

// The size of the copy comes from m_rcDevice, not from m_nZoom, so the device rectangle must be up
// to date before this call.
void CGear::RefreshImage(const RECT*) {
  if (!m_pImage || !m_pImage->bitmapInfo) return;
  FreeImg(m_pDisplayImage);
  m_pDisplayImage = ResizeImgWithThreshold(m_pImage, m_rcDevice.Width(), m_rcDevice.Height(), 20);
  // A failed resize leaves the pointer null, which makes ZoomDisplay try again even at an
  // unchanged zoom.
  if (!m_pDisplayImage) return;
  // Mirrored top to bottom and complemented, in storage order.
  int h = GetHeight(m_pDisplayImage);
  DWORD n = GetRowSize(m_pDisplayImage);
  BYTE* bits = m_pDisplayImage->bits;
  // Stopping at the middle handles each pair once. With 5 rows, 1 pairs with 5, 2 with 4, and row
  // 3 with itself.
  for (int r = 1; r <= (h + 1) / 2; ++r)
    SwapComplemented(bits + size_t(r - 1) * n, bits + size_t(h - r) * n, n);
}

int CGear::ZoomDisplay(HWND, int zoom) {
  if (!m_pImage || !m_pImage->bitmapInfo) return -1;
  // m_nError keeps its earlier value on this path.
  if (zoom == m_nZoom && m_pDisplayImage) return 0;
  SetZoom(zoom);
  m_rcDevice.right = m_rcDevice.left + Zoomed(GetWidth(m_pImage), m_nZoom);
  m_rcDevice.bottom = m_rcDevice.top + Zoomed(GetHeight(m_pImage), m_nZoom);
  RefreshImage();
  m_nError = 0;
  return 0;
}

// Scales by the smaller of the two window-to-image ratios and centres the result along the other
// axis. A 1600 x 2000 image in an 800 x 500 window gets scale 0.25, a 400 x 500 rectangle starting
// at x = 200, and zoom 25.
int CGear::FitImageMethod(HWND window, AT_RECT* rectOut, unsigned* zoomOut, int) {
  m_nError = -1;
  if (!m_pImage || !m_pImage->bitmapInfo) return -1;
  RECT client{};
  IGearWindow* access = GetGearWindow();
  if (!access || !access->GetClientRect(window, &client)) return -1;
  long cw = client.right - client.left, ch = client.bottom - client.top;
  long w = GetWidth(m_pImage), h = GetHeight(m_pImage);
  // Each of these sizes is a divisor further down.
  if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0) return -1;
  m_nError = 0;

  double imageAspect = double(w) / h, clientAspect = double(cw) / ch;
  bool wider = clientAspect > imageAspect;
  double scale = wider ? double(ch) / h : double(cw) / w;
  long dx = wider ? long(cw - scale * w) / 2 : 0;
  long dy = wider ? 0 : long(ch - scale * h) / 2;
  m_rcDevice = CRect(0, 0, LONG(w * scale), LONG(h * scale));
  m_rcDevice.OffsetRect(dx, dy);
  if (rectOut) *rectOut = CATRect(m_rcDevice);

  long zoom = wider ? long(m_rcDevice.Height()) * 100 / h : long(m_rcDevice.Width()) * 100 / w;
  // Rounds the whole percentage by the third decimal of the scale: 0.2578 has the digit 7 there,
  // so 25 becomes 26, while a digit of 5 leaves it. The device rectangle keeps the size from the
  // unrounded scale.
  if (long(scale * 1000) % 10 > 5) ++zoom;
  SetZoom(zoom);
  if (zoomOut) *zoomOut = unsigned(m_nZoom);
  RefreshImage();
  return 0;
}

// The zoom follows from the width alone: 850 on a 1700 wide image gives 50. The display copy keeps
// its old size until RefreshImage runs.
int CGear::SetDeviceRect(AT_RECT* rect, CPoint offset) {
  m_nError = -1;
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return -1;
  if (!m_pImage || !m_pImage->bitmapInfo) return -1;
  m_rcDevice = CRect(rect->left, rect->top, rect->right, rect->bottom);
  m_rcDevice.OffsetRect(offset.x, offset.y);
  SetZoom(long(int64_t(m_rcDevice.Width()) * 100 / GetWidth(m_pImage)));
  return m_nError = 0;
}

int CGear::GetDeviceRect(AT_RECT* rect) {
  if (!m_pImage || !rect) return -1;
  *rect = CATRect(m_rcDevice);
  return 0;
}

int CGear::GetImageRect(AT_RECT* rect) {
  if (!m_pImage || !rect) return -1;
  *rect = CATRect(m_rcImage);
  return 0;
}

int CGear::SetImageRect(AT_RECT* rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return -1;
  if (!m_pImage || !m_pImage->bitmapInfo) return -1;
  // Clips to the image, so 100 to 5000 on a 1700 wide image becomes 100 to 1700. A later
  // CorrectSizes sets the far corner back to the full image size.
  m_rcImage = CRect(std::max(rect->left, 0), std::max(rect->top, 0),
                    std::min(rect->right, GetWidth(m_pImage)), std::min(rect->bottom, GetHeight(m_pImage)));
  return 0;
}

int CGear::DisplayCentered(HWND, int flag) {
  m_bCentered = flag;
  return 0;
}

int CGear::DisplayROPSet(DWORD rop) {
  m_dwRop = rop;
  return 0;
}

// Bar 0 is horizontal and bar 1 vertical. Without window access both positions are 0, so the
// conversions, which ignore the result, carry on as if unscrolled.
bool CGear::ScrollPositions(HWND window, int* x, int* y) const {
  IGearWindow* access = GetGearWindow();
  *x = access ? access->GetScrollPos(window, 0) : 0;
  *y = access ? access->GetScrollPos(window, 1) : 0;
  return access != nullptr;
}

int CGear::IG10DsplDeviceToImage(HWND window, AT_POINT* point) {
  if (!point) return -1;
  int sx, sy;
  ScrollPositions(window, &sx, &sy);
  // The scroll position is added and the rectangle's origin removed before scaling: x 250, scroll
  // 100, left 50 and zoom 50 give 300 * 100 / 50 = 600.
  point->x = int32_t((int64_t(point->x) + sx - m_rcDevice.left) * 100 / m_nZoom);
  point->y = int32_t((int64_t(point->y) + sy - m_rcDevice.top) * 100 / m_nZoom);
  m_nError = 0;
  return 0;
}

int CGear::IG10DsplImageToDevice(HWND window, AT_POINT* point) {
  if (!point) return -1;
  int sx, sy;
  ScrollPositions(window, &sx, &sy);
  // Undoes the device conversion in reverse order, but both divisions truncate, so a round trip
  // can lose a pixel: at zoom 33, image x 10 becomes 3 and comes back as 9.
  point->x = int32_t(int64_t(point->x) * m_nZoom / 100 - sx + m_rcDevice.left);
  point->y = int32_t(int64_t(point->y) * m_nZoom / 100 - sy + m_rcDevice.top);
  m_nError = 0;
  return 0;
}

int CGear::IG10DsplDeviceToImage(HWND window, AT_RECT* rect) {
  if (!rect) return -1;
  AT_POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  IG10DsplDeviceToImage(window, &a);
  IG10DsplDeviceToImage(window, &b);
  *rect = AT_RECT{a.x, a.y, b.x, b.y};
  return 0;
}

int CGear::IG10DsplImageToDevice(HWND window, AT_RECT* rect) {
  if (!rect) return -1;
  AT_POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  IG10DsplImageToDevice(window, &a);
  IG10DsplImageToDevice(window, &b);
  *rect = AT_RECT{a.x, a.y, b.x, b.y};
  return 0;
}

// Colours not given become black for the foreground and white for the background. The bitmap is
// not kept, so the reading form hands back null for it.
int CGear::DeskTopPattern(CBitmap*, AT_RGB* foreground, AT_RGB* background, int mode) {
  if (!m_pImage) return m_nError = -1;
  m_nForeground = foreground ? ATRGBValue(*foreground) : 0;
  m_nBackground = background ? ATRGBValue(*background) : 0xFFFFFF;
  m_nPatternMode = mode;
  return m_nError = 0;
}

int CGear::DeskTopPattern(CBitmap** bitmap, AT_RGB* foreground, AT_RGB* background, int* mode) {
  if (bitmap) *bitmap = nullptr;
  if (foreground) *foreground = RgbOf(m_nForeground);
  if (background) *background = RgbOf(m_nBackground);
  if (mode) *mode = m_nPatternMode;
  return 0;
}

int CGear::SetDesktopPattern(int mode, DWORD background, DWORD foreground, CBitmap* bitmap) {
  AT_RGB fg = RgbOf(foreground), bg = RgbOf(background);
  // The marker is tested on the full value, because RgbOf drops the top byte and would turn it
  // into plain white.
  return DeskTopPattern(bitmap, foreground == 0xFFFFFFFF ? nullptr : &fg,
                        background == 0xFFFFFFFF ? nullptr : &bg, mode);
}

int CGear::PagePrint(CDC*, RECT* rect) {
  if (!rect) return -1;
  uint32_t fg = m_nForeground, bg = m_nBackground;
  int32_t mode = m_nPatternMode;
  CRect device = m_rcDevice;
  m_rcDevice = CRect(*rect);
  m_nForeground = 0;
  m_nBackground = 0xFFFFFF;
  // Nothing is drawn: the page is printed by the caller's view.
  m_nForeground = fg;
  m_nBackground = bg;
  m_nPatternMode = mode;
  m_rcDevice = device;
  return 0;
}

// Swaps a band of stored rows, counted from 1, with its mirror rows and complements both. Doing it
// twice brings the image back, which is what Mac_SwapLinesRestore relies on; the range is
// therefore recorded as given, before ordering and clipping.
void CGear::Mac_SwapLines(int first, int last) {
  m_nSwapFirst = first;
  m_nSwapLast = last;
  if (!m_pImage || !m_pImage->bitmapInfo) return;
  int h = GetHeight(m_pImage);
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min(last, h);
  if (first > last) return;
  // Each pair (r, h + 1 - r) once: the band is brought to rows 1 .. m.
  int m = (h + 1) / 2;
  // A band across the middle holds both rows of some pairs, which a plain loop would swap back
  // again. With 10 rows, 4 to 8 folds to 3 to 5, covering the pairs 3-8, 4-7 and 5-6.
  if (first <= m && last > m) {
    first = std::min(first, h - last + 1);
    last = m;
  } else if (first > m) {
    // A band wholly in the far half is replaced by its mirror: with 10 rows, 8 to 9 becomes 2 to
    // 3.
    int f = h + 1 - last;
    last = h + 1 - first;
    first = f;
  }
  DWORD n = GetRowSize(m_pImage);
  BYTE* bits = m_pImage->bits;
  for (int r = first; r <= last; ++r)
    SwapComplemented(bits + size_t(r - 1) * n, bits + size_t(h - r) * n, n);
}

// Works only while the image keeps the height it had at the swap, and a second call applies the
// swap again.
void CGear::Mac_SwapLinesRestore() { Mac_SwapLines(m_nSwapFirst, m_nSwapLast); }
