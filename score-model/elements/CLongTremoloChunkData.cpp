/*
 * Joins two stems into a tremolo and takes its extent, voice, direction and visibility from them.
 * The link runs both ways, and the direct association methods keep both sides in step. Edits run
 * as recorded atoms when the operator keeps a history and call the atoms' direct forms otherwise.
 * Layout has two stages: CheckMeasures builds the pieces from the stems' measures, then
 * RecalculateSelf measures them and notes the stems' ends, which each piece reads when it draws.
 * Loading goes from identifiers to pointers, and then drops links that are not mutual.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CLongTremoloChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkChangeStaff.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"

namespace {

const int kStemList = 2;
// The fixed band of the hit rectangle.
const int kBandBottom = 0x800F00;
const int kBandTop = 0x801000;

using score_atom_steps::Execute;
using score_atom_steps::Records;

// Accepts null, so callers can test a missing stem and a stem without a measure in one step.
CMeasure* StemMeasureOf(const CStemChunk* stem) { return stem != nullptr ? stem->GetParentMeasure() : nullptr; }

}  // namespace

CLongTremoloChunkData::CLongTremoloChunkData(unsigned int id)
    : CLongChunkPiecedData(kType, id), m_pFirst(nullptr), m_pSecond(nullptr), m_nStrokes(1), m_nFirstEnd(0),
      m_nSecondEnd(0) {}

// Clears the stems' links back, which would otherwise point at a destroyed tremolo.
CLongTremoloChunkData::~CLongTremoloChunkData() {
  if (m_pSecond != nullptr) DeassociateDirect(m_pSecond);
  if (m_pFirst != nullptr) DeassociateDirect(m_pFirst);
}

CLongChunkPiece* CLongTremoloChunkData::MakePiece(unsigned int id) { return new CLongTremoloChunk(id, this); }

CLongTremoloChunkData* CLongTremoloChunkData::CreateTremolo(CScoreOperator* op, CStemChunk* first,
                                                            CStemChunk* second) {
  CMeasure* measure = StemMeasureOf(first);
  CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
  // A null first stem gives no measure and so no staff, which is why only the second is tested by
  // name. Whether both stems share a staff is not checked here but in CorrectStaffAttachment.
  if (staff == nullptr || second == nullptr) return nullptr;
  unsigned int id = 0;
  if (op != nullptr)
    id = op->GetNewID();
  else if (staff->GetIDGen() != nullptr)
    id = staff->GetIDGen()->GetNewID();
  if (Records(op))
    Execute(op, new COpLongChunkCreate(staff, kType, id, 0));
  else
    COpLongChunkCreate::DoIt(staff, kType, id, 0);
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(staff->FindLongChunkByID(id));
  if (tremolo == nullptr) return nullptr;
  // The order decides the sides: the first stem associated takes the first slot, the next one the
  // second.
  tremolo->AssociateStem(op, first);
  tremolo->AssociateStem(op, second);
  return tremolo;
}

// Copy marks, hiding, queries.

bool CLongTremoloChunkData::IsToCopy() const {
  return m_pFirst != nullptr && m_pSecond != nullptr && m_pFirst->IsToCopy() && m_pSecond->IsToCopy();
}

bool CLongTremoloChunkData::IsHidden() const {
  return m_pFirst == nullptr || m_pSecond == nullptr || m_pFirst->IsHidden() || m_pSecond->IsHidden();
}

void CLongTremoloChunkData::ReassociateMidi() {
  if (m_pFirst == nullptr || m_pSecond == nullptr) return;
  CStemChunk* stems[] = {m_pFirst, m_pSecond};
  // The stems are handed over as an array in playing order, first before second.
  ReassociateMidiStems(stems);
}

int CLongTremoloChunkData::GetVoice() const {
  if (m_pFirst != nullptr) return m_pFirst->GetVoice();
  return m_pSecond != nullptr ? m_pSecond->GetVoice() : -1;
}

bool CLongTremoloChunkData::IsInverted() const {
  if (m_pFirst != nullptr) return m_pFirst->IsInverted();
  return m_pSecond != nullptr && m_pSecond->IsInverted();
}

int CLongTremoloChunkData::GetProperty(LongChunkProperty key) const {
  return key == LONG_PROPERTY_TREMOLO_STROKES ? m_nStrokes : CLongChunkPiecedData::GetProperty(key);
}

void CLongTremoloChunkData::SetPropertyDirect(LongChunkProperty key, int value) {
  if (key == LONG_PROPERTY_TREMOLO_STROKES)
    SetNumDirect(value);
  else
    CLongChunkPiecedData::SetPropertyDirect(key, value);
}

// Stroke changes made through SetPropertyDirect also come here, so that the MIDI is recalculated
// with them. Load sets the field directly and skips that.
void CLongTremoloChunkData::SetNumDirect(int strokes) {
  m_nStrokes = strokes;
  RecalculateAllMidi();
}

// Loading and saving.

void CLongTremoloChunkData::PrepareLoadData() {
  CLongChunkData::PrepareLoadData();
  m_LoadIDs[kStemList].assign(2, 0);
}

bool CLongTremoloChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  // Reads in the order SaveContents writes: two identifiers of four bytes, then one byte of
  // strokes. The pointers stay null until ConnectSelfTo meets stems with these identifiers.
  m_LoadIDs[kStemList].assign(2, 0);
  m_LoadIDs[kStemList][0] = loader.GetValue(4);
  m_LoadIDs[kStemList][1] = loader.GetValue(4);
  m_nStrokes = static_cast<int>(loader.GetValue(1));
  return !loader.HasReadPastEnd();
}

void CLongTremoloChunkData::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr) return;
  // A stored 0 stands for a missing stem, so an object with identifier 0 must not match it. Stems
  // end here whether they match or not; other objects go on to the framework.
  if (object->GetType() == CStemChunk::kType && m_LoadIDs.size() > kStemList && m_LoadIDs[kStemList].size() == 2 &&
      object->GetID() != 0) {
    auto* stem = static_cast<CStemChunk*>(object);
    if (object->GetID() == m_LoadIDs[kStemList][0])
      m_pFirst = stem;
    else if (object->GetID() == m_LoadIDs[kStemList][1])
      m_pSecond = stem;
    return;
  }
  CLongChunkData::ConnectSelfTo(object);
}

// ConnectSelfTo sets only this side of each link and the stem sets its own, so the two can be
// compared only once loading has connected both.
void CLongTremoloChunkData::OnFinishLoading() {
  CLongChunkPiecedData::OnFinishLoading();
  // A stem that names another tremolo, or none, is not this one's (a
  // damaged file): it would not let go of this tremolo when destroyed, and
  // the tremolo would reach it afterwards.
  if (m_pFirst != nullptr && m_pFirst->GetLongTremolo() != this) m_pFirst = nullptr;
  if (m_pSecond != nullptr && m_pSecond->GetLongTremolo() != this) m_pSecond = nullptr;
}

void CLongTremoloChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(m_pFirst != nullptr ? m_pFirst->GetID() : 0, 4);
  saver.AddValue(m_pSecond != nullptr ? m_pSecond->GetID() : 0, 4);
  // Only the low byte is kept, so counts from 0 to 255 survive a save; 300 would come back as 300
  // - 256 = 44.
  saver.AddValue(static_cast<unsigned int>(m_nStrokes) & 0xFF, 1);
}

// Stems.

void CLongTremoloChunkData::AssociateDirect(CStemChunk* stem) {
  if (stem == nullptr) return;
  // The slot follows from what is free, not from the stem's position, so callers must associate
  // the earlier stem first. If only the second slot is taken, the next stem becomes the first.
  if (m_pFirst == nullptr)
    m_pFirst = stem;
  else
    m_pSecond = stem;
  stem->SetLongTremoloDirect(this);
}

void CLongTremoloChunkData::DeassociateDirect(CStemChunk* stem) {
  if (stem == nullptr) return;
  if (stem == m_pFirst)
    m_pFirst = nullptr;
  else if (stem == m_pSecond)
    m_pSecond = nullptr;
  else
    return;
  // The stem may already belong to another tremolo; its link is cleared only if it still points
  // here. A stem in neither slot is left untouched by the return above.
  if (stem->GetLongTremolo() == this) stem->SetLongTremoloDirect(nullptr);
}

// False tells the caller that the chunk is not a stem and nothing was linked.
bool CLongTremoloChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CStemChunk*>(chunk);
  if (stem == nullptr) return false;
  AssociateDirect(stem);
  return true;
}

bool CLongTremoloChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CStemChunk*>(chunk);
  if (stem == nullptr) return false;
  DeassociateDirect(stem);
  return true;
}

void CLongTremoloChunkData::AssociateStem(CScoreOperator* op, CStemChunk* stem) {
  if (Records(op))
    Execute(op, new COpLongChunkAssociate(this, stem));
  else
    COpLongChunkAssociate::DoIt(this, stem);
}

void CLongTremoloChunkData::DeassociateStem(CScoreOperator* op, CStemChunk* stem) {
  if (Records(op))
    Execute(op, new COpLongChunkDeassociate(this, stem));
  else
    COpLongChunkDeassociate::DoIt(this, stem);
}

// Pieces and layout.

void CLongTremoloChunkData::CheckMeasures() {
  // A stem can be present and yet lie in no measure; the old pieces go in that case too, since
  // they would have no range to cover.
  const bool both = IsUsefull() && StemMeasureOf(m_pFirst) != nullptr && StemMeasureOf(m_pSecond) != nullptr;
  if (!both) {
    DestroyPieces();
    return;
  }
  RebuildPiecesBetween(StemMeasureOf(m_pFirst), StemMeasureOf(m_pSecond));
}

void CLongTremoloChunkData::RecalculateSelf() {
  // Needs the pieces from CheckMeasures and both stems; otherwise the earlier length and ends stay
  // as they were.
  if (m_Pieces.empty() || !IsUsefull()) return;
  m_nTotalLength = LayOutPieces(m_Pieces, m_pFirst->GetCurrentPos(-1), m_pSecond->GetCurrentPos(-1));
  // Each end sits on its stem's free end: above an up-stem, below a
  // down-stem.
  m_nFirstEnd = m_pFirst->IsInverted() ? m_pFirst->GetDownEnd(true) : m_pFirst->GetUpEnd(true);
  // Each stem is asked for its own direction instead of using IsInverted, which reports the first
  // stem's, because the two may point opposite ways.
  m_nSecondEnd = m_pSecond->IsInverted() ? m_pSecond->GetDownEnd(true) : m_pSecond->GetUpEnd(true);
}

// Editing.

bool CLongTremoloChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (!Records(op)) {
    SetNumDirect(1);
    if (m_pSecond != nullptr) DeassociateDirect(m_pSecond);
    if (m_pFirst != nullptr) DeassociateDirect(m_pFirst);
    // Deletion comes last, so no member is used after it.
    return COpLongChunkDel::DoIt(this);
  }
  SetProperty(op, LONG_PROPERTY_TREMOLO_STROKES, 1);
  // The second stem goes first on purpose. Undo runs backwards, so it associates the first stem
  // again before the second, and each returns to its own slot.
  for (CStemChunk* stem : {m_pSecond, m_pFirst})
    if (stem != nullptr) Execute(op, new COpLongChunkDeassociate(this, stem));
  return Execute(op, new COpLongChunkDel(this));
}

void CLongTremoloChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                            int) {
  if (target == nullptr || op == nullptr) return;
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(target, kType, id, 0))) return;
  auto* copy = dynamic_cast<CLongTremoloChunkData*>(target->FindLongChunkByID(id));
  if (copy == nullptr) return;
  copy->SetProperty(op, LONG_PROPERTY_TREMOLO_STROKES, m_nStrokes);
  if (map == nullptr) return;
  // Stems are looked up by the identifiers of the originals, the first before the second so that
  // the sides are kept. A stem that was not pasted is skipped; the copy then lacks one, counts as
  // hidden and gets no pieces.
  for (CStemChunk* stem : {m_pFirst, m_pSecond}) {
    if (stem == nullptr) continue;
    if (auto* pasted = dynamic_cast<CStemChunk*>(map->find(stem->GetID()))) copy->AssociateStem(op, pasted);
  }
}

void CLongTremoloChunkData::CorrectStaffAttachment(CScoreOperator* op) {
  // With only one stem there is nothing to compare, and the tremolo stays where it is.
  if (!IsUsefull()) return;
  CMeasure* first = StemMeasureOf(m_pFirst);
  CMeasure* second = StemMeasureOf(m_pSecond);
  CStaff* staff = first != nullptr ? first->GetStaff() : nullptr;
  // A stem without a measure is treated like one on another staff, and the tremolo is removed.
  if (staff == nullptr || second == nullptr || second->GetStaff() != staff) {
    Remove(op, nullptr);
    return;
  }
  if (staff != GetStaff()) Execute(op, new COpLongChunkChangeStaff(this, staff));
}

// Pieces.

void CLongTremoloChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  auto* data = static_cast<CLongTremoloChunkData*>(m_pData);
  if (dc == nullptr || rect == nullptr || data == nullptr || !data->IsUsefull()) return;
  const CRect& r = rect->GetRect();
  dc->SetDefaultColor(flags, data->GetVoice(), 0);
  // Every piece passes the geometry of the whole tremolo and its own left and right as limits, so
  // the strokes run on across barlines. If 200 of a total length of 300 lie in earlier pieces and
  // this one starts at 50, the whole starts at 50 - 200 = -150. Ends at 1000 and 1600 give a rise
  // of 600 over the full 300, not over this piece.
  dc->DrawLongTremolo(data->GetNum(), data->GetTotalLength(), data->GetSecondEnd() - data->GetFirstEnd(),
                      r.left - GetLengthBefore(), r.left, r.right, data->GetFirstEnd(), data->IsInverted());
  dc->RestoreColor(1);
}

bool CLongTremoloChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (m_pData != nullptr) m_pData->Remove(op, rect);
  return true;
}

void CLongTremoloChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int, std::list<int>& rects,
                                                 unsigned long) {
  if (pool == nullptr) return;
  const int index = pool->GetNew();
  // Draw takes its limits from this rectangle, so left and right must be the piece's exact begin
  // and end: with x = 40, begin 10 and end 90 it spans 50 to 130. The height is the same wherever
  // the stems end.
  pool->GetAt(index)->Set(this, x + GetBeginX(), kBandBottom, x + GetEndX(), kBandTop, x + GetBeginX());
  rects.push_back(index);
}
