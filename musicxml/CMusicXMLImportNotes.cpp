// The notes of the MusicXML import: vertical events, stems, rests, note
// heads with their staff positions, beams, ties, instruments and drum keys.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "musicxml/CMusicXMLImport.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

int NoteElementNumber(const CQZXmlElement* element) { return element != nullptr ? std::atoi(element->m_strText) : 0; }

// Numbers the letters from C = 0 to B = 6, the diatonic steps within an octave. Any other text
// counts as C.
int StepOf(const CString& text) {
  static const char* kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};
  for (int i = 0; i < 7; ++i)
    if (text.Compare(kLetters[i]) == 0) return i;
  return 0;
}

// The value code of a note type. The score holds values from the breve to
// the 128th: longer types (long, maxima) are kept as breves and shorter ones
// (256th to 1024th) as 128ths, with their dots; the measure's time still
// follows the notes' durations.
int TypeCode(const CString& text) {
  // The codes are those CalculateDuration produces, so both sources of a note value can be used
  // alike. An unknown word gives 0, and the value is then worked out from the duration.
  static const struct {
    const char* word;
    int code;
  } kTypes[] = {{"maxima", 1}, {"long", 1},   {"breve", 1},  {"whole", 2},   {"half", 3},    {"quarter", 4},
                {"eighth", 5}, {"16th", 6},   {"32nd", 7},   {"64th", 8},    {"128th", 9},   {"256th", 9},
                {"512th", 9},  {"1024th", 9}};
  for (const auto& type : kTypes)
    if (text.Compare(type.word) == 0) return type.code;
  return 0;
}

// Several words share a code, so a natural-sharp is kept as a plain sharp. A word not in the table
// gives 0, and the note gets no accidental.
unsigned char AccidentalCode(const CString& text) {
  static const struct {
    const char* word;
    unsigned char code;
  } kAccidentals[] = {{"sharp", 128},        {"natural-sharp", 128}, {"flat", 32},      {"natural-flat", 32},
                      {"natural", 8},        {"double-sharp", 192},  {"sharp-sharp", 192}, {"flat-flat", 48}};
  for (const auto& a : kAccidentals)
    if (text.Compare(a.word) == 0) return a.code;
  return 0;
}

// The base depends on the line count, so the same letter lands on a different place of a different
// staff. Code 32768 is reached by E4 on five lines (30 + 32738), by D4 on four (29 + 32739) and by
// A3 on one or three (26 + 32742).
int PercussionBase(int lines) {
  switch (lines) {
    case 1:
    case 3: return 32742;
    case 2: return 32744;
    case 4: return 32739;
    case 5: return 32738;
    default: return 32740;
  }
}

// The letter and octave of a pitch or of an unpitched note's display place,
// from C4 when the element names none; false without children.
bool StepAndOctave(const CQZXmlElement* element, const char* stepName, const char* octaveName, int& step,
                   int& octave) {
  // The defaults are set before the child test, so the caller's step and octave are replaced even
  // when the result is false.
  step = 0;
  octave = 4;
  if (element->m_nChildren == 0) return false;
  for (const CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is(stepName)) step = StepOf(child->m_strText);
    if (child->Is(octaveName)) octave = std::clamp(NoteElementNumber(child), 0, 9);
  }
  return true;
}

}  // namespace

// Counts diatonic steps, seven to the octave, from the base of the staff. E4 on five lines is 2 +
// 28 + 32738 = 32768, and F4 is one higher.
int CMusicXMLImport::GetPitchForPercussionLetterOctave(int lines, int step, int octave) {
  return step + 7 * octave + PercussionBase(lines);
}

bool CMusicXMLImport::Import_measure_note_pitch(CQZXmlElement* element, int& step, int& octave) {
  return StepAndOctave(element, "step", "octave", step, octave);
}

bool CMusicXMLImport::Import_measure_note_unpitched(CQZXmlElement* element, int& step, int& octave) {
  return StepAndOctave(element, "display-step", "display-octave", step, octave);
}

bool CMusicXMLImport::Import_measure_note_accidental(CQZXmlElement* element, unsigned char& code) {
  code = AccidentalCode(element->m_strText);
  return true;
}

