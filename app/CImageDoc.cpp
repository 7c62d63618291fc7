/*
 * Holds the pages of an image document and carries out the commands that change, open and save
 * them. The document owns its pages, an optional clip and one undo and one redo image. An edit
 * usually takes an undo copy first, changes or replaces the current page, marks the document
 * modified and has the views redraw. Undo and redo exchange pointers with the current page's slot,
 * so both copies belong to that page and are dropped when another is shown. Opening copies the
 * pages out of the loaded set, and pen, mode and drawing settings pass from one document to the
 * next through the hidden properties.
 */
#include "app/CImageDoc.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/COrkenna4App.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CCmdUI.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CView.h"
#include "image-tools/CImageDialogs.h"
#include "image-tools/PDFtoTiff.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/ImgRotate.h"
#include "platform/graphics/Image.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

// The update-command range entry the message map needs for the edit modes.
#define ON_UPDATE_COMMAND_UI_RANGE_IMG(id, idLast, fn)                                 \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(idLast), AfxSigCmdUI, \
   AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},

namespace {

// Commands.
const UINT ID_DELETE_PAGE = 365;
const UINT ID_NEXT_PAGE = 32808;
const UINT ID_PREV_PAGE = 32807;
const UINT ID_EDIT_UNDO_IMG = 57643;
const UINT ID_EDIT_REDO_IMG = 57644;
const UINT ID_INVERT = 32771;
const UINT ID_ROTATE_DIALOG = 141;
const UINT ID_ROTATE_LEFT = 142;
const UINT ID_ROTATE_RIGHT = 143;
// The command minus 370 is the EditMode value, so 375 stands for mode 5. The order of the
// enumeration is tied to these identifiers.
const UINT ID_EDIT_MODE_FIRST = 370;
const UINT ID_EDIT_MODE_LAST = 375;
// The eleven commands 950 to 960 index the eleven entries of kPenWidths.
const UINT ID_LINE_WIDTH_FIRST = 950;
const UINT ID_LINE_WIDTH_LAST = 960;
const UINT ID_PEN_BLACK = 32798;
const UINT ID_PEN_WHITE = 32802;
const UINT ID_PEN_SWITCH = 33173;
const UINT ID_TRANSPARENT = 32797;
const UINT ID_OPAQUE = 32801;
const UINT ID_IMAGE_INFO = 32815;
const UINT ID_CONVERT_TO_BW = 34107;
const UINT ID_LINE_WIDTH_BUTTON = 19;

// Texts.
const UINT IDS_CANNOT_OPEN = 63052;
const UINT IDS_COMPRESSED_BMP = 63057;
const UINT IDS_GROUP4_NEEDS_BW = 63058;
const UINT IDS_BMP_ONE_PAGE = 63059;
const UINT IDS_SAVE_FAILED = 24680;
const UINT IDS_SAVE_FILTERS = 63570;
const UINT IDS_WAIT = 63056;

// Hidden properties.
const UINT IDP_EDIT_MODE = 194;
const UINT IDP_PEN_WIDTH = 195;
const UINT IDP_ROP = 196;
const UINT IDP_PEN_COLOUR = 197;
const UINT IDP_SAVE_FOLDER = 268;

const int kImageViewKind = 32;

bool HaveProperties() { return g_Properties.GetOwner() != nullptr; }

// No image, or a record without a header, counts as not bilevel, so IsPageBW is false when there
// is no page.
bool IsBilevel(const IMGSTRUCT* img) { return img && img->bitmapInfo && GetBitCount(img) == 1; }

// A cut-out of the rectangle (right and bottom limited to the last pixel);
// null when it cannot be made.
IMGSTRUCT* CutOut(const IMGSTRUCT* page, const RECT& r) {
  if (!page || !page->bitmapInfo) return nullptr;
  const int right = std::min<int>(r.right, GetWidth(page) - 1);
  const int bottom = std::min<int>(r.bottom, GetHeight(page) - 1);
  // A negative left or top is refused here, whereas CopyClip moves it to 0.
  if (right - r.left <= 0 || bottom - r.top <= 0 || r.left < 0 || r.top < 0) return nullptr;
  return ExtractImgArea(page, r.left, r.top, right - r.left, bottom - r.top);
}

// The image thresholded at level in a new record; null on failure.
IMGSTRUCT* Thresholded(const IMGSTRUCT* page, int level) {
  IMGSTRUCT* bw = CreateImg();
  if (!bw) return nullptr;
  // The source image is only read. The caller owns the new record and must free it.
  if (GRAYToBINARY(bw, page, BYTE(level)) != IMG_OK) {
    FreeImg(bw);
    return nullptr;
  }
  return bw;
}

}  // namespace

// The caller owns the copy. An empty source and a failed copy both give null, and the half-made
// record is freed here.
IMGSTRUCT* CopyOfImage(const IMGSTRUCT* image) {
  if (!image || !image->bitmapInfo) return nullptr;
  IMGSTRUCT* copy = CreateImg();
  if (!copy) return nullptr;
  if (CopyImgstruct(copy, image) != IMG_OK) {
    FreeImg(copy);
    return nullptr;
  }
  return copy;
}

namespace {

// The status bar of the main window's active frame, or null.
CStatusBarMac* ActiveStatusBar() {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetModuleState()->m_pMainWnd);
  CFrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
  return frame ? frame->m_pStatusBarMac : nullptr;
}

}  // namespace

// Used as a local variable around slow work. Without a text the wait string appears in pane 0
// until the destructor clears it; a given text goes to pane 3.
CWaitStatusText::CWaitStatusText(LPCSTR text) {
  if (CStatusBarMac* bar = ActiveStatusBar()) {
    if (text) {
      bar->SetPaneText(3, text, TRUE);
    } else {
      CString wait;
      wait.LoadString(IDS_WAIT);
      bar->SetPaneText(0, wait, TRUE);
    }
  }
}

