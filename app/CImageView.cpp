/*
 * Shows the current page of a CImageDoc at one of twelve zoom steps and turns mouse, key and menu
 * input into edits of that page's pixels. The selection rectangle is kept in zoomed view pixels,
 * scroll offset included, while strokes and page edits use image pixels. A press starts a
 * selection, line, stroke or drag, moves extend it as an overlay, and the release, or a press
 * outside a floating clip, writes it into the page. The document's UpdateAllViews then leads back
 * to OnUpdate, which rebuilds the scaled screen bitmap, scroll sizes and status bar. The document
 * owns the clip image and the view its screen bitmap, so the two must be dropped together.
 */
#include "app/CImageView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/CImageDoc.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/CClientDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/CPrintInfo.h"
#include "framework/windows/CWinApp.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "toolboxes/CQZToolBox.h"
#include "ui/CTaskDlg.h"

// g_ImageEditorRecogFile belongs to the recognition dialog, which reads it.

namespace {

const UINT ID_CROP = 32805;
const UINT ID_EDIT_COPY_IMG = 57634;
const UINT ID_EDIT_CUT_IMG = 57635;
const UINT ID_EDIT_CLEAR_IMG = 57632;
const UINT ID_EDIT_PASTE_IMG = 57637;
const UINT ID_EDIT_SELECT_ALL_IMG = 57642;
const UINT ID_CANCEL_IMG = 2;
const UINT ID_CONVERT_TO_BW = 34107;
const UINT ID_FILE_PRINT_IMG = 57607;
// The last index of kZoomPercent; it has to agree with that table and with the "+ 11" of the zoom
// command ranges in the message map.
const int kLastZoomStep = 11;

bool IsBilevel(const IMGSTRUCT* img) { return img && img->bitmapInfo && GetBitCount(img) == 1; }

// The bitmap pixel for pixel with its top left at the point (logical).
void DrawBitmapAt(CDC* dc, CBitmap* bitmap, const CRect& at) {
  // The image is drawn straight into the graphics context, past the DC's own mapping, so the
  // viewport origin is added by hand; without it a scrolled page would be painted unscrolled. The
  // image is fitted to the rectangle's size, which OnPrint relies on to scale a page.
  plat::GraphicsContext* gc = AfxContextFromHdc(dc->GetSafeHdc());
  if (gc == nullptr || bitmap == nullptr || bitmap->GetImage() == nullptr) return;
  const CPoint org = dc->GetViewportOrg();
  gc->drawImageTopDown(plat::makeRect(at.left + org.x, at.top + org.y, at.Width(), at.Height()), bitmap->GetImage());
}

// Sets or clears one pixel of a bilevel or grey page (white: paper).
void PutPixel(IMGSTRUCT* img, int x, int y, bool white) {
  // Pen squares and clips may hang over the page's edge; the pixels outside are dropped here, so
  // callers need no clipping of their own.
  if (x < 0 || y < 0 || x >= GetWidth(img) || y >= GetHeight(img)) return;
  BYTE* row = GetLine(img, y);
  if (GetBitCount(img) == 1) {
    // The leftmost pixel is the highest bit of its byte: x = 10 gives byte 1 and mask 0x20. A set
    // bit is ink, so white clears it.
    const BYTE bit = BYTE(0x80 >> (x & 7));
    row[x >> 3] = white ? BYTE(row[x >> 3] & ~bit) : BYTE(row[x >> 3] | bit);
  } else if (GetBitCount(img) == 8) {
    row[x] = white ? 255 : 0;
  }
}

const int kImageViewKind = 32;
// The status bar: 11 panes; panes 1 to 4 100 wide, 5 to 9 none, 10 30 wide.
const int kStatusPanes = 11;
// How near an edge a held button scrolls the view, and by how much.
const int kAutoScrollZone = 9, kAutoScrollStep = 10;
// The standard cursors of the selection's hit modes 0 to 9.
const UINT kHitCursors[10] = {32512, 32646, 32644, 32644, 32645, 32645, 32642, 32642, 32643, 32643};

// Null when the view has no frame window above it or the frame has no status bar; callers test for
// that before writing to a pane.
CStatusBarMac* StatusBarOf(const CWnd* view) {
  auto* frame = dynamic_cast<CFrameWnd*>(view->GetParentFrame());
  return frame != nullptr ? frame->m_pStatusBarMac : nullptr;
}

// A grey value below 128 counts as ink, so 127 is ink and 128 is paper. There is no bounds check:
// the caller must keep x and y inside the image.
bool PixelIsInk(const IMGSTRUCT* img, int x, int y) {
  const BYTE* row = GetLine(img, y);
  if (GetBitCount(img) == 1) return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
  return row[x] < 128;
}

// A pen line of the width between two points, as squares along the line.
void StampLine(IMGSTRUCT* img, CPoint a, CPoint b, int width, bool white) {
  // The longer axis sets the number of steps, so the line has no gaps: (0,0) to (4,2) takes 4
  // steps through (0,0), (1,0), (2,1), (3,1) and (4,2). Equal ends give 0 steps and a single
  // square, with the division skipped.
  const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  // The square spans exactly the width: 3 gives -1 to 1, and 4 gives -1 to 2, the extra pixel
  // falling to the right and below.
  const int lo = -(width - 1) / 2, hi = width / 2;
  for (int i = 0; i <= steps; ++i) {
    const int x = steps ? a.x + (b.x - a.x) * i / steps : a.x;
    const int y = steps ? a.y + (b.y - a.y) * i / steps : a.y;
    for (int dy = lo; dy <= hi; ++dy)
      for (int dx = lo; dx <= hi; ++dx) PutPixel(img, x + dx, y + dy, white);
  }
}

}  // namespace

IMPLEMENT_DYNCREATE(CImageFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CImageFrame, CMDIChildWnd)
END_MESSAGE_MAP()

const int CImageView::kZoomPercent[12] = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400};

// One map entry that sends the update of a run of command ids to a single handler, which tells
// them apart by m_nID. It uses ThisClass and so works only between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP.
#define ON_UPDATE_COMMAND_UI_RANGE_VIEW(id, idLast, fn)                   \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(idLast), AfxSigCmdUI, \
   AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &ThisClass::fn)},

IMPLEMENT_DYNCREATE(CImageView, CScrollView)

