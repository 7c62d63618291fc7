// What the score does across its parts: the undoable insertion and deletion
// of parts, scaling, merging another score's instrument templates and text
// styles, the tempo of a piece in cut time, and the work that turns the
// scores of recognised pages into one finished score.
#include <map>
#include <vector>

#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpPartIns.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

// These values go to BeginOperation as the name of an action. Some commands share one, so
// NormalizeVelocity and ClearVelocity give their actions the same name.
const unsigned int IDS_UNDO_INSERT_PART = 44121;
const unsigned int IDS_UNDO_DELETE_PART = 44124;
const unsigned int IDS_UNDO_VELOCITIES = 44130;
const unsigned int IDS_UNDO_TEMPO_CHANGES = 63503;
const unsigned int IDS_UNDO_DYNAMICS_VELOCITIES = 44104;
const unsigned int IDS_UNDO_SLUR_PLAYBACK = 44105;
const unsigned int IDS_UNDO_TEMPO_CHANGE_VALUES = 44108;
const unsigned int IDS_UNDO_DYNAMIC_VOLUME = 44109;
const unsigned int IDS_UNDO_TEMPO_VALUES = 44111;
const unsigned int IDS_UNDO_REMOVE_USELESS_CLEFS = 44094;
// The guitar chord symbols, aligned at a common bottom after recognition.
const unsigned long kChordSymbolType = MakeTypeCode("guch");

// Runs call on every part in order inside one action named name; answers
// whether any call answered true.
template <class Call>
bool InOneAction(CScoreOperator* op, unsigned int name, const std::vector<CPart*>& parts, Call call) {
  // The begin and finish enclose the whole loop, so the changes to all parts form one action even
  // when no call answers true.
  op->BeginOperation(name);
  bool any = false;
  // The loop walks a copy of the list, so a call that changes the score's own list cannot
  // invalidate the iteration. The call stands left of the || on purpose: with any first, a true
  // answer from part 1 would short-circuit and parts 2 and later would never be processed.
  for (CPart* part : std::vector<CPart*>(parts)) any = call(part) || any;
  op->FinishOperation();
  return any;
}

}  // namespace

// Draws every identifier the new part needs from the operator first, then lets a single atom
// operation build the part from them. The atom hands nothing back, so the part is looked up
// afterwards by the identifier reserved for it.
CPart* CScore::InsertPart(CScoreOperator* op, int index) {
  const unsigned int partId = op->GetNewID();
  op->BeginOperation(IDS_UNDO_INSERT_PART);
  // Only the index and the part's identifier are set here; the zeros are placeholders that the
  // next five lines replace, and all must be filled before the atom is created from the struct.
  PartFrameIDs ids{index, partId, 0, 0, 0, 0, 0};
  ids.staff = op->GetNewID();
  ids.system = op->GetNewID();
  ids.measure = op->GetNewID();
  ids.openingBarline = op->GetNewID();
  ids.closingBarline = op->GetNewID();
  CScoreAtomOperation::ExecuteThrough(op, new COpPartIns(ids));
  CPart* part = FindPartByID(partId);
  op->FinishOperation();
  return part;
}

// A null part, or one for which GetPartNum gives a negative number, is turned away before
// BeginOperation, so no action is left open. There is deliberately no FinishOperation here,
// because the part's Delete closes the action; the renumbering and the page layout then run after
// it is closed.
void CScore::DeletePart(CPart* part, CScoreOperator* op) {
  if (part == nullptr || GetPartNum(part) < 0) return;
  op->BeginOperation(IDS_UNDO_DELETE_PART);
  part->Delete(op);  // finishes the operation
  RenumberParts();
  RearrangePages(nullptr);
}

// Score-wide commands handed to every part's grid or every part, in score
// order; the caller brackets them.

void CScore::SetupClefsAndSignatures() {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetupClefsAndSignatures();
}

void CScore::RenumberBarlines() {
  for (CPart* part : m_Parts) part->GetSystemManager()->RenumberBarlines();
}

void CScore::ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value) {
  for (CPart* part : m_Parts) part->GetSystemManager()->ChangeAllArpeggioProperties(op, value);
}

void CScore::ChangeAllStemsProperty(CScoreOperator* op, int type, int value, bool stems, bool rests) {
  for (CPart* part : m_Parts) part->GetSystemManager()->ChangeAllStemsProperty(op, type, value, stems, rests);
}

