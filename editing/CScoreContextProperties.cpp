// CScoreContext: the arrow tool. A click opens the editor of the symbol
// under the pointer; what the editor answers is one undo step.
#include "editing/CScoreContext.h"

#include "editing/IScoreEditorView.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CStaffPropRect.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const unsigned int kUndoProperties = 44164;
const int kOwnStaff = 0x80000;
const int kBottomLine = 0x8000;
const int kStepMask = 0xFFFF;
// The tool bits a symbol's own acceptance test is asked about.
const uint32_t kToolMask = 0x130BF58;

// Whether a staff step lies on the measure's lines, one step of slack
// below the bottom line.
bool OnStaffLines(const CMeasure* measure, int pitch) {
  const int lines = measure->GetRealNumStaffLines() > 0 ? measure->GetRealNumStaffLines() : 5;
  const int step = pitch & kStepMask;
  return step >= kBottomLine - 1 && step <= kBottomLine + 2 * lines - 1;
}

}  // namespace

bool CScoreContext::PropertiesButtonClick(CPointEx& q) {
  if (IsInPrintPreview()) return true;
  Validate();
  CStaffRect* rect = m_pStaffRect;
  // The handle drawn at a staff's left end in this mode opens the staff's
  // dialog.
  if (rect == nullptr && m_pSystem != nullptr)
    if (CStaffPropRect* handle = m_pSystem->FindPropStaffRect(q.m_zoomed.x, q.m_zoomed.y)) {
      StaffProperties(handle, false);
      return true;
    }
  CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
  if (chunk != nullptr &&
      rect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & kToolMask), thePal.GetActiveCommand(), 0)) {
    const unsigned long type = chunk->GetType();
    if (type == CTempoMarkChunk::kType) {
      TempoMarkProperties();
      return true;
    }
    if (type == CNoteChunk::kType || type == CRestChunk::kType) {
      NoteProperties();
      return true;
    }
    if (ValueProperties() || SymbolProperties()) return true;
    if (type == CExpressionChunk::kType) {
      InsertExpression(q.m_normal.x, 0, static_cast<CExpressionChunk*>(chunk));
    } else if (type == CGuitarChordChunk::kType) {
      ChangeGuitarChord(static_cast<CGuitarChordChunk*>(chunk), 0, thePal.IsSet(PAL_HIDDEN_SYMBOLS), true);
    }
  } else if (m_pStaff != nullptr) {
    // A multi-bar rest has no rectangle of its own: the click must lie on
    // the staff lines of a bar that holds one.
    int logical = 0;
    CMeasure* measure = MeasureAt(q.m_normal.x, logical);
    CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
    if (bar != nullptr && bar->GetMultiRest() != 0) {
      m_DC.SetCurrentStaff(m_pStaff);
      if (OnStaffLines(measure, m_DC.GetStaffPitchNumber(q.m_zoomed.y, false, kOwnStaff)))
        MultiMeasureRestProperties(bar);
    }
  }
  // What an editor changed may move the tempo the line's first bar starts
  // with; the tempo lane's rectangles follow.
  if (m_pSystem != nullptr) {
    if (CSystem* first = m_pSystem->GetFirstSystem(); first != nullptr && first->GetSystemManager() != nullptr)
      first->GetSystemManager()->UpdateBeginningTempo();
    if (m_bVelocityView || m_bTempoView) m_pSystem->CreateRectangles(false);
  }
  return false;
}

void CScoreContext::ProgramChange(int x) {
  if (!Validate() || m_pStaff == nullptr || m_pView == nullptr) return;
  CStaff* staff = m_pStaff->GetStaff();
  // The staff's own track: counting tracks by the staff's place on the line
  // would pick another part's track in a score of several parts.
  CMidiTrack* track = staff != nullptr ? staff->GetCorrespondingMidiTrack() : nullptr;
  if (track == nullptr) return;
  long time = 0;
  CMeasure* measure = nullptr;
  int offset = 0;
  if (m_pStaff->FindMeasureForScreenX(x, measure, offset, true) && measure != nullptr) {
    auto* twin = measure->GetCorrespondingMidiMeasure<CMidiMeasure>();
    if (twin != nullptr) {
      const CMidiSystem* bar = twin->GetSystem();
      if (bar == nullptr) return;
      const long width = measure->GetCurrentWidth();
      time = bar->GetStartTime();
      if (width > 0) time += static_cast<long>(static_cast<long long>(offset) * bar->GetMeasureBaseDuration() / width);
    }
  }
  // Voice 5 stands for all voices: the first voice's instrument then.
  const int voice = m_nVoice >= 1 && m_nVoice <= 4 ? m_nVoice - 1 : 0;
  m_pView->EditProgramChange(track, time < 0 ? 0 : time, voice);
}

