/*
 * Shrinks a page to a small grey bitmap and draws it centred in the window. The SetPreviewImage
 * overloads lead to MakePreview, which picks a whole-number reduction factor from the client size,
 * counts the ink in each block of pixels and builds the bitmap that OnDraw shows. Without a window
 * there is no client area and so no preview. A fitted call also keeps a bilevel copy of the page
 * in m_pPage, which GetImageRect searches for the printed area. That search uses the same factor
 * to give its result in preview pixels.
 */
#include "image-tools/CPreviewWnd.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/WinGdi.h"
#include "imaging/CGear.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "platform/graphics/GraphicsContext.h"

namespace {

// A bilevel copy of an image: a copy for a bilevel one, a thresholded one
// for a grey one; null for other depths.
IMGSTRUCT* BilevelCopy(const IMGSTRUCT* img) {
  if (!img || !img->bitmapInfo || !img->bits) return nullptr;
  // The caller must free the returned copy; one that could not be filled is freed here.
  IMGSTRUCT* copy = CreateImg();
  if (!copy) return nullptr;
  int r = IMG_ERR_UNSUPPORTED;
  if (GetBitCount(img) == 1) r = CopyImgstruct(copy, img);
  else if (GetBitCount(img) == 8) r = GRAYToBINARY(copy, img, BYTE(OptimalThreshold(img)));
  if (r != IMG_OK) {
    FreeImg(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

CPreviewWnd::CPreviewWnd() = default;

CPreviewWnd::~CPreviewWnd() {
  if (m_pPage) FreeImg(m_pPage);
}

CSize CPreviewWnd::ClientSize() {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  return CSize(client.Width(), client.Height());
}

int CPreviewWnd::ReductionFactor(int w, int h, int cw, int ch) {
  if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0) return 0;
  // Starts at the larger of the two quotients. As these are rounded down, the loop raises the
  // factor until both sides fit: 2480 x 3508 in 200 x 300 starts at 12, which gives a width of
  // 206, and settles at 13 with 190 x 269. The factor is at least 1, so a small image is never
  // enlarged.
  int f = (w / cw <= h / ch) ? h / ch : w / cw;
  if (f < 1) f = 1;
  while (w / f > cw || h / f > ch) ++f;
  return f;
}

BOOL CPreviewWnd::CalculateDisplayBitmapSize(IMGSTRUCT* image) {
  if (!image || !image->bitmapInfo) return FALSE;
  const CSize client = ClientSize();
  const int w = GetWidth(image), h = GetHeight(image);
  const int f = ReductionFactor(w, h, client.cx, client.cy);
  if (f == 0) return FALSE;  // no area to fit into: nothing changes
  m_nFactor = f;
  m_nImageWidth = w;
  m_nImageHeight = h;
  m_nDisplayWidth = w / f;
  m_nDisplayHeight = h / f;
  return TRUE;
}

std::vector<BYTE> CPreviewWnd::PreviewPixels(const BYTE* bits, int width, int height, int factor) {
  std::vector<BYTE> out;
  if (!bits || width <= 0 || height <= 0 || factor <= 0) return out;
  // Rounding down leaves out the last columns and rows that fill no whole block: 2480 at factor 13
  // gives 190 blocks and drops 10 columns.
  const int pw = width / factor, ph = height / factor;
  if (pw <= 0 || ph <= 0) return out;
  // Rows are padded to whole 32-bit words, so 33 pixels take 8 bytes.
  const int stride = ((width + 31) / 32) * 4;
  std::vector<int> raw(size_t(pw) * size_t(ph), 0);
  int most = 0;
  for (int py = 0; py < ph; ++py)
    for (int px = 0; px < pw; ++px) {
      int count = 0;
      for (int y = py * factor; y < std::min(height, (py + 1) * factor); ++y) {
        const BYTE* row = bits + size_t(height - 1 - y) * size_t(stride);  // bottom row first
        for (int x = px * factor; x < std::min(width, (px + 1) * factor); ++x)
          if ((row[x >> 3] & (0x80 >> (x & 7))) == 0) ++count;
      }
      // The share of clear bits in the block, scaled to 0 to 255.
      const int v = count * 255 / (factor * factor);
      raw[size_t(py) * size_t(pw) + size_t(px)] = v;
      most = std::max(most, v);
    }
  out.resize(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // Shares are measured against the densest block, so faint pages still reach black. The square
    // darkens light blocks: a block with half the greatest share has d = 0.5 and becomes 255 - 191
    // = 64 rather than a middle grey. A page without ink comes out white, and the test avoids
    // dividing by zero.
    const double d = most > 0 ? 1.0 - double(raw[i]) / most : 1.0;
    out[i] = BYTE(255 - int((1.0 - d * d) * 255.0));
  }
  return out;
}

BOOL CPreviewWnd::CreateDisplayBitmap(BYTE* bits, int width, int height) {
  // Relies on m_nFactor, so CalculateDisplayBitmapSize must have run for this image.
  const std::vector<BYTE> grey = PreviewPixels(bits, width, height, m_nFactor);
  if (grey.empty()) return FALSE;
  m_bitmap.DeleteObject();
  std::vector<BYTE> pixels = grey;
  m_bHasBitmap = m_bitmap.Mac_CreateGrayBitmap(width / m_nFactor, height / m_nFactor, pixels.data()) != FALSE;
  if (m_bHasBitmap) {
    m_nDisplayWidth = width / m_nFactor;
    m_nDisplayHeight = height / m_nFactor;
  }
  return m_bHasBitmap;
}

BOOL CPreviewWnd::CreateDisplayBitmap(IMGSTRUCT* image) {
  if (!image || !image->bitmapInfo || !image->bits) return FALSE;
  if (!CalculateDisplayBitmapSize(image)) return FALSE;
  if (GetBitCount(image) == 1) {
    // The preview counts clear bits as ink: turn the image over for it.
    InvertImg(image);
    const BOOL ok = CreateDisplayBitmap(image->bits, GetWidth(image), GetHeight(image));
    // The caller's own image was turned over in place, so it has to be turned back whether or not
    // the bitmap was made.
    InvertImg(image);
    return ok;
  }
  IMGSTRUCT* bilevel = BilevelCopy(image);
  if (!bilevel) return FALSE;
  // This copy is discarded afterwards and needs no turning back.
  InvertImg(bilevel);
  const BOOL ok = CreateDisplayBitmap(bilevel->bits, GetWidth(bilevel), GetHeight(bilevel));
  FreeImg(bilevel);
  return ok;
}

void CPreviewWnd::DeletePreview() {
  m_bitmap.DeleteObject();
  m_bHasBitmap = false;
}

BOOL CPreviewWnd::MakePreview(IMGSTRUCT* image) {
  // The old bitmap goes first, so an image that cannot be shown leaves an empty window instead of
  // the previous page.
  DeletePreview();
  const BOOL ok = CreateDisplayBitmap(image);
  if (GetSafeHwnd()) Invalidate();
  return ok;
}

BOOL CPreviewWnd::SetPreviewImage(IMGSTRUCT* image) {
  if (!image) {
    DeletePreview();
    return FALSE;
  }
  return MakePreview(image);
}

BOOL CPreviewWnd::SetPreviewImage(IMGSTRUCT** image, bool fit) {
  if (!image || !*image || !(*image)->bitmapInfo) {
    DeletePreview();
    if (GetSafeHwnd()) Invalidate();
    return FALSE;
  }
  if (fit) {
    IMGSTRUCT* copy = BilevelCopy(*image);
    // The new copy is made before the old one is freed, so a page of an unsupported depth leaves
    // both the kept page and the shown preview as they were.
    if (!copy) return FALSE;
    if (m_pPage) FreeImg(m_pPage);
    m_pPage = copy;
    m_bFitted = true;
  }
  return MakePreview(*image);
}

BOOL CPreviewWnd::SetPreviewImage(CGear& page, bool fit) {
  if (!page.m_pImage) {
    DeletePreview();
    if (GetSafeHwnd()) Invalidate();
    return FALSE;
  }
  return SetPreviewImage(page.m_hImage, fit);
}

BOOL CPreviewWnd::SetPreviewImage(const char* path, int page) {
  if (!path) {
    if (GetSafeHwnd()) Invalidate();
    return FALSE;
  }
  WORD compression = 0;
  SETOFIMGSTRUCT* set = LoadMultipleImgComp(path, &compression);
  BOOL ok = FALSE;
  if (set && page >= 0 && page < GetNbImages(set)) {
    IMGSTRUCT* img = GetImage(set, page);
    // The fitted form copies the page, and the bitmap has pixels of its own, so the set can be
    // freed right after.
    ok = SetPreviewImage(&img, true);
  } else {
    DeletePreview();
    if (GetSafeHwnd()) Invalidate();
  }
  if (set) FreeMultipleImg(set);
  return ok;
}

// Gives the share of set bits in one byte-wide column over the rows of r. rowsEnd points just past
// the last stored row; as the bottom row is stored first, row y from the top starts stride x (y +
// 1) bytes before it.
double CPreviewWnd::PercVerLine8(const BYTE* rowsEnd, int stride, const CRect& r, int x) {
  const int width = r.Width();
  int bitsPerGroup = 8;
  if (x + 8 >= width && width % 8 != 0) bitsPerGroup = width % 8 + 1;
  const int rows = r.bottom - r.top;
  if (rows <= 0) return 0;
  long set = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const BYTE b = (rowsEnd - size_t(stride) * size_t(y + 1))[x / 8];
    for (int bit = 0; bit < bitsPerGroup; ++bit)
      if (b & (1 << bit)) ++set;
  }
  return double(set) / (double(bitsPerGroup) * rows);
}

double CPreviewWnd::PercHorLine(const BYTE* rowsEnd, int stride, const CRect& r, int y) {
  const BYTE* row = rowsEnd - size_t(stride) * size_t(y + 1);
  const int width = r.Width();
  long set = 0, counted = 0;
  // Reads whole bytes, so r.left must be a multiple of 8. ChangeImageRect keeps this by starting
  // from 0 and moving the left side in steps of 8.
  for (int x = r.left; x + 8 < r.right; x += 8) {
    set += __builtin_popcount(row[x / 8]);
    counted += 8;
  }
  if (width % 8 != 0) {
    const BYTE b = row[width / 8];
    for (int bit = 0; bit < width % 8; ++bit)
      if (b & (1 << bit)) ++set;
    counted += width % 8;
  }
  // A rectangle too narrow to count a pixel gives 0 instead of a division by zero.
  return counted > 0 ? double(set) / counted : 0;
}

BOOL CPreviewWnd::ChangeImageRect(CRect& r, BYTE* rowsEnd, int stride) {
  if (r.Width() <= 0 || r.Height() <= 0) return FALSE;
  // Groups and rows that are almost blank or almost solid, such as empty margins or black scan
  // borders, do not count as content.
  auto qualifies = [](double f) { return f > 0.005 && f < 0.995; };
  std::vector<bool> groups, rows;
  // All groups and rows are measured against the old rectangle before any side moves, so the sides
  // do not influence one another.
  for (int x = r.left; x < r.right; x += 8) groups.push_back(qualifies(PercVerLine8(rowsEnd, stride, r, x)));
  for (int y = r.top; y < r.bottom; ++y) rows.push_back(qualifies(PercHorLine(rowsEnd, stride, r, y)));

  CRect n(0, 0, 0, 0);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i]) {
      n.left = r.left + 8 * int(i);
      break;
    }
  for (size_t i = groups.size(); i-- > 0;)
    if (groups[i]) {
      // Takes the start of the last qualifying group: with groups 2 to 5 qualifying from left 0,
      // the sides become 16 and 40.
      n.right = r.left + 8 * int(i);
      break;
    }
  // The 7th row of the first run of at least 7 qualifying rows, from the top
  // and from the bottom: a thin rule is not taken as the text's edge.
  int run = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    run = rows[i] ? run + 1 : 0;
    if (run == 7) {
      // A run starting at row 100 puts the top at row 106. Without such a run the side stays 0.
      n.top = r.top + int(i);
      break;
    }
  }
  run = 0;
  for (size_t i = rows.size(); i-- > 1;) {
    run = rows[i] ? run + 1 : 0;
    if (run == 7) {
      n.bottom = r.top + int(i);
      break;
    }
  }
  // When no usable area was found, r keeps its old value.
  if (n.IsRectEmpty()) return FALSE;
  const BOOL changed = n != r;
  r = n;
  return changed;
}

