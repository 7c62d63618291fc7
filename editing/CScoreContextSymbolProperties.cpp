// The property dialogs of arpeggios, key and time signatures, trills,
// barlines and tuplets, opened by the arrow tool on the symbol, one editor
// per kind (ArpeggioProperties ... TupletProperties), chosen by
// CScoreContext::SymbolProperties. Filled from the symbol; OK is one undoable step
// (Cancel changes nothing), after which time positions and pages follow
// where the symbol changes the bars.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "editing/SymbolElement.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

const unsigned int IDS_UNDO_PROPERTIES = 44164, IDS_UNDO_TRILL = 44107, IDS_UNDO_ARPEGGIO = 44163;
const unsigned int kPrefSpread = 1062;
// Document setting: 1 switches locking bars to the time signature off.
const unsigned int IDP_NO_LOCK_TO_TIME_SIGNATURE = 8321;
// Hit-rectangle flags of barlines that cannot split their line.
const unsigned long kNoSplitFlags = 4 | 8;
// Mask for the low six bits, so a trill's speed stays within 0 to 63: a value of 70 would be
// stored as 6.
const int kSpeedBits = 63;

}  // namespace

// Each editor returns true once the symbol is of its kind, even if its dialog was cancelled, and
// the chain stops there. False means that none of the six kinds matched, so the caller can tell an
// unhandled symbol from a cancelled dialog.
bool CScoreContext::SymbolProperties() {
  return ArpeggioProperties() || KeySignatureProperties() || TimeSignatureProperties() || TrillProperties() ||
         BarlineProperties() || TupletProperties();
}

bool CScoreContext::ArpeggioProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* arpeggio = dynamic_cast<CArpeggioChunk*>(chunk)) {
    int spread = arpeggio->GetDurationProperty();
    bool all = false, keep = false;
    if (!m_pView->RunArpeggioDialog(spread, all, keep)) return true;
    m_pOperator->BeginOperation(IDS_UNDO_ARPEGGIO);
    // The new spread goes either to the arpeggios of the whole score or to this one alone, in one
    // undo step either way.
    if (all)
      m_pScore->ChangeAllArpeggioProperties(m_pOperator, static_cast<unsigned char>(spread));
    else
      arpeggio->SetDurationProperty(m_pOperator, static_cast<unsigned char>(spread));
    m_pOperator->FinishOperation();
    // The preference is written without the operator and after the operation is closed, so undoing
    // the arpeggio change does not take it back.
    if (keep) g_Properties->SetHiddenPropertyValue_int(kPrefSpread, spread);
    return true;
  }
  return false;
}

bool CScoreContext::KeySignatureProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* key = dynamic_cast<CKeySignatureChunk*>(chunk)) {
    int count = key->GetCount(), kind = key->GetKind();
    bool show = key->GetShowChange();
    if (!m_pView->RunKeySignatureDialog(count, kind, show)) return true;
    m_pOperator->BeginOperation(IDS_UNDO_PROPERTIES);
    key->Set(m_pOperator, count, static_cast<unsigned char>(kind), show);
    m_pOperator->FinishOperation();
    // A new key can change the space that the bars need, so the pages are laid out again as well.
    // Both calls come after the operation is closed and are skipped on Cancel.
    m_pScore->SetupTimePositions();
    RearrangePages();
    return true;
  }
  return false;
}

bool CScoreContext::TimeSignatureProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* time = dynamic_cast<CTimeSignatureChunk*>(chunk)) {
    int numerator = time->GetNumerator(), denominator = time->GetDenominator();
    bool show = time->GetShowChange();
    if (!m_pView->RunTimeSignatureDialog(numerator, denominator, show)) return true;
    m_pOperator->BeginOperation(IDS_UNDO_PROPERTIES);
    // Numerator, denominator and the show setting are changed in one call, so the bar is not left
    // with half of the new signature.
    time->SetNumDenom(m_pOperator, numerator, denominator, show);
    m_pOperator->FinishOperation();
    m_pScore->SetupTimePositions();
    RearrangePages();
    return true;
  }
  return false;
}

bool CScoreContext::TrillProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* trill = SymbolElement<CTrillChunkData>(chunk)) {
    int speed = trill->GetValue();
    bool all = false;
    if (!m_pView->RunTrillDialog(speed, all)) return true;
    if (all) {
      m_pScore->ChangeAllTrillsProp(m_pOperator, speed & kSpeedBits);
    } else {
      m_pOperator->BeginOperation(IDS_UNDO_TRILL);
      // The mask is applied here and in the call for all trills, so both choices store the same
      // speed.
      trill->ChangeValue(m_pOperator, speed & kSpeedBits);
      m_pOperator->FinishOperation();
    }
    return true;
  }
  return false;
}

