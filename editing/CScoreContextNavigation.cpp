// CScoreContext: scrolling the view to the current line or staff, and the
// markers of the view's rulers with the layout changes a dragged marker
// makes.
#include <algorithm>

#include "editing/CGotoDlg.h"
#include "editing/CQZRuler.h"
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "framework/foundation/Win32Memory.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CMinimalizeReformating.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {

const unsigned int IDS_UNDO_RULER = 44134;
// Moving the selected notes up or down forms a shape change.
const unsigned int IDS_UNDO_MASS_PITCH = 44090;
// Document preference: which lines show staff names (0 all, 1 and 3 the
// part's first line only, 2 and 4 all, others none).
const unsigned int IDP_STAFF_NAMES = 8240;
// Document preference: reformat as little as possible when side margins
// change.
const unsigned int IDP_MINIMAL_REFORMAT = 8251;
// The page-template mode that fits the recognised page to the paper.
const int kFitToPageMode = 5;
// The staff markers' colours: red for tops and bottom spaces, blue for
// bottoms.
const COLORREF kRedFill = 0xff, kRedDark = 0x33, kRedLight = 0xccccff;
const COLORREF kBlueFill = 0xff0000, kBlueDark = 0x330000, kBlueLight = 0xffcccc;
// ChangeStaffSize() ORs this bit into both ends of a staff's range, so the difference comes out
// the same whether or not a stored position already carries it.
const int kOwnStaffPitch = 0x80000;
// The bottom and top lines of a five-line staff, as staff pitches.
const int kBottomLinePitch = 0x88000, kTopLinePitch = 0x88008;

// Zoom is a percentage and the result is cut towards zero: 75 units at 50 give 37.
int Zoomed(int units, double zoom) { return int(units * zoom / 100); }

}  // namespace

// ---- Pages ---------------------------------------------------------------------------------

void CScoreContext::NextPage() {
  // There is no upper limit here. Clearing the stamp makes the next Validate() resolve the page
  // and line anew instead of keeping the old pointers.
  ++m_nPage;
  m_nLayoutStamp = 0;
}

// Stops at page 0, where a further call changes just the stamp.
void CScoreContext::PrevPage() {
  m_nPage = std::max(0, m_nPage - 1);
  m_nLayoutStamp = 0;
}

bool CScoreContext::IsCurrentPageLast() {
  Validate();
  // A context without a score counts as being on the last page, so a loop that steps until the
  // last page ends at once. With three pages, index 2 and above give true.
  return m_pScore == nullptr || m_nPage >= m_pScore->GetNumOfPages() - 1;
}

CSize CScoreContext::GetCurrentPagePos() {
  if (!Validate()) return CSize(0, 0);
  return m_DC.GetPagePos(m_nPage);
}

// Parts and pages are counted from 1 in value, while a bar is looked up by its printed number. The
// loop ends at the first page that matches, so going to a part lands on its first laid-out page.
void CScoreContext::GoTo(EnumGoTo kind, int value) {
  if (!Validate()) return;
  const int pages = m_pScore->GetNumOfPages();
  int page = -1, line = 0;
  for (int i = 0; i < pages && page < 0; ++i) {
    auto* candidate = static_cast<CQVFPage*>(m_pScore->GetPage(i));
    if (candidate == nullptr) continue;
    switch (kind) {
      case kGoToPart:
        if (m_pScore->GetPartNum(candidate->GetPart()) == value - 1) page = i;
        break;
      case kGoToPage:
        if (i == value - 1) page = i;
        break;
      case kGoToBar:
        // Bar numbers repeat from part to part, so pages of other parts are passed over. This
        // break leaves the switch, not the loop.
        if (candidate->GetPart() != m_pPart) break;
        if (CQVFSystem* holder = candidate->FindMeasureByNumber(value)) {
          for (int l = 0; l < candidate->GetNumOfSystems(); ++l)
            if (candidate->GetSystem(l) == holder) line = l;
          page = i;
        }
        break;
    }
  }
  // A value that matches nothing leaves the current position and the scroll as they were.
  if (page < 0) return;
  m_nPage = page;
  m_nSystem = line;
  // The indices are set first, then Validate() resolves them, because ShowCurrentSystem() works on
  // the resolved line pointer.
  m_nLayoutStamp = 0;
  Validate();
  ShowCurrentSystem(0, nullptr);
}

