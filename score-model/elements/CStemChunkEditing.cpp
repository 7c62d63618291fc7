// CStemChunk in the editor: commands of its rectangles, removal, direction
// and pitch changes, voices, beams, ties on whole chords, tremolo partners,
// spanner ends that follow the stem, sharing noteheads with another voice,
// paste and the accidentals a chord puts in force.
#include <set>
#include <vector>

#include "score-model/atoms/AtomSteps.h"
#include "score-model/atoms/CEditAction.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkDeassociate.h"
#include "score-model/atoms/COpNoteHeadChgStem.h"
#include "score-model/atoms/COpStemArticulationChg.h"
#include "score-model/atoms/COpStemDel.h"
#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemLongChunkData.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"

namespace {

// Rectangle flags of the articulation areas.
const unsigned long kAbove = 0x200;
const unsigned long kBelow = 0x400;
// Editor modes.
const int kModeInsert = 0x10;
const int kModeDelete = 0x40;
// The fermata value a removed stem returns to.
const int kStemDefaultFermataValue = 50;
// The side a new stem's half beam points to.
const int kDefaultHookSide = 1;

using score_atom_steps::Records;

using score_atom_steps::Execute;

// A null rectangle gives 0, the same as one outside both areas, so callers treat "no rectangle" as
// the stem itself.
unsigned long AreaOf(const CStaffRect* rect) {
  return rect == nullptr ? 0 : rect->GetFlags() & (kAbove | kBelow);
}

bool InRange(unsigned int c, unsigned int from, unsigned int to) { return c >= from && c <= to; }

// The stem that a neighbouring voice chunk offers for beaming: a 'stem' with
// a beam and the same grace state; else null.
CStemChunk* BeamedNeighbour(CDurationChunk* chunk, bool grace) {
  // The type is checked before the static_cast below; a neighbour in the voice can be another kind
  // of duration chunk, and that one is never offered as a beam partner.
  if (chunk == nullptr || chunk->GetType() != CStemChunk::kType || chunk->GetBeam() == nullptr) return nullptr;
  auto* stem = static_cast<CStemChunk*>(chunk);
  return stem->IsGraceNote() == grace ? stem : nullptr;
}

}  // namespace

// Commands.

unsigned int CStemChunk::GetMainCommand(CStaffRect* rect) {
  const CStemArticulation& a = m_Articulation;
  // In the articulation bytes and the fermata, the sign holds the side: negative is above the
  // stem, positive below, 0 absent. The cast matters for this, as a byte of 0xFF has to read as -1
  // for the tests against zero to work.
  const signed char fermata = static_cast<signed char>(GetFermata());
  switch (AreaOf(rect)) {
    case kAbove: {
      struct Mark { int byte; signed char value; unsigned int command; };
      // The order of the table is the priority: with staccato and accent both above, 16434 is
      // returned and the accent is not reported. Bowing is the one mark with two commands, so its
      // entries match an exact value, -1 or -2, while the other entries accept any negative value.
      static const Mark marks[] = {{CStemArticulation::kStaccato, -1, 16434}, {CStemArticulation::kTenuto, -1, 16435},
                                   {CStemArticulation::kAccent, -1, 16437},   {CStemArticulation::kStrongAccent, -1, 16438},
                                   {CStemArticulation::kMordent, -1, 16441},  {CStemArticulation::kInvertedMordent, -1, 16442},
                                   {CStemArticulation::kTurn, -1, 16548},     {CStemArticulation::kBowing, -1, 16549},
                                   {CStemArticulation::kBowing, -2, 16550}};
      for (const Mark& m : marks)
        if (m.byte == CStemArticulation::kBowing ? a.Get(m.byte) == m.value : a.Get(m.byte) < 0) return m.command;
      if (fermata < 0) return 16439;
      // Sforzando is told apart by value, not by sign, so it is looked up in this area alone and
      // only after every other mark and the fermata have failed.
      if (a.Get(CStemArticulation::kSforzando) == 1) return 16516;
      if (a.Get(CStemArticulation::kSforzando) == 2) return 16517;
      return 0;
    }
    case kBelow: {
      static const int bytes[] = {CStemArticulation::kStaccato, CStemArticulation::kTenuto,
                                  CStemArticulation::kAccent,   CStemArticulation::kStrongAccent,
                                  CStemArticulation::kMordent,  CStemArticulation::kInvertedMordent,
                                  CStemArticulation::kTurn};
      static const unsigned int commands[] = {16434, 16435, 16437, 16438, 16441, 16442, 16548};
      // This is the same priority order as above, with the sign reversed. Bowing and sforzando
      // have no entry here, and the fermata is the last resort.
      for (int i = 0; i < 7; ++i)
        if (a.Get(bytes[i]) > 0) return commands[i];
      return fermata > 0 ? 16439 : 0;
    }
    default:
      // Reached for a null rectangle or one with neither area flag. The command is 16399 plus the
      // duration, so duration 3 gives 16402; duration 4 and anything outside 1 to 9 share the
      // default, 16403.
      switch (GetDuration()) {
        case 1: return 16400;
        case 2: return 16401;
        case 3: return 16402;
        case 5: return 16404;
        case 6: return 16405;
        case 7: return 16406;
        case 8: return 16407;
        case 9: return 16408;
        default: return 16403;
      }
  }
}

