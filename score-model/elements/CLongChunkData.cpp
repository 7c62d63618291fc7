#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CLongChunkData.h"

#include <algorithm>
#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideLongChunk.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/atoms/COpLongChunkProperty.h"
#include "score-model/atoms/COpLongChunkUncommonName.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSpannerIndex.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"
#include "score-model/elements/CNoteBaseChunk.h"

namespace {

// The longest length a spanner's pieces are laid out over: 2^26 layout
// units, about 185 metres.
const int64_t kMaxSpannerLength = int64_t(1) << 26;

const int kStaffList = 0;
const int kEndsList = 1;
const int kAssociatedList = 2;

using score_atom_steps::Execute;

}  // namespace

bool CLongChunkData::IsLongChunkDataType(unsigned long type) {
  static const unsigned long kinds[] = {
      MakeTypeCode("acc-"), MakeTypeCode("al8-"), MakeTypeCode("bea-"), MakeTypeCode("cre-"), MakeTypeCode("dyn-"),
      MakeTypeCode("gli-"), MakeTypeCode("oss-"), MakeTypeCode("ped-"), MakeTypeCode("slu-"), MakeTypeCode("tie-"),
      MakeTypeCode("tre-"), MakeTypeCode("tri-"), MakeTypeCode("tup-")};
  return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

CLongChunkData::CLongChunkData(unsigned long type, unsigned int id)
    : CScoreObject(type, id), m_pStartEnd(nullptr), m_pEndEnd(nullptr), m_pStaff(nullptr), m_bHidden(false) {}

CLongChunkData::~CLongChunkData() {
  if (m_pReachIndex != nullptr) m_pReachIndex->Forget(this);
  DetachMarkers();
  if (m_pStaff != nullptr) m_pStaff->RemoveLongChunkDirect(this);
  // The spanner owns the note group that plays it.
  delete GetMidiGroupTwin();
}

IMidiNoteGroupTwin* CLongChunkData::GetMidiGroupTwin() const {
  return dynamic_cast<IMidiNoteGroupTwin*>(GetCorrespondingMidiObject());
}

void CLongChunkData::ReassociateMidiNotes(const std::vector<CNoteBaseChunk*>& notes) {
  IMidiNoteGroupTwin* group = GetMidiGroupTwin();
  if (group == nullptr) return;
  group->RemoveAllScoreNotes();
  for (CNoteBaseChunk* note : notes) group->InsertScoreNote(note);
  group->MarkAllForRecalculation();
}

void CLongChunkData::DetachMarkers() {
  if (m_pStartEnd != nullptr) m_pStartEnd->SetLongChunkDataDirect(nullptr);
  if (m_pEndEnd != nullptr) m_pEndEnd->SetLongChunkDataDirect(nullptr);
  m_pStartEnd = nullptr;
  m_pEndEnd = nullptr;
}

// Copy marks.

void CLongChunkData::ToCopy(bool toCopy) {
  m_bToCopy = toCopy;
  if (m_pStartEnd != nullptr) m_pStartEnd->ToCopy(toCopy);
  if (m_pEndEnd != nullptr) m_pEndEnd->ToCopy(toCopy);
}

bool CLongChunkData::SelectedToCopy() {
  m_bToCopy = 0;
  auto chosen = [](const CLongChunkEnd* end) {
    if (end == nullptr) return false;
    const CMeasure* measure = end->GetMeasure();
    return (measure != nullptr && measure->IsMeasureSelected()) || end->IsToCopy();
  };
  if (IsSelected() || chosen(m_pStartEnd) || chosen(m_pEndEnd)) {
    m_bToCopy = 1;
    if (m_pStartEnd != nullptr) m_pStartEnd->ToCopy(true);
    if (m_pEndEnd != nullptr) m_pEndEnd->ToCopy(true);
  }
  return m_bToCopy != 0;
}

void CLongChunkData::ToCopyVoices(const int* voices, int count, bool) {
  for (int i = 0; i < count; ++i)
    if (GetVoice() == -1 || GetVoice() == voices[i]) ToCopy(true);
}

// Loading and saving.

void CLongChunkData::PrepareLoadData() {
  static_assert(kStaffList == 0 && kEndsList == 1, "the lists in their order");
  m_LoadIDs.Shape({1, 2, 0});
}

bool CLongChunkData::Load(CQVFLoader& loader) {
  PrepareLoadData();
  // The staff, the two end markers and the hidden flag.
  unsigned int* const staff = &m_LoadIDs[kStaffList][0];
  unsigned int* const ends = &m_LoadIDs[kEndsList][0];
  CQVFFieldReader::ReadRun(loader, 4 + 4 + 4 + 1, [&](auto& fields) {
    *staff = fields.GetValue(4);
    ends[0] = fields.GetValue(4);
    ends[1] = fields.GetValue(4);
    m_bHidden = fields.GetValue(1) != 0;
  });
  return !loader.HasReadPastEnd();
}

void CLongChunkData::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 3) return;
  const unsigned int id = object->GetID();
  if (object->GetType() == StartCode(GetType()) && id == m_LoadIDs[kEndsList][0] && m_pStartEnd == nullptr) {
    SetEnd(static_cast<CLongChunkEnd*>(object));
  } else if (object->GetType() == EndCode(GetType()) && id == m_LoadIDs[kEndsList][1] && m_pEndEnd == nullptr) {
    SetEnd(static_cast<CLongChunkEnd*>(object));
  } else if (object->GetType() == CStaff::kType && id == m_LoadIDs[kStaffList][0]) {
    m_pStaff = static_cast<CStaff*>(object);
  }
}