// Fills the dialog with the current position and the allowed ranges, then hands the choice to the
// other GoTo(). In this function a CSystem is a bar of the part, whereas m_pSystem is a laid-out
// line.
void CScoreContext::GoTo() {
  if (!Validate() || m_pPart == nullptr || m_pPart->GetSystemManager() == nullptr) return;
  CSystemManager* grid = m_pPart->GetSystemManager();
  // Without this test the last bar would be asked for at index -1 below.
  if (grid->GetNumOfSystems() == 0) return;
  // A bar's number is its opening barline's when it has one.
  auto numberOf = [](const CSystem* bar) {
    const CBarlineChunk* barline = bar->GetBarline(true);
    return barline != nullptr ? barline->GetNumber() : bar->GetNumber();
  };
  CGotoDlg dialog;
  // Parts and pages are shown counted from 1; GoTo(kind, value) takes the 1 off again.
  dialog.m_value[CGotoDlg::kPart] = m_pScore->GetPartNum(m_pPart) + 1;
  dialog.m_max[CGotoDlg::kPart] = m_pScore->GetNumOfParts();
  dialog.m_value[CGotoDlg::kPage] = m_nPage + 1;
  dialog.m_max[CGotoDlg::kPage] = m_pScore->GetNumOfPages();
  const CSystem* lineStart = m_pSystem != nullptr ? m_pSystem->GetFirstSystem() : nullptr;
  dialog.m_min[CGotoDlg::kBar] = numberOf(grid->GetFirstSystem());
  dialog.m_max[CGotoDlg::kBar] = numberOf(grid->GetSystemRef(grid->GetNumOfSystems() - 1));
  // With no current line the bar field starts at the part's first bar, which lies within the range
  // just set.
  dialog.m_value[CGotoDlg::kBar] = lineStart != nullptr ? numberOf(lineStart) : dialog.m_min[CGotoDlg::kBar];
  if (dialog.DoModal() != IDOK) return;
  // When a new window opens, the jump happens there and this view keeps its place. If none can be
  // opened, the jump falls back to this context.
  CScoreContext* target = this;
  if (dialog.m_bNewWindow != 0 && m_pView != nullptr)
    if (CScoreContext* other = m_pView->OpenEditorInNewWindow()) target = other;
  // The choice serves both as an EnumGoTo value and as the index into m_value, so the two
  // numberings must stay in step.
  const int kind = CGotoDlg::m_enGoTo;
  target->GoTo(static_cast<EnumGoTo>(kind), dialog.m_value[kind]);
}

// ---- Stepping by part, page and line ----------------------------------------------------------

namespace {

// The score indices of the first and last laid-out page of the part; both -1
// when it has none.
void PagesOfPart(CScore* score, CPart* part, int& first, int& last) {
  // Scans the whole score and skips empty page slots. Callers take first - 1 and last + 1 as pages
  // of the neighbouring parts, which relies on a part's pages lying together.
  first = last = -1;
  const int pages = score != nullptr ? score->GetNumOfPages() : 0;
  for (int i = 0; i < pages; ++i) {
    auto* page = static_cast<CQVFPage*>(score->GetPage(i));
    if (page == nullptr || page->GetPart() != part) continue;
    if (first < 0) first = i;
    last = i;
  }
}

}  // namespace

// Validate() comes first so that m_nPart is read only after the position has been resolved.
bool CScoreContext::HasPrevPart() { return Validate() && m_nPart > 0; }

bool CScoreContext::HasNextPart() { return Validate() && m_nPart < m_pScore->GetNumOfParts() - 1; }

// An earlier part is enough for a yes, since stepping back may cross into it. The page range is
// compared only when no earlier part exists.
bool CScoreContext::HasPrevPage() {
  if (HasPrevPart()) return true;
  if (!Validate()) return false;
  int first, last;
  PagesOfPart(m_pScore, m_pPart, first, last);
  return m_nPage > first;
}

bool CScoreContext::HasNextPage() {
  if (HasNextPart()) return true;
  if (!Validate()) return false;
  int first, last;
  PagesOfPart(m_pScore, m_pPart, first, last);
  // In the last part, laid out on pages 4 to 6, page 5 gives true and page 6 gives false.
  return m_nPage < last;
}

// True on any line when an earlier page exists; on the first page it takes a line above the
// current one.
bool CScoreContext::HasPrevSystem() { return HasPrevPage() || (Validate() && m_nSystem > 0); }

