// The editing controller's mouse input and the insertion by palette
// command: a click runs the tool of the palette's mode at the point; in
// insert mode the selected palette command decides what is inserted or
// changed, from the staff position of the click and the symbol under it.
#include "editing/CScoreContext.h"

#include <algorithm>

#include "editing/CTextEditor.h"
#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelectionRect.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "layout/CShadowNote.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpTempoMarkData.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "editor-selection/CSelection.h"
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
const unsigned int kSharp = 16416, kFlat = 16418, kNatural = 16420;
const unsigned int kFirstLongTremolo = 16564, kLastLongTremolo = 16567;
const unsigned int kText = 16529, kLyric = 16530, kGlissando = 16557;
const unsigned int kSteppedPedal = 16534, kPedalLine = 16535;
const unsigned int kRepeatLastMeasure = 16473, kMultiMeasureRest = 16431;
// The spanning symbols a band inserts, as ranges of commands: slur,
// arpeggio, hairpins and crescendo lines, tempo-change lines, octave lines,
// trill line, tuplets, pedal line.
const unsigned int kSpanningRanges[][2] = {{16436, 16436}, {16556, 16556}, {16504, 16507}, {16526, 16527},
                                           {16552, 16552}, {16546, 16547}, {16440, 16440}, {16498, 16503},
                                           {16561, 16561}, {16535, 16535}};
// The spanning symbols, as the band's release inserts them.
const unsigned int kSlur = 16436, kArpeggio = 16556, kHairpinFirst = 16504, kHairpinLast = 16505;
const unsigned int kCrescendoFirst = 16506, kCrescendoLast = 16507;
const unsigned int kRitardandoLine = 16526, kAccelerandoLine = 16527, kDecelerandoLine = 16552;
const unsigned int kTupletFirst = 16498, kTupletLast = 16503, kTupletSeven = 16561;
const unsigned int kOctaveFirst = 16546, kOctaveLast = 16547, kTrillLine = 16440;
// Barlines: single, double, final, repeat begin, repeat end, double repeat.
const unsigned int kFirstBarline = 16456, kLastBarline = 16461;
const unsigned int kEndingBegin = 16468, kEndingEnd = 16469;
const unsigned int kExpression = 16563, kTempoMark = 16528, kChordSymbol = 16531;
const unsigned int kFermata = 16439;
const unsigned int kFirstClef = 16447, kLastClef = 16455;
const unsigned int kFirstTimeSignature = 16474, kLastTimeSignature = 16481, kCustomTimeSignature = 16497;
const unsigned int kFirstKeySignature = 16482, kLastKeySignature = 16496;
// The articulations a click puts on a stem.
const unsigned int kArticulationCommands[] = {16434, 16435, 16437, 16438, 16441, 16442, 16443, 16444,
                                              16445, 16446, 16516, 16517, 16548, 16549, 16550};
// The simple measure symbols: dynamics, tempo words, pedal marks, breath
// mark, rehearsal marks, a tempo.
const unsigned int kSimpleSymbolRanges[][2] = {{16508, 16515}, {16554, 16555}, {16558, 16558}, {16518, 16525},
                                               {16532, 16533}, {16551, 16551}, {16536, 16545}, {16562, 16562}};
const unsigned int kJumpCommands[] = {16462, 16463, 16464, 16465, 16466, 16467, 16470, 16471, 16472, 16559, 16560};
// The band of the selection tool, and of a spanning symbol.
const int kSelectBandDrag = 2;
// The right button's band of whole bars.
const int kMeasureBandDrag = 3;
const UINT kRefreshDelay = 50;
const int kSpanBandDrag = 5;

// Drag states: a zoom band, the zoom tool's right button, a shape point,
// the velocity lane.
const int kZoomBandDrag = 6;
const int kZoomOutDrag = 7;
const int kShapeDrag = 8;
const int kVelocityDrag = 9;
const int kTempoDrag = 10;

// The controller's timers on its view.
const UINT kAutoScrollTimer = 2;
const UINT kCaretTimer = 3;
const UINT kRefreshTimer = 4;
const UINT kTabEntryTimer = 7;

// Undo names.
const unsigned int kUndoShape = 44090;
const unsigned int kUndoChangeVoice = 44095;
const unsigned int kUndoVelocities = 44130;
const unsigned int kUndoTempoLane = 63503;

