// The staff's paste: a staff of the clipboard's copy pastes its measures,
// the bars they stand in, its spanners and its settings into a staff of the
// score from a bar on.
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/atoms/COpStaffBracketing.h"
#include "score-model/atoms/COpStaffNameAbbr.h"
#include "score-model/atoms/COpStaffTemplate.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ClipboardData.h"
#include "services/CProgressInterface.h"

namespace {

// The target bar takes the source bar's width and line parameters 0, 3, 1
// and 2.
void TakeBarLayout(CScoreOperator* op, CSystem* target, const CSystem* source) {
  // Both layout changes go through the operator, so they join the paste's other recorded edits.
  CScoreAtomOperation::ExecuteThrough(op, new COpSystemResize(target, source->GetFavouriteWidth()));
  // The top offset and the lock to the time signature are not in this list, so the target bar
  // keeps its own.
  for (system_param p : {SYSTEM_DISTANCE, SYSTEM_STAFF_NAME_POS, SYSTEM_LEFT_INDENT, SYSTEM_RIGHT_INDENT})
    target->SetFavouriteSystemParam(op, p, source->GetFavouriteSystemParam(p));
}

// A new bar at index of the grid (the first bar of an empty grid).
CSystem* InsertBar(CSystemManager* grid, CScoreOperator* op, unsigned long index) {
  // An empty grid takes the overload that is given a width. The default width does not last,
  // because both callers follow a successful insert with TakeBarLayout.
  if (grid->GetNumOfSystems() == 0) return grid->InsertNewSystem(index, SYSTEM_DEFAULT_WIDTH, 1);
  return grid->InsertNewSystem(op, index, true);
}

}  // namespace

// Works in a fixed order: the bar at startBar, then the measures, the spanners, the instruments,
// the staff settings and the map entry. Source measure m lands in bar startBar + m, so three
// measures pasted at 4 fill bars 4, 5 and 6. With spannersOnly the measures and the staff settings
// are skipped, but the rest still runs.
void CStaff::PasteCopyOfSelfToStaff(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                                    CProgressInterface* progress, int startBar, int spannerArg, bool spannersOnly) {
  // A negative startBar would become a huge index in the unsigned casts below.
  if (target == nullptr || target->GetSystemManager() == nullptr || startBar < 0) return;
  CSystemManager* grid = target->GetSystemManager();
  const CMeasure* firstSource = GetMeasure(0);
  const CSystem* firstBar = firstSource != nullptr ? firstSource->GetSystem() : nullptr;
  // Runs with spannersOnly as well, since the spanners are also placed from startBar on.
  if (target->GetMeasure(startBar) == nullptr && firstBar != nullptr) {
    if (CSystem* bar = InsertBar(grid, op, static_cast<unsigned long>(startBar))) TakeBarLayout(op, bar, firstBar);
  }

  if (!spannersOnly) {
    CSystem* startTarget = grid->GetSystemRef(static_cast<unsigned long>(startBar));
    // Only the first bar pastes its opening barline. Neighbouring bars share a barline, so for
    // later bars it is the closing barline of the bar before, which the loop pastes.
    if (firstBar != nullptr && startTarget != nullptr && firstBar->GetBarline(true) != nullptr &&
        startTarget->GetBarline(true) != nullptr)
      firstBar->GetBarline(true)->PasteCopyOfSelfToBarlineChunk(startTarget->GetBarline(true), op, map, data);
    if (progress != nullptr) progress->BeginSubproces(GetNumOfMeasures());
    // The staff has the same row in each bar, so it is looked up once.
    const int row = static_cast<int>(grid->FindStaffPosition(target));
    for (int m = 0; m < GetNumOfMeasures(); ++m) {
      CMeasure* measure = GetMeasure(m);
      CSystem* sourceBar = measure != nullptr ? measure->GetSystem() : nullptr;
      if (sourceBar != nullptr) {
        const unsigned long i = static_cast<unsigned long>(startBar + m);
        CSystem* bar = grid->GetSystemRef(i);
        // A bar of width 0 is treated like a missing one: a new bar goes in at the same index.
        if (bar == nullptr || bar->GetFavouriteWidth() == 0) {
          bar = InsertBar(grid, op, i);
          if (bar != nullptr) TakeBarLayout(op, bar, sourceBar);
        } else if (data != nullptr && data->flags[ClipboardData::kWholeBars] && data->flags[ClipboardData::kBarWidths]) {
          // A bar that already exists keeps its own layout unless both flags are set.
          TakeBarLayout(op, bar, sourceBar);
        }
        if (bar != nullptr) {
          // GetMeasureRef gives null for a row outside the bar; the time signature and barline are
          // still pasted then.
          if (CMeasure* into = bar->GetMeasureRef(row)) measure->PasteCopyOfSelf(into, op, map, data, 0);
          // A signature can cover several bars, so it is pasted once, from the bar it starts in.
          if (sourceBar->TimeSignatureStartsHere())
            sourceBar->GetTimeSignature()->PasteCopyOfSelfToSystem(bar, op, map, data);
          // The distance is taken over even when an existing bar keeps the rest of its layout.
          bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, sourceBar->GetFavouriteSystemParam(SYSTEM_DISTANCE));
          if (sourceBar->GetBarline(false) != nullptr && bar->GetBarline(false) != nullptr)
            sourceBar->GetBarline(false)->PasteCopyOfSelfToBarlineChunk(bar->GetBarline(false), op, map, data);
        }
      }
      // Stepped for skipped measures too, so that the steps add up to the total announced above.
      if (progress != nullptr) progress->Step(1);
    }
    if (progress != nullptr) progress->EndSubproces();
  }

  // Spanners follow the loop because the bars they reach into are created there.
  for (CLongChunkData* spanner : m_LongChunks) spanner->PasteCopyOfSelf(target, op, map, startBar, spannerArg);
  // A voice without an instrument in the source leaves the target's instrument as it is.
  for (int voice = 0; voice < STAFF_VOICES; ++voice)
    if (m_pInstruments[voice] != nullptr) target->GetInstrument(voice)->CopyInfoFrom(m_pInstruments[voice]);

  if (!spannersOnly) {
    // Each setting is compared first, so an equal one adds no operation to the undo record.
    if (target->GetBracketing() != m_nBracketing)
      CScoreAtomOperation::ExecuteThrough(op, new COpStaffBracketing(target, m_nBracketing));
    if (target->GetTemplateIndex() != m_nTemplateIndex)
      CScoreAtomOperation::ExecuteThrough(op, new COpStaffTemplate(target, m_nTemplateIndex));
    if (target->GetName() != m_strName || target->GetNameAbbr() != m_strNameAbbr)
      CScoreAtomOperation::ExecuteThrough(op, new COpStaffNameAbbr(target, m_strName, m_strNameAbbr));
  }
  if (map != nullptr) map->insert(GetID(), target);
}
