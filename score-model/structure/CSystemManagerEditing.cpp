// CSystemManager: part-wide operations that reach every bar: beginning
// tempos, key signatures, automatic beams, multi-measure rests turned into
// bars, and the paste of a copied grid with the clefs around pasted bars.
#include <algorithm>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Carries out edits in which one bar depends on its neighbours or the whole grid must agree.
// UpdateBeginningTempo passes tempos from bar to bar, ChunksAlignBottom measures all staffs before
// moving any, and ConvertMultiRestsToMeasures grows the grid while walking it. PasteCopyOfSelf
// copies the bars first, then repairs the clefs at the seams, and then lets the staffs paste to
// their partners, found through the association map. New chunks made here need an id, taken from
// the operator's generator if it has one and otherwise from the manager's own.
const unsigned long kTempoMark = MakeTypeCode("temk");
const unsigned long kTempoWord = MakeTypeCode("temp");

// The tempo of the latest tempo mark or word of the bar (the first of
// equal times); false when the bar holds none.
bool LatestTempo(const CSystem* bar, int& tempo) {
  // The caller's tempo is written only when a mark or word is found, so a value set beforehand
  // serves as the default.
  bool found = false;
  unsigned int latest = 0;
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    CMeasure* measure = bar->GetMeasureRef(i);
    if (measure == nullptr) continue;
    for (CMeasureChunk* chunk : measure->GetChunks()) {
      unsigned int time = 0;
      int value = 0;
      if (chunk->GetType() == kTempoMark) {
        auto* mark = static_cast<CTempoMarkChunk*>(chunk);
        time = mark->GetMidiTimePos();
        value = static_cast<int>(mark->GetBPM());
      } else if (chunk->GetType() == kTempoWord) {
        auto* word = static_cast<CTempoSymbolChunk*>(chunk);
        time = word->GetMidiTimePos();
        value = word->GetValue();
      } else {
        continue;
      }
      // The found flag lets a first entry at time 0 count, and the strict comparison keeps the
      // earlier-visited one on a tie. Entries of 120 at time 0, 90 at 480 and 100 at 480 give 90.
      if (!found || time > latest) {
        found = true;
        latest = time;
        tempo = value;
      }
    }
  }
  return found;
}

}  // namespace

void CSystemManager::UpdateBeginningTempo() {
  for (CSystem* bar : m_Systems) {
    CSystem* next = bar != nullptr ? bar->GetNextSystem() : nullptr;
    if (next == nullptr) continue;
    // Starts from the tempo the bar inherited, which LatestTempo replaces only if the bar sets its
    // own. The walk must go left to right, because each bar's beginning tempo is written by the
    // step before it. If bar 0 begins at 120 and bar 1 contains a 90, bar 1 begins at 120 and bar
    // 2 at 90.
    int tempo = bar->GetBeginningTempo();
    LatestTempo(bar, tempo);
    next->SetBeginningTempo(tempo);
  }
}

void CSystemManager::UnifyTimeSignatures_BasedOnFirstSystem(CScoreOperator* op) {
  CSystem* first = GetFirstSystem();
  for (CSystem* bar : std::vector<CSystem*>(m_Systems)) {
    if (bar == nullptr || bar == first) continue;
    if (bar->GetTimeSignature() == nullptr) {
      unsigned int id = op != nullptr && op->GetIDGen() != nullptr ? op->GetIDGen()->GetNewID() : m_Generator.GetNewID();
      if (CTimeSignatureChunk* inserted = CTimeSignatureChunk::InsertTimeSignature(op, first, id))
        inserted->SetNumDenom(op, 4, 0, true);
    } else if (bar->GetTimeSignature()->IsFirst(bar)) {
      // A signature for which this bar is not the first is left in place.
      bar->GetTimeSignature()->Remove(op, nullptr);
    }
  }
}

bool CSystemManager::ApplyAutoSpaceInSelectedMeasures(CScoreOperator* op) {
  bool any = false;
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr || !bar->HasSelectedMeasures()) continue;
    bar->Punctuate(op);
    any = true;
  }
  return any;
}

bool CSystemManager::ApplyAutoSpaceInAllMeasures(CScoreOperator* op) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->Punctuate(op);
  // Answers true even when there are no bars, unlike the variant for selected measures, which
  // reports whether a bar was handled.
  return true;
}

void CSystemManager::CheckClefs() {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->RecalculateClefInfo();
}

void CSystemManager::ClearSelection() {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->ClearSelection();
}

void CSystemManager::SetupRecogPosInMeasures(int n) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->SetupRecogPosInMeasures(n);
}

void CSystemManager::UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op) {
  for (CSystem* bar : std::vector<CSystem*>(m_Systems))
    if (bar != nullptr) bar->UnifyKeySignatures_BasedOnFirstStaff(op);
}

bool CSystemManager::ChunksAlignBottom(CScoreOperator* op, unsigned long type, bool selectedOnly) {
  // Serves as the starting value of the minimum; if it is still there after the first pass, there
  // is nothing to align and nothing has been changed.
  const int kNone = 0x7fffffff;
  int lowest = kNone;
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) lowest = std::min(lowest, staff->GetMinPitchexForChunks(type, selectedOnly));
  if (lowest == kNone) return false;
  // A second pass is needed because the minimum is known only after every staff has been asked.
  // Staff minimums of 40, 25 and 31 set the chunks of all three to 25. Both passes must use the
  // same type and selection filter.
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->SetPitchexForChunks(op, type, selectedOnly, lowest);
  return true;
}

bool CSystemManager::ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op) {
  bool any = false;
  for (CSystem* bar : m_Systems)
    if (bar != nullptr && bar->ApplyAutoBeamsInSelectedMeasures(op)) any = true;
  return any;
}