// A height on the staff as an extended pitch value, and the position flags
// of a shape point that its height keeps.
const int kExtendedPitch = 0x8000000;
const unsigned long kShapePositionFlags = 0x2f000000;
// Each right-button zoom-out divides the zoom by the square root of two.
// The tempo lane: heights from the floor (less the position flags) up to
// the range give the tempo 30 + d / 33.
const int kTempoFloor = 0x7FF900;
const unsigned int kTempoRange = 5632;
const int kSlowestTempo = 30;
const QVF_DURATION kQuarterDuration = QVF_QUARTER;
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
  // The bottom line's step is the bar's own (a six-string tablature starts
  // a step below a five-line staff).
  const int field = first != nullptr ? first->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) & kStepMask : 0;
  const int bottom = field != 0 ? field : kBottomLine;
  const int step = pitch & kStepMask;
  return step >= bottom - widen && step <= bottom + 2 * (lines - 1) + widen;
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
  m_pShadowNote->m_nEraseSkip = 1;
  const bool handOrZoom = thePal.IsSet(PAL_HAND_MODE | PAL_ZOOM_MODE);
  if (m_bVelocityView && !handOrZoom) {
    // The velocity lane: everything the drag changes is one undo step,
    // closed at the button-up.
    m_LastPoint = q;
    m_nDragState = kVelocityDrag;
    m_pOperator->BeginOperation(kUndoVelocities);
    return true;
  }
  if (m_bTempoView && !handOrZoom) {
    // The tempo lane: only on the first staff of the line; the click puts a
    // tempo mark of the height there, and the drag draws the tempo to the
    // button-up, all one undo step.
    if (m_pSystem == nullptr || m_pSystem->GetStaffOfNum(0) != m_pStaff) return true;
    m_LastPoint = q;
    m_nDragState = kTempoDrag;
    m_DC.SetCurrentStaff(m_pStaff);
    const int v = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, false, kExtendedPitch);
    m_pOperator->BeginOperation(kUndoTempoLane);
    InsertTempoMarkForTempoController(q.m_normal.x, v);
    RecreateSystemRectanglesForTempoController();
    UpdateView();
    return true;
  }
  if (control) {
    // Control-click picks up the symbol under the pointer instead.
    GetSymbolFromPoint(q);
    return true;
  }
  if (thePal.IsSet(PAL_INSERT_MODE) && !playing) InsertButtonClick(q, true);
  if (thePal.IsSet(PAL_NUDGE_MODE) && !playing) BeginShapeDrag(q);
  if (thePal.IsSet(PAL_VOICE_MODE)) ChangeVoiceButtonClick(q);
  if (thePal.IsSet(PAL_SELECT_MODE) && !IsInPrintPreview()) BeginSelectionBand(q, (flags & kControlKey) != 0);
  for (const bool replace : {false, true}) {
    if (playing || !thePal.IsSet(replace ? PAL_PASTE_REPLACE_MODE : PAL_PASTE_MODE)) continue;
    if (m_pStaffRect != nullptr && m_pStaffRect->GetChunk() != nullptr)
      Paste(m_pStaffRect->GetChunk(), replace);
    else
      Paste(q, replace);
  }
  if (thePal.IsSet(PAL_ZOOM_MODE)) {
    thePal.RedrawCursor(false, false, false);
    m_nDragState = kZoomBandDrag;
    BeginSelectionRect(q);
  } else if (Validate() && m_pPart != nullptr) {
    m_pPart->UnhighlightAll();
  }
  if (thePal.IsSet(PAL_DELETE_MODE) && !playing) DeleteButtonClick(q);
  const bool arrow = thePal.IsSet(PAL_ARROW_MODE), hiddenMode = thePal.IsSet(PAL_HIDDEN_SYMBOLS);
  if (arrow && hiddenMode && PropertiesButtonClick(q)) return true;
  if (thePal.IsSet(PAL_INSERT_MODE) && hiddenMode) HideSelectedSymbol(q);
  if (arrow && !hiddenMode) PropertiesButtonClick(q);
  return true;
}

void CScoreContext::BeginSelectionBand(const CPointEx& q, bool control) {
  thePal.RedrawCursor(false, false, false);
  m_nDragState = kSelectBandDrag;
  // Without Control a new band starts a new selection; with it the band
  // adds to the selection.
  if (m_pSelection != nullptr && !control) {
    if (m_pPart != nullptr) m_pPart->ClearSelection();
    delete m_pSelection;
    m_pSelection = nullptr;
  }
  Validate();
  if (m_pPart != nullptr) m_pPart->ClearSelection();
  UpdateSelectionFromRect(true, false);
  BeginSelectionRect(q);
}

void CScoreContext::DragSelectionBand(bool control) {
  if (m_pSelectionRect == nullptr) return;
  if (m_pDragSelection == nullptr) m_pDragSelection = new CSelection;
  CSelection* band = new CSelection;
  band->SetSelectionRect(m_pSelectionRect);
  const unsigned int command = thePal.GetActiveCommand();
  if (m_nDragState == kMeasureBandDrag) {
    // Whole bars; the view refreshes once the move settles.
    FindSelectedMeasuresInPart(band);
    if (m_pView != nullptr) m_pView->SetEditorTimer(kRefreshTimer, kRefreshDelay);
  } else if (m_nDragState == kSpanBandDrag &&
             (thePal.IsOn(kRitardandoLine) || thePal.IsOn(kAccelerandoLine) || thePal.IsOn(kDecelerandoLine))) {
    // The tempo-change lines span the current staff only.
    FindSelectedRectsOnCurrStaff(band, thePal.GetFlags() & PAL_TOOL_MODES, command);
  } else {
    FindSelectedRectsInPart(band, thePal.GetFlags() & PAL_TOOL_MODES, command, control ? 1 : 0);
  }
  // What the band no longer holds loses its highlight.
  if (CSelection* gone = m_pDragSelection->Substract(band)) {
    gone->Highlight(this, false);
    delete gone;
  }
  band->Highlight(this, true);
  m_pDragSelection->SetSelectionRect(nullptr);
  delete m_pDragSelection;
  m_pDragSelection = band;
}

void CScoreContext::BeginShapeDrag(const CPointEx& q) {
  CEditShapePoint* point = m_pStaff->FindEditShapePoint(q.m_zoomed.x, q.m_zoomed.y);
  if (m_pStaffRect != nullptr) m_pStaffRect->Unhighlight();
  m_pStaffRect = nullptr;
  if (point == nullptr) return;
  m_ShapePointKey = point->GetKey();
  m_LastPoint = q;
  m_nDragState = kShapeDrag;
  point->BeginDraging();
  m_pOperator->BeginOperation(kUndoShape);
  UpdateView();
}

