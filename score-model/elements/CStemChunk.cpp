#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CStemChunk.h"

#include <algorithm>
#include <set>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpStemArticulationChg.h"
#include "score-model/atoms/COpStemHeight.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/IScoreMidiConversion.h"

namespace {

// File versions that added the sforzando byte, the ornament accidentals
// and the half-beam direction.
const unsigned short kLastVersionWithoutSforzando = 512;
const unsigned short kLastVersionWithoutOrnamentAccidentals = 516;
const unsigned short kLastVersionWithoutHalfBeam = 518;
// A record's fixed fields after the duration chunk's, the newest version's:
// nine articulation marks, the sforzando, three percentages, two ornament
// accidentals, the height and the half-beam direction.
const unsigned int kFixedBytes = 9 + 1 + 3 + 2 + 4 + 1;
// The middle line of every staff, and the step within a note's pitch value.
const int kMiddleLineStep = 0x8004;
const int kStepOfPitch = 0xFFFF;
// The longest a stem can be: the whole reach of the vertical positions.
const int kLongestHeight = PITCHEX_REFERENCE_MASK | PITCHEX_STEP_MASK | PITCHEX_FRACTION_MASK;

using score_atom_steps::Records;

}  // namespace

CStemChunk::CStemChunk(unsigned int id, QVF_DURATION duration, int dots)
    : CDurationChunk(kType, id, duration, dots),
      m_bHasSecond(false),
      m_nHeight(duration >= QVF_HALF ? STEM_DEFAULT_HEIGHT : 0),
      m_nBeamedHeight(STEM_BEAM_UNSET),
      m_pLongTremolo(nullptr) {}

CStemChunk::CStemChunk(unsigned int id, ForRecord)
    : CDurationChunk(kType, id, QVF_QUARTER, 0, ForRecord{}),
      m_Articulation(CStemArticulation::Unset{}),
      m_bHasSecond(false),
      m_nHeight(STEM_DEFAULT_HEIGHT),
      m_nBeamedHeight(STEM_BEAM_UNSET),
      m_pLongTremolo(nullptr) {}

CStemChunk::~CStemChunk() {
  // The duration chunk's destructor takes the stem off its beam piece and
  // its beam without rebuilding the beam: the measures around may be
  // going away themselves.
  // Slurs, dynamics, octave lines and trills keep lists of their stems:
  // they let go of this one.
  for (SpannerLink kind : {kSlurLink, kDynamicsLink, kOctaveLink, kTrillLink})
    for (CLongChunkData* spanner : Spanners(kind)) spanner->DeassociateChunkDirect(this);
  m_Spanners.clear();
  // The two-note tremolo lets go of the stem, so that it keeps no pointer
  // to it.
  if (m_pLongTremolo != nullptr) m_pLongTremolo->DeassociateChunkDirect(this);
  m_pLongTremolo = nullptr;
  m_Notes.RemoveAll();
}

void CStemChunk::ReleaseForDisposal() {
  CDurationChunk::ReleaseForDisposal();
  m_Notes.GetList().clear();
  m_Spanners.clear();
  m_pLongTremolo = nullptr;
}

bool CStemChunk::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  if (GetVerticalEvent() != nullptr && GetVerticalEvent()->FindStem(this) >= 0) return false;
  for (CNoteChunk* note : m_Notes.GetList()) note->SetParent(nullptr);
  m_Notes.GetList().clear();
  return CDurationChunk::RemoveSelfIfInvalid(removed);
}

CStemChunk* CStemChunk::Create(CScoreOperator* op, CVerticalEventChunk* event, int voice, QVF_DURATION duration) {
  if (event == nullptr) return nullptr;
  if (voice >= 0 && voice < VE_VOICE_COUNT) {
    if (CDurationChunk* present = event->GetStem(voice)) {
      if (present->GetType() == kType) return static_cast<CStemChunk*>(present);
      if (present->GetType() != CDurationChunk::kRestType) return nullptr;
      present->Remove(op, nullptr);
    }
  }
  const unsigned int id = op != nullptr ? op->GetNewID() : 0;
  if (Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpStemIns(event, voice, kType, duration, id));
  } else {
    COpStemIns::DoIt(event, voice, kType, duration, id);
  }
  return dynamic_cast<CStemChunk*>(event->FindSubChunkByID(id));
}