void CScore::ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text) {
  for (CPart* part : m_Parts) part->GetSystemManager()->ChangeAllTupletsText(op, a, b, text);
}

void CScore::AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b, const std::string& text) {
  for (CPart* part : m_Parts) part->GetSystemManager()->AutoTuplets(op, pattern, a, b, text);
}

void CScore::SetupDistancesInHiddenMeasures(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetupDistancesInHiddenMeasures(op);
}

void CScore::RemoveEmptyOssias(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->GetSystemManager()->RemoveEmptyOssias(op);
}

void CScore::RecalculateAllVEs() {
  for (CPart* part : m_Parts) part->GetSystemManager()->RecalculateAllVEs();
}

void CScore::SetupTimePositions() {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetupTimePositions();
}

void CScore::RemoveTextStyle(CScoreOperator* op, int style) {
  for (CPart* part : m_Parts) part->GetSystemManager()->RemoveTextStyle(op, style);
}

void CScore::SetTextStyleToSelectedTexts(CScoreOperator* op, int style) {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetTextStyleToSelectedTexts(op, style);
}

void CScore::SetupLockToTimeSignatureInMIDI() {
  for (CPart* part : m_Parts) part->GetSystemManager()->SetupLockToTimeSignatureInMIDI();
}

// Answers whether any part's grid reported true. As in InOneAction, the call comes before the ||
// so that every part is aligned even after an earlier one answered true.
bool CScore::ChunksAlignBottom(CScoreOperator* op, unsigned long type, bool selectedOnly) {
  bool any = false;
  for (CPart* part : m_Parts) any = part->GetSystemManager()->ChunksAlignBottom(op, type, selectedOnly) || any;
  return any;
}

// Visits every part and combines the answers; a true from one part does not end the walk.
bool CScore::ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op) {
  bool any = false;
  for (CPart* part : m_Parts) any = part->GetSystemManager()->ApplyAutoBeamsInSelectedMeasures(op) || any;
  return any;
}

bool CScore::ApplyAutoSpaceInSelectedMeasures(CScoreOperator* op) {
  bool any = false;
  for (CPart* part : m_Parts) any = part->GetSystemManager()->ApplyAutoSpaceInSelectedMeasures(op) || any;
  return any;
}

void CScore::UnhighlightAll() {
  for (CPart* part : m_Parts) part->UnhighlightAll();
}

// The score-wide commands, each one action.

bool CScore::NormalizeVelocity(CScoreOperator* op, double fraction) {
  return InOneAction(op, IDS_UNDO_VELOCITIES, m_Parts, [&](CPart* p) { return p->NormalizeVelocity(op, fraction); });
}

bool CScore::ClearVelocity(CScoreOperator* op) {
  return InOneAction(op, IDS_UNDO_VELOCITIES, m_Parts, [&](CPart* p) { return p->ClearVelocity(op); });
}

bool CScore::ClearTempo(CScoreOperator* op) {
  return InOneAction(op, IDS_UNDO_TEMPO_CHANGES, m_Parts, [&](CPart* p) { return p->ClearTempo(op); });
}

bool CScore::NormalizeTempo(CScoreOperator* op, double fraction) {
  return InOneAction(op, IDS_UNDO_TEMPO_CHANGES, m_Parts, [&](CPart* p) { return p->NormalizeTempo(op, fraction); });
}

// The part's method yields no answer to pass on, so the lambda returns false merely to fit
// InOneAction, whose result is dropped. The other ChangeAll commands below work the same way.
void CScore::ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType) {
  InOneAction(op, IDS_UNDO_DYNAMICS_VELOCITIES, m_Parts, [&](CPart* p) {
    p->ChangeAllHearpins(op, begin, end, subType);
    return false;
  });
}

void CScore::ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType) {
  InOneAction(op, IDS_UNDO_DYNAMICS_VELOCITIES, m_Parts, [&](CPart* p) {
    p->ChangeAllCrescendos(op, begin, end, subType);
    return false;
  });
}

void CScore::ChangeAllSlurs(CScoreOperator* op, int value, bool flag) {
  InOneAction(op, IDS_UNDO_SLUR_PLAYBACK, m_Parts, [&](CPart* p) {
    p->ChangeAllSlurs(op, value, flag);
    return false;
  });
}

void CScore::ChangeAllTrillsProp(CScoreOperator* op, int value) {
  InOneAction(op, IDS_UNDO_TRILL_SPEED, m_Parts, [&](CPart* p) {
    p->ChangeAllTrillsProp(op, value);
    return false;
  });
}