CWaitStatusText::~CWaitStatusText() {
  // The status bar is looked up again and not remembered, because the active frame can have
  // changed or gone in the meantime.
  if (CStatusBarMac* bar = ActiveStatusBar()) bar->SetPaneText(0, "", TRUE);
}

// Indexed by the command minus 950: command 956 gives index 6, a width of 10.
const int CImageDoc::kPenWidths[11] = {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50};

IMPLEMENT_DYNCREATE(CImageDoc, CDocument)

BEGIN_MESSAGE_MAP(CImageDoc, CDocument)
  ON_UPDATE_COMMAND_UI(ID_DELETE_PAGE, OnUpdateDeletePage)
  ON_COMMAND(ID_DELETE_PAGE, OnDeletePage)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PAGE, OnUpdateNextPage)
  ON_COMMAND(ID_NEXT_PAGE, OnNextPage)
  ON_UPDATE_COMMAND_UI(ID_PREV_PAGE, OnUpdatePrevPage)
  ON_COMMAND(ID_PREV_PAGE, OnPrevPage)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_IMG, OnUpdateEditUndo)
  ON_COMMAND(ID_EDIT_UNDO_IMG, OnEditUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REDO_IMG, OnUpdateEditRedo)
  ON_COMMAND(ID_EDIT_REDO_IMG, OnEditRedo)
  ON_UPDATE_COMMAND_UI(ID_INVERT, OnUpdateInvert)
  ON_COMMAND(ID_INVERT, OnInvert)
  ON_UPDATE_COMMAND_UI_RANGE_IMG(ID_ROTATE_DIALOG, ID_ROTATE_RIGHT, OnUpdateRangeRotate)
  ON_COMMAND_RANGE(ID_ROTATE_DIALOG, ID_ROTATE_RIGHT, OnRangeRotate)
  ON_UPDATE_COMMAND_UI_RANGE_IMG(ID_EDIT_MODE_FIRST, ID_EDIT_MODE_LAST, OnUpdateRangeEditMode)
  ON_COMMAND_RANGE(ID_EDIT_MODE_FIRST, ID_EDIT_MODE_LAST, OnRangeEditMode)
  ON_UPDATE_COMMAND_UI_RANGE_IMG(ID_LINE_WIDTH_FIRST, ID_LINE_WIDTH_LAST, OnUpdateLineWidth)
  ON_UPDATE_COMMAND_UI(ID_LINE_WIDTH_BUTTON, OnUpdateLineWidth)
  ON_COMMAND_RANGE(ID_LINE_WIDTH_FIRST, ID_LINE_WIDTH_LAST, OnRangeLineWidth)
  ON_UPDATE_COMMAND_UI(ID_PEN_BLACK, OnUpdatePenBlack)
  ON_COMMAND(ID_PEN_BLACK, OnPenBlack)
  ON_UPDATE_COMMAND_UI(ID_PEN_WHITE, OnUpdatePenWhite)
  ON_COMMAND(ID_PEN_WHITE, OnPenWhite)
  ON_UPDATE_COMMAND_UI(ID_PEN_SWITCH, OnUpdatePenColorSwitch)
  ON_COMMAND(ID_PEN_SWITCH, OnPenColorSwitch)
  ON_UPDATE_COMMAND_UI(ID_TRANSPARENT, OnUpdateTransparent)
  ON_COMMAND(ID_TRANSPARENT, OnTransparent)
  ON_UPDATE_COMMAND_UI(ID_OPAQUE, OnUpdateOpaque)
  ON_COMMAND(ID_OPAQUE, OnOpaque)
  ON_COMMAND(ID_IMAGE_INFO, OnImageInfo)
  ON_UPDATE_COMMAND_UI(ID_CONVERT_TO_BW, OnUpdateConvertToBW)
  ON_COMMAND(ID_CONVERT_TO_BW, OnConvertToBW)
END_MESSAGE_MAP()

CImageDoc::CImageDoc() {
  // Stored values are checked before use: a mode outside the range or a width of 0 or less leaves
  // the default. A colour other than 0 becomes 0xffffff, since OnPenColorSwitch flips between
  // exactly these two.
  if (HaveProperties()) {
    const int mode = g_Properties->GetHiddenPropertyValue_int(IDP_EDIT_MODE);
    if (mode >= kModeNone && mode <= kModeZoom) m_eEditMode = EditMode(mode);
    const int width = g_Properties->GetHiddenPropertyValue_int(IDP_PEN_WIDTH);
    if (width > 0) m_nPenWidth = width;
    m_crPen = g_Properties->GetHiddenPropertyValue_dword(IDP_PEN_COLOUR) == 0 ? 0 : 0xffffff;
    const DWORD rop = g_Properties->GetHiddenPropertyValue_dword(IDP_ROP);
    m_dwROP = rop == kTransparent ? kTransparent : kOpaque;
  }
}

CImageDoc::~CImageDoc() {
  // The document destroyed last leaves its settings for the next one created.
  if (HaveProperties()) {
    g_Properties->SetHiddenPropertyValue_int(IDP_EDIT_MODE, int(m_eEditMode));
    g_Properties->SetHiddenPropertyValue_int(IDP_PEN_WIDTH, m_nPenWidth);
    g_Properties->SetHiddenPropertyValue_dword(IDP_PEN_COLOUR, m_crPen);
    g_Properties->SetHiddenPropertyValue_dword(IDP_ROP, m_dwROP);
  }
  CImageDoc::DeleteContents();
}

// ---- Pages ------------------------------------------------------------------------------

