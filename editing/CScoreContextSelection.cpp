// CScoreContext: building and replacing the selection, the collectors it is
// built from, the pick-up of a symbol's palette command, copying the score
// to the score clipboard and as a picture, cutting, pasting and deleting
// what is selected.
//
// A builder makes the new selection in the drag slot, unless a band drag is
// running and already made one there, keeps it only when it holds
// something, and lets it replace the current selection; the current
// selection is therefore null whenever nothing is selected.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editing/CClipboard.h"
#include "editing/CScoreContext.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "editing/CTextEditor.h"
#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Clipboard.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "layout/CShadowNote.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Cut and DeleteSelected both open their operation with this id, so the two deletions carry the
// same undo label.
const unsigned int IDS_UNDO_DELETE_SELECTED = 44043;
const unsigned int kUndoPaste = 44093;
// The tool bits with which band rectangles are asked whether they take the
// tool.
const unsigned long kBandToolMask = 0x130BF58;
const unsigned int kClusterCommand = 16409;
// This command and the tuplet one do not say which numbers they mean. GetSymbolFromPoint puts the
// numbers in the palette's custom slots before it sends the command.
const unsigned int kCustomTimeSignature = 16497;
const unsigned int kCustomTuplet = 16503;
const unsigned int kRepeatLastMeasureCommand = 16473;
const unsigned int kMultiRestCommand = 16431;

}  // namespace

// A null measure is ignored. The shadow note is erased before the highlight changes, which needs a
// current staff, a view and a drawing context. When one of these is missing the erasing is
// skipped, but the measure is still switched.
void CScoreContext::Hilight(CMeasure* measure, int on) {
  if (measure == nullptr) return;
  if (m_pStaff != nullptr && m_pView != nullptr) {
    if (CDC* dc = GetDrawingContext()) {
      m_pShadowNote->EraseFromLastPos(dc, m_pStaff->GetLeft(), m_pStaff, m_pStaff->IsTabulature());
      ReleaseDC(dc);
    }
  }
  if (on)
    measure->MeasureHighlight();
  else
    measure->MeasureUnhighlight();
}

// False only while insert mode is set and the cluster command is on; every other palette state
// gives true.
bool CScoreContext::GetAutoUnhilightRect() const {
  return !(thePal.IsSet(PAL_INSERT_MODE) && thePal.IsOn(kClusterCommand));
}

