// The playback values of a dynamics mark, a tempo word, a slur, a crescendo
// or diminuendo text, a hairpin or a tempo change in the values dialog, one
// editor per kind (DynaSymbolProperties ... AccelerandoProperties), chosen by
// CScoreContext::ValueProperties. Each kind configures the dialog from the
// element and its stored default (hidden application settings); after OK
// the defaults are written (the factory values first, then the values kept
// as default) and the element changes as one undoable step, or every like
// element of the score with apply to all.
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "editing/SymbolElement.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"

namespace {

// The crescendo name also covers a hairpin change, so both kinds of edit carry the same undo name.
const unsigned int IDS_UNDO_CRESCENDO = 44104, IDS_UNDO_SLUR = 44105, IDS_UNDO_TEMPO_CHANGE = 44108;
const unsigned int IDS_UNDO_DYNAMICS = 44109, IDS_UNDO_TEMPO_WORD = 44111;

// Hidden settings of the defaults.
const unsigned int kDiminuendoEnd = 1023, kDiminuendoBegin = 1024, kHairpinLow = 1025, kHairpinHigh = 1026;
const unsigned int kSlurExtension = 1027, kCrescendoBegin = 1028, kCrescendoEnd = 1029;
// The velocity and tempo ids are bases: the kind or word number is added. Word 1 is kept at 1053
// and word 8 at 1060; word 9 doesn't follow that run and has an id of its own.
const unsigned int kDynamicsVelocity = 1031, kTempoWordBpm = 1052, kTempoWordNine = 1067;
// Sixteen kinds fill ids 1031 to 1046. The tempo changes further down use 1047 onward, so a
// seventeenth kind would share a setting with them.
const int kDynamicsKinds = 16;
// Indexed by the mark's kind, so the order matters: kind 3 gives 45 and kind 7 gives 85. An entry
// left out at the end would silently become 0.
const int kFactoryVelocity[kDynamicsKinds] = {0, 0, 0, 45, 55, 65, 75, 85, 95, 105, 115, 110, 110, 35, 125, 80};
const int kOtherVelocity = 85, kOtherTempo = 120;
// The slur default packs two things into one setting: the low seven bits hold the extension, and
// bit 0x80 says that none is applied.
const int kNoExtension = 0x80, kFactoryExtension = 25;

int Hidden(unsigned int id) { return g_Properties->GetHiddenPropertyValue_int(id); }
void SetHidden(unsigned int id, int value) { g_Properties->SetHiddenPropertyValue_int(id, value); }

int FactoryVelocity(int kind) { return kind >= 0 && kind < kDynamicsKinds ? kFactoryVelocity[kind] : kOtherVelocity; }

}  // namespace

// Only the low byte of the setting is used. A kind outside 0 to 15 has no setting and reads as 85,
// the same fallback FactoryVelocity gives.
int GetProfileDynaVal(int kind) {
  return kind >= 0 && kind < kDynamicsKinds ? Hidden(kDynamicsVelocity + kind) & 0xFF : kOtherVelocity;
}

// A kind outside the table is ignored, which keeps the write from landing on a neighbouring
// setting's id.
void SetProfileDynaVal(int kind, int velocity) {
  if (kind >= 0 && kind < kDynamicsKinds) SetHidden(kDynamicsVelocity + kind, velocity);
}

// Returns the stored tempo of words 1 to 9, cut to 16 bits. A result of 0 means the word has no
// tempo of its own and follows the score; any other word number gives 120.
int GetProfileTempoVal(int word) {
  if (word == 9) return Hidden(kTempoWordNine) & 0xFFFF;
  if (word >= 1 && word <= 8) return Hidden(kTempoWordBpm + word) & 0xFFFF;
  return kOtherTempo;
}

void SetProfileTempoVal(int word, int bpm) {
  if (word == 9)
    SetHidden(kTempoWordNine, bpm);
  else if (word >= 1 && word <= 8)
    SetHidden(kTempoWordBpm + word, bpm);
}