// Gives the stem's place in its beam. The first stem is tested before the last, so a stem that is
// both reports 16410, and anything between the two gets 16411.
unsigned int CStemChunk::GetSubCommand1(CStaffRect* rect) {
  if (AreaOf(rect) == kAbove || GetBeam() == nullptr) return 0;
  if (GetBeam()->IsFirstStem(this)) return 16410;
  if (GetBeam()->IsLastStem(this)) return 16412;
  return 16411;
}

unsigned int CStemChunk::GetSubCommand2(CStaffRect* rect) {
  if (AreaOf(rect) == kAbove) return 0;
  return IsGraceNote() ? 16413 : 0;
}

unsigned int CStemChunk::GetSubCommand3(CStaffRect* rect) {
  if (AreaOf(rect) == kAbove) return 0;
  // Either mordent, on whichever side, suppresses the dot command, even on a dotted stem. Without
  // one, only one or two dots have a command; any other count gives 0.
  if (m_Articulation.Get(CStemArticulation::kMordent) != 0 ||
      m_Articulation.Get(CStemArticulation::kInvertedMordent) != 0)
    return 0;
  return GetNumDots() == 1 ? 16432 : GetNumDots() == 2 ? 16433 : 0;
}

unsigned int CStemChunk::GetSubCommand4(CStaffRect* rect) {
  // Only a chord of exactly one note passes the question on to that note. The count test also
  // keeps GetFirstNote2 from being used on an empty stem.
  return GetNumNotes() == 1 ? GetFirstNote2()->GetSubCommand4(rect) : 0;
}

// Tells whether a command may be applied to this stem. Insertion and deletion each decide the
// commands they know; whatever they leave undecided falls through to the last line, where only the
// mode bits 0x100 and 0x400 count. The rectangle plays no part.
bool CStemChunk::IsOperationRealizable(CStaffRect*, int mode, unsigned int command, unsigned long extra) {
  if (((mode & 0x10) != 0 && (mode & 0x10000) != 0 && command == 0) || (extra & 1) != 0) return true;
  const CStemArticulation& a = m_Articulation;
  const bool twoNoteTremolo = HasLongTremolo();
  // Insertion is tested first, so a mode with both bits set is judged as insertion and never
  // reaches the deletion rules.
  if ((mode & kModeInsert) != 0) {
    if (InRange(command, 16400, 16409) || InRange(command, 16434, 16446) || InRange(command, 16498, 16507) ||
        command == 16516 || command == 16517 || InRange(command, 16546, 16550) || command == 16561)
      return true;
    // Adding a dot depends on the present count alone: both dot commands are refused once
    // DURATION_MAX_DOTS is reached.
    if (command == 16432 || command == 16433) return GetNumDots() < DURATION_MAX_DOTS;
    if (command == 16415) return CanInsertMultiTie();
    // A stem that already has a two-note tremolo accepts these commands without a partner search;
    // otherwise a suitable next stem must exist.
    if (InRange(command, 16564, 16567)) return twoNoteTremolo || GetLongTremoloCandidate() != nullptr;
  } else if ((mode & kModeDelete) != 0) {
    // Durations and command 0 need no check of the stem. The range ends at 16408 here but at 16409
    // for insertion, so 16409 goes on to the generic answer.
    if (command == 0 || InRange(command, 16400, 16408)) return true;
    if (command == 16415) return CanDeleteMultiTie();
    if (command == 16432 || command == 16433) return GetNumDots() > 0;
    // A mark can be deleted if its value is nonzero, whichever side it is on. Commands that share
    // a byte, such as the four tremolo ones, get the same answer.
    switch (command) {
      case 16434: return a.Get(CStemArticulation::kStaccato) != 0;
      case 16435: return a.Get(CStemArticulation::kTenuto) != 0;
      case 16437: return a.Get(CStemArticulation::kAccent) != 0;
      case 16438: return a.Get(CStemArticulation::kStrongAccent) != 0;
      case 16439: return GetFermata() != 0;
      case 16441: return a.Get(CStemArticulation::kMordent) != 0;
      case 16442: return a.Get(CStemArticulation::kInvertedMordent) != 0;
      case 16443: case 16444: case 16445: case 16446: return a.Get(CStemArticulation::kTremolo) != 0;
      case 16516: case 16517: return a.Get(CStemArticulation::kSforzando) != 0;
      case 16548: return a.Get(CStemArticulation::kTurn) != 0;
      case 16549: case 16550: return a.Get(CStemArticulation::kBowing) != 0;
      default: break;
    }
    if (InRange(command, 16564, 16567)) return twoNoteTremolo;
  }
  // Two-note tremolo commands are refused outright in insertion mode when
  // no partner exists (handled above); elsewhere the generic answer.
  return (mode & 0x100) != 0 || (mode & 0x400) != 0;
}