BOOL CImageDoc::SetPageNum(int n) {
  // Pages count from 0, and a number out of range leaves the current page. Only the index moves
  // here; OnNextPage and OnPrevPage also drop the undo and redo copies and redraw.
  if (n < 0 || n >= m_nPages) return FALSE;
  m_nCurPage = n;
  return TRUE;
}

IMGSTRUCT* CImageDoc::GetPage(int n) const { return n >= 0 && n < m_nPages ? m_pPages[n] : nullptr; }

BOOL CImageDoc::IsPageBW() const { return IsBilevel(GetCurrPage()); }

// True for a document without pages.
BOOL CImageDoc::AreAllPagesBW() const {
  for (int i = 0; i < m_nPages; ++i)
    if (!IsBilevel(m_pPages[i])) return FALSE;
  return TRUE;
}

// Takes ownership on success and clears the caller's pointer to show it. On failure, as when the
// document is full, the image still belongs to the caller.
BOOL CImageDoc::AddPage(IMGSTRUCT** image) {
  if (!image || !*image || m_nPages >= kMaxPages) return FALSE;
  m_pPages[m_nPages++] = *image;
  *image = nullptr;
  return TRUE;
}

// The caller keeps its image. n may equal the page count, which appends, but not exceed it, so the
// array has no gaps.
BOOL CImageDoc::SetPageCopy(int n, IMGSTRUCT* image) {
  if (n < 0 || n > m_nPages || n >= kMaxPages) return FALSE;
  // Copying before the old page is freed keeps that page if the copy fails, and lets image be the
  // very page that is replaced.
  IMGSTRUCT* copy = CopyOfImage(image);
  if (!copy) return FALSE;
  if (n == m_nPages) {
    m_pPages[m_nPages++] = copy;
  } else {
    FreeImg(m_pPages[n]);
    m_pPages[n] = copy;
  }
  return TRUE;
}

void CImageDoc::SetEditMode(EditMode mode) {
  m_eEditMode = mode;
  UpdateAllViews(nullptr);
}

// The views are redrawn only if there was a clip; the result tells the caller which case it was.
BOOL CImageDoc::ReleaseClip() {
  if (!m_pClip) return FALSE;
  FreeImg(m_pClip);
  m_pClip = nullptr;
  UpdateAllViews(nullptr);
  return TRUE;
}

// The document takes over the clip. Setting the one it already holds must not free it, hence the
// comparison. The views are not redrawn.
void CImageDoc::SetClipImage(IMGSTRUCT* clip) {
  if (m_pClip && m_pClip != clip) FreeImg(m_pClip);
  m_pClip = clip;
}

// Deskew falls back to selecting and zoom to freehand; other modes stay. Commands call this after
// their work, and it does not redraw.
void CImageDoc::SwitchOffTemporaryModes() {
  if (m_eEditMode == kModeDeskew) m_eEditMode = kModeSelect;
  else if (m_eEditMode == kModeZoom) m_eEditMode = kModeFreehand;
}

void CImageDoc::FreeCopies() {
  if (m_pUndo) FreeImg(m_pUndo);
  if (m_pRedo) FreeImg(m_pRedo);
  m_pUndo = m_pRedo = nullptr;
}

void CImageDoc::ClearSelectionsOfViews() { UpdateAllViews(nullptr, kHintClearSelection); }

// Must run before the page is changed. The redo image goes as well, since it belongs to a state
// the new edit leaves behind. FALSE means no page or no copy, and callers then give up without
// touching the page.
BOOL CImageDoc::MakeUndoCopy() {
  FreeCopies();
  m_pUndo = CopyOfImage(GetCurrPage());
  return m_pUndo != nullptr;
}

// ---- Edits ------------------------------------------------------------------------------

BOOL CImageDoc::CreateClip(RECT r) {
  IMGSTRUCT* page = GetCurrPage();
  if (!page) return FALSE;
  if (!MakeUndoCopy()) return FALSE;
  IMGSTRUCT* clip = CutOut(page, r);
  if (!clip) return FALSE;
  if (m_pClip) FreeImg(m_pClip);
  // The clip is held beside the page, which stays as it was; Crop later puts the clip in the
  // page's place.
  m_pClip = clip;
  SetModifiedFlag();
  UpdateAllViews(nullptr);
  return TRUE;
}

BOOL CImageDoc::CopyClip(RECT r) {
  IMGSTRUCT* page = GetCurrPage();
  if (!page || r.right == r.left || r.bottom == r.top) return FALSE;
  // An existing clip is copied whole, and r then serves only for the test that it is not empty.
  IMGSTRUCT* clip = m_pClip;
  IMGSTRUCT* temporary = nullptr;
  if (!clip) {
    // The rectangle is cut down to the page. On a page of 100 by 80, left -10, top 20, right 50,
    // bottom 200 becomes 50 by 60 starting at (0, 20).
    const int left = std::max<int>(0, r.left), top = std::max<int>(0, r.top);
    const int w = std::min<int>(r.right, GetWidth(page)) - left, h = std::min<int>(r.bottom, GetHeight(page)) - top;
    if (w <= 0 || h <= 0) return FALSE;
    clip = temporary = ExtractImgArea(page, left, top, w, h);
    if (!clip) return FALSE;
  }
  // The clipboard takes the clip as a picture: bilevel ink black on white,
  // grey as grey.
  CBitmap bitmap;
  BOOL ok = FALSE;
  const int w = GetWidth(clip), h = GetHeight(clip);
  const BOOL made = GetBitCount(clip) == 1 ? bitmap.Mac_CreateBWBitmap(w, h, w, h, clip->bits, false, false)
                                           : bitmap.Mac_CreateGrayBitmap(w, h, w, h, clip->bits, false);
  if (made && ::OpenClipboard(nullptr)) {
    EmptyClipboard();
    ok = SetClipboardData(CF_BITMAP, HANDLE(bitmap.GetImage())) != nullptr;
    CloseClipboard();
  }
  // Only the cut-out made here is freed; the document's own clip stays in place.
  if (temporary) FreeImg(temporary);
  return ok;
}

