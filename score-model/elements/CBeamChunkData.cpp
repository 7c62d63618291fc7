/*
 * Owns the state of a whole beam: its ordered stems, one piece for each measure it spans and the
 * heights of its two ends. Edits go through an atom when the operator records and straight to the
 * atom's DoIt or a direct method when it does not. AssociateDirect and DeassociateDirect finish
 * with CheckMeasures, which sorts the stems, rebuilds the pieces and hands the stems out to them.
 * RecalculateSelf relies on that being done: it lays out the pieces, lets them put the stems on
 * the beam line and then has them work out their drawing data.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CBeamChunkData.h"

#include <algorithm>
#include <set>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpBeamPitchEx.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkChangeStaff.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemSorterByMeasureAndPosition.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"

namespace {

using score_atom_steps::Records;

using score_atom_steps::Execute;

// The reference bits of a pitchEx replaced by those of another.
int WithReference(int pitchEx, int reference) { return (pitchEx & ~PITCHEX_REFERENCE_MASK) | (reference & PITCHEX_REFERENCE_MASK); }

// The end of a stem on the side its stem points to.
int StemEnd(CDurationChunk* stem, bool normal) {
  // A height of 0 counts as pointing up here.
  return stem->GetNormHeight() < 0 ? stem->GetDownEnd(normal) : stem->GetUpEnd(normal);
}

bool IsBeamStem(const CDurationChunk* chunk) { return chunk->GetType() == CDurationChunk::kStemType; }

}  // namespace

// The length of -1 stands until RecalculateSelf lays the beam out; the pieces raise it to 1 before
// dividing by it.
CBeamChunkData::CBeamChunkData(unsigned int id)
    : CLongChunkData(kType, id),
      m_nTotalLength(-1),
      m_nRise(0),
      m_nFirstEnd(0),
      m_nLeftPitchEx(BEAM_DEFAULT_HEIGHT),
      m_nRightPitchEx(BEAM_DEFAULT_HEIGHT) {}

CBeamChunkData::~CBeamChunkData() {
  // The walk runs over a copy, so it holds whatever SetBeam does to the beam's own list.
  const std::vector<CDurationChunk*> stems = m_Stems;
  for (CDurationChunk* stem : stems)
    if (stem->GetBeam() == this) stem->SetBeam(nullptr);
  m_Stems.clear();
  // The list is emptied before any piece goes, and ForgetBeam cuts each piece's link back, so a
  // piece's destructor does not call RemoveMeasureAssociation on a beam that is itself being
  // destroyed.
  const CPooledList<CLongChunk*> pieces = m_Pieces;
  m_Pieces.clear();
  NoteReachChanged();
  for (CLongChunk* piece : pieces) {
    static_cast<CBeamChunk*>(piece)->ForgetBeam();
    if (piece->GetMeasure() != nullptr)
      piece->RemoveSelfFromMeasure(piece->GetMeasure(), true, nullptr);
    else
      delete piece;
  }
}

// Unlike the destructor, this leaves the stems' links to the beam as they are, because the stems
// must not be touched here. Each piece drops its own links before it is deleted, so its destructor
// reaches neither stems nor beam.
void CBeamChunkData::ReleaseForDisposal() {
  m_Stems.clear();
  const CPooledList<CLongChunk*> pieces = m_Pieces;
  m_Pieces.clear();
  NoteReachChanged();
  for (CLongChunk* piece : pieces) {
    static_cast<CBeamChunk*>(piece)->ReleaseForDisposal();
    delete piece;
  }
  SetStaffDirect(nullptr);
}

CBeamChunkData* CBeamChunkData::CreateBeam(CScoreOperator* op, CStaff* staff) {
  if (staff == nullptr) return nullptr;
  unsigned int id = 0;
  // The operator's ID source goes first, then the staff's; with neither the ID stays 0.
  if (op != nullptr) {
    id = op->GetNewID();
  } else if (staff->GetIDGen() != nullptr) {
    id = staff->GetIDGen()->GetNewID();
  }
  if (Records(op))
    Execute(op, new COpLongChunkCreate(staff, kType, id, 0));
  else
    COpLongChunkCreate::DoIt(staff, kType, id, 0);
  // Neither way of creating hands the object back, so the beam is looked up by its new ID. The
  // result is null when no beam is found under it, and callers check for that.
  return dynamic_cast<CBeamChunkData*>(staff->FindLongChunkByID(id));
}

// Flags and queries.

bool CBeamChunkData::IsToCopy() const {
  // A beam needs two stems to be worth copying: one marked stem out of three gives false, two give
  // true.
  int marked = 0;
  for (const CDurationChunk* stem : m_Stems)
    if (stem->IsToCopy()) ++marked;
  return marked >= 2;
}

// A beam without stems counts as hidden and, below, has voice -1.
bool CBeamChunkData::IsHidden() const { return m_Stems.empty() || m_Stems.front()->IsHidden(); }

int CBeamChunkData::GetVoice() const { return m_Stems.empty() ? -1 : m_Stems.front()->GetVoice(); }

CDurationChunk* CBeamChunkData::GetFirstStem() const { return m_Stems.empty() ? nullptr : m_Stems.front(); }

CDurationChunk* CBeamChunkData::GetLastStem() const { return m_Stems.empty() ? nullptr : m_Stems.back(); }

// Null both for the first stem and for a stem that is not on this beam.
CDurationChunk* CBeamChunkData::GetPrevStem(const CDurationChunk* stem) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), stem);
  if (it == m_Stems.end() || it == m_Stems.begin()) return nullptr;
  return *std::prev(it);
}

CDurationChunk* CBeamChunkData::GetNextStem(const CDurationChunk* stem) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), stem);
  if (it == m_Stems.end() || std::next(it) == m_Stems.end()) return nullptr;
  return *std::next(it);
}

bool CBeamChunkData::IsFirstStem(const CDurationChunk* stem) const { return !m_Stems.empty() && m_Stems.front() == stem; }

bool CBeamChunkData::IsSecondStem(const CDurationChunk* stem) const {
  return m_Stems.size() >= 2 && *std::next(m_Stems.begin()) == stem;
}

bool CBeamChunkData::IsSecondLastStem(const CDurationChunk* stem) const {
  return m_Stems.size() >= 2 && *std::next(m_Stems.rbegin()) == stem;
}

bool CBeamChunkData::IsLastStem(const CDurationChunk* stem) const { return !m_Stems.empty() && m_Stems.back() == stem; }

// The first stem answers for the whole beam here, as it does for voice, hiding and grace notes.
bool CBeamChunkData::IsInverted() const { return !m_Stems.empty() && m_Stems.front()->IsInverted(); }

bool CBeamChunkData::IsGrace() const { return !m_Stems.empty() && m_Stems.front()->IsGraceNote(); }

bool CBeamChunkData::IsTabulatureBeam() const { return GetStaff() != nullptr && GetStaff()->IsTabulature(); }

bool CBeamChunkData::IsCrossMeasureBeam() const {
  // Comparing the two ends is enough because the stems are kept in measure order.
  return !m_Stems.empty() && m_Stems.front()->GetParentMeasure() != m_Stems.back()->GetParentMeasure();
}

// Loading and saving.

bool CBeamChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  loader.LoadIDList(m_LoadIDs[kStemList]);
  // Two four-byte values, left before right, in the order SaveContents writes them.
  CQVFFieldReader::ReadRun(loader, 4 + 4, [&](auto& fields) {
    m_nLeftPitchEx = static_cast<int>(fields.GetValue(4));
    m_nRightPitchEx = static_cast<int>(fields.GetValue(4));
  });
  // Each end is a vertical position: bits beyond the staff reference, the
  // step and the fraction name none, and would carry the stems' lengths
  // past the range of an int. The record is damaged.
  const int beyond = ~(PITCHEX_REFERENCE_MASK | PITCHEX_STEP_MASK | PITCHEX_FRACTION_MASK);
  if ((m_nLeftPitchEx & beyond) != 0 || (m_nRightPitchEx & beyond) != 0) {
    // Both ends are reset, even if just one was bad, so that no damaged height stays behind in the
    // beam.
    m_nLeftPitchEx = m_nRightPitchEx = 0;
    loader.MarkDamaged();
    return false;
  }
  return !loader.HasReadPastEnd();
}

// Takes stems and tablature stems whose ID the loaded list names; everything else goes to the base
// class. No pieces are built here, and the stems stand in the order they were connected until
// OnFinishLoading sorts them.
void CBeamChunkData::ConnectSelfTo(CScoreObject* object) {
  if (object != nullptr && m_LoadIDs.size() > kStemList &&
      (object->GetType() == CDurationChunk::kStemType || object->GetType() == CDurationChunk::kTabStemType) &&
      IsOnList(kStemList, object->GetID())) {
    auto* stem = static_cast<CDurationChunk*>(object);
    // A beam lists only stems that point to it, so a stem of no beam is on
    // no beam's list, this one's included: it takes this beam and is
    // appended without SetBeam's search of the list (what SetBeam does for
    // a stem of either type that has no beam). A stem listed again, or by
    // an earlier beam, points to a beam and is left as it is.
    if (stem->GetBeam() == nullptr) {
      stem->SetBeamDirect(this);
      // Space for the whole listed count is taken once, at the first stem.
      if (m_Stems.empty()) m_Stems.reserve(m_LoadIDs[kStemList].size());
      m_Stems.push_back(stem);
    }
    return;
  }
  CLongChunkData::ConnectSelfTo(object);
}

void CBeamChunkData::OnFinishLoading() { SortStems(); }

// Must stay in step with Load: base data, stem IDs, left end, right end. onlyMarked reaches the
// base class alone, so the IDs of unmarked stems are written too; on loading, an ID for which no
// stem turns up adds nothing to the beam.
void CBeamChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_Stems.size()), 2);
  for (const CDurationChunk* stem : m_Stems) saver.AddValue(stem->GetID(), 4);
  saver.AddValue(static_cast<unsigned int>(m_nLeftPitchEx), 4);
  saver.AddValue(static_cast<unsigned int>(m_nRightPitchEx), 4);
}

// Stems.

void CBeamChunkData::Associate(CScoreOperator* op, CDurationChunk* stem) {
  // A recording operator gets the change as an atom; otherwise the same atom's DoIt makes it at
  // once, without a record. The other edits of this class choose in the same way.
  if (Records(op))
    Execute(op, new COpLongChunkAssociate(this, stem));
  else
    COpLongChunkAssociate::DoIt(this, stem);
}

void CBeamChunkData::Deassociate(CScoreOperator* op, CDurationChunk* stem) {
  if (Records(op))
    Execute(op, new COpLongChunkDeassociate(this, stem));
  else
    COpLongChunkDeassociate::DoIt(this, stem);
}

// SetBeam may have put the stem on the list already; AddStem leaves a listed stem alone, so it
// stands there once either way. The pieces are checked last, when the list is complete.
void CBeamChunkData::AssociateDirect(CDurationChunk* stem) {
  if (stem == nullptr) return;
  stem->SetBeam(this);
  AddStem(stem);
  CheckMeasures();
}

// The stem's link is cleared only while it points here, so a stem that has moved to another beam
// keeps its new one. The pieces must let go of the stem before CheckMeasures rebuilds them.
void CBeamChunkData::DeassociateDirect(CDurationChunk* stem) {
  if (stem == nullptr) return;
  if (stem->GetBeam() == this) stem->SetBeam(nullptr);
  DeassociateStem(stem);
  CheckMeasures();
}

void CBeamChunkData::AddStem(CDurationChunk* stem) {
  // Keeping the list free of duplicates is what allows AssociateStemsInMeasures to hand out stems
  // without searching the pieces.
  if (std::find(m_Stems.begin(), m_Stems.end(), stem) != m_Stems.end()) return;
  if (m_Stems.empty() && m_LoadIDs.size() > kStemList) m_Stems.reserve(m_LoadIDs[kStemList].size());
  m_Stems.push_back(stem);
}

void CBeamChunkData::DeassociateStem(CDurationChunk* stem) {
  m_Stems.erase(std::remove(m_Stems.begin(), m_Stems.end(), stem), m_Stems.end());
  // Pieces hold plain pointers to the stems, so each of them is told as well.
  for (CLongChunk* piece : m_Pieces) static_cast<CBeamChunk*>(piece)->UnassociateStem(stem);
}

// The answer is false for null or for a chunk that is not a CDurationChunk, and nothing changes
// then.
bool CBeamChunkData::AssociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CDurationChunk*>(chunk);
  if (stem == nullptr) return false;
  AssociateDirect(stem);
  return true;
}

bool CBeamChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CDurationChunk*>(chunk);
  if (stem == nullptr) return false;
  DeassociateDirect(stem);
  return true;
}

// CheckMeasures and AssociateStemsInMeasures depend on this order. The sort is stable: stems that
// compare equal keep their places relative to each other.
void CBeamChunkData::SortStems() {
  // The stems are nearly always in order already (loading and every check of
  // the measures ask again): the sort's work only when they are not.
  if (m_Stems.size() >= 2 && !std::is_sorted(m_Stems.begin(), m_Stems.end(), CStemSorterByMeasureAndPosition()))
    std::stable_sort(m_Stems.begin(), m_Stems.end(), CStemSorterByMeasureAndPosition());
}

// Pieces.

void CBeamChunkData::CheckMeasures() {
  // Sorting comes first, as the two ends of the list then name the first and last measure the
  // pieces must span. Both are null for a beam without stems.
  SortStems();
  CMeasure* first = m_Stems.empty() ? nullptr : m_Stems.front()->GetParentMeasure();
  CMeasure* last = m_Stems.empty() ? nullptr : m_Stems.back()->GetParentMeasure();
  RebuildPieces(m_Pieces, first, last, [this](unsigned int id) -> CLongChunk* { return new CBeamChunk(id, this); });
  AssociateStemsInMeasures();
}

void CBeamChunkData::AssociateStemsInMeasures() {
  // All pieces are emptied before any is filled: AssociateNewStem does not look for duplicates,
  // and clearing a piece later would leave stems without their link.
  for (CLongChunk* piece : m_Pieces) static_cast<CBeamChunk*>(piece)->UnassociateAllStems();
  // A beam within one measure (nearly every beam) has one piece for all its
  // stems.
  if (m_Pieces.size() == 1) static_cast<CBeamChunk*>(m_Pieces.front())->ReserveStems(m_Stems.size());
  // One forward walk serves all stems, since pieces and stems both follow measure order. With
  // stems in measures 3, 3 and 5 and pieces for 3, 4 and 5, the iterator stays at 3 for two stems,
  // passes 4, which remains empty, and stops at 5.
  auto piece = m_Pieces.begin();
  for (CDurationChunk* stem : m_Stems) {
    CMeasure* measure = stem->GetParentMeasure();
    while (piece != m_Pieces.end() && (*piece)->GetMeasure() != measure) ++piece;
    if (piece == m_Pieces.end()) break;
    // The beam lists each stem once and every piece was emptied above.
    static_cast<CBeamChunk*>(*piece)->AssociateNewStem(stem);
  }
}

// Called from a piece's destructor; the piece itself is not deleted here.
void CBeamChunkData::RemoveMeasureAssociation(CLongChunk* piece) {
  m_Pieces.remove(piece);
  NoteReachChanged();
}

bool CBeamChunkData::IsFirst(const CBeamChunk* piece) const { return !m_Pieces.empty() && m_Pieces.front() == piece; }

bool CBeamChunkData::IsLast(const CBeamChunk* piece) const { return !m_Pieces.empty() && m_Pieces.back() == piece; }

CLongChunk* CBeamChunkData::GetFirstMeasureAssociation() { return m_Pieces.empty() ? nullptr : m_Pieces.front(); }

CLongChunk* CBeamChunkData::GetLastMeasureAssociation() { return m_Pieces.empty() ? nullptr : m_Pieces.back(); }

void CBeamChunkData::AddAllTemporaryChunks(CScoreObjectList* list) {
  if (list == nullptr) return;
  for (CLongChunk* piece : m_Pieces) list->push_back(piece);
}

CDurationChunk* CBeamChunkData::GetPrevStem(const CBeamChunk* piece) const {
  auto it = std::find(m_Pieces.begin(), m_Pieces.end(), piece);
  // Pieces without stems are stepped over, so the neighbour may lie several measures back. The
  // first piece, or one not on the list, ends the loop at once and gives null.
  while (it != m_Pieces.begin() && it != m_Pieces.end()) {
    --it;
    if (CDurationChunk* stem = static_cast<CBeamChunk*>(*it)->GetLastStem()) return stem;
  }
  return nullptr;
}

CDurationChunk* CBeamChunkData::GetNextStem(const CBeamChunk* piece) const {
  auto it = std::find(m_Pieces.begin(), m_Pieces.end(), piece);
  // Without this check an unknown piece would make the loop step past the end of the list.
  if (it == m_Pieces.end()) return nullptr;
  for (++it; it != m_Pieces.end(); ++it)
    if (CDurationChunk* stem = static_cast<CBeamChunk*>(*it)->GetFirstStem()) return stem;
  return nullptr;
}

void CBeamChunkData::RecalculateSelf() {
  if (m_Pieces.empty() || m_Stems.empty()) return;
  const int firstX = m_Stems.front()->GetCurrentPos(-1);
  const int lastX = m_Stems.back()->GetCurrentPos(-1);
  // The layout must come before the stems' heights: the pieces divide by this total length and
  // start from the length before them.
  m_nTotalLength = LayOutPieces(m_Pieces, firstX, lastX);
  m_nFirstEnd = m_Stems.front()->GetEndPitchExNormal();
  m_nRise = m_Stems.back()->GetEndPitchExNormal() - m_nFirstEnd;
  // The stems' x read for their ends stand for the drawing as long as no
  // stem of any piece placed its heads again (which may move a stem of
  // another piece too).
  CalculateDrawingData(CorrectStemsHeights(firstX, lastX));
}

bool CBeamChunkData::CorrectStemsHeights(int firstX, int lastX) {
  // No stem moves before the pieces put them on the line: the first and
  // last stems' x read for the length are the ones their pieces would read
  // again, the last one's as long as no stem before it placed its heads.
  CBeamChunk::KnownXs known{m_Stems.front(), firstX, m_Stems.back(), lastX};
  // There is no early exit, because every piece still has to put its stems on the line. The same
  // known is passed to all of them, so when one piece forgets the last stem's x, the later pieces
  // read it afresh.
  bool kept = true;
  for (CLongChunk* piece : m_Pieces)
    if (!static_cast<CBeamChunk*>(piece)->CorrectStemsHeights(&known)) kept = false;
  return kept;
}

void CBeamChunkData::CalculateDrawingData(bool xsKept) {
  // A beam within one measure (nearly every beam) has no stems before or
  // after its piece: the searches for them are left out.
  if (m_Pieces.size() == 1) {
    static_cast<CBeamChunk*>(m_Pieces.front())->CalculateDrawingData(nullptr, nullptr, xsKept);
    return;
  }
  // This runs after all pieces have corrected their stems, so an x read again here is the final
  // one. The neighbours come from other pieces and bring the beam counts that cross the bar line.
  for (CLongChunk* piece : m_Pieces) {
    auto* beamPiece = static_cast<CBeamChunk*>(piece);
    beamPiece->CalculateDrawingData(GetPrevStem(beamPiece), GetNextStem(beamPiece), xsKept);
  }
}

// End heights.

void CBeamChunkData::SetLeftPitchExDirect(int pitchEx) {
  // Both ends keep the same staff reference. The pieces subtract one end from the other to get the
  // slope, and differing reference bits would go into that difference; the other end therefore
  // takes over the new reference and keeps its step and fraction.
  m_nLeftPitchEx = pitchEx;
  if ((m_nRightPitchEx & PITCHEX_REFERENCE_MASK) != (pitchEx & PITCHEX_REFERENCE_MASK))
    m_nRightPitchEx = WithReference(m_nRightPitchEx, pitchEx);
}

void CBeamChunkData::SetRightPitchExDirect(int pitchEx) {
  // The same rule from the other side: the end set last decides the reference.
  m_nRightPitchEx = pitchEx;
  if ((m_nLeftPitchEx & PITCHEX_REFERENCE_MASK) != (pitchEx & PITCHEX_REFERENCE_MASK))
    m_nLeftPitchEx = WithReference(m_nLeftPitchEx, pitchEx);
}

void CBeamChunkData::SetLeftPitchEx(CScoreOperator* op, int pitchEx) {
  if (Records(op))
    Execute(op, new COpBeamPitchEx(this, true, pitchEx));
  else
    COpBeamPitchEx::DoIt(this, true, pitchEx);
}

void CBeamChunkData::SetRightPitchEx(CScoreOperator* op, int pitchEx) {
  if (Records(op))
    Execute(op, new COpBeamPitchEx(this, false, pitchEx));
  else
    COpBeamPitchEx::DoIt(this, false, pitchEx);
}

void CBeamChunkData::GetPitchesFromStems(CScoreOperator* op) {
  CDurationChunk* first = GetFirstStem();
  CDurationChunk* last = GetLastStem();
  if (first == nullptr || last == nullptr) return;
  // Tablature stems give no heights; Draw takes the height of a tablature beam from the staff.
  if (first->GetType() == CDurationChunk::kTabStemType || last->GetType() == CDurationChunk::kTabStemType) return;
  int left = StemEnd(first, true);
  // The last stem is turned to the first one's side before its end is read, so that both ends lie
  // on the same side of the notes.
  if ((first->GetNormHeight() < 0) != (last->GetNormHeight() < 0)) last->Flip(op, true);
  int right = StemEnd(last, true);
  const bool up = first->GetNormHeight() >= 1;
  int references = 0;
  // The references of all stems are combined by OR. The beam takes the staff above or below only
  // when the combined bits are exactly that one; anything else leaves it on its own staff.
  for (CDurationChunk* stem : m_Stems) references |= (up ? stem->GetUpEnd(false) : stem->GetDownEnd(false)) & PITCHEX_REFERENCE_MASK;
  const int reference =
      references == PITCHEX_STAFF_ABOVE || references == PITCHEX_STAFF_BELOW ? references : PITCHEX_OWN_STAFF;
  left = WithReference(left, reference);
  right = WithReference(right, reference);
  for (CDurationChunk* stem : m_Stems) {
    // The beam must clear the notes of every stem, those in the middle included. With stems up and
    // a limit of 3072, an end at 2560 is raised to 3072 and one at 3328 stays; with stems down the
    // comparison is reversed.
    const int v = up ? (stem->GetMaxNotePitch() + BEAM_NOTE_CLEARANCE) * 256
                     : (stem->GetMinNotePitch() - BEAM_NOTE_CLEARANCE) * 256;
    for (int* end : {&left, &right}) {
      // A height with another staff reference is not on the same scale, so it is not compared.
      if ((*end & PITCHEX_REFERENCE_MASK) != (v & PITCHEX_REFERENCE_MASK)) continue;
      if (up ? *end < v : *end > v) *end = v;
    }
  }
  SetLeftPitchEx(op, left);
  SetRightPitchEx(op, right);
  // Lays the beam out at once, so stems and drawing data follow the new ends.
  RecalculateSelf();
}

void CBeamChunkData::Flip(CScoreOperator* op) {
  CDurationChunk* first = GetFirstStem();
  CDurationChunk* last = GetLastStem();
  if (first == nullptr || last == nullptr) return;
  // Mirrors each end about the middle of its own stem's notes. With notes at 12 and 8 and an end
  // at 15 * 256 = 3840, the new end is 20 * 256 - 3840 = 1280, or step 5: five above the middle
  // becomes five below.
  SetLeftPitchEx(op, (first->GetMaxNotePitch() * 256 + first->GetMinNotePitch() * 256) - m_nLeftPitchEx);
  SetRightPitchEx(op, (last->GetMaxNotePitch() * 256 + last->GetMinNotePitch() * 256) - m_nRightPitchEx);
  // The stems are turned together only if the first and last point the same way.
  if (first->IsInverted() == last->IsInverted()) SetWholeBeamInversion(op, !first->IsInverted());
}

void CBeamChunkData::SetWholeBeamInversion(CScoreOperator* op, bool invert) {
  if (!invert) return;
  // Just ordinary stems with a positive height change, 7 becoming -7; those already pointing down
  // keep their height.
  for (CDurationChunk* stem : std::vector<CDurationChunk*>(m_Stems))
    if (IsBeamStem(stem) && stem->GetNormHeight() >= 1)
      static_cast<CStemChunk*>(stem)->SetHeight(op, -stem->GetNormHeight());
}

// Breaking and joining.

void CBeamChunkData::BreakBeamBeforeStem(CScoreOperator* op, CDurationChunk* stem) {
  // The first stem is refused because nothing would stand before it, and a stem of another beam
  // because the loop below looks for it here.
  if (stem == nullptr || IsFirstStem(stem) || std::find(m_Stems.begin(), m_Stems.end(), stem) == m_Stems.end()) return;
  // The new beam goes on the staff of the stem's measure, or on this beam's staff when the stem
  // has no measure.
  CBeamChunkData* beam = CreateBeam(op, stem->GetParentMeasure() != nullptr ? stem->GetParentMeasure()->GetStaff() : GetStaff());
  if (beam == nullptr) return;
  // The stems before the break move to the new beam, and this one keeps the rest: breaking a, b,
  // c, d before c leaves c and d here. Each stem leaves the old beam before it joins the new one,
  // as it can point to just one.
  while (!m_Stems.empty() && m_Stems.front() != stem) {
    CDurationChunk* moved = m_Stems.front();
    if (Records(op))
      Execute(op, new COpLongChunkDeassociate(this, moved));
    else
      DeassociateDirect(moved);
    beam->Associate(op, moved);
  }
  // Both parts have a new first or last stem, so both get their end heights anew.
  beam->GetPitchesFromStems(op);
  GetPitchesFromStems(op);
}

void CBeamChunkData::BreakBeamAfterStem(CScoreOperator* op, CDurationChunk* stem) {
  if (stem == nullptr || IsLastStem(stem) || std::find(m_Stems.begin(), m_Stems.end(), stem) == m_Stems.end()) return;
  CBeamChunkData* beam = CreateBeam(op, stem->GetParentMeasure() != nullptr ? stem->GetParentMeasure()->GetStaff() : GetStaff());
  if (beam == nullptr) return;
  // Here the stems after the break move, taken from the back: breaking a, b, c, d after b moves d,
  // then c. This beam keeps a and b.
  while (!m_Stems.empty() && m_Stems.back() != stem) {
    CDurationChunk* moved = m_Stems.back();
    if (Records(op))
      Execute(op, new COpLongChunkDeassociate(this, moved));
    else
      DeassociateDirect(moved);
    beam->Associate(op, moved);
  }
  beam->GetPitchesFromStems(op);
  GetPitchesFromStems(op);
}

void CBeamChunkData::JoinBeamWith(CScoreOperator* op, CBeamChunkData* other) {
  // Joining a beam with itself would end in its own removal.
  if (other == nullptr || other == this) return;
  while (!other->m_Stems.empty()) {
    CDurationChunk* moved = other->m_Stems.front();
    if (Records(op))
      Execute(op, new COpLongChunkDeassociate(other, moved));
    else
      other->DeassociateDirect(moved);
    if (!other->m_Stems.empty() && other->m_Stems.front() == moved) break;  // the atom failed
    Associate(op, moved);
  }
  // The emptied beam goes last. This beam's end heights are not worked out again here.
  other->Remove(op, nullptr);
}

void CBeamChunkData::ChangeStemVoices(CScoreOperator* op, int voice) {
  // A copy is walked, so the loop does not depend on what a voice change does to the beam's list.
  for (CDurationChunk* stem : std::vector<CDurationChunk*>(m_Stems)) stem->ChangeVoice(op, voice);
}

void CBeamChunkData::ChangeStemPermanentVoices(CScoreOperator* op, int voice) {
  for (CDurationChunk* stem : std::vector<CDurationChunk*>(m_Stems)) stem->SetPermanentVoice(op, voice);
}

// Removal, pasting, staff correction.

bool CBeamChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (Records(op)) {
    // Setting the ends to the values they already have changes nothing now, but it puts both
    // heights on record before the stems are detached.
    SetLeftPitchEx(op, m_nLeftPitchEx);
    SetRightPitchEx(op, m_nRightPitchEx);
  }
  // The copy is needed because each pass shortens m_Stems. The stems are let go before the beam is
  // deleted, and the answer is that of the deletion alone.
  for (CDurationChunk* stem : std::vector<CDurationChunk*>(m_Stems)) {
    if (Records(op))
      Execute(op, new COpLongChunkDeassociate(this, stem));
    else
      DeassociateDirect(stem);
  }
  if (Records(op)) return CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkDel(this));
  return COpLongChunkDel::DoIt(this);
}

void CBeamChunkData::PasteCopyOfSelf(CStaff* staff, CScoreOperator* op, CPasteAssociationsMap* map, int, int) {
  if (staff == nullptr || op == nullptr || map == nullptr) return;
  CBeamChunkData* copy = CreateBeam(op, staff);
  if (copy == nullptr) return;
  // The beam joins the pasted copies of its stems.
  for (CDurationChunk* stem : std::vector<CDurationChunk*>(m_Stems))
    if (auto* pasted = dynamic_cast<CDurationChunk*>(map->find(stem->GetID()))) copy->Associate(op, pasted);
  CDurationChunk* source = GetFirstStem();
  CDurationChunk* target = copy->GetFirstStem();
  // A copy that got no stems, or whose first stem is a tablature stem, keeps the heights it was
  // created with.
  if (source == nullptr || target == nullptr || target->GetType() != CStemChunk::kType) return;
  if (source->GetType() == CStemChunk::kType) {
    // The heights move with the notes: by the staff steps between the
    // first notes of the copy and the source.
    auto* from = dynamic_cast<CNoteChunk*>(source->GetFirstNote());
    auto* to = dynamic_cast<CNoteChunk*>(target->GetFirstNote());
    if (from == nullptr || to == nullptr) return;
    const int kStaffClass = 0x2f0000;
    // The staff class bits are masked out first, so that a paste to another staff does not enter
    // the distance. Notes at 12 in the copy and 7 in the source move both ends by 5 * 256 = 1280.
    const int d = ((to->GetPitch() & ~kStaffClass) - (from->GetPitch() & ~kStaffClass)) * 256;
    copy->SetLeftPitchEx(op, m_nLeftPitchEx + d);
    copy->SetRightPitchEx(op, m_nRightPitchEx + d);
  } else {
    // A tablature source has no heights that fit the new staff, so they are worked out from the
    // pasted stems.
    copy->GetPitchesFromStems(op);
  }
}

void CBeamChunkData::CorrectStaffAttachment(CScoreOperator* op) {
  if (m_Stems.empty()) return;
  // A stem without a measure counts as a staff of its own, null, and so parts the beam from stems
  // that have one.
  std::set<CStaff*> staves;
  for (CDurationChunk* stem : m_Stems)
    staves.insert(stem->GetParentMeasure() != nullptr ? stem->GetParentMeasure()->GetStaff() : nullptr);
  if (staves.size() > 1) {
    // A beam whose stems lie on several staves is removed, not moved. The method returns at once,
    // because the beam must not be used after its removal.
    Remove(op, nullptr);
    return;
  }
  // The set is not empty, since the beam has stems; its one entry may still be null, and then the
  // beam stays where it is.
  CStaff* staff = *staves.begin();
  if (staff != nullptr && staff != GetStaff()) Execute(op, new COpLongChunkChangeStaff(this, staff));
}
