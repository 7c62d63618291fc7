/*
 * Fills a private score by saving a part's marked objects to a stream and loading them back, then
 * prunes and renumbers the result. A paste first merges the private score's text styles, and for
 * whole bars its voices, into the target score. The copied objects then paste themselves, and the
 * merged entries that the paste did not use are dropped again. The document, score and part
 * pointers are filled and emptied together, and m_data carries the paste options and the tables of
 * the paste in progress.
 */
#include "editing/CClipboard.h"

#include <algorithm>
#include <vector>

#include "editing/CDialogPaste.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CScoreObjectMap.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "standalone-document/CStandaloneDocument.h"

namespace {

const unsigned int kUndoPaste = 44093;
// Application preference: show the paste dialog before a whole-bar paste.
const unsigned int kShowPasteDialog = 80;
// The width of one bar in logical positions: positions inside a bar start at 0, and an offset
// across n bars is n times this.
const int kBarLength = 32768;

// The smallest logical position of a chunk that is content (not a clef,
// not a spanner's piece or end marker, not a MIDI meta event) over the
// measures of the bar; kBarLength when there is none.
int FirstContentPosition(const CSystem* bar) {
  int least = kBarLength;
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    const CMeasure* measure = bar->GetMeasureRef(i);
    if (measure == nullptr) continue;
    for (CMeasureChunk* chunk : measure->GetChunks()) {
      if (chunk == nullptr) continue;
      const unsigned long type = chunk->GetType();
      if (type == CClefChunk::kType || type == CMetaEvChunk::kType || chunk->IsLongChunkEnd() || chunk->IsLongChunk())
        continue;
      // The break below ends only the chunk loop, so each measure contributes its first content
      // chunk. That chunk is its smallest position only while the chunks are kept in position
      // order. Measures starting at 8192 and 4096 give 4096.
      least = std::min(least, static_cast<int>(chunk->GetLogicalPos()));
      break;
    }
  }
  return least;
}

}  // namespace

// Presets the side on which an insert goes; the paste dialog shows it as its initial choice.
CClipboard::CClipboard() { m_data.flags[ClipboardData::kBefore] = true; }

CClipboard::~CClipboard() { Kill(); }

// ---------------------------------------------------------------------------
// Copy

int CClipboard::SelectedToCopy(CScore* score) { return score != nullptr ? score->SelectedPartsToCopy() : 0; }

bool CClipboard::SelectedToCopy(CPart* part) { return part != nullptr && part->SelectedToCopy(); }

void CClipboard::Kill() {
  // The clipboard score owns the part; the private document does not own
  // its score: all three go here.
  if (m_pScore != nullptr)
    delete m_pScore;
  else
    delete m_pPart;
  // The pointers are cleared so that Kill can run again, as it does in the destructor after an
  // earlier Kill, and so that IsEmpty reports the truth.
  m_pPart = nullptr;
  m_pScore = nullptr;
  delete m_pDoc;
  m_pDoc = nullptr;
}

// The caller owns the operator and must delete it. It works on the private document and takes ids
// from that document's generator, so edits to the copy use up no ids of the source score.
CScoreOperator* CClipboard::MakeOperator() {
  return new CScoreOperator(m_pDoc, nullptr, m_pDoc != nullptr ? m_pDoc->GetIDGen() : nullptr);
}

bool CClipboard::CopyEverythingSelected(CPart* part) {
  CQVFSaver saver{CString("")};
  part->Save(saver, true);
  CQVFLoader loader(&saver, nullptr);
  CScoreObjectList list;
  const bool read = list.Load(loader);
  list.HierarchySort();
  CPart* copy = nullptr;
  for (CScoreObject* object : list)
    if (object->GetType() == CPart::kType && copy == nullptr) copy = static_cast<CPart*>(object);
  if (!read || copy == nullptr) {
    // No score has taken the loaded objects yet, so they are disposed of separately. Kill then
    // drops the previous content too: a failed copy leaves the clipboard empty, not holding the
    // older copy.
    CScoreLoadCheck::Dispose(list);
    Kill();
    return false;
  }
  // The document and score are made by the first copy and reused by later ones; only the part
  // inside them is exchanged.
  if (m_pScore == nullptr) {
    m_pDoc = new CStandaloneDocument;
    m_pScore = new CScore;
    m_pScore->CreateScoreEmpty(m_pDoc);
    m_pDoc->m_pScore = m_pScore;
  }
  // The former content goes with the score's part list.
  while (m_pScore->GetNumOfParts() > 0) m_pScore->DeletePart(0);
  m_pPart = copy;
  m_pDoc->GetIDGen()->Reset();
  m_pPart->AssignScoreCreateManager(m_pScore);
  m_pScore->AddPart(m_pPart);
  if (part->GetScore() != nullptr) m_pScore->CopyDataFromScore(part->GetScore());
  // The map is built from the whole list before any object connects itself, because an object may
  // refer to one that comes later in the list. The grid and the finishing steps below work on the
  // connected objects.
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  CSystemManager* grid = m_pPart->GetSystemManager();
  grid->RenumberBarlines();
  grid->SetupClefsAndSignatures();
  CScoreLoadCheck::FinishObjects(list);
  CScoreLoadCheck::FinishStaves(list);
  return true;
}

