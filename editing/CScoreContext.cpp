/*
 * Keeps a view's current page, line, staff and symbol in step with a score's layout, and draws,
 * hit-tests and edits through them. The position is held both as indexes and as pointers; Validate
 * compares layout stamps and, when they differ, rebuilds the pointers from the indexes, so a
 * pointer from before a layout change must not be used after it. Insertions resolve a point to a
 * measure, change the score through the operator inside a named operation and, in several cases,
 * lay the pages out again. In-place text and lyric editing goes from a start method through key
 * handling to FinishTextEditing, which writes the text back to the score.
 */
#include "editing/CScoreContext.h"

#include <algorithm>

#include "editing/CTextEditor.h"
#include "editing/IScoreEditorView.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Keyboard.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "layout/CShadowNote.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpJumpSymbolIns.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CChunkListManager.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CBracketingInfo.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

namespace {

// Undo names.
const unsigned int IDS_UNDO_INSERT_TEXT = 44125;
const unsigned int IDS_UNDO_LONG_PEDAL = 44131;
const unsigned int IDS_UNDO_OSSIA_ABOVE = 44137;
const unsigned int IDS_UNDO_OSSIA_BELOW = 44138;

// Application preference: the active staff is marked (others drawn lighter).
const unsigned int IDP_MARK_ACTIVE_STAFF = 65;
// Printing keeps the score's colours.
const unsigned int IDP_PRINT_IN_COLOUR = 1539;
// The document's rehearsal-mark style (1: the second style).
const unsigned int IDP_DOC_REHEARSAL_STYLE = 8224;
// Bits 0 and 1: voices drawn in their colours.
const unsigned int IDP_HIDDEN_VOICE_COLOURS = 160;

// The pedal command whose line has the first pedal subtype.
const int kPedalCommand1 = 16535;
// Pitch selectors: the own staff of a staff pitch number and of a packed
// height.
const int kOwnStaffPitch = 0x80000;
const int kOwnStaffPitchEx = 0x8000000;
// Virtual keys the text editing takes.
const UINT kEscapeKey = 27;
const int kShiftKey = 16;
// The tool bits that decide which symbols a hit accepts.
const unsigned int kHitToolMask = 0x131BF58;
// Times a symbol is drawn in the erasing colour before it is drawn normal,
// so that the highlight's antialiased edge goes too.
const int kUnhighlightPasses = 10;
const unsigned long kEraseFlag = 0x20;

// A view drawing context, released when it goes out of scope.
class ViewDC {
 public:
  // The context is null when there is no view, so users test get() where they need it. Release
  // happens at the end of the scope, after the EndPainting of the code that borrowed it.
  explicit ViewDC(CScoreContext* context) : m_pContext(context), m_pDC(context->GetDrawingContext()) {}
  ~ViewDC() { m_pContext->ReleaseDC(m_pDC); }
  // Two copies would release the same drawing context twice.
  ViewDC(const ViewDC&) = delete;
  ViewDC& operator=(const ViewDC&) = delete;
  CDC* get() const { return m_pDC; }

 private:
  CScoreContext* m_pContext;
  CDC* m_pDC;
};

// Limits the upper end only: index 5 of 3 gives 2, and an empty list gives -1. Pages and lines are
// raised back to 0 by the caller, while a staff index of -1 is kept and means no staff.
int clampIndex(int index, int count) { return std::min(index, count - 1); }

}  // namespace

// The layout stamp starts at 0, which makes the first Validate build the current objects from the
// zero indexes. A null score is accepted and leaves text styles, identifier source and document
// properties null.
CScoreContext::CScoreContext(CScore* score, CScoreOperator* op, IScoreEditorView* view)
    : m_pScore(score),
      m_pOperator(op),
      m_pView(view),
      m_pPart(nullptr),
      m_pPage(nullptr),
      m_pSystem(nullptr),
      m_pStaff(nullptr),
      m_pStaffRect(nullptr),
      m_pTextEditor(nullptr),
      m_pParkedTextEditor(nullptr),
      m_nEditingReason(kNotEditing),
      m_pTabNote(nullptr),
      m_nTabNotePart(0),
      m_nTabNoteMeasure(0),
      m_nTabNoteEvent(0),
      m_nTabNoteStem(0),
      m_nTabNoteID(0),
      m_pTabEntryStep(nullptr),
      m_DC(score != nullptr ? &score->GetTextStyles() : nullptr),
      m_pIdCounter(score != nullptr ? score->GetIDGen() : nullptr),
      m_nPart(0),
      m_nPage(0),
      m_nSystem(0),
      m_nStaff(0),
      m_nLayoutStamp(0),
      m_bSystemMode(false),
      m_bSpacingMode(false),
      m_bVelocityView(false),
      m_bTempoView(false),
      m_bPaintForBitmap(false),
      m_pSelection(nullptr),
      m_pShadowNote(new CShadowNote) {
  m_DC.SetDocument(score != nullptr ? score->GetDocProperties() : nullptr);
  m_pShadowNote->m_pScoreDC = &m_DC;
}

// The text editor, the selections, the shadow note and the selection rectangle are owned and
// deleted here; score, operator and view are left alone.
CScoreContext::~CScoreContext() {
  // A fret being typed loses its frame with the window that typed it.
  if (m_pTabNote != nullptr && FindTabulatureNoteByIDs() == m_pTabNote)
    m_pTabNote->SetEditingState(CTabulatureNoteChunk::kNotEdited);
  delete m_pTextEditor;
  delete m_pSelection;
  delete m_pDragSelection;
  delete m_pShadowNote;
  delete m_pSelectionRect;
  ForgetScreenBeforeEdit();
  RemoveZoomedImages();
}

// ---------------------------------------------------------------------------
// Current objects

bool CScoreContext::Validate() {
  // A stamp of 0 marks the position as stale whatever the score says. SetCurrentPosition, SetZoom
  // and FindActivePage set it so to force the full rebuild.
  if (m_nLayoutStamp != 0 && m_pScore != nullptr && m_nLayoutStamp == m_pScore->GetContextStamp()) return true;
  return Validate_Correct();
}