BEGIN_MESSAGE_MAP(CImageView, CScrollView)
  ON_UPDATE_COMMAND_UI(ID_CROP, OnUpdateCrop)
  ON_COMMAND(ID_CROP, OnCrop)
  ON_UPDATE_COMMAND_UI_RANGE_VIEW(CImageView::kFirstZoomCommand, CImageView::kFirstZoomCommand + 11, OnUpdateRangeZoom)
  ON_COMMAND_RANGE(CImageView::kFirstZoomCommand, CImageView::kFirstZoomCommand + 11, OnRangeZoom)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_IMG, OnUpdateEditCopy)
  ON_COMMAND(ID_EDIT_COPY_IMG, OnEditCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_IMG, OnUpdateEditPaste)
  ON_COMMAND(ID_EDIT_PASTE_IMG, OnEditPaste)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_IMG, OnUpdateEditCut)
  ON_COMMAND(ID_EDIT_CUT_IMG, OnEditCut)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR_IMG, OnUpdateEditClear)
  ON_COMMAND(ID_EDIT_CLEAR_IMG, OnEditClear)
  ON_COMMAND(ID_EDIT_SELECT_ALL_IMG, OnEditSelectAll)
  ON_COMMAND(ID_CANCEL_IMG, OnCancel)
  ON_COMMAND(CImageView::kRecognitionCommand, OnRecognition)
  ON_COMMAND(CImageView::kLineWidthCommand, OnLineWidth)
  // Print: the view's pages through the base print loop, always offered.
  ON_COMMAND(ID_FILE_PRINT_IMG, OnFilePrint)
END_MESSAGE_MAP()

CImageView::CImageView() = default;

// The view owns the clip's screen bitmap; the clip image itself stays with the document and is not
// freed here.
CImageView::~CImageView() { delete m_pClipBitmap; }

// Null without a document or with one of another class. Helpers that use the result untested, such
// as DrawSelection and BeginDragging, count on their callers having checked it.
CImageDoc* CImageView::GetDocument() const { return dynamic_cast<CImageDoc*>(m_pDocument); }

// Fractions are cut off, so a trip to the screen and back can lose pixels: at 50 percent, x = 101
// becomes 50 and comes back as 100. Keep image coordinates where exact positions matter.
CPoint CImageView::ImageToDevice(CPoint p) const {
  const double z = GetZoom();
  return CPoint(int(p.x * z), int(p.y * z));
}

CPoint CImageView::DeviceToImage(CPoint p) const {
  const double z = GetZoom();
  return CPoint(int(p.x / z), int(p.y / z));
}

// The corners are converted one by one, not the size, so rectangles that touch in the image still
// touch on the screen. The corners are not sorted, and a rectangle dragged backwards stays so.
CRect CImageView::ImageToDevice(const CRect& r) const {
  const CPoint a = ImageToDevice(r.TopLeft()), b = ImageToDevice(r.BottomRight());
  return CRect(a.x, a.y, b.x, b.y);
}

// Because the corners are cut off separately, the size can depend on the position: at 200 percent
// a span from 1 to 4 becomes 0 to 2, but one from 0 to 3 becomes 0 to 1.
CRect CImageView::DeviceToImage(const CRect& r) const {
  const CPoint a = DeviceToImage(r.TopLeft()), b = DeviceToImage(r.BottomRight());
  return CRect(a.x, a.y, b.x, b.y);
}

// The page's extent in zoomed pixels from (0,0), without the scroll offset. It is empty without a
// page, which callers can use without a separate test.
CRect CImageView::GetRectDevice() const {
  CImageDoc* doc = GetDocument();
  IMGSTRUCT* page = doc ? doc->GetCurrPage() : nullptr;
  if (!page || !page->bitmapInfo) return CRect(0, 0, 0, 0);
  return ImageToDevice(CRect(0, 0, GetWidth(page), GetHeight(page)));
}

CRect CImageView::GetRectImage() const {
  CImageDoc* doc = GetDocument();
  IMGSTRUCT* page = doc ? doc->GetCurrPage() : nullptr;
  if (!page || !page->bitmapInfo) return CRect(0, 0, 0, 0);
  return CRect(0, 0, GetWidth(page), GetHeight(page));
}

// Renders the whole image scaled to the size of deviceRect; imageRect has no effect, and callers
// pass an empty one. When the image is missing the old bitmap stays, but an unsupported depth
// returns FALSE with the old bitmap already deleted.
BOOL CImageView::UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image, const CRect& imageRect, const CRect& deviceRect) {
  if (!image || !image->bitmapInfo || !image->bits) return FALSE;
  bitmap.DeleteObject();
  // At least one pixel each way: at 8 percent a clip 12 pixels wide would come out as 0.
  const int w = std::max(1, deviceRect.Width()), h = std::max(1, deviceRect.Height());
  (void)imageRect;
  if (GetBitCount(image) == 1)
    return bitmap.Mac_CreateBWBitmap(w, h, GetWidth(image), GetHeight(image), image->bits, false, false);
  if (GetBitCount(image) == 8)
    return bitmap.Mac_CreateGrayBitmap(w, h, GetWidth(image), GetHeight(image), image->bits, false);
  return FALSE;
}

BOOL CImageView::UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image) {
  if (!image || !image->bitmapInfo) return FALSE;
  const CRect whole(0, 0, GetWidth(image), GetHeight(image));
  return UpdateBitmap(bitmap, image, whole, whole);
}

// Drops the selection with its clip, both the screen bitmap and the document's image, without
// laying the clip on the page. Clearing the hit mode also ends a drag, since OnMouseMove moves a
// selection only while that mode is not 0.
void CImageView::SetSelEmpty() {
  delete m_pClipBitmap;
  m_pClipBitmap = nullptr;
  if (CImageDoc* doc = GetDocument()) doc->ReleaseClip();
  m_sel.m_rect.SetRectEmpty();
  m_sel.m_nHitMode = 0;
  if (GetSafeHwnd()) Invalidate();
}

// Rebuilds the clip's screen bitmap at the present zoom, so it has to run again after a zoom
// change; OnUpdate sees to that.
void CImageView::RenderClip() {
  CImageDoc* doc = GetDocument();
  IMGSTRUCT* clip = doc ? doc->GetClip() : nullptr;
  if (!clip) return;
  if (!m_pClipBitmap) m_pClipBitmap = new CBitmap;
  const CRect device = ImageToDevice(CRect(0, 0, GetWidth(clip), GetHeight(clip)));
  // A grey clip over a bilevel page is shown thresholded, the way DrawSelection will lay it down.
  // The threshold goes into a temporary image, and the document's clip keeps its grey values.
  if (doc->IsPageBW() && GetBitCount(clip) == 8) {
    IMGSTRUCT* bw = CreateImg();
    if (bw && GRAYToBINARY(bw, clip, BYTE(OptimalThreshold(clip))) == IMG_OK) {
      UpdateBitmap(*m_pClipBitmap, bw, CRect(), device);
      m_bClipThresholded = true;
    }
    if (bw) FreeImg(bw);
  } else {
    UpdateBitmap(*m_pClipBitmap, clip, CRect(), device);
    m_bClipThresholded = false;
  }
}