// Words 1 to 8 step by 30, so word 4 gives 120 and word 8 gives 240. Word 9 gives 0, which
// TempoSymbolProperties turns into the "none" choice.
int GetDefaultTempoVal(int word) {
  if (word == 9) return 0;
  if (word >= 1 && word <= 8) return word * 30;
  return kOtherTempo;
}

// Each editor returns false when the active element isn't of its kind, and the chain then tries
// the next. It returns true once its dialog has run, even if cancelled, so no second dialog opens.
// False from all six means there was nothing to edit here.
bool CScoreContext::ValueProperties() {
  return DynaSymbolProperties() || TempoSymbolProperties() || SlurProperties() || CrescendoProperties() ||
         HarpinProperties() || AccelerandoProperties();
}

// The chunk of the active rectangle when the context can edit it.
CChunk* CScoreContext::EditableChunk() const {
  // The view, operator and score are checked here once, so the editors use them without further
  // tests after they have got a chunk.
  CChunk* chunk = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  if (chunk == nullptr || m_pView == nullptr || m_pOperator == nullptr || m_pScore == nullptr) return nullptr;
  return chunk;
}

bool CScoreContext::DynaSymbolProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  // A null chunk also fails this cast, so no separate test is needed.
  if (auto* mark = dynamic_cast<CDynaSymbolChunk*>(chunk)) {
    const int kind = mark->GetKind();
    c.caption = 61459, c.applyToAllText = 61460, c.label2 = 61461;
    // A mark has one number, so the first field is hidden and only the second value, default and
    // reset are filled in.
    c.hideFirst = true, c.showText = true, c.applyToAll = true;
    c.minimum = 10, c.maximum = 127;
    c.value2 = mark->GetVolume();
    c.text = mark->GetUncommonName();
    c.default2 = GetProfileDynaVal(kind);
    c.reset2 = FactoryVelocity(kind);
    // Cancel leaves the settings and the score untouched, yet reports the element as handled.
    if (!m_pView->RunValueDialog(c)) return true;
    if (c.setDefault)
      SetProfileDynaVal(kind, c.value2);
    else if (c.resetRequested)
      SetProfileDynaVal(kind, FactoryVelocity(kind));
    m_pOperator->BeginOperation(IDS_UNDO_DYNAMICS);
    // The text goes to this mark alone, even with apply to all; the score-wide call below passes
    // just the velocity and the kind. Both changes lie inside one operation, so they are undone
    // together.
    mark->SetUncommonName(m_pOperator, c.text);
    if (c.applyToAll)
      m_pScore->ChangeAllDynamicSymbolsVolumes(m_pOperator, c.value2, kind);
    else
      mark->ChangeVolume(m_pOperator, c.value2);
    m_pOperator->FinishOperation();
    // The pages are rearranged after the operation has been closed.
    RearrangePages();
    return true;
  }
  return false;
}

bool CScoreContext::TempoSymbolProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  if (auto* word = dynamic_cast<CTempoSymbolChunk*>(chunk)) {
    const int kind = word->GetWord();
    // The cast drops any fraction of the score's tempo, since the dialog works in whole numbers.
    const int scoreTempo = static_cast<int>(m_pScore->GetDefaultTempoBPM());
    c.caption = 61456, c.applyToAllText = 61458, c.label2 = 61455, c.noneText = 63508;
    c.hideFirst = true, c.showText = true, c.noneCheck = true, c.applyToAll = true;
    c.minimum = 20, c.maximum = 400;
    c.value2 = word->GetValue();
    // Zero is the stored form of "no own tempo" and lies below the dialog's minimum of 20. With a
    // score tempo of 96, the field shows 96 with none ticked, and line-up with the stored form is
    // restored after OK by writing 0 again.
    if (c.value2 == 0) {
      c.value2 = scoreTempo;
      c.none = true;
    }
    c.text = word->GetUncommonName();
    const int stored = GetProfileTempoVal(kind);
    // A stored default of 0 gets the same treatment: the score's tempo as the number, with the
    // none flag beside it.
    c.default2 = stored != 0 ? stored : scoreTempo;
    c.defaultNone = stored == 0;
    c.reset2 = GetDefaultTempoVal(kind);
    if (c.reset2 == 0) {
      c.reset2 = scoreTempo;
      c.resetNone = true;
    }
    if (!m_pView->RunValueDialog(c)) return true;
    const int value = c.none ? 0 : c.value2;
    // The reset is written before the new default, so if both are requested the user's value is
    // the one that stays.
    if (c.resetRequested) SetProfileTempoVal(kind, GetDefaultTempoVal(kind));
    if (c.setDefault) SetProfileTempoVal(kind, value);
    m_pOperator->BeginOperation(IDS_UNDO_TEMPO_WORD);
    word->SetUncommonName(m_pOperator, c.text);
    if (c.applyToAll)
      m_pScore->ChangeAllTempos(m_pOperator, value, kind);
    else
      word->ChangeValue(m_pOperator, value);
    m_pOperator->FinishOperation();
    RearrangePages();
    return true;
  }
  return false;
}