void CScore::ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType) {
  InOneAction(op, IDS_UNDO_TEMPO_CHANGE_VALUES, m_Parts, [&](CPart* p) {
    p->ChangeAllAccelDescelValues(op, begin, end, subType);
    return false;
  });
}

void CScore::ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind) {
  InOneAction(op, IDS_UNDO_DYNAMIC_VOLUME, m_Parts, [&](CPart* p) {
    p->ChangeAllDynamicSymbolsVolumes(op, volume, kind);
    return false;
  });
}

void CScore::ChangeAllTempos(CScoreOperator* op, int value, int kind) {
  InOneAction(op, IDS_UNDO_TEMPO_VALUES, m_Parts, [&](CPart* p) {
    p->ChangeAllTempos(op, value, kind);
    return false;
  });
}

// Progress is optional and counts whole parts: the range is the number of parts, with one step
// after each. The parts themselves get a null progress, so they do not report into this range.
void CScore::RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress) {
  if (progress != nullptr) progress->BeginSubproces(GetNumOfParts());
  InOneAction(op, IDS_UNDO_REMOVE_USELESS_CLEFS, m_Parts, [&](CPart* p) {
    p->RemoveUselessClefs(op, nullptr);
    if (progress != nullptr) progress->Step(1);
    return false;
  });
  if (progress != nullptr) progress->EndSubproces();
}

// Stops at the first part whose grid has one; a score without parts answers false.
bool CScore::HasOssia() const {
  for (const CPart* part : m_Parts)
    if (part->GetSystemManager()->HasOssia()) return true;
  return false;
}

void CScore::DeleteSelected(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->DeleteSelected(op);
}

void CScore::StorePositionsFromFirst(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->StorePositionsFromFirst(op);
}

void CScore::StorePositionsFromNext(CScoreOperator* op) {
  for (CPart* part : m_Parts) part->StorePositionsFromNext(op);
}

// Scales the text styles first and then each part. It opens no action itself, so a caller that
// wants one undoable step must bracket the call.
void CScore::Scale(CScoreOperator* op, int percent) {
  // The heights are changed in a copy, and the score's own table changes only through the atom
  // operation below. Writing to m_TextStyles directly would bypass that operation.
  CETextStyleMgr styles(m_TextStyles);
  // Starting at kBuiltInStyles leaves the built-in styles at the front of the table at their size.
  for (int i = CETextStyleMgr::kBuiltInStyles; i < styles.GetSize(); ++i) {
    LOGFONTA& font = styles.ElementAt(i).lf;
    // The product is formed in 64 bits so that a large height times the percentage cannot overflow
    // before the division. The sign is kept and the fraction is cut towards zero: a height of -15
    // at 150 percent gives -2250 / 100, which is -22.
    font.lfHeight = static_cast<LONG>(static_cast<long long>(font.lfHeight) * percent / 100);
  }
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(this, styles));
  for (CPart* part : m_Parts) part->Scale(op, percent);
}

// Merges this score's voices into a copy of the target's and then installs the copy in the target
// through an atom operation. A null target is ignored; map is handed on to the merge.
void CScore::MergeSelfVoicesInto(CScore* target, CScoreOperator* op, int* map) {
  if (target == nullptr) return;
  CVoices merged(target->m_Voices);
  merged.AddNonExistVoices(&m_Voices, map);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreVoicesChange(target, merged));
}

void CScore::MergeSelfTextStylesInto(CScore* target, CScoreOperator* op, std::multimap<int, int>* map) {
  if (target == nullptr) return;
  CETextStyleMgr merged(target->m_TextStyles);
  merged.AddNonExistTextStyles(&m_TextStyles, map);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(target, merged));
}

// Looks only at the time signature of the first part's first system and does nothing when any link
// of that chain is missing. The numerator must be 2 and the denominator 2 or 0, so 2/2 gets the
// tempo while 2/4 and 4/4 are left alone.
void CScore::SetTempoAutomaticalyFor_2_2(CScoreOperator* op) {
  CPart* first = GetPart(0);
  CSystem* bar = first != nullptr ? first->GetSystemManager()->GetFirstSystem() : nullptr;
  const CTimeSignatureChunk* time = bar != nullptr ? bar->GetTimeSignature() : nullptr;
  if (time == nullptr || time->GetNumerator() != 2) return;
  if (time->GetDenominator() != 0 && time->GetDenominator() != 2) return;
  SetDefaultTempo(op, QVF_HALF, 0, 60);
}

