/*
 * Models a pedal line bounded by a sorted list of steps instead of two markers: the first and last
 * step give its range, and those between mark changes along it. A check sorts the steps, rebuilds
 * the pieces from the first step's measure to the last one's, lays them out and then gives each
 * piece the steps of its own measure for drawing and edit points. The pedal and its steps point at
 * each other, so both sides must change together. Loading reads only step identifiers, and the
 * links are made later as the objects are connected.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CLongPedalChunkData.h"

#include <algorithm>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CMeasureChunkSorterByMeasureAndPosition.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"

namespace {

// The load list that holds the step identifiers: filled by Load and consulted by ConnectSelfTo.
const int kStepList = 2;
const int kPedalMeasureEnd = 32768;
// The two commands a piece can report; GetMainCommand picks one by the pedal's subtype.
const unsigned int kNotchedCommand = 16534;
const unsigned int kLineCommand = 16535;

using score_atom_steps::Execute;

}  // namespace

CLongPedalChunkData::CLongPedalChunkData(unsigned int id, LongChunkSubType subtype)
    : CLongChunkPiecedData(kType, id), m_nSubType(subtype), m_nBasePitchEx(kDefaultPitchEx),
      m_nHeight(kDefaultHeight) {}

CLongPedalChunkData::~CLongPedalChunkData() {
  // Done here while the object is still a pedal; the base destructor's own call then finds no
  // pieces.
  DestroyPieces();
  // The steps are moved to a local list and their back pointers cleared before they go, because a
  // marker's destructor would otherwise call RemoveEnd on this pedal while the loop runs.
  const std::list<CLongPedalStepChunk*> steps = m_Steps;
  m_Steps.clear();
  for (CLongPedalStepChunk* step : steps) {
    step->SetLongChunkDataDirect(nullptr);
    if (step->GetMeasure() != nullptr)
      step->RemoveSelfFromMeasure(step->GetMeasure(), true, nullptr);
    else
      delete step;
  }
}

CLongPedalChunkData* CLongPedalChunkData::CreateLongPedal(CScoreOperator* op, LongChunkSubType subtype, CMeasure* m1,
                                                          int pos1, CMeasure* m2, int pos2) {
  if (op == nullptr || m1 == nullptr || m2 == nullptr || m1->GetStaff() == nullptr) return nullptr;
  CStaff* staff = m1->GetStaff();
  const unsigned int id = op->GetNewID();
  // The pedal must exist on the staff before its two bounding steps, since each step is created
  // for a given pedal.
  if (!Execute(op, new COpLongChunkCreate(staff, kType, id, subtype))) return nullptr;
  auto* pedal = static_cast<CLongPedalChunkData*>(staff->FindLongChunkByID(id));
  if (pedal == nullptr) return nullptr;
  CLongPedalStepChunk::Create(op, m1, pos1, pedal);
  CLongPedalStepChunk::Create(op, m2, pos2, pedal);
  return pedal;
}

CLongChunkPiece* CLongPedalChunkData::MakePiece(unsigned int id) { return new CLongPedalChunk(id, this); }

bool CLongPedalChunkData::SelectedToCopy() {
  // The mark is worked out afresh from the selection. A selected pedal marks all its steps as
  // well, as they carry its positions.
  m_bToCopy = 0;
  if (IsSelected()) {
    for (CLongPedalStepChunk* step : m_Steps) step->ToCopy(true);
    m_bToCopy = 1;
  }
  return IsToCopy();
}

// Loading and saving.

bool CLongPedalChunkData::Load(CQVFLoader& loader) {
  // The reading order and widths must match SaveContents exactly: base fields, subtype, pitch,
  // height, step count, step identifiers.
  CLongChunkData::Load(loader);
  m_nSubType = static_cast<int>(loader.GetValue(2));
  // Saved as unsigned in four bytes, so a negative pitch survives the round trip through the cast
  // back to int.
  m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  m_nHeight = static_cast<int>(loader.GetValue(4));
  const unsigned int count = loader.GetValue(2);
  m_LoadIDs[kStepList].clear();
  // The end test stops a cut-off record from looping through a large count; the method then
  // returns false.
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i) m_LoadIDs[kStepList].push_back(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CLongPedalChunkData::ConnectSelfTo(CScoreObject* object) {
  // Only a step whose identifier was read into the list is taken, and only once even if it is
  // offered twice. The order is not settled here; CheckMeasures sorts before it uses the first and
  // last step.
  if (object != nullptr && object->GetType() == CLongPedalStepChunk::kType && IsOnList(kStepList, object->GetID())) {
    auto* step = static_cast<CLongPedalStepChunk*>(object);
    if (std::find(m_Steps.begin(), m_Steps.end(), step) == m_Steps.end()) {
      m_Steps.push_back(step);
      step->SetLongChunkDataDirect(this);
    }
    return;
  }
  CLongChunkData::ConnectSelfTo(object);
}

void CLongPedalChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nSubType), 2);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
  saver.AddValue(static_cast<unsigned int>(m_nHeight), 4);
  // The flag goes to the base part only; the identifiers of all steps are written whether they are
  // marked or not.
  saver.AddValue(static_cast<unsigned int>(m_Steps.size()), 2);
  for (CLongPedalStepChunk* step : m_Steps) saver.AddValue(step->GetID(), 4);
}

// Steps.

void CLongPedalChunkData::Associate(CScoreOperator* op, CLongPedalStepChunk* step) {
  Execute(op, new COpLongChunkAssociate(this, step));
}

void CLongPedalChunkData::Deassociate(CScoreOperator* op, CLongPedalStepChunk* step) {
  Execute(op, new COpLongChunkDeassociate(this, step));
}

void CLongPedalChunkData::AssociateDirect(CLongPedalStepChunk* step) {
  if (step == nullptr) return;
  // Associating a step a second time adds no second entry, but still sorts the list and sets the
  // back pointer again.
  if (std::find(m_Steps.begin(), m_Steps.end(), step) == m_Steps.end()) m_Steps.push_back(step);
  SortSteps();
  step->SetPedal(this);
}

void CLongPedalChunkData::DeassociateDirect(CLongPedalStepChunk* step) {
  if (step == nullptr) return;
  step->SetPedal(nullptr);
  m_Steps.remove(step);
}

// Accepts any chunk and lets the cast decide: something other than a step, or null, gives false
// and leaves the pedal unchanged.
bool CLongPedalChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* step = dynamic_cast<CLongPedalStepChunk*>(chunk);
  if (step == nullptr) return false;
  AssociateDirect(step);
  return true;
}

bool CLongPedalChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* step = dynamic_cast<CLongPedalStepChunk*>(chunk);
  if (step == nullptr) return false;
  DeassociateDirect(step);
  return true;
}

void CLongPedalChunkData::RemoveEnd(CLongChunkEnd* end) {
  m_Steps.remove(static_cast<CLongPedalStepChunk*>(end));
  // The back pointer is cleared only if it still names this pedal, so a step that has since gone
  // to another pedal keeps its link.
  if (end != nullptr && end->GetLongChunkData() == this) end->SetLongChunkDataDirect(nullptr);
}

// Callers rely on the first and last entries being the outer steps, so a step that was moved needs
// this before the range is read.
void CLongPedalChunkData::SortSteps() { m_Steps.sort(CMeasureChunkSorterByMeasureAndPosition()); }

// Pieces.

void CLongPedalChunkData::CheckMeasures() {
  SortSteps();
  // Without steps, or with a first step outside any measure, the rebuild gets a null range instead
  // of measures.
  const bool any = !m_Steps.empty() && m_Steps.front()->GetMeasure() != nullptr;
  RebuildPiecesBetween(any ? m_Steps.front()->GetMeasure() : nullptr, any ? m_Steps.back()->GetMeasure() : nullptr);
  RecalculateSelf();
}

void CLongPedalChunkData::RecalculateSelf() {
  // Leaves the total length as it was when there is nothing to lay out.
  if (m_Pieces.empty() || m_Steps.empty()) return;
  SortSteps();
  m_nTotalLength = LayOutPieces(m_Pieces, m_Steps.front()->GetCurrentPos(), m_Steps.back()->GetCurrentPos());
  ReassociateSteps();
}

// The pieces' step lists are emptied and refilled in sorted order. With pieces in measures 3, 4
// and 5 and steps in 3, 3 and 5, they receive two, none and one. A step in a measure without a
// piece is listed nowhere.
void CLongPedalChunkData::ReassociateSteps() {
  SortSteps();
  for (CLongChunk* piece : m_Pieces) static_cast<CLongPedalChunk*>(piece)->GetSteps().clear();
  for (CLongPedalStepChunk* step : m_Steps)
    for (CLongChunk* piece : m_Pieces)
      if (piece->GetMeasure() == step->GetMeasure()) static_cast<CLongPedalChunk*>(piece)->GetSteps().push_back(step);
}

// Editing.

bool CLongPedalChunkData::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op == nullptr) return COpLongChunkDel::DoIt(this);
  op->BeginOperation(IDS_UNDO_DELETE_LONG_PEDAL);
  // When the operator records, the present pitch and height are set once more, so that these
  // values stand on the record ahead of the deletion.
  if (CScoreAtomOperation::Records(op)) {
    SetBasePitchExOp(op, m_nBasePitchEx);
    SetProperty(op, LONG_PROPERTY_HEIGHT, m_nHeight);
  }
  // The front is fetched anew on each turn because removing a step changes the list. The pedal
  // itself goes only once the list is empty.
  while (!m_Steps.empty()) {
    CLongPedalStepChunk* step = m_Steps.front();
    const size_t before = m_Steps.size();
    step->Remove(op, rect);
    // A step that could not leave would hold the loop.
    if (m_Steps.size() == before) DeassociateDirect(step);
  }
  const bool removed = Execute(op, new COpLongChunkDel(this));
  op->FinishOperation();
  return removed;
}

// Copies pitch and height only; the steps are the caller's concern.
void CLongPedalChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  if (source == nullptr) return;
  SetBasePitchExOp(op, source->GetBasePitchEx());
  SetProperty(op, LONG_PROPERTY_HEIGHT, source->GetHeight());
}

void CLongPedalChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                          int offset) {
  if (target == nullptr || op == nullptr) return;
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(target, kType, id, 0))) return;
  auto* copy = static_cast<CLongPedalChunkData*>(target->FindLongChunkByID(id));
  if (copy == nullptr) return;
  copy->CopyParametersFrom(op, this);
  if (map == nullptr) return;
  // Each step is placed on its own: one whose measure cannot be found is left out and the others
  // are still created, unlike the marker paste, which gives up as a whole.
  const std::list<CLongPedalStepChunk*> steps = m_Steps;
  for (CLongPedalStepChunk* step : steps) {
    const CMeasure* source = step->GetMeasure();
    if (source == nullptr) continue;
    int pos = offset + step->GetLogicalPos();
    CMeasure* measure = map->findMeasure(static_cast<int>(source->GetID()), step->GetLogicalPos());
    // A step at 30000 with offset 8000 gives 38000 and lands at 5232 in the following measure;
    // exactly 32768 stays where it is.
    while (measure != nullptr && pos > kPedalMeasureEnd) {
      pos -= kPedalMeasureEnd;
      measure = measure->GetNextMeasure();
    }
    if (measure != nullptr) CLongPedalStepChunk::Create(op, measure, pos, copy);
  }
}

// Pieces.

void CLongPedalChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  auto* data = static_cast<CLongPedalChunkData*>(m_pData);
  if (dc == nullptr || rect == nullptr || data == nullptr) return;
  const CRect& r = rect->GetRect();
  // The line may reach beyond the rectangle on both sides, so the drawing calls get the outer ends
  // as well as the rectangle's own edges.
  const int start = r.left - GetLengthBefore();
  const int end = r.right + GetLengthAfter();
  const int base = data->GetBasePitchEx();
  const int top = base + data->GetHeight();
  DrawColoured(dc, flags, -1, [&] {
    if (data->GetSubType() == LONG_SUBTYPE_PEDAL_1) {
      dc->DrawLongPedalN(start, r.left, r.right, end, base, top);
      return;
    }
    std::vector<int> changes;
    // The outer steps are the ends of the line, so only inner ones count as changes. Their places
    // are relative to the piece's begin: a step at screen 260 in a piece beginning at 200 gives
    // 60.
    for (CLongPedalStepChunk* step : m_Steps)
      if (!step->IsFirst() && !step->IsLast() && GetMeasure() != nullptr)
        changes.push_back(GetMeasure()->LogicalToScreen(step->GetLogicalPos()) - GetBeginX());
    dc->DrawLongPedalMultiV(start, r.left, r.right, end, base, top, changes);
  });
}

// A piece without data reports the notched command, as does every subtype other than the first.
unsigned int CLongPedalChunk::GetMainCommand(CStaffRect*) {
  return m_pData != nullptr && m_pData->GetSubType() == LONG_SUBTYPE_PEDAL_1 ? kLineCommand : kNotchedCommand;
}

// The tests run in order and the first match decides. The notched command with bit 0x10 returns at
// once by subtype, so bit 0x100 is no longer looked at in that case. The last line needs both of
// its bits and command 0.
bool CLongPedalChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == kNotchedCommand || command == kLineCommand)) return true;
  if ((operation & 0x10) && command == kNotchedCommand)
    return m_pData != nullptr && m_pData->GetSubType() == LONG_SUBTYPE_PEDAL_2;
  if (operation & 0x100) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CLongPedalChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                               std::list<int>& rects, unsigned long) {
  if (m_pData == nullptr) return;
  // Uses the same pitch and height as Draw, so the clickable area matches the drawn line.
  AddRect(pool, x, unit, rects, m_pData->GetBasePitchEx(), m_pData->GetBasePitchEx() + m_pData->GetHeight());
}

void CLongPedalChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                            CStaffRect* rect) {
  // Offers the edit points of the steps in this piece's measure only, as last handed out by
  // ReassociateSteps.
  for (CLongPedalStepChunk* step : m_Steps) step->CreateEditShapePoints(pool, points, rect);
}
