// The editing controller's mouse input and the insertion by palette
// command: a click runs the tool of the palette's mode at the point; in
// insert mode the selected palette command decides what is inserted or
// changed, from the staff position of the click and the symbol under it.
#include "editing/CScoreContext.h"

#include "editing/CTextEditor.h"
#include "editing/IScoreEditorView.h"
#include "layout/CQVFStaff.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// Modifier bits of the button messages.
const UINT kControlKey = 0x8;

const int kOwnStaff = 0x80000;
const int kBottomLine = 0x8000;
const int kStepMask = 0xFFFF;
// Notes may lie this many steps beyond the outer staff lines.
const int kLedgerSteps = 11;
const int kMiddleLinePitch = 0x88004;

// Palette commands.
const unsigned int kFirstNote = 16400, kLastNote = 16408, kCluster = 16409, kGrace = 16413;
const unsigned int kTie = 16414, kChordTie = 16415;
const unsigned int kFirstAccidental = 16416, kLastAccidental = 16420, kParentheses = 16421;
const unsigned int kFirstRest = 16422, kLastRest = 16430, kDot = 16432, kDoubleDot = 16433;
const int kParenthesesFlag = 4;

// The drag states of the zoom tool's right button.
const int kZoomOutDrag = 7;
// Each right-button zoom-out divides the zoom by the square root of two.
const double kZoomOutFactor = 0.7071067811865475;
// The tool bits with which a symbol is asked whether it can be hidden: the
// editing modes and the hidden-symbols mode.
const uint32_t kHideToolMask = PAL_TOOL_MODES | PAL_HIDDEN_SYMBOLS;

// Bar symbols hidden through the bar chunk's own setter.
const unsigned long kBarSymbolsThatHide[] = {
    MakeTypeCode("dyn~"), MakeTypeCode("acc~"), MakeTypeCode("cre~"), MakeTypeCode("slu~"),
    MakeTypeCode("temp"), MakeTypeCode("tri~"), MakeTypeCode("clef"), MakeTypeCode("tup~"),
    MakeTypeCode("dyns"), MakeTypeCode("al8~"), MakeTypeCode("guch"), MakeTypeCode("pedl")};

int AccidentalCode(unsigned int command) {
  switch (command) {
    case 16416: return 128;
    case 16417: return 192;
    case 16418: return 32;
    case 16419: return 48;
    default: return 8;
  }
}

}  // namespace

bool CScoreContext::IsPlaying() const { return m_pView != nullptr && m_pView->IsScorePlaying(); }

bool CScoreContext::PitchInRange(int pitch, int widen) const {
  if (m_pStaff == nullptr) return false;
  CMeasure* first = m_pStaff->GetFirstMeasure();
  const int lines = first != nullptr && first->GetRealNumStaffLines() > 0 ? first->GetRealNumStaffLines() : 5;
  const int step = pitch & kStepMask;
  return step >= kBottomLine - widen && step <= kBottomLine + 2 * (lines - 1) + widen;
}

// ---------------------------------------------------------------------------
// Mouse

bool CScoreContext::LButtonClick(CPoint point, UINT flags) {
  const bool playing = IsPlaying();
  if (m_pTextEditor != nullptr) {
    if (!m_pTextEditor->OnClick(point, true)) FinishTextEditing(true);
    return true;
  }
  const bool control = (flags & kControlKey) != 0 && !IsInPrintPreview();
  CPointEx q(point, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, control ? 1 : 0);
  if (m_pStaff == nullptr) return true;
  m_nDragState = 0;
  if (control) return true;
  if (thePal.IsSet(PAL_INSERT_MODE) && !playing) InsertButtonClick(q, true);
  if (thePal.IsSet(PAL_INSERT_MODE) && thePal.IsSet(PAL_HIDDEN_SYMBOLS)) HideSelectedSymbol(q);
  if (thePal.IsSet(PAL_DELETE_MODE) && !playing) DeleteButtonClick(q);
  return true;
}

void CScoreContext::LButtonUp(const CPoint&) {
  Validate();
  m_nDragState = 0;
  FinishAllOperations();
}

bool CScoreContext::MouseMove(CPoint point, UINT flags) {
  if (m_pTextEditor != nullptr) {
    m_pTextEditor->OnMouseMove(point, flags);
    return (flags & 0x1) != 0;
  }
  const bool control = (flags & kControlKey) != 0 && !IsInPrintPreview();
  Validate();
  CPointEx q(point, GetZoom());
  if (m_nDragState != 0) {
    m_LastPoint = q;
    return false;
  }
  m_LastPoint = q;
  const bool page = FindActivePage(q);
  const bool staff = FindActiveOnPage(q, false, control ? 1 : 0);
  CheckUpDownCursor(q);
  return page || staff;
}