// Rebuilds the pointers from the indexes, drawing them into range first: page 7 of a part that
// shrank to 3 pages becomes page 2. Without pages or lines it returns false before the stamp is
// renewed, so the next Validate tries again. In the case without lines, page and part are already
// set while line and staff stay null.
bool CScoreContext::Validate_Correct() {
  // What an earlier layout left may be gone: nothing of it is kept.
  m_pPart = nullptr;
  m_pPage = nullptr;
  m_pSystem = nullptr;
  m_pStaff = nullptr;
  m_pStaffRect = nullptr;
  const int pages = m_pScore != nullptr ? m_pScore->GetNumOfPages() : 0;
  if (pages == 0) {
    m_nPage = -1;
    return false;
  }
  m_nPage = std::max(0, clampIndex(m_nPage, pages));
  m_pPage = static_cast<CQVFPage*>(m_pScore->GetPage(m_nPage));
  m_pPart = m_pPage->GetPart();
  m_nPart = m_pScore->GetPartNum(m_pPart);
  const int lines = m_pPage->GetNumOfSystems();
  if (lines == 0) return false;
  m_nSystem = std::max(0, clampIndex(m_nSystem, lines));
  m_pSystem = m_pPage->GetSystem(m_nSystem);
  m_nStaff = clampIndex(m_nStaff, m_pSystem != nullptr ? m_pSystem->GetNumOfStaffs() : 0);
  m_pStaff = m_nStaff >= 0 && m_pSystem != nullptr ? m_pSystem->GetStaffOfNum(m_nStaff) : nullptr;
  m_DC.BeginCalculations(m_pScore->GetViewMode());
  m_pScore->CalculateSelf(&m_DC);
  // Read after the calculation, so the stamp kept is the one the score bears once its measurements
  // are done.
  m_nLayoutStamp = m_pScore->GetContextStamp();
  return true;
}

// Stores the indexes without checking them; the next Validate clamps them and finds the objects.
// Until then the pointers still name the old position.
void CScoreContext::SetCurrentPosition(int page, int line, int staff) {
  m_nPage = page;
  m_nSystem = line;
  m_nStaff = staff;
  m_nLayoutStamp = 0;
}

void CScoreContext::GrCtSetMode(uint8_t mode) {
  // Has to be read before the mode is overwritten, since the comparison of old and new state
  // decides whether the tools are stored or restored.
  const bool wasForeground = GrCtIsForegroundAny();
  m_nGrCtMode = static_cast<uint8_t>(GrCtGetData() | (mode & 0x0f));
  // The tools are stored once on entering the foreground and given back
  // once on leaving it: storing again between the two foreground modes
  // would keep only the emptied palette.
  if (GrCtIsForegroundAny() && !wasForeground) {
    thePal.StoreState();
    thePal.Flags(PAL_TOOL_MODES, 0);
    thePal.UncheckAll(true);
  } else if (!GrCtIsForegroundAny() && wasForeground) {
    thePal.RestoreState();
  }
  thePal.RedrawCursor(IsGrCtVisible(), ShouldShowGrCtCursor(), false);
}

// Clearing the stamp makes the next Validate calculate with the new zoom. The zoomed page images
// were made for the old one and are replaced at once.
void CScoreContext::SetZoom(double zoom) {
  m_nLayoutStamp = 0;
  m_DC.SetZoom(zoom);
  RecreateZoomedImages();
}

void CScoreContext::RemoveZoomedImages() {
  for (std::vector<CBitmap*>& page : m_ZoomedImages)
    for (CBitmap*& bitmap : page)
      if (bitmap != nullptr) {
        // DeleteObject frees the drawing object behind the bitmap, and delete frees the wrapper
        // around it.
        bitmap->DeleteObject();
        delete bitmap;
        bitmap = nullptr;
      }
  m_ZoomedImages.clear();
}

// Outside an image pane the old images are dropped and none take their place.
void CScoreContext::RecreateZoomedImages() {
  RemoveZoomedImages();
  if (m_pScore != nullptr && m_pView != nullptr && m_pView->IsImagePane())
    m_pScore->CreateEmptyZoomedImages(m_ZoomedImages);
}

// ---------------------------------------------------------------------------
// Drawing

void CScoreContext::DrawScore(CDC* dc, CRect& clip) {
  if (dc == nullptr || m_pScore == nullptr) return;
  Validate();
  // Covers the printer, the print preview and painting into a bitmap. Such output leaves out the
  // note preview and is black unless the preference keeps the colours.
  const bool output = dc->IsPrinting() || IsInPrintPreview() || m_bPaintForBitmap;
  const bool black = output && !g_Properties->GetPropertyValue_bool(IDP_PRINT_IN_COLOUR);
  m_DC.BeginPainting(dc, black, output);
  IPropertiesOwner* doc = m_pScore->GetDocProperties();
  m_DC.SetRehearsalStyle(doc != nullptr && doc->GetPropertyValue_int(IDP_DOC_REHEARSAL_STYLE) == 1);
  m_DC.SetVoiceColors((g_Properties->GetHiddenPropertyValue_dword(IDP_HIDDEN_VOICE_COLOURS) & 3) != 0);
  m_pScore->DrawPages(&m_DC, this, &clip);
  if (!output) DrawShadowNote();
  if (m_pTextEditor != nullptr) m_pTextEditor->Draw(dc, true);
  // While the style dialog runs the editor is parked and m_pTextEditor is null, so the edited text
  // is drawn from here instead.
  if (m_pParkedTextEditor != nullptr) m_pParkedTextEditor->Draw(dc, false);
  m_DC.EndPainting();
}

void CScoreContext::DrawImages(CDC* dc, CRect& clip) {
  if (dc == nullptr || m_pScore == nullptr) return;
  m_DC.BeginPainting(dc, false, false);
  m_pScore->DrawImagePages(&m_DC, &clip, m_ZoomedImages);
  m_DC.EndPainting();
}

// The extent is scaled by the zoom here, whereas GetCurrentPageDimension hands back the page
// rectangle's size without scaling it. Both give 0 by 0 when there is no layout.
CSize CScoreContext::GetWorkspaceDimension() {
  if (!Validate()) return CSize(0, 0);
  return CSize(m_DC.Zoomed(m_DC.GetExtentWidth()), m_DC.Zoomed(m_DC.GetExtentHeight()));
}

CSize CScoreContext::GetCurrentPageDimension() {
  if (!Validate() || m_pPage == nullptr) return CSize(0, 0);
  const CDCPageInfo* info = m_DC.GetPageInfo(m_DC.GetPageIndex(m_pPage));
  return info != nullptr ? CSize(info->m_rect.Width(), info->m_rect.Height()) : CSize(0, 0);
}

CPoint CScoreContext::GetCurrentPageOrigin(bool zoomed) {
  if (!Validate() || m_pPage == nullptr) return CPoint(0, 0);
  const int index = m_DC.GetPageIndex(m_pPage);
  return zoomed ? m_DC.GetPageZoomedOrigin(index) : m_DC.GetPageOrigin(index);
}

// Each context obtained here has to go back through ReleaseDC; ViewDC does that for the methods
// that borrow one.
CDC* CScoreContext::GetDrawingContext() { return m_pView != nullptr ? m_pView->GetDrawingContext() : nullptr; }

void CScoreContext::ReleaseDC(CDC* dc) {
  if (m_pView != nullptr && dc != nullptr) m_pView->ReleaseDrawingContext(dc);
}