// Brings the view in line with the document after a change of page, pixels, zoom or edit mode. The
// clear-selection hint just empties the selection; other calls rebuild the page bitmap from the
// current image.
void CImageView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CImageDoc* doc = GetDocument();
  if (lHint == CImageDoc::kHintClearSelection) {
    SetSelEmpty();
    return;
  }
  IMGSTRUCT* page = doc ? doc->GetCurrPage() : nullptr;
  if (!page) return;
  if (!IsBilevel(page) && !m_bConversionOffered) {
    // The flag is set before the command goes out, so the updates that follow do not offer the
    // conversion again. The command is posted, not sent, and therefore runs after this update has
    // finished.
    m_bConversionOffered = true;
    if (CWnd* main = AfxGetModuleState()->m_pMainWnd) main->PostMessage(WM_COMMAND, ID_CONVERT_TO_BW);
  }
  const CRect device = GetRectDevice();
  // The scroll ranges must fit the new zoom before CenterAtPoint runs below, as a scroll position
  // is limited by them.
  SetScrollSizes(MM_TEXT, CSize(device.Width(), device.Height()));
  UpdateBitmap(m_bitmap, page, CRect(), device);
  // Outside select mode neither a selection nor a floating clip may remain. In select mode a clip
  // without a rectangle has no place on the page and is released too.
  if (doc->GetEditMode() != CImageDoc::kModeSelect) {
    m_sel.m_rect.SetRectEmpty();
    if (doc->GetClip()) doc->ReleaseClip();
  } else if (doc->GetClip() && m_sel.m_rect.IsRectEmpty()) {
    doc->ReleaseClip();
  }
  // Keeps the screen bitmap in step with the document's clip, which may have been released just
  // above or by another caller. If the clip is still there, it is rendered anew for the current
  // zoom.
  if (m_pClipBitmap && !doc->GetClip()) {
    delete m_pClipBitmap;
    m_pClipBitmap = nullptr;
  } else if (m_pClipBitmap) {
    RenderClip();
  }
  StatusBarZoom();
  StatusBarPage();
  StatusBarSize(GetRectImage().Size());
  if (GetSafeHwnd()) Invalidate();
  // A one-time request left by ZoomAt. The point is held in image pixels, so it is still right
  // after the zoom has changed.
  if (m_bCentre) {
    CenterAtPoint(m_ptCentre);
    m_bCentre = false;
  }
}

// Puts an image point in the middle of the window, or as near as the page's top left edge allows.
// At 50 percent the point (400,300) lies at (200,150), and a 300 by 200 window scrolls to (50,50).
void CImageView::CenterAtPoint(CPoint imagePoint) {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint at = ImageToDevice(imagePoint);
  ScrollToPosition(CPoint(std::max(0, at.x - client.Width() / 2), std::max(0, at.y - client.Height() / 2)));
}

// Scrolls when the pointer, in client coordinates, is within 9 pixels of an edge or beyond it, and
// returns FALSE if nothing moved. It runs from OnMouseMove, so a pointer held still does not go on
// scrolling.
BOOL CImageView::AutomaticScroll(CPoint p) {
  if (!GetSafeHwnd()) return FALSE;
  CRect client;
  GetClientRect(&client);
  CSize by(0, 0);
  if (p.x - client.left <= kAutoScrollZone) by.cx = -kAutoScrollStep;
  else if (client.right - p.x <= kAutoScrollZone) by.cx = kAutoScrollStep;
  if (p.y - client.top <= kAutoScrollZone) by.cy = -kAutoScrollStep;
  else if (client.bottom - p.y <= kAutoScrollZone) by.cy = kAutoScrollStep;
  if (by.cx == 0 && by.cy == 0) return FALSE;
  // The bars take the new position (limited to their ranges); the view
  // then redraws what moved.
  const CPoint old = GetDeviceScrollPosition();
  if (by.cx != 0) SetScrollPos(SB_HORZ, old.x + by.cx, TRUE);
  if (by.cy != 0) SetScrollPos(SB_VERT, old.y + by.cy, TRUE);
  // The position is read back because the bars may have stopped at the end of their range; the
  // view is then scrolled by the real difference, not by the step asked for.
  const CPoint now = GetDeviceScrollPosition();
  if (now == old) return FALSE;
  return OnScrollBy(CSize(now.x - old.x, now.y - old.y), TRUE);
}

BOOL CImageView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  // The floating clip is drawn where the selection was: that area is
  // painted again after the scroll.
  if (m_pClipBitmap && bDoScroll && GetSafeHwnd()) {
    // The selection is held in page coordinates; taking off the scroll position gives client ones,
    // as InvalidateRect needs. This must come before the base call, which changes that position.
    // The extra pixel covers the frame.
    CRect old = m_sel.m_rect;
    old.NormalizeRect();
    old.OffsetRect(-GetDeviceScrollPosition());
    old.InflateRect(1, 1);
    InvalidateRect(&old);
  }
  return CScrollView::OnScrollBy(sizeScroll, bDoScroll);
}

void CImageView::ScrollImage(int bar, UINT code, UINT position) {
  // OnScroll takes the horizontal code in the low byte and the vertical one in the high byte, with
  // 0xff for a direction that stays put: code 1 gives 0xff01 for SB_HORZ and code 3 gives 0x03ff
  // for SB_VERT.
  const UINT codes = bar == SB_HORZ ? (0xff00u | (code & 0xff)) : (((code & 0xff) << 8) | 0xffu);
  OnScroll(codes, position, TRUE);
}

// ---- Status bar -------------------------------------------------------------------------------

void CImageView::StatusBarZoom() {
  if (CStatusBarMac* bar = StatusBarOf(this)) {
    CString text;
    text.Format("%d%%", kZoomPercent[m_nZoom]);
    bar->SetPaneText(10, text, TRUE);
  }
}

void CImageView::StatusBarPage() {
  CStatusBarMac* bar = StatusBarOf(this);
  CImageDoc* doc = GetDocument();
  if (!bar || !doc) return;
  // The text comes from a string resource that must take two integers, the page number counted
  // from 1 and then the number of pages.
  CString format, text;
  format.LoadString(24695);
  text.Format(format, doc->GetPageNum() + 1, doc->GetNumPages());
  bar->SetPaneText(2, text, TRUE);
}

void CImageView::StatusBarPosition(CPoint imagePoint) {
  if (CStatusBarMac* bar = StatusBarOf(this)) {
    CString text;
    text.Format("%d,%d", imagePoint.x, imagePoint.y);
    bar->SetPaneText(3, text, TRUE);
  }
}

// The sign matters while a clip is dragged, when the pane shows how far it has moved and a move
// left or up is negative. Otherwise the size is shown without a sign.
void CImageView::StatusBarSize(CSize size, bool showSign) {
  if (CStatusBarMac* bar = StatusBarOf(this)) {
    CString text;
    if (showSign) text.Format("%dx%d", size.cx, size.cy);
    else text.Format("%dx%d", std::abs(size.cx), std::abs(size.cy));
    bar->SetPaneText(4, text, TRUE);
  }
}