bool CScoreContext::BarlineProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* barline = dynamic_cast<CBarlineChunk*>(chunk)) {
    // May be null, so each use of the bar below tests it first.
    CSystem* bar = barline->GetClosedSystem();
    IPropertiesOwner* doc = m_pScore->GetDocProperties();
    BarlinePropertiesChoice c;
    // Only a stored value of 1 switches the lock off; a score without document properties has it
    // enabled.
    c.enableLock = !(doc != nullptr && doc->GetPropertyValue_int(IDP_NO_LOCK_TO_TIME_SIGNATURE) == 1);
    // The mask is 12, so a flag of 4 or 8 on the hit rectangle is enough to disable the split.
    c.enableSplit = (m_pStaffRect->GetFlags() & kNoSplitFlags) == 0;
    const int style = barline->GetStyle();
    c.enableTimes = style == 4 || style == 6 || style == 7 || style == 8;
    // The dialog's list has the locked state at index 0 and the free state at 1, the reverse of
    // the stored value, and the write below turns it round again. Without a bar the choice shows
    // as free.
    c.lockIndex = bar != nullptr && bar->GetFavouriteSystemParam(SYSTEM_LOCK_TO_TIME_SIGNATURE) != 0 ? 0 : 1;
    const int mode = barline->GetProperty(BARLINE_BREAK);
    // A break mode other than 1 or 2 is shown as 0, and OK then stores 0.
    c.param2Index = mode == 1 || mode == 2 ? mode : 0;
    c.hidden = barline->GetProperty(BARLINE_HIDDEN) != 0;
    // The list begins at two plays: a count of 2 is index 0 and a count of 4 is index 2. Storing
    // adds the 2 again.
    c.timesIndex = barline->GetProperty(BARLINE_REPEAT_COUNT) - 2;
    // Read before the dialog opens, because pages laid out again while it is open could leave
    // m_pStaffRect out of date.
    const int splitAt = m_pStaffRect->GetRect().left;
    if (!m_pView->RunBarlineDialog(c)) return true;
    m_pOperator->BeginOperation(IDS_UNDO_PROPERTIES);
    if (bar != nullptr && c.enableLock)
      bar->SetFavouriteSystemParam(m_pOperator, SYSTEM_LOCK_TO_TIME_SIGNATURE, c.lockIndex == 0 ? 1 : 0);
    barline->SetProperty(m_pOperator, BARLINE_BREAK, c.param2Index);
    barline->SetProperty(m_pOperator, BARLINE_HIDDEN, c.hidden ? 1 : 0);
    // Only a repeat offers its plays; another barline keeps its own.
    if (c.enableTimes) barline->SetProperty(m_pOperator, BARLINE_REPEAT_COUNT, c.timesIndex + 2);
    // The dialog's wish alone is not enough: the barline must allow a split and a current line
    // must exist. It runs within the same operation, so one undo reverts the split and the
    // properties together.
    if (c.split && c.enableSplit && m_pSystem != nullptr) m_pSystem->SplitSystem(m_pOperator, barline, splitAt);
    m_pOperator->FinishOperation();
    m_pScore->SetupTimePositions();
    RearrangePages();
    return true;
  }
  return false;
}

bool CScoreContext::TupletProperties() {
  CChunk* chunk = EditableChunk();
  if (auto* tuplet = SymbolElement<CTupletChunkData>(chunk)) {
    TupletPropertiesChoice c;
    c.actual = tuplet->GetActual();
    c.normal = tuplet->GetNormal();
    // A text without a colon, such as "3", means that only the number is shown; "3:2" shows the
    // ratio.
    c.numberOnly = tuplet->GetText().find(':') == std::string::npos;
    c.hidden = tuplet->IsHidden();
    if (!m_pView->RunTupletDialog(c)) {
      // What ran while the dialog was open may have laid the pages out
      // again: the current line and staff are looked up anew.
      Validate();
      return true;
    }
    // Values below 1 are raised to 1, so an entry of 0 cannot reach the tuplet as a ratio with
    // zero.
    const int actual = c.actual < 1 ? 1 : c.actual, normal = c.normal < 1 ? 1 : c.normal;
    CString text;
    if (c.numberOnly)
      text.Format("%i", actual);
    else
      text.Format("%i:%i", actual, normal);
    m_pOperator->BeginOperation(IDS_UNDO_PROPERTIES);
    tuplet->SetData(m_pOperator, actual, normal, text.GetString());
    CStaff* staff = tuplet->GetStaff();
    // With scope 1 the staff applies the visibility to subsequent tuplets, given this ratio and
    // this tuplet as the starting point. In other cases, or when the tuplet has no staff, only
    // this tuplet changes.
    if (c.hiddenScope == 1 && staff != nullptr)
      staff->SetupSubsequentTupletsVisibility(m_pOperator, actual, normal, tuplet, c.hidden);
    else
      tuplet->SetHidden(m_pOperator, c.hidden);
    // The text has a scope of its own: it can be applied across the score while the visibility
    // changes for one tuplet only, or the other way round.
    if (c.textScope == 1) m_pScore->ChangeAllTupletsText(m_pOperator, actual, normal, text);
    m_pOperator->FinishOperation();
    RearrangePages();
    m_pScore->SetupTimePositions();
    RearrangePages();
    return true;
  }
  return false;
}