// Picks up from one of two sources. With a staff rectangle holding a symbol, the symbol names its
// commands; with no rectangle at all, the bar under q is asked. A rectangle without a symbol picks
// up nothing. The point q matters only in the second case.
void CScoreContext::GetSymbolFromPoint(CPointEx& q) {
  if (!Validate()) return;
  // The picking-up flag brackets the whole pick-up: the call with swapped arguments at the end
  // takes it back. A return added between the two would leave the flag standing.
  thePal.Flags(0, PAL_PICKING_UP);
  if (m_pStaffRect != nullptr && m_pStaffRect->GetChunk() != nullptr) {
    CChunk* chunk = m_pStaffRect->GetChunk();
    thePal.UncheckAll(true);
    const unsigned int command = chunk->GetMainCommand(m_pStaffRect);
    // The type is tested as well as the command because the static cast below relies on it.
    if (command == kCustomTimeSignature && chunk->GetType() == CTimeSignatureChunk::kType) {
      auto* time = static_cast<CTimeSignatureChunk*>(chunk);
      thePal.SetCustom(CEMFPalettes::kCustomTimeNum, static_cast<uint16_t>(time->GetNumerator()));
      thePal.SetCustom(CEMFPalettes::kCustomTimeDen, static_cast<uint16_t>(time->GetDenominator()));
    }
    if (command == kCustomTuplet) {
      auto* piece = dynamic_cast<CLongChunk*>(chunk);
      // The numbers of a tuplet belong to the data behind the piece, not to the piece on the
      // staff. Both casts may give null, and then the custom slots keep what they held.
      if (auto* tuplet = piece != nullptr ? dynamic_cast<CTupletChunkData*>(piece->GetData()) : nullptr) {
        thePal.SetCustom(CEMFPalettes::kCustomTupletFirst, static_cast<uint16_t>(tuplet->GetActualField()));
        thePal.SetCustom(CEMFPalettes::kCustomTupletSecond, static_cast<uint16_t>(tuplet->GetNormalField()));
      }
    }
    // Zero means the symbol has no main command. The custom slots are filled above, before the
    // send, so that whoever handles the command finds the numbers of this symbol.
    if (command != 0 && m_pView != nullptr) m_pView->SendEditorCommand(command);
    // A picked chord symbol is the chord the chooser starts from next.
    if (auto* chord = dynamic_cast<CGuitarChordChunk*>(chunk); chord != nullptr && m_pView != nullptr)
      m_pView->RememberChord(chord->GetChord());
    // All four modifiers are read from the symbol before the first is posted. Zeros are skipped
    // and the rest go out in order, after the main command.
    const unsigned int modifiers[] = {chunk->GetSubCommand1(m_pStaffRect), chunk->GetSubCommand2(m_pStaffRect),
                                      chunk->GetSubCommand3(m_pStaffRect), chunk->GetSubCommand4(m_pStaffRect)};
    for (unsigned int sub : modifiers)
      if (sub != 0 && m_pView != nullptr) m_pView->PostEditorCommand(sub);
  } else if (m_pStaffRect == nullptr) {
    int logical = 0;
    CMeasure* measure = MeasureAt(q.m_normal.x, logical);
    // A bar that repeats the last one is tested first, so it wins over a multi-bar rest if a bar
    // is both. A bar that is neither leaves the palette's checks as they were.
    if (measure != nullptr && measure->IsRepeatLastMeasure()) {
      thePal.UncheckAll(true);
      if (m_pView != nullptr) m_pView->PostEditorCommand(kRepeatLastMeasureCommand);
    } else if (measure != nullptr && measure->GetSystem() != nullptr && measure->GetSystem()->GetMultiRest() != 0) {
      thePal.UncheckAll(true);
      // The length of the rest goes into its slot before the command is sent: a rest over 12 bars
      // stores 12.
      thePal.SetCustom(CEMFPalettes::kCustomRestBars, static_cast<uint16_t>(measure->GetSystem()->GetMultiRest()));
      if (m_pView != nullptr) m_pView->SendEditorCommand(kMultiRestCommand);
    }
  }
  thePal.Flags(PAL_PICKING_UP, 0);
}

// ---------------------------------------------------------------------------
// Collectors

// Each laid-out staff of the page, made the drawing context's current staff
// first: the band's heights are read against the staff being searched.
// The context's own current staff is made current again afterwards.
template <typename Visit>
void CScoreContext::ForEachStaffOfPage(CQVFPage* page, Visit visit) {
  for (int l = 0; l < page->GetNumOfSystems(); ++l) {
    CQVFSystem* line = page->GetSystem(l);
    if (line == nullptr) continue;
    for (int s = 0; s < line->GetNumOfStaffs(); ++s)
      if (CQVFStaff* staff = line->GetStaffOfNum(s)) {
        m_DC.SetCurrentStaff(staff);
        visit(staff);
      }
  }
  m_DC.SetCurrentStaff(m_pStaff);
}

// Searches the part's pages in order and returns the first staff that shows the measure. Null
// means an invalid context, no part, a null measure, or a measure that no page has laid out.
CQVFStaff* CScoreContext::FindENFStaffForMeasure(CMeasure* measure) {
  if (!Validate() || m_pPart == nullptr || measure == nullptr) return nullptr;
  for (int i = 0; i < m_pPart->GetNumberOfPages(); ++i)
    if (auto* page = dynamic_cast<CQVFPage*>(m_pPart->GetPage(i)))
      if (CQVFStaff* staff = page->FindQVFStaffForMeasure(measure)) return staff;
  return nullptr;
}

// The measures go straight into the selection's own list. Without a valid context, a part or a
// selection it returns silently, and the selection stays as it was; the other collectors keep the
// same rule.
void CScoreContext::FindAllMeasuresInPart(CSelection* selection, int first, int last, int staff) {
  if (!Validate() || m_pPart == nullptr || selection == nullptr) return;
  m_pPart->FindAllMeasures(selection->GetMeasures(), first, last, staff);
}

void CScoreContext::FindAllChunksInPart(CSelection* selection, int first, int last, int staff) {
  if (!Validate() || m_pPart == nullptr || selection == nullptr) return;
  m_pPart->FindAllChunks(selection->GetChunks(), selection->GetMeasures(), first, last, staff);
}

