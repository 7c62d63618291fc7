/*
 * Implements the staff notehead: its record, its links to a stem, ties and glissandi, and the
 * changes to its pitch, accidental and head. Loading takes two steps: Load keeps the linked
 * objects' identifiers in m_LoadIDs, and ConnectSelfTo later turns those of the stem and ties into
 * pointers as the objects are offered. RemoveSelfIfInvalid then discards a note that its stem does
 * not list. Undoable setters go through COpNoteParam, while the Direct methods store the value and
 * tell the stem and its event. A pitch change can spread along the tie chain, so the chain walks
 * guard against cycles.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CNoteChunk.h"

#include <set>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/atoms/COpNoteParam.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/IScoreMidiConversion.h"

namespace {

// The test in Load is "greater than", so 579 is the first version whose stored MIDI pitch is read.
const unsigned short kLastVersionWithoutStoredMidiPitch = 578;
const int kLinkCount = 4;
// A record's fixed fields before its links (the stem, the pitch, the
// accidental, the music pitch and accidental, the stored MIDI pitch) and
// after them (the velocity and the note head).
const unsigned int kPitchBytes = 4 + 4 + 1 + 1 + 1 + 1;
const unsigned int kSoundBytes = 1 + 1;
// The bits a pitch may have: its staff step and its staff-class bits.
const int kPitchBits = NOTE_CLASS_MASK | 0xFFFF;
// These are the slots of the link list in file order. SaveContents writes the four identifiers in
// this order by hand, so both must change together.
enum { kTieIn = 0, kTieOut = 1, kGlissIn = 2, kGlissOut = 3 };

using score_atom_steps::Records;

}  // namespace

CNoteChunk::CNoteChunk(unsigned int id, int pitch, QVF_ACCIDENTAL accidental)
    : CNoteBaseChunk(kType, id),
      m_pParent(nullptr),
      m_nPitch(pitch),
      m_bLeftOfStem(true),
      m_nAccidental(accidental),
      m_nAccidentalOffset(0),
      m_nMusicPitch(0),
      m_nMusicAccidental(0),
      m_nNotehead(0),
      m_pTieIn(nullptr),
      m_pTieOut(nullptr) {}

CNoteChunk::~CNoteChunk() {
  // Ties, glissandi and the stem are told to let go, so that none keeps a pointer to the destroyed
  // note. The base destructor runs afterwards and reports the MIDI twin.
  if (m_pTieIn != nullptr) m_pTieIn->DeassociateDirect(this);
  if (m_pTieOut != nullptr) m_pTieOut->DeassociateDirect(this);
  if (CLongChunkData* in = GetGlissIn()) in->DeassociateChunkDirect(this);
  if (CLongChunkData* out = GetGlissOut()) out->DeassociateChunkDirect(this);
  if (m_pParent != nullptr) m_pParent->RemoveNote(this);
}

void CNoteChunk::ReleaseForDisposal() {
  // The links are dropped without telling the other ends, which leaves the destructor nothing to
  // detach from. Those ends still point here, so this suits only a disposal in which they go too
  // or no longer use the note.
  m_pParent = nullptr;
  m_pTieIn = m_pTieOut = nullptr;
  m_pGlissandi.reset();
}

void CNoteChunk::SetGlissandoLink(CLongChunkData* gliss, bool incoming) {
  // The pair of links is allocated at the first real glissando; clearing a link on a note without
  // one allocates nothing.
  if (m_pGlissandi == nullptr) {
    if (gliss == nullptr) return;
    m_pGlissandi = std::make_unique<Glissandi>();
  }
  (incoming ? m_pGlissandi->in : m_pGlissandi->out) = gliss;
}

CNoteChunk* CNoteChunk::Create(CScoreOperator* op, CStemChunk* stem, int pitch) {
  if (stem == nullptr) return nullptr;
  const unsigned int id = op != nullptr ? op->GetNewID() : 0;
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteIns(stem, id));
  else
    COpNoteIns::DoIt(stem, id);
  auto* note = dynamic_cast<CNoteChunk*>(stem->FindSubChunkByID(id));
  // The insertion step carries only the stem and the identifier, so the pitch follows as a step of
  // its own.
  if (note != nullptr) note->SetPitch(op, pitch, false);
  return note;
}

CDurationChunk* CNoteChunk::GetParent() const { return m_pParent; }

void CNoteChunk::SetParent(CDurationChunk* stem) {
  // A duration chunk of another type counts as no parent, which is what makes the static cast
  // valid.
  m_pParent = stem != nullptr && stem->GetType() == CStemChunk::kType ? static_cast<CStemChunk*>(stem) : nullptr;
}

CStaff* CNoteChunk::GetStaff() const {
  return m_pParent != nullptr && m_pParent->GetParentMeasure() != nullptr ? m_pParent->GetParentMeasure()->GetStaff()
                                                                          : nullptr;
}

CVerticalEventChunk* CNoteChunk::GetEvent() const { return m_pParent != nullptr ? m_pParent->GetVerticalEvent() : nullptr; }

bool CNoteChunk::IsGrace() const { return m_pParent != nullptr && m_pParent->IsGraceNote(); }

void CNoteChunk::SetStemID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kStemList].assign(1, id);
}

// Record.

void CNoteChunk::PrepareLoadData() {
  // The chunk's three lists (the base classes add none): the stem and the
  // links, made at once.
  static_assert(kStemList == 0 && kLinkList == 1, "the lists in their order");
  // One slot for the stem, four for the links and an empty third list. SetStemID and ConnectSelfTo
  // take fewer than three lists to mean that this has not run.
  m_LoadIDs.Shape({1, kLinkCount, 0});
}

bool CNoteChunk::Load(CQVFLoader& loader) {
  CNoteBaseChunk::Load(loader);  // prepares this class's lists
  const bool storedMidiPitch = loader.GetVersion() > kLastVersionWithoutStoredMidiPitch;
  // Taken only after the base Load has shaped the lists, since reshaping them could leave the
  // pointer dangling.
  unsigned int* const stem = &m_LoadIDs[kStemList][0];
  CQVFFieldReader::ReadRun(loader, kPitchBytes, [&](auto& fields) {
    *stem = fields.GetValue(4);
    m_nPitch = static_cast<int>(fields.GetValue(4));
    m_nAccidental = static_cast<QVF_ACCIDENTAL>(fields.GetValue(1));
    m_nMusicPitch = static_cast<int>(fields.GetValue(1));
    // The save masks the value to one byte, so -1 is written as 255 and the signed cast makes it
    // -1 again.
    m_nMusicAccidental = static_cast<signed char>(fields.GetValue(1));
    if (storedMidiPitch) m_nStoredMidiPitch = static_cast<int>(fields.GetValue(1));
  });
  loader.LoadIDList(m_LoadIDs[kLinkList]);
  // A short list is filled up with 0, meaning no link, so that ConnectSelfTo can index the tie
  // slots.
  if (m_LoadIDs[kLinkList].size() < kLinkCount) m_LoadIDs[kLinkList].resize(kLinkCount, 0);
  CQVFFieldReader::ReadRun(loader, kSoundBytes, [&](auto& fields) {
    m_nVelocity = static_cast<int>(fields.GetValue(1));
    m_nNotehead = static_cast<NoteHeadType>(fields.GetValue(1));
  });
  m_RecogRect.Load(loader);
  if ((m_nPitch & ~kPitchBits) != 0) {
    // Bits beyond the staff step and the staff reference name no staff
    // position (and may carry its fine position, pitch * 256, past the
    // range of an int): the record is damaged.
    m_nPitch = 0;
    loader.MarkDamaged();
    return false;
  }
  return !loader.HasReadPastEnd();
}

void CNoteChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CNoteBaseChunk::SaveContents(saver, onlyMarked);
  // Without the flag the music pitch and accidental are written as last computed or loaded. The
  // MIDI pitch below is refreshed on either kind of save.
  if (onlyMarked) {
    CalculateMusicPitch();
    CalculateMusicAccidental();
  }
  StoreMidiPitch();
  saver.AddValue(m_pParent != nullptr ? m_pParent->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nPitch), 4);
  saver.AddValue(m_nAccidental, 1);
  saver.AddValue(static_cast<unsigned int>(m_nMusicPitch) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nMusicAccidental) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nStoredMidiPitch) & 0xFF, 1);
  saver.AddValue(kLinkCount, 2);
  auto id = [](const CScoreObject* object) { return object != nullptr ? object->GetID() : 0u; };
  saver.AddValue(id(m_pTieIn), 4);
  saver.AddValue(id(m_pTieOut), 4);
  saver.AddValue(id(GetGlissIn()), 4);
  saver.AddValue(id(GetGlissOut()), 4);
  saver.AddValue(static_cast<unsigned int>(m_nVelocity) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nNotehead) & 0xFF, 1);
  m_RecogRect.Save(saver);
}

void CNoteChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 3) return;
  const unsigned int id = object->GetID();
  // Only the note's side of the link is set here. The stem must list the note as well, or
  // RemoveSelfIfInvalid deletes it.
  if (object->GetType() == CStemChunk::kType && id == m_LoadIDs[kStemList][0]) {
    m_pParent = static_cast<CStemChunk*>(object);
  } else if (object->GetType() == CTieChunkData::kType && id != 0) {
    auto* tie = static_cast<CTieChunkData*>(object);
    // End 1 of a tie is its second note and end 0 its first, so the tie arriving here takes this
    // note as end 1.
    if (id == m_LoadIDs[kLinkList][kTieIn]) tie->AssociateDirect(1, this);
    if (id == m_LoadIDs[kLinkList][kTieOut]) tie->AssociateDirect(0, this);
  }
  // A glissando is joined from its own side: its record names both notes
  // and sets their links, so that a note never points at a glissando that
  // does not hold it (a damaged file) and would not let go of it.
}

bool CNoteChunk::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  if (m_pParent != nullptr && m_pParent->GetPosNum(this) >= 0) return false;
  if (removed != nullptr) removed->Add(GetID(), GetType());
  // Cleared so that the destructor does not ask a stem to remove a note it does not list. Ties and
  // glissandi are still released there, and the caller must not touch the note after a true
  // answer.
  m_pParent = nullptr;
  delete this;
  return true;
}

// Parameters.

int CNoteChunk::GetParam(NoteParamType type) const {
  switch (type) {
    case NOTE_PARAM_ACCIDENTAL: return m_nAccidental;
    case NOTE_PARAM_PITCH:
    case NOTE_PARAM_PITCH_ONLY: return m_nPitch;
    case NOTE_PARAM_NOTEHEAD: return m_nNotehead;
    default: return CNoteBaseChunk::GetParam(type);
  }
}

void CNoteChunk::SetParamDirect(NoteParamType type, int value) {
  switch (type) {
    case NOTE_PARAM_ACCIDENTAL: SetAccidentalDirect(static_cast<QVF_ACCIDENTAL>(value)); break;
    case NOTE_PARAM_PITCH: ChangePitchDirect(value, false); break;
    case NOTE_PARAM_PITCH_ONLY: ChangePitchDirect(value, true); break;
    case NOTE_PARAM_NOTEHEAD: m_nNotehead = value; break;
    default: CNoteBaseChunk::SetParamDirect(type, value); break;
  }
}

void CNoteChunk::GetAccidentalSizes(int& top, int& bottom, int& width) const {
  GetAccidentalSizes(m_nAccidental, top, bottom, width);
}

void CNoteChunk::GetAccidentalSizes(QVF_ACCIDENTAL code, int& top, int& bottom, int& width) {
  struct Size {
    QVF_ACCIDENTAL code;
    int top, bottom, width;
  };
  static const Size sizes[] = {{ACC_NATURAL, 3, 3, 3},  {12, 3, 3, 6},  {ACC_FLAT, 4, 2, 3},        {36, 4, 3, 6},
                               {ACC_DOUBLE_FLAT, 4, 2, 6}, {52, 4, 3, 8}, {ACC_SHARP, 3, 3, 4},     {132, 3, 3, 6},
                               {ACC_DOUBLE_SHARP, 1, 1, 4}, {196, 1, 1, 6}};
  // Cleared first, so that a code missing from the table gives zero sizes and not leftover values.
  top = bottom = width = 0;
  for (const Size& size : sizes)
    if (size.code == code) {
      top = size.top;
      bottom = size.bottom;
      width = size.width;
    }
}

// Pitch and accidental.

void CNoteChunk::SetPitch(CScoreOperator* op, int pitch, bool thisNoteOnly) {
  CStemChunk* stem = m_pParent;
  // The beam follows one outer note of the stem: the greatest pitch when the stem height is
  // positive, else the least. It is taken before and after the change because another note may
  // become the outer one. With pitches 2 and 5 and a positive height, raising 2 to 4 leaves it at
  // 5 and the beam stays.
  auto endPitch = [stem]() {
    if (stem == nullptr) return 0;
    return stem->GetNormHeight() > 0 ? stem->GetMaxNotePitch() : stem->GetMinNotePitch();
  };
  const int before = endPitch();
  const NoteParamType type = thisNoteOnly ? NOTE_PARAM_PITCH_ONLY : NOTE_PARAM_PITCH;
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteParam(this, type, pitch));
  else
    COpNoteParam::DoIt(this, type, pitch);
  const int after = endPitch();
  CBeamChunkData* beam = stem != nullptr ? stem->GetBeam() : nullptr;
  // A move to another staff class also leaves the beam alone, since the difference would then
  // include class bits and not just staff steps.
  if (beam == nullptr || after == before || (after & NOTE_CLASS_MASK) != (before & NOTE_CLASS_MASK) || op == nullptr)
    return;
  // Beam ends are kept in 256ths of a pitch step: from 5 to 7 gives a shift of 512. Only the end
  // at this stem moves, so a stem inside the beam shifts neither.
  const int shift = (after - before) * 256;
  if (beam->IsFirstStem(stem)) beam->SetLeftPitchEx(op, beam->GetLeftPitchEx() + shift);
  if (beam->IsLastStem(stem)) beam->SetRightPitchEx(op, beam->GetRightPitchEx() + shift);
}

void CNoteChunk::ChangePitchDirect(int pitch, bool thisNoteOnly) {
  // The walk along the tie chain remembers the notes it has changed, so
  // that a chain closing on itself ends.
  std::set<CNoteChunk*> changed;
  std::list<CNoteChunk*> pending{this};
  while (!pending.empty()) {
    CNoteChunk* note = pending.front();
    pending.pop_front();
    if (!changed.insert(note).second) continue;
    note->m_nPitch = pitch;
    if (note->m_pParent != nullptr) note->m_pParent->OnNotePitchAccidentalChange();
    if (CVerticalEventChunk* event = note->GetEvent()) event->OnChangeAccidentalPitch();
    if (thisNoteOnly) break;
    for (CTieChunkData* tie : {note->m_pTieIn, note->m_pTieOut}) {
      if (tie == nullptr) continue;
      CNoteChunk* other = tie == note->m_pTieIn ? tie->GetFirstNote() : tie->GetSecondNote();
      // A neighbour that already has the pitch is not queued, and the walk does not pass beyond
      // it. Setting the first of a chain 3, 3, 5, 3 to 5 changes the second note, stops at the
      // third and leaves the last at 3.
      if (other != nullptr && other->m_nPitch != pitch) pending.push_back(other);
    }
  }
  // The conversion is told only after the walk, when every changed note has its new pitch. The set
  // is ordered by address, so the calls do not follow the chain.
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get())
    for (CNoteChunk* note : changed) conversion->NoteChanged(note);
}

void CNoteChunk::SetAccidentalDirect(QVF_ACCIDENTAL code) {
  m_nAccidental = code;
  if (m_pParent != nullptr) m_pParent->OnNotePitchAccidentalChange();
  if (CVerticalEventChunk* event = GetEvent()) event->OnChangeAccidentalPitch();
}

void CNoteChunk::ChangeAccidental(CScoreOperator* op, QVF_ACCIDENTAL code) {
  if (op != nullptr) op->BeginOperation(IDS_UNDO_ACCIDENTAL);
  std::set<CNoteChunk*> visited;
  CNoteChunk* note = this;
  QVF_ACCIDENTAL value = code;
  while (note != nullptr && visited.insert(note).second) {
    if (Records(op))
      CScoreAtomOperation::ExecuteThrough(op, new COpNoteParam(note, NOTE_PARAM_ACCIDENTAL, value));
    else
      COpNoteParam::DoIt(note, NOTE_PARAM_ACCIDENTAL, value);
    note = static_cast<CNoteChunk*>(note->GetNextTiedNote());
    // Only the first note takes the requested code. Each later note in the chain is given the
    // accidental it already has, so its value stays while its step still runs inside the same
    // operation.
    if (note != nullptr) value = note->m_nAccidental;
  }
  if (op != nullptr) op->FinishOperation();
}

void CNoteChunk::SetNotehead(CScoreOperator* op, NoteHeadType shape) {
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteParam(this, NOTE_PARAM_NOTEHEAD, shape));
  else
    SetParamDirect(NOTE_PARAM_NOTEHEAD, shape);
}

// Ties.

CNoteBaseChunk* CNoteChunk::GetNextTiedNote() { return m_pTieOut != nullptr ? m_pTieOut->GetSecondNote() : nullptr; }

CNoteBaseChunk* CNoteChunk::GetPrevTiedNote() { return m_pTieIn != nullptr ? m_pTieIn->GetFirstNote() : nullptr; }

bool CNoteChunk::ClosesCycle(CNoteChunk* from) const {
  // Walking back from the note the tie would start at: reaching this note
  // means the tie closes a cycle. The walk stops at a note met twice.
  std::set<const CNoteChunk*> visited;
  for (const CNoteChunk* note = from; note != nullptr && visited.insert(note).second;) {
    // For a chain of three notes, a tie from the third back to the first is found by walking
    // third, second, first. A tie from a note to itself is found at once.
    if (note == this) return true;
    note = note->m_pTieIn != nullptr ? note->m_pTieIn->GetFirstNote() : nullptr;
  }
  return false;
}

bool CNoteChunk::SetTieIn(CTieChunkData* tie) {
  // A refused tie leaves the old one in place. If the tie has no first note yet, the walk is empty
  // and the tie is accepted; SetTieOut then makes the check when that end is set.
  if (tie != nullptr && ClosesCycle(tie->GetFirstNote())) return false;
  const bool changed = m_pTieIn != tie;
  m_pTieIn = tie;
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get(); conversion != nullptr && changed)
    conversion->TieChanged(this);
  return true;
}

bool CNoteChunk::SetTieOut(CTieChunkData* tie) {
  // The mirror of the check in SetTieIn, made from the second note's side. The MIDI conversion is
  // not told here, as the arriving end reports the change.
  if (tie != nullptr && tie->GetSecondNote() != nullptr && tie->GetSecondNote()->ClosesCycle(this)) return false;
  m_pTieOut = tie;
  return true;
}

CNoteChunk* CNoteChunk::GetFirstTiedNote() {
  std::set<CNoteChunk*> visited{this};
  CNoteChunk* note = this;
  while (note->m_pTieIn != nullptr) {
    CNoteChunk* previous = note->m_pTieIn->GetFirstNote();
    // The walk ends at a tie without a first note or at a note already seen, so the answer is
    // never null. An untied note answers itself; in a closed ring the result is the last new note
    // reached going back.
    if (previous == nullptr || !visited.insert(previous).second) break;
    note = previous;
  }
  return note;
}