CString CImageView::GetStatusText(int pane) const {
  CStatusBarMac* bar = StatusBarOf(this);
  return bar ? bar->GetPaneText(pane) : CString();
}

// ---- Creation and activation -----------------------------------------------------------------

int CImageView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CScrollView::OnCreate(lpcs) == -1) return -1;
  CTaskDlg::CloseTaskDlg();
  if (auto* frame = dynamic_cast<CFrameWnd*>(GetParentFrame())) {
    frame->MacCreateScroll(WS_HSCROLL);
    frame->MacCreateScroll(WS_VSCROLL);
    // The frame keeps its status bar, so one that is already there is reused and its panes are not
    // set up again.
    if (frame->m_pStatusBarMac == nullptr)
      if (CStatusBarMac* bar = frame->MacCreateStatusBar(kStatusPanes)) {
        for (int i = 1; i <= 4; ++i) bar->SetPaneSize(i, 100);
        for (int i = 5; i <= 9; ++i) bar->SetPaneSize(i, 0);
        bar->SetPaneSize(10, 30);
      }
  }
  return 0;
}

void CImageView::ShowActive() {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  StatusBarZoom();
  StatusBarPage();
  StatusBarSize(GetRectImage().Size());
  if (COrkenna4App* app = GetOrkennaApp()) app->ViewActivated(kImageViewKind, false);
}

void CImageView::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CScrollView::OnActivate(nState, pWndOther, bMinimized);
  if (bMinimized) ShowActive();
}

void CImageView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  if (bActivate) {
    // No score is edited here: the palettes have no document.
    thePal.ChangeDocument(nullptr);
    ShowActive();
  }
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Picks the cursor from the edit mode. When no cursor is chosen, or the pointer is not over the
// client area, the base class decides and m_nShownCursor is 0.
BOOL CImageView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CImageDoc* doc = GetDocument();
  if (nHitTest == HTCLIENT && doc) {
    UINT id = 0;
    switch (doc->GetEditMode()) {
      case CImageDoc::kModeZoom: id = kZoomCursor; break;
      case CImageDoc::kModeLine:
      case CImageDoc::kModeFreehand:
      case CImageDoc::kModeDeskew: id = kPenCursor; break;
      case CImageDoc::kModeSelect: {
        // This message carries no position, so the point stored by OnMouseMove is used, turned
        // into page coordinates.
        const int hit = m_sel.DetermineMode(ViewPoint(m_ptLastMouse));
        // With a floating clip a cursor is set only inside it, because OnLButtonDownEditSel does
        // not resize the selection then. The range test guards the table against hit modes outside
        // 0 to 9.
        if (hit == CImgSelection::kInside || !doc->GetClip()) id = kHitCursors[hit >= 0 && hit <= 9 ? hit : 0];
        break;
      }
      default: break;
    }
    if (id != 0) {
      HCURSOR cursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id)));
      // If the numbered cursor cannot be loaded, the arrow is shown and recorded instead, so the
      // pointer does not vanish.
      if (cursor == nullptr) {
        cursor = ::LoadCursorA(nullptr, IDC_ARROW);
        id = 32512;
      }
      ::SetCursor(cursor);
      m_nShownCursor = id;
      return TRUE;
    }
  }
  m_nShownCursor = 0;
  return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

// Expects a document and a clip bitmap; OnDraw checks both first. The page is painted before the
// clip, so paper made transparent shows the page beneath.
void CImageView::OnDrawClip(CDC* pDC) {
  CImageDoc* doc = GetDocument();
  DrawBitmapAt(pDC, &m_bitmap, GetRectDevice());
  CRect at = m_sel.m_rect;
  at.NormalizeRect();
  // The selection frame runs one pixel outside the clip. SelectionImageRect(true) takes off the
  // same pixel when the clip is laid down, so it lands where it is shown.
  at.DeflateRect(1, 1);
  // Set at each paint, since the user can switch between transparent and opaque while the clip
  // floats.
  if (doc->GetROP() == CImageDoc::kTransparent) m_pClipBitmap->Mac_MakeGrayTransparent();
  else m_pClipBitmap->Mac_MakeGrayOpaque();
  DrawBitmapAt(pDC, m_pClipBitmap, at);
}

void CImageView::DrawPolyLineOnScreen(CDC* pDC) const {
  CImageDoc* doc = GetDocument();
  // A stroke of one point shows nothing here; its dot appears on the page at release, through
  // DrawPolyLine.
  if (!doc || m_stroke.size() < 2) return;
  // Rounded up and at least 1, so a thin pen stays visible when zoomed out: width 1 at 33 percent
  // draws 1 pixel, and width 5 at 50 percent draws 3.
  const int width = std::max(1, int(std::ceil(doc->GetPenWidth() * GetZoom())));
  CPen pen(PS_SOLID, width, doc->GetPenColor());
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(ImageToDevice(m_stroke[0]));
  for (size_t i = 1; i < m_stroke.size(); ++i) pDC->LineTo(ImageToDevice(m_stroke[i]));
  // The old pen goes back before the local one is destroyed, as a pen must not be deleted while
  // the DC still uses it.
  pDC->SelectObject(old);
}

void CImageView::OnDraw(CDC* pDC) {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  ++m_nPainted;
  const CRect device = GetRectDevice();
  if (m_pClipBitmap) OnDrawClip(pDC);
  else DrawBitmapAt(pDC, &m_bitmap, device);
  const double z = GetZoom();
  const int penWidth = int(std::ceil(doc->GetPenWidth() * z));
  // A copy, because the frame is normalized for drawing while a drag in progress may still depend
  // on which corner is which.
  CRect sel = m_sel.m_rect;
  // The overlays show what has not yet been written into the page: the selection frame, the line,
  // the deskew line or the freehand stroke.
  switch (doc->GetEditMode()) {
    case CImageDoc::kModeSelect: {
      CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
      CPen* old = pDC->SelectObject(&pen);
      CImgSelection box(sel);
      box.m_rect.NormalizeRect();
      box.DrawBox(pDC, nullptr, false);
      pDC->SelectObject(old);
      break;
    }
    case CImageDoc::kModeLine: CImgSelection(sel).DrawLine(pDC, std::max(1, penWidth), doc->GetPenColor(), 13); break;
    case CImageDoc::kModeDeskew: CImgSelection(sel).DrawLine(pDC, 1, RGB(255, 0, 0), 10); break;
    case CImageDoc::kModeFreehand: DrawPolyLineOnScreen(pDC); break;
    default: break;
  }
  // The area right of and below the page.
  CRect client;
  GetClientRect(&client);
  client.OffsetRect(GetDeviceScrollPosition());
  const COLORREF outside = GetSysColor(12);
  // The right strip takes the full height and the bottom strip stops at the page's right edge, so
  // the corner is filled once. An unscrolled 400 by 300 window over a 300 by 200 page gets strips
  // of 100 by 300 and 300 by 100.
  if (client.right > device.right) pDC->FillSolidRect(device.right, client.top, client.right - device.right, client.Height(), outside);
  if (client.bottom > device.bottom)
    pDC->FillSolidRect(client.left, device.bottom, std::min(device.right, client.right) - client.left,
                       client.bottom - device.bottom, outside);
}