// Finds the beam a note belongs to. Open beams are kept by key, one for each voice with grace
// notes apart, from their begin to their end. The result goes back through beam, and the caller
// attaches the stem once it exists.
bool CMusicXMLImport::Import_measure_note_beam(CQZXmlElement* element, int key, CStaff* staff, CBeamChunkData*& beam,
                                               int& hook) {
  CString number("1");
  element->Attribute("number", number);
  const CString& text = element->m_strText;
  // Just the first level opens and closes beams. Deeper levels add nothing but the direction of a
  // hook, 1 for forward and -1 for backward.
  if (std::atoi(number) != 1) {
    if (text.Compare("forward hook") == 0) hook = 1;
    if (text.Compare("backward hook") == 0) hook = -1;
    return true;
  }
  auto it = m_OpenBeams.find(key);
  if (text.Compare("begin") == 0) {
    // A begin while the key still has an open beam goes on with that beam instead of replacing it.
    if (it != m_OpenBeams.end()) {
      beam = it->second;
    } else if (staff != nullptr) {
      beam = CBeamChunkData::CreateBeam(m_pOperator, staff);
      if (beam != nullptr) m_OpenBeams[key] = beam;
    }
  } else if (text.Compare("continue") == 0) {
    beam = it != m_OpenBeams.end() ? it->second : nullptr;
  } else if (text.Compare("end") == 0) {
    if (it != m_OpenBeams.end()) {
      // The last note still belongs to the beam, so the pointer is taken before the entry is
      // erased; the next begin of this voice then starts a new beam.
      beam = it->second;
      m_OpenBeams.erase(it);
    }
  }
  return true;
}

// Ties the note to the oldest waiting start of the same pitch and staff. Each start is used once.
// Without a match the note stays untied and false is returned.
bool CMusicXMLImport::CreateTie(CNoteChunk* note) {
  for (auto it = m_PendingTies.begin(); it != m_PendingTies.end(); ++it) {
    CNoteChunk* start = *it;
    if (start->GetPitch() == note->GetPitch() && start->GetStaff() == note->GetStaff() && start != note) {
      // Erasing ends the life of the iterator; the start was copied out before, and the loop is
      // left right after.
      m_PendingTies.erase(it);
      start->TieWith(m_pOperator, note, false);
      return true;
    }
  }
  return false;
}