void CScoreContext::UpdateView() {
  if (m_pView != nullptr) m_pView->UpdateAllViews();
}

CString CScoreContext::GetCurrentPageTemplateName() {
  auto* page = Validate() ? dynamic_cast<CQVFPage*>(m_pPage) : nullptr;
  return page != nullptr ? CString(page->GetTemplateName().c_str()) : CString("?");
}

CString CScoreContext::GetCurrentPageTemplateSizeDescription() {
  auto* page = Validate() ? dynamic_cast<CQVFPage*>(m_pPage) : nullptr;
  return page != nullptr ? page->GetTemplateSizeDescription() : CString("?");
}

// ---------------------------------------------------------------------------
// What page drawing asks

bool CScoreContext::IsPrinting() const {
  CDC* dc = m_DC.GetDC();
  return dc != nullptr && dc->IsPrinting();
}

bool CScoreContext::IsInPrintPreview() const { return m_pView != nullptr && m_pView->IsInPrintPreview(); }

ILaidOutPage* CScoreContext::GetCurrentPage() const { return m_pPage; }
ILaidOutLine* CScoreContext::GetCurrentLine() const { return m_pSystem; }
ILaidOutStaff* CScoreContext::GetCurrentStaff() const { return m_pStaff; }

// The tests run from the strongest to the weakest: print preview marks every staff active, the
// velocity and tempo views none. A locked active staff excludes the others even when the marking
// preference is off. After that come system mode, which accepts all staves of the current line,
// and the hand and zoom tools, which accept all staves.
bool CScoreContext::DrawStaffAsActive(const ILaidOutStaff* staff) const {
  if (IsInPrintPreview()) return true;
  if (m_bVelocityView || m_bTempoView) return false;
  if (thePal.IsActiveStaffLocked() && staff != m_pStaff) return false;
  if (!g_Properties->GetPropertyValue_bool(IDP_MARK_ACTIVE_STAFF)) return true;
  if (m_bSystemMode) {
    // Page drawing validated the context before it drew its staves.
    const auto* laidOut = dynamic_cast<const CQVFStaff*>(staff);
    return laidOut != nullptr && m_pSystem != nullptr && m_pSystem->GetNumOfStaff(laidOut) >= 0;
  }
  if (thePal.IsSet(PAL_HAND_MODE | PAL_ZOOM_MODE)) return true;
  return staff != nullptr && staff == m_pStaff;
}

bool CScoreContext::IsInNudgeMode() const { return thePal.IsSet(PAL_NUDGE_MODE); }
bool CScoreContext::IsInHiddenSymbolsMode() const { return thePal.IsSet(PAL_HIDDEN_SYMBOLS); }
bool CScoreContext::IsInPropertiesMode() const { return thePal.IsSet(PAL_ARROW_MODE); }
bool CScoreContext::IsShapeEditing() const { return thePal.IsSet(PAL_NUDGE_MODE); }

// ---------------------------------------------------------------------------
// Layout

void CScoreContext::RearrangePages() {
  // The first Validate ensures that m_pPart belongs to the present layout before it is called. The
  // second renews page, line and staff, which the new arrangement may have replaced.
  Validate();
  if (m_pPart != nullptr)
    m_pPart->RearrangePages();
  else if (m_pScore != nullptr)
    m_pScore->RearrangePages(nullptr);
  Validate();
}

// Remembers a single edited bar for the next layout. Noting bar A twice keeps A; noting A and then
// B, or a measure without a bar, sets the flag for many, which holds until
// RearrangePagesAfterInsertion clears it.
void CScoreContext::NoteEditedBar(const CMeasure* measure) {
  const CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar == nullptr || (m_pEditedBar != nullptr && m_pEditedBar != bar))
    m_bManyEditedBars = true;
  else
    m_pEditedBar = bar;
}

void CScoreContext::RearrangePagesAfterInsertion() {
  // The notes are taken over and cleared before the choice below, so both ways out leave them
  // empty for the next edit. Without exactly one known bar, the whole part is laid out.
  const CSystem* edited = m_bManyEditedBars ? nullptr : m_pEditedBar;
  m_pEditedBar = nullptr;
  m_bManyEditedBars = false;
  if (edited == nullptr || m_pPart == nullptr || m_pScore == nullptr) {
    RearrangePages();
    return;
  }
  Validate();
  m_pScore->RearrangePagesAfterEdit(m_pPart, edited);
  Validate();
}

// ---------------------------------------------------------------------------
// Hit testing and highlighting

bool CScoreContext::FindActivePage(CPointEx& q) {
  const int page = m_DC.FindPageForPoint(q.m_normal);
  if (page < 0 || m_pScore == nullptr || page >= m_pScore->GetNumOfPages()) return false;
  // The result compares page objects, not indexes: Validate may rebuild everything and still
  // arrive at the same page, which counts as no change.
  ILaidOutPage* before = m_pPage;
  if (page != m_nPage || m_pPage == nullptr) {
    m_nPage = page;
    m_nLayoutStamp = 0;
    Validate();
  }
  return m_pPage != before;
}

// Makes the staff under the point current, then the symbol under it, and answers whether the staff
// changed. A change of symbol alone is not reported. With closest set, the page is asked for the
// nearest staff instead of one containing the point.
bool CScoreContext::FindActiveOnPage(const CPointEx& q, bool closest, unsigned long flags) {
  if (m_pView != nullptr && m_pView->IsImagePane()) return false;
  Validate();
  const bool hitsAllowed = !m_bVelocityView && !m_bTempoView;
  CQVFStaff* before = m_pStaff;
  if (!thePal.IsActiveStaffLocked() && m_pPage != nullptr) {
    CQVFStaff* staff = nullptr;
    CQVFSystem* line = nullptr;
    const bool found = closest ? m_pPage->FindClosestStaffForPoint(q, &m_DC, staff, line)
                               : m_pPage->FindStaffForPoint(q, &m_DC, staff, line);
    // Pointers and indexes are set together, because a later Validate_Correct keeps only the
    // indexes and would otherwise return to the former line and staff.
    if (found && staff != nullptr && line != nullptr) {
      m_pSystem = line;
      m_pStaff = staff;
      m_nSystem = m_pPage->GetNumOfSystem(line);
      m_nStaff = line->GetNumOfStaff(staff);
    }
  }
  const bool changed = m_pStaff != before;
  if (changed && m_pStaffRect != nullptr) {
    Hilight(m_pStaffRect, false, true);
    m_pStaffRect = nullptr;
  }
  if (m_pStaff == nullptr) return changed;
  // The pitch number is measured against the drawing context's current staff, so that staff must
  // be set first. The height uses the zoomed coordinate, the search along the staff the unzoomed
  // one.
  m_DC.SetCurrentStaff(m_pStaff);
  const int n = m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaffPitch);
  CStaffRect* found = nullptr;
  // Skipped in the velocity and tempo views, where found stays null. The mask passes on just the
  // palette bits that bear on which symbols are accepted.
  if (hitsAllowed)
    m_pStaff->FindStaffRect(q.m_normal.x, n, static_cast<int>(thePal.GetFlags() & kHitToolMask),
                            thePal.GetActiveCommand(), flags, found);
  if (found != nullptr) {
    Validate();
    if (m_pStaffRect != nullptr && m_pStaffRect != found) Hilight(m_pStaffRect, false, true);
    Hilight(found, true, true);
    m_pStaffRect = found;
  } else if (m_pStaffRect != nullptr && GetAutoUnhilightRect()) {
    // Reached when nothing was hit. Without automatic unhighlighting the last symbol stays current
    // even though the mouse has left it.
    Hilight(m_pStaffRect, false, true);
    m_pStaffRect = nullptr;
  }
  return changed;
}