// ---- Mouse ------------------------------------------------------------------------------------

void CImageView::ZoomAt(CPoint viewPoint, int step) {
  // The point must be converted before m_nZoom changes, because DeviceToImage uses the current
  // step. OnUpdate then centres on it. The selection is not rescaled here: both callers are in
  // zoom mode, where OnUpdate empties it.
  m_ptCentre = DeviceToImage(viewPoint);
  m_bCentre = true;
  m_nZoom = step;
  if (CImageDoc* doc = GetDocument()) doc->UpdateAllViews(nullptr);
}

// The selection in image pixels. With shrink the one-pixel frame is left out: at 100 percent a box
// from 10 to 50 becomes 11 to 49. Cutting, whitening and laying down use the shrunk form, copying
// the full box.
CRect CImageView::SelectionImageRect(bool shrink) const {
  CRect r = m_sel.m_rect;
  r.NormalizeRect();
  if (shrink) r.DeflateRect(1, 1);
  return DeviceToImage(r);
}

void CImageView::OnLButtonDown(UINT, CPoint point) {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  const CPoint p = ViewPoint(point);
  switch (doc->GetEditMode()) {
    case CImageDoc::kModeSelect: OnLButtonDownEditSel(p); break;
    case CImageDoc::kModeFreehand:
      // The stroke starts with the pressed point, so a click without a move still leaves a dot.
      // The fall-through then starts the tracking in m_sel, as the line modes do.
      m_stroke.clear();
      m_stroke.push_back(DeviceToImage(p));
      [[fallthrough]];
    case CImageDoc::kModeLine:
    case CImageDoc::kModeDeskew:
      m_sel.Begin(p, this, m_sel.DetermineMode(p), 0);
      Invalidate();
      break;
    case CImageDoc::kModeZoom:
      if (m_nZoom < kLastZoomStep) ZoomAt(p, m_nZoom + 1);
      break;
    default: break;
  }
}

// Lays the clip down opaquely, paper included, with its top left at an image point that may lie
// off the page. Grey on grey keeps its values; other pairs go through ink and paper, so a bilevel
// clip on a grey page gives 0 or 255.
void CImageView::CopyBitmapBits(IMGSTRUCT* page, const IMGSTRUCT* clip, CPoint at) {
  if (!page || !clip) return;
  for (int y = 0; y < GetHeight(clip); ++y)
    for (int x = 0; x < GetWidth(clip); ++x) {
      const int px = at.x + x, py = at.y + y;
      if (px < 0 || py < 0 || px >= GetWidth(page) || py >= GetHeight(page)) continue;
      if (GetBitCount(page) == 8 && GetBitCount(clip) == 8) GetLine(page, py)[px] = GetLine(clip, y)[x];
      else PutPixel(page, px, py, !PixelIsInk(clip, x, y));
    }
}

void CImageView::CopyBitmapBitsMask(IMGSTRUCT* page, const IMGSTRUCT* clip, CPoint at) {
  if (!page || !clip) return;
  // Only the clip's ink is laid down: its paper leaves the page visible.
  // On a grey page a grey clip darkens, never lightens, what is under it.
  for (int y = 0; y < GetHeight(clip); ++y)
    for (int x = 0; x < GetWidth(clip); ++x) {
      const int px = at.x + x, py = at.y + y;
      if (px < 0 || py < 0 || px >= GetWidth(page) || py >= GetHeight(page)) continue;
      if (GetBitCount(page) == 8 && GetBitCount(clip) == 8) {
        BYTE& dst = GetLine(page, py)[px];
        // The darker value wins: over a page value of 100 a clip value of 200 leaves 100, and one
        // of 40 gives 40.
        dst = std::min(dst, GetLine(clip, y)[x]);
      } else if (PixelIsInk(clip, x, y)) {
        PutPixel(page, px, py, false);
      }
    }
}

// Writes the pending line, stroke or clip into the page's pixels, depending on the edit mode. It
// takes no undo copy and leaves the clip in place.
void CImageView::DrawSelection(IMGSTRUCT* page) {
  CImageDoc* doc = GetDocument();
  switch (doc->GetEditMode()) {
    case CImageDoc::kModeLine: {
      // The rectangle's corners are the line's two ends and are used as they stand; sorting them
      // would turn a line that rises to the right into one that falls.
      std::vector<CPoint> line = {DeviceToImage(m_sel.m_rect.TopLeft()), DeviceToImage(m_sel.m_rect.BottomRight())};
      DrawPolyLine(page, line, doc->GetPenWidth(), doc->GetPenColor());
      break;
    }
    case CImageDoc::kModeFreehand: DrawPolyLine(page, m_stroke, doc->GetPenWidth(), doc->GetPenColor()); break;
    case CImageDoc::kModeSelect: {
      IMGSTRUCT* clip = doc->GetClip();
      if (!clip) break;
      // Over a bilevel page a grey clip goes down thresholded, as it shows.
      IMGSTRUCT* bw = nullptr;
      // The pointer is switched to a thresholded copy for this call, and the document's own clip
      // is not altered. The copy is freed after the pixels have been laid down.
      if (m_bClipThresholded || (IsBilevel(page) && GetBitCount(clip) == 8)) {
        bw = CreateImg();
        if (bw && GRAYToBINARY(bw, clip, BYTE(OptimalThreshold(clip))) == IMG_OK) clip = bw;
      }
      const CPoint at = SelectionImageRect(true).TopLeft();
      if (doc->GetROP() == CImageDoc::kOpaque) CopyBitmapBits(page, clip, at);
      else CopyBitmapBitsMask(page, clip, at);
      if (bw) FreeImg(bw);
      break;
    }
    default: break;
  }
}

// Makes the pending edit permanent, marks the document as changed and has the views rebuild their
// bitmaps. It takes no undo copy, so a caller that wants one must make it first, as OnLButtonUp
// does.
void CImageView::UpdateImgPage() {
  CImageDoc* doc = GetDocument();
  IMGSTRUCT* page = doc ? doc->GetCurrPage() : nullptr;
  if (!page) return;
  DrawSelection(page);
  if (GetSafeHwnd()) Invalidate();
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr);
}