bool CScoreContext::HasNextSystem() {
  return HasNextPage() || (Validate() && m_pPage != nullptr && m_nSystem < m_pPage->GetNumOfSystems() - 1);
}

// Does not check the page or line itself: the Change methods ask the matching Has method before
// calling. The null rectangle makes the view scroll even if the line is already visible.
void CScoreContext::MoveTo(int page, int line) {
  m_nPage = page;
  m_nSystem = line;
  m_nLayoutStamp = 0;
  Validate();
  ShowCurrentSystem(0, nullptr);
}

void CScoreContext::ChangeToPrevPart() {
  if (!HasPrevPart()) return;
  int first, last;
  PagesOfPart(m_pScore, m_pPart, first, last);
  MoveTo(first - 1, 0);
}

void CScoreContext::ChangeToNextPart() {
  if (!HasNextPart()) return;
  int first, last;
  PagesOfPart(m_pScore, m_pPart, first, last);
  // For a part on pages 4 to 6 this goes to page 7, at its top line.
  MoveTo(last + 1, 0);
}

void CScoreContext::ChangeToPrevPage() {
  // The target may belong to the part before, as HasPrevPage() allows for that.
  if (HasPrevPage()) MoveTo(m_nPage - 1, 0);
}

void CScoreContext::ChangeToNextPage() {
  if (HasNextPage()) MoveTo(m_nPage + 1, 0);
}

void CScoreContext::ChangeToPrevSystem() {
  if (!HasPrevSystem()) return;
  // From a page's first line to the last line of the page before (the
  // index is clamped to that page's last line).
  if (m_nSystem == 0)
    MoveTo(m_nPage - 1, 0x7fffffff);
  else
    MoveTo(m_nPage, m_nSystem - 1);
}

void CScoreContext::ChangeToNextSystem() {
  if (!HasNextSystem()) return;
  // On the page's last line the step goes to the top of the next page, otherwise one line down.
  // HasNextSystem() has already ruled out the end of the score.
  if (m_nSystem >= m_pPage->GetNumOfSystems() - 1)
    MoveTo(m_nPage + 1, 0);
  else
    MoveTo(m_nPage, m_nSystem + 1);
}

void CScoreContext::InvalidateView() {
  if (m_pView != nullptr) m_pView->InvalidateView();
}

// Begin and finish enclose the loop over the staves, so the changes in the whole part form one
// operation. The pages are rearranged once, after the last staff.
void CScoreContext::MassPitchChange(int steps, int staffShift) {
  if (!Validate() || m_pPart == nullptr || m_pPart->GetSystemManager() == nullptr) return;
  CSystemManager* grid = m_pPart->GetSystemManager();
  m_pOperator->BeginOperation(IDS_UNDO_MASS_PITCH);
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
    if (CStaff* staff = grid->GetStaffRef(s)) staff->MassPitchChange(m_pOperator, steps, staffShift);
  m_pOperator->FinishOperation();
  RearrangePages();
}

// ---- Scrolling ----------------------------------------------------------------------------

void CScoreContext::ShowSpan(int targetX, CPoint top, int bottom, CRect* visible) {
  if (m_pView == nullptr) return;
  // Without a visible rectangle there is nothing to compare with, so the view scrolls straight to
  // the target.
  if (visible == nullptr) {
    m_pView->ScrollEditorTo(CPoint(targetX, top.y));
    return;
  }
  const CRect& v = *visible;
  // Leaves a tenth of the view's width to the left of the target: with a width of 800, the view
  // starts 80 before it.
  int tx = targetX + (m_pStaff != nullptr ? Zoomed(m_pStaff->GetLeft(), GetZoom()) : 0) - v.Width() / 10;
  // A line already in view sideways keeps the horizontal position.
  if (tx > v.left && tx < v.right) tx = m_pView->GetEditorScrollPosition().x;
  int ty = v.top;
  if (top.y < v.top || bottom > v.bottom) {
    ty = top.y;
    const int height = bottom - top.y;
    // A span that fits gets a sixth of the spare height above it: a span of 300 in a view of 600
    // starts 50 below the view's top. A taller span is aligned with the top edge.
    if (v.Height() > height) ty = top.y - (v.Height() - height) / 6;
  }
  if (tx == v.left && ty == v.top) return;
  m_pView->ScrollEditorTo(CPoint(tx, ty));
}