bool CScoreContext::MoveShapePoint(const CPointEx& q) {
  CEditShapePoint* point = m_pStaff != nullptr ? m_pStaff->FindEditShapePoint(m_ShapePointKey) : nullptr;
  if (point == nullptr) return false;
  m_DC.SetCurrentStaff(m_pStaff);
  const int v = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, (point->GetFlags() & 1) != 0,
                                           static_cast<int>(point->GetFlags() & kShapePositionFlags));
  const EditShapeKey key = point->GetKey();
  point->MovePointTo(q.m_normal.x, v, m_pOperator);
  if (CQVFSystem* line = m_pStaff->GetQVFSystem()) {
    if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr)
      m_pPart->GetSystemManager()->RecalculateLongSymbols();
    line->RecreateRectangles();
  }
  // The rectangles were built again: the staff's points are new records.
  if (m_pStaff->FindEditShapePoint(key) != nullptr) return true;
  LButtonUp(q.m_zoomed);
  return false;
}

bool CScoreContext::MouseMove(CPoint point, UINT flags) {
  if (m_pTextEditor != nullptr) {
    m_pTextEditor->OnMouseMove(point, flags);
    return (flags & 0x1) != 0;
  }
  const bool control = (flags & kControlKey) != 0 && !IsInPrintPreview();
  Validate();
  CPointEx q(point, GetZoom());
  EraseAndDrawShadowNote(point);
  switch (m_nDragState) {
    case 0: {
      m_LastPoint = q;
      const bool page = FindActivePage(q);
      const bool staff = FindActiveOnPage(q, false, control ? 1 : 0);
      CheckUpDownCursor(q);
      return page || staff;
    }
    case kShapeDrag:
      if (IsPlaying()) break;
      return MoveShapePoint(q);
    case kVelocityDrag: {
      if (m_pStaff == nullptr) break;
      m_DC.SetCurrentStaff(m_pStaff);
      const int left = m_pStaff->GetLeft();
      const int a0 = m_DC.GetStaffPitchExNumber(m_LastPoint.m_zoomed.y, false, kExtendedPitch);
      const int a1 = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, false, kExtendedPitch);
      const bool changed =
          m_pStaff->UpdateGrctControllerVerticalEvents(m_pOperator, m_LastPoint.m_normal.x - left, a0,
                                                       q.m_normal.x - left, a1);
      m_LastPoint = q;
      return changed;
    }
    case kTempoDrag: {
      if (m_pStaff == nullptr) break;
      m_DC.SetCurrentStaff(m_pStaff);
      const int left = m_pStaff->GetLeft();
      const int x0 = m_LastPoint.m_normal.x - left;
      // The tempo stays the one of the click; only x follows the pointer.
      const int v = m_DC.GetStaffPitchExNumber(m_LastPoint.m_zoomed.y, false, kExtendedPitch);
      const int x1 = std::max(0, q.m_normal.x - left);
      if (x1 == x0) return false;
      m_LastPoint.m_normal.x = q.m_normal.x;
      m_LastPoint.m_zoomed.x = q.m_zoomed.x;
      if (x1 > x0) return m_pStaff->UpdateTempoController(m_pOperator, x0, v, x1);
      m_pStaff->UpdateTempoController(m_pOperator, x1, v, x0);
      InsertTempoMarkForTempoController(q.m_normal.x, v);
      return true;
    }
    case kSelectBandDrag:
    case kMeasureBandDrag:
    case kSpanBandDrag:
    case kZoomBandDrag:
      m_LastPoint = q;
      if (m_pView != nullptr) {
        const CRect client = m_pView->GetEditorClientRect();
        const CPoint scroll = m_pView->GetEditorScrollPosition();
        const CPoint p(point.x - scroll.x, point.y - scroll.y);
        m_pView->KillEditorTimer(kAutoScrollTimer);
        if (p.x < client.left || p.x > client.right || p.y < client.top + 1 || p.y > client.bottom - 2)
          m_pView->SetEditorTimer(kAutoScrollTimer, 0);
        thePal.RedrawCursor(false, false, false);
        DrawSelectionRectangle(p, q, client);
        // The band's new end decides what it selects.
        if (m_nDragState != kZoomBandDrag) DragSelectionBand(control);
      }
      return false;
    default:
      break;
  }
  m_LastPoint = q;
  return false;
}

