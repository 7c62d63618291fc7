// Bar-level repairs of recognised structure and the bar's paste: merging a
// bar into the bar above it, relinking a bar's shown measures to other
// staves, swapping measures, and pasting a copied bar into a part.
#include <algorithm>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpStaffBracketing.h"
#include "score-model/atoms/COpStaffIns.h"
#include "score-model/atoms/COpStaffNameAbbr.h"
#include "score-model/atoms/COpStaffTemplate.h"
#include "score-model/atoms/COpSwapMeasures.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/IScoreMidi.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ClipboardData.h"

namespace {

// The part has room for a new staff in a merge.
const int kMostStavesToGrow = 2;
// A relink that goes on through the following bars.
const int kRelinkToTheEnd = 8;

// Gives the staff the bracketing flags and the template of model (recorded
// setters).
void TakeStaffLook(CScoreOperator* op, CStaff* staff, const CStaff* model) {
  // An operation is issued only where the values differ, so nothing is recorded for a staff that
  // already looks right.
  if (staff->GetBracketing() != model->GetBracketing())
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffBracketing(staff, model->GetBracketing()));
  if (staff->GetTemplateIndex() != model->GetTemplateIndex())
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffTemplate(staff, model->GetTemplateIndex()));
}

// A planned move of a measure from one non-ossia staff to another.
struct Move {
  // Both are indexes among the non-ossia staves, not positions in the full staff list.
  int from, to;
  // Cleared when a chained move replaces this one; the entry stays in the vector so that the loops
  // over its indexes remain valid.
  bool active;
};

}  // namespace

// Finds the staff just below the lowest shown measure, or makes one. The result is true only for a
// newly made staff; failure shows as a null staff, not as false. With four staves and measures
// shown on 0 and 1, staff 2 comes back with false. Hidden measures above a shown one are not used,
// so the order from top to bottom holds.
bool CSystem::GetCreateFirstBottomEmptyStaff(CScoreOperator* op, CStaff*& staff) {
  staff = nullptr;
  int last = GetNumOfMeasures() - 1;
  while (last >= 0 && (m_Measures[static_cast<size_t>(last)] == nullptr || !m_Measures[static_cast<size_t>(last)]->IsShown()))
    --last;
  if (last + 1 < GetNumOfMeasures()) {
    staff = GetStaffRef(last + 1);
    return false;
  }
  CSystemManager* grid = m_pSystemManager;
  // A grid with two staves may still grow to three; one with three or more is refused and the
  // staff stays null.
  if (grid == nullptr || grid->GetNumOfStaffs() > kMostStavesToGrow) return false;
  const unsigned int id = grid->GetIDGen().GetNewID();
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpStaffIns(GetPart(), grid->GetNumOfStaffs(), id, 0))) return false;
  // The id drawn above ties the steps together: the staff is inserted under it, and its measures
  // are then created for the same id.
  staff = grid->CreateMeasuresForNewStaff(op, id, nullptr);
  if (staff == nullptr) return false;
  // The staff appears only where a measure moves onto it.
  for (int i = 0; i < staff->GetNumOfMeasures(); ++i)
    if (CMeasure* measure = staff->GetMeasure(i)) measure->Show(op, false);
  return true;
}