// Draws the stroke segment by segment and uses it up, leaving the caller's vector empty. For
// points A, B and C it stamps A to B, then B to C. Colour 0 draws ink, other colours erase to
// paper.
void CImageView::DrawPolyLine(IMGSTRUCT* page, std::vector<CPoint>& stroke, int width, COLORREF colour) {
  if (!page || stroke.empty()) return;
  const bool white = colour != 0;
  CPoint at = stroke.front();
  // A single point is left in the list, so the loop below stamps the same dot once more and then
  // empties it.
  if (stroke.size() == 1) StampLine(page, at, at, width, white);
  else stroke.erase(stroke.begin());
  while (!stroke.empty()) {
    StampLine(page, at, stroke.front(), width, white);
    at = stroke.front();
    stroke.erase(stroke.begin());
  }
}

void CImageView::OnLButtonDownEditSel(CPoint p) {
  CImageDoc* doc = GetDocument();
  const int mode = m_sel.DetermineMode(p);
  // A press outside ends the floating clip: it is laid on the page first, because DrawSelection
  // still needs the clip and its rectangle, and only then released. The new selection begins last,
  // since it replaces that rectangle.
  if (mode == CImgSelection::kNone) {
    if (doc->GetClip()) {
      CWaitStatusText wait;
      UpdateImgPage();
      doc->ReleaseClip();
    }
    delete m_pClipBitmap;
    m_pClipBitmap = nullptr;
    m_bClipThresholded = false;
    doc->UpdateAllViews(nullptr);
    m_sel.Begin(p, this, CImgSelection::kNone, 0);
  } else if (mode == CImgSelection::kInside) {
    // The first press inside lifts the selected area off the page as a clip; later presses move
    // the same clip. The origin is kept so that OnMouseMove can show the distance moved.
    if (!doc->GetClip()) {
      Invalidate();
      m_ptDragOrigin = m_sel.m_rect.TopLeft();
      if (!BeginDragging(TRUE)) return;
    }
    m_sel.Begin(p, this, mode, 0);
  } else if (!doc->GetClip()) {
    m_sel.Begin(p, this, mode, 0);
  }
}

BOOL CImageView::BeginDragging(BOOL cut) {
  CImageDoc* doc = GetDocument();
  // The clip has to be taken before the page is whitened below, or it would pick up blank paper.
  // An existing clip is used again, and on failure the page is left alone.
  if (!doc->GetClip() && !doc->CreateClip(SelectionImageRect(true))) return FALSE;
  RenderClip();
  if (cut) WhitenImageRect(SelectionImageRect(true));
  return TRUE;
}

void CImageView::WhitenImageRect(const CRect& r) {
  CImageDoc* doc = GetDocument();
  IMGSTRUCT* page = doc ? doc->GetCurrPage() : nullptr;
  if (!page) return;
  // The rectangle is cut to the page, with right and bottom exclusive: columns -5 to 20 whiten 0
  // to 19. Setting the modified flag and making an undo copy are left to the caller.
  for (int y = std::max(0, int(r.top)); y < std::min<int>(r.bottom, GetHeight(page)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min<int>(r.right, GetWidth(page)); ++x) PutPixel(page, x, y, true);
  doc->UpdateAllViews(nullptr);
}

void CImageView::OnLButtonUp(UINT, CPoint) {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  switch (doc->GetEditMode()) {
    case CImageDoc::kModeLine: {
      CWaitStatusText wait;
      m_sel.End(FALSE);
      // Without an undo copy the page is not changed. The rectangle is emptied only afterwards,
      // because DrawSelection reads the line's ends from it.
      if (doc->MakeUndoCopy()) UpdateImgPage();
      m_sel.m_rect.SetRectEmpty();
      break;
    }
    case CImageDoc::kModeFreehand: {
      CWaitStatusText wait;
      m_sel.End(TRUE);
      if (doc->MakeUndoCopy()) UpdateImgPage();
      m_stroke.clear();
      m_sel.m_rect.SetRectEmpty();
      break;
    }
    case CImageDoc::kModeDeskew: {
      m_sel.End(FALSE);
      // The ends are saved and the rectangle emptied before the rotation, so a repaint during it
      // does not draw the line again.
      const CRect line = m_sel.m_rect;
      m_sel.m_rect.SetRectEmpty();
      doc->Deskew(line.TopLeft(), line.BottomRight());
      break;
    }
    case CImageDoc::kModeSelect:
      m_sel.End(TRUE);
      if (!doc->GetClip()) {
        CRect limit = GetRectDevice();
        // The frame may reach one pixel past the page on the right and below, so the last column
        // can be selected: on a 300-pixel page at 100 percent the box ends at 301 and its shrunk
        // form at 300, exclusive. A floating clip is not limited and may hang over the edge.
        limit.InflateRect(0, 0, 1, 1);
        m_sel.m_rect.IntersectRect(&m_sel.m_rect, &limit);
        if (!m_sel.m_rect.IsRectEmpty()) StatusBarPosition(DeviceToImage(m_sel.m_rect.TopLeft()));
      }
      break;
    default: break;
  }
  Invalidate();
}

void CImageView::OnMouseMove(UINT nFlags, CPoint point) {
  // Stored even without a page, since OnSetCursor reads it.
  m_ptLastMouse = point;
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  if (!(nFlags & (MK_LBUTTON | MK_RBUTTON))) {
    StatusBarPosition(DeviceToImage(ViewPoint(point)));
    return;
  }
  // Scrolling comes first: it shifts the page under the pointer, so the page coordinates must be
  // worked out after it.
  AutomaticScroll(point);
  const CPoint p = ViewPoint(point);
  switch (doc->GetEditMode()) {
    case CImageDoc::kModeSelect:
      // With a clip either button moves it; without one only the left button stretches the frame.
      if (m_sel.m_nHitMode != 0 && doc->GetClip()) {
        CRect old = m_sel.m_rect;
        old.NormalizeRect();
        old.OffsetRect(-GetDeviceScrollPosition());
        old.InflateRect(1, 1);
        InvalidateRect(&old);
        m_sel.Update(p);
        Invalidate();
        StatusBarPosition(DeviceToImage(p));
        // The distance from where the clip was lifted, shown in image pixels with its sign: 20
        // right and 10 up at 50 percent reads 40x-20.
        const CPoint moved = m_sel.m_rect.TopLeft() - m_ptDragOrigin;
        StatusBarSize(CSize(DeviceToImage(moved).x, DeviceToImage(moved).y), true);
      } else if (m_sel.m_nHitMode != 0 && (nFlags & MK_LBUTTON)) {
        m_sel.Update(p);
        Invalidate();
        CRect r = m_sel.m_rect;
        r.NormalizeRect();
        if (!r.IsRectEmpty()) {
          const CRect image = DeviceToImage(r);
          StatusBarPosition(image.TopLeft());
          StatusBarSize(image.Size());
        }
      }
      break;
    case CImageDoc::kModeFreehand:
      if (nFlags & MK_LBUTTON) {
        m_sel.Update(p);
        // Points are stored in image pixels, so the stroke goes onto the page without a further
        // conversion.
        m_stroke.push_back(DeviceToImage(p));
        StatusBarPosition(DeviceToImage(p));
        Invalidate();
      }
      break;
    case CImageDoc::kModeLine:
    case CImageDoc::kModeDeskew:
      if (nFlags & MK_LBUTTON) {
        m_sel.Update(p);
        Invalidate();
        if (m_sel.m_rect.right > m_sel.m_rect.left && m_sel.m_rect.bottom > m_sel.m_rect.top) {
          StatusBarPosition(DeviceToImage(m_sel.m_rect.TopLeft()));
          const CPoint end = DeviceToImage(m_sel.m_rect.BottomRight());
          StatusBarSize(CSize(end.x, end.y));
        }
      }
      break;
    default: break;
  }
}

void CImageView::OnRButtonDown(UINT, CPoint point) {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  const CPoint p = ViewPoint(point);
  if (doc->GetEditMode() == CImageDoc::kModeSelect) {
    const int mode = m_sel.DetermineMode(p);
    if (mode == CImgSelection::kInside) {
      if (!doc->GetClip()) {
        m_ptDragOrigin = m_sel.m_rect.TopLeft();
        Invalidate();
        // The right button lifts a copy and leaves the page as it is, while the left button
        // whitens the area. A right press outside a floating clip does not lay it down.
        if (!BeginDragging(FALSE)) return;
      }
      m_sel.Begin(p, this, mode, 0);
    } else if (!doc->GetClip()) {
      m_sel.Begin(p, this, mode, 0);
    }
  } else if (doc->GetEditMode() == CImageDoc::kModeZoom && m_nZoom > 1) {
    ZoomAt(p, m_nZoom - 1);
  }
}

void CImageView::OnRButtonUp(UINT, CPoint) {
  if (m_sel.m_nHitMode == CImgSelection::kInside) m_sel.End(TRUE);
  else if (m_sel.m_nHitMode != 0) m_sel.End(TRUE);
  Invalidate();
}

// ---- Keys and commands ----------------------------------------------------------------------

void CImageView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  switch (nChar) {
    case 8:
    case 46: OnEditClear(); break;
    case 37:
    case 39:
    case 38:
    case 40: {
      // Left and up scroll back, right and down forward: by a line, or by
      // a page with Shift.
      const bool page = GetKeyState(16) < 0;
      const bool forward = nChar == 39 || nChar == 40;
      // The number is built as a scroll bar code: 0 and 1 are a line back and forward, 2 and 3 a
      // page. Shift with Down gives 2 + 1 = 3, a page down.
      ScrollImage(nChar == 37 || nChar == 39 ? SB_HORZ : SB_VERT, UINT((page ? 2 : 0) + (forward ? 1 : 0)));
      break;
    }
    case 107:
      if (m_nZoom < kLastZoomStep) OnRangeZoom(kFirstZoomCommand + m_nZoom + 1);
      break;
    case 109:
      if (m_nZoom > 0) OnRangeZoom(kFirstZoomCommand + m_nZoom - 1);
      break;
    default: break;
  }
  CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Tells whether crop, copy, cut and clear are offered. The copy is normalized first, because a box
// dragged up or left has crossed corners and would count as empty.
bool CImageView::SelectionUsable() const {
  CImageDoc* doc = GetDocument();
  CRect r = m_sel.m_rect;
  r.NormalizeRect();
  return doc && doc->GetEditMode() == CImageDoc::kModeSelect && !r.IsRectEmpty();
}

void CImageView::OnUpdateCrop(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectionUsable()); }