void CSystemManager::SetupClefsAfterPasteInsert(CScoreOperator* op, CSystem* first, CSystem* last) {
  if (first == nullptr || last == nullptr) return;
  // Measures are paired by their position in the bar; if the bars differ in size, the surplus ones
  // are skipped.
  for (int i = 0; i < first->GetNumOfMeasures() && i < last->GetNumOfMeasures(); ++i)
    SetupClefsAfterPasteInsert(op, first->GetMeasureRef(i), last->GetMeasureRef(i));
}

void CSystemManager::SetupClefsAfterPasteInsert(CScoreOperator* op, CMeasure* first, CMeasure* last) {
  if (first == nullptr || last == nullptr) return;
  CMeasure* prev = first->GetPrevMeasure();
  CClefChunk* before = prev != nullptr ? prev->GetEndingClef() : nullptr;
  CClefChunk* pastedStart = first->GetBeginingClef();
  if (before != nullptr && pastedStart != nullptr && before != pastedStart &&
      before->GetClefType() == pastedStart->GetClefType()) {
    // A clef that the pasted bars carry at their start, repeating the clef
    // in force before them, gives way to it.
    if (pastedStart->GetMeasure() == first) pastedStart->Remove(op, nullptr);
    // The measure now points to the preceding clef object itself, not to an equal copy, so later
    // pointer comparisons see one continuous clef.
    first->SetBeginingClefDirect(before);
  }
  CMeasure* next = last->GetNextMeasure();
  CClefChunk* after = next != nullptr ? next->GetBeginingClef() : nullptr;
  // A clef is restored only when the following bar starts with the very clef object that ends the
  // pasted bars, meaning their clef has run on into it. With treble before the paste and bass
  // running out of it, the next bar gets a visible treble clef. If that bar starts with a
  // different clef object, or the paste lies at either end of the staff, nothing is inserted.
  if (before == nullptr || after == nullptr || after != last->GetEndingClef() ||
      after->GetClefType() == before->GetClefType())
    return;
  unsigned int id = 0;
  if (op != nullptr && op->GetIDGen() != nullptr)
    id = op->GetIDGen()->GetNewID();
  else
    id = m_Generator.GetNewID();
  CClefChunk* clef = CClefChunk::InsertClef(op, next, 0, id);
  if (clef == nullptr) return;
  clef->SetHidden(op, false);
  clef->SetClefType(op, before->GetClefType());
}

void CSystemManager::RecalculateTextSizes(CDC* dc) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->RecalculateTextsSizes(dc);
}

void CSystemManager::ConvertMultiRestsToMeasures(CScoreOperator* op) {
  // The bar count grows during the walk: it is read afresh at every step.
  for (int i = 0; i < GetNumOfSystems(); ++i) {
    CSystem* bar = GetSystemRef(static_cast<unsigned long>(i));
    int count = bar != nullptr ? bar->GetMultiRest() : 0;
    if (count <= 1) continue;
    // The bar itself becomes one of the rests, so one fewer is inserted. A rest of 4 at index 2
    // puts three bars at index 3, moving the old bar 3 to index 6.
    for (int k = 0; k < count - 1; ++k) {
      CSystem* added = InsertNewSystem(op, static_cast<unsigned long>(i) + 1, true);
      if (added == nullptr) continue;
      added->InsertWholeMeasureRest(op);
      added->ShowAllMeasures(op);
    }
    // The count is cleared only after the insertions, and the bar then gets its own whole rest
    // like the added ones.
    bar->SetMultiRest(op, 0);
    bar->InsertWholeMeasureRest(op);
    bar->ShowAllMeasures(op);
  }
}

void CSystemManager::PasteCopyOfSelf(CSystemManager* dest, unsigned long pos, CScoreOperator* op,
                                     CPasteAssociationsMap* map, ClipboardData* data) {
  if (dest == nullptr) return;
  // Bars inserted after the bar at pos start at the next index.
  if (data != nullptr && data->flags[ClipboardData::kInsert] && !data->flags[ClipboardData::kBefore] &&
      pos < static_cast<unsigned long>(dest->GetNumOfSystems()))
    ++pos;
  // Fixed after the adjustment above, for the staff pass further down. Inserting after bar 3 of 8
  // starts at 4; a position at or past the bar count is not moved.
  const unsigned long start = pos;
  CSystem* first = nullptr;
  CSystem* last = nullptr;
  // If the destination is this same manager, pasting changes its bar list; the copy keeps the walk
  // to the source bars.
  for (CSystem* bar : std::vector<CSystem*>(m_Systems)) {
    if (bar == nullptr) continue;
    CSystem* pasted = bar->PasteCopyOfSelfToSystemManager(dest, pos, op, map, data);
    if (pasted == nullptr) continue;
    if (first == nullptr) first = pasted;
    last = pasted;
  }
  // Runs once all bars are in, since it compares the clefs at both outer edges. If no bar was
  // pasted, both ends are null and it returns at once.
  if (data != nullptr && data->flags[ClipboardData::kInsert]) dest->SetupClefsAfterPasteInsert(op, first, last);
  if (map != nullptr) {
    for (CStaff* staff : m_Staffs) {
      if (staff == nullptr) continue;
      // A staff whose id has no partner in the map, or whose partner is not a staff, is passed
      // over.
      auto* partner = dynamic_cast<CStaff*>(map->find(staff->GetID()));
      if (partner != nullptr)
        staff->PasteCopyOfSelfToStaff(partner, op, map, nullptr, nullptr, static_cast<int>(start), 0, true);
    }
  }
  if (dest->GetPart() != nullptr) dest->GetPart()->CorrectBracketing(op);
}