// Removal.

bool CStemChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  // With an articulation area the stem survives and loses only marks on that side; without one the
  // whole stem is deleted, together with its notes and its links to a beam and a tremolo.
  const unsigned long area = AreaOf(rect);
  if (area != 0) {
    CEditAction action(op, IDS_UNDO_DELETE_ARTICULATION);
    const signed char fermata = static_cast<signed char>(GetFermata());
    if (area == kAbove ? fermata < 0 : fermata > 0) SetFermata(op, 0);
    // The change is made on a copy and handed to SetArticulation with the operator; editing
    // m_Articulation in place would bypass the operator.
    CStemArticulation copy = m_Articulation;
    if (area == kAbove)
      copy.RemoveTopArticulation();
    else
      copy.RemoveBottomArticulation();
    SetArticulation(op, copy);
    return true;
  }
  CEditAction action(op, IDS_UNDO_DELETE_STEM);
  if (Records(op)) {
    // Every property back to its default through its own atom, so that
    // undoing the deletion restores it.
    SetArticulation(op, CStemArticulation());
    SetHeight(op, GetNormHeight());
    ChangeDots(op, 0, false);
    SetDrawPriority(op, 0);
    SetFermata(op, 0);
    SetProperty(op, STEM_PARAM_FERMATA_VALUE, kStemDefaultFermataValue);
    SetProperty(op, STEM_PARAM_HALF_BEAM, kDefaultHookSide);
    SetHidden(op, false);
  }
  // Removing a note changes the list, so the first note is fetched afresh on each turn instead of
  // iterating over m_Notes.
  while (CNoteChunk* note = GetFirstNote2()) {
    const int before = GetNumNotes();
    note->Remove(op, nullptr);
    if (GetNumNotes() >= before) break;  // the note refused: stop rather than loop
  }
  if (CBeamChunkData* beam = GetBeam()) {
    // The staff is read before the stem leaves the beam, because the cleanup below still needs it
    // and may discard the beam itself.
    CStaff* staff = beam->GetStaff();
    if (op != nullptr)
      Execute(op, new COpLongChunkDeassociate(beam, this));
    else
      beam->DeassociateDirect(this);
    if (staff != nullptr) {
      // Both cleanups must follow the deassociation, so that they see the beam without this stem.
      staff->UnBeamSingleNotes(op);
      staff->RemoveUnusedLongs(op);
    }
  }
  if (m_pLongTremolo != nullptr) m_pLongTremolo->Remove(op, nullptr);
  // The stem goes last, once its notes, beam and tremolo have been dealt with. Steps undone in
  // reverse order then bring the stem back before the things that refer to it.
  if (Records(op)) return Execute(op, new COpStemDel(this));
  return COpStemDel::DoIt(this);
}