void CScoreContext::LButtonUp(const CPoint& point) {
  const bool playing = IsPlaying();
  Validate();
  switch (m_nDragState) {
    case kSelectBandDrag:
      UpdateSelectionFromRect(true, false);
      if (m_pSelection != nullptr) m_pSelection->Select();
      CancelSelectionRect(false);
      if (m_pPart != nullptr) m_pPart->UnhighlightAll();
      break;
    case kSpanBandDrag:
      UpdateSelectionFromRect(true, false);
      if (!playing && thePal.IsSet(PAL_INSERT_MODE) && m_pSelectionRect != nullptr) {
        const bool hidden = thePal.IsSet(PAL_HIDDEN_SYMBOLS);
        if (m_pSelection != nullptr) InsertSpanningSymbols(m_pSelection, hidden);
        // The pedal lines span the band itself: a selection of its own
        // carries it.
        CSelection span;
        span.SetSelectionRect(m_pSelectionRect);
        for (const unsigned int pedal : {kSteppedPedal, kPedalLine})
          if (thePal.IsOn(pedal)) InsertLongPedal(&span, static_cast<int>(pedal), hidden);
        span.SetSelectionRect(nullptr);
      }
      CancelSelectionRect(true);
      break;
    case kZoomBandDrag:
      if (m_pView != nullptr && m_pSelectionRect != nullptr) m_pView->ZoomEditorToRect(m_pSelectionRect);
      CancelSelectionRect(false);
      break;
    case kShapeDrag:
      if (!playing && m_pOperator->GetDepth() > 0) {
        RearrangePages();
        if (m_pSystem != nullptr) m_pSystem->StoreWidths(m_pOperator);
        ReorderPartVoices();
        if (m_pPart != nullptr) m_pPart->UnhighlightAll();
        m_pOperator->FinishOperation();
        Validate();
      }
      break;
    case kVelocityDrag:
      m_nDragState = 0;
      m_pOperator->FinishOperation();
      Validate();
      break;
    case kTempoDrag:
      m_nDragState = 0;
      m_pOperator->FinishOperation();
      RecreateSystemRectanglesForTempoController();
      Validate();
      break;
    default:
      break;
  }
  if (m_pView != nullptr) m_pView->KillEditorTimer(kAutoScrollTimer);
  m_nDragState = 0;
  m_pShadowNote->m_nEraseSkip = 3;
  FinishAllOperations();
  // The program-change tool acts on the release, where the pointer is then.
  if (thePal.IsSet(PAL_PROGRAM_CHANGE_MODE)) ProgramChange(CPointEx(point, GetZoom()).m_normal.x);
}

void CScoreContext::InsertSpanningSymbols(CSelection* selection, bool hidden) {
  // A command of a range counts when it is checked; a single command when
  // it is checked and enabled. The order is the order of the inserts.
  if (thePal.IsOn(kSlur)) InsertSlur(selection, hidden);
  if (thePal.IsOn(kArpeggio)) InsertArpeggio(selection, hidden);
  if (const unsigned int c = thePal.IsCommandActive(kHairpinFirst, kHairpinLast); c != 0)
    InsertDynamicHarpin(selection, c, hidden);
  if (const unsigned int c = thePal.IsCommandActive(kCrescendoFirst, kCrescendoLast); c != 0)
    InsertDynamic(selection, c, hidden);
  if (const unsigned int c = thePal.IsCommandActive(kRitardandoLine, kAccelerandoLine); c != 0)
    InsertTempo(selection, c, hidden);
  if (thePal.IsOn(kDecelerandoLine)) InsertTempo(selection, kDecelerandoLine, hidden);
  unsigned int tuplet = thePal.IsCommandActive(kTupletFirst, kTupletLast);
  if (tuplet == 0 && thePal.IsOn(kTupletSeven)) tuplet = kTupletSeven;
  if (tuplet != 0)
    InsertRythmicGroup(selection, tuplet, thePal.GetCustom(CEMFPalettes::kCustomTupletFirst),
                       thePal.GetCustom(CEMFPalettes::kCustomTupletSecond), hidden);
  if (const unsigned int c = thePal.IsCommandActive(kOctaveFirst, kOctaveLast); c != 0) InsertAll8(selection, c, hidden);
  if (thePal.IsOn(kTrillLine)) InsertTrill(selection, hidden);
}

void CScoreContext::RecreateSystemRectanglesForTempoController() {
  if (!Validate() || m_pPage == nullptr) return;
  for (int l = 0; l < m_pPage->GetNumOfSystems(); ++l)
    if (CQVFSystem* line = m_pPage->GetSystem(l)) line->RecreateRectangles();
}

void CScoreContext::InsertTempoMarkForTempoController(int x, int height) {
  // The height above the lane's floor gives the tempo, 30 to 200.
  const unsigned int d = static_cast<unsigned int>((height & ~static_cast<int>(kShapePositionFlags)) - kTempoFloor);
  if (!Validate() || d > kTempoRange) return;
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  if (measure != nullptr && logical >= 1 && logical <= 32767) {
    measure->Show(m_pOperator, true);
    const unsigned int id = m_pOperator->GetNewID();
    if (CScoreAtomOperation::ExecuteThrough(
            m_pOperator, new COpMeasureChunkIns(measure, CTempoMarkChunk::kType, logical, id, 0)))
      if (auto* mark = dynamic_cast<CTempoMarkChunk*>(measure->FindChunkByID(id))) {
        CScoreAtomOperation::ExecuteThrough(
            m_pOperator, new COpTempoMarkData(mark, kQuarterDuration, 0, kSlowestTempo + static_cast<int>(d) / 33, false));
        mark->SetHidden(m_pOperator, true);
      }
  }
  if (m_pSystem != nullptr)
    if (CSystem* bar = m_pSystem->GetFirstSystem(); bar != nullptr && bar->GetSystemManager() != nullptr)
      bar->GetSystemManager()->UpdateBeginningTempo();
  if (m_pSystem != nullptr) m_pSystem->RecreateRectangles();
}