void CClipboard::RemoveEmptyBars() {
  CSystemManager* grid = m_pPart->GetSystemManager();
  CRemovedObjectList removed;
  std::vector<CSystem*> bars;
  // The bars are collected first because a bar that removes itself can shift the indexes of those
  // after it.
  for (int i = 0; i < grid->GetNumOfSystems(); ++i) bars.push_back(grid->GetSystemRef(static_cast<unsigned long>(i)));
  for (CSystem* bar : bars) {
    if (bar == nullptr) continue;
    // This has to run while the bar is still in the grid, since the measures after it are reached
    // from it. It runs for each bar, before it is known whether the bar goes.
    bar->UpdateNextMeasuresClefsBeforeRemoval(m_pDoc->GetIDGen());
    bar->RemoveSelfIfEmpty(&removed, true);
  }
}

void CClipboard::RemoveInvalidObjects() {
  CScoreObjectList list;
  m_pPart->AddToList(list);
  list.HierarchySort();
  CRemovedObjectList removed;
  // An object that goes may take others with it: each is asked only while
  // it has not been recorded as removed.
  std::vector<std::pair<unsigned int, unsigned long>> keys;
  // The keys are taken while all objects still exist, so the loop below can test an entry without
  // touching an object that an earlier one took with it.
  for (CScoreObject* object : list) keys.emplace_back(object->GetID(), object->GetType());
  for (size_t i = 0; i < list.size(); ++i) {
    if (removed.Contains(keys[i].first, keys[i].second)) continue;
    list[i]->RemoveSelfIfInvalid(&removed);
  }
}

void CClipboard::Renumber(bool test) {
  CSystemManager* grid = m_pPart->GetSystemManager();
  // Kill clears m_pPart, so callers that pass true must not use the part or its grid afterwards
  // without testing IsEmpty.
  if (test && (grid->GetNumOfStaffs() < 1 || grid->GetNumOfSystems() < 1)) {
    Kill();
    return;
  }
  CScoreObjectList list;
  m_pPart->AddToList(list);
  list.HierarchySort();
  // The generator starts over so that the remaining objects are numbered afresh instead of after
  // the ids handed out so far. The sorted list fixes the order in which they are visited.
  m_pDoc->GetIDGen()->Reset();
  CIDRecalculator recalculate(m_pDoc->GetIDGen());
  recalculate(list);
}

// A null part leaves the earlier content in place, while a stream that cannot be read empties the
// clipboard. The steps depend on their order: spanners are trimmed while all copied staves and
// bars exist, then bars and staves go, then whatever that made invalid, and the numbering comes
// last.
void CClipboard::Copy(CPart* part, bool removeEmptySystems, bool removeEmptyStaves) {
  if (part == nullptr || !CopyEverythingSelected(part)) return;
  CSystemManager* grid = m_pPart->GetSystemManager();
  {
    CScoreOperator* op = MakeOperator();
    CScoreObjectList trimmed;
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
      if (CStaff* staff = grid->GetStaffRef(s)) staff->TrimLongSymbols(op, &trimmed);
    delete op;
  }
  if (removeEmptySystems) RemoveEmptyBars();
  if (removeEmptyStaves) {
    CRemovedObjectList removed;
    std::vector<CStaff*> staves;
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s) staves.push_back(grid->GetStaffRef(s));
    for (CStaff* staff : staves)
      if (staff != nullptr) staff->RemoveSelfIfEmpty(&removed);
  }
  RemoveInvalidObjects();
  Renumber(true);
}