// Direction and pitch.

void CStemChunk::Flip(CScoreOperator* op, bool force) {
  // A beam turns as a whole, and only its first stem triggers that. When a command calls Flip on
  // all three stems of a beam, the beam turns once instead of three times. With force set, the
  // stem turns alone, beam or not.
  if (!force && GetBeam() != nullptr) {
    if (GetBeam()->IsFirstStem(this)) GetBeam()->Flip(op);
    return;
  }
  // The sign of the height carries the direction, so a normalised height of 7 becomes -7 and the
  // length is kept.
  SetHeight(op, -GetNormHeight());
}

void CStemChunk::MassPitchChange(CScoreOperator* op, int steps, int staffShift) {
  // The loop runs over a copy, so it does not depend on m_Notes staying unchanged while SetPitch
  // works.
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) {
    // A note with a selected note earlier in its tie chain moves with that
    // one (its SetPitch carries the chain).
    bool carried = false;
    // The visited set ends the walk if the tie chain leads back to a note already seen; without it
    // a closed chain would loop forever.
    std::set<CNoteChunk*> visited{note};
    for (auto* n = static_cast<CNoteChunk*>(note->GetPrevTiedNote()); n != nullptr && visited.insert(n).second;
         n = static_cast<CNoteChunk*>(n->GetPrevTiedNote()))
      if (n->IsSelected()) {
        carried = true;
        break;
      }
    if (carried) continue;
    const int bits = note->GetStaffClass();
    // The staff class becomes -1, 0 or 1 and the shift is added; the next line clamps the sum. A
    // note on the staff above with a shift of 1 gives 0 and lands on its own staff; one on the
    // staff below with the same shift gives 2 and stays below.
    const int c = (bits == NOTE_CLASS_ABOVE ? -1 : bits == NOTE_CLASS_BELOW ? 1 : 0) + staffShift;
    const int cls = c < 0 ? NOTE_CLASS_ABOVE : c == 0 ? NOTE_CLASS_OWN : NOTE_CLASS_BELOW;
    note->SetPitch(op, (note->GetStep() + steps) | cls, false);
  }
}

// Without a model note every head takes the shape. With one, only heads that agree with it in
// pitch, accidental, sounding pitch, duration, dots and being beamed or not are changed, so a
// command over many chords touches just the equivalent notes.
void CStemChunk::MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape) {
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) {
    if (like != nullptr) {
      const CStemChunk* other = like->GetStem();
      if (note->GetPitch() != like->GetPitch() || note->GetAccidental() != like->GetAccidental() ||
          note->GetMidiPitch(false) != like->GetMidiPitch(false) || other == nullptr ||
          other->GetDuration() != GetDuration() || other->GetNumDots() != GetNumDots() ||
          (other->GetBeam() != nullptr) != (GetBeam() != nullptr))
        continue;
    }
    note->SetNotehead(op, shape);
  }
}

// Voices.

void CStemChunk::SplitVoice(CScoreOperator* op) {
  CVerticalEventChunk* event = GetVerticalEvent();
  const int count = GetNumNotes();
  // Splitting needs an even, nonzero number of notes and a free voice in the event. A chord of 4
  // leaves 2 on each stem; a chord of 3 is left alone.
  if (event == nullptr || count == 0 || count % 2 != 0 || event->GetVoicesCount(false) >= VE_VOICE_COUNT) return;
  CEditAction action(op, 0);
  // This stem is turned upright before the new one is made and flipped, so that the two end up
  // pointing opposite ways.
  if (IsInverted()) Flip(op, false);
  CStemChunk* lower = Create(op, event, -1, GetDuration());
  // Create may yield nothing or this very stem; in both cases there is no second stem to receive
  // notes.
  if (lower == nullptr || lower == this) return;
  lower->ChangeDots(op, GetNumDots(), false);
  lower->Flip(op, false);
  for (int i = 0; i < count / 2; ++i) {
    // Each move takes the note out of this stem, so the first note is a new one each time and the
    // first half of the list goes over.
    CNoteChunk* note = GetFirstNote2();
    if (note == nullptr) break;
    if (Records(op))
      Execute(op, new COpNoteHeadChgStem(note, lower));
    else
      COpNoteHeadChgStem::DoIt(note, lower);
  }
}