bool CScoreContext::SlurProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  if (auto* slur = SymbolElement<CSlurChunkData>(chunk)) {
    c.caption = 61480, c.applyToAllText = 61481, c.label2 = 61479, c.noneText = 63507;
    c.hideFirst = true, c.noneCheck = true, c.applyToAll = true;
    c.minimum = 10, c.maximum = 50;
    c.value2 = slur->GetExtendDurationValue();
    c.none = slur->IsNoExtendDuration();
    const int stored = Hidden(kSlurExtension);
    // Unpacks the setting: 153 is 25 with the 0x80 bit set, giving a default of 25 with none
    // ticked. The number survives while none is on.
    c.default2 = stored & 0x7F;
    c.defaultNone = (stored & kNoExtension) != 0;
    c.reset2 = kFactoryExtension;
    if (!m_pView->RunValueDialog(c)) return true;
    if (c.resetRequested) SetHidden(kSlurExtension, kFactoryExtension);
    // The dialog's maximum of 50 fits in seven bits, so adding 0x80 can't disturb the number.
    if (c.setDefault) SetHidden(kSlurExtension, c.value2 + (c.none ? kNoExtension : 0));
    if (c.applyToAll) {
      m_pScore->ChangeAllSlurs(m_pOperator, c.value2, !c.none);
    } else {
      m_pOperator->BeginOperation(IDS_UNDO_SLUR);
      // The last argument has the opposite sense of the dialog's flag: true means the extension is
      // applied.
      slur->ChangeExtendDurationValue(m_pOperator, c.value2, !c.none);
      m_pOperator->FinishOperation();
    }
    return true;
  }
  return false;
}

bool CScoreContext::CrescendoProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  if (auto* text = SymbolElement<CCrescendoChunkData>(chunk)) {
    const int sub = text->GetSubType();
    // Subtypes 1 and 2 choose which stored pair, factory pair and ordering rule apply. A text of
    // another subtype gets none of these, and its defaults are never written.
    const bool crescendo = sub == 1, diminuendo = sub == 2;
    c.caption = crescendo ? 61453 : 61454, c.applyToAllText = crescendo ? 61451 : 61452;
    c.label1 = 61448, c.label2 = 61449;
    c.showText = true;
    c.minimum = 10, c.maximum = 127;
    c.value1 = text->GetBeginVelocity();
    c.value2 = text->GetEndVelocity();
    c.text = text->GetUncommonName();
    if (crescendo) {
      c.default1 = Hidden(kCrescendoBegin), c.default2 = Hidden(kCrescendoEnd);
      c.reset1 = 40, c.reset2 = 110;
      // A crescendo must not begin louder than it ends; the diminuendo branch asks for the
      // reverse.
      c.firstNotAboveSecond = true;
    } else if (diminuendo) {
      c.default1 = Hidden(kDiminuendoBegin), c.default2 = Hidden(kDiminuendoEnd);
      c.reset1 = 90, c.reset2 = 40;
      c.secondNotAboveFirst = true;
    }
    if (!m_pView->RunValueDialog(c)) return true;
    if (c.resetRequested) {
      if (crescendo) SetHidden(kCrescendoBegin, 40), SetHidden(kCrescendoEnd, 110);
      if (diminuendo) SetHidden(kDiminuendoEnd, 40), SetHidden(kDiminuendoBegin, 90);
    }
    if (c.setDefault) {
      if (crescendo) SetHidden(kCrescendoBegin, c.value1), SetHidden(kCrescendoEnd, c.value2);
      if (diminuendo) SetHidden(kDiminuendoBegin, c.value1), SetHidden(kDiminuendoEnd, c.value2);
    }
    m_pOperator->BeginOperation(IDS_UNDO_CRESCENDO);
    text->SetUncommonName(m_pOperator, c.text);
    // Apply to all passes the subtype along, so crescendo and diminuendo texts are addressed
    // separately.
    if (!c.applyToAll)
      text->ChangeBeginEndVelocity(m_pOperator, c.value1, c.value2);
    else if (crescendo || diminuendo)
      m_pScore->ChangeAllCrescendos(m_pOperator, c.value1, c.value2, sub);
    m_pOperator->FinishOperation();
    return true;
  }
  return false;
}