// x is an unzoomed offset from the staff's left; it is zoomed here before being added to the
// position from m_DC, which is already in view units.
void CScoreContext::ShowCurrentSystem(int x, CRect* visible) {
  if (!Validate() || m_pSystem == nullptr) return;
  CQVFStaff* first = m_pSystem->GetFirstStaff();
  CQVFStaff* last = m_pSystem->GetLastStaff();
  if (first == nullptr || last == nullptr) return;
  const CPoint top = m_DC.GetStaffPos(first);
  // Counting the last staff's height twice leaves room for what is drawn below it: a staff at 500
  // with height 40 gives a bottom of 580.
  const int bottom = m_DC.GetStaffPos(last).y + 2 * m_DC.GetStaffHeight(last);
  ShowSpan(Zoomed(x, GetZoom()) + top.x, top, bottom, visible);
}

void CScoreContext::ShowCurrentStaff(int x, CRect* visible) {
  if (!Validate() || m_pSystem == nullptr || m_pStaff == nullptr) return;
  CQVFStaff* first = m_pSystem->GetFirstStaff();
  CQVFStaff* last = m_pSystem->GetLastStaff();
  if (first == nullptr || last == nullptr) return;
  const CPoint lineTop = m_DC.GetStaffPos(first);
  const int lineBottom = m_DC.GetStaffPos(last).y + 2 * m_DC.GetStaffHeight(last);
  // The whole line when it fits the visible height, else the staff.
  const bool wholeLine = visible != nullptr && lineBottom - lineTop.y < visible->Height();
  // Without a visible rectangle, or when the line is exactly as high as the view, the staff alone
  // is shown.
  CQVFStaff* shown = wholeLine ? first : m_pStaff;
  const CPoint top = m_DC.GetStaffPos(shown);
  const int bottom = wholeLine ? lineBottom : top.y + 2 * m_DC.GetStaffHeight(m_pStaff);
  ShowSpan(Zoomed(x, GetZoom()) + top.x, top, bottom, visible);
}

// Sets the pointers and the indices together from the rectangle, without going through Validate(),
// so both must describe the same place when it returns.
void CScoreContext::SetCurrentFromRect(CStaffRect* rect) {
  auto* staff = rect != nullptr ? dynamic_cast<CQVFStaff*>(rect->GetStaff()) : nullptr;
  CQVFSystem* line = staff != nullptr ? staff->GetQVFSystem() : nullptr;
  CQVFPage* page = line != nullptr ? line->GetPage() : nullptr;
  // If any link from rectangle to page is missing, or the page has no index, the current position
  // stays untouched.
  if (page == nullptr || page->GetPageIndex() < 0) return;
  m_pStaffRect = rect;
  m_pStaff = staff;
  m_pSystem = line;
  m_pPage = page;
  m_pPart = page->GetPart();
  m_nPage = page->GetPageIndex();
  m_nSystem = page->GetNumOfSystem(line);
  m_nStaff = line->GetNumOfStaff(staff);
  m_nPart = m_pScore->GetPartNum(m_pPart);
}

void CScoreContext::ShowStaffRect(CStaffRect* rect, bool onlyCurrentPart, CRect* visible, bool wholeLine) {
  auto* staff = rect != nullptr ? dynamic_cast<CQVFStaff*>(rect->GetStaff()) : nullptr;
  CQVFSystem* line = staff != nullptr ? staff->GetQVFSystem() : nullptr;
  CQVFPage* page = line != nullptr ? line->GetPage() : nullptr;
  if (page == nullptr || page->GetPageIndex() < 0) return;
  // If the context can't be validated the part can't be compared, so the test is passed over and
  // the Validate() below decides.
  if (onlyCurrentPart && Validate() && page->GetPart() != m_pPart) return;
  SetCurrentPosition(page->GetPageIndex(), page->GetNumOfSystem(line), line->GetNumOfStaff(staff));
  // Turns the indices just set into the pointers that the two Show methods read.
  if (!Validate()) return;
  if (wholeLine)
    ShowCurrentSystem(rect->GetRect().left, visible);
  else
    ShowCurrentStaff(rect->GetRect().left, visible);
}