void CScoreContext::MouseLeave() {
  Validate();
  if (m_pStaffRect != nullptr) Hilight(m_pStaffRect, false, true);
  MouseMove(CPoint(-1, -1), 0);
}

void CScoreContext::RButtonClick(CPoint point, UINT) {
  if (m_pTextEditor != nullptr) {
    if (!m_pTextEditor->OnClick(point, true)) FinishTextEditing(true);
    return;
  }
  CPointEx q(point, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, 0);
  if (m_pStaff == nullptr || m_bVelocityView || m_bTempoView) return;
  m_nDragState = 0;
  if (thePal.IsSet(PAL_INSERT_MODE) && !IsPlaying()) InsertButtonClick(q, false);
  if (thePal.IsSet(PAL_ZOOM_MODE)) m_nDragState = kZoomOutDrag;
}

void CScoreContext::RButtonUp(CPoint point) {
  Validate();
  if (m_nDragState == kZoomOutDrag && m_pView != nullptr)
    m_pView->ZoomEditorToPoint(CPointEx(point, GetZoom()).m_normal, kZoomOutFactor);
  if (m_pView != nullptr) m_pView->UpdateAllViews();
  m_nDragState = 0;
  FinishAllOperations();
}

void CScoreContext::FinishAllOperations() {
  while (m_pOperator->GetDepth() > 0) m_pOperator->FinishOperation();
}

void CScoreContext::CheckUpDownCursor(const CPointEx& q) {
  if (thePal.IsSet(PAL_HAND_MODE | PAL_ZOOM_MODE)) return;
  if (!Validate() || m_pStaff == nullptr) return;
  m_DC.SetCurrentStaff(m_pStaff);
  const int n = m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff);
  bool lower = n > kMiddleLinePitch;
  if (thePal.IsSet(PAL_STEMS_REVERSED)) lower = !lower;
  const uint32_t before = thePal.GetFlags();
  thePal.Flags(PAL_STEM_DOWN_CURSOR, lower ? PAL_STEM_DOWN_CURSOR : 0);
  if (thePal.GetFlags() != before) thePal.RedrawCursor(false, false, false);
}

void CScoreContext::HideSelectedSymbol(CPointEx&) {
  if (!Validate() || IsInPrintPreview() || m_pStaffRect == nullptr) return;
  CChunk* chunk = m_pStaffRect->GetChunk();
  if (chunk == nullptr ||
      !m_pStaffRect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & kHideToolMask),
                                           thePal.GetActiveCommand(), 0))
    return;
  ToggleHidden(chunk);
}