bool CScoreContext::HarpinProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  if (auto* hairpin = SymbolElement<CHairpinChunkData>(chunk)) {
    const int sub = hairpin->GetSubType();
    c.caption = 61450, c.applyToAllText = 61447, c.label1 = 61448, c.label2 = 61449;
    c.minimum = 10, c.maximum = 127;
    c.value1 = hairpin->GetBeginVelocity();
    c.value2 = hairpin->GetEndVelocity();
    // Hairpins share one pair of settings, kept as low and high instead of begin and end. Subtype
    // 1 reads it low to high, subtype 2 high to low.
    if (sub == 1) {
      c.default1 = Hidden(kHairpinLow), c.default2 = Hidden(kHairpinHigh);
      c.reset1 = 40, c.reset2 = 110;
      c.firstNotAboveSecond = true;
    } else if (sub == 2) {
      c.default1 = Hidden(kHairpinHigh), c.default2 = Hidden(kHairpinLow);
      c.reset1 = 110, c.reset2 = 40;
      c.secondNotAboveFirst = true;
    }
    if (!m_pView->RunValueDialog(c)) return true;
    // One reset covers both directions, because the pair is shared.
    if (c.resetRequested) SetHidden(kHairpinLow, 40), SetHidden(kHairpinHigh, 110);
    if (c.setDefault) {
      if (sub == 1) SetHidden(kHairpinLow, c.value1), SetHidden(kHairpinHigh, c.value2);
      // The values are swapped to fit low and high. Saving 100 to 30 here stores low 30 and high
      // 100, so a subtype 1 hairpin is then offered 30 to 100.
      if (sub == 2) SetHidden(kHairpinLow, c.value2), SetHidden(kHairpinHigh, c.value1);
    }
    if (c.applyToAll) {
      if (sub == 1 || sub == 2) m_pScore->ChangeAllHearpins(m_pOperator, c.value1, c.value2, sub);
    } else {
      m_pOperator->BeginOperation(IDS_UNDO_CRESCENDO);
      hairpin->ChangeBeginEndVelocity(m_pOperator, c.value1, c.value2);
      m_pOperator->FinishOperation();
    }
    return true;
  }
  return false;
}