void CStemChunk::CloneNotesFrom(CScoreOperator* op, CStemChunk* other) {
  // Copying from itself is a no-op, and pitches already in the chord are skipped below, so
  // repeating the call adds no doubles.
  if (other == nullptr || other == this) return;
  CEditAction action(op, 0);
  const std::vector<CNoteChunk*> notes(other->m_Notes.GetList().begin(), other->m_Notes.GetList().end());
  for (CNoteChunk* source : notes) {
    // The whole pitch value, staff class included: a note drawn on the
    // staff above or below stays there.
    if (FindNote(source->GetPitch()) == nullptr) CNoteChunk::Create(op, this, source->GetPitch());
  }
}

// Beams.

void CStemChunk::ConnectWithBothBeams(CScoreOperator* op) {
  CMeasure* measure = GetParentMeasure();
  if (measure == nullptr) return;
  CEditAction action(op, 0);
  CStemChunk* prev = BeamedNeighbour(measure->FindPrevStemInVoice(this, GetVoice()), IsGraceNote());
  CStemChunk* next = BeamedNeighbour(measure->FindNextStemInVoice(this, GetVoice()), IsGraceNote());
  // The previous neighbour's beam is preferred, then the next one's, and a new beam is made only
  // if neither has one. If both have different beams, the next one is joined into the previous one
  // first, so this stem enters a single beam.
  CBeamChunkData* beam = prev != nullptr ? prev->GetBeam() : next != nullptr ? next->GetBeam() : nullptr;
  if (prev != nullptr && next != nullptr && prev->GetBeam() != next->GetBeam())
    prev->GetBeam()->JoinBeamWith(op, next->GetBeam());
  if (beam == nullptr) beam = CBeamChunkData::CreateBeam(op, measure->GetStaff());
  if (beam == nullptr) return;
  beam->Associate(op, this);
  // The beam's pitches depend on its stems, so they are computed only after this stem has been
  // added.
  beam->GetPitchesFromStems(op);
}

void CStemChunk::ConnectWithNextBeam(CScoreOperator* op) {
  CMeasure* measure = GetParentMeasure();
  if (measure == nullptr) return;
  CEditAction action(op, 0);
  CStemChunk* next = BeamedNeighbour(measure->FindNextStemInVoice(this, GetVoice()), IsGraceNote());
  CBeamChunkData* beam = next != nullptr ? next->GetBeam() : CBeamChunkData::CreateBeam(op, measure->GetStaff());
  if (beam == nullptr) return;
  if (op != nullptr)
    Execute(op, new COpLongChunkAssociate(beam, this));
  else
    beam->AssociateDirect(this);
  // Makes this stem the start of its beam: if the beam also holds stems before this one, they are
  // cut off from it. The pitches are recalculated after the cut, from the stems that remain.
  beam->BreakBeamBeforeStem(op, this);
  beam->GetPitchesFromStems(op);
}

void CStemChunk::ConnectWithPrevBeam(CScoreOperator* op) {
  CMeasure* measure = GetParentMeasure();
  if (measure == nullptr) return;
  CEditAction action(op, 0);
  CStemChunk* prev = BeamedNeighbour(measure->FindPrevStemInVoice(this, GetVoice()), IsGraceNote());
  CBeamChunkData* beam = prev != nullptr ? prev->GetBeam() : CBeamChunkData::CreateBeam(op, measure->GetStaff());
  if (beam == nullptr) return;
  beam->Associate(op, this);
  // The mirror of the next-beam case: the cut comes after this stem, so the beam ends here.
  beam->BreakBeamAfterStem(op, this);
  beam->GetPitchesFromStems(op);
}

// Ties and tremolos.

bool CStemChunk::CanInsertMultiTie() const {
  // One note that can take a tie is enough; InsertMultiTie then passes over the others.
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->CanInsertTie()) return true;
  return false;
}

bool CStemChunk::CanDeleteMultiTie() const {
  for (CNoteChunk* note : m_Notes.GetList())
    if (note->GetTieOut() != nullptr) return true;
  return false;
}