// Selection and copy marks.

void CStemChunk::Select() {
  CDurationChunk::Select();
  for (CNoteChunk* note : m_Notes.GetList()) note->Select();
}

void CStemChunk::Unselect() {
  CDurationChunk::Unselect();
  for (CNoteChunk* note : m_Notes.GetList()) note->Unselect();
}

void CStemChunk::ToCopy(bool toCopy) {
  CDurationChunk::ToCopy(toCopy);
  for (CNoteChunk* note : m_Notes.GetList()) note->ToCopy(toCopy);
}

void CStemChunk::UnhighlightAll() {
  Unhighlight();
  for (CNoteChunk* note : m_Notes.GetList()) note->Unhighlight();
}

void CStemChunk::AddToList(CScoreObjectList& list) {
  for (CNoteChunk* note : m_Notes.GetList()) note->AddToList(list);
  list.push_back(this);
}

CChunk* CStemChunk::FindSubChunkByID(unsigned int id) {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetID() == id) return note;
  return nullptr;
}

// Record.

namespace {

// Identifiers read from a record to be stored later: a stem's few notes in
// place, a longer list on the heap.
class StagedIDs {
 public:
  // The room for a list of `count` that the loader fills.
  unsigned int* Places(size_t count) {
    m_nCount = count;
    if (count <= kInline) return m_Inline;
    m_Heap.resize(count);
    return m_Heap.data();
  }
  void clear() { m_nCount = 0; }
  size_t Count() const { return m_nCount; }
  const unsigned int* Data() const { return m_nCount <= kInline ? m_Inline : m_Heap.data(); }

 private:
  static constexpr size_t kInline = 8;
  unsigned int m_Inline[kInline];
  std::vector<unsigned int> m_Heap;
  size_t m_nCount = 0;
};

}  // namespace

bool CStemChunk::Load(CQVFLoader& loader) {
  const bool base = CDurationChunk::Load(loader);
  const unsigned short version = loader.GetVersion();
  CQVFFieldReader::ReadRun(loader, kFixedBytes, [&](auto& fields) {
    for (int i = CStemArticulation::kStaccato; i <= CStemArticulation::kBowing; ++i)
      m_Articulation.Set(i, static_cast<signed char>(fields.GetValue(1)));
    if (version > kLastVersionWithoutSforzando)
      m_Articulation.Set(CStemArticulation::kSforzando, static_cast<signed char>(fields.GetValue(1)));
    m_Articulation.Set(CStemArticulation::kAccentPercent, static_cast<signed char>(fields.GetValue(1)));
    m_Articulation.Set(CStemArticulation::kStaccatoPercent, static_cast<signed char>(fields.GetValue(1)));
    m_Articulation.Set(CStemArticulation::kTenutoPercent, static_cast<signed char>(fields.GetValue(1)));
    if (version > kLastVersionWithoutOrnamentAccidentals) {
      m_Articulation.Set(CStemArticulation::kUpperAccidental, static_cast<signed char>(fields.GetValue(1)));
      m_Articulation.Set(CStemArticulation::kLowerAccidental, static_cast<signed char>(fields.GetValue(1)));
    }
    m_nHeight = static_cast<int>(fields.GetValue(4));
    if (version > kLastVersionWithoutHalfBeam) SetHookSide(static_cast<int>(fields.GetValue(1)));
  });
  // The record names the notes before the links, and the lists keep the
  // links first: the notes wait aside while the links are read, so that
  // each list is filled as the last one and no identifier has to move.
  StagedIDs notes;
  loader.LoadIDList(notes);
  loader.LoadIDList(m_LoadIDs[kLinkList]);
  std::copy_n(notes.Data(), notes.Count(), m_LoadIDs[kNoteList].Places(notes.Count()));
  if (m_nHeight > kLongestHeight || m_nHeight < -kLongestHeight) {
    // A stem longer than the page's whole reach would carry its end past
    // the range of an int: the record is damaged.
    m_nHeight = 0;
    loader.MarkDamaged();
    return false;
  }
  return base && !loader.HasReadPastEnd();
}

void CStemChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CDurationChunk::SaveContents(saver, onlyMarked);
  auto byte = [&](int index) { saver.AddValue(static_cast<unsigned char>(m_Articulation.Get(index)), 1); };
  for (int i = CStemArticulation::kStaccato; i <= CStemArticulation::kSforzando; ++i) byte(i);
  byte(CStemArticulation::kAccentPercent);
  byte(CStemArticulation::kStaccatoPercent);
  byte(CStemArticulation::kTenutoPercent);
  byte(CStemArticulation::kUpperAccidental);
  byte(CStemArticulation::kLowerAccidental);
  saver.AddValue(static_cast<unsigned int>(m_nHeight), 4);
  saver.AddValue(static_cast<unsigned int>(GetHookSide()) & 0xFF, 1);
  std::list<CNoteChunk*> notes;
  for (CNoteChunk* note : m_Notes.GetList())
    if (!onlyMarked || note->IsToCopy()) notes.push_back(note);
  saver.AddValue(static_cast<unsigned int>(notes.size()), 2);
  for (CNoteChunk* note : notes) saver.AddValue(note->GetID(), 4);
  std::list<unsigned int> links;
  if (GetBeam() != nullptr && (!onlyMarked || GetBeam()->IsToCopy())) links.push_back(GetBeam()->GetID());
  if (m_pLongTremolo != nullptr && (!onlyMarked || m_pLongTremolo->IsToCopy())) links.push_back(m_pLongTremolo->GetID());
  saver.AddValue(static_cast<unsigned int>(links.size()), 2);
  for (unsigned int id : links) saver.AddValue(id, 4);
}

void CStemChunk::SaveSubChunks(CQVFSaver& saver, bool onlyMarked) {
  for (CNoteChunk* note : m_Notes.GetList())
    if (!onlyMarked || note->IsToCopy()) note->Save(saver, onlyMarked);
}

void CStemChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 3) return;
  const unsigned int id = object->GetID();
  if (object->GetType() == CNoteChunk::kType && IsOnList(kNoteList, id)) {
    // The notes are taken in the record's order, each once; the stem's
    // finish puts them in pitch order with one stable sort, equal pitches in
    // the record's order, as putting each in its place at once would. What
    // runs between the two (the rest of the connection, the objects that
    // finish before the stem, a paste's clefs and accidentals) reads no
    // stem's notes where their order matters.
    auto& notes = m_Notes.GetList();
    auto* note = static_cast<CNoteChunk*>(object);
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    return;
  }
  // The beam connects itself; a beam this stem does not list is nothing to
  // it either, so neither asks for the list.
  if (object->GetType() == CBeamChunkData::kType) return;
  if (object->GetType() == MakeTypeCode("tre-") && IsOnList(kLinkList, id)) {
    m_pLongTremolo = static_cast<CLongChunkData*>(object);
    return;
  }
  CDurationChunk::ConnectSelfTo(object);
}

void CStemChunk::OnFinishLoading() {
  // A note that names another stem, or none, is not this stem's (a damaged
  // file): listed here it would outlive its removal as a stray.
  m_Notes.GetList().remove_if([this](const CNoteChunk* note) { return note->GetParent() != this; });
  // So with a two-note tremolo that names other stems: it would not let go
  // of this stem when destroyed.
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(m_pLongTremolo);
  if (tremolo == nullptr || (tremolo->GetFirstStem() != this && tremolo->GetPair(tremolo->GetFirstStem()) != this))
    m_pLongTremolo = nullptr;
  // The connection took the notes in the record's order: here they stand
  // by pitch, and the lowest and highest are taken.
  m_Notes.SortChunks();
  ManageNoteSides();
}

void CStemChunk::AddNoteID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kNoteList].push_back(id);
}

void CStemChunk::AddLongChunkID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kLinkList].push_back(id);
}

// Notes.