void CScoreContext::HilightCurrent() {
  if (m_pStaffRect != nullptr) Hilight(m_pStaffRect, true, true);
}

// Changes the symbol's highlight state first and then paints it straight to the view. If no
// drawing context can be had, the state has still changed and only the painting is left out.
void CScoreContext::Hilight(CStaffRect* rect, int on, bool onlyCurrentStaff) {
  if (rect == nullptr) return;
  // Without marking of the active staff, the restriction is lifted by passing a null staff to the
  // drawing.
  if (!g_Properties->GetPropertyValue_bool(IDP_MARK_ACTIVE_STAFF)) onlyCurrentStaff = false;
  void* staff = onlyCurrentStaff ? static_cast<void*>(m_pStaff) : nullptr;
  if (on) {
    // The counter's growth across the call is the number of highlights this call made: 7 before
    // and 9 after gives 2.
    const std::uint64_t before = CScoreObject::CountHighlightsMade();
    rect->Highlight();
    NoteHighlightOnScreen(rect->GetChunk(), CScoreObject::CountHighlightsMade() - before);
  } else {
    rect->Unhighlight();
  }
  ViewDC dc(this);
  if (dc.get() == nullptr) return;
  m_DC.BeginPainting(dc.get(), false, false);
  if (!on)
    for (int i = 0; i < kUnhighlightPasses; ++i) rect->DrawAll(&m_DC, staff, kEraseFlag, true);
  rect->DrawAll(&m_DC, staff, 0, true);
  // The note preview stays on top of the symbol drawn again.
  DrawShadowNote();
  // Ends the painting before dc goes out of scope and hands the context back to the view.
  m_DC.EndPainting();
}

// Fills the manager with the selected chunks of one staff, sorted. The minimum is tested again
// after the other staves' chunks are dropped: with a minimum of 2, three chunks of which two lie
// elsewhere leave one, and the result is false. On that failure the manager has already been
// filled, so its content should not be used.
bool CScoreContext::CreateChunkManager(CSelection* selection, CStaff* staff, CChunkListManager& manager,
                                       int minimum) {
  if (selection == nullptr || selection->GetChunks().empty()) return false;
  if (manager.GetFromList(selection->GetChunks()) < minimum) return false;
  if (manager.RemoveIfNotInStaff(staff) < minimum) return false;
  manager.SortChunks();
  return true;
}

// Finds the measure of the current staff at an unzoomed x and converts the offset inside it to a
// logical position. Every failure returns null with logical at 0. It relies on m_pStaff, so a
// click has to go through FindActiveOnPage first.
CMeasure* CScoreContext::MeasureAt(int x, int& logical) const {
  logical = 0;
  if (m_pStaff == nullptr) return nullptr;
  CMeasure* measure = nullptr;
  int offset = 0;
  if (!m_pStaff->FindMeasureForScreenX(x, measure, offset, true) || measure == nullptr) return nullptr;
  logical = measure->ScreenToLogical(offset);
  return measure;
}

// The tremolo methods call this between BeginOperation and FinishOperation, so the respacing is
// undone together with the edit. Nothing happens while automatic spacing is off.
void CScoreContext::AutoPunctuation(CMeasure* measure) {
  if (!thePal.IsSet(PAL_AUTO_SPACING) || measure == nullptr || measure->GetSystem() == nullptr) return;
  measure->GetSystem()->Punctuate(m_pOperator);
}

// ---------------------------------------------------------------------------
// Spanning symbols and staves

void CScoreContext::InsertOssia(const CPoint& p, bool above) {
  CPointEx q(p, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, 0);
  int logical = 0;
  if (m_pStaff == nullptr || MeasureAt(q.m_normal.x, logical) == nullptr) return;
  CMeasure* clicked = MeasureAt(q.m_normal.x, logical);
  Validate();
  if (m_pStaff == nullptr || m_pSystem == nullptr) return;
  const STAFF_TYPE own = m_pStaff->GetStaff() != nullptr ? m_pStaff->GetStaff()->GetStaffType() : 0;
  // A staff that already has a nonzero type passes it on. Otherwise the new staff gets 1 above and
  // 2 below.
  const STAFF_TYPE type = own != 0 ? own : (above ? 1 : 2);
  CSystem* bar = clicked->GetSystem();
  m_pOperator->BeginOperation(above ? IDS_UNDO_OSSIA_ABOVE : IDS_UNDO_OSSIA_BELOW);
  CStaff* added = m_pSystem->AddStaff(m_pOperator, m_pStaff, !above, type, q.m_normal.x - m_pStaff->GetLeft());
  CSystemManager* grid = bar != nullptr ? bar->GetSystemManager() : nullptr;
  if (added != nullptr && grid != nullptr) {
    // The new staff's measure in the clicked bar is found by asking the grid for the staff's
    // position, since the added staff may have shifted the positions of others.
    CMeasure* measure = bar->GetMeasureRef(static_cast<int>(grid->FindStaffPosition(added)));
    if (measure != nullptr) {
      COssiaChunkData::Create(m_pOperator, measure, 0, measure, 32768);
      if (!measure->IsShown()) measure->Show(m_pOperator, true);
    }
  }
  m_pOperator->FinishOperation();
  RearrangePages();
}

