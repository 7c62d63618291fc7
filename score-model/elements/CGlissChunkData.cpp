/*
 * Ties a glissando line to its two notes and keeps the link on both sides: the first note points
 * back through its outgoing glissando, the second through its incoming one. Loading gathers two
 * note identifiers, ConnectSelfTo swaps them for notes as objects arrive, and OnFinishLoading
 * drops notes claimed by another glissando. CheckMeasures builds the pieces between the notes'
 * measures, RecalculateSelf lays them out, and each piece draws from the shared data. The order of
 * association matters, because AssociateDirect assigns the two roles by turn.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CGlissChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkChangeStaff.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"

namespace {

const int kNoteList = 2;
// Gaps between line and note as multiples of the line distance: at a distance of 10 they come to 3
// and 13 units.
const double kNearGap = 0.3;
const double kFarGap = 1.3;
// The fixed band of the hit rectangle.
const int kBandBottom = 0x801000;
const int kBandTop = 0x801100;

using score_atom_steps::Execute;

// Null covers a missing note as well as a note without a stem, so callers need one test for both.
CMeasure* MeasureOf(const CNoteChunk* note) {
  return note != nullptr && note->GetStem() != nullptr ? note->GetStem()->GetParentMeasure() : nullptr;
}

// A note's stored pitch as a pitchEx (one step below it, as the line is
// drawn to the note's lower half).
int LinePitchEx(const CNoteChunk* note) {
  return static_cast<int>((static_cast<long long>(note->GetPitch()) - 1) * PITCHEX_UNITS_PER_STEP);
}

}  // namespace

CGlissChunkData::CGlissChunkData(unsigned int id)
    : CLongChunkPiecedData(kType, id), m_pFirst(nullptr), m_pSecond(nullptr), m_dStartGap(0), m_dEndGap(0) {}

CGlissChunkData::~CGlissChunkData() {
  if (m_pSecond != nullptr) DeassociateDirect(m_pSecond);
  if (m_pFirst != nullptr) DeassociateDirect(m_pFirst);
}

// The piece gets this object as its data, which is what the static_cast in Draw relies on.
CLongChunkPiece* CGlissChunkData::MakePiece(unsigned int id) { return new CGlissChunk(id, this); }

// Copy marks.

bool CGlissChunkData::IsToCopy() const {
  return m_pFirst != nullptr && m_pSecond != nullptr && m_pFirst->IsToCopy() && m_pSecond->IsToCopy();
}

bool CGlissChunkData::SelectedToCopy() {
  m_bToCopy = 0;
  // Only the first note's selection starts a copy, and it marks the second note too. Selecting
  // just the second leaves m_bToCopy at 0.
  if (m_pFirst != nullptr && m_pFirst->IsSelected()) {
    m_pFirst->ToCopy(true);
    if (m_pSecond != nullptr) m_pSecond->ToCopy(true);
    m_bToCopy = 1;
  }
  return IsToCopy();
}

// Loading and saving.

void CGlissChunkData::PrepareLoadData() {
  CLongChunkData::PrepareLoadData();
  m_LoadIDs[kNoteList].assign(2, 0);
}

bool CGlissChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  m_LoadIDs[kNoteList].assign(2, 0);
  m_LoadIDs[kNoteList][0] = loader.GetValue(4);
  m_LoadIDs[kNoteList][1] = loader.GetValue(4);
  return !loader.HasReadPastEnd();
}

void CGlissChunkData::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr) return;
  // Zero stands for no note, both in the record and in the list made by PrepareLoadData, so an
  // object with identifier 0 must not match. A note that passes this test never reaches the base
  // call, even if it is neither end.
  if (object->GetType() == CNoteChunk::kType && m_LoadIDs.size() > kNoteList &&
      m_LoadIDs[kNoteList].size() == 2 && object->GetID() != 0) {
    auto* note = static_cast<CNoteChunk*>(object);
    if (object->GetID() == m_LoadIDs[kNoteList][0]) {
      m_pFirst = note;
      note->SetGlissOut(this);
    } else if (object->GetID() == m_LoadIDs[kNoteList][1]) {
      m_pSecond = note;
      note->SetGlissIn(this);
    }
    return;
  }
  CLongChunkData::ConnectSelfTo(object);
}

void CGlissChunkData::OnFinishLoading() {
  CLongChunkPiecedData::OnFinishLoading();
  // A note that another glissando took over (a damaged file names it twice)
  // is not this one's: held here, it would be reached after its removal.
  if (m_pFirst != nullptr && m_pFirst->GetGlissOut() != this) m_pFirst = nullptr;
  if (m_pSecond != nullptr && m_pSecond->GetGlissIn() != this) m_pSecond = nullptr;
}

void CGlissChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(m_pFirst != nullptr ? m_pFirst->GetID() : 0, 4);
  saver.AddValue(m_pSecond != nullptr ? m_pSecond->GetID() : 0, 4);
}

// Notes.

void CGlissChunkData::ReassociateMidi() {
  std::vector<CNoteBaseChunk*> notes;
  for (CNoteChunk* note : {m_pFirst, m_pSecond})
    if (note != nullptr) notes.push_back(note);
  ReassociateMidiNotes(notes);
}

void CGlissChunkData::AssociateDirect(CNoteChunk* note) {
  if (note == nullptr) return;
  // The role follows from the state, not from an argument: with no first note the given one
  // becomes the first, otherwise the second. Callers must therefore associate the start before the
  // end.
  if (m_pFirst == nullptr) {
    m_pFirst = note;
    note->SetGlissOut(this);
  } else {
    m_pSecond = note;
    note->SetGlissIn(this);
  }
}

void CGlissChunkData::DeassociateDirect(CNoteChunk* note) {
  if (note == nullptr) return;
  if (note == m_pFirst) {
    m_pFirst = nullptr;
    note->SetGlissOut(nullptr);
  } else if (note == m_pSecond) {
    m_pSecond = nullptr;
    note->SetGlissIn(nullptr);
  }
}

bool CGlissChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  if (note == nullptr) return false;
  AssociateDirect(note);
  return true;
}

bool CGlissChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  if (note == nullptr) return false;
  DeassociateDirect(note);
  // True for a note, even when it is neither end and nothing changed.
  return true;
}

// Pieces.

void CGlissChunkData::CheckMeasures() {
  // Pieces only between two notes that both stand in a measure: a note
  // without a stem (a damaged file) has no place to lay the line out to.
  const bool both = IsUsefull() && MeasureOf(m_pFirst) != nullptr && MeasureOf(m_pSecond) != nullptr;
  RebuildPiecesBetween(both ? MeasureOf(m_pFirst) : nullptr, both ? MeasureOf(m_pSecond) : nullptr);
  // Has to follow the rebuild, as RecalculateSelf returns at once while there are no pieces.
  RecalculateSelf();
}

void CGlissChunkData::RecalculateSelf() {
  if (m_Pieces.empty() || !IsUsefull()) return;
  m_nTotalLength = LayOutPieces(m_Pieces, m_pFirst->GetStem()->GetCurrentPos(-1),
                                m_pSecond->GetStem()->GetCurrentPos(-1));
  RecalculateDistances();
}

void CGlissChunkData::RecalculateDistances() {
  // The wide gap goes to a note on the side of its stem that faces the line: right of it at the
  // start, left of it at the end.
  if (m_pFirst != nullptr) m_dStartGap = m_pFirst->IsLeftOfStem() ? kNearGap : kFarGap;
  if (m_pSecond != nullptr) m_dEndGap = m_pSecond->IsLeftOfStem() ? kFarGap : kNearGap;
}

// Editing.

bool CGlissChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) {
    if (m_pSecond != nullptr) DeassociateDirect(m_pSecond);
    if (m_pFirst != nullptr) DeassociateDirect(m_pFirst);
    return COpLongChunkDel::DoIt(this);
  }
  op->BeginOperation(IDS_UNDO_DELETE_GLISSANDO);
  // Second before first: undone in reverse, the first note is associated again before the second,
  // and AssociateDirect gives both their old roles.
  for (CNoteChunk* note : {m_pSecond, m_pFirst})
    if (note != nullptr) Execute(op, new COpLongChunkDeassociate(this, note));
  const bool removed = Execute(op, new COpLongChunkDel(this));
  op->FinishOperation();
  return removed;
}

void CGlissChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int) {
  if (target == nullptr || op == nullptr || map == nullptr || m_pFirst == nullptr || m_pSecond == nullptr) return;
  // Both pasted notes are found before anything is made: a glissando whose
  // notes were not pasted with it is not pasted either.
  auto* first = dynamic_cast<CNoteChunk*>(map->find(m_pFirst->GetID()));
  auto* second = dynamic_cast<CNoteChunk*>(map->find(m_pSecond->GetID()));
  if (first == nullptr || second == nullptr) return;
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(target, kType, id, 0))) return;
  CLongChunkData* copy = target->FindLongChunkByID(id);
  if (copy == nullptr) return;
  // First, then second, since AssociateDirect fills the roles in that order.
  Execute(op, new COpLongChunkAssociate(copy, first));
  Execute(op, new COpLongChunkAssociate(copy, second));
}

void CGlissChunkData::CorrectStaffAttachment(CScoreOperator* op) {
  if (!IsUsefull()) return;
  CMeasure* first = MeasureOf(m_pFirst);
  CMeasure* second = MeasureOf(m_pSecond);
  CStaff* staff = first != nullptr ? first->GetStaff() : nullptr;
  // If both notes moved to another staff, the glissando follows them below; if only one did, the
  // line would join two staves and is deleted.
  if (staff == nullptr || second == nullptr || second->GetStaff() != staff) {
    Remove(op, nullptr);
    return;
  }
  if (staff != GetStaff()) Execute(op, new COpLongChunkChangeStaff(this, staff));
}

// Pieces.

void CGlissChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long, bool) {
  auto* data = static_cast<CGlissChunkData*>(m_pData);
  if (dc == nullptr || rect == nullptr || data == nullptr || !data->IsUsefull()) return;
  const CRect& r = rect->GetRect();
  const int d = rect->GetLineDistance();
  // Both ends belong to the whole line, so they lie beyond this piece when the line goes on in
  // others. With r.left 200, a length before of 50, a line distance of 10 and a gap of 1.3, x1 is
  // 200 - 50 + 13 = 163.
  const int x1 = r.left - GetLengthBefore() + static_cast<int>(d * data->GetStartGap());
  const int x2 = r.right + GetLengthAfter() - static_cast<int>(d * data->GetEndGap());
  dc->DrawGlissando(x1, LinePitchEx(data->GetFirstNote()), x2, LinePitchEx(data->GetSecondNote()), r.left, r.right);
}

void CGlissChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                           unsigned long) {
  // The band is the same whatever the pitches of the two notes, so the rectangle does not follow
  // the slope of the line.
  AddRect(pool, x, unit, rects, kBandBottom, kBandTop);
}