bool CStemChunk::InsertNote(CNoteBaseChunk* note) {
  if (note == nullptr || note->GetType() != CNoteChunk::kType) return false;
  if (note->GetParent() != this) return note->InsertSelf(this);
  auto& notes = m_Notes.GetList();
  auto* head = static_cast<CNoteChunk*>(note);
  if (std::find(notes.begin(), notes.end(), head) == notes.end()) notes.push_back(head);
  NotesChanged();
  return true;
}

bool CStemChunk::RemoveNote(CNoteBaseChunk* note) {
  if (note == nullptr || note->GetType() != CNoteChunk::kType) return false;
  m_Notes.GetList().remove(static_cast<CNoteChunk*>(note));
  NotesChanged();
  return true;
}

void CStemChunk::NotesChanged() {
  m_Notes.SortChunks();
  ManageNoteSides();
  if (GetBeam() != nullptr) GetBeam()->RecalculateSelf();
  if (GetVerticalEvent() != nullptr) GetVerticalEvent()->RecalculateArpeggio();
  ReassociateArticulationGroups();
  RecalculateArticulationGroups();
}

void CStemChunk::ReassociateArticulationGroups() {
  CDurationChunk::ReassociateArticulationGroups();
  if (m_pLongTremolo != nullptr) m_pLongTremolo->ReassociateMidi();
}

CNoteChunk* CStemChunk::GetTopArpeggioNote() const {
  const CVerticalEventChunk* event = GetVerticalEvent();
  auto* arpeggio = event != nullptr ? dynamic_cast<CArpeggioChunk*>(event->GetArpeggio()) : nullptr;
  if (arpeggio == nullptr) return nullptr;
  for (auto it = m_Notes.GetList().rbegin(); it != m_Notes.GetList().rend(); ++it)
    if (arpeggio->Takes(*it)) return *it;
  return nullptr;
}

CNoteChunk* CStemChunk::GetBottomArpeggioNote() const {
  const CVerticalEventChunk* event = GetVerticalEvent();
  auto* arpeggio = event != nullptr ? dynamic_cast<CArpeggioChunk*>(event->GetArpeggio()) : nullptr;
  if (arpeggio == nullptr) return nullptr;
  for (CNoteChunk* note : m_Notes.GetList())
    if (arpeggio->Takes(note)) return note;
  return nullptr;
}

int CStemChunk::GetPitchForMusicNote(int a, int b) const {
  const CMeasure* measure = GetParentMeasure();
  return measure != nullptr ? measure->GetPitchForMusicNote(GetLogicalPos(), a, b) : 0;
}

CNoteBaseChunk* CStemChunk::CreateNote(unsigned int id) {
  auto* note = new CNoteChunk(id, 0, ACC_NONE);
  if (!InsertNote(note)) {
    delete note;
    return nullptr;
  }
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->NoteCreated(note);
  return note;
}

void CStemChunk::OnNotePitchAccidentalChange() {
  m_Notes.SortChunks();
  ManageNoteSides();
  OnPositionChange();
}

void CStemChunk::PostRecogRecalculation() {
  m_Notes.SortChunks();
  ManageNoteSides();
}

CNoteBaseChunk* CStemChunk::GetFirstNote() { return m_Notes.GetList().empty() ? nullptr : m_Notes.GetList().front(); }

CNoteBaseChunk* CStemChunk::GetLastNote() { return m_Notes.GetList().empty() ? nullptr : m_Notes.GetList().back(); }

CNoteBaseChunk* CStemChunk::GetNextNote(CNoteBaseChunk* note) {
  const auto& notes = m_Notes.GetList();
  if (note == nullptr) return GetFirstNote();
  auto it = std::find(notes.begin(), notes.end(), note);
  if (it == notes.end() || std::next(it) == notes.end()) return nullptr;
  return *std::next(it);
}

CNoteChunk* CStemChunk::GetFirstNote2() { return static_cast<CNoteChunk*>(GetFirstNote()); }

CNoteChunk* CStemChunk::GetLastNote2() { return static_cast<CNoteChunk*>(GetLastNote()); }