BOOL CImageDoc::PasteClip(CDC* pDC) {
  IMGSTRUCT* page = GetCurrPage();
  if (!pDC || !page) return FALSE;
  ReleaseClip();
  if (!IsClipboardFormatAvailable(CF_BITMAP) || !::OpenClipboard(nullptr)) return FALSE;
  auto* picture = reinterpret_cast<plat::Image*>(GetClipboardData(CF_BITMAP));
  CloseClipboard();
  if (!picture) return FALSE;
  // The picture as a grey image, then brought to the page's depth.
  const int w = picture->width(), h = picture->height();
  std::vector<BYTE> rgba(size_t(w) * size_t(h) * 4);
  picture->copyPixels(rgba.data(), size_t(w) * 4);
  picture->release();
  IMGSTRUCT* clip = CreateImg();
  if (!clip || w <= 0 || h <= 0 || AllocImgstruct(clip, h, w, IMG_GRAY) != IMG_OK) {
    if (clip) FreeImg(clip);
    return FALSE;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four bytes for each pixel, rows without padding, as copyPixels was asked to write them.
      const BYTE* px = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // The weights add up to 100, so white stays 255. The bytes 200, 100, 50 give (6000 + 5900 +
      // 550) / 100 = 124. The fourth byte is ignored.
      GetLine(clip, y)[x] = BYTE((px[0] * 30 + px[1] * 59 + px[2] * 11) / 100);
    }
  // The call may free the clip and put a converted one in its place. On failure the pointer is
  // unchanged, so freeing it here is right.
  if (!CorrectBitCount(pDC, clip)) {
    FreeImg(clip);
    return FALSE;
  }
  SetClipImage(clip);
  // Set without SetEditMode, so no redraw follows; the caller has to see to it.
  m_eEditMode = kModeSelect;
  return TRUE;
}