void CScoreContext::ReorderPartVoices() {
  if (m_pPart == nullptr || m_pPart->GetSystemManager() == nullptr) return;
  CSystemManager* bars = m_pPart->GetSystemManager();
  for (int b = 0; b < bars->GetNumOfSystems(); ++b) {
    CSystem* bar = bars->GetSystemRef(static_cast<unsigned long>(b));
    if (bar == nullptr) continue;
    for (int s = 0; s < bar->GetNumOfMeasures(); ++s)
      if (CMeasure* measure = bar->GetMeasureRef(s)) measure->ReorderVoices(m_pOperator, false, false);
  }
}

void CScoreContext::MouseLeave() {
  Validate();
  if (m_pStaffRect != nullptr) Hilight(m_pStaffRect, false, true);
  MouseMove(CPoint(-1, -1), 0);
}

void CScoreContext::RButtonClick(CPoint point, UINT flags) {
  if (m_pTextEditor != nullptr) {
    if (m_pTextEditor->OnClick(point, true))
      ChooseStyleOfEditedText();
    else
      FinishTextEditing(true);
    return;
  }
  CPointEx q(point, GetZoom());
  FindActivePage(q);
  FindActiveOnPage(q, false, 0);
  if (m_pStaff == nullptr || m_bVelocityView || m_bTempoView) return;
  m_nDragState = 0;
  m_pShadowNote->m_nEraseSkip = 1;
  if (thePal.IsSet(PAL_INSERT_MODE) && !IsPlaying()) InsertButtonClick(q, false);
  if (thePal.IsSet(PAL_ZOOM_MODE)) {
    thePal.RedrawCursor(false, false, false);
    m_nDragState = kZoomOutDrag;
  }
  if (thePal.IsSet(PAL_SELECT_MODE) && !IsInPrintPreview()) {
    // The right button selects whole bars: the band starts a new selection
    // unless Control is held.
    thePal.RedrawCursor(false, false, false);
    m_nDragState = kMeasureBandDrag;
    if (m_pSelection != nullptr && (flags & kControlKey) == 0) {
      if (m_pPart != nullptr) m_pPart->ClearSelection();
      delete m_pSelection;
      m_pSelection = nullptr;
    }
    Validate();
    if (m_pPart != nullptr) m_pPart->ClearSelection();
    BeginSelectionRect(q);
    UpdateSelectionFromRect(false, true);
    if (m_pSelection != nullptr) FindSelectedMeasuresInPart(m_pSelection);
    if (m_pView != nullptr) {
      UpdateView();
      m_pView->SetEditorTimer(kRefreshTimer, kRefreshDelay);
    }
  }
}

void CScoreContext::RButtonUp(CPoint point) {
  Validate();
  if (m_nDragState == kZoomOutDrag && m_pView != nullptr)
    m_pView->ZoomEditorToPoint(CPointEx(point, GetZoom()).m_normal, kZoomOutFactor);
  if (m_nDragState == kSelectBandDrag || m_nDragState == kMeasureBandDrag) {
    // The bars under the band become the selection.
    UpdateSelectionFromRect(false, true);
    if (m_pSelection != nullptr) m_pSelection->Select();
    CancelSelectionRect(false);
    if (m_pPart != nullptr) m_pPart->UnhighlightAll();
  }
  if (m_pView != nullptr) {
    m_pView->KillEditorTimer(kAutoScrollTimer);
    m_pView->KillEditorTimer(kRefreshTimer);
    UpdateView();
  }
  m_nDragState = 0;
  m_pShadowNote->m_nEraseSkip = 3;
  FinishAllOperations();
}

void CScoreContext::Timer(UINT id) {
  if (m_pView == nullptr) return;
  switch (id) {
    case kCaretTimer:
      if (m_pTextEditor != nullptr) {
        static unsigned int s_nCaretTicks = 0;
        if (CDC* dc = GetDrawingContext()) {
          m_pTextEditor->DrawCarret(dc, (s_nCaretTicks++ % 2) == 0);
          ReleaseDC(dc);
        }
      }
      break;
    case kAutoScrollTimer:
      AutoScroll();
      break;
    case kRefreshTimer:
      UpdateView();
      m_pView->KillEditorTimer(kRefreshTimer);
      break;
    case kTabEntryTimer:
      StopEditingTabulatureNote();
      break;
    default:
      break;
  }
}

void CScoreContext::AutoScroll() {
  const CPoint scroll = m_pView->GetEditorScrollPosition();
  const CRect c = m_pView->GetEditorClientRect();
  const CPoint p(m_LastPoint.m_zoomed.x - scroll.x, m_LastPoint.m_zoomed.y - scroll.y);
  // Half the distance between the pointer and the edge it passed, per tick.
  CPoint d(0, 0);
  if (p.x < c.left) d.x = (p.x - c.left) / 2;
  if (p.x > c.right) d.x = (p.x - c.right) / 2;
  if (p.y < c.top) d.y = (p.y - c.top) / 2;
  if (p.y > c.bottom) d.y = (p.y - c.bottom) / 2;
  if (d.x == 0 && d.y == 0) return;
  m_pView->ScrollEditorTo(CPoint(scroll.x + d.x, scroll.y + d.y));
  // The scroll stops at the ends of the score: only what really scrolled
  // moves the band's end.
  const CPoint now = m_pView->GetEditorScrollPosition();
  const CPoint moved(now.x - scroll.x, now.y - scroll.y);
  if (moved.x == 0 && moved.y == 0) return;
  m_LastPoint.MoveZoomed(moved, GetZoom());
  // The scrolled view shows its new part at once, without the band, which
  // is drawn again with its end at the moved point.
  m_pView->SkipHighlightOnce();
  m_pView->UpdateEditorWindow();
  DrawSelectionRectangle(CPoint(m_LastPoint.m_zoomed.x - now.x, m_LastPoint.m_zoomed.y - now.y), m_LastPoint, c);
}