void CImageView::OnCrop() {
  CImageDoc* doc = GetDocument();
  CRect r = m_sel.m_rect;
  r.NormalizeRect();
  if (!doc || r.IsRectEmpty()) return;
  m_sel.End(TRUE);
  // The rectangle belongs to the page's size before the crop, so the selection is emptied
  // afterwards. With it empty, OnUpdate also releases a clip the document still holds.
  doc->Crop(DeviceToImage(r), TRUE);
  delete m_pClipBitmap;
  m_pClipBitmap = nullptr;
  m_sel.m_rect.SetRectEmpty();
  doc->UpdateAllViews(nullptr);
}

void CImageView::OnUpdateRangeZoom(CCmdUI* pCmdUI) {
  pCmdUI->SetRadio(int(pCmdUI->m_nID) - kFirstZoomCommand == m_nZoom);
}

void CImageView::OnRangeZoom(UINT id) {
  const int step = int(id) - kFirstZoomCommand;
  if (step < 0 || step > kLastZoomStep) return;
  // The selection stays over the same part of the page.
  const CRect image = DeviceToImage(m_sel.m_rect);
  // The rectangle is converted to image pixels with the old step and back with the new one, so
  // this assignment must stay between the two: from 50 to 100 percent a box from 10 to 50 becomes
  // 20 to 100.
  m_nZoom = step;
  m_sel.m_rect = ImageToDevice(image);
  if (CImageDoc* doc = GetDocument()) doc->UpdateAllViews(nullptr);
}

void CImageView::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectionUsable()); }

void CImageView::OnEditCopy() {
  CImageDoc* doc = GetDocument();
  // Checked again although the menu item is greyed out, and a positive answer also means the
  // document pointer is not null.
  if (!SelectionUsable()) return;
  CWaitStatusText wait;
  m_sel.End(TRUE);
  doc->CopyClip(SelectionImageRect(false));
}

void CImageView::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(IsClipboardFormatAvailable(CF_BITMAP)); }

void CImageView::OnEditPaste() {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  CWaitStatusText wait;
  m_sel.End(TRUE);
  // Must come before PasteClip, as it releases the document's clip and would otherwise throw away
  // the new one. An earlier floating clip is dropped here, not laid down.
  SetSelEmpty();
  // The undo copy is made at the paste because laying the clip down later, by a press outside it,
  // makes none.
  if (!doc->MakeUndoCopy()) return;
  CClientDC dc(this);
  if (!doc->PasteClip(&dc)) return;
  IMGSTRUCT* clip = doc->GetClip();
  // The clip shows at the top left of the visible part of the page.
  CRect at = ImageToDevice(CRect(0, 0, GetWidth(clip), GetHeight(clip)));
  at.OffsetRect(GetDeviceScrollPosition());
  // Adds the frame's pixel that drawing and laying down take off again: a 100 by 60 clip at 100
  // percent, unscrolled, gets the box (-1,-1) to (101,61) and lands at (0,0).
  at.InflateRect(1, 1);
  m_sel.m_rect = at;
  RenderClip();
  Invalidate();
}

void CImageView::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectionUsable()); }