// The index counts the staves of the copied grid, ossias included. An index that matches none
// removes them all, and because Renumber runs without its test, the clipboard then keeps its part.
void CClipboard::CopyOneStaff(CPart* part, bool removeEmptySystems, int staff) {
  if (part == nullptr || !CopyEverythingSelected(part)) return;
  if (removeEmptySystems) RemoveEmptyBars();
  CSystemManager* grid = m_pPart->GetSystemManager();
  std::vector<CStaff*> staves;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) staves.push_back(grid->GetStaffRef(s));
  CRemovedObjectList removed;
  for (size_t s = 0; s < staves.size(); ++s)
    if (static_cast<int>(s) != staff && staves[s] != nullptr) staves[s]->RemoveSelf(&removed);
  RemoveInvalidObjects();
  Renumber(false);
}

void CClipboard::ConvertMultiRestsToMeasures() {
  if (m_pPart == nullptr) return;
  CScoreOperator* op = MakeOperator();
  m_pPart->ConvertMultiRestsToMeasures(op);
  delete op;
}

// ---------------------------------------------------------------------------
// Paste

void CClipboard::PostProcessVoices(CScore* target, CSystemManager* grid, CScoreOperator* op, int countBefore) {
  // Entries below countBefore are the target's own and keep their places. Example: with 3 voices
  // before, 6 after the merge and counters 1, 0 and 2 for entries 3 to 5, entry 3 stays, entry 4
  // is dropped and entry 5 moves to 4, leaving 5 voices.
  const CVoices& merged = target->GetVoices();
  CVoices kept(merged);
  int map[CVoices::kMaxVoices];
  for (int i = 0; i < CVoices::kMaxVoices; ++i) map[i] = i;
  kept.m_count = static_cast<short>(std::min<int>(countBefore, merged.m_count));
  for (int i = kept.m_count; i < merged.m_count; ++i) {
    if (m_data.templateCounters[i] == 0) continue;
    map[i] = kept.m_count;
    kept.m_voices[kept.m_count] = merged.m_voices[i];
    kept.m_voices[kept.m_count].id = static_cast<unsigned short>(kept.m_count);
    ++kept.m_count;
  }
  // The staves take their new indexes and the shortened table replaces the merged one, both
  // through op, so that they are undone together with the paste.
  grid->RenumberStaffTemplateIndexes(op, map);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreVoicesChange(target, kept));
}

void CClipboard::PostProcessTextStyles(CScore* target, CSystemManager* grid, CScoreOperator* op, int countBefore,
                                       std::multimap<int, int>* used) {
  // Works on a copy, as merged refers to the live table. Example: with 4 styles before, 7 after
  // the merge and only style 5 used, the renumbering holds 5 to 4 and the table ends with 5
  // styles. Without a used table all added styles go.
  const CETextStyleMgr& merged = target->GetTextStyles();
  CETextStyleMgr kept(merged);
  const int before = std::min(countBefore, merged.GetSize());
  kept.SetSize(before);
  std::multimap<int, int> renumber;
  for (int i = before; i < merged.GetSize(); ++i) {
    if (used == nullptr || used->find(i) == used->end()) continue;
    renumber.insert({i, kept.GetSize()});
    kept.Add(merged[i]);
  }
  grid->RenumberTextStylesInChunks(op, &renumber);
  CScoreAtomOperation::ExecuteThrough(op, new COpScoreTextStylesChange(target, kept));
}

void CClipboard::Paste(CSystemManager* grid, unsigned long bar, CScoreOperator* op, bool replace) {
  if (m_pPart == nullptr || grid == nullptr || op == nullptr) return;
  clear();
  m_data.flags[ClipboardData::kHiddenMeasures] = false;
  m_data.flags[ClipboardData::kSignatures] = true;
  // A false replace leaves the stored mode as it is. A true one overwrites it, and the change
  // stays in m_data after this paste.
  if (replace) {
    m_data.flags[ClipboardData::kInsert] = false;
    m_data.flags[ClipboardData::kReplace] = true;
  }
  // Both the clipboard's own switch and the application preference must be on. Cancel returns
  // before ProcessPaste opens its operation, so the target is untouched.
  if (m_bShowDialog && g_Properties->GetPropertyValue_bool(kShowPasteDialog)) {
    if (RunPasteDialog()) ProcessPaste(grid, bar, op);
    return;
  }
  ProcessPaste(grid, bar, op);
}

