// The note's letter name and MIDI pitch from clef, key, the accidentals in
// force, ties and octave lines, and the respelling that makes a note sound a
// given MIDI pitch.
#include <list>
#include <set>
#include <vector>

#include "operations/CScoreOperator.h"
#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// Semitones of each unaltered letter above C, indexed 0 C .. 6 B.
const int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The order in which a key signature alters the letters (0 C .. 6 B).
const int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
const int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};

// Rounds down for a positive b, where plain C++ division would round toward zero: FloorDiv(-1, 7)
// is -1, not 0. Letters below octave 0 need this to land in the right octave.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The reverse of AlterationOf for -2..2, except that 0 gives ACC_NONE and not a natural; a caller
// that needs a natural sign must choose it itself.
QVF_ACCIDENTAL CodeOf(int alteration) {
  switch (alteration) {
    case -2: return ACC_DOUBLE_FLAT;
    case -1: return ACC_FLAT;
    case 1: return ACC_SHARP;
    case 2: return ACC_DOUBLE_SHARP;
    default: return ACC_NONE;
  }
}

// Spells a MIDI pitch in a key (kind 32 flats or 128 sharps, count 0..7):
// the key's own notes take the key's spelling; the others are the sharp of
// the letter below in sharp keys and in C, the flat of the letter above in
// flat keys. Gives the octave (of the letter), the letter and the absolute
// accidental code (0 for an unaltered letter).
void SpellMidiPitch(int midi, int kind, int count, int& octave, int& letter, QVF_ACCIDENTAL& code) {
  int keyAlteration[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < count && i < 7; ++i) {
    if (kind == ACC_SHARP) keyAlteration[kSharpOrder[i]] = 1;
    if (kind == ACC_FLAT) keyAlteration[kFlatOrder[i]] = -1;
  }
  // The remainder of a negative number is negative in C++, so 12 is added to bring the pitch class
  // into 0..11.
  const int pc = ((midi % 12) + 12) % 12;
  int alteration = 0;
  letter = -1;
  // First choice: a note of the key itself. The sum wraps around the octave, so with seven sharps
  // pitch class 0 is found as letter 6 raised (11 + 1 = 12).
  for (int l = 0; l < 7 && letter < 0; ++l)
    if (((kSemitones[l] + keyAlteration[l]) % 12 + 12) % 12 == pc) {
      letter = l;
      alteration = keyAlteration[l];
    }
  // Second choice: an unaltered letter outside the key, such as pitch class 5 with one sharp,
  // where the key holds 6 instead.
  for (int l = 0; l < 7 && letter < 0; ++l)
    if (kSemitones[l] == pc) letter = l;
  // What remains lies between two letters, so one of the branches always matches and letter is a
  // valid index afterwards. Pitch class 10 becomes 11 lowered in flat keys and 9 raised otherwise.
  for (int l = 0; l < 7 && letter < 0; ++l) {
    if (kind == ACC_FLAT && kSemitones[l] == (pc + 1) % 12) {
      letter = l;
      alteration = -1;
    } else if (kind != ACC_FLAT && kSemitones[l] == pc - 1) {
      letter = l;
      alteration = 1;
    }
  }
  // The alteration is taken off first, so that the octave is the letter's and not the sounding
  // pitch's: MIDI 60 spelled as letter 6 raised gives (60 - 1 - 11) / 12 = 4, while spelled as
  // letter 0 it gives 5.
  octave = FloorDiv(midi - alteration - kSemitones[letter], 12);
  code = CodeOf(alteration);
}

}  // namespace

int CNoteChunk::Semitone(int letter) { return letter >= 0 && letter < 7 ? kSemitones[letter] : 0; }