// Moves this bar's measures one by one to free staves at the bottom of the upper bar, then removes
// this bar. With measures shown only on staff 0 of three above, two shown measures from here land
// on staves 1 and 2: once the first has moved, the next search starts below it. A false result
// means this bar was not removed.
bool CSystem::MergeWithSystemUp(CSystem* upper, CScoreOperator* op) {
  if (upper == nullptr || upper == this) return false;
  for (int i = 0; MergeableMeasure(i); ++i) {
    CStaff* target = nullptr;
    const bool created = upper->GetCreateFirstBottomEmptyStaff(op, target);
    if (target == nullptr) return false;
    CStaff* source = GetStaffRef(i);
    // Only a new staff takes over the look; a staff that was already there keeps its own
    // bracketing and template.
    if (created) TakeStaffLook(op, target, source);
    SwapMeasures(op, target, upper, source, this);
  }
  CScore* score = GetPart() != nullptr ? GetPart()->GetScore() : nullptr;
  IScoreMidi* midi = score != nullptr ? score->GetCorrespondingMidi() : nullptr;
  // The tempo tracks are merged while both bars still have their playback objects, so this must
  // come before Remove. Without a score or a playback side the merge is simply left out.
  if (midi != nullptr && GetCorrespondingMidiObject() != nullptr && upper->GetCorrespondingMidiObject() != nullptr)
    midi->MergeSystemTempoTracks(GetCorrespondingMidiObject(), upper->GetCorrespondingMidiObject());
  Remove(op);
  return true;
}

// The roles are turned round, so the upper bar survives here too: the lower one hands over its
// measures and is removed.
bool CSystem::MergeWithSystemDown(CSystem* lower, CScoreOperator* op) {
  return lower != nullptr && lower->MergeWithSystemUp(this, op);
}

void CSystem::SwapMeasures(CScoreOperator* op, CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB) {
  CScoreAtomOperation::ExecuteThrough(op, new COpSwapMeasures(staffA, barA, staffB, barB));
}

void CSystem::SwapMeasureOssias(CScoreOperator* op, CStaff* staffA, CSystem* barA, CStaff* staffB,
                                CSystem* barB) {
  if (staffA == nullptr || staffB == nullptr) return;
  // The larger count is used so that each ossia finds a partner. If A has two above and B none, B
  // gets two, modelled on A's, and both pairs are swapped. The count is fixed before the loop
  // because creating ossias changes it.
  const int above = std::max(staffA->GetTopOssiasCount(), staffB->GetTopOssiasCount());
  for (int i = 0; i < above; ++i) {
    CStaff* ossiaB = staffB->GetCreateTopOssia(op, i, staffA->GetTopOssia(i));
    CStaff* ossiaA = staffA->GetCreateTopOssia(op, i, staffB->GetTopOssia(i));
    if (ossiaA != nullptr && ossiaB != nullptr) SwapMeasures(op, ossiaA, barA, ossiaB, barB);
  }
  const int below = std::max(staffA->GetBottomOssiasCount(), staffB->GetBottomOssiasCount());
  for (int i = 0; i < below; ++i) {
    CStaff* ossiaB = staffB->GetCreateBottomOssia(op, i, staffA->GetBottomOssia(i));
    CStaff* ossiaA = staffA->GetCreateBottomOssia(op, i, staffB->GetBottomOssia(i));
    if (ossiaA != nullptr && ossiaB != nullptr) SwapMeasures(op, ossiaA, barA, ossiaB, barB);
  }
}