// First reads the children into local values, then settles staff, beam, event and voice, and then
// builds the rest, or the stem and its note head. Nothing of the score's time is touched until the
// end, so position and grace order are worked out from the t the note came in with.
bool CMusicXMLImport::Import_measure_note(CQZXmlElement* element, int partIndex, int measureIndex, int& t,
                                          CDurationChunk*& last) {
  SXmlPart& part = *m_Parts[static_cast<size_t>(partIndex)];
  int n = 1;
  bool chord = false, rest = false, grace = false, tieStart = false, tieStop = false;
  int voiceNumber = 1, staffNumber = 1, typeCode = 0, dots = 0, step = 0, octave = 3, stem = 0, hook = 0;
  unsigned char accidental = 0;
  CBeamChunkData* beam = nullptr;
  CString instrumentId;
  bool unpitched = false;
  SXmlNoteData data;
  std::vector<CLyricSyllabe> syllables;
  SXmlStaff* record = GetStaff(part, 0);
  std::list<unsigned> noExtensions;
  // A note or rest the file does not print: the stem or rest is hidden
  // (it still plays). A stem is hidden only while every note of it is.
  CString printObject;
  const bool hidden = element->Attribute("print-object", printObject) && printObject.Compare("no") == 0;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("chord")) {
      chord = true;
    } else if (child->Is("rest")) {
      rest = true;
    } else if (child->Is("duration")) {
      n = std::clamp(NoteElementNumber(child), 0, kMaxDivisions * 64);
    } else if (child->Is("voice")) {
      voiceNumber = NoteElementNumber(child);
    } else if (child->Is("staff")) {
      staffNumber = std::max(NoteElementNumber(child), 1);
      // Beams and lyrics below use this record, and MusicXML writes the staff before them, so they
      // meet the right one.
      record = GetStaff(part, staffNumber - 1);
    } else if (child->Is("type")) {
      // An unknown type leaves the code at 0, which selects the value from the duration further
      // down.
      if (const int code = TypeCode(child->m_strText)) typeCode = code;
    } else if (child->Is("dot")) {
      dots = std::min(dots + 1, 3);
    } else if (child->Is("pitch")) {
      Import_measure_note_pitch(child, step, octave);
    } else if (child->Is("unpitched")) {
      Import_measure_note_unpitched(child, step, octave);
      unpitched = true;
    } else if (child->Is("grace")) {
      grace = true;
    } else if (child->Is("stem")) {
      if (child->m_strText.Compare("up") == 0) stem = 1;
      if (child->m_strText.Compare("down") == 0) stem = -1;
    } else if (child->Is("accidental")) {
      Import_measure_note_accidental(child, accidental);
    } else if (child->Is("beam")) {
      CStaff* staff = record != nullptr ? record->staff : nullptr;
      // Grace notes use keys 100 higher, so a grace group in voice 1 opens its beam under 101 and
      // neither joins nor closes the main beam kept under 1.
      Import_measure_note_beam(child, grace ? voiceNumber + 100 : voiceNumber, staff, beam, hook);
    } else if (child->Is("notations")) {
      Import_measure_note_notations(child, data);
    } else if (child->Is("time-modification")) {
      Import_measure_note_timemodification(child, data);
    } else if (child->Is("tie")) {
      CString type;
      child->Attribute("type", type);
      // A note in the middle of a chain of ties carries both a stop and a start, so the two are
      // kept as separate flags.
      if (type.Compare("start") == 0) tieStart = true;
      if (type.Compare("stop") == 0) tieStop = true;
    } else if (child->Is("instrument")) {
      child->Attribute("id", instrumentId);
    } else if (child->Is("lyric")) {
      Import_measure_note_lyric(child, syllables,
                                record != nullptr ? record->openExtensions : noExtensions);
    }
  }
  if (record == nullptr || record->staff == nullptr) return false;
  QVF_DURATION code = static_cast<QVF_DURATION>(typeCode);
  // The dots are replaced together with the value here, because both follow from the same
  // duration.
  if (typeCode == 0) CalculateDuration(n, m_nDivisions, code, dots);
  const int u = m_nDivisionLength;
  const int position = EventPosition(t);
  // A chord note shares the stem of the note before it and so also that stem's beam, which keeps
  // the staff choice below the same for the whole chord.
  if (chord && last != nullptr) beam = last->GetBeam();

  // The note's staff, or its beam's when the beam was begun on another
  // staff: the note then stands on that staff's stem, drawn on its own.
  CStaff* staff = record->staff;
  int staffClass = NOTE_CLASS_OWN;
  if (beam != nullptr && beam->GetStaff() != nullptr && beam->GetStaff() != staff) {
    // A smaller position is a higher staff. A note on staff 0 whose beam was begun on staff 1 is
    // therefore marked as above, and its stem goes to staff 1.
    staffClass = staff->GetPosition() < beam->GetStaff()->GetPosition() ? NOTE_CLASS_ABOVE : NOTE_CLASS_BELOW;
    staff = beam->GetStaff();
  }
  CSystemManager* grid = m_pPart->GetSystemManager();
  CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(measureIndex));
  CMeasure* measure = bar != nullptr ? bar->GetMeasureRef(static_cast<int>(grid->FindStaffPosition(staff))) : nullptr;
  if (measure == nullptr) return false;

  CVerticalEventChunk* event = nullptr;
  if (grace) {
    ++m_nGraceCounter;
    // Grace notes take no time, so several share one t, and the counter sets them apart in reading
    // order. With u = 2048 and t = 4 they stand at 8193, 8194 and so on, ahead of the main event
    // at 10239. The next normal note sets the counter back.
    const long long gracePosition = static_cast<long long>(u) * t + m_nGraceCounter;
    event = CVerticalEventChunk::Create(m_pOperator, measure,
                                        static_cast<int>(std::clamp(gracePosition, 0LL, 32768LL)));
    if (event != nullptr) event->SetGraceDirect(true);
  } else {
    m_nGraceCounter = 0;
    // Chord notes and other voices at the same time find the event made before and join it.
    event = measure->FindVEforLogical(position, true, false);
    if (event == nullptr) event = CVerticalEventChunk::Create(m_pOperator, measure, position);
  }
  if (event == nullptr) return false;

  // Voices 1 to 4 are taken as written; any other number, or a voice the
  // event has taken already, finds a free voice.
  int voice = voiceNumber >= 1 && voiceNumber <= 4 ? voiceNumber - 1 : -1;
  if (voice < 0 || !event->CanAddVoice(voice)) voice = event->FindFreeVoice();
  // From here on -1 means that no voice is free, and no stem or rest is made for the note.
  if (voice > 3) voice = -1;

  const bool tabulature = staff->IsTabulature();
  if (rest) {
    if (voice >= 0 && code != 0)
      if (CRestChunk* made = CRestChunk::Create(m_pOperator, event, voice, code)) {
        made->SetNumDotsDirect(dots);
        made->SetHiddenDirect(hidden);
      }
  } else {
    // A further chord note skips this and just adds a head to the last stem. One marked as chord
    // with no stem before it is treated as a first note.
    if ((!chord || last == nullptr) && voice >= 0 && code != 0) {
      CDurationChunk* made = nullptr;
      if (tabulature) {
        made = CTabulatureStemChunk::Create(m_pOperator, event, voice, code);
      } else if (CStemChunk* stemChunk = CStemChunk::Create(m_pOperator, event, voice, code)) {
        if (stem != 0) {
          // The sign of the height is the direction, positive for up. The length is kept, except
          // that grace stems get half of it.
          int height = stemChunk->GetHeight();
          if (grace) height /= 2;
          stemChunk->SetHeightDirect(stem > 0 ? std::abs(height) : -std::abs(height));
        }
        stemChunk->ManageNoteSides();
        if (data.HasArticulation()) {
          CStemArticulation articulation = stemChunk->GetArticulation();
          // A value of 2 is stored as 1 and any other value as -1; 0 leaves the entry as it was.
          const auto place = [&](int index, int value) {
            if (value != 0) articulation.Set(index, static_cast<signed char>(value == 2 ? 1 : -1));
          };
          place(CStemArticulation::kAccent, data.accent);
          place(CStemArticulation::kStrongAccent, data.strongAccent);
          place(CStemArticulation::kStaccato, data.staccato);
          place(CStemArticulation::kTenuto, data.tenuto);
          stemChunk->SetArticulation(m_pOperator, articulation);
        }
        made = stemChunk;
      }
      if (made != nullptr) {
        made->SetNumDotsDirect(dots);
        made->SetHiddenDirect(hidden);
        // A forward hook is stored as 1 and a backward one as 0. Without a hook the parameter is
        // not touched.
        if (hook != 0) made->SetParamDirect(static_cast<StemParamType>(5), hook > 0 ? 1 : 0);
        if (beam != nullptr) {
          beam->Associate(m_pOperator, made);
          // The beam takes its pitches from its stems, so this has to follow the association. It
          // is done again below once the note head is in place.
          beam->GetPitchesFromStems(m_pOperator);
        }
        last = made;
      }
    }
    if (last != nullptr && tabulature) {
      if (auto* tabStem = dynamic_cast<CTabulatureStemChunk*>(last)) {
        // String 1 goes to the highest line index: on six lines string 1 gives 5 and string 6
        // gives 0. A string beyond the lines gives a negative index, and no note is made.
        const int line = measure->GetRealNumStaffLines() - data.string;
        if (data.string > 0 && line >= 0)
          if (CTabulatureNoteChunk* note = CTabulatureNoteChunk::CreateOnLine(m_pOperator, tabStem, line)) {
            note->SetParam(m_pOperator, static_cast<NoteParamType>(5), std::clamp(data.fret, 0, 99));
            if (!hidden) tabStem->SetHiddenDirect(false);
          }
      }
    } else if (auto* stemChunk = dynamic_cast<CStemChunk*>(last)) {
      // The measure whose clef applies: the note's own staff's.
      CMeasure* clefMeasure = measure;
      if (staffClass == NOTE_CLASS_ABOVE || staffClass == NOTE_CLASS_BELOW) {
        // The note reads the clef of the staff it is drawn on. If there is no neighbour on that
        // side, it falls back to the stem's own staff.
        clefMeasure = staffClass == NOTE_CLASS_ABOVE ? measure->GetUpMeasure(false) : measure->GetDownMeasure(false);
        if (clefMeasure == nullptr) {
          clefMeasure = measure;
          staffClass = NOTE_CLASS_OWN;
        }
      } else if (stemChunk->GetParentMeasure() != nullptr && stemChunk->GetParentMeasure() != measure) {
        // The measure follows the stem, since a chord note may join a stem that was placed on
        // another staff because of its beam.
        measure = stemChunk->GetParentMeasure();
        clefMeasure = measure;
      }
      // The clef is asked for by position, because it can change within the bar.
      CClefChunk* clef = clefMeasure->GetClefForPos(event->GetLogicalPos());
      // A staff whose file names no clef before its first note reads as
      // treble, as notation is read without a clef.
      if (clef == nullptr && !unpitched) clef = DefaultClef(clefMeasure);
      // Under a percussion clef, also one a staff of pitched notes changes
      // to, a note stands where its display letter and octave put it (E4 on
      // the bottom line of five), as the export writes it: that clef has no
      // letter pitches of its own.
      const bool percussionClef = clef != nullptr && clef->GetClefType() == CLEF_PERCUSSION;
      // Both have to hold: a percussion clef on a staff of pitched notes does not make its notes
      // drum notes.
      const bool drums = percussionClef && clefMeasure->GetStaff()->IsPercussionStaff();
      int pitch = 0x88000;
      if (clef != nullptr && !percussionClef) {
        // The clef is asked with an octave one above the file's number, so C4 is passed as step 0,
        // octave 5. The staff class is then combined into the pitch.
        pitch = clef->GetStaffPitchForLetterPitch(step, octave + 1) | staffClass;
      } else if (clef != nullptr) {
        const int lines = clefMeasure->GetRealNumStaffLines();
        pitch = GetPitchForPercussionLetterOctave(lines, step, octave) | NOTE_CLASS_OWN;
        auto it = part.unpitched.find(std::string(instrumentId));
        // Keys 1..128 of the part list only, and only positions the drum
        // set's rows hold.
        const int index = pitch - CDrumSet::kFirstCode;
        // The file counts MIDI keys from 1 and the drum set from 0, hence the subtraction below:
        // key 36 is stored as 35.
        if (!instrumentId.IsEmpty() && it != part.unpitched.end() && index >= 0 && index < CDrumSet::kPositions)
          clefMeasure->GetStaff()->GetDrumSet().SetMidiPitchForStaffPitch(lines, pitch,
                                                                          static_cast<unsigned char>(it->second - 1));
      }
      // The first note with a known instrument sets it for its voice, and the flag keeps later
      // notes from replacing it. Drum notes are left out, as their sound comes from the drum set.
      if (!drums) {
        auto it = part.instruments.find(std::string(instrumentId));
        SXmlStaff* own = GetStaff(part, staffNumber - 1);
        if (it != part.instruments.end() && voice >= 0 && own != nullptr && !own->voiceHasInstrument[voice]) {
          ReplaceMidiInstrument(*measure->GetStaff(), voice, it->second);
          own->voiceHasInstrument[voice] = true;
        }
      }
      if (CNoteChunk* note = CNoteChunk::Create(m_pOperator, stemChunk, pitch)) {
        // A note drawn on the staff above or below its stem's reads its clef
        // and accidentals there: the event visits that staff's measure.
        if (staffClass != NOTE_CLASS_OWN) event->GetVisitingVe(staffClass, true);
        note->SetAccidentalDirect(static_cast<QVF_ACCIDENTAL>(accidental));
        if (!hidden) stemChunk->SetHiddenDirect(false);
        // The stop is handled before the start, so a note within a chain is tied back first and
        // then waits for its successor.
        if (tieStop && CreateTie(note)) {
          auto started = m_TieStartVoices.find(note->GetTieIn()->GetFirstNote());
          // Compares the voice numbers of the file at both ends of the tie. KeepTiedVoices later
          // moves back just the stems noted here, so a tie between two voices is not forced into
          // one.
          if (started != m_TieStartVoices.end() && started->second == voiceNumber) m_TiedInVoice.insert(stemChunk);
        }
        if (tieStart) {
          m_PendingTies.push_back(note);
          m_TieStartVoices[note] = voiceNumber;
        }
        CreateSlurs(data, stemChunk);
        if (CBeamChunkData* b = stemChunk->GetBeam()) b->GetPitchesFromStems(m_pOperator);
      }
    }
  }
  ApplyNoteExtras(data, event, syllables, record, voice);
  // The other notes of a chord carry a duration of their own but sound together with the first,
  // and grace notes take no time, so neither moves t. The sum is capped as for a forward.
  if (!chord && !grace)
    t = static_cast<int>(std::min<long long>(static_cast<long long>(t) + n, kMaxDivisions * 64LL));
  return true;
}