void CStemChunk::InsertMultiTie(CScoreOperator* op, bool flip) {
  CEditAction action(op, IDS_UNDO_MULTI_TIE);
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) {
    // A note that already cannot take a tie, or whose insertion fails, is skipped, so the flip
    // below affects only ties made by this call.
    if (!note->CanInsertTie() || !note->InsertTie(op, false)) continue;
    CTieChunkData* tie = note->GetTieOut();
    if (flip && tie != nullptr) tie->SetProperty(op, TIE_PROPERTY_BELOW, tie->GetProperty(TIE_PROPERTY_BELOW) != 0 ? 0 : 1);
  }
}

void CStemChunk::DeleteMultiTie(CScoreOperator* op) {
  CEditAction action(op, IDS_UNDO_DELETE_MULTI_TIE);
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) note->DeleteTie(op);
}

// Repairs ties that are not yet usable: each incoming or outgoing one gets a partner note if a
// candidate is found and is removed otherwise. Chords with at least one surviving outgoing tie are
// then completed with ties on their other notes.
void CStemChunk::PostRecog_ManageTies(CScoreOperator* op) {
  CEditAction action(op, 0);
  std::vector<CStemChunk*> stems{this};
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) {
    if (CTieChunkData* in = note->GetTieIn(); in != nullptr && !in->IsUsefull()) {
      if (CNoteChunk* candidate = note->FindTiePairCandidateBack()) {
        // End 0 is the tie's start and end 1 its finish. The earlier chord is remembered because
        // its outgoing ties are completed below, too.
        in->AssociateDirect(0, candidate);
        stems.push_back(candidate->GetStem());
      } else {
        in->Remove(op, nullptr);
      }
    }
    if (CTieChunkData* out = note->GetTieOut(); out != nullptr && !out->IsUsefull()) {
      if (CNoteChunk* candidate = note->FindTiePairCandidate()) {
        // The candidate's present incoming tie is removed before the new one is attached, so the
        // note does not end up with two.
        if (CTieChunkData* present = candidate->GetTieIn()) present->Remove(op, nullptr);
        out->AssociateDirect(1, candidate);
      } else {
        out->Remove(op, nullptr);
      }
    }
  }
  // Only stems that already have an outgoing tie are completed. If one note of three is tied, the
  // other two get ties where CanInsertTie allows it. A stem listed twice does no harm, as its tied
  // notes are skipped.
  for (CStemChunk* stem : stems)
    if (stem != nullptr && stem->CanDeleteMultiTie()) stem->InsertMultiTie(op, false);
}

CStemChunk* CStemChunk::GetLongTremoloCandidate() const {
  const CMeasure* measure = GetParentMeasure();
  if (measure == nullptr || measure->GetStaff() == nullptr) return nullptr;
  // The search goes through the staff, not just the measure, so the partner can lie beyond the
  // barline.
  CDurationChunk* next = measure->GetStaff()->FindNextStemInVoice(this, GetVoice());
  if (next == nullptr || next->GetType() != kType) return nullptr;
  auto* other = static_cast<CStemChunk*>(next);
  if (IsGraceNote() || other->IsGraceNote() || HasLongTremolo() || other->HasLongTremolo()) return nullptr;
  if (other->GetDuration() != GetDuration() || other->GetNumDots() != GetNumDots()) return nullptr;
  // From QVF_EIGHTH on, a beam on either stem rules the pair out; longer durations are not checked
  // for beams.
  if (GetDuration() >= QVF_EIGHTH && (GetBeam() != nullptr || other->GetBeam() != nullptr)) return nullptr;
  return other;
}

// Sharing heads.

bool CStemChunk::CanOverlapWith(CStemChunk* other) const {
  // Heads can be shared only by stems that point in opposite directions.
  if (other == nullptr || IsInverted() == other->IsInverted()) return false;
  const std::vector<CNoteChunk*> mine(m_Notes.GetList().begin(), m_Notes.GetList().end());
  const std::vector<CNoteChunk*> theirs(other->m_Notes.GetList().begin(), other->m_Notes.GetList().end());
  if (mine.empty() || theirs.empty()) return false;
  // Skip the heads of each stem that lie above the other stem's highest.
  size_t i = 0;
  while (i < mine.size() && mine[i]->GetPitch() > theirs.back()->GetPitch()) ++i;
  size_t j = 0;
  while (j < theirs.size() && theirs[j]->GetPitch() > mine.back()->GetPitch()) ++j;
  // If skipping used up either chord, they have no heads left in common to compare.
  if (i == mine.size() || j == theirs.size()) return false;
  // The remaining heads are compared in pairs and every pair must agree. The loop stops with the
  // shorter chord, so with 3 heads against 2 the third is not tested.
  for (; i < mine.size() && j < theirs.size(); ++i, ++j)
    if (!mine[i]->CanOverlapWith(theirs[j])) return false;
  return true;
}