void CImageView::OnEditCut() {
  CImageDoc* doc = GetDocument();
  if (!SelectionUsable()) return;
  CWaitStatusText wait;
  m_sel.End(TRUE);
  // Without a clip the area is still on the page, so it is copied first and whitened after, with
  // an undo copy before both. With a clip the page needs no further change and the clip is just
  // released.
  if (!doc->GetClip()) {
    if (!doc->MakeUndoCopy()) return;
    doc->CopyClip(SelectionImageRect(false));
    WhitenImageRect(SelectionImageRect(true));
  } else {
    doc->CopyClip(SelectionImageRect(false));
    doc->ReleaseClip();
  }
  SetSelEmpty();
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr);
}

void CImageView::OnUpdateEditClear(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectionUsable()); }

void CImageView::OnEditClear() {
  CImageDoc* doc = GetDocument();
  // The Delete and Backspace keys call this directly, without the menu's update, so the test is
  // needed here.
  if (!SelectionUsable()) return;
  m_sel.End(TRUE);
  if (doc->GetClip()) {
    doc->ReleaseClip();
  } else {
    if (!doc->MakeUndoCopy()) return;
    WhitenImageRect(SelectionImageRect(true));
  }
  SetSelEmpty();
  doc->SetModifiedFlag();
  doc->UpdateAllViews(nullptr);
}

void CImageView::OnEditSelectAll() {
  CImageDoc* doc = GetDocument();
  if (!doc || !doc->GetCurrPage()) return;
  doc->SetEditMode(CImageDoc::kModeSelect);
  // Imitates a drag from the page's top left to its bottom right corner, with no window passed
  // since the mouse takes no part.
  m_sel.Begin(CPoint(0, 0), nullptr, m_sel.DetermineMode(CPoint(0, 0)), 0);
  const CRect device = GetRectDevice();
  m_sel.Update(CPoint(device.right, device.bottom));
  m_sel.End(TRUE);
  Invalidate();
}

void CImageView::OnCancel() {
  if (!m_sel.m_rect.IsRectEmpty()) {
    m_sel.End(TRUE);
    SetSelEmpty();
  }
  m_stroke.clear();
  m_bClipThresholded = false;
  // Called directly, so only this view is rebuilt and the others are not told.
  OnUpdate(nullptr, 0, nullptr);
}

void CImageView::OnRecognition() {
  CImageDoc* doc = GetDocument();
  // Recognition works from the file on disk, so unsaved changes have to be settled first; a
  // cancelled save stops the command.
  if (!doc || !doc->SaveModified()) return;
  // The path is set just for the length of the call and emptied after it, so the handler has to
  // read it before it returns.
  g_ImageEditorRecogFile = doc->GetPathName();
  // The application's own handler: the command sent to the main window
  // would come back to this view, the active one.
  if (COrkenna4App* app = GetOrkennaApp()) app->OnRecognition();
  g_ImageEditorRecogFile.Empty();
}

void CImageView::OnLineWidth() {
  // The menu's marks are up to date before it shows.
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  CMenu menu;
  if (!menu.LoadMenu(kLineWidthMenu)) return;
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  CQZToolBoxBtn* button = frame ? frame->GetLineWidthButton() : nullptr;
  CRect under(0, 0, 0, 0);
  // A button that is not null implies a frame, so the frame is used without its own test. The
  // button's rectangle is relative to the toolbar and is moved to screen coordinates.
  if (button && frame->GetImageToolBar().IsOpen()) {
    const CRect bar = frame->GetImageToolBar().GetScreenRect();
    if (!bar.IsRectEmpty()) {
      under = button->m_rect;
      under.OffsetRect(bar.left, bar.top);
    }
  }
  CPoint at(under.left, under.bottom);
  // With no visible toolbar button the menu opens at the mouse pointer.
  if (under.IsRectEmpty()) ::GetCursorPos(&at);
  // The menu's items are marked from the document's width.
  if (CImageDoc* doc = GetDocument())
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      const UINT id = menu.GetMenuItemID(int(i));
      if (id >= 950 && id <= 960)
        menu.CheckMenuItem(i, MF_BYPOSITION |
                                  (CImageDoc::kPenWidths[id - 950] == doc->GetPenWidth() ? MF_CHECKED : MF_UNCHECKED));
    }
  // The button looks pressed while the menu is open and gets its former state back once the menu
  // has closed.
  const bool checked = button && button->IsChecked();
  if (button) button->SetCheck(true);
  menu.TrackPopupMenu(0, at.x, at.y, this);
  menu.DestroyMenu();
  if (button) button->SetCheck(checked);
  if (CImageDoc* doc = GetDocument()) doc->SwitchOffTemporaryModes();
}

// ---- Printing ---------------------------------------------------------------------------------

CRect CImageView::PrintRect(const CRect& sheet, int imageWidth, int imageHeight) {
  // Fits the image into the sheet, keeping its proportions and centring it. A 1000 by 1000 image
  // on a 600 by 800 sheet gives 600 by 600 at (0,100). An image without a size returns the whole
  // sheet and avoids a division by zero.
  if (imageWidth <= 0 || imageHeight <= 0) return sheet;
  int w = sheet.Width(), h = sheet.Height();
  // Worked in double because the products of printer units and pixel counts can exceed an int.
  if (double(w) > double(h) * imageWidth / imageHeight) w = int(double(h) * imageWidth / imageHeight);
  else h = int(double(w) * imageHeight / imageWidth);
  const int left = sheet.left + (sheet.Width() - w) / 2, top = sheet.top + (sheet.Height() - h) / 2;
  return CRect(left, top, left + w, top + h);
}

BOOL CImageView::OnPreparePrinting(CPrintInfo* pInfo) {
  CImageDoc* doc = GetDocument();
  if (!pInfo || !doc) return FALSE;
  // One sheet for each page of the document, and at least one so that the page range is valid;
  // OnPrint draws nothing when that page does not exist.
  pInfo->SetMaxPage(UINT(std::max(1, doc->GetNumPages())));
  return DoPreparePrinting(pInfo);
}

void CImageView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  CImageDoc* doc = GetDocument();
  // The print loop counts pages from 1, the document from 0. The stored page is printed, so a clip
  // that is still floating does not appear.
  IMGSTRUCT* page = doc && pInfo ? doc->GetPage(int(pInfo->m_nCurPage) - 1) : nullptr;
  if (!page || !pDC) return;
  const CRect at = PrintRect(pInfo->m_rectDraw, GetWidth(page), GetHeight(page));
  // The printer's unit is a hundredth of a point (7200 to the inch): a
  // bitmap of the rectangle's size would hold some 500 times the page's
  // pixels. The page is rendered at its own size at most and drawn scaled
  // into the rectangle.
  const int w = std::min(at.Width(), GetWidth(page)), h = std::min(at.Height(), GetHeight(page));
  CBitmap bitmap;
  // A page that is neither 1 nor 8 bits deep cannot be rendered, and its sheet stays empty.
  if (!UpdateBitmap(bitmap, page, CRect(), CRect(0, 0, w, h))) return;
  DrawBitmapAt(pDC, &bitmap, at);
}