// The selection band gives the pedal line both its ends and its height. Nothing is begun unless
// both ends fall into a measure of the current staff.
void CScoreContext::InsertLongPedal(CSelection* selection, int command, bool hidden) {
  Validate();
  CSelectionRect* band = selection != nullptr ? selection->GetSelectionRect() : nullptr;
  if (band == nullptr || m_pStaff == nullptr) return;
  const CPointEx begin = band->GetSelBegin(), end = band->GetSelEnd();
  int pos1 = 0, pos2 = 0;
  CMeasure* m1 = MeasureAt(begin.m_normal.x, pos1);
  CMeasure* m2 = MeasureAt(end.m_normal.x, pos2);
  if (m1 == nullptr || m2 == nullptr) return;
  m_DC.SetCurrentStaff(m_pStaff);
  const int h1 = m_DC.GetStaffPitchExNumber(begin.m_zoomed.y, false, kOwnStaffPitchEx);
  const int h2 = m_DC.GetStaffPitchExNumber(end.m_zoomed.y, false, kOwnStaffPitchEx);
  m_pOperator->BeginOperation(IDS_UNDO_LONG_PEDAL);
  // Any command other than kPedalCommand1 yields the second subtype.
  const LongChunkSubType subtype = command == kPedalCommand1 ? LONG_SUBTYPE_PEDAL_1 : LONG_SUBTYPE_PEDAL_2;
  if (CLongPedalChunkData* pedal = CLongPedalChunkData::CreateLongPedal(m_pOperator, subtype, m1, pos1, m2, pos2)) {
    pedal->SetHidden(m_pOperator, hidden);
    // The lower of the two heights is the base and their distance the height, so the direction of
    // the drag does not matter: 40 and 28 give base 28 and height 12 either way round.
    pedal->SetBasePitchExOp(m_pOperator, std::min(h1, h2));
    pedal->SetHeight(m_pOperator, std::abs(h1 - h2));
  }
  m_pOperator->FinishOperation();
  if (m1->GetStaff() != nullptr) m1->GetStaff()->CheckLongSymbols();
  RearrangePages();
}

void CScoreContext::InsertLongPedalStep(CStaffRect* rect, int x) {
  // Both casts accept null results: a rectangle of another symbol, or a spanning symbol whose data
  // is not a pedal, ends the method without an operation.
  auto* piece = rect != nullptr ? dynamic_cast<CLongChunk*>(rect->GetChunk()) : nullptr;
  auto* pedal = piece != nullptr ? dynamic_cast<CLongPedalChunkData*>(piece->GetData()) : nullptr;
  if (pedal == nullptr) return;
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  if (measure == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_LONG_PEDAL);
  CLongPedalStepChunk::Create(m_pOperator, measure, logical, pedal);
  m_pOperator->FinishOperation();
  RearrangePages();
}

namespace {

const unsigned int IDS_UNDO_JUMP_SYMBOL = 44083;

// The jump kind each jump command of the palette inserts.
int JumpKindOfCommand(unsigned int command) {
  // The numbers do not run in step (16463 gives 3 but 16464 gives 2), so the mapping cannot become
  // a subtraction. Commands not listed here insert kind 1.
  switch (command) {
    case 16463: return 3;
    case 16464: return 2;
    case 16465: return 4;
    case 16466: return 5;
    case 16467: return 6;
    case 16470: return 7;
    case 16471: return 8;
    case 16472: return 9;
    case 16559: return 11;
    case 16560: return 12;
    default: return 1;
  }
}

}  // namespace