// The entry targets[j] is the non-ossia staff on which the j-th shown measure should end up. The
// checks run before the first swap, so a rejected bar is left untouched.
void CSystem::RelinkStaves(const int* targets, int n, CScoreOperator* op, int mode) {
  CSystemManager* grid = m_pSystemManager;
  if (grid == nullptr || targets == nullptr) return;
  std::vector<int> shownOn;  // the non-ossia staff index of each shown measure
  for (int k = 0; k < grid->GetNumOfNoOssiaStaffs(); ++k) {
    const CMeasure* measure = GetNoOssiaMeasureRef(k);
    if (measure != nullptr && measure->IsShown()) shownOn.push_back(k);
  }
  if (static_cast<int>(shownOn.size()) != n) return;
  // Targets must rise strictly: no two measures can then share a staff, and their order from top
  // to bottom is kept.
  for (int j = 0; j < n; ++j)
    if (targets[j] < 0 || targets[j] >= grid->GetNumOfNoOssiaStaffs() || (j > 0 && targets[j] <= targets[j - 1])) return;

  std::vector<Move> plan;
  for (int j = 0; j < n; ++j)
    if (shownOn[static_cast<size_t>(j)] != targets[j]) plan.push_back({shownOn[static_cast<size_t>(j)], targets[j], true});
  // A move onto a staff whose own shown measure moves on takes that
  // measure's place in the chain.
  for (size_t m = 0; m < plan.size(); ++m) {
    // A copy, not a reference, because push_back below may reallocate the vector.
    const Move move = plan[m];
    const CMeasure* onTarget = GetNoOssiaMeasureRef(move.to);
    if (onTarget == nullptr || !onTarget->IsShown()) continue;
    // Shown measures on 0 and 1 with targets 1 and 2 give the moves 0 to 1 and 1 to 2. Swapping 0
    // and 1 leaves the second measure on staff 0, so its move is switched off and 0 to 2 is added.
    // The swaps then run in order and leave the measures on 1 and 2.
    for (size_t k = 0; k < plan.size(); ++k) {
      if (!plan[k].active || plan[k].from != move.to || plan[k].to == move.from) continue;
      plan[k].active = false;
      plan.push_back({move.from, plan[k].to, true});
    }
  }
  for (const Move& move : plan) {
    if (!move.active) continue;
    CStaff* from = grid->GetNoOssiaStaffRef(move.from);
    CStaff* to = grid->GetNoOssiaStaffRef(move.to);
    SwapMeasures(op, from, this, to, this);
    // The ossias around the two staves go along, so a measure keeps its variants.
    SwapMeasureOssias(op, from, this, to, this);
  }
  // The next bar checks the same targets against its own shown measures. A bar that fails the
  // checks returns before this point, which ends the run.
  if (mode == kRelinkToTheEnd)
    if (CSystem* next = GetNextSystem()) next->RelinkStaves(targets, n, op, mode);
}

// Maps the source staff's template to one in the target and takes the first staff of that template
// not yet used in this bar. If two source staves map to template 3 and the target has one such
// staff, the first gets it and the second gets a new staff.
CMeasure* CSystem::FindCreateMeasureForInstrument(CStaff* source, CScoreOperator* op, int* templateMap,
                                                  int* counters) {
  if (source == nullptr || templateMap == nullptr || counters == nullptr || m_pSystemManager == nullptr) return nullptr;
  const int from = std::clamp(source->GetTemplateIndex(), 0, ClipboardData::kTemplates - 1);
  const int t = std::clamp(templateMap[from], 0, ClipboardData::kTemplates - 1);
  const int k = counters[t];
  int seen = 0;
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CStaff* staff = GetStaffRef(i);
    if (staff == nullptr || staff->GetTemplateIndex() != t) continue;
    // The counter holds how many staves of this template are taken, so that many matches are
    // passed over.
    if (seen++ == k) {
      ++counters[t];
      return m_Measures[static_cast<size_t>(i)];
    }
  }
  CStaff* staff = m_pSystemManager->InsertNewStaff(op, 0, 0x7fffffff);
  if (staff == nullptr) return nullptr;
  // The new staff must carry template t, or later lookups with the raised counter would not count
  // it.
  CScoreAtomOperation::ExecuteThrough(op, new COpStaffTemplate(staff, t));
  CScoreAtomOperation::ExecuteThrough(op, new COpStaffNameAbbr(staff, source->GetName(), source->GetNameAbbr()));
  CScoreAtomOperation::ExecuteThrough(op, new COpStaffBracketing(staff, source->GetBracketing()));
  ++counters[t];
  return GetMeasureRef(static_cast<int>(m_pSystemManager->FindStaffPosition(staff)));
}