// Only ACC_NONE lets the state in force through; any other code replaces it, and a natural falls
// to the default and gives 0.
int CNoteChunk::AlterationOf(QVF_ACCIDENTAL code, int state) {
  switch (code) {
    case ACC_DOUBLE_FLAT: return -2;
    case ACC_FLAT: return -1;
    case ACC_SHARP: return 1;
    case ACC_DOUBLE_SHARP: return 2;
    case ACC_NONE: return state;
    default: return 0;
  }
}

CClefChunk* CNoteChunk::GetClefForClass() const {
  CVerticalEventChunk* event = GetEvent();
  return event != nullptr ? event->GetClef(GetStaffClass()) : nullptr;
}

int CNoteChunk::GetStateFor(int octave, int letter) const {
  CVerticalEventChunk* event = GetEvent();
  return event != nullptr ? event->GetAccidentalModifiers(GetStaffClass()).Get(octave, letter) : 0;
}

int CNoteChunk::GetOctavaModifier() const { return m_pParent != nullptr ? m_pParent->GetOctavaModifier() : 0; }

// The note's own sign wins and is returned with its flag bits; without one the alteration in force
// at the note's letter and octave is turned into a code.
QVF_ACCIDENTAL CNoteChunk::GetModifiedAccidental() const {
  if (m_nAccidental != ACC_NONE) return m_nAccidental;
  CClefChunk* clef = GetClefForClass();
  if (clef == nullptr) return ACC_NONE;
  // A letter pitch is octave * 7 + letter: 37 is octave 5, letter 2, and -1 is octave -1, letter
  // 6.
  const int letterPitch = clef->GetLetterPitchForStaffPitch(GetStep());
  return CodeOf(GetStateFor(FloorDiv(letterPitch, 7), ((letterPitch % 7) + 7) % 7));
}

void CNoteChunk::CalculateMusicPitch() {
  CClefChunk* clef = GetClefForClass();
  m_nMusicPitch = clef != nullptr ? clef->GetLetterPitchForStaffPitch(GetStep()) : 0;
}

void CNoteChunk::CalculateMusicAccidental() {
  CClefChunk* clef = GetClefForClass();
  if (clef == nullptr) {
    m_nMusicAccidental = 0;
    return;
  }
  const int letterPitch = clef->GetLetterPitchForStaffPitch(GetStep());
  int state = GetStateFor(FloorDiv(letterPitch, 7), ((letterPitch % 7) + 7) % 7);
  // A continued tie carries the alteration of its first note, since the state in force here may
  // not include it. A natural on this note blocks that. The first note is recalculated on the
  // spot, so the order in which notes are processed does not matter.
  if (state == 0 && (m_nAccidental & ACC_NATURAL) == 0 && m_pTieIn != nullptr) {
    CNoteChunk* first = GetFirstTiedNote();
    if (first != this) {
      first->CalculateMusicAccidental();
      state = first->m_nMusicAccidental;
    }
  }
  m_nMusicAccidental = state;
}

// The pitch is split into its staff-class bits, which choose the clef and the accidental state,
// and the step on that staff. Without a clef the bare step is returned; tablature and letter
// pitches below 0 give 0.
int CNoteChunk::GetMidiPitch(int pitch, QVF_ACCIDENTAL accidental) {
  CVerticalEventChunk* event = GetEvent();
  const int reference = pitch & NOTE_CLASS_MASK;
  const int step = pitch & ~NOTE_CLASS_MASK;
  CClefChunk* clef = event != nullptr ? event->GetClef(reference) : nullptr;
  if (clef == nullptr) return step;
  if (clef->GetClefType() == CLEF_PERCUSSION) {
    CStaff* staff = GetStaff();
    CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
    if (staff == nullptr || measure == nullptr) return 0;
    return staff->GetDrumSet().GetMidiPitch(measure->GetRealNumStaffLines(), pitch);
  }
  if (clef->GetClefType() == CLEF_TABLATURE) return 0;
  const int letterPitch = clef->GetLetterPitchForStaffPitch(step);
  if (letterPitch < 0) return 0;
  const int state = event->GetAccidentalModifiers(reference).Get(letterPitch / 7, letterPitch % 7);
  const int alteration = AlterationOf(accidental, state);
  // Letter pitch 37 with no sign and state -1 gives -1 + 4 + 5 * 12 = 63; each octave of the
  // octave line adds 12.
  return alteration + kSemitones[letterPitch % 7] + (letterPitch / 7 + GetOctavaModifier()) * 12;
}