// Converts between 1 and 8 bits only; other pairs give FALSE and leave the image alone. On success
// the old image is freed and the caller's pointer leads to the new one, so other pointers to the
// old image must not be used afterwards.
BOOL CImageDoc::CorrectBitCount(CDC*, IMGSTRUCT*& image) {
  IMGSTRUCT* page = GetCurrPage();
  if (!page || !image || !image->bitmapInfo) return FALSE;
  const int want = GetBitCount(page), have = GetBitCount(image);
  if (want == have) return TRUE;
  IMGSTRUCT* fixed = nullptr;
  if (want == 1 && have == 8) {
    fixed = Thresholded(image, OptimalThreshold(image));
  } else if (want == 8 && have == 1) {
    fixed = CreateImg();
    if (fixed && AllocImgstruct(fixed, GetHeight(image), GetWidth(image), IMG_GRAY) == IMG_OK) {
      // A set bit is ink and becomes 0, a clear one 255. Bits count from the left of the byte:
      // pixel 10 lies in byte 1 under the mask 0x80 >> 2 = 0x20.
      for (int y = 0; y < GetHeight(image); ++y)
        for (int x = 0; x < GetWidth(image); ++x)
          GetLine(fixed, y)[x] = (GetLine(image, y)[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    } else if (fixed) {
      FreeImg(fixed);
      fixed = nullptr;
    }
  }
  if (!fixed) return FALSE;
  // The new record does not get the resolution from the pixel conversion, so it is carried over by
  // hand.
  SetXres(fixed, GetXres(image));
  SetYres(fixed, GetYres(image));
  FreeImg(image);
  image = fixed;
  return TRUE;
}

BOOL CImageDoc::CorrectBitCount(CDC*, IMGSTRUCT** page, CBitmap& bitmap, long xRes, long yRes) {
  BITMAP size{};
  if (!page || !bitmap.GetBitmap(&size) || size.bmWidth <= 0 || size.bmHeight <= 0) return FALSE;
  // The depth follows the document's current page, not the image behind page; without a current
  // page it is grey.
  const bool bilevel = IsPageBW();
  IMGSTRUCT* image = CreateImg();
  if (!image) return FALSE;
  if (AllocImgstruct(image, size.bmHeight, size.bmWidth, bilevel ? IMG_BINARY : IMG_GRAY) != IMG_OK) {
    FreeImg(image);
    return FALSE;
  }
  // The bitmap's rows are read as light bits (1 bit) or grey levels; the
  // page's bits count ink, so a bilevel result is inverted.
  BITMAPINFO header = *image->bitmapInfo;
  const BOOL read = bilevel ? bitmap.Mac_GetDIBits1(&header, image->bits) : bitmap.Mac_GetDIBits8(&header, image->bits);
  if (!read || (bilevel && InvertImg(image) != IMG_OK)) {
    FreeImg(image);
    return FALSE;
  }
  SetXres_DPM(image, LONG(xRes));
  SetYres_DPM(image, LONG(yRes));
  // The old image is freed only now that the new one is complete, so every failure above leaves it
  // as it was.
  if (*page) FreeImg(*page);
  *page = image;
  return TRUE;
}

BOOL CImageDoc::Crop(RECT r, BOOL undo) {
  if (r.left == r.right || r.top == r.bottom) return FALSE;
  IMGSTRUCT* page = GetCurrPage();
  if (!page) return FALSE;
  // A clip takes precedence and becomes the page; the rectangle then only has to be non-empty.
  // Without a clip the page is replaced by its own cut-out.
  IMGSTRUCT* replacement = m_pClip;
  if (!replacement) {
    // A cut-out that fails leaves the page as it was.
    replacement = CutOut(page, r);
    if (!replacement) return FALSE;
  }
  // The undo copy has to be made while the page still exists. If it fails, the cut-out made here
  // is freed, but a clip still belongs to the document.
  if (undo && !MakeUndoCopy()) {
    if (replacement != m_pClip) FreeImg(replacement);
    return FALSE;
  }
  FreeImg(page);
  m_pPages[m_nCurPage] = replacement;
  // The clip now belongs to the page's slot, so the pointer is cleared without freeing.
  m_pClip = nullptr;
  SetModifiedFlag();
  UpdateAllViews(nullptr);
  return TRUE;
}

// With undo FALSE the caller must have made the copy already, as Deskew does. With enlarge FALSE
// the page keeps its former width and height.
BOOL CImageDoc::Rotate(double angle, BOOL enlarge, BOOL undo) {
  CWaitStatusText wait;
  IMGSTRUCT* page = GetCurrPage();
  if (!page || !page->bitmapInfo) return FALSE;
  if (undo && !MakeUndoCopy()) return FALSE;
  const int oldWidth = GetWidth(page), oldHeight = GetHeight(page);
  // The library turns bilevel pages by their black pixels and grey pages by
  // the inverse mapping, in opposite directions for the same sign.
  const double turn = IsBilevel(page) ? angle : -angle;
  // RotateImg turns the page in place and can change its size, which is why the old size was noted
  // first.
  BOOL ok = RotateImg(page, turn) == IMG_OK;
  if (ok && !enlarge) {
    const int w = GetWidth(page), h = GetHeight(page);
    // Cuts the old size out of the middle: a page of 100 by 100 that grew to 120 by 140 is cut
    // from (10, 20).
    IMGSTRUCT* kept = ExtractImgArea(page, (w - oldWidth) / 2, (h - oldHeight) / 2, oldWidth, oldHeight);
    if (kept) {
      FreeImg(page);
      m_pPages[m_nCurPage] = kept;
    } else {
      ok = FALSE;
    }
  }
  // Also done when the cut has failed, because the page has been turned by then.
  SetModifiedFlag();
  UpdateAllViews(nullptr);
  return ok;
}

BOOL CImageDoc::Deskew(POINT p1, POINT p2) {
  BOOL ok = FALSE;
  // A level line needs no turning, and an upright one would divide by zero.
  if (p1.x != p2.x && p1.y != p2.y && GetCurrPage()) {
    // From (0, 0) to (100, 10) the slope is about 5.71 degrees, so a is -5.71 + 360 = 354.29.
    // Rotate receives -354.29, which is the same turn as 5.71.
    const double a = std::atan(double(p2.y - p1.y) / double(p2.x - p1.x)) * 180.0 / -M_PI + 360.0;
    if (MakeUndoCopy()) {
      // The undo copy was made just above, so Rotate is told not to make a second one of the same
      // page.
      ok = Rotate(-a, FALSE, FALSE);
      SetModifiedFlag();
    }
  }
  UpdateAllViews(nullptr);
  return ok;
}

// ---- Open and save ---------------------------------------------------------------------------

void CImageDoc::DeleteContents() {
  // Goes through all slots, whatever the page count says, and clears each one. Calling it again is
  // harmless, as OnOpenDocument does when loading fails.
  for (int i = 0; i < kMaxPages; ++i) {
    if (m_pPages[i]) FreeImg(m_pPages[i]);
    m_pPages[i] = nullptr;
  }
  m_nPages = 0;
  m_nCurPage = 0;
  if (m_pClip) FreeImg(m_pClip);
  m_pClip = nullptr;
  FreeCopies();
  CDocument::DeleteContents();
}

void CImageDoc::OpenPdf(LPCSTR pdf) {
  // The TIFF beside the PDF has its extension before the user is asked
  // about an existing file of that name.
  const CString tiff = TiffPathForPdf(pdf);
  // The TIFF is opened through the application, not loaded into this document, and comes back
  // through OnOpenDocument as an ordinary image file.
  if (PDFtoTiff(pdf, tiff))
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(tiff);
}

BOOL CImageDoc::OnOpenDocument(LPCSTR lpszPathName) {
  if (!lpszPathName) return FALSE;
  const CString path(lpszPathName);
  const int dot = path.ReverseFind('.');
  // The comparison ignores case, so "scan.PDF" is taken as a PDF too.
  if (dot >= 0 && path.Mid(dot + 1).CompareNoCase("pdf") == 0) {
    OpenPdf(lpszPathName);
    return FALSE;  // the PDF itself never becomes a document
  }
  // The old contents go before the file is read, so a failed open leaves an empty document.
  DeleteContents();
  SetModifiedFlag(FALSE);
  WORD compression = 0;
  SETOFIMGSTRUCT* set = CheckForFileExisting(lpszPathName) ? LoadMultipleImgComp(lpszPathName, &compression) : nullptr;
  bool ok = set && GetNbImages(set) > 0;
  if (ok) {
    // The file's own compression becomes the save format. If it is one the document cannot write,
    // ValidateSaveFormat replaces it later.
    m_nSaveFormat = compression;
    // At most kMaxPages pages are taken from the file.
    const int count = std::min(GetNbImages(set), int(kMaxPages));
    for (int i = 0; i < count && ok; ++i) {
      IMGSTRUCT* img = GetImage(set, i);
      // The pages are copied because the whole set is freed below. One page that cannot be copied
      // makes the entire open fail.
      IMGSTRUCT* copy = img && img->bitmapInfo ? ExtractImgArea(img, 0, 0, GetWidth(img), GetHeight(img)) : nullptr;
      if (copy) m_pPages[m_nPages++] = copy;
      else ok = false;
    }
  }
  if (set) FreeMultipleImg(set);
  if (!ok) {
    DeleteContents();
    // The compression read from the file selects the message, so a compressed BMP gets its own
    // explanation.
    AfxMessageBox(compression == kCompressedBmp ? IDS_COMPRESSED_BMP : IDS_CANNOT_OPEN, MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Transparent drawing is offered for bilevel pages only; OnNextPage and OnPrevPage apply the
  // same rule.
  if (!IsBilevel(m_pPages[0])) m_dwROP = kOpaque;
  if (COrkenna4App* app = GetOrkennaApp()) app->ViewActivated(kImageViewKind, false);
  return TRUE;
}

BOOL CImageDoc::OnSaveDocument(LPCSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName || m_nPages == 0) return FALSE;
  std::vector<IMGSTRUCT> pages;
  // The library wants the records side by side, so they are copied by value. The pixels still
  // belong to the pages, and the records in this vector must not be passed to FreeImg.
  for (int i = 0; i < m_nPages; ++i) pages.push_back(*m_pPages[i]);
  // The image library writes through a mirror file: the old file stays as
  // it was until the new one is complete.
  if (SaveMultipleImgArray(lpszPathName, pages.data(), m_nPages, m_nSaveFormat) != IMG_OK) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CImageDoc::ValidateSaveFormat(BOOL chooseDefault, BOOL warn) {
  // The default is Group 4 when every page is bilevel and PackBits as soon as one is not.
  if (chooseDefault) m_nSaveFormat = AreAllPagesBW() ? kGroup4 : kPackBits;
  UINT message = 0;
  BOOL valid = TRUE;
  switch (m_nSaveFormat) {
    case kGroup4:
      if (!AreAllPagesBW()) valid = FALSE, message = IDS_GROUP4_NEEDS_BW;
      break;
    case kBmp:
      // A BMP holds a single page.
      if (m_nPages != 1) valid = FALSE, message = IDS_BMP_ONE_PAGE;
      break;
    case kUncompressed:
    case kPackBits: break;
    default:
      // An unknown format is replaced by a fitting one but still reported as invalid, without a
      // message. DoSave then asks for a name with the new format preselected.
      m_nSaveFormat = AreAllPagesBW() ? kGroup4 : kPackBits;
      valid = FALSE;
      break;
  }
  if (message && warn) AfxMessageBox(message);
  return valid;
}

BOOL CImageDoc::GetSaveAsPathName(CString& name, BOOL bReplace) {
  // The dialog's filter number is mapped to a row here, so the rows must stand in the same order
  // as the filters in the string IDS_SAVE_FILTERS.
  static const struct {
    int format;
    const char* extension;
  } kFilters[] = {{kUncompressed, ".TIF"}, {kPackBits, ".TIF"}, {kGroup4, ".TIF"}, {kBmp, ".BMP"}};
  // Folder and extension are taken off: "/a/b/Page.tif" is proposed as "Page". A dot at the very
  // start does not count as an extension.
  CString proposed = name.IsEmpty() ? GetPathName() : name;
  const int slash = proposed.ReverseFind('/');
  if (slash >= 0) proposed = proposed.Mid(slash + 1);
  const int dot = proposed.ReverseFind('.');
  if (dot > 0) proposed = proposed.Left(dot);
  if (bReplace && proposed.IsEmpty()) proposed = GetTitle();
  int filter = 0;
  for (int i = 0; i < 4; ++i)
    if (kFilters[i].format == m_nSaveFormat) {
      filter = i;
      break;
    }
  CString filters;
  filters.LoadString(IDS_SAVE_FILTERS);
  CFileDialog dialog(FALSE, kFilters[filter].extension + 1, proposed, 6, filters);
  // The dialog counts filters from 1, the table from 0.
  dialog.m_ofn.nFilterIndex = DWORD(filter + 1);
  CString folder = HaveProperties() ? g_Properties->GetHiddenPropertyValue_string(IDP_SAVE_FOLDER) : CString();
  // The dialog gets a pointer into folder, which therefore has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return FALSE;
  CString chosen = dialog.GetPathName();
  const int chosenSlash = chosen.ReverseFind('/');
  if (HaveProperties() && chosenSlash >= 0)
    g_Properties->SetHiddenPropertyValue_string(IDP_SAVE_FOLDER, chosen.Left(chosenSlash));
  int index = int(dialog.m_ofn.nFilterIndex) - 1;
  // A filter number outside the table falls back to the one preselected.
  if (index < 0 || index > 3) index = filter;
  m_nSaveFormat = kFilters[index].format;
  const int chosenDot = chosen.ReverseFind('.');
  // Only a dot behind the last slash starts an extension. In "/scans.v2/page" the dot is at 6 and
  // the slash at 9, so nothing is cut and the name becomes "/scans.v2/page.TIF".
  if (chosenDot > chosenSlash) chosen = chosen.Left(chosenDot);
  name = chosen + kFilters[index].extension;
  return TRUE;
}

BOOL CImageDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  if (!GetCurrPage()) return FALSE;
  CString path(lpszPathName ? lpszPathName : "");
  // Without a path the default format is chosen and the result ignored, as the loop below asks for
  // a name anyway. With a path the present format is checked and the user told what is wrong.
  BOOL valid = path.IsEmpty() ? (ValidateSaveFormat(TRUE, FALSE), TRUE) : ValidateSaveFormat(FALSE, TRUE);
  // Asks again until there is a path and the format suits the pages; cancelling the dialog ends
  // the save.
  while (path.IsEmpty() || !valid) {
    if (!GetSaveAsPathName(path, bReplace)) return FALSE;
    valid = ValidateSaveFormat(FALSE, TRUE);
  }
  CWaitStatusText wait;
  if (!OnSaveDocument(path)) {
    AfxMessageBox(IDS_SAVE_FAILED, MB_ICONEXCLAMATION);
    return FALSE;
  }
  // With bReplace FALSE the document keeps its own path, as when saving a copy.
  if (bReplace) SetPathName(path);
  return TRUE;
}

// ---- Commands -------------------------------------------------------------------------------

void CImageDoc::OnUpdateDeletePage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nPages > 1); }

void CImageDoc::OnDeletePage() {
  // The last remaining page cannot be deleted.
  if (m_nPages <= 1) return;
  FreeImg(m_pPages[m_nCurPage]);
  for (int i = m_nCurPage; i + 1 < m_nPages; ++i) m_pPages[i] = m_pPages[i + 1];
  // After the shift the last two slots hold the same pointer; clearing the last one keeps
  // DeleteContents from freeing that page twice.
  m_pPages[--m_nPages] = nullptr;
  // After the last page is deleted the first is shown: with three pages and index 2 current, two
  // remain and the index becomes 0.
  if (m_nCurPage >= m_nPages) m_nCurPage = 0;
  // The copies were of the deleted page: undoing must not put it over
  // another one.
  FreeCopies();
  SetModifiedFlag();
  UpdateAllViews(nullptr);
  SwitchOffTemporaryModes();
}

void CImageDoc::OnUpdateNextPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurPage + 1 < m_nPages); }