// The index is both input and output: it names the place for this bar and moves on by one after
// success, so that a caller can paste several bars in a row. A null result leaves it unchanged.
CSystem* CSystem::PasteCopyOfSelfToSystemManager(CSystemManager* grid, unsigned long& index, CScoreOperator* op,
                                                 CPasteAssociationsMap* map, ClipboardData* data) {
  if (grid == nullptr || data == nullptr) return nullptr;
  const bool* flag = data->flags;
  // Cleared for each bar, because the assignment of staves starts again from the top.
  std::fill(std::begin(data->templateCounters), std::end(data->templateCounters), 0);

  CSystem* target = nullptr;
  if (!flag[ClipboardData::kInsert]) target = grid->GetSystemRef(index);
  // Without the insert flag an existing bar is filled; a new one is made only if there is none at
  // the index.
  if (target == nullptr) {
    target = grid->InsertNewSystem(op, index, flag[ClipboardData::kInsert] ? flag[ClipboardData::kBefore] : true);
    if (target == nullptr) return nullptr;
    CScoreAtomOperation::ExecuteThrough(op, new COpSystemResize(target, m_nFavouriteWidth));
  }

  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    CMeasure* measure = m_Measures[static_cast<size_t>(i)];
    if (measure == nullptr) continue;
    if (!measure->IsShown() && !flag[ClipboardData::kHiddenMeasures] && !flag[ClipboardData::kWholeBars]) continue;
    CMeasure* into = target->FindCreateMeasureForInstrument(GetStaffRef(i), op, data->templateMap, data->templateCounters);
    if (into == nullptr) continue;
    // Emptying comes before the paste, or the new content would be removed as well.
    if (flag[ClipboardData::kReplace]) into->RemoveAllFromRange(op, 0, 0, 32768, false, false);
    measure->PasteCopyOfSelf(into, op, map, data, 0);
  }

  if (flag[ClipboardData::kWholeBars] || (flag[ClipboardData::kInsert] && flag[ClipboardData::kSignatures])) {
    if (TimeSignatureStartsHere()) {
      m_pTimeSignature->PasteCopyOfSelfToSystem(target, op, map, data);
    } else {
      // Without a time signature in or before the target bar, the first
      // later one moves here.
      bool before = false;
      // The search starts at the target itself, so a signature already standing there also stops
      // the later one from being moved.
      for (CSystem* bar = target; bar != nullptr && !before; bar = bar->GetPrevSystem())
        before = bar->GetTimeSignature() != nullptr;
      CSystem* lender = target->GetNextSystem();
      while (!before && lender != nullptr && !lender->TimeSignatureStartsHere()) lender = lender->GetNextSystem();
      if (!before && lender != nullptr) {
        CTimeSignatureChunk* time = lender->GetTimeSignature();
        // The copy is made first because the lender's signature is removed right after it.
        time->PasteCopyOfSelfToSystem(target, op, map, data);
        time->Remove(op, nullptr);  // records its numbers first, so that undo restores them
      }
    }
    for (system_param p : {SYSTEM_DISTANCE, SYSTEM_STAFF_NAME_POS})
      target->SetFavouriteSystemParam(op, p, GetFavouriteSystemParam(p));
    // Whole bars bring their own indents. Otherwise a neighbour in the target supplies them, the
    // next bar first and then the previous one, so the new bar follows its surroundings.
    const CSystem* indents = this;
    if (!flag[ClipboardData::kWholeBars])
      indents = target->GetNextSystem() != nullptr ? target->GetNextSystem() : target->GetPrevSystem();
    if (indents != nullptr)
      for (system_param p : {SYSTEM_LEFT_INDENT, SYSTEM_RIGHT_INDENT})
        target->SetFavouriteSystemParam(op, p, indents->GetFavouriteSystemParam(p));
  }

  if (!flag[ClipboardData::kWholeBars]) {
    // The same flag picks the side in both bars, so an opening barline is pasted only to an
    // opening one.
    const bool opening = flag[ClipboardData::kBefore];
    CBarlineChunk* from = GetBarline(opening);
    CBarlineChunk* to = target->GetBarline(opening);
    if (from != nullptr && to != nullptr) from->PasteCopyOfSelfToBarlineChunk(to, op, map, data);
  }
  target->SetMultiRest(op, m_nMultiRest);
  ++index;
  return target;
}