// A tied note sounds as the first note of its tie; passing true there ends the lookup at that
// note's own notation.
int CNoteChunk::GetMidiPitch(bool ignoreTie) {
  if (!ignoreTie && m_pTieIn != nullptr) {
    CNoteChunk* first = GetFirstTiedNote();
    if (first != this) return first->GetMidiPitch(true);
  }
  // A sign in parentheses counts as no sign, so the state in force decides. Otherwise the two
  // lowest bits are masked off, because AlterationOf compares the code exactly.
  const QVF_ACCIDENTAL code =
      (m_nAccidental & ACC_PARENTHESES) != 0 ? ACC_NONE : static_cast<QVF_ACCIDENTAL>(m_nAccidental & ~3);
  return GetMidiPitch(m_nPitch, code);
}

namespace {

// The run of measures around one that ties connect to it: the measures
// before it while a note of the run's first measure is tied from the
// measure before, and after it while one of the last is tied into the next.
std::vector<CMeasure*> TiedRegion(CMeasure* measure) {
  auto tiedAcross = [](CMeasure* m, bool backwards) {
    for (CMeasureChunk* chunk : m->GetChunks()) {
      auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
      if (event == nullptr) continue;
      for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
        auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(voice));
        if (stem == nullptr) continue;
        for (CNoteChunk* note : stem->GetNotes().GetList()) {
          CTieChunkData* tie = backwards ? note->GetTieIn() : note->GetTieOut();
          CNoteChunk* other = tie == nullptr ? nullptr : backwards ? tie->GetFirstNote() : tie->GetSecondNote();
          if (other != nullptr && other->GetStem() != nullptr && other->GetStem()->GetParentMeasure() != m) return true;
        }
      }
    }
    return false;
  };
  std::vector<CMeasure*> region{measure};
  // Remembers the measures taken so far, so that the walk ends if it comes back to one of them.
  std::set<CMeasure*> seen{measure};
  for (CMeasure* m = measure; tiedAcross(m, true);) {
    m = m->GetPrevMeasure();
    if (m == nullptr || !seen.insert(m).second) break;
    // Earlier measures go to the front, which keeps the region in score order.
    region.insert(region.begin(), m);
  }
  for (CMeasure* m = measure; tiedAcross(m, false);) {
    m = m->GetNextMeasure();
    if (m == nullptr || !seen.insert(m).second) break;
    region.push_back(m);
  }
  return region;
}

}  // namespace

// Changes the note and everything tied to it while the other notes around keep their sound. All
// sounding pitches of the tied region are recorded before the first edit; afterwards each note
// that no longer reads as recorded is respelled.
void CNoteChunk::SetMidiPitch(int midiPitch, CScoreOperator* op) {
  CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
  if (measure == nullptr) return;
  struct Entry {
    CNoteChunk* note;
    int wanted;
  };
  std::vector<Entry> entries;
  for (CMeasure* m : TiedRegion(measure))
    for (CMeasureChunk* chunk : m->GetChunks()) {
      auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
      if (event == nullptr) continue;
      for (int voice = 0; voice < VE_VOICE_COUNT; ++voice)
        if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(voice)))
          for (CNoteChunk* note : stem->GetNotes().GetList()) entries.push_back({note, note->GetMidiPitch(false)});
    }
  for (Entry& entry : entries) {
    const bool tied = entry.note == this || (m_pTieIn != nullptr && m_pTieIn->IsOnTie(entry.note, 0)) ||
                      (m_pTieOut != nullptr && m_pTieOut->IsOnTie(entry.note, 0));
    if (tied) entry.wanted = midiPitch;
  }
  // The pitch is read again for each note at its turn, because an earlier respelling can change
  // the accidentals in force for it. If 66 is lowered to 65 by dropping its sharp, a later
  // unsigned note on that line may need its own sharp to stay 66. Ties are ignored so that the
  // note's own notation is tested.
  for (const Entry& entry : entries)
    if (entry.wanted != entry.note->GetMidiPitch(true)) entry.note->SetMidiPitchFinal(entry.wanted, op);
}