void CScoreContext::FindSelectedChunksInPart(CSelection* selection) {
  if (!Validate() || m_pPart == nullptr || selection == nullptr) return;
  m_pPart->FindSelectedChunks(selection->GetChunks(), selection->GetMeasures());
}

// Searches the current page only; FindSelectedRectsInPart does the same search over every laid-out
// page of the part.
void CScoreContext::FindSelectedRectsOnPage(CSelection* selection, unsigned long mode, unsigned int command,
                                            unsigned long flags) {
  if (!Validate() || m_pPage == nullptr || selection == nullptr) return;
  ForEachStaffOfPage(m_pPage, [&](CQVFStaff* staff) {
    staff->FindActiveRects(selection, &m_DC, static_cast<int>(mode), command, flags);
  });
}

void CScoreContext::FindSelectedRectsOnCurrStaff(CSelection* selection, unsigned long mode, unsigned int command) {
  if (!Validate() || m_pStaff == nullptr || selection == nullptr) return;
  // Nothing needs restoring afterwards, unlike in ForEachStaffOfPage, because the staff made
  // current is the context's own.
  m_DC.SetCurrentStaff(m_pStaff);
  m_pStaff->FindActiveRects(selection, &m_DC, static_cast<int>(mode), command, 0);
}

void CScoreContext::FindSelectedRectsInPart(CSelection* selection, unsigned long mode, unsigned int command,
                                            unsigned long flags) {
  if (!Validate() || m_pPart == nullptr || selection == nullptr) return;
  for (int i = 0; i < m_pPart->GetNumberOfPages(); ++i)
    if (auto* page = dynamic_cast<CQVFPage*>(m_pPart->GetPage(i)))
      ForEachStaffOfPage(page, [&](CQVFStaff* staff) {
        staff->FindActiveRects(selection, &m_DC, static_cast<int>(mode), command, flags);
      });
}

void CScoreContext::FindSelectedMeasuresInPart(CSelection* selection) {
  if (!Validate() || m_pPart == nullptr || selection == nullptr) return;
  for (int i = 0; i < m_pPart->GetNumberOfPages(); ++i)
    if (auto* page = dynamic_cast<CQVFPage*>(m_pPart->GetPage(i)))
      ForEachStaffOfPage(page, [&](CQVFStaff* staff) { staff->FindActiveMeasures(selection, &m_DC); });
  // Runs once, after the loop has gathered the measures of all pages, because it works on the
  // whole collection and not page by page.
  selection->SelectMeasuresRange(m_pPart->GetSystemManager());
}

// ---------------------------------------------------------------------------
// Builders

namespace {

// The steps every builder shares: fill runs only when no band drag made a
// selection already; an empty result is dropped.
template <typename Fill>
CSelection* BuildInDragSlot(CSelection*& drag, Fill fill) {
  // Only a selection made here is filled and tested for emptiness; one already in the slot passes
  // through untouched, and the arguments captured by fill then have no effect.
  if (drag == nullptr) {
    drag = new CSelection;
    fill(drag);
    if (drag->IsEmpty()) {
      delete drag;
      drag = nullptr;
    }
  }
  CSelection* built = drag;
  // The slot is a reference to the context's member, so clearing it hands ownership to the caller.
  // Otherwise the drag slot and the current selection would hold the same object, and it would be
  // deleted twice.
  drag = nullptr;
  return built;
}

}  // namespace

// The old selection is cleared before the search and deleted only once the new one is built. The
// new one may be null. The two switches choose whether symbols' rectangles, whole measures or both
// are collected from the band.
void CScoreContext::UpdateSelectionFromRect(bool rects, bool measures) {
  Validate();
  if (m_pSelection != nullptr) {
    if (m_pPart != nullptr) m_pPart->ClearSelection();
    m_pSelection->Clear();
  }
  CSelection* built = BuildInDragSlot(m_pDragSelection, [&](CSelection* s) {
    s->SetSelectionRect(m_pSelectionRect);
    // Of the palette's flags only the bits in the band mask are passed on as the search mode.
    if (rects) FindSelectedRectsInPart(s, thePal.GetFlags() & kBandToolMask, thePal.GetActiveCommand(), 0);
    if (measures) FindSelectedMeasuresInPart(s);
  });
  delete m_pSelection;
  m_pSelection = built;
  if (m_pSelection != nullptr) {
    if (m_pSelection->GetSelectionRect() != nullptr) m_pSelection->GetSelectionRect()->SetInvertion();
    m_pSelection->GetChunks(&thePal);
    m_pSelection->Select();
  }
}