void CScoreContext::ShowStaffRect(CStaffRect* rect, bool onlyCurrentPart, bool wholeLine) {
  CRect visible(0, 0, 0, 0);
  if (m_pView != nullptr) {
    visible = m_pView->GetEditorClientRect();
    // Shifting the client area by the scroll position puts it in the same coordinates as the staff
    // positions that ShowSpan() compares with it.
    visible.OffsetRect(m_pView->GetEditorScrollPosition());
  }
  ShowStaffRect(rect, onlyCurrentPart, &visible, wholeLine);
}

// ---- The magnifier's position ---------------------------------------------------------------

CPoint CScoreContext::GetPosForZoomWnd(const CPoint& p, int& imagePage) {
  // A page of -1 tells the caller that no place in the image was found; the point is then returned
  // unchanged.
  imagePage = -1;
  if (!Validate() || m_pStaff == nullptr) return p;
  // Holds the point in both scales: the unzoomed x finds the measure, and the zoomed y is compared
  // with m_DC's positions further down.
  const CPointEx q(p, GetZoom());
  CMeasure* measure = nullptr;
  int offset = 0;
  if (!m_pStaff->FindMeasureForScreenX(q.m_normal.x, measure, offset, false) || measure == nullptr) return p;
  const CRecogRect& recog = measure->GetRecogRect();
  if (!recog.IsSet()) return p;
  const CRect& r = recog.GetRect();
  const int width = measure->GetCurrentWidth();
  // The offset within the measure is scaled to the recognised rectangle: 50 of 200 units in a
  // rectangle 400 wide lands 100 from its left. A measure of no width gives the left edge. The
  // bottom is a provisional y, kept if the two lines coincide.
  CPoint result(r.left + (width > 0 ? MulDiv(r.Width(), offset, width) : 0), r.bottom);
  // The staff's bottom and top lines span the rectangle's height.
  m_DC.SetCurrentStaff(m_pStaff);
  // The staff has to be set beforehand, as these calls name a pitch but no staff.
  const int a = m_DC.GetScaledPosForPitch(kBottomLinePitch);
  const int b = m_DC.GetScaledPosForPitch(kTopLinePitch);
  // With the bottom line at 540, the top line at 500 and a rectangle 80 high, a point at 520 lands
  // 40 above the rectangle's bottom. Points outside the staff carry on in the same proportion.
  if (a != b) result.y = r.bottom - MulDiv(a - q.m_zoomed.y, r.Height(), a - b);
  imagePage = recog.GetPage();
  return result;
}

// ---- Rulers -------------------------------------------------------------------------------