// Spanner ends that follow the stem.

namespace {

// Whether a spanner starts (ends) at the event, by its stems.
template <class Stems>
bool Touches(const Stems& stems, const CVerticalEventChunk* event, bool start) {
  if (stems.empty()) return false;
  // The events are compared, not the stems, so a spanner attached to another voice's stem at the
  // same moment counts as touching here.
  const CStemChunk* stem = start ? stems.front() : stems.back();
  return stem != nullptr && stem->GetVerticalEvent() == event;
}

// Returns the number of stems a spanner covers and reports whether it starts or ends at the event.
// Other spanner types give 0 with both flags false, which makes MoveEnds pass over them.
int StemCount(CLongChunkData* spanner, bool& touchesStart, bool& touchesEnd, const CVerticalEventChunk* event) {
  if (auto* slur = dynamic_cast<CSlurChunkData*>(spanner)) {
    touchesStart = Touches(slur->GetStems(), event, true);
    touchesEnd = Touches(slur->GetStems(), event, false);
    return static_cast<int>(slur->GetStems().size());
  }
  if (auto* line = dynamic_cast<CStemLongChunkData*>(spanner)) {
    touchesStart = Touches(line->GetStems(), event, true);
    touchesEnd = Touches(line->GetStems(), event, false);
    return static_cast<int>(line->GetStems().size());
  }
  touchesStart = touchesEnd = false;
  return 0;
}

// Moves the start or end markers of the spanners that begin or finish at this stem's event to pos.
// Markers in another measure are moved only with anyMeasure.
void MoveEnds(CStemChunk* stem, const std::vector<CLongChunkData*>& spanners, CScoreOperator* op, int pos,
              bool anyMeasure, bool force, bool starts, bool forceOnly) {
  CMeasure* measure = stem->GetParentMeasure();
  for (CLongChunkData* spanner : spanners) {
    bool atStart = false, atEnd = false;
    const int stems = StemCount(spanner, atStart, atEnd, stem->GetVerticalEvent());
    if (!(starts ? atStart : atEnd)) continue;
    CLongChunkEnd* marker = starts ? spanner->GetStartEnd() : spanner->GetEndEnd();
    if (marker == nullptr) continue;
    if (!anyMeasure && marker->GetMeasure() != measure) continue;
    if (marker->GetMeasure() == measure) {
      // Beyond means the marker already reaches pos or further out: a start at 100 with pos 120,
      // or an end at 140 with pos 120.
      const bool beyond = starts ? pos >= marker->GetLogicalPos() : pos <= marker->GetLogicalPos();
      // Such a marker stays put with force, or, unless forceOnly is set, when the spanner has
      // fewer than two stems. A slur over three stems starting at 100 is thus pulled in to 120
      // without force, while one on a single stem keeps its extent.
      const bool keep = forceOnly ? force : (force || stems < 2);
      if (beyond && keep) continue;
      // A hairpin that runs on past its last note to the bar's end (to the
      // barline, where the next mark usually follows) keeps reaching it
      // when that note moves: pulled back to the note it would end short.
      if (!starts && beyond && marker->GetLogicalPos() >= QVF_LOGICAL_WIDTH &&
          dynamic_cast<CHairpinChunkData*>(spanner) != nullptr)
        continue;
    }
    marker->MoveTo(op, measure, pos);
  }
}

}  // namespace

void CStemChunk::MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  CDurationChunk::MoveAllLongSymbolBegsTo(op, pos, anyMeasure, force);
  for (SpannerLink kind : {kSlurLink, kDynamicsLink, kOctaveLink})
    MoveEnds(this, Spanners(kind), op, pos, anyMeasure, force, true, false);
  // Trills pass forceOnly, so a trill on a single note is pulled in to pos as well unless force is
  // set.
  MoveEnds(this, Spanners(kTrillLink), op, pos, anyMeasure, force, true, true);
}