// Builds the selection from what is already marked as selected in the part, not from a band. The
// old selection's rectangle is saved before the clearing and given to the new one; without an old
// selection it is 0, 0, 0, 0.
void CScoreContext::UpdateSelectionFromChunks() {
  Validate();
  CRect band(0, 0, 0, 0);
  if (m_pSelection != nullptr) {
    band = m_pSelection->GetRect();
    m_pSelection->Clear();
  }
  CSelection* built = BuildInDragSlot(m_pDragSelection, [&](CSelection* s) {
    s->ClearChunks();
    FindSelectedChunksInPart(s);
  });
  delete m_pSelection;
  m_pSelection = built;
  if (m_pSelection != nullptr) m_pSelection->SetRect(band);
}

// Unlike the measure version below, this one neither calls Select on the result nor carries the
// old rectangle over.
void CScoreContext::SelectAllInCurrPart(int first, int last, int staff) {
  Validate();
  if (m_pSelection != nullptr) m_pSelection->Clear();
  CSelection* built = BuildInDragSlot(m_pDragSelection, [&](CSelection* s) {
    s->ClearChunks();
    FindAllChunksInPart(s, first, last, staff);
  });
  delete m_pSelection;
  m_pSelection = built;
}

void CScoreContext::SelectAllMeasuresInCurrPart(int first, int last, int staff) {
  Validate();
  CRect band(0, 0, 0, 0);
  if (m_pSelection != nullptr) {
    band = m_pSelection->GetRect();
    m_pSelection->Clear();
  }
  CSelection* built = BuildInDragSlot(m_pDragSelection, [&](CSelection* s) {
    s->ClearChunks();
    FindAllMeasuresInPart(s, first, last, staff);
  });
  delete m_pSelection;
  m_pSelection = built;
  if (m_pSelection != nullptr) {
    m_pSelection->Select();
    m_pSelection->SetRect(band);
  }
}

// Starts from nothing: marks, selection and highlights are all removed first. The call at the end
// therefore finds no old selection, and the new one gets an empty rectangle.
void CScoreContext::SelectAllMeasuresInCurrentStaff(int first, int last) {
  Validate();
  if (m_pPart != nullptr) m_pPart->ClearSelection();
  delete m_pSelection;
  m_pSelection = nullptr;
  if (m_pScore != nullptr) m_pScore->UnhighlightAll();
  if (m_pPart != nullptr) m_pPart->UnhighlightAll();
  // Without a current staff, or one with no model staff behind it, the first staff (0) is taken.
  const int staff = m_pStaff != nullptr && m_pStaff->GetStaff() != nullptr ? m_pStaff->GetStaff()->GetPosition() : 0;
  SelectAllMeasuresInCurrPart(first, last, staff);
}

// This replaces the current selection as a side effect. The returned pointer still belongs to the
// context and may be null, so the caller must not delete it.
CSelection* CScoreContext::GetPartSelection(int first, int last, int staff) {
  SelectAllInCurrPart(first, last, staff);
  return m_pSelection;
}

// The caller owns the copy, yet the context's current selection has been replaced by the whole
// part as well. GetSelectionCopy copies without that side effect.
CSelection* CScoreContext::GetPartSelectionCopy() {
  CSelection* all = GetPartSelection(-1, -1, -1);
  return all != nullptr ? new CSelection(*all) : nullptr;
}

CSelection* CScoreContext::GetSelectionCopy() {
  return m_pSelection != nullptr ? new CSelection(*m_pSelection) : nullptr;
}