void CScoreContext::UpdateRulers(CQZRuler& vertical, CQZRuler& horizontal) {
  // Leaves before the rulers are cleared, so an image pane keeps the markers it has.
  if (!Validate() || (m_pView != nullptr && m_pView->IsImagePane())) return;
  vertical.RemoveAll();
  horizontal.RemoveAll();
  if (m_bPaintForBitmap || m_pPage == nullptr || m_pSystem == nullptr) return;
  CQVFPage* page = m_pPage;
  // Print preview shows only the page-fitting markers (the margins of a
  // part fitted to its paper); the line and staff markers are the editing
  // view's.
  if (IsInPrintPreview()) {
    if (m_pPart == nullptr || m_pPart->GetPageTemplates().m_mode != kFitToPageMode) return;
    vertical.AddPosition(page->m_nTopMargin, kRulerFitTop, true, false);
    // Bottom and right markers are measured from the far edge: height 1000 and margin 80 put the
    // marker at 920. The ChangeFitToPage methods turn this round.
    vertical.AddPosition(page->m_nHeight - page->m_nBottomMargin, kRulerFitBottom, true, false);
    horizontal.AddPosition(page->m_nLeftMargin, kRulerFitLeft, true, false);
    horizontal.AddPosition(page->m_nWidth - page->m_nRightMargin, kRulerFitRight, true, false);
    return;
  }
  if (thePal.IsSet(PAL_HAND_MODE | PAL_ZOOM_MODE)) return;
  horizontal.AddPosition(m_pSystem->GetLeftIndent() + page->m_nLeftMargin, kRulerLeftIndent, true, false);
  horizontal.AddPosition(page->m_nWidth - m_pSystem->GetRightIndent() - page->m_nRightMargin, kRulerRightIndent,
                         true, false);
  IPropertiesOwner* doc = m_pScore->GetDocProperties();
  // Without document properties the value 0 applies, which gives a marker on all lines.
  const int names = doc != nullptr ? doc->GetPropertyValue_int(IDP_STAFF_NAMES) : 0;
  if (names == 0 || names == 2 || names == 4 || ((names == 1 || names == 3) && m_pSystem->IsFirstInPart()))
    horizontal.AddPosition(m_pSystem->GetStaffNamePos() + page->m_nLeftMargin, kRulerStaffNames, false, false);
  // A reserve of zero means that the page has no such header, and then no marker is added.
  const int title = page->GetHeaderReserve(0);
  const int composer = page->GetHeaderReserve(1);
  if (title != 0 && m_pPart != nullptr)
    vertical.AddPosition(title + page->m_nTopMargin + m_pPart->GetParam(PART_TITLE_POSITION), kRulerTitle, false,
                         true);
  if (composer != 0 && m_pPart != nullptr)
    vertical.AddPosition(composer + title + page->m_nTopMargin + m_pPart->GetParam(PART_COMPOSER_POSITION),
                         kRulerComposer, false, true);
  vertical.AddPosition(m_pSystem->GetTopOffsetPosOnPage(), kRulerLineTop, true, true);
  const int staves = m_pSystem->GetNumOfStaffs();
  // OnRulerChange() reads the staff number from the id's low byte, so numbers above 255 would run
  // into the marker kind.
  for (int n = 0; n < staves && n < 256; ++n) {
    CQVFStaff* staff = m_pSystem->GetStaffOfNum(n);
    if (staff == nullptr) continue;
    const int top = m_pSystem->GetTopPosOnPageForStaff(staff);
    const int bottom = top + staff->GetHeight();
    vertical.AddPosition(top, kRulerStaffTop + n, true, false, kRedFill, kRedDark, kRedLight);
    vertical.AddPosition(bottom, kRulerStaffBottom + n, false, false, kBlueFill, kBlueDark, kBlueLight);
    // Only the last staff needs this marker. The gap between two staves is changed by dragging the
    // lower one's top.
    if (n == staves - 1)
      vertical.AddPosition(bottom + staff->GetBottomDistance(), kRulerBottomSpace + n, true, false, kRedFill,
                           kRedDark, kRedLight);
  }
}

void CScoreContext::OnRulerChange(int id, int position) {
  if (!Validate() || m_pOperator == nullptr || m_pSystem == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_RULER);
  // The low byte of the id is the staff number and the next byte the marker kind, so
  // kRulerStaffTop + 3 means the top of the fourth staff.
  const int staff = id & 0xff;
  switch (static_cast<unsigned int>(id) & 0xff00u) {
    case kRulerLeftIndent: ChangeLeftIdent(position); break;
    case kRulerRightIndent: ChangeRightIdent(position); break;
    case kRulerStaffNames: ChangeStaffLinePos(position); break;
    case kRulerLineTop: ChangeSystemTopOffset(position); break;
    case kRulerStaffTop: ChangeStaffTopPos(staff, position); break;
    case kRulerStaffBottom: ChangeStaffSize(staff, position); break;
    case kRulerBottomSpace: ChangeStaffBottomSpace(staff, position); break;
    case kRulerTitle: ChangeTitlePos(position); break;
    case kRulerComposer: ChangeComposerPos(position); break;
    case kRulerFitTop: ChangeFitToPage_TopMargin(position); break;
    case kRulerFitBottom: ChangeFitToPage_BottomMargin(position); break;
    case kRulerFitLeft: ChangeFitToPage_LeftMargin(position); break;
    case kRulerFitRight: ChangeFitToPage_RightMargin(position); break;
    default: break;
  }
  // Rearranging and storing positions come before the operation is finished, so they belong to the
  // same operation as the drag.
  RearrangePages();
  if (m_pPart != nullptr) m_pPart->StorePositionsFromNext(m_pOperator);
  m_pOperator->FinishOperation();
}

// Switches the parameter off through the operator, and just when it is on, so that repeated
// changes record nothing further.
void CScoreContext::BreakTiffSynchro() {
  if (m_pScore != nullptr && m_pScore->GetScoreParam(SCORE_PAGE_IMAGE_SYNC) != 0)
    m_pScore->SetScoreParam(m_pOperator, SCORE_PAGE_IMAGE_SYNC, 0);
}

void CScoreContext::ChangeLeftIdent(int v) { ChangeIndent(false, v); }

void CScoreContext::ChangeRightIdent(int v) { ChangeIndent(true, v); }

