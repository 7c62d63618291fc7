/*
 * Joins two notes with an arc, keeps the links on both sides consistent, and cuts the arc into one
 * piece per measure stretch for layout and drawing. Slot 0 holds the note the tie leaves and slot
 * 1 the note it enters; each note points back through its tie-out or tie-in. Loading stores
 * identifiers first, and ConnectSelfTo turns them into note pointers as objects are offered.
 * Layout rebuilds the pieces between the notes' measures, measures the total length and then
 * derives the control points. When drawn, a piece works out the arc over its whole staff line from
 * the widths of its neighbours and passes its own range to the drawing call.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTieChunkData.h"

#include <algorithm>
#include <cmath>
#include <set>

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
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CStaff.h"

namespace {

// Insets of an end, in line distances: beside a head left of its stem, and
// beside one right of it.
const double kInsetNear = 0.2;
// At a line distance of 10 the near inset is 2 units and this one 12.
const double kInsetFar = 1.2;

using score_atom_steps::Records;

using score_atom_steps::Execute;

// A note reaches its measure through its stem, so a note without a stem counts as having no
// measure and yields null.
CMeasure* TieNoteMeasureOf(const CNoteChunk* note) {
  return note != nullptr && note->GetStem() != nullptr ? note->GetStem()->GetParentMeasure() : nullptr;
}

}  // namespace

CTieChunkData::CTieChunkData(unsigned int id)
    : CArcChunkData(kType, id), m_pNotes{nullptr, nullptr}, m_bBelow(true), m_dLeftInset(kInsetNear),
      m_dRightInset(kInsetFar) {}

// The notes hold pointers back to this tie, which would dangle if they were not cleared here.
CTieChunkData::~CTieChunkData() {
  if (m_pNotes[1] != nullptr) DeassociateDirect(m_pNotes[1]);
  if (m_pNotes[0] != nullptr) DeassociateDirect(m_pNotes[0]);
}

// Drops the note pointers without touching the notes, so that the destructor then finds nothing to
// detach. This suits a disposal in which the notes may already be gone.
void CTieChunkData::ReleaseForDisposal() {
  m_pNotes[0] = m_pNotes[1] = nullptr;
  CArcChunkData::ReleaseForDisposal();
}

CLongChunkPiece* CTieChunkData::MakePiece(unsigned int id) { return new CTieChunk(id, this); }

// Notes.

bool CTieChunkData::AssociateDirect(CNoteChunk* note) { return AssociateDirect(m_pNotes[0] == nullptr ? 0 : 1, note); }

// The one-argument overload fills slot 0 while it is empty and slot 1 after that, so the order in
// which notes are associated decides which one starts the tie.
bool CTieChunkData::AssociateDirect(int index, CNoteChunk* note) {
  if (note == nullptr || index < 0 || index > 1) return false;
  // The note must accept the link before the slot is filled; a refusal leaves the slot as it was.
  if (!(index == 0 ? note->SetTieOut(this) : note->SetTieIn(this))) return false;
  m_pNotes[index] = note;
  return true;
}

void CTieChunkData::DeassociateDirect(CNoteChunk* note) {
  if (note == nullptr) return;
  if (note == m_pNotes[0]) {
    m_pNotes[0] = nullptr;
    // The note may have been given another tie in the meantime, so its link is cleared only if it
    // still points here.
    if (note->GetTieOut() == this) note->SetTieOut(nullptr);
  } else if (note == m_pNotes[1]) {
    m_pNotes[1] = nullptr;
    if (note->GetTieIn() == this) note->SetTieIn(nullptr);
  }
}

void CTieChunkData::SetNoteID(bool first, unsigned int id) {
  // Preparing the lists resets both identifiers to 0, so it is done only when they are absent;
  // otherwise setting the second would wipe the first.
  if (m_LoadIDs.size() <= kNoteList || m_LoadIDs[kNoteList].size() < 2) PrepareLoadData();
  m_LoadIDs[kNoteList][first ? 0 : 1] = id;
}

// Follows the chain of ties from note to note: a negative direction looks back, a positive one
// forward, and 0 both ways. With ties A-B, B-C and C-D, asking B-C with direction 1 finds D but
// not A. The tie's own two notes match in any direction.
bool CTieChunkData::IsOnTie(const CNoteChunk* note, int direction) const {
  std::set<const CTieChunkData*> asked;
  const CTieChunkData* tie = this;
  if (note == m_pNotes[0] || note == m_pNotes[1]) return true;
  if (direction <= 0) {
    // The set of visited ties ends the walk if the links ever form a ring.
    for (tie = this; tie != nullptr && asked.insert(tie).second;) {
      if (note == tie->m_pNotes[0] || note == tie->m_pNotes[1]) return true;
      tie = tie->m_pNotes[0] != nullptr ? tie->m_pNotes[0]->GetTieIn() : nullptr;
    }
  }
  if (direction >= 0) {
    // The backward walk has already put this tie into the set; without clearing it the forward
    // walk would stop before its first step.
    asked.clear();
    for (tie = this; tie != nullptr && asked.insert(tie).second;) {
      if (note == tie->m_pNotes[0] || note == tie->m_pNotes[1]) return true;
      tie = tie->m_pNotes[1] != nullptr ? tie->m_pNotes[1]->GetTieOut() : nullptr;
    }
  }
  return false;
}

// Stricter than RemoveSelfIfInvalid: the pitches must also agree here, while that method looks
// only for a missing end.
bool CTieChunkData::IsValid() const {
  return m_pNotes[0] != nullptr && m_pNotes[1] != nullptr && m_pNotes[0]->GetPitch() == m_pNotes[1]->GetPitch();
}

// A tie with a missing end counts as hidden, as does one with either note hidden.
bool CTieChunkData::IsHidden() const {
  return m_pNotes[0] == nullptr || m_pNotes[1] == nullptr || m_pNotes[0]->IsHidden() || m_pNotes[1]->IsHidden();
}

int CTieChunkData::GetVoice() const { return m_pNotes[0] != nullptr ? m_pNotes[0]->GetVoice() : -1; }

bool CTieChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  return note != nullptr && AssociateDirect(note);
}

bool CTieChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* note = dynamic_cast<CNoteChunk*>(chunk);
  if (note == nullptr) return false;
  DeassociateDirect(note);
  return true;
}

// Copy marks.

bool CTieChunkData::IsToCopy() const {
  return m_pNotes[0] != nullptr && m_pNotes[1] != nullptr && m_pNotes[0]->IsToCopy() && m_pNotes[1]->IsToCopy();
}

bool CTieChunkData::SelectedToCopy() {
  m_bToCopy = 0;
  if (m_pNotes[0] != nullptr && m_pNotes[1] != nullptr && m_pNotes[0]->IsSelected() && m_pNotes[1]->IsSelected()) {
    m_pNotes[0]->ToCopy(true);
    m_pNotes[1]->ToCopy(true);
    m_bToCopy = 1;
  }
  // The answer comes from the notes' copy marks, not from m_bToCopy, so it is also true when both
  // notes were marked earlier without being selected now.
  return IsToCopy();
}

// Record.

void CTieChunkData::PrepareLoadData() {
  CLongChunkData::PrepareLoadData();
  // The base call has to come first, since it must provide the list that is indexed here; 0 stands
  // for an end not set.
  m_LoadIDs[kNoteList].assign(2, 0);
}

bool CTieChunkData::Load(CQVFLoader& loader) {
  CArcChunkData::Load(loader);
  // Only identifiers are kept at this point, because the notes need not exist yet; ConnectSelfTo
  // links them later.
  m_LoadIDs[kNoteList][0] = loader.GetValue(4);
  m_LoadIDs[kNoteList][1] = loader.GetValue(4);
  m_bBelow = loader.GetValue(1) != 0;
  return !loader.HasReadPastEnd();
}

void CTieChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CArcChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(m_pNotes[0] != nullptr ? m_pNotes[0]->GetID() : 0, 4);
  saver.AddValue(m_pNotes[1] != nullptr ? m_pNotes[1]->GetID() : 0, 4);
  saver.AddValue(m_bBelow ? 1 : 0, 1);
}

void CTieChunkData::ConnectSelfTo(CScoreObject* object) {
  CLongChunkData::ConnectSelfTo(object);
  // The type test is what makes the static_cast below valid, and the size tests cover a tie that
  // was not prepared for loading.
  if (object == nullptr || object->GetType() != CNoteChunk::kType || m_LoadIDs.size() <= kNoteList ||
      m_LoadIDs[kNoteList].size() < 2)
    return;
  auto* note = static_cast<CNoteChunk*>(object);
  for (int i = 0; i < 2; ++i)
    if (object->GetID() == m_LoadIDs[kNoteList][i] && m_pNotes[i] != note) AssociateDirect(i, note);
}

bool CTieChunkData::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  if (m_pNotes[0] != nullptr && m_pNotes[1] != nullptr) return false;
  // The identifier and type are noted before the removal, while the object can still be asked for
  // them.
  if (removed != nullptr) removed->Add(GetID(), GetType());
  CLongChunkData::Remove(static_cast<CScoreObjectList*>(nullptr));
  return true;
}

int CTieChunkData::GetProperty(LongChunkProperty key) const {
  return key == TIE_PROPERTY_BELOW ? (m_bBelow ? 1 : 0) : CArcChunkData::GetProperty(key);
}

void CTieChunkData::SetPropertyDirect(LongChunkProperty key, int value) {
  if (key == TIE_PROPERTY_BELOW) {
    m_bBelow = value != 0;  // the shape follows at the next layout
  } else {
    CArcChunkData::SetPropertyDirect(key, value);
  }
}

// Pieces and shape.

void CTieChunkData::CheckMeasures() {
  // Shape follows pieces: the recalculation is skipped when an end has no measure.
  // CheckMeasuresBeforeLayOut stops after the rebuild and leaves the shape to the layout.
  if (RebuildPiecesBetweenNotes()) RecalculateSelf();
}

void CTieChunkData::CheckMeasuresBeforeLayOut() { RebuildPiecesBetweenNotes(); }

bool CTieChunkData::RebuildPiecesBetweenNotes() {
  CMeasure* first = TieNoteMeasureOf(m_pNotes[0]);
  CMeasure* last = TieNoteMeasureOf(m_pNotes[1]);
  if (first == nullptr || last == nullptr) {
    // Old pieces are destroyed when either end has no measure, so that none is left lying in a
    // measure the tie no longer spans.
    DestroyPieces();
    return false;
  }
  RebuildPiecesBetween(first, last);
  return true;
}

void CTieChunkData::RecalculateSelf() {
  if (m_pNotes[0] == nullptr || m_pNotes[1] == nullptr || m_pNotes[0]->GetStem() == nullptr ||
      m_pNotes[1]->GetStem() == nullptr)
    return;
  // Without pieces the previous total length is kept. The length must be up to date before
  // RecalculateControllPoints, which derives the arc's height and its thirds from it.
  if (!m_Pieces.empty())
    m_nTotalLength = LayOutPieces(m_Pieces, m_pNotes[0]->GetStem()->GetCurrentPos(-1),
                                  m_pNotes[1]->GetStem()->GetCurrentPos(-1));
  m_Points[3].x = m_nTotalLength;
  RecalculateControllPoints();
}

// Longer ties bulge more, in steps. With unit 10, a length of 9 gives 48, 10 to 39 gives 128, 40
// to 80 gives 256, 81 to 160 gives 512, and anything longer 768.
int CTieChunkData::HeightFor(int unit, int length) {
  if (length < unit) return 48;
  if (length < 4 * unit) return 128;
  if (length <= 8 * unit) return 256;
  if (length <= 16 * unit) return 512;
  return 768;
}

int CTieChunkData::CalculateDeltaY(int lineDistance, int length) { return HeightFor(lineDistance, length); }

void CTieChunkData::RecalculateControllPoints() {
  if (m_pNotes[0] == nullptr || m_pNotes[1] == nullptr) return;
  // The two ends mirror each other: a head left of its stem takes the near inset at the tie's
  // start but the far one at its end.
  m_dLeftInset = m_pNotes[0]->IsLeftOfStem() ? kInsetNear : kInsetFar;
  m_dRightInset = m_pNotes[1]->IsLeftOfStem() ? kInsetFar : kInsetNear;
  const CMeasure* a = TieNoteMeasureOf(m_pNotes[0]);
  const CMeasure* b = TieNoteMeasureOf(m_pNotes[1]);
  // The mean of both measures' line distances is used, as the two may differ; a missing measure
  // adds 0 to the sum.
  const int unit = ((a != nullptr ? a->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) : 0) +
                    (b != nullptr ? b->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) : 0)) /
                   2;
  const int length = m_nTotalLength;
  int h = HeightFor(unit, length);
  if (m_bBelow) h = -h;
  // Here y is an offset from the end points, not a position, and readers add it to the y of point
  // 0 or 3. Length 90 at unit 10 gives x 30 and y 512, negated for a tie below.
  m_Points[1] = CPoint(length / 3, h);
  m_Points[2] = CPoint(length / 3, h);
  // Places the end one pitch step and 32 more away from the note: pitch 10 gives 9 * 256 - 32 =
  // 2272 below, or 11 * 256 + 32 = 2848 above.
  auto end = [&](const CNoteChunk* note) {
    return m_bBelow ? (note->GetPitch() - 1) * 256 - 32 : (note->GetPitch() + 1) * 256 + 32;
  };
  m_Points[0].y = end(m_pNotes[0]);
  m_Points[3].y = end(m_pNotes[1]);
}

// Stores in spare 0 the summed width of the pieces before it on the same staff line. Pieces 100,
// 50 and 80 wide get 0, 100 and 150. One call fills every piece on that line that has a rectangle.
void CTieChunkData::CalculatePrevLengthInStaff(CTieChunk* piece) {
  const CStaffRect* own = piece != nullptr ? piece->GetSingleStaffRect() : nullptr;
  if (own == nullptr) return;
  int sum = 0;
  for (CLongChunk* p : m_Pieces) {
    CStaffRect* r = p->GetSingleStaffRect();
    if (r == nullptr || r->GetStaff() != own->GetStaff()) continue;
    r->SetSpare(0, sum);
    sum += r->GetRect().Width();
  }
}

void CTieChunkData::CalculateNextLengthInStaff(CTieChunk* piece) {
  const CStaffRect* own = piece != nullptr ? piece->GetSingleStaffRect() : nullptr;
  if (own == nullptr) return;
  int sum = 0;
  // Walking from the end gives the width still to come: the same pieces of 100, 50 and 80 get 130,
  // 80 and 0 in spare 1.
  for (auto it = m_Pieces.rbegin(); it != m_Pieces.rend(); ++it) {
    CStaffRect* r = (*it)->GetSingleStaffRect();
    if (r == nullptr || r->GetStaff() != own->GetStaff()) continue;
    r->SetSpare(1, sum);
    sum += r->GetRect().Width();
  }
}

// Editing.

bool CTieChunkData::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_TIE);
  const bool records = Records(op);
  if (records) {
    // Rewriting the current side records it, so that undo can give it back to the re-created tie.
    SetProperty(op, TIE_PROPERTY_BELOW, m_bBelow ? 1 : 0);
    SetHidden(op, false);
  }
  CArcChunkData::Remove(op, rect);
  // The second note is released first, so undo, running backwards, returns the first note before
  // the second, matching the order in which slots are filled. The list holds copies of the
  // pointers, so clearing the slots does not disturb the loop.
  for (CNoteChunk* note : {m_pNotes[1], m_pNotes[0]}) {
    if (note == nullptr) continue;
    if (records)
      Execute(op, new COpLongChunkDeassociate(this, note));
    else
      COpLongChunkDeassociate::DoIt(this, note);
  }
  // The deletion comes last, and no member is used after it; the result is kept in a local until
  // the action is closed.
  const bool result = records ? Execute(op, new COpLongChunkDel(this)) : COpLongChunkDel::DoIt(this);
  if (op != nullptr) op->FinishOperation();
  return result;
}

// Needs the notes to have been pasted already, since the map translates source identifiers into
// their copies. Nothing is pasted onto a tablature staff.
void CTieChunkData::PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int) {
  if (staff == nullptr || op == nullptr || staff->IsTabulature()) return;
  const unsigned int id = op->GetNewID();
  if (!Execute(op, new COpLongChunkCreate(staff, kType, id, 0))) return;
  CLongChunkData* copy = staff->FindLongChunkByID(id);
  if (copy == nullptr || map == nullptr) return;
  for (CNoteChunk* note : {m_pNotes[0], m_pNotes[1]}) {
    if (note == nullptr) continue;
    auto* pasted = dynamic_cast<CNoteChunk*>(map->find(note->GetID()));
    if (pasted != nullptr) Execute(op, new COpLongChunkAssociate(copy, pasted));
  }
}

void CTieChunkData::CorrectStaffAttachment(CScoreOperator* op) {
  CMeasure* a = TieNoteMeasureOf(m_pNotes[0]);
  CMeasure* b = TieNoteMeasureOf(m_pNotes[1]);
  if (a == nullptr || b == nullptr) return;
  // Notes that ended up on different staves cannot share a tie, so it is removed. If both moved
  // together to another staff, the tie follows them.
  if (a->GetStaff() != b->GetStaff()) {
    Remove(op, nullptr);
    return;
  }
  if (a->GetStaff() != nullptr && a->GetStaff() != GetStaff()) Execute(op, new COpLongChunkChangeStaff(this, a->GetStaff()));
}

// Pieces.

CTieChunk::CTieChunk(unsigned int id, CTieChunkData* data) : CArcChunk(id, CTieChunkData::kPieceType, data) {}

void CTieChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int, std::list<int>& rects,
                                         unsigned long) {
  const CTieChunkData* d = GetTie();
  if (pool == nullptr || d == nullptr) return;
  // The box covers both ends and both control heights. With both ends at 2272 and a bulge of -256
  // it runs from 2016 to 2272.
  const int h[] = {static_cast<int>(d->GetPoint(0).y), static_cast<int>(d->GetPoint(3).y),
                   static_cast<int>(d->GetPoint(0).y + d->GetPoint(1).y),
                   static_cast<int>(d->GetPoint(3).y + d->GetPoint(2).y)};
  const int index = pool->GetNew();
  CStaffRect* r = pool->GetAt(index);
  r->Set(this, x + GetBeginX(), *std::min_element(h, h + 4), x + GetEndX(), *std::max_element(h, h + 4),
         x + GetBeginX());
  // -1 marks the neighbour widths as not yet known; Draw computes them on first use, when the
  // other pieces have their rectangles too.
  r->SetSpare(0, -1);
  r->SetSpare(1, -1);
  rects.push_back(index);
}

void CTieChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  CTieChunkData* d = GetTie();
  if (dc == nullptr || rect == nullptr || d == nullptr) return;
  if (rect->GetSpare(0) == -1 || rect->GetSpare(1) == -1) {
    d->CalculateNextLengthInStaff(this);
    d->CalculatePrevLengthInStaff(this);
  }
  const CRect r = rect->GetRect();
  const int lineDistance = rect->GetLineDistance();
  int start = rect->GetSpare(0);
  const int next = rect->GetSpare(1);
  bool leftInset = true, rightInset = true;
  // At line distance 10 and a begin zone of 60, start becomes 5 - 60 = -55, and subtracting it
  // moves the curve's start 55 to the right. The inset is dropped as no note head sits there.
  if (start == 0 && r.left == 0 && GetMeasure() != nullptr) {
    // The piece opens a staff line: the curve starts after the clef zone.
    start = GetMeasure()->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) / 2 - GetMeasure()->GetCurrentBeginZoneWidth();
    leftInset = false;
  }
  if (next == 0 && rect->GetStaff() != nullptr && r.right == rect->GetStaff()->GetWidth()) rightInset = false;
  // For the middle one of pieces 100, 50 and 80 this is 100 + 80 + 50 = 230, the arc's length on
  // the line, so height and curvature suit the whole arc and not the single piece.
  const int total = start + next + r.Width();
  const int dx = CTieChunkData::CalculateDeltaX(total);
  int dy = CTieChunkData::CalculateDeltaY(lineDistance, total);
  if (d->IsBelow()) dy = -dy;
  CPoint p[4];
  const int y0 = d->GetPoint(0).y, y3 = d->GetPoint(3).y;
  p[0] = CPoint(r.left - start + (leftInset ? static_cast<int>(std::trunc(lineDistance * d->GetLeftInset())) : 0), y0);
  p[3] = CPoint(r.right + next - (rightInset ? static_cast<int>(std::trunc(lineDistance * d->GetRightInset())) : 0), y3);
  p[1] = CPoint(p[0].x + dx, y0 + dy);
  p[2] = CPoint(p[3].x - dx, y3 + dy);
  // On a short arc the control points could cross; they are then set to their midpoint, so 70 and
  // 50 both become 60.
  if (p[1].x > p[2].x) p[1].x = p[2].x = (p[1].x + p[2].x) / 2;
  dc->SetDefaultColor(flags, GetVoice(), 0);
  // The points describe the arc over the line, while r.left and r.right give this piece's own
  // share of it.
  dc->DrawArc(p, r.left, r.right);
  dc->RestoreColor(1);
}