bool CClipboard::RunPasteDialog() {
  CDialogPaste dialog(this);
  return dialog.DoModal() == IDOK;
}

void CClipboard::ProcessPaste(CSystemManager* grid, unsigned long bar, CScoreOperator* op) {
  if (m_pPart == nullptr || grid == nullptr || op == nullptr) return;
  CPart* targetPart = grid->GetPart();
  CScore* target = targetPart != nullptr ? targetPart->GetScore() : nullptr;
  if (target == nullptr) return;
  op->BeginOperation(kUndoPaste);
  // The counts of voices and styles are read before each merge, because they are the only mark
  // that separates the target's own entries from the added ones afterwards.
  const int voicesBefore = target->GetVoices().GetCount();
  // Both tables are cleared for each paste: the merge receives the map, and counters left from an
  // earlier paste would keep voices that this one does not use.
  std::fill(std::begin(m_data.templateMap), std::end(m_data.templateMap), 0);
  std::fill(std::begin(m_data.templateCounters), std::end(m_data.templateCounters), 0);
  m_pScore->MergeSelfVoicesInto(target, op, m_data.templateMap);
  const int stylesBefore = target->GetTextStyles().GetSize();
  std::multimap<int, int> merged;
  std::multimap<int, int> used;
  m_pScore->MergeSelfTextStylesInto(target, op, &merged);
  clear();
  // These tables live on the stack, so m_data may point at them only until they are reset below.
  m_data.m_pTextStylesMerged = &merged;
  m_data.m_pTextStylesUsed = &used;
  m_pPart->GetSystemManager()->PasteCopyOfSelf(grid, bar, op, this, &m_data);
  PostProcessVoices(target, grid, op, voicesBefore);
  PostProcessTextStyles(target, grid, op, stylesBefore, &used);
  m_data.m_pTextStylesMerged = nullptr;
  m_data.m_pTextStylesUsed = nullptr;
  op->FinishOperation();
}