namespace {

// Carries the arguments through the progress interface's untyped pointer. It lives on
// ChangeIndent()'s stack, so it must not be used after Run() returns.
struct IndentJob {
  CScoreContext* context;
  bool right;
  int position;
};

}  // namespace

void CScoreContext::ChangeIndent(bool right, int v) {
  // The busy flag is set and cleared here only if it was clear on entry; a caller that is already
  // in an operation keeps its own flag.
  const bool wasBusy = m_pView->IsDocumentDuringOperation();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(true);
  IndentJob job{this, right, v};
  CProgressInterface progress(ChangeIndentProc, &job, false);
  progress.Run();
  if (!wasBusy) m_pView->SetDocumentDuringOperation(false);
}

int CScoreContext::ChangeIndentProc(CProgressInterface* progress, void* data) {
  const auto* job = static_cast<const IndentJob*>(data);
  CScoreContext* self = job->context;
  IPropertiesOwner* doc = self->m_pScore != nullptr ? self->m_pScore->GetDocProperties() : nullptr;
  const bool minimal = doc != nullptr && doc->GetPropertyValue_bool(IDP_MINIMAL_REFORMAT);
  // Announces two steps: preparing, then changing the indent with its follow-up. The count has to
  // match the Step() calls below.
  progress->BeginSubproces(2);
  CMinimalizeReformating reformatting(progress, self->m_pPart);
  if (minimal) {
    // Laying the part out again may replace its lines: resolve the current
    // line anew before changing it.
    reformatting.Prepare(true);
    self->m_nLayoutStamp = 0;
    self->Validate();
  }
  progress->Step(1);
  // Tested after the preparation, since resolving the position again may have given other pointers
  // or none.
  if (self->m_pSystem != nullptr && self->m_pPage != nullptr) {
    // Turns the marker's page position back into an indent: width 2100, right margin 100 and a
    // marker at 1950 give a right indent of 50. On the left, the margin is simply subtracted.
    if (job->right)
      self->m_pSystem->ChangeRightIdent(self->m_pOperator,
                                        self->m_pPage->m_nWidth - self->m_pPage->m_nRightMargin - job->position);
    else
      self->m_pSystem->ChangeLeftIdent(self->m_pOperator, job->position - self->m_pPage->m_nLeftMargin);
  }
  if (minimal)
    reformatting.Reformat(self->m_pOperator);
  else
    self->BreakTiffSynchro();
  progress->Step(1);
  progress->EndSubproces();
  return 1;
}

// Takes off the margin that UpdateRulers() added when it placed the marker.
void CScoreContext::ChangeStaffLinePos(int v) { m_pSystem->ChangeStaffNamePos(m_pOperator, v - m_pPage->m_nLeftMargin); }

void CScoreContext::ChangeSystemTopOffset(int v) {
  m_pSystem->ChangeTopOffset(m_pOperator, v - m_pSystem->GetTopPosOnPage());
  BreakTiffSynchro();
}

void CScoreContext::ChangeStaffTopPos(int n, int v) {
  CQVFStaff* staff = m_pSystem->GetStaffOfNum(n);
  if (staff == nullptr) return;
  CQVFStaff* above = n > 0 ? m_pSystem->GetStaffOfNum(n - 1) : nullptr;
  // The gap wanted is the drag distance plus the space already there. A top moved from 300 to 310,
  // with a top distance of 20 and 30 below the staff above, gives 60.
  int d = v - m_pSystem->GetTopPosOnPageForStaff(staff) + staff->GetTopDistance();
  if (above != nullptr) d += above->GetBottomDistance();
  // Dragging past the staff above closes the gap but can't make it negative.
  d = std::max(d, 0);
  if (above != nullptr) {
    // The gap is shared equally, so 60 becomes 30 and 30; an odd unit is dropped. The first staff
    // has no neighbour and takes the whole distance itself.
    staff->SetTopDistance(m_pOperator, d / 2);
    above->SetBottomDistance(m_pOperator, d / 2);
  } else {
    staff->SetTopDistance(m_pOperator, d);
  }
  BreakTiffSynchro();
}