void CLongChunkData::AddToList(CScoreObjectList& list) { list.push_back(this); }

void CLongChunkData::Save(CQVFSaver& saver) {
  saver.StartObject(GetType(), GetID());
  SaveContents(saver, false);
  saver.FinishObject();
}

void CLongChunkData::SaveContents(CQVFSaver& saver, bool) {
  saver.AddValue(m_pStaff != nullptr ? m_pStaff->GetID() : 0, 4);
  saver.AddValue(m_pStartEnd != nullptr ? m_pStartEnd->GetID() : 0, 4);
  saver.AddValue(m_pEndEnd != nullptr ? m_pEndEnd->GetID() : 0, 4);
  saver.AddValue(m_bHidden ? 1 : 0, 1);
}

void CLongChunkData::SetStaffID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kStaffList][0] = id;
}

void CLongChunkData::SetEndsIDs(unsigned int startId, unsigned int endId) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kEndsList][0] = startId;
  m_LoadIDs[kEndsList][1] = endId;
}

void CLongChunkData::AddAssociatedID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kAssociatedList].push_back(id);
}

int CLongChunkData::GetNumAssociatedIDs() const {
  return m_LoadIDs.size() < 3 ? 0 : static_cast<int>(m_LoadIDs[kAssociatedList].size());
}

// Markers.

void CLongChunkData::RemoveEnd(CLongChunkEnd*) {}

void CLongChunkData::SetMarkerEnd(CLongChunkEnd* end) {
  if (end == nullptr) return;
  if (end->GetType() == StartCode(GetType()))
    m_pStartEnd = end;
  else if (end->GetType() == EndCode(GetType()))
    m_pEndEnd = end;
  else
    return;
  end->SetLongChunkDataDirect(this);
}

void CLongChunkData::RemoveMarkerEnd(CLongChunkEnd* end) {
  if (end == nullptr) return;
  if (end == m_pStartEnd) m_pStartEnd = nullptr;
  if (end == m_pEndEnd) m_pEndEnd = nullptr;
  if (end->GetLongChunkData() == this) end->SetLongChunkDataDirect(nullptr);
}

// Values.

int CLongChunkData::GetProperty(LongChunkProperty key) const { return key == LONG_PROPERTY_HEIGHT ? GetHeight() : 0; }

void CLongChunkData::SetPropertyDirect(LongChunkProperty key, int value) {
  if (key == LONG_PROPERTY_HEIGHT) SetHeightDirect(value);
}

void CLongChunkData::SetHeight(CScoreOperator* op, int value) { SetProperty(op, LONG_PROPERTY_HEIGHT, value); }

void CLongChunkData::SetProperty(CScoreOperator* op, LongChunkProperty key, int value) {
  Execute(op, new COpLongChunkProperty(this, key, value));
}

void CLongChunkData::SetBasePitchExOp(CScoreOperator* op, int pitchEx) {
  Execute(op, new COpLongChunkBasePitchEx(this, pitchEx));
}

void CLongChunkData::ChangeVoice(CScoreOperator* op, int voice) { Execute(op, new COpLongChunkVoice(this, voice)); }