BOOL CPreviewWnd::GetImageRect(CRect& r) {
  if (!m_pPage || !m_pPage->bitmapInfo || !m_pPage->bits || GetBitCount(m_pPage) != 1) return FALSE;
  const int w = GetWidth(m_pPage), h = GetHeight(m_pPage);
  const int stride = int(m_pPage->rowSize);
  BYTE* rowsEnd = m_pPage->bits + size_t(stride) * size_t(h);
  r.SetRect(0, 0, w - 1, h - 1);
  // The second pass measures inside the trimmed rectangle, where the removed margins no longer
  // dilute the shares.
  if (ChangeImageRect(r, rowsEnd, stride)) ChangeImageRect(r, rowsEnd, stride);
  // The margin is a 32nd of the page's smaller side, 77 pixels for 2480 x 3508. It is added around
  // the area found and held within the page before dividing by the factor.
  const int m = std::min(w / 32, h / 32);
  const int f = std::max(1, m_nFactor);
  r.SetRect(std::max(r.left - m, 0) / f, std::max(r.top - m, 0) / f, std::min(w - 1, r.right + m) / f,
            std::min(h - 1, r.bottom + m) / f);
  return !r.IsRectEmpty();
}

void CPreviewWnd::OnDraw(CDC* pDC) {
  if (!pDC) return;
  CRect client(0, 0, 0, 0);
  GetClientRect(&client);
  pDC->FillSolidRect(&client, GetSysColor(15));
  // The origin is kept in members because DrawSelectedRectangle places its rectangle by it, so it
  // must be worked out before that call.
  m_nOriginX = client.left + (client.Width() - m_nDisplayWidth) / 2;
  m_nOriginY = client.top + (client.Height() - m_nDisplayHeight) / 2;
  if (m_bHasBitmap && m_bitmap.GetImage()) {
    if (plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc())) {
      const CPoint org = pDC->GetViewportOrg();
      // The image goes straight to the graphics context, so the viewport origin that the CDC calls
      // apply by themselves is added by hand.
      gc->drawImageTopDown(plat::makeRect(m_nOriginX + org.x, m_nOriginY + org.y, m_nDisplayWidth, m_nDisplayHeight),
                           m_bitmap.GetImage());
    }
  }
  DrawSelectedRectangle(pDC);
}

void CPreviewWnd::DrawSelectedRectangle(CDC* pDC) {
  if (!pDC || m_rectSelected.IsRectNull()) return;
  CRect r = m_rectSelected;
  // The selection is held relative to the preview's top-left corner, not the window's.
  r.OffsetRect(m_nOriginX, m_nOriginY);
  r.NormalizeRect();
  // As a COLORREF, 8192000 is 125 x 65536, a dark blue with no red or green.
  CPen pen(PS_SOLID, 2, COLORREF(8192000));
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(r.left, r.top);
  pDC->LineTo(r.right, r.top);
  pDC->LineTo(r.right, r.bottom);
  pDC->LineTo(r.left, r.bottom);
  pDC->LineTo(r.left, r.top);
  // The former pen goes back before the local one is destroyed, since a selected pen must not be
  // deleted.
  pDC->SelectObject(old);
}