void CNoteChunk::SetMidiPitchFinal(int midiPitch, CScoreOperator* op) {
  CVerticalEventChunk* event = GetEvent();
  CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
  CClefChunk* clef = GetClefForClass();
  if (event == nullptr || measure == nullptr || clef == nullptr) return;
  if (clef->GetClefType() == CLEF_PERCUSSION) {
    CStaff* staff = GetStaff();
    if (staff == nullptr) return;
    // A position of -1 leaves the note as it is.
    const int position = staff->GetDrumSet().GetStaffPitchForMidiPitch(measure->GetRealNumStaffLines(), midiPitch);
    if (position != -1) SetPitch(op, position, false);
    return;
  }
  const CKeySignatureChunk* key = measure->GetKeySignature();
  int octave = 0;
  int letter = 0;
  QVF_ACCIDENTAL wanted = ACC_NONE;
  // The octave line's shift is taken off here because GetMidiPitch adds it again. Without a key
  // signature the spelling is that of C.
  SpellMidiPitch(midiPitch - 12 * GetOctavaModifier(), key != nullptr ? key->GetKind() : 0,
                 key != nullptr ? key->GetCount() : 0, octave, letter, wanted);
  const int step = clef->GetStaffPitchForLetterPitch(letter, octave);
  const int state = event->GetAccidentalModifiers(GetStaffClass()).Get(octave, letter);
  QVF_ACCIDENTAL shown = wanted;
  // The sign is written only where the state in force does not already give it: state 1 and a
  // wanted sharp show nothing, state 1 and an unaltered letter show a natural, and state 2 with a
  // wanted sharp shows the sharp.
  if ((state == 1 && wanted == ACC_SHARP) || (state == -1 && wanted == ACC_FLAT))
    shown = ACC_NONE;
  else if (state != 0 && wanted == ACC_NONE)
    shown = ACC_NATURAL;
  SetPitch(op, GetStaffClass() | step, false);
  ChangeAccidental(op, shown);
}

// Turns the stored letter pitch and alteration back into a MIDI pitch under the present clef and
// octave line, then has it spelled anew. Without a clef the step stands for the MIDI pitch, as in
// GetMidiPitch.
void CNoteChunk::SetPitchFromMusicPitch(CScoreOperator* op) {
  if (GetClefForClass() == nullptr) {
    SetMidiPitch(GetStep(), op);
    return;
  }
  SetMidiPitch(kSemitones[((m_nMusicPitch % 7) + 7) % 7] + m_nMusicAccidental + (FloorDiv(m_nMusicPitch, 7) + GetOctavaModifier()) * 12,
               op);
}

// Adds this note's sign to the running state for its letter and octave. Absent and parenthesized
// signs leave the state alone, matching GetMidiPitch; a natural sets it to 0.
void CNoteChunk::ApplyAccidental(CAccidentalModifiers& running) const {
  if (m_nAccidental == ACC_NONE || (m_nAccidental & ACC_PARENTHESES) != 0) return;
  CClefChunk* clef = GetClefForClass();
  if (clef == nullptr) return;
  const int letterPitch = clef->GetLetterPitchForStaffPitch(GetStep());
  running.Set(FloorDiv(letterPitch, 7), ((letterPitch % 7) + 7) % 7, AlterationOf(static_cast<QVF_ACCIDENTAL>(m_nAccidental & ~3), 0));
}