// Moves the first part of a page's score into this one, either as a part of its own or joined to
// the last part. The page is left without parts, and its part must not be used through it
// afterwards. A null page, this score itself or a page without parts changes nothing.
void CScore::AddDataFromScore(CScore* page, bool asNewPart, bool merge) {
  if (page == nullptr || page == this || page->m_Parts.empty()) return;
  CPart* first = page->m_Parts.front();
  // Only the first part of a page takes part; the others are not the
  // page's to keep once its list is emptied, so they are destroyed here.
  for (size_t i = 1; i < page->m_Parts.size(); ++i) {
    // The drum part pointer refers to an entry of the same list, so it is cleared before that part
    // is destroyed and does not dangle.
    if (page->m_pDrumPart == page->m_Parts[i]) page->m_pDrumPart = nullptr;
    delete page->m_Parts[i];
  }
  // The first part survives but leaves the page, so the page must not go on pointing to it as its
  // drum part.
  if (page->m_pDrumPart == first) page->m_pDrumPart = nullptr;
  // Empties the list of pointers without destroying the first part, which this function now holds
  // and must either delete or hand to the score.
  page->m_Parts.clear();

  // Each of the page's own text styles has a recognition style of the same
  // size and slant in this score, and the page's texts are told its index.
  std::multimap<int, int> styles;
  for (int i = CETextStyleMgr::kBuiltInStyles; i < page->m_TextStyles.GetSize(); ++i) {
    const LOGFONTA& font = page->m_TextStyles.GetAt(i).lf;
    // The height is stored negative for a character height, as LOGFONT defines it, so -20 becomes
    // size 20.
    const int size = -font.lfHeight;
    const bool italic = font.lfItalic != 0;
    // A negative result means no matching style exists, and one is added. Two page styles of equal
    // size and slant thus end up at the same index here, for example 12 and 14 both mapped to one
    // target.
    int target = m_TextStyles.FindRecogStyle(size, italic);
    if (target < 0) target = m_TextStyles.AddRecogStyle(size, italic);
    styles.insert({i, target});
  }
  // Must come before the part joins this score: until then its texts hold only the page's indices,
  // whereas after a merge they would stand among texts that already use this score's.
  first->GetSystemManager()->RenumberTextStylesInChunks(nullptr, &styles);

  // When the score has no parts yet there is nothing to join, so the first page becomes a new part
  // even if asNewPart is false.
  if (!asNewPart && !m_Parts.empty()) {
    m_Parts.back()->AddDataFromPart(first, merge);
    // The last part has taken over the data, and the page's list no longer holds this part, so it
    // is destroyed here.
    delete first;
    return;
  }
  // The part is told its new score before it enters the list; from then on it belongs to this
  // score, and the numbering is redone to include it.
  first->SetScore(this);
  m_Parts.push_back(first);
  RenumberParts();
}

// Finishes a score assembled from recognised pages: first each part's own recalculation, then time
// positions and page layout, and last the corrections that need an operator.
void CScore::PostRecogRecalculation(ILyricDictionary* dictionary, CProgressInterface* progress) {
  if (progress != nullptr) progress->BeginSubproces(GetNumOfParts());
  for (CPart* part : m_Parts) {
    part->PostRecogRecalculation(dictionary, progress);
    if (progress != nullptr) progress->Step(1);
  }
  if (progress != nullptr) progress->EndSubproces();
  SetupTimePositions();
  RearrangePages(nullptr);

  // A local operator serves the remaining steps, drawing new identifiers from the score's own
  // generator.
  CScoreOperator op(m_pDocument, nullptr, GetIDGen());
  // The outer action encloses all the corrections. RemoveUselessClefs opens and finishes its own
  // action inside it, so the begins and finishes must stay balanced.
  op.BeginOperation(0);
  StorePositionsFromNext(&op);
  RemoveUselessClefs(&op, nullptr);
  SetupDistancesInHiddenMeasures(&op);
  SetTempoAutomaticalyFor_2_2(&op);
  // Passing false aligns the chord symbols of the whole score rather than just the selected ones;
  // whether anything moved is not needed here.
  ChunksAlignBottom(&op, kChordSymbolType, false);
  op.FinishOperation();
}