void CScoreContext::TempoMarkProperties() {
  auto* mark = m_pStaffRect != nullptr ? dynamic_cast<CTempoMarkChunk*>(m_pStaffRect->GetChunk()) : nullptr;
  // A hidden mark made by the tempo lane is edited there, not here.
  if (mark == nullptr || !mark->IsDisplayed() || m_pView == nullptr) return;
  QVF_DURATION duration = QVF_QUARTER;
  int dots = 0, value = 0;
  mark->GetData(duration, dots, value);
  int base = duration;
  if (!m_pView->RunTempoDialog(base, dots, value)) return;
  mark->ChangeData(m_pOperator, static_cast<QVF_DURATION>(base), dots, value);
}

void CScoreContext::MultiMeasureRestProperties(CSystem* bar) {
  if (bar == nullptr) return;
  int count = bar->GetMultiRest();
  if (!thePal.AskMultiRestCount(count)) return;
  m_pOperator->BeginOperation(kUndoProperties);
  bar->SetMultiRest(m_pOperator, count);
  m_pOperator->FinishOperation();
  RearrangePages();
}

void CScoreContext::NoteProperties() {
  CChunk* chunk = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  if (chunk == nullptr || m_pView == nullptr || m_pOperator == nullptr) return;
  NotePropertiesChoice c;
  if (chunk->GetType() == CNoteChunk::kType) {
    auto* note = static_cast<CNoteChunk*>(chunk);
    c.stem = note->GetStem();
    if (c.stem == nullptr) return;
    c.duration = c.stem;
    // A whole note and a breve keep their heads.
    if (c.stem->GetDuration() > QVF_WHOLE) c.note = note;
    c.notehead = note->GetNotehead();
    c.halfBeam = c.stem->GetParam(STEM_PARAM_HALF_BEAM) != 0 ? 1 : 0;
  } else if (chunk->GetType() == CRestChunk::kType) {
    c.duration = static_cast<CDurationChunk*>(chunk);
  } else {
    return;
  }
  if (!m_pView->RunNotePropertiesDialog(c)) return;

  m_pOperator->BeginOperation(kUndoProperties);
  if (c.note != nullptr) {
    CMeasure* measure = c.stem->GetParentMeasure();
    CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
    if (c.allNoteheads && staff != nullptr)
      staff->MassSetNoteheads(m_pOperator, c.note, c.notehead);
    else
      c.note->SetNotehead(m_pOperator, c.notehead);
    if (c.selectedNoteheads && m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr)
      m_pPart->GetSystemManager()->SetNoteheadsInSelected(m_pOperator, c.notehead);
  }
  if (c.stem != nullptr) c.stem->SetProperty(m_pOperator, STEM_PARAM_HALF_BEAM, c.halfBeam);
  c.duration->SetDuration(m_pOperator, static_cast<QVF_DURATION>(c.durationIndex + 1));
  c.duration->ChangeDots(m_pOperator, c.dots, false);
  if (CMeasure* measure = c.duration->GetParentMeasure()) {
    if (thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
    AutoPunctuation(measure);
  }
  // The amounts: the fermata's on the note value, the articulations' on the
  // stem, each on this one or on every one of the score.
  const auto amount = [&](int page, StemParamType param, CDurationChunk* target, bool rests) {
    if (!c.pageEnabled[page] || target == nullptr) return;
    if (c.applyToAll[page] && m_pScore != nullptr)
      m_pScore->ChangeAllStemsProperty(m_pOperator, param, c.amount[page], true, rests);
    else
      target->SetProperty(m_pOperator, param, c.amount[page]);
  };
  amount(2, STEM_PARAM_FERMATA_VALUE, c.duration, true);
  if (c.stem != nullptr) {
    amount(3, STEM_PARAM_ACCENT_PERCENT, c.stem, false);
    amount(0, STEM_PARAM_STACCATO_PERCENT, c.stem, false);
    amount(1, STEM_PARAM_TENUTO_PERCENT, c.stem, false);
    CStemArticulation articulation = c.stem->GetArticulation();
    articulation.Set(CStemArticulation::kUpperAccidental, static_cast<signed char>(c.accidAbove));
    articulation.Set(CStemArticulation::kLowerAccidental, static_cast<signed char>(c.accidBelow));
    c.stem->SetArticulation(m_pOperator, articulation);
  }
  m_pOperator->FinishOperation();
  RearrangePages();
}