CNoteChunk* CStemChunk::GetNoteOnPos(int i) const {
  const auto& notes = m_Notes.GetList();
  if (i < 0 || i >= static_cast<int>(notes.size())) return nullptr;
  return *std::next(notes.begin(), i);
}

int CStemChunk::GetPosNum(const CNoteChunk* note) const {
  int i = 0;
  for (const CNoteChunk* n : m_Notes.GetList()) {
    if (n == note) return i;
    ++i;
  }
  return -1;
}

CNoteChunk* CStemChunk::FindNote(int pitch) const {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetPitch() == pitch) return note;
  return nullptr;
}

CNoteChunk* CStemChunk::FindNoteWithMusicPitch(int musicPitch) const {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetMusicPitch() == musicPitch) return note;
  return nullptr;
}

CNoteChunk* CStemChunk::FindNoteWithMidiPitch(int midiPitch) const {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetMidiPitch(false) == midiPitch) return note;
  return nullptr;
}

int CStemChunk::GetMaxNotePitch() const { return m_Notes.GetList().empty() ? 0 : m_Notes.GetHighest(); }

int CStemChunk::GetMinNotePitch() const { return m_Notes.GetList().empty() ? 0 : m_Notes.GetLowest(); }

void CStemChunk::CalculateMusicPitches(int staffClassBits) {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetStaffClass() == staffClassBits) note->CalculateMusicPitch();
}

int CStemChunk::GetOctavaModifier() const {
  int modifier = 0;
  for (const Link& link : m_Spanners)
    if (link.kind == kOctaveLink) modifier += link.spanner->GetSubType() == LONG_SUBTYPE_OCTAVE_UP ? 1 : -1;
  return modifier;
}

void CStemChunk::ApplyAccidentals(CAccidentalModifiers& running, int staffClassBits) const {
  for (const CNoteChunk* note : m_Notes.GetList())
    if (note->GetStaffClass() == staffClassBits) note->ApplyAccidental(running);
}

void CStemChunk::StoreMidiPitches() {
  for (CNoteChunk* note : m_Notes.GetList()) note->StoreMidiPitch();
}

void CStemChunk::GenerateMidiPitchesList(MidiPitchesList& list) {
  for (CNoteChunk* note : m_Notes.GetList()) list.Add(note);
}

void CStemChunk::CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list, int staffClassBits) {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetStaffClass() == staffClassBits) list.push_back(NoteMidiPitch{note, note->GetMidiPitch(false)});
}

void CStemChunk::GetStoredMidiPitches(std::list<int>& pitches) {
  for (CNoteChunk* note : m_Notes.GetList()) pitches.push_back(note->GetStoredMidiPitch());
}

bool CStemChunk::IsGraceNote() const { return GetVerticalEvent() != nullptr && GetVerticalEvent()->IsGrace(); }

CDurationChunk* CStemChunk::GetProperlyTiedStem(int side) {
  CDurationChunk* found = nullptr;
  for (CNoteChunk* note : m_Notes.GetList()) {
    CTieChunkData* tie = side == 0 ? note->GetTieIn() : note->GetTieOut();
    if (tie == nullptr) continue;
    CNoteChunk* other = side == 0 ? tie->GetFirstNote() : tie->GetSecondNote();
    if (other == nullptr) return nullptr;
    if (found != nullptr && found != other->GetStem()) return nullptr;
    found = other->GetStem();
  }
  return found;
}

// Height and geometry.

int CStemChunk::GetHeight() const {
  if (GetDuration() < QVF_HALF) return 0;
  if (GetBeam() != nullptr && m_nBeamedHeight != STEM_BEAM_UNSET) return m_nBeamedHeight;
  // A stem pointing into the staff from notes far outside it reaches the
  // middle line, as an engraver draws it; the stored length is kept.
  if (m_nHeight == 0 || m_Notes.GetList().empty() || IsGraceNote() || !IsNotVisiting()) return m_nHeight;
  const int middle = kMiddleLineStep * 256;
  if (m_nHeight < 0) {
    const int from = (GetMinNotePitch() & kStepOfPitch) * 256;
    return from + m_nHeight > middle ? middle - from : m_nHeight;
  }
  const int from = (GetMaxNotePitch() & kStepOfPitch) * 256;
  return from + m_nHeight < middle ? middle - from : m_nHeight;
}