void CScoreContext::ChangeStaffSize(int n, int v) {
  CQVFStaff* staff = m_pSystem->GetStaffOfNum(n);
  if (staff == nullptr) return;
  const int lines = (staff->GetHighestPos() | kOwnStaffPitch) - (staff->GetLowestPos() | kOwnStaffPitch);
  // A staff whose highest and lowest positions coincide has no height to scale, and the division
  // below would be by zero.
  if (lines == 0) return;
  // Positions count lines and spaces, two to a line distance. A five-line staff spans 8, so a
  // height of 40 gives 2 * 40 / 8 = 10. The result is kept at 2 or more, even if the bottom is
  // dragged above the top.
  const int distance = 2 * (v - m_pSystem->GetTopPosOnPageForStaff(staff)) / lines;
  staff->SetLineDistance(m_pOperator, std::max(distance, 2));
  BreakTiffSynchro();
}

void CScoreContext::ChangeStaffBottomSpace(int n, int v) {
  CQVFStaff* staff = m_pSystem->GetStaffOfNum(n);
  if (staff == nullptr) return;
  const int bottom = m_pSystem->GetTopPosOnPageForStaff(staff) + staff->GetHeight();
  // A marker dragged above the staff's bottom gives a distance of zero.
  staff->SetBottomDistance(m_pOperator, std::max(v - bottom, 0));
  BreakTiffSynchro();
}

void CScoreContext::ChangeTitlePos(int v) {
  if (m_pPart == nullptr) return;
  // The reverse of the title marker's sum in UpdateRulers(); the two must change together, or the
  // marker would jump after a drag.
  m_pPart->SetParam(m_pOperator, PART_TITLE_POSITION, v - m_pPage->GetHeaderReserve(0) - m_pPage->m_nTopMargin);
}

// The member pointer picks which margin to change, so the four margins share the storing and the
// reformatting choice.
void CScoreContext::ChangeFitToPage(void (CPageInfoManager::*addDelta)(int, int), int delta, bool side) {
  if (m_pPart == nullptr || m_pPage == nullptr) return;
  // Works on a copy; the part changes only when the copy is handed to SetPageTemplates() with the
  // operator.
  CPageInfoManager templates = m_pPart->GetPageTemplates();
  (templates.*addDelta)(m_pPage->GetPartPageIndex(), delta);
  // The side margins may keep the line breaks; top and bottom re-break.
  IPropertiesOwner* doc = m_pScore != nullptr ? m_pScore->GetDocProperties() : nullptr;
  const bool keepBreaks = side && doc != nullptr && doc->GetPropertyValue_bool(IDP_MINIMAL_REFORMAT);
  m_pPart->SetPageTemplates(m_pOperator, templates, keepBreaks, nullptr);
  BreakTiffSynchro();
}

void CScoreContext::ChangeFitToPage_TopMargin(int v) {
  if (m_pPage == nullptr) return;
  // The delta is positive when the margin grows: a margin of 80 dragged to 100 passes 20.
  ChangeFitToPage(&CPageInfoManager::Set_FitToPageTopMarginPos_delta, v - m_pPage->m_nTopMargin, false);
}

void CScoreContext::ChangeFitToPage_BottomMargin(int v) {
  if (m_pPage == nullptr) return;
  // Measured from the bottom edge: with height 1000 and margin 80, dragging the marker up from 920
  // to 900 passes +20.
  ChangeFitToPage(&CPageInfoManager::Set_FitToPageBottomMarginPos_delta,
                  m_pPage->m_nHeight - m_pPage->m_nBottomMargin - v, false);
}

void CScoreContext::ChangeFitToPage_LeftMargin(int v) {
  if (m_pPage == nullptr) return;
  ChangeFitToPage(&CPageInfoManager::Set_FitToPageLeftMarginPos_delta, v - m_pPage->m_nLeftMargin, true);
}

void CScoreContext::ChangeFitToPage_RightMargin(int v) {
  if (m_pPage == nullptr) return;
  // As with the bottom margin, moving the marker inwards from the far edge gives a positive delta.
  ChangeFitToPage(&CPageInfoManager::Set_FitToPageRightMarginPos_delta,
                  m_pPage->m_nWidth - m_pPage->m_nRightMargin - v, true);
}

void CScoreContext::ChangeComposerPos(int v) {
  if (m_pPart == nullptr) return;
  // The composer stands below the title, so both reserves are subtracted, matching the sum used
  // for its marker.
  m_pPart->SetParam(m_pOperator, PART_COMPOSER_POSITION,
                    v - m_pPage->GetHeaderReserve(0) - m_pPage->GetHeaderReserve(1) - m_pPage->m_nTopMargin);
}