void CLongChunkData::SetUncommonName(CScoreOperator* op, const CString& name) {
  Execute(op, new COpLongChunkUncommonName(this, name));
}

void CLongChunkData::SetHidden(CScoreOperator* op, bool hidden) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_HIDE_LONG_CHUNK);
  Execute(op, new COpHideLongChunk(this, hidden));
  op->FinishOperation();
}

// Staff.

void CLongChunkData::NoteReachChanged() {
  if (m_pReachIndex != nullptr) m_pReachIndex->MarkChanged(this);
}

bool CLongChunkData::InsertSelf(CStaff* staff) {
  if (staff == m_pStaff) return true;
  m_pStaff = staff;
  return staff != nullptr && staff->InsertLongChunkDirect(this);
}

void CLongChunkData::RecalculateAllMidi() {
  // The staff's MIDI track follows once MIDI tracks keep a link to their
  // staff; until then there is nothing to recalculate.
}

void CLongChunkData::Remove(CScoreObjectList* removed) {
  if (removed != nullptr) AddAllTemporaryChunks(removed);
  if (m_pStaff != nullptr) m_pStaff->RemoveLongChunkDirect(this);
  m_pStaff = nullptr;
  if (removed != nullptr) removed->push_back(this);
  delete this;
}

void CLongChunkData::CorrectStaffAttachment(CScoreOperator* op) {
  if (m_pStartEnd == nullptr || m_pEndEnd == nullptr) return;
  CStaff* startStaff = m_pStartEnd->GetStaff();
  CStaff* endStaff = m_pEndEnd->GetStaff();
  if (startStaff == endStaff && startStaff == m_pStaff) return;
  if (startStaff == nullptr || startStaff != endStaff) {
    Remove(op, nullptr);
    return;
  }
  CScoreIdGenerator* generator = startStaff->GetIDGen();
  auto newId = [&]() { return generator != nullptr ? generator->GetNewID() : op->GetNewID(); };
  const unsigned int dataId = newId();
  Execute(op, new COpLongChunkCreate(startStaff, GetType(), dataId, GetSubType()));
  CLongChunkData* moved = startStaff->FindLongChunkByID(dataId);
  if (moved == nullptr) return;
  Execute(op, new COpLongChunkEndCreate(moved, m_pStartEnd->GetMeasure(), m_pStartEnd->GetType(), newId(),
                                        m_pStartEnd->GetLogicalPos()));
  Execute(op, new COpLongChunkEndCreate(moved, m_pEndEnd->GetMeasure(), m_pEndEnd->GetType(), newId(),
                                        m_pEndEnd->GetLogicalPos()));
  moved->CopyParametersFrom(op, this);
  Remove(op, nullptr);
}

// Pieces.

void CLongChunkData::RebuildPieces(CPooledList<CLongChunk*>& pieces, CMeasure* first, CMeasure* last,
                                   const PieceMaker& makePiece) {
  if (first != nullptr && first == last && RebuildOnePiece(pieces, first, makePiece)) return;
  CScoreIdGenerator* generator = m_pStaff != nullptr ? m_pStaff->GetIDGen() : nullptr;
  // The reach runs between the bars of the first and last piece: a piece
  // made or dropped tells as it enters or leaves its measure, and a new
  // first or last piece is told below. A rebuild that keeps them (every
  // spanner when the whole part is laid out) leaves the reach as it was.
  const CLongChunk* front = pieces.empty() ? nullptr : pieces.front();
  const CLongChunk* back = pieces.empty() ? nullptr : pieces.back();
  CPooledList<CLongChunk*> side;
  side.swap(pieces);
  for (CMeasure* measure = first; measure != nullptr; measure = measure->GetNextMeasure()) {
    auto found = std::find_if(side.begin(), side.end(), [&](CLongChunk* p) { return p->GetMeasure() == measure; });
    CLongChunk* piece = nullptr;
    if (found != side.end()) {
      piece = *found;
      side.erase(found);
    } else if (generator != nullptr) {
      piece = makePiece(generator->GetNewID());
      piece->SetLogicalPos(LONG_CHUNK_PIECE_POS);
      CMeasure::InsertNewChunk(piece, measure);
    }
    if (piece != nullptr) pieces.push_back(piece);
    if (measure == last) break;
  }
  for (CLongChunk* piece : side) {
    if (piece->GetMeasure() != nullptr)
      piece->RemoveSelfFromMeasure(piece->GetMeasure(), true, nullptr);
    else
      delete piece;
  }
  if ((pieces.empty() ? nullptr : pieces.front()) != front || (pieces.empty() ? nullptr : pieces.back()) != back)
    NoteReachChanged();
}