void CImageDoc::OnNextPage() {
  if (m_nCurPage + 1 >= m_nPages) return;
  CWaitStatusText wait;
  // A clip survives the change of page, and in that case the views keep their selections too.
  if (!m_pClip) ClearSelectionsOfViews();
  // Both copies show the page being left; kept, an undo would put that page over the new one.
  FreeCopies();
  ++m_nCurPage;
  if (!IsPageBW()) m_dwROP = kOpaque;
  UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdatePrevPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurPage > 0); }

void CImageDoc::OnPrevPage() {
  if (m_nCurPage <= 0) return;
  CWaitStatusText wait;
  if (!m_pClip) ClearSelectionsOfViews();
  FreeCopies();
  --m_nCurPage;
  if (!IsPageBW()) m_dwROP = kOpaque;
  UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pUndo != nullptr); }

void CImageDoc::OnEditUndo() {
  if (!m_pUndo || m_nPages == 0) return;
  if (m_pRedo) FreeImg(m_pRedo);
  // The images change places without being copied: the page becomes the redo image and the undo
  // image becomes the page. There is one step, and OnEditRedo takes it back the same way.
  m_pRedo = m_pPages[m_nCurPage];
  m_pPages[m_nCurPage] = m_pUndo;
  m_pUndo = nullptr;
  UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateEditRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pRedo != nullptr); }