void CScoreContext::ChangeVoiceButtonClick(CPointEx&) {
  if (!Validate() || IsInPrintPreview() || m_pStaffRect == nullptr) return;
  CChunk* chunk = m_pStaffRect->GetChunk();
  if (chunk == nullptr || !m_pStaffRect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & PAL_TOOL_MODES),
                                                                thePal.GetActiveCommand(), 0))
    return;
  m_pOperator->BeginOperation(kUndoChangeVoice);
  chunk->ChangeVoice(m_pOperator, m_nVoice - 1);
  if (chunk->GetType() == CStemChunk::kType || chunk->GetType() == CRestChunk::kType)
    if (CMeasure* measure = static_cast<CDurationChunk*>(chunk)->GetParentMeasure())
      measure->ReorderVoices(m_pOperator, false, false);
  m_pOperator->FinishOperation();
  if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr) m_pPart->GetSystemManager()->SetupTimePositions();
  RearrangePages();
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

bool CScoreContext::InsertsEventsOnly() const {
  const unsigned int command = thePal.GetActiveCommand();
  return (thePal.GetFlags() & PAL_TOOL_MODES) == PAL_INSERT_MODE && !thePal.IsSet(PAL_HIDDEN_SYMBOLS) &&
         ((command >= kFirstNote && command <= kLastNote) || (command >= kFirstRest && command <= kLastRest));
}