bool CLongChunkData::RebuildOnePiece(CPooledList<CLongChunk*>& pieces, CMeasure* measure, const PieceMaker& makePiece) {
  // A spanner within one measure (nearly every beam, slur and tie) either
  // has no piece yet (every spanner as the score loads) or keeps the one it
  // has there (every later rebuild): both are done here without the general
  // rebuild's side list and its search. Any other list (a piece in another
  // measure, several pieces) takes the general rebuild.
  if (pieces.empty()) {
    CScoreIdGenerator* generator = m_pStaff != nullptr ? m_pStaff->GetIDGen() : nullptr;
    if (generator == nullptr) return true;
    CLongChunk* piece = makePiece(generator->GetNewID());
    piece->SetLogicalPos(LONG_CHUNK_PIECE_POS);
    // The piece tells this spanner its reach changed as it enters the
    // measure (CLongChunk::InsertSelfToMeasure), and the mark holds until
    // the index's next look-up, which no insertion makes: the general
    // rebuild's telling again for the new first and last piece would find
    // the spanner marked already.
    CMeasure::InsertNewChunk(piece, measure);
    pieces.push_back(piece);
    return true;
  }
  return std::next(pieces.begin()) == pieces.end() && pieces.front()->GetMeasure() == measure;
}

int CLongChunkData::LayOutPieces(const CPooledList<CLongChunk*>& pieces, int firstBegin, int lastEnd) {
  if (pieces.empty()) return 1;
  auto held = [](int64_t length) { return static_cast<int>(std::clamp<int64_t>(length, -kMaxSpannerLength, kMaxSpannerLength)); };
  // A spanner within one measure (nearly every beam, slur and tie): its one
  // piece runs between the two ends given, with nothing before or after it;
  // the measure's width the walk below starts from is overwritten by both.
  if (std::next(pieces.begin()) == pieces.end()) {
    CLongChunk* piece = pieces.front();
    piece->SetBeginX(firstBegin);
    piece->SetEndX(lastEnd);
    piece->SetLengthBefore(0);
    piece->SetLengthAfter(0);
    return std::max(held(static_cast<int64_t>(lastEnd) - firstBegin), 1);
  }
  for (CLongChunk* piece : pieces) {
    piece->SetBeginX(0);
    piece->SetEndX(piece->GetMeasure() != nullptr ? piece->GetMeasure()->GetCurrentWidth() : 0);
  }
  pieces.front()->SetBeginX(firstBegin);
  pieces.back()->SetEndX(lastEnd);
  // A spanner over thousands of lines would sum past the range of an int
  // (and its drawing adds these lengths to coordinates): lengths are summed
  // wide and held at kMaxSpannerLength, far beyond any page.
  int64_t total = 0;
  for (CLongChunk* piece : pieces) {
    piece->SetLengthBefore(held(total));
    total += static_cast<int64_t>(piece->GetEndX()) - piece->GetBeginX();
  }
  int64_t after = 0;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    (*it)->SetLengthAfter(held(after));
    after += static_cast<int64_t>((*it)->GetEndX()) - (*it)->GetBeginX();
  }
  return std::max(held(total), 1);
}

void CLongChunkData::CheckMarkerMeasures(CPooledList<CLongChunk*>& pieces, const PieceMaker& makePiece) {
  const bool both = m_pStartEnd != nullptr && m_pEndEnd != nullptr && m_pStartEnd->GetMeasure() != nullptr;
  RebuildPieces(pieces, both ? m_pStartEnd->GetMeasure() : nullptr, both ? m_pEndEnd->GetMeasure() : nullptr,
                makePiece);
}

int CLongChunkData::LayOutBetweenMarkers(const CPooledList<CLongChunk*>& pieces) const {
  if (pieces.empty()) return 1;
  const int begin = m_pStartEnd != nullptr ? m_pStartEnd->GetCurrentPos() : 0;
  const CMeasure* last = pieces.back()->GetMeasure();
  const int end = m_pEndEnd != nullptr ? m_pEndEnd->GetCurrentPos() : (last != nullptr ? last->GetCurrentWidth() : 0);
  return LayOutPieces(pieces, begin, end);
}