void CScoreContext::InsertJumpSymbol(CBarlineChunk* barline, unsigned int command, bool hidden) {
  if (barline == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_JUMP_SYMBOL);
  // The identifier is drawn before the insertion so that the new jump can be looked up by it on
  // the barline afterwards; its hidden state is set through the operator within the same
  // operation.
  const unsigned int id = m_pOperator->GetNewID();
  if (CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpJumpSymbolIns(barline, id, JumpKindOfCommand(command))))
    if (CJumpChunk* jump = barline->GetJumpById(id)) jump->SetHidden(m_pOperator, hidden);
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertLongTremolo(CStemChunk* stem, int strokes) {
  if (stem == nullptr) return;
  // A stem that already has a long tremolo gets just the new number of strokes. No second tremolo
  // is made, and beams and spacing stay as they are.
  if (CLongChunkData* tremolo = stem->GetLongTremolo()) {
    m_pOperator->BeginOperation(IDS_UNDO_LONG_TREMOLO);
    tremolo->SetProperty(m_pOperator, LONG_PROPERTY_TREMOLO_STROKES, strokes);
    m_pOperator->FinishOperation();
    return;
  }
  CStemChunk* partner = stem->GetLongTremoloCandidate();
  if (partner == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_LONG_TREMOLO);
  // The beams of both stems are removed before the tremolo is created, inside the same operation,
  // so one undo brings them back.
  for (CStemChunk* s : {stem, partner})
    if (CBeamChunkData* beam = s->GetBeam()) beam->Remove(m_pOperator, nullptr);
  if (CLongTremoloChunkData* tremolo = CLongTremoloChunkData::CreateTremolo(m_pOperator, stem, partner))
    tremolo->SetProperty(m_pOperator, LONG_PROPERTY_TREMOLO_STROKES, strokes);
  CMeasure* measure = stem->GetParentMeasure();
  // The time positions are set up again before AutoPunctuation, which spaces the bar on them.
  if (measure != nullptr) measure->SetupTimePositions(false);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteLongTremolo(CStemChunk* stem) {
  CLongChunkData* tremolo = stem != nullptr ? stem->GetLongTremolo() : nullptr;
  if (tremolo == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_LONG_TREMOLO);
  tremolo->Remove(m_pOperator, nullptr);
  AutoPunctuation(stem->GetParentMeasure());
  m_pOperator->FinishOperation();
}

// Creates a spanning symbol in three steps: its data on the first measure's staff, then its start
// and its end, which refer to that data. It opens no operation itself. The answer is null when a
// measure, the staff or the identifier source is missing, or when the data cannot be found after
// creation.
CLongChunkData* CScoreContext::InsertLongSymbolBegEnd(unsigned long dataType, unsigned long startType,
                                                      unsigned long endType, CMeasure* m1, int pos1, CMeasure* m2,
                                                      int pos2, int subtype) {
  CStaff* staff = m1 != nullptr ? m1->GetStaff() : nullptr;
  CScoreIdGenerator* ids = m_pIdCounter;
  if (staff == nullptr || m2 == nullptr || ids == nullptr) return nullptr;
  const unsigned int dataId = ids->GetNewID();
  auto* create = new COpLongChunkCreate(staff, dataType, dataId, subtype);
  // An atom that ran is left to the operator; one that was refused is still owned here and has to
  // be deleted. The two end atoms below follow the same rule.
  if (!m_pOperator->ExecuteAtom(create)) delete create;
  // The data is fetched through its identifier, because the atom returns no pointer to it and the
  // ends cannot be made without one.
  CLongChunkData* data = staff->FindLongChunkByID(dataId);
  if (data == nullptr) return nullptr;
  auto* start = new COpLongChunkEndCreate(data, m1, startType, ids->GetNewID(), pos1);
  if (!m_pOperator->ExecuteAtom(start)) delete start;
  auto* finish = new COpLongChunkEndCreate(data, m2, endType, ids->GetNewID(), pos2);
  if (!m_pOperator->ExecuteAtom(finish)) delete finish;
  return data;
}

// Places a text at an unzoomed x of the current staff and at a packed height. When no measure lies
// at x, the operation is closed without a change.
void CScoreContext::InsertText(int x, int pitchEx, const CTextData& text) {
  m_pOperator->BeginOperation(IDS_UNDO_INSERT_TEXT);
  int logical = 0;
  if (CMeasure* measure = MeasureAt(x, logical)) {
    // A text in a hidden measure would not be seen, so the measure is shown as part of the same
    // operation.
    measure->Show(m_pOperator, true);
    if (CTextChunk* chunk = CTextChunk::Create(m_pOperator, measure, logical)) {
      chunk->SetData(m_pOperator, text);
      chunk->SetBasePitchEx(m_pOperator, pitchEx);
    }
  }
  m_pOperator->FinishOperation();
}

// ---------------------------------------------------------------------------
// In-place text editing

CTextEditor* CScoreContext::OpenEditor(int x, int y) {
  // Whatever an earlier editor held is discarded here, not stored. Callers that want to keep it
  // must run FinishTextEditing first, as the lyric moves do.
  delete m_pTextEditor;
  m_pTextEditor = new CTextEditor(x, y, GetZoom(), m_pView);
  return m_pTextEditor;
}

void CScoreContext::StartTextEditing(const CPointEx& q, EditingReason reason) {
  // Asks for the closest staff, so a click between staves also finds one; FinishTextEditing needs
  // a current staff to insert the new text.
  FindActiveOnPage(q, true, 0);
  Validate();
  m_nEditingReason = reason;
  OpenEditor(q.m_zoomed.x, q.m_zoomed.y);
}

void CScoreContext::StartTextEditing(const CPointEx& q, CStaffRect* rect, EditingReason reason) {
  auto* text = rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == CTextChunk::kType
                   ? static_cast<CTextChunk*>(rect->GetChunk())
                   : nullptr;
  auto* staff = rect != nullptr ? dynamic_cast<CQVFStaff*>(rect->GetStaff()) : nullptr;
  // All checks come before the first change, so a rectangle of another kind of symbol leaves the
  // editing state untouched.
  if (text == nullptr || staff == nullptr) return;
  m_nEditingReason = reason;
  m_pStaffRect = rect;
  // The editing mark is taken back in FinishTextEditing, unless the text was emptied and the
  // symbol is removed altogether.
  text->SetEditing(true);
  m_DC.SetCurrentStaff(staff);
  // Staff and symbol offsets are unzoomed and are added before scaling: 200 and 50 at zoom 150
  // give 375.
  const int x = static_cast<int>((staff->GetLeft() + rect->GetRect().left) * GetZoom() / 100);
  // The text is drawn from its top left, which its height names.
  const int y = m_DC.GetScaledPosForPitchEx(text->GetPitchEx());
  CTextEditor* editor = OpenEditor(x, y);
  editor->SetData(text->GetData());
  ViewDC dc(this);
  if (dc.get() != nullptr) editor->Draw(dc.get(), true);
  // The click is passed on after the text is set and drawn, so the editor can apply it to that
  // text.
  editor->OnClick(q.m_zoomed, true);
}

void CScoreContext::StartLyricEditing(CStaffRect* rect, EditingReason reason) {
  Validate();
  auto* event = rect != nullptr && rect->GetChunk() != nullptr &&
                        rect->GetChunk()->GetType() == CVerticalEventChunk::kType
                    ? static_cast<CVerticalEventChunk*>(rect->GetChunk())
                    : nullptr;
  auto* staff = rect != nullptr ? dynamic_cast<CQVFStaff*>(rect->GetStaff()) : nullptr;
  if (event == nullptr || staff == nullptr || reason < kLyricLine0 || reason > kLyricLine9) return;
  m_nEditingReason = reason;
  m_pStaffRect = rect;
  const int line = reason - kLyricLine0;
  int y = 0;
  {
    // The inner block returns the drawing context before the editor is opened. BeginPainting and
    // the current staff have to be set before the lyric height is asked for.
    ViewDC dc(this);
    m_DC.BeginPainting(dc.get(), false, false);
    m_DC.SetCurrentStaff(staff);
    const int lines = event->GetMeasure() != nullptr ? event->GetMeasure()->GetNumLyricLines() : 0;
    y = m_DC.GetLyricPositionToDraw(staff->GetLyricBasePos(), line, lines);
    m_DC.EndPainting();
  }
  const int x = static_cast<int>((rect->GetRect().left + staff->GetLeft()) * GetZoom() / 100);
  const CLyricSyllabe syllable = event->GetLyric(line);
  // Tells the event which of its lines is being edited; FinishTextEditing sets this back to -1.
  event->SetEditedLyricLine(line);
  CTextEditor* editor = OpenEditor(x, y);
  editor->SetData(CTextData(syllable.GetText(), 1));
  // The syllable's present separator goes into the editor, because FinishTextEditing writes back
  // the editor's flag and would otherwise lose a hyphen when just the text was changed.
  editor->SetSyllableFlag(static_cast<unsigned char>(syllable.GetSeparator()));
}

// True means the key is used up here. A fret entry takes precedence over the text editor, and
// lyric editing has its own key handling.
bool CScoreContext::ProcessKey(UINT key, UINT) {
  // Fret entry: Delete and Backspace take the last digit off, Return,
  // Escape and Space end the entry (and still go on to the view); the
  // digits are kept for the characters they type.
  if (CTabulatureNoteChunk* note = GetEditedTabulatureNote()) {
    const UINT kBack = 8, kReturn = 13, kSpace = 32, kDelete = 46;
    if (key == kDelete || key == kBack) {
      TypeTabulatureDigit(note, -1);
      return true;
    }
    if (key == kReturn || key == kEscapeKey || key == kSpace) StopEditingTabulatureNote();
    return key >= '0' && key <= '9';
  }
  if (m_pTextEditor == nullptr) return false;
  // Escape does not discard the text: it ends the edit the usual way and stores what was typed.
  if (key == kEscapeKey) {
    FinishTextEditing(true);
    return true;
  }
  const bool shift = GetKeyState(kShiftKey) < 0;
  if (m_nEditingReason >= kLyricLine0 && m_nEditingReason <= kLyricLine9) return ProcessLyricKey(key, shift);
  return m_pTextEditor->ProcessKey(key, shift);
}

bool CScoreContext::ProcessChar(UINT ch, UINT) {
  // Digits go to an edited fret first; without one they are ordinary characters for the text
  // editor.
  if (ch >= '0' && ch <= '9') {
    if (CTabulatureNoteChunk* note = GetEditedTabulatureNote()) {
      TypeTabulatureDigit(note, static_cast<int>(ch - '0'));
      return true;
    }
  }
  if (m_pTextEditor == nullptr) return false;
  if (m_nEditingReason >= kLyricLine0 && m_nEditingReason <= kLyricLine9) return ProcessLyricChar(ch);
  return m_pTextEditor->ProcessChar(ch, false);
}

// Stores the edited text according to the reason the edit was started for, then closes the editor
// and measures the texts again. Without an open editor it does nothing, so it may be called at any
// time.
void CScoreContext::FinishTextEditing(bool rearrange) {
  if (m_pTextEditor == nullptr) return;
  const CPointEx p(m_pTextEditor->GetRect().TopLeft(), GetZoom());
  // A reference into the editor, which therefore must live until the text has been stored below.
  const CTextData& text = m_pTextEditor->GetData();
  const bool empty = text.IsEmpty();
  CChunk* chunk = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  if (m_nEditingReason == kNewText) {
    // A new text left empty is dropped without an operation.
    if (m_pStaff != nullptr && !empty) {
      m_DC.SetCurrentStaff(m_pStaff);
      const int height = m_DC.GetStaffPitchExNumber(p.m_zoomed.y, false, kOwnStaffPitchEx);
      InsertText(p.m_normal.x, height, text);
    }
  } else if (m_nEditingReason == kExistingText && chunk != nullptr && chunk->GetType() == CTextChunk::kType) {
    auto* textChunk = static_cast<CTextChunk*>(chunk);
    CStaffRect* rect = m_pStaffRect;
    // The highlight is taken off while the rectangle still exists, and m_pStaffRect is cleared so
    // that it cannot outlast a removed text.
    Hilight(rect, false, true);
    m_pStaffRect = nullptr;
    // Emptying an existing text deletes its symbol.
    if (empty) {
      textChunk->Remove(m_pOperator, nullptr);
    } else {
      textChunk->SetData(m_pOperator, text);
      textChunk->SetEditing(false);
    }
  } else if (m_nEditingReason >= kLyricLine0 && m_nEditingReason <= kLyricLine9 && chunk != nullptr &&
             chunk->GetType() == CVerticalEventChunk::kType) {
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    // An unmodified syllable is not written, so walking through the lyrics adds no changes of its
    // own.
    if (m_pTextEditor->IsModified())
      event->SetLyricLine(m_pOperator, m_nEditingReason - kLyricLine0, text.GetLine(0),
                          static_cast<char>(m_pTextEditor->GetSyllableFlag()));
    event->SetEditedLyricLine(-1);
    Hilight(m_pStaffRect, false, true);
  }
  // The editor goes before UpdateView, so the repaint shows the stored symbol and not the editor
  // on top of it.
  delete m_pTextEditor;
  m_pTextEditor = nullptr;
  m_nEditingReason = kNotEditing;
  if (m_pScore != nullptr) {
    ViewDC dc(this);
    m_pScore->RecalculateTextsSizes(dc.get());
  }
  UpdateView();
  // The lyric keys pass false: they continue at another syllable and rebuild the current line's
  // rectangles themselves instead of laying out all pages.
  if (rearrange) RearrangePages();
}

void CScoreContext::ChooseStyleOfEditedText() {
  if (m_pTextEditor == nullptr || m_pView == nullptr) return;
  CChunk* symbol = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  const bool lyric = m_nEditingReason >= kLyricLine0;
  // Parking leaves m_pTextEditor null while the dialog runs, so keys and FinishTextEditing cannot
  // reach the edit, and DrawScore still paints it.
  m_pParkedTextEditor = m_pTextEditor;
  m_pTextEditor = nullptr;
  UpdateView();
  const int style = m_pView->RunTextStyleDialog(m_pParkedTextEditor->GetData().GetStyle(), lyric);
  m_pTextEditor = m_pParkedTextEditor;
  m_pParkedTextEditor = nullptr;
  // A negative answer leaves the style as it was; the editor is back in place either way.
  if (style >= 0) {
    m_pTextEditor->SetStyle(style);
    // The styles' fonts may have changed: the texts are measured again.
    if (m_pScore != nullptr) {
      ViewDC dc(this);
      m_pScore->RecalculateTextsSizes(dc.get());
    }
  }
  // A layout made meanwhile gave the symbol a rectangle anew: the current
  // symbol is its rectangle now, never one the layout handed on.
  Validate();
  if (symbol != nullptr) m_pStaffRect = symbol->GetSingleStaffRect();
  UpdateView();
}

// ---------------------------------------------------------------------------
// Dialogs

void CScoreContext::EditBracketing() {
  Validate();
  if (m_pPart == nullptr) return;
  CBracketingInfo snapshot(m_pPart);
  // The dialog works on the snapshot, and the score changes only when the dialog is confirmed. The
  // pages are rearranged in both cases.
  if (m_pView != nullptr && m_pView->RunBracketDialog(snapshot)) snapshot.SetBracketing(m_pOperator);
  RearrangePages();
}

// ---------------------------------------------------------------------------
// Moving a lyric edit from syllable to syllable and from line to line

namespace {
const UINT kBackspaceKey = 8, kReturnKey = 13, kEndKey = 35, kLeftKey = 37, kUpKey = 38, kRightKey = 39,
           kDownKey = 40;
const int kMaxLyricLines = 10;
}  // namespace

// The type test is what makes the static cast valid. Null is returned when no symbol is current or
// it is of another type.
CVerticalEventChunk* CScoreContext::EditedLyricEvent() const {
  CChunk* chunk = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  return chunk != nullptr && chunk->GetType() == CVerticalEventChunk::kType ? static_cast<CVerticalEventChunk*>(chunk)
                                                                            : nullptr;
}

// The result can still be null after all rectangles were made, so callers test it and then let the
// edit end.
CStaffRect* CScoreContext::LyricRectOf(CVerticalEventChunk* event) {
  if (event == nullptr) return nullptr;
  CStaffRect* rect = event->GetSingleStaffRect();
  if (rect == nullptr && m_pScore != nullptr) {
    // Symbols get their rectangles when drawn: make them all.
    m_pScore->CreateAllChunkRectangles();
    Validate();
    rect = event->GetSingleStaffRect();
  }
  return rect;
}

void CScoreContext::MoveLyricEditTo(CStaffRect* rect, EditingReason reason, bool toEnd) {
  // Set before and again after the rectangle is shown, so that the current position is the
  // symbol's when editing starts, whatever showing it did.
  SetCurrentFromRect(rect);
  ShowStaffRect(rect, true, false);
  SetCurrentFromRect(rect);
  StartLyricEditing(rect, reason);
  // Sends the editor an End key; this is used when the edit arrives from the right, so typing
  // continues behind the previous syllable.
  if (toEnd && m_pTextEditor != nullptr) m_pTextEditor->ProcessKey(kEndKey, false);
}

bool CScoreContext::ProcessLyricKey(UINT key, bool shift) {
  // Reason, line and event are copied now, because FinishTextEditing resets the reason and the
  // moves below need the old values.
  const EditingReason reason = m_nEditingReason;
  const int line = reason - kLyricLine0;
  CVerticalEventChunk* event = EditedLyricEvent();
  switch (key) {
    case kReturnKey: {
      FinishTextEditing(false);
      // The last line has none below it: the edit ends there.
      if (reason >= kLyricLine9) return true;
      if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
      // The search stops at the first measure of the staff that has a vertical event, so Return
      // carries on at the start of the staff, one lyric line further down.
      CVerticalEventChunk* first = nullptr;
      if (m_pStaff != nullptr)
        for (int m = 0; m < m_pStaff->GetNumMeasures() && first == nullptr; ++m)
          if (CMeasure* measure = m_pStaff->GetMeasureOfNum(static_cast<unsigned int>(m)))
            first = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
      CStaffRect* rect = LyricRectOf(first);
      if (rect == nullptr) return true;
      // Shift with Return adds a lyric line in its own operation, as long as the staff has fewer
      // than ten.
      if (shift && m_pStaff != nullptr && m_pStaff->GetNumLyricLines() < kMaxLyricLines) {
        m_pOperator->BeginOperation(IDS_UNDO_LYRIC);
        m_pStaff->InsertLyricLine(m_pOperator, line);
        m_pOperator->FinishOperation();
      }
      MoveLyricEditTo(rect, reason + 1, false);
      return true;
    }
    case kDownKey:
    case kUpKey: {
      const EditingReason to = key == kDownKey ? reason + 1 : reason - 1;
      // Up on the first line and Down on the last are used up without closing the edit, so the
      // caret stays where it is.
      if (to < kLyricLine0 || to > kLyricLine9) return true;
      FinishTextEditing(false);
      if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
      // The rectangles were recreated just above, so the event's rectangle is fetched anew instead
      // of using the one from before.
      if (CStaffRect* rect = LyricRectOf(event)) StartLyricEditing(rect, to);
      return true;
    }
    case kLeftKey:
    case kRightKey: {
      const bool left = key == kLeftKey;
      // Inside the text the arrow belongs to the editor; the edit moves to the neighbouring
      // syllable only from the text's end on that side.
      if (left ? !m_pTextEditor->IsCarretAtBegin() : !m_pTextEditor->IsCarretAtEnd()) break;
      // Begun before FinishTextEditing so that the stored syllable falls inside this operation.
      m_pOperator->BeginOperation(IDS_UNDO_LYRIC);
      FinishTextEditing(false);
      if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
      CVerticalEventChunk* target =
          event == nullptr ? nullptr : left ? event->GetPrevVE(false, true) : event->GetNextVE(false, true);
      if (CStaffRect* rect = LyricRectOf(target)) MoveLyricEditTo(rect, reason, left);
      m_pOperator->FinishOperation();
      return true;
    }
    case kBackspaceKey: {
      // Elsewhere in the text Backspace deletes as usual. At the beginning it joins the edit to
      // the previous syllable.
      if (!m_pTextEditor->IsCarretAtBegin()) break;
      m_pOperator->BeginOperation(IDS_UNDO_LYRIC);
      FinishTextEditing(false);
      if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
      CVerticalEventChunk* previous = event != nullptr ? event->GetPrevVE(false, true) : nullptr;
      CStaffRect* previousRect = nullptr;
      if (previous != nullptr) {
        // The hyphen that joined it to this syllable goes.
        previous->SetLyricLine(m_pOperator, line, previous->GetLyric(line).GetText(), ' ');
        previousRect = LyricRectOf(previous);
      }
      CStaffRect* editedRect = event != nullptr ? event->GetSingleStaffRect() : nullptr;
      // True when the edited syllable has no predecessor or the predecessor lies on another
      // laid-out staff. If the lyric line on the edited staff is then empty, it is removed in the
      // same operation.
      if (editedRect != nullptr && (previousRect == nullptr || previousRect->GetStaff() != editedRect->GetStaff()))
        if (auto* staff = dynamic_cast<CQVFStaff*>(editedRect->GetStaff()); staff != nullptr && staff->IsLyricLineEmpty(line))
          staff->RemoveLyricLine(m_pOperator, line);
      if (previousRect != nullptr) MoveLyricEditTo(previousRect, reason, true);
      m_pOperator->FinishOperation();
      return true;
    }
    default:
      break;
  }
  return m_pTextEditor->ProcessKey(key, shift);
}

// Space, tab, hyphen and underscore end a syllable and move on to the next event; other characters
// are typed. The key itself is kept as the syllable's separator.
bool CScoreContext::ProcessLyricChar(UINT ch) {
  if (ch != ' ' && ch != '\t' && ch != '-' && ch != '_') return m_pTextEditor->ProcessChar(ch, false);
  const EditingReason reason = m_nEditingReason;
  const int line = reason - kLyricLine0;
  m_pTextEditor->SetSyllableFlag(static_cast<unsigned char>(ch));
  bool typed = false;
  // In an empty syllable a hyphen or underscore becomes the text itself, and typed keeps the
  // underscore from also filling the next event.
  if (m_pTextEditor->GetData().GetLine(0).IsEmpty() && (ch == '-' || ch == '_')) {
    m_pTextEditor->ProcessChar(ch, false);
    typed = true;
  }
  // Marks the syllable as modified so that its new separator is stored. Tab does not, so it passes
  // over an unchanged syllable without writing it.
  if (ch != '\t') m_pTextEditor->SetModified(true);
  m_pOperator->BeginOperation(IDS_UNDO_LYRIC);
  // Taken before FinishTextEditing, since it is read through the current rectangle.
  CVerticalEventChunk* event = EditedLyricEvent();
  FinishTextEditing(false);
  CVerticalEventChunk* next = event != nullptr ? event->GetNextVE(false, true) : nullptr;
  // Typing "ah" and an underscore stores "ah" with the separator '_', puts "_" under the following
  // event and moves the edit to the event after that.
  if (ch == '_' && !typed && next != nullptr) {
    // The melisma goes on under the next event.
    next->SetLyricLine(m_pOperator, line, CString("_"), '_');
    next = next->GetNextVE(false, true);
  }
  if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
  // With no further event the edit simply ends, and the operation is still finished below.
  if (CStaffRect* rect = LyricRectOf(next)) MoveLyricEditTo(rect, reason, false);
  m_pOperator->FinishOperation();
  return true;
}