void CScoreContext::InsertButtonClick(CPointEx& q, bool left) {
  if (IsInPrintPreview()) return;
  if (!Validate() || m_pStaff == nullptr) return;
  const bool hidden = thePal.IsSet(PAL_HIDDEN_SYMBOLS);
  const int x = q.m_normal.x;
  m_DC.SetCurrentStaff(m_pStaff);
  const int p = m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff);
  // A note goes where its preview showed it; on tablature onto the nearest
  // string.
  const int pitch = m_bShadowVisible              ? m_nShadowPitch
                    : m_pStaff->IsTabulature() ? m_DC.GetTabulaturePitchNumber(q.m_zoomed.y)
                                               : p;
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

  // Barlines: a new one where no barline is under the pointer, else the
  // one there changes its kind.
  if (const unsigned int barline = thePal.IsCommandActive(kFirstBarline, kLastBarline); barline != 0) {
    const int kind = static_cast<int>(barline - (kFirstBarline - 1));
    auto* existing = chunk != nullptr && type == CBarlineChunk::kType ? static_cast<CBarlineChunk*>(chunk) : nullptr;
    if (rect == nullptr)
      InsertBarline(x, kind, hidden);
    else if (existing != nullptr)
      ChangeBarline(existing, kind, (rect->GetFlags() & 0x8) != 0);
    Validate();
  }
  // The ends of an alternate ending; the palette then offers the other end.
  if (thePal.IsOn(kEndingBegin) && chunk != nullptr && type == CBarlineChunk::kType) {
    InsertBarlineAltRepeat(static_cast<CBarlineChunk*>(chunk));
    thePal.UpdateCommandsState(kEndingEnd);
  } else if (thePal.IsOn(kEndingEnd) && chunk != nullptr && type == CBarlineChunk::kType) {
    InsertBarlineAltRepeatEnd(static_cast<CBarlineChunk*>(chunk));
    thePal.UpdateCommandsState(kEndingBegin);
  }

  // Notes.
  if (const unsigned int note = thePal.IsCommandActive(kFirstNote, kLastNote);
      note != 0 && thePal.IsOn(note) && PitchInRange(pitch, tablature ? 0 : kLedgerSteps)) {
    const int duration = static_cast<int>(note - (kFirstNote - 1));
    if (accepts) {
      if (type == CVerticalEventChunk::kType && !tablature)
        InsertStem(static_cast<CVerticalEventChunk*>(chunk), duration, pitch, dots, flip, hidden);
      else if (type == CVerticalEventChunk::kType)
        InsertTabulatureStem(static_cast<CVerticalEventChunk*>(chunk), duration, pitch, dots, flip);
      else if (type == CStemChunk::kType)
        ChangeStem(static_cast<CStemChunk*>(chunk), duration, pitch, dots, flip, hidden);
      else if (type == CTabulatureStemChunk::kType)
        ChangeTabulatureStem(static_cast<CTabulatureStemChunk*>(chunk), duration, dots);
      else if (type == CTabulatureNoteChunk::kType)
        StartEditingTabulatureNote(static_cast<CTabulatureNoteChunk*>(chunk), true);
      if (m_pPart != nullptr) m_pPart->UnhighlightAll();
    } else if (tablature) {
      CreateVEAndTabulatureStem(x, duration, pitch, dots, flip);
    } else {
      CreateVEAndStem(x, duration, pitch, dots, flip, thePal.IsOn(kGrace), hidden);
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
  // Articulations on a stem, above or below it as the click lies.
  if (const unsigned int articulation = ActiveArticulationCommand();
      articulation != 0 && accepts && type == CStemChunk::kType) {
    const int e = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, true, kExtendedPitch);
    AddStemArticulation(static_cast<CStemChunk*>(chunk), articulation, rect->IsInUpperPart(e));
  }
  // A fermata over or under a stem or rest.
  if (thePal.IsOn(kFermata) && accepts) {
    const int e = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, true, kExtendedPitch);
    if (auto* duration = dynamic_cast<CDurationChunk*>(chunk)) AddFermata(duration, rect->IsInUpperPart(e));
  }
  // A two-note tremolo of one to four strokes.
  if (const unsigned int tremolo = thePal.IsCommandActive(kFirstLongTremolo, kLastLongTremolo);
      tremolo != 0 && thePal.IsOn(tremolo) && accepts && type == CStemChunk::kType)
    InsertLongTremolo(static_cast<CStemChunk*>(chunk), static_cast<int>(tremolo - (kFirstLongTremolo - 1)));
  // The accidental of a trill.
  if (const unsigned int accidental = thePal.IsCommandActive(kFirstAccidental, kLastAccidental);
      (accidental == kSharp || accidental == kFlat || accidental == kNatural) && thePal.IsOn(accidental) && accepts &&
      type == CTrillChunk::kType)
    static_cast<CTrillChunk*>(chunk)->ChangeAccidental(m_pOperator,
                                                       static_cast<unsigned char>(AccidentalCode(accidental)));
  // A chord symbol: the one under the click gets a new chord, else a new
  // one goes where the click lies.
  if (thePal.IsOn(kChordSymbol)) {
    if (accepts && type == CGuitarChordChunk::kType)
      ChangeGuitarChord(static_cast<CGuitarChordChunk*>(chunk), p, hidden, left);
    else
      InsertGuitarChord(x, p, hidden);
  }
  // A performance direction: the one under the click is edited, else a new
  // one goes where the click lies.
  if (thePal.IsOn(kExpression)) {
    if (accepts && type == CExpressionChunk::kType)
      InsertExpression(x, 0, static_cast<CExpressionChunk*>(chunk));
    else
      InsertExpression(x, p, nullptr);
  }
  // Text and lyrics are typed in place.
  if (thePal.IsOn(kText) && left && !m_pStaff->IsOssia()) {
    if (rect != nullptr) {
      StartTextEditing(q, rect, kExistingText);
      return;
    }
    StartTextEditing(q, kNewText);
  }
  if (thePal.IsOn(kLyric) && rect != nullptr) {
    StartLyricEditing(rect, kLyricLine0);
    return;
  }
  // Dynamics, tempo words, pedal and breath marks, rehearsal marks: at the
  // click, or in place of the one under it.
  if (const unsigned int simple = ActiveSimpleSymbolCommand(); simple != 0) {
    const int e = m_DC.GetStaffPitchExNumber(q.m_zoomed.y, false, kExtendedPitch);
    InsertSimpleSymbol(simple, x, e, hidden, rect);
    m_pStaffRect = nullptr;
  }
  // A metronome mark.
  if (thePal.IsOn(kTempoMark)) InsertTempoMark(x, hidden);
  // Clefs.
  if (const unsigned int clef = thePal.IsCommandActive(kFirstClef, kLastClef); clef != 0)
    InsertClef(x, thePal.GetActiveCommand(), hidden, m_pStaffRect);
  // Spanning symbols: the press starts a band over the symbols to span; the
  // button-up inserts them.
  if (left && SpanningCommandOn(rect == nullptr)) {
    m_nDragState = kSpanBandDrag;
    thePal.RedrawCursor(false, false, false);
    // The band starts with nothing selected.
    if (m_pPart != nullptr) m_pPart->ClearSelection();
    if (m_pSelection != nullptr) m_pSelection->Clear();
    delete m_pSelection;
    m_pSelection = nullptr;
    BeginSelectionRect(q);
  }
  // A step in a stepped pedal line.
  if (thePal.IsOn(kSteppedPedal) && rect != nullptr) InsertLongPedalStep(rect, x);
  // Ties.
  if ((thePal.IsOn(kTie) || thePal.IsOn(kChordTie) || thePal.IsOn(kGlissando)) && accepts) {
    Hilight(rect, false, true);
    if (thePal.IsOn(kTie) && type == CNoteChunk::kType) InsertTie(static_cast<CNoteChunk*>(chunk), hidden, left);
    if (thePal.IsOn(kChordTie) && type == CStemChunk::kType) InsertMultiTie(static_cast<CStemChunk*>(chunk), !left);
    if (thePal.IsOn(kGlissando) && type == CNoteChunk::kType)
      static_cast<CNoteChunk*>(chunk)->InsertGlissando(m_pOperator);
  }
  // Time signatures, the palette's own numbers for the custom one; key
  // signatures.
  if (const unsigned int time = thePal.IsCommandActive(kFirstTimeSignature, kLastTimeSignature); time != 0)
    InsertTimeSignature(x, time, 0, 0, hidden);
  if (thePal.IsOn(kCustomTimeSignature))
    InsertTimeSignature(x, kCustomTimeSignature, thePal.GetCustom(CEMFPalettes::kCustomTimeNum),
                        thePal.GetCustom(CEMFPalettes::kCustomTimeDen), hidden);
  if (const unsigned int key = thePal.IsCommandActive(kFirstKeySignature, kLastKeySignature); key != 0)
    InsertKeySignature(x, key, hidden);
  // Jump symbols on a barline.
  if (const unsigned int jump = ActiveJumpCommand(); jump != 0 && accepts && type == CBarlineChunk::kType)
    InsertJumpSymbol(static_cast<CBarlineChunk*>(chunk), jump, hidden);
  // A bar that repeats the one before it, a rest of several bars.
  if (thePal.IsOn(kRepeatLastMeasure) && PitchInRange(p, 0)) InsertRepeatLastMeasure(x);
  if (thePal.IsOn(kMultiMeasureRest) && PitchInRange(p, 0))
    InsertMultiMeasureRest(x, thePal.GetCustom(CEMFPalettes::kCustomRestBars));
  // No tool chosen: the symbol is hidden or shown again.
  if (hidden && thePal.GetActiveCommand() == 0) HideSelectedSymbol(q);
  if (m_pSelectionRect == nullptr) RearrangePagesAfterInsertion();
}