// With clear false only the band goes and the selections stay. With clear true the drag selection,
// the current selection and the part's highlights go too.
void CScoreContext::CancelSelectionRect(bool clear) {
  Validate();
  if (clear) {
    if (m_pDragSelection != nullptr) {
      // The highlight must be taken off before the delete, while the selection still knows what it
      // holds.
      m_pDragSelection->Highlight(this, false);
      delete m_pDragSelection;
      m_pDragSelection = nullptr;
    }
    if (m_pPart != nullptr) m_pPart->ClearSelection();
    delete m_pSelection;
    m_pSelection = nullptr;
    if (m_pPart != nullptr) m_pPart->UnhighlightAll();
  }
  if (m_pView != nullptr && m_pSelectionRect != nullptr) {
    // The band's pixels go with a repaint of where it lay.
    CRect r(m_pSelectionRect->GetSelBegin().m_zoomed, m_pSelectionRect->GetSelEnd().m_zoomed);
    // A band dragged up or to the left has its corners swapped, so it is put in order before it is
    // widened. Corners (50, 80) and (10, 20) become 10, 20, 50, 80 and then 7, 17, 53, 83.
    r.NormalizeRect();
    r.InflateRect(3, 3);
    m_pView->InvalidateZoomedRect(r);
  }
  // The selections keep the band pointer only while the band lives.
  if (m_pSelection != nullptr) m_pSelection->SetSelectionRect(nullptr);
  if (m_pDragSelection != nullptr) m_pDragSelection->SetSelectionRect(nullptr);
  delete m_pSelectionRect;
  m_pSelectionRect = nullptr;
  m_nDragState = 0;
  m_pShadowNote->m_nEraseSkip = 1;
}

void CScoreContext::SetSelectionBitmapRectToWholeCurrentPage() {
  if (m_pSelection == nullptr || !Validate() || m_pPage == nullptr) return;
  const CSize size = GetCurrentPageDimension();
  const CPoint origin = GetCurrentPageOrigin(true);
  const double zoom = GetZoom();
  // The page size is unzoomed and the zoom is a percentage, with fractions cut off. An 805 by 1000
  // page at 150 with its origin at (20, 30) ends at 20 + 1207 = 1227 and 30 + 1500 = 1530.
  m_pSelection->SetRect(CRect(origin.x, origin.y, origin.x + static_cast<int>(size.cx * zoom / 100),
                              origin.y + static_cast<int>(size.cy * zoom / 100)));
}

// ---------------------------------------------------------------------------
// Clipboard and deletion

bool CScoreContext::CopyToScoreClipboard() {
  if (m_pSelection == nullptr) return false;
  m_pSelection->GetChunks(&thePal);
  CClipboard* clipboard = m_pView != nullptr ? m_pView->GetScoreClipboard() : nullptr;
  // Only a selection inside one part goes to the score clipboard.
  if (clipboard == nullptr || clipboard->SelectedToCopy(m_pScore) != 1) return false;
  // The part holding the selection is preferred to the current one, which only stands in when no
  // part reports a selection.
  CPart* part = m_pScore->GetPartWithSelection();
  if (part == nullptr) part = m_pPart;
  clipboard->Copy(part, true, true);
  return true;
}

void CScoreContext::CopySelection() {
  if (m_pTextEditor != nullptr) {
    m_pTextEditor->Copy();
    return;
  }
  if (m_pSelection != nullptr) {
    CopyToScoreClipboard();
    // The rectangle is copied out here because CancelSelectionRect(true) deletes the selection.
    // The picture has to be drawn before that call too.
    CRect band = m_pSelection->GetRect();
    CopyBitmapFromSelection(&band);
    CancelSelectionRect(true);
  }
  if (m_pView != nullptr) m_pView->InvalidateView();
}

void CScoreContext::Cut() {
  if (m_pTextEditor != nullptr) {
    m_pTextEditor->Cut();
    return;
  }
  if (m_pSelection == nullptr || m_pScore == nullptr) return;
  // The copy comes before the deletion, while the selected symbols are still in the score.
  CopyToScoreClipboard();
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_SELECTED);
  m_pScore->DeleteSelected(m_pOperator);
  m_pOperator->FinishOperation();
  // The selection is rebuilt after the deletion, so that it no longer refers to what was removed.
  UpdateSelectionFromRect(true, true);
  m_pScore->RearrangePages(nullptr);
  Validate();
}

void CScoreContext::Paste(CPointEx q, bool replace) {
  if (IsInPrintPreview() || !Validate() || m_pStaff == nullptr) return;
  CClipboard* clipboard = m_pView != nullptr ? m_pView->GetScoreClipboard() : nullptr;
  if (clipboard == nullptr || clipboard->IsEmpty()) return;
  CMeasure* measure = nullptr;
  int offset = 0;
  if (!m_pStaff->FindMeasureForScreenX(q.m_normal.x, measure, offset, false) || measure == nullptr) return;
  // A point left of the bar's first position gives a negative value, which becomes 0: -12 turns
  // into 0, while 96 stays 96. Without this the cast to unsigned would turn it into a huge
  // position.
  const int logical = std::max(0, measure->ScreenToLogical(offset));
  m_pOperator->BeginOperation(kUndoPaste);
  clipboard->Paste(measure, static_cast<unsigned long>(logical), m_pOperator, replace);
  m_pOperator->FinishOperation();
  MeasureScoreTexts(*m_pScore);
  RearrangePages();
}