int CStemChunk::GetNormHeight() const { return GetDuration() < QVF_HALF ? 0 : m_nHeight; }

bool CStemChunk::IsInverted() const {
  // A stem points down when its height (GetHeight) is not above 0. The
  // reach to the middle line changes a stem's length but never its side:
  // a down-stem's end stays below its root and an up-stem's above. So the
  // sign is read from the length GetHeight starts from, the beam's or the
  // stored one, without its walk over the heads and its grace check (the
  // heads' placing and the beams ask this of every stem).
  if (GetDuration() < QVF_HALF) return true;
  const int height = GetBeam() != nullptr && m_nBeamedHeight != STEM_BEAM_UNSET ? m_nBeamedHeight : m_nHeight;
  return height <= 0;
}

void CStemChunk::SetHeight(CScoreOperator* op, int height) {
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStemHeight(this, height));
  else
    COpStemHeight::DoIt(this, height);
}


int CStemChunk::GetStartPitchEx() const {
  const int pitch = m_nHeight > 0 ? GetMaxNotePitch() : GetMinNotePitch();
  return pitch * 256;
}

int CStemChunk::GetEndPitchExNormal() const {
  const int pitch = m_nHeight > 0 ? GetMaxNotePitch() : GetMinNotePitch();
  return pitch * 256 + GetNormHeight();
}

bool CStemChunk::SetBeamPos(int pitchEx) {
  m_nBeamedHeight = pitchEx - GetStartPitchEx();
  // The direction the new length gives, asked once: placing the heads'
  // sides changes neither the length nor the duration it follows from.
  const bool inverted = IsInverted();
  // The heads' sides follow the notes (each change of them places them
  // again) and the direction; the new length alone moves nothing.
  const bool placed = NeedsNoteSides(inverted);
  if (placed) ManageNoteSides();
  // A stem on the far side of a kneed beam reaches through the beam lines
  // it carries. The beam's direction is its first stem's: the first stem
  // itself, whose direction was just asked, does not ask it again.
  const CBeamChunkData* beam = GetBeam();
  if (beam == nullptr || beam->GetFirstStem() == this || inverted == beam->IsInverted()) return placed;
  const int lines = GetDuration() >= QVF_EIGHTH ? GetDuration() - 4 : 0;
  int through = lines * 375 - 188;
  if (IsGraceNote()) through /= 2;
  m_nBeamedHeight += inverted ? -through : through;
  return placed;
}

bool CStemChunk::SetBeam(CBeamChunkData* beam) {
  if (!CDurationChunk::SetBeam(beam)) return false;
  if (beam == nullptr) m_nBeamedHeight = STEM_BEAM_UNSET;
  return true;
}

bool CStemChunk::IsVisitingUp() const {
  return std::any_of(m_Notes.GetList().begin(), m_Notes.GetList().end(),
                     [](const CNoteChunk* n) { return n->GetStaffClass() == NOTE_CLASS_ABOVE; });
}

bool CStemChunk::IsVisitingDown() const {
  return std::any_of(m_Notes.GetList().begin(), m_Notes.GetList().end(),
                     [](const CNoteChunk* n) { return n->GetStaffClass() == NOTE_CLASS_BELOW; });
}

bool CStemChunk::IsNotVisiting() const {
  // One walk over the heads (a stem's height asks this of every stem).
  return std::none_of(m_Notes.GetList().begin(), m_Notes.GetList().end(), [](const CNoteChunk* n) {
    const int cls = n->GetStaffClass();
    return cls == NOTE_CLASS_ABOVE || cls == NOTE_CLASS_BELOW;
  });
}

bool CStemChunk::IsFirstInTremolo() {
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(m_pLongTremolo);
  return tremolo != nullptr && tremolo->GetFirstStem() == this;
}

CDurationChunk* CStemChunk::GetTremoloPair() {
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(m_pLongTremolo);
  return tremolo != nullptr ? tremolo->GetPair(this) : nullptr;
}