bool CScoreContext::AccelerandoProperties() {
  CChunk* chunk = EditableChunk();
  ValuePropertiesChoice c;
  if (auto* change = SymbolElement<CAccelerandoChunkData>(chunk)) {
    const int sub = change->GetSubType();
    // One row per subtype: the dialog caption, the ids of the two stored defaults, the allowed
    // range, the factory pair and the direction. The rising kind ranges upward from 100, the
    // falling ones from 15 up to 100.
    struct ChangeKind {
      int sub;
      unsigned int caption, begin, end;
      int minimum, maximum, reset1, reset2;
      bool rising;
    };
    static const ChangeKind kChanges[] = {{3, 61463, 1047, 1048, 100, 400, 100, 150, true},
                    {4, 61464, 1049, 1050, 15, 100, 100, 35, false},
                    {9, 63009, 1051, 1052, 15, 100, 100, 50, false}};
    const ChangeKind* kind = nullptr;
    // The loop variable must stay a reference: the pointer kept from it has to point into the
    // static table, not at a copy that ends with the iteration.
    for (const auto& each : kChanges)
      if (each.sub == sub) kind = &each;
    // A subtype without a row is refused before any dialog is shown, as there would be no range or
    // defaults to offer.
    if (kind == nullptr) return false;
    c.caption = kind->caption, c.applyToAllText = 61462, c.label1 = 61466, c.label2 = 61465;
    c.showText = true;
    c.minimum = kind->minimum, c.maximum = kind->maximum;
    c.value1 = change->GetBeginValue();
    c.value2 = change->GetEndValue();
    c.text = change->GetUncommonName();
    c.default1 = Hidden(kind->begin), c.default2 = Hidden(kind->end);
    c.reset1 = kind->reset1, c.reset2 = kind->reset2;
    c.firstNotAboveSecond = kind->rising;
    c.secondNotAboveFirst = !kind->rising;
    if (!m_pView->RunValueDialog(c)) return true;
    // Reset first, then the user's values, so a new default wins over a reset.
    if (c.resetRequested) SetHidden(kind->begin, kind->reset1), SetHidden(kind->end, kind->reset2);
    if (c.setDefault) SetHidden(kind->begin, c.value1), SetHidden(kind->end, c.value2);
    m_pOperator->BeginOperation(IDS_UNDO_TEMPO_CHANGE);
    change->SetUncommonName(m_pOperator, c.text);
    if (c.applyToAll)
      m_pScore->ChangeAllAccelDescelValues(m_pOperator, c.value1, c.value2, sub);
    else
      change->ChangeBeginEndValues(m_pOperator, c.value1, c.value2);
    m_pOperator->FinishOperation();
    return true;
  }
  return false;
}

// Runs the score-wide change without a dialog and leaves the stored defaults alone. Other subtypes
// are ignored. The result is false whether or not something changed, so it says nothing about
// success; the same holds for the methods below.
bool CScoreContext::ChangeAllHarpinsProp(int begin, int end, int subType) {
  if (m_pScore != nullptr && (subType == 1 || subType == 2))
    m_pScore->ChangeAllHearpins(m_pOperator, begin, end, subType);
  return false;
}

bool CScoreContext::ChangeAllCrescendosProp(int begin, int end, int subType) {
  if (m_pScore != nullptr && (subType == 1 || subType == 2))
    m_pScore->ChangeAllCrescendos(m_pOperator, begin, end, subType);
  return false;
}

// The flag is true when the extension applies, matching the negated none flag that SlurProperties
// passes.
bool CScoreContext::ChangeAllSlursProp(int value, bool flag) {
  if (m_pScore != nullptr) m_pScore->ChangeAllSlurs(m_pOperator, value, flag);
  return false;
}

bool CScoreContext::ChangeAllTrillsProp(int value) {
  if (m_pScore != nullptr) m_pScore->ChangeAllTrillsProp(m_pOperator, value);
  return false;
}

// These subtypes are the rows of the table in AccelerandoProperties; a new row there needs adding
// here too.
bool CScoreContext::ChangeAllAccelDescelValues(int begin, int end, int subType) {
  if (m_pScore != nullptr && (subType == 3 || subType == 4 || subType == 9))
    m_pScore->ChangeAllAccelDescelValues(m_pOperator, begin, end, subType);
  return false;
}

bool CScoreContext::ChangeAllDynamicSymbolsVolumes(int value, int kind) {
  if (m_pScore != nullptr) m_pScore->ChangeAllDynamicSymbolsVolumes(m_pOperator, value, kind);
  return false;
}

// A value of 0 gives the words no tempo of their own, as the none choice in TempoSymbolProperties
// does.
bool CScoreContext::ChangeAllTempos(int value, int kind) {
  if (m_pScore != nullptr) m_pScore->ChangeAllTempos(m_pOperator, value, kind);
  return false;
}