// The target is a barline, which pastes whole bars into the grid, or a vertical event, which
// pastes into its measure at its position. Any other symbol returns without touching the score or
// the layout.
void CScoreContext::Paste(CChunk* chunk, bool replace) {
  if (IsInPrintPreview() || chunk == nullptr || m_pScore == nullptr) return;
  CClipboard* clipboard = m_pView != nullptr ? m_pView->GetScoreClipboard() : nullptr;
  if (clipboard == nullptr || clipboard->IsEmpty()) return;
  if (chunk->GetType() == CBarlineChunk::kType) {
    auto* barline = static_cast<CBarlineChunk*>(chunk);
    CSystem* bar = barline->GetOpenedSystem();
    unsigned long index = 0;
    if (bar != nullptr) {
      // The paste goes in front of the bar that the barline opens. The last barline opens none, so
      // the place behind the bar it closes is used: opening bar index 4 gives 4, closing bar index
      // 7 gives 8.
      index = static_cast<unsigned long>(bar->GetIndex());
    } else if (CSystem* closed = barline->GetClosedSystem()) {
      bar = closed;
      index = static_cast<unsigned long>(closed->GetIndex()) + 1;
    }
    CSystemManager* grid = bar != nullptr ? bar->GetSystemManager() : nullptr;
    if (grid == nullptr) return;
    clipboard->Paste(grid, index, m_pOperator, replace);
  } else if (chunk->GetType() == CVerticalEventChunk::kType) {
    auto* event = static_cast<CVerticalEventChunk*>(chunk);
    CMeasure* measure = event->GetMeasure();
    if (measure == nullptr) return;
    m_pOperator->BeginOperation(kUndoPaste);
    clipboard->Paste(measure, static_cast<unsigned long>(std::max(0, event->GetLogicalPos())), m_pOperator, replace);
    if (CSystemManager* grid = measure->GetSystem() != nullptr ? measure->GetSystem()->GetSystemManager() : nullptr)
      grid->RemoveIncompleteSymbols(m_pOperator);
    // The removal of incomplete symbols lies inside the same operation as the paste, so one undo
    // takes back both.
    m_pOperator->FinishOperation();
  } else {
    return;
  }
  MeasureScoreTexts(*m_pScore);
  RearrangePages();
}

void CScoreContext::CopyBitmapFromSelection(CRect* r) {
  if (r == nullptr) return;
  CRect area = *r;
  area.NormalizeRect();
  const int w = area.Width(), h = area.Height();
  if (w <= 0 || h <= 0) return;
  // A white picture of the rectangle's size that the score is drawn into.
  std::vector<uint8_t> white(static_cast<size_t>(w) * h, 0xFF);
  CBitmap bitmap;
  if (!bitmap.Mac_CreateGrayBitmap(w, h, white.data())) return;
  CDC dc;
  if (!dc.Mac_CreateBitmapDC(&bitmap)) return;
  // Shifts the drawing so that the area's corner falls on the picture's origin: with left 100 and
  // top 200, the point (100, 200) lands at (0, 0).
  dc.SetViewportOrg(-area.left, -area.top);
  // The flag must be on for this one drawing only; a return added before it is reset would leave
  // later screen painting in bitmap mode.
  m_bPaintForBitmap = true;
  DrawScore(&dc, area);
  m_bPaintForBitmap = false;
  dc.DeleteDC();
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap.GetImage());
    CloseClipboard();
  }
}

// Pastes only into an open text editor and does nothing without one; music goes through the two
// Paste methods.
void CScoreContext::PasteText() {
  if (m_pTextEditor != nullptr) m_pTextEditor->Paste();
}

void CScoreContext::DeleteSelected() {
  if (m_pScore == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_SELECTED);
  m_pScore->DeleteSelected(m_pOperator);
  m_pOperator->FinishOperation();
  // Unlike Cut, which rebuilds the selection from the band, this drops both band and selection
  // once the symbols are gone.
  CancelSelectionRect(true);
}