bool CScoreContext::SpanningCommandOn(bool noSymbol) const {
  for (const unsigned int* range : kSpanningRanges)
    if (const unsigned int command = thePal.IsCommandActive(range[0], range[1]); command != 0) return true;
  // A stepped pedal line starts where no pedal line is under the pointer.
  return noSymbol && thePal.IsOn(kSteppedPedal);
}

unsigned int CScoreContext::ActiveArticulationCommand() const {
  for (const unsigned int command : kArticulationCommands)
    if (thePal.IsCommandActive(command, command) != 0) return command;
  return 0;
}

unsigned int CScoreContext::ActiveSimpleSymbolCommand() const {
  for (const unsigned int* range : kSimpleSymbolRanges)
    if (const unsigned int command = thePal.IsCommandActive(range[0], range[1]); command != 0) return command;
  return 0;
}

unsigned int CScoreContext::ActiveJumpCommand() const {
  for (const unsigned int command : kJumpCommands)
    if (thePal.IsOn(command)) return command;
  return 0;
}

// ---------------------------------------------------------------------------
// The note preview

int CScoreContext::GetShadowNotePitch() const { return m_nShadowPitch; }

void CScoreContext::InvalidateShadowNote(const CPointEx& at) {
  if (m_pView == nullptr || m_pStaff == nullptr) return;
  // The notehead and the ledger lines that reach from it to the staff.
  const double zoom = GetZoom();
  const int ld = std::max(1, static_cast<int>(m_pStaff->GetLineDistance() * zoom / 100));
  const CRect& staff = m_pStaff->GetRect();
  CRect r(at.m_zoomed.x - 2 * ld, at.m_zoomed.y - 2 * ld, at.m_zoomed.x + 3 * ld, at.m_zoomed.y + 2 * ld);
  r.top = std::min(r.top, static_cast<LONG>(staff.top * zoom / 100) - ld);
  r.bottom = std::max(r.bottom, static_cast<LONG>(staff.bottom * zoom / 100) + ld);
  m_pView->InvalidateZoomedRect(r);
}

void CScoreContext::EraseAndDrawShadowNote(CPoint p) {
  Validate();
  const bool was = m_bShadowVisible;
  m_bShadowVisible = false;
  m_pShadowNote->m_bActive = false;
  // The preview is drawn by the view's paint: a move repaints where it was
  // and where it goes.
  if (was) InvalidateShadowNote(m_pShadowNote->m_curPos);
  const unsigned int note = thePal.IsCommandActive(kFirstNote, kLastNote);
  if (!thePal.IsSet(PAL_INSERT_MODE) || m_bVelocityView || m_bTempoView ||
      ((note == 0 || !thePal.IsOn(note)) && !thePal.IsOn(kCluster)))
    return;
  if (p.x < 0 || p.y < 0 || m_pStaff == nullptr) return;
  CPointEx q(p, GetZoom());
  m_DC.SetCurrentStaff(m_pStaff);
  const int left = m_pStaff->GetLeft();
  if (m_pStaffRect != nullptr && m_pStaffRect->GetChunk() != nullptr) {
    // Over a symbol the preview stands at the symbol.
    q.m_normal.x = m_pStaffRect->GetRect().left + left - 4;
    q.m_zoomed.x = static_cast<int>(q.m_normal.x * GetZoom() / 100);
  } else if (thePal.IsOn(kCluster)) {
    // A cluster note only joins a chord that is there.
    m_pShadowNote->m_nEraseSkip = 1;
    return;
  }
  if (q.m_normal.x < left || q.m_normal.x > m_pStaff->GetRect().right) return;
  const bool tablature = m_pStaff->IsTabulature();
  m_nShadowPitch = tablature ? m_DC.GetTabulaturePitchNumber(q.m_zoomed.y)
                             : m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff);
  if (!PitchInRange(m_nShadowPitch, tablature ? 0 : kLedgerSteps)) return;
  m_bShadowVisible = true;
  m_pShadowNote->m_bActive = true;
  m_pShadowNote->m_lastPos = m_pShadowNote->m_curPos;
  m_pShadowNote->m_curPos = q;
  InvalidateShadowNote(q);
}

void CScoreContext::DrawShadowNote() {
  if (!m_bShadowVisible || m_pStaff == nullptr) return;
  m_pShadowNote->m_nDrawSkip = 0;
  m_pShadowNote->Draw(m_pStaff->GetLeft(), m_pStaff, m_pStaff->IsTabulature());
}