// Articulation and parameters.

void CStemChunk::SetArticulationDirect(const CStemArticulation& articulation) {
  m_Articulation = articulation;
  RecalcMidiArticulation();
}

void CStemChunk::RecalcMidiArticulation() {
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->StemArticulationChanged(this);
}

void CStemChunk::SetArticulation(CScoreOperator* op, const CStemArticulation& articulation) {
  CScoreAtomOperation::ExecuteThrough(op, new COpStemArticulationChg(this, articulation));
}

void CStemChunk::InsertArticulation(CScoreOperator* op, ArticulationType type, bool above) {
  if (op == nullptr) return;
  CStemArticulation copy = m_Articulation;
  copy.Apply(type, above);
  op->BeginOperation(IDS_UNDO_ARTICULATION);
  CScoreAtomOperation::ExecuteThrough(op, new COpStemArticulationChg(this, copy));
  op->FinishOperation();
}

bool CStemChunk::HasTopArticulation() const {
  return m_Articulation.HasTopArticulation() || static_cast<signed char>(GetFermata()) < 0;
}

bool CStemChunk::HasBottomArticulation() const {
  return m_Articulation.HasBottomArticulation() || static_cast<signed char>(GetFermata()) > 0;
}

void CStemChunk::ChangeHalfBeamDirection(CScoreOperator* op) {
  SetProperty(op, STEM_PARAM_HALF_BEAM, GetHookSide() == 0 ? 1 : 0);
}

int CStemChunk::GetParam(StemParamType type) const {
  switch (type) {
    case STEM_PARAM_HALF_BEAM: return GetHookSide();
    case STEM_PARAM_STACCATO_PERCENT: return static_cast<unsigned char>(m_Articulation.Get(CStemArticulation::kStaccatoPercent));
    case STEM_PARAM_TENUTO_PERCENT: return static_cast<unsigned char>(m_Articulation.Get(CStemArticulation::kTenutoPercent));
    case STEM_PARAM_ACCENT_PERCENT: return static_cast<unsigned char>(m_Articulation.Get(CStemArticulation::kAccentPercent));
    default: return CDurationChunk::GetParam(type);
  }
}

void CStemChunk::SetParamDirect(StemParamType type, int value) {
  switch (type) {
    case STEM_PARAM_HALF_BEAM: SetHookSide(value); break;
    case STEM_PARAM_STACCATO_PERCENT: m_Articulation.Set(CStemArticulation::kStaccatoPercent, static_cast<signed char>(value)); break;
    case STEM_PARAM_TENUTO_PERCENT: m_Articulation.Set(CStemArticulation::kTenutoPercent, static_cast<signed char>(value)); break;
    case STEM_PARAM_ACCENT_PERCENT: m_Articulation.Set(CStemArticulation::kAccentPercent, static_cast<signed char>(value)); break;
    default: CDurationChunk::SetParamDirect(type, value); break;
  }
}

// Spanner links.

void CStemChunk::Associate(SpannerLink kind, CLongChunkData* data) {
  if (data == nullptr) return;
  for (const Link& link : m_Spanners)
    if (link.kind == kind && link.spanner == data) return;
  m_Spanners.push_back(Link{data, kind});
}

void CStemChunk::Deassociate(SpannerLink kind, CLongChunkData* data) {
  std::erase_if(m_Spanners, [&](const Link& link) { return link.kind == kind && link.spanner == data; });
  if (m_Spanners.empty()) m_Spanners.shrink_to_fit();
}

CLongChunkData* CStemChunk::At(SpannerLink kind, int i) const {
  if (i < 0) return nullptr;
  for (const Link& link : m_Spanners)
    if (link.kind == kind && i-- == 0) return link.spanner;
  return nullptr;
}

std::vector<CLongChunkData*> CStemChunk::Spanners(SpannerLink kind) const {
  std::vector<CLongChunkData*> spanners;
  for (const Link& link : m_Spanners)
    if (link.kind == kind) spanners.push_back(link.spanner);
  return spanners;
}