void CImageDoc::OnEditRedo() {
  if (!m_pRedo || m_nPages == 0) return;
  // The slot is emptied first because the present page is about to take it; an image left there
  // would be lost without being freed.
  if (m_pUndo) FreeImg(m_pUndo);
  m_pUndo = m_pPages[m_nCurPage];
  m_pPages[m_nCurPage] = m_pRedo;
  m_pRedo = nullptr;
  UpdateAllViews(nullptr);
}

void CImageDoc::OnUpdateInvert(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pClip == nullptr); }

void CImageDoc::OnInvert() {
  IMGSTRUCT* page = GetCurrPage();
  if (!page) return;
  {
    CWaitStatusText wait;
    // The page is inverted in place, so the copy must come first; if it fails the inversion is not
    // tried.
    if (MakeUndoCopy() && InvertImg(page) == IMG_OK) {
      SetModifiedFlag();
      UpdateAllViews(nullptr);
    }
  }
  SwitchOffTemporaryModes();
}

void CImageDoc::OnUpdateRangeRotate(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pClip == nullptr); }

INT_PTR CImageDoc::AskRotation(double& angle, int& option) {
  CRotateDlg dlg;
  const INT_PTR result = dlg.DoModal();
  // Angle and option are handed back even after a cancel, so the caller has to test the result
  // first.
  angle = dlg.m_dAngle;
  option = dlg.m_nOption;
  return result;
}

void CImageDoc::OnRangeRotate(UINT id) {
  if (!GetCurrPage()) return;
  if (id == ID_ROTATE_LEFT || id == ID_ROTATE_RIGHT) {
    // The sign depends on the depth because Rotate negates the angle for pages that are not
    // bilevel. Left is 90 on a bilevel page and -90 on a grey one, and RotateImg receives 90 in
    // both cases; right gives it -90.
    const double quarter = (id == ID_ROTATE_LEFT) == bool(IsPageBW()) ? 90 : -90;
    SwitchOffTemporaryModes();
    Rotate(quarter, TRUE, TRUE);
    return;
  }
  double angle = 0;
  int option = 0;
  if (AskRotation(angle, option) != IDOK || (option != 0 && option != 1)) return;
  // Whole degrees only: 2.7 becomes 2, and 0.8 becomes 0 and does nothing.
  angle = std::trunc(angle);
  if (angle == 0) return;
  // Option 1 lets the page grow to hold the turned image; option 0 keeps its size.
  Rotate(angle, option == 1, TRUE);
}

void CImageDoc::OnUpdateRangeEditMode(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(pCmdUI->m_nID - ID_EDIT_MODE_FIRST == UINT(m_eEditMode));
}

void CImageDoc::OnRangeEditMode(UINT id) { SetEditMode(EditMode(id - ID_EDIT_MODE_FIRST)); }