bool CScoreContext::ToggleHidden(CChunk* chunk) {
  if (chunk == nullptr) return false;
  const unsigned long type = chunk->GetType();
  const bool hide = !chunk->IsHidden();
  for (unsigned long t : kBarSymbolsThatHide) {
    if (t != type) continue;
    auto* symbol = dynamic_cast<CMeasureChunk*>(chunk);
    if (symbol == nullptr) return false;
    symbol->SetHidden(m_pOperator, hide);
    return true;
  }
  if (type == CStemChunk::kType || type == CRestChunk::kType) {
    auto* duration = dynamic_cast<CDurationChunk*>(chunk);
    if (duration == nullptr) return false;
    m_pOperator->BeginOperation(IDS_UNDO_HIDE);
    duration->SetHidden(m_pOperator, hide);
    m_pOperator->FinishOperation();
    return true;
  }
  if (type == CNoteChunk::kType) {
    CStemChunk* stem = static_cast<CNoteChunk*>(chunk)->GetStem();
    if (stem == nullptr) return false;
    m_pOperator->BeginOperation(IDS_UNDO_HIDE);
    stem->SetHidden(m_pOperator, !stem->IsHidden());
    m_pOperator->FinishOperation();
    return true;
  }
  if (type == CTimeSignatureChunk::kType) {
    static_cast<CTimeSignatureChunk*>(chunk)->SetHidden(m_pOperator, hide);
    return true;
  }
  if (type == CKeySignatureChunk::kType) {
    static_cast<CKeySignatureChunk*>(chunk)->SetHidden(m_pOperator, hide);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Insertion by palette command

void CScoreContext::InsertButtonClick(CPointEx& q, bool left) {
  if (IsInPrintPreview()) return;
  if (!Validate() || m_pStaff == nullptr) return;
  const bool hidden = thePal.IsSet(PAL_HIDDEN_SYMBOLS);
  const int x = q.m_normal.x;
  m_DC.SetCurrentStaff(m_pStaff);
  const int p = m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff);
  const int dots = thePal.IsOn(kDoubleDot) ? 2 : thePal.IsOn(kDot) ? 1 : 0;
  const bool flip = !left;
  const unsigned int active = thePal.GetActiveCommand();
  CStaffRect* rect = m_pStaffRect;
  CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
  const bool accepts =
      rect != nullptr && chunk != nullptr &&
      rect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & PAL_TOOL_MODES), active, 0);
  const unsigned long type = chunk != nullptr ? chunk->GetType() : 0;
  const bool tablature = m_pStaff->IsTabulature();
  // The click changes the bar of the symbol it accepts, or the bar a new
  // event goes into; the relayout then starts near that bar.
  m_pEditedBar = nullptr;
  m_bManyEditedBars = false;
  if (accepts) {
    auto* symbol = dynamic_cast<CMeasureChunk*>(chunk);
    NoteEditedBar(symbol != nullptr ? symbol->GetMeasure() : nullptr);
  }

  // Notes.
  if (const unsigned int note = thePal.IsCommandActive(kFirstNote, kLastNote);
      note != 0 && thePal.IsOn(note) && PitchInRange(p, tablature ? 0 : kLedgerSteps)) {
    const int duration = static_cast<int>(note - (kFirstNote - 1));
    if (accepts) {
      if (type == CVerticalEventChunk::kType && !tablature)
        InsertStem(static_cast<CVerticalEventChunk*>(chunk), duration, p, dots, flip, hidden);
      else if (type == CStemChunk::kType)
        ChangeStem(static_cast<CStemChunk*>(chunk), duration, p, dots, flip, hidden);
    } else if (!tablature) {
      CreateVEAndStem(x, duration, p, dots, flip, thePal.IsOn(kGrace), hidden);
    }
  }
  // Rests.
  if (const unsigned int rest = thePal.IsCommandActive(kFirstRest, kLastRest); rest != 0 && thePal.IsOn(rest)) {
    const int duration = static_cast<int>(rest - (kFirstRest - 1));
    if (accepts) {
      if (type == CVerticalEventChunk::kType)
        InsertRest(static_cast<CVerticalEventChunk*>(chunk), duration, p, dots, hidden, flip);
      else if (type == CRestChunk::kType)
        ChangeRest(static_cast<CRestChunk*>(chunk), duration, dots, hidden);
    } else {
      CreateVEAndRest(x, duration, p, dots, hidden, flip);
    }
  }
  // A notehead added to a stem (a chord).
  if (thePal.IsOn(kCluster) && accepts && type == CStemChunk::kType)
    InsertNoteHead(static_cast<CStemChunk*>(chunk), m_DC.GetStaffPitchNumber(q.m_zoomed.y, true, kOwnStaff));
  // Dots added to a stem or rest.
  if (thePal.IsCommandActive(kFirstNote, kLastNote) == 0 && thePal.IsCommandActive(kFirstRest, kLastRest) == 0 &&
      accepts) {
    auto* duration = dynamic_cast<CDurationChunk*>(chunk);
    if (duration != nullptr && thePal.IsOn(kDot)) ChangeNumDots(duration, 1);
    if (duration != nullptr && thePal.IsOn(kDoubleDot)) ChangeNumDots(duration, 2);
  }
  // Accidentals.
  if (const unsigned int accidental = thePal.IsCommandActive(kFirstAccidental, kLastAccidental);
      accidental != 0 && thePal.IsOn(accidental) && accepts && type == CNoteChunk::kType) {
    const int code = AccidentalCode(accidental) | (thePal.IsOn(kParentheses) ? kParenthesesFlag : 0);
    ChangeAccidental(static_cast<CNoteChunk*>(chunk), code);
  }
  // Ties.
  if ((thePal.IsOn(kTie) || thePal.IsOn(kChordTie)) && accepts) {
    Hilight(rect, false, true);
    if (thePal.IsOn(kTie) && type == CNoteChunk::kType) InsertTie(static_cast<CNoteChunk*>(chunk), hidden, left);
    if (thePal.IsOn(kChordTie) && type == CStemChunk::kType) InsertMultiTie(static_cast<CStemChunk*>(chunk), !left);
  }
  RearrangePagesAfterInsertion();
}