void CClipboard::Paste(CMeasure* target, unsigned long position, CScoreOperator* op, bool replace) {
  if (m_pPart == nullptr || target == nullptr || op == nullptr) return;
  CStaff* targetStaff = target->GetStaff();
  CSystemManager* targetGrid = targetStaff != nullptr ? targetStaff->GetSystemManager() : nullptr;
  CPart* targetPart = targetGrid != nullptr ? targetGrid->GetPart() : nullptr;
  CScore* score = targetPart != nullptr ? targetPart->GetScore() : nullptr;
  clear();
  // Unlike the whole-bar paste, this one stores the replace mode either way, so false switches a
  // stored replace off.
  m_data.flags[ClipboardData::kReplace] = replace;
  m_data.flags[ClipboardData::kHiddenMeasures] = false;
  m_data.flags[ClipboardData::kSignatures] = false;
  op->BeginOperation(kUndoPaste);
  std::multimap<int, int> merged;
  std::multimap<int, int> used;
  m_data.m_pTextStylesMerged = &merged;
  m_data.m_pTextStylesUsed = &used;
  const int stylesBefore = score != nullptr ? score->GetTextStyles().GetSize() : 0;
  if (score != nullptr) m_pScore->MergeSelfTextStylesInto(score, op, &merged);

  // Where the copied material starts: leading bars without content move
  // the target back one bar each.
  CSystemManager* grid = m_pPart->GetSystemManager();
  int minimum = kBarLength;
  int barOffset = 0;
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
    CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
    if (bar == nullptr) continue;
    minimum = FirstContentPosition(bar);
    if (minimum < kBarLength) break;
    barOffset += kBarLength;
  }
  if (minimum >= kBarLength) minimum = 0;
  CMeasure* start = target;
  // One step back for each leading bar without content. If the target has too few bars before it,
  // start ends null and no row is laid down.
  for (int back = barOffset; back > 0 && start != nullptr; back -= kBarLength) start = start->GetPrevMeasure();

  // Example: the first copied bar is empty, the second starts at 8192 and position is 16384. The
  // start moves one bar back and shift is 8192. The chunk, at 40960 counted from the first copied
  // bar, lands at 49152, which is 16384 in the target bar.
  const int shift = static_cast<int>(position) - minimum;
  CSystem* firstBar = grid->GetFirstSystem();
  CMeasure* row = firstBar != nullptr ? firstBar->GetMeasureRef(0) : nullptr;
  // Copied rows and target staves are walked downwards in step. The loop ends when either side
  // runs out, so copied rows below the target's last staff are left out.
  for (CMeasure* into = start; into != nullptr && row != nullptr;
       into = into->GetDownMeasure(false), row = row->GetDownMeasure(false)) {
    CStaff* copiedStaff = row->GetStaff();
    CStaff* intoStaff = into->GetStaff();
    if (copiedStaff == nullptr || intoStaff == nullptr) continue;
    if (replace) {
      // The copied row's span: from its first non-clef chunk to its last
      // chunk, shifted as the paste shifts it.
      int first = -1;
      int end = 0;
      for (int m = 0; m < copiedStaff->GetNumOfMeasures(); ++m) {
        CMeasure* measure = copiedStaff->GetMeasure(m);
        if (measure == nullptr) continue;
        const int base = m * kBarLength;
        if (first < 0)
          if (CMeasureChunk* chunk = measure->GetFirstNoClefChunk(0))
            first = base + static_cast<int>(chunk->GetLogicalPos());
        CMeasureChunk* last = measure->GetLastChunk(0);
        // Each measure overwrites the end, so the last one present decides it; if that one has no
        // last chunk, the span ends at its start.
        end = base + (last != nullptr ? static_cast<int>(last->GetLogicalPos()) : 0);
      }
      if (first >= 0) {
        int from = first + shift;
        int to = end + shift;
        // The span is made relative to each bar in turn and cut to it. A span from 20000 to 40000
        // clears 20000 to 32768 in the first bar and 0 to 7232 in the second; then the end turns
        // negative and the loop stops.
        for (CMeasure* clear = into; clear != nullptr && to >= 0; clear = clear->GetNextMeasure()) {
          clear->RemoveAllFromRange(op, 0, std::max(from, 0), std::min(to, kBarLength), false, false);
          from -= kBarLength;
          to -= kBarLength;
        }
      }
    }
    // All measures of the row are pasted relative to the same starting measure: measure m gets
    // shift plus m times 32768.
    int offset = shift;
    for (int m = 0; m < copiedStaff->GetNumOfMeasures(); ++m, offset += kBarLength)
      if (CMeasure* measure = copiedStaff->GetMeasure(m)) measure->PasteCopyOfSelf(into, op, this, &m_data, offset);
    copiedStaff->PasteCopyOfSelfToStaff(intoStaff, op, this, &m_data, nullptr, intoStaff->FindMeasure(into), shift,
                                        true);
  }

  if (score != nullptr && targetGrid != nullptr)
    PostProcessTextStyles(score, targetGrid, op, stylesBefore, &used);
  m_data.m_pTextStylesMerged = nullptr;
  m_data.m_pTextStylesUsed = nullptr;
  op->FinishOperation();
}

// Neither opens nor finishes an operation and does not test op, so the caller must pass an
// operator with its operation already begun. The tables are lent to the caller's data only for the
// length of the call. Voices are not merged here.
void CClipboard::Paste(CStaff* target, CScoreOperator* op, ClipboardData* data, int measureIndex) {
  if (m_pPart == nullptr || target == nullptr || data == nullptr) return;
  CSystemManager* grid = target->GetSystemManager();
  CPart* targetPart = grid != nullptr ? grid->GetPart() : nullptr;
  CScore* score = targetPart != nullptr ? targetPart->GetScore() : nullptr;
  std::multimap<int, int> merged;
  std::multimap<int, int> used;
  data->m_pTextStylesMerged = &merged;
  data->m_pTextStylesUsed = &used;
  const int stylesBefore = score != nullptr ? score->GetTextStyles().GetSize() : 0;
  if (score != nullptr) m_pScore->MergeSelfTextStylesInto(score, op, &merged);
  clear();
  if (CStaff* first = m_pPart->GetSystemManager()->GetStaffRef(0))
    first->PasteCopyOfSelfToStaff(target, op, this, data, nullptr, measureIndex, 0, false);
  if (score != nullptr) PostProcessTextStyles(score, grid, op, stylesBefore, &used);
  data->m_pTextStylesMerged = nullptr;
  data->m_pTextStylesUsed = nullptr;
}