void CImageDoc::OnUpdateLineWidth(CCmdUI* pCmdUI) {
  // The handler also serves the button with identifier 19, which must not be used as an index into
  // the table.
  if (pCmdUI->m_nID >= ID_LINE_WIDTH_FIRST && pCmdUI->m_nID <= ID_LINE_WIDTH_LAST)
    pCmdUI->SetCheck(kPenWidths[pCmdUI->m_nID - ID_LINE_WIDTH_FIRST] == m_nPenWidth);
}

void CImageDoc::OnRangeLineWidth(UINT id) {
  if (id >= ID_LINE_WIDTH_FIRST && id <= ID_LINE_WIDTH_LAST) m_nPenWidth = kPenWidths[id - ID_LINE_WIDTH_FIRST];
  SwitchOffTemporaryModes();
}

void CImageDoc::OnUpdatePenBlack(CCmdUI* pCmdUI) { pCmdUI->SetRadio(m_crPen == 0); }
void CImageDoc::OnPenBlack() {
  m_crPen = 0;
  SwitchOffTemporaryModes();
}
void CImageDoc::OnUpdatePenWhite(CCmdUI* pCmdUI) { pCmdUI->SetRadio(m_crPen == 0xffffff); }
void CImageDoc::OnPenWhite() {
  m_crPen = 0xffffff;
  SwitchOffTemporaryModes();
}
void CImageDoc::OnUpdatePenColorSwitch(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_crPen != 0); }
void CImageDoc::OnPenColorSwitch() {
  // The exclusive or turns 0 into 0xffffff and back, which works because the constructor and the
  // pen commands store just these two values.
  m_crPen ^= 0xffffff;
  SwitchOffTemporaryModes();
}

void CImageDoc::OnUpdateTransparent(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(m_dwROP == kTransparent);
  pCmdUI->Enable(IsPageBW());
}
void CImageDoc::OnTransparent() {
  m_dwROP = kTransparent;
  UpdateAllViews(nullptr);
}
void CImageDoc::OnUpdateOpaque(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(m_dwROP == kOpaque);
  pCmdUI->Enable(IsPageBW());
}
void CImageDoc::OnOpaque() {
  m_dwROP = kOpaque;
  UpdateAllViews(nullptr);
}

void CImageDoc::OnImageInfo() {
  IMGSTRUCT* page = GetCurrPage();
  if (!page) return;
  IMGSTRUCT* shown = page;
  if (!IsBilevel(page)) {
    // The dialog is given a bilevel image, so a grey page is thresholded into a temporary one that
    // is freed after the dialog closes. The bit count reported is still that of the real page.
    shown = Thresholded(page, OptimalThreshold(page));
    if (!shown) return;
  }
  CImageInfoDlg dlg;
  dlg.SetImg(shown);
  dlg.m_nBitCount = GetBitCount(page);
  // Page numbers shown to the user start at 1.
  dlg.SetInfo(GetPathName(), m_nCurPage + 1);
  dlg.DoModal();
  if (shown != page) FreeImg(shown);
}

void CImageDoc::OnUpdateConvertToBW(CCmdUI* pCmdUI) { pCmdUI->Enable(GetCurrPage() && !IsPageBW()); }

// level and allPages go in and come out, so a dialog opened again starts from the last choice and,
// through the rectangle, at the last place. The caller may pass one rectangle for both parameters,
// because placeIn is read before placedAt is written.
INT_PTR CImageDoc::AskThresholdLevel(int& level, int& allPages, bool allPagesShown, const CRect& placeIn,
                                     CRect& placedAt) {
  CThresholdDlg dlg(level);
  dlg.HideDescriptionText();
  dlg.m_bShowAllPages = allPagesShown;
  dlg.m_rectWindow = placeIn;
  dlg.m_nAllPages = allPages;
  const INT_PTR result = dlg.DoModal();
  level = dlg.m_nThreshold;
  allPages = dlg.m_nAllPages;
  placedAt = dlg.m_rectWindow;
  return result;
}

void CImageDoc::OnConvertToBW() {
  IMGSTRUCT* page = GetCurrPage();
  if (!page || IsBilevel(page)) return;
  // Limited to 0 to 255, since Thresholded passes the level on as a byte.
  int level = OptimalThreshold(page) & 0xff;
  int allPages = 1;
  CRect place(0, 0, 0, 0);
  INT_PTR result;
  bool previewed = false;
  // The dialog closes for each preview and is opened again afterwards; any other result ends the
  // loop.
  for (;;) {
    result = AskThresholdLevel(level, allPages, m_nPages > 1, place, place);
    if (result != CThresholdDlg::IDC_PREVIEW) break;
    // The page at the chosen level, shown in place of the page until the
    // dialog opens again.
    IMGSTRUCT* preview = Thresholded(page, level);
    if (!preview) continue;
    m_pPages[m_nCurPage] = preview;
    UpdateAllViews(nullptr);
    // The real page returns to its slot before the preview is freed, so the slot does not point at
    // a freed image.
    m_pPages[m_nCurPage] = page;
    FreeImg(preview);
    previewed = true;
  }
  if (result == IDOK) {
    // The undo copy covers the current page, even when the other pages are converted as well.
    if (!MakeUndoCopy()) return;
    CWaitStatusText wait;
    for (int i = 0; i < m_nPages; ++i) {
      if (i != m_nCurPage && !allPages) continue;
      // Pages that are already bilevel are left alone. The rest share the one level chosen in the
      // dialog, and a page whose conversion fails stays as it is.
      if (IsBilevel(m_pPages[i])) continue;
      if (IMGSTRUCT* bw = Thresholded(m_pPages[i], level)) {
        FreeImg(m_pPages[i]);
        m_pPages[i] = bw;
      }
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    SwitchOffTemporaryModes();
  } else if (previewed) {
    // After a cancel the views may still show the preview, so the unchanged page is drawn again.
    UpdateAllViews(nullptr);
  }
}