// Ends follow the same scheme as starts, after the base class has moved the spanners it handles
// itself.
void CStemChunk::MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  CDurationChunk::MoveAllLongSymbolEndsTo(op, pos, anyMeasure, force);
  for (SpannerLink kind : {kSlurLink, kDynamicsLink, kOctaveLink})
    MoveEnds(this, Spanners(kind), op, pos, anyMeasure, force, false, false);
  MoveEnds(this, Spanners(kTrillLink), op, pos, anyMeasure, force, false, true);
}

// Paste.

void CStemChunk::PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice, CScoreOperator* op,
                                                     CPasteAssociationsMap* map, ClipboardData* clip) {
  if (event == nullptr || op == nullptr) return;
  if (event->IsTabulatureVE()) {
    // A tablature event takes only voices 0 and 1. Of the stem's own properties, just duration and
    // dots are carried over there.
    if (voice != 0 && voice != 1) return;
    CTabulatureStemChunk* chord = CTabulatureStemChunk::Create(op, event, voice, GetDuration());
    if (chord == nullptr) return;
    if (map != nullptr) map->insert(GetID(), chord);
    chord->ChangeDots(op, GetNumDots(), false);
    const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
    for (CNoteChunk* note : notes) note->PasteCopyOfSelfToTabulatureStemChunk(chord, op, map, clip);
    return;
  }
  CStemChunk* copy = Create(op, event, voice, GetDuration());
  if (copy == nullptr) return;
  // The copy is entered under the original's ID before its notes are pasted, since they receive
  // the same map.
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetHeight(op, GetNormHeight());
  copy->SetDrawPriority(op, GetDrawPriority());
  copy->SetFermata(op, GetFermata());
  copy->SetProperty(op, STEM_PARAM_FERMATA_VALUE, GetFermataValue());
  copy->ChangeDots(op, GetNumDots(), false);
  // The atom is run directly; this relies on the check at the top that op is not null.
  Execute(op, new COpStemArticulationChg(copy, m_Articulation));
  const std::vector<CNoteChunk*> notes(m_Notes.GetList().begin(), m_Notes.GetList().end());
  for (CNoteChunk* note : notes) note->PasteCopyOfSelfToStemChunk(copy, op, map, clip);
}

// Accidentals.

void CStemChunk::SetupAccidentalsModifiers(CAccidentalModifiers& state, int classBits) const {
  const CVerticalEventChunk* event = GetVerticalEvent();
  CClefChunk* clef = event != nullptr ? event->GetClef(classBits) : nullptr;
  // Percussion and tablature clefs give staff positions no letter names, so accidentals there put
  // nothing in force.
  if (clef == nullptr || clef->GetClefType() == CLEF_PERCUSSION || clef->GetClefType() == CLEF_TABLATURE) return;
  for (const CNoteChunk* note : m_Notes.GetList()) {
    // Only notes of the requested staff class count, because the clef was fetched for that class
    // and would misread notes drawn on a neighbouring staff.
    if (note->GetStaffClass() != classBits) continue;
    const QVF_ACCIDENTAL code = note->GetAccidental();
    // An accidental in parentheses is a reminder and leaves the state as it was.
    if (code == ACC_NONE || (code & ACC_PARENTHESES) != 0) continue;
    const int letterPitch = clef->GetLetterPitchForStaffPitch(note->GetStep());
    int alteration;
    // The two lowest bits of the code are masked off, so variants of one accidental fall into the
    // same case; unknown codes are skipped.
    switch (code & ~3) {
      case ACC_SHARP: alteration = 1; break;
      case ACC_DOUBLE_SHARP: alteration = 2; break;
      case ACC_FLAT: alteration = -1; break;
      case ACC_DOUBLE_FLAT: alteration = -2; break;
      case ACC_NATURAL: alteration = 0; break;
      default: continue;
    }
    // Rounds down instead of toward zero, to match the nonnegative letter index below. Letter
    // pitch -1 gives octave -1 and letter 6, and -7 gives octave -1 and letter 0; plain division
    // would put -1 in octave 0.
    const int octave = letterPitch >= 0 ? letterPitch / 7 : -((-letterPitch + 6) / 7);
    state.Set(octave, ((letterPitch % 7) + 7) % 7, alteration);
  }
}
