// The exporter's notes, rests, notations and lyrics.
#include <algorithm>
#include <cstdio>

#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CXMLCreator.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// Indexed by the step within the octave, with C as 0, by the pitched, percussion and tablature
// spellings alike.
const char kStepLetters[] = "CDEFGAB";

// Division and remainder rounded toward minus infinity, so that positions
// below the staff's range still name a letter and an octave.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
// The result is never negative for a positive b, so it can index a table. For -1 and 7, FloorDiv
// gives -1 and this gives 6, the letter B of the octave below.
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// Bit 4 marks parentheses and is masked out, so 132 reads as 128, a sharp. PutAccidental writes
// that bit as an attribute, and an unknown code gives an empty text.
const char* AccidentalText(int code) {
  switch (code & ~4) {
    case 48: return "flat-flat";
    case 128: return "sharp";
    case 192: return "double-sharp";
    case 8: return "natural";
    case 32: return "flat";
    default: return "";
  }
}

// Writes an element without content and with at most one attribute. It closes itself, so callers
// must not add a FinishElement.
void EmptyElement(CXMLCreator& x, const char* name, const char* attribute = nullptr, const char* value = nullptr) {
  x.StartElement(name, true, attribute != nullptr);
  if (attribute != nullptr) {
    x.AddAttribute(attribute, value);
    x.FinishAttributeSection();
  }
}

// Zero would read as "below", so callers test for an absent mark before asking.
const char* PlacementWord(int value) { return value < 0 ? "above" : "below"; }

// The start tag of a note or rest: a hidden stem or rest is written as not
// printed.
void StartNoteElement(CXMLCreator& x, CDurationChunk* chunk) {
  // One flag decides both the announced attribute section and its content, so the two cannot
  // disagree.
  const bool hidden = chunk->IsHidden();
  x.StartElement("note", false, hidden);
  if (hidden) {
    x.AddAttribute("print-object", "no");
    x.FinishAttributeSection();
  }
}

// The start of one note of a stem: "grace" for a grace stem (slashed
// without a beam), "chord" for every note after the first.
void StartNote(CXMLCreator& x, CDurationChunk* stem, bool grace, bool first) {
  // Leaves the note element open for the pitch and the properties. FinishNote closes it.
  StartNoteElement(x, stem);
  // MusicXML wants "grace" before "chord", and both before the pitch.
  if (grace) EmptyElement(x, "grace", "slash", stem->HasBeam() ? "no" : "yes");
  if (!first) EmptyElement(x, "chord");
}

// An alteration of 0 is left out. The order step, alter, octave is fixed by MusicXML.
void PutPitch(CXMLCreator& x, char step, int alter, int octave) {
  x.StartElement("pitch", false, false);
  x.AddSimpleElement("step", std::string(1, step).c_str());
  if (alter != 0) x.AddSimpleElement("alter", alter);
  x.AddSimpleElement("octave", octave);
  x.FinishElement();
}

}  // namespace

// Finds the letter and octave at which an unpitched note is drawn, shifted by the number of staff
// lines. On five lines, position 32768 gives v = 4, and 30 splits into octave 4 and letter 2, so
// E4. Line counts without a branch get no shift.
void CQVFtoMusicXML::PercussionDisplayPitch(int position, int lines, char& step, int& octave) {
  int v = position - 32768;
  if (lines == 5) v += 4;
  else if (lines == 4) v += 3;
  else if (lines == 2) v -= 2;
  step = kStepLetters[FloorMod(v + 26, 7)];
  octave = FloorDiv(v + 26, 7);
}

void CQVFtoMusicXML::PutDurationWord(CXMLCreator& x, const char* element, int code) {
  static const char* const kWords[10] = {nullptr, "breve", "whole", "half", "quarter", "eighth",
                                         "16th",  "32nd",  "64th",  "128th"};
  // An unknown code writes no element at all, and this check also keeps the null entry 0 from
  // being used.
  if (code < 1 || code > 9) return;
  x.AddSimpleElement(element, kWords[code]);
}

void CQVFtoMusicXML::PutAccidental(CXMLCreator& x, int code) {
  x.StartElement("accidental", false, true);
  x.AddAttribute("parentheses", (code & 4) ? "yes" : "no");
  x.FinishAttributeSection();
  x.AddText(AccidentalText(code));
  x.FinishElement();
}

// Writes one beam element per level for up to six levels. The first call counts the full beams on
// either side, the second supplies the counts from which hooks are told.
void CQVFtoMusicXML::PutBeam(CXMLCreator& x, CDurationChunk* chunk) {
  int fullLeft = 0, fullRight = 0, left = 0, right = 0;
  chunk->GetLeftRightBeams(fullLeft, fullRight, true);
  chunk->GetLeftRightBeams(left, right, false);
  for (int i = 0; i < 6; ++i) {
    if (fullLeft <= i && fullRight <= i && left <= i && right <= i) continue;
    // Full beams take precedence over hooks. With fullLeft 1, fullRight 0, left 2 and right 0,
    // level 1 is "end" and level 2 "backward hook". The forward hook is what remains when right
    // alone exceeds the level.
    const char* text = "forward hook";
    if (fullLeft > i && fullRight > i) text = "continue";
    else if (fullLeft > i) text = "end";
    else if (fullRight > i) text = "begin";
    else if (left > i) text = "backward hook";
    x.StartElement("beam", false, true);
    x.AddAttribute("number", i + 1);
    x.FinishAttributeSection();
    x.AddText(text);
    x.FinishElement();
  }
}

// Writes the part that notes and rests have in common, in the order MusicXML prescribes from
// duration to time modification. It belongs between the pitch or rest element and the stem or
// staff element.
void CQVFtoMusicXML::PutDurationProperties(CXMLCreator& x, CDurationChunk* chunk, bool tieStop, bool tieStart,
                                           int accidental, int staffNumber, bool grace, const CString& instrument) {
  // A grace note takes no time, and MusicXML gives it no duration element.
  if (!grace) x.AddSimpleElement("duration", chunk->CalculateMusicXMLDuration(m_nDivisions));
  if (tieStop) EmptyElement(x, "tie", "type", "stop");
  if (tieStart) EmptyElement(x, "tie", "type", "start");
  if (!instrument.IsEmpty()) {
    x.StartElement("instrument", true, true);
    x.AddAttribute("id", instrument);
    x.FinishAttributeSection();
  }
  // A beam crossing staves keeps the voice of its first note's staff.
  if (CBeamChunkData* beam = chunk->GetBeam()) {
    // The change touches the local staff number and so the voice alone. The staff element is
    // written by the caller from its own number, and the note still appears on its real staff.
    const auto found = m_BeamStaves.find(beam);
    if (found == m_BeamStaves.end()) m_BeamStaves[beam] = staffNumber;
    else staffNumber = found->second;
  }
  // Each staff has a block of four voices, so that voices of different staves stay apart: the
  // second voice (1) on staff 2 becomes 1 + 1 + 4 = 6. A negative voice counts as the first.
  x.AddSimpleElement("voice", std::max(chunk->GetVoice(), 0) + 1 + 4 * (staffNumber - 1));
  PutDurationWord(x, "type", chunk->GetDuration());
  for (int i = 0; i < chunk->GetNumDots(); ++i) EmptyElement(x, "dot");
  if (accidental != 0) PutAccidental(x, accidental);
  int actual = 0, normal = 0;
  QVF_DURATION normalType = QVF_QUARTER;
  // The ratio tells how many notes stand in the time of how many, 3 and 2 for a triplet. Grace
  // notes have no duration to scale.
  if (!grace && chunk->GetTimeModification(actual, normal, normalType)) {
    x.StartElement("time-modification", false, false);
    x.AddSimpleElement("actual-notes", actual);
    x.AddSimpleElement("normal-notes", normal);
    x.FinishElement();
  }
}

// Writes one note element per note head of the stem. A sforzando goes out first, as a direction of
// its own, because a direction cannot stand inside a note.
void CQVFtoMusicXML::AddStem(CXMLCreator& x, CStemChunk* stem, int s, int staffCount, bool firstInEvent,
                             CMusicXMLPart& part) {
  const CStemArticulation& marks = stem->GetArticulation();
  const int sforzando = marks.Get(CStemArticulation::kSforzando);
  if (sforzando != 0) {
    // These are the kinds "sf" and "sfz" of the dynamics table. The velocity of -1 below asks for
    // their default loudness.
    const int kind = sforzando == 1 ? 11 : 12;
    AddDynamicsSymbol(x, 1, kind, -1, s);
  }
  CMeasure* measure = stem->GetParentMeasure();
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  const bool grace = stem->IsGraceNote();
  bool first = true;
  for (CNoteBaseChunk* base = stem->GetFirstNote(); base != nullptr; base = stem->GetNextNote(base)) {
    auto* note = static_cast<CNoteChunk*>(base);
    StartNote(x, stem, grace, first);
    // Unpitched where the note lies under a percussion clef, also one that a
    // staff of pitched notes changes to: that clef gives no letter pitches,
    // and the note plays the staff's drum key for its place.
    CClefChunk* clef = event != nullptr ? event->GetClef(note->GetStaffClass()) : nullptr;
    const bool percussion =
        measure != nullptr && (clef != nullptr ? clef->GetClefType() == CLEF_PERCUSSION : measure->IsPercussionMeasure());
    if (!percussion) {
      // Both calculations run before GetMusicPitch and GetMusicAccidental are read.
      note->CalculateMusicPitch();
      note->CalculateMusicAccidental();
      const int pitch = note->GetMusicPitch();
      // The octave counts as MIDI keys do, in twelves from key 0, and middle C lies in octave 5.
      // PutPitch therefore gets one less: pitch 35 with key 61 and no octave line gives letter C,
      // alter 61 - 60 = 1 and octave 4.
      const int octave = FloorDiv(pitch, 7) + stem->GetOctavaModifier();
      // The alteration that sounds: the note's MIDI key against its letter's
      // natural key, so that accidentals in force and ties count as they play.
      static const int kSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
      int alter = note->GetMidiPitch(false) - (kSemitones[FloorMod(pitch, 7)] + octave * 12);
      // MusicXML spellings here stay within a double flat and a double sharp. A larger gap between
      // key and letter falls back to the accidental of the note.
      if (alter < -2 || alter > 2) alter = note->GetMusicAccidental();
      PutPitch(x, kStepLetters[FloorMod(pitch, 7)], alter, octave - 1);
    } else {
      char step = 'C';
      int octave = 0;
      // The measure cannot be null here, because the percussion flag requires one.
      PercussionDisplayPitch(note->GetStep(), measure->GetRealNumStaffLines(), step, octave);
      x.StartElement("unpitched", false, false);
      x.AddSimpleElement("display-step", std::string(1, step).c_str());
      x.AddSimpleElement("display-octave", octave);
      x.FinishElement();
    }
    int offset = 0;
    // A note may be drawn on the neighbouring staff. The range checks stop it from leaving the
    // part: on staff 0 of two, a note of the class below gets staff number 2, while on the last
    // staff it stays.
    if (s >= 1 && note->GetStaffClass() == NOTE_CLASS_ABOVE) offset = -1;
    else if (s >= 0 && s < staffCount - 1 && note->GetStaffClass() == NOTE_CLASS_BELOW) offset = 1;
    const int staffNumber = std::max(s, 0) + offset + 1;
    CString instrument;
    char id[64];
    if (percussion && part.IsPercussion()) {
      // The MIDI key is part of the id, so each drum sound names an instrument of its own.
      std::snprintf(id, sizeof id, "%s-M%i", part.id.GetString(), note->GetMidiPitch(false));
      instrument = id;
    } else if (part.voices.size() > 1 || part.staves.size() > 1) {
      // The id the part list declares for the instrument of this staff and
      // voice: voices and staves that share an instrument name one id, so
      // that readers find no instrument they were not told of.
      CStaff* staff = part.staves[static_cast<size_t>(std::clamp(s, 0, static_cast<int>(part.staves.size()) - 1))];
      const auto declared = part.instrumentIds.find(staff->GetInstrument(std::max(stem->GetVoice(), 0)));
      // If nothing was declared, the string stays empty and PutDurationProperties leaves the
      // instrument out.
      if (declared != part.instrumentIds.end()) instrument = declared->second;
    }
    PutDurationProperties(x, stem, note->GetTieIn() != nullptr, note->GetTieOut() != nullptr, note->GetAccidental(),
                          staffNumber, grace, instrument);
    // Values longer than a half note have no stem. A negative s passes -1, which suppresses the
    // staff element.
    FinishNote(x, stem, note, stem->GetDuration() < QVF_HALF ? "none" : stem->IsInverted() ? "down" : "up",
               s >= 0 ? staffNumber : -1, first, firstInEvent);
    first = false;
  }
}

// The counterpart of AddStem for tablature. It has no clef, accidental or instrument to work out,
// as the pitch comes from the MIDI key alone.
void CQVFtoMusicXML::AddTabulatureStem(CXMLCreator& x, CTabulatureStemChunk* stem, int s, int, bool firstInEvent) {
  const bool grace = stem->IsGraceNote();
  bool first = true;
  for (CNoteBaseChunk* base = stem->GetFirstNote(); base != nullptr; base = stem->GetNextNote(base)) {
    auto* note = static_cast<CTabulatureNoteChunk*>(base);
    StartNote(x, stem, grace, first);
    // Spelled with sharps from the MIDI key.
    const int key = std::clamp(note->GetMidiPitch(false), 0, 127);
    int c = key % 12;
    // Skipping one value after E gives each letter two slots, the natural and its sharp, though E
    // has no sharp. Key 66 has c = 6, becomes 7, and yields letter 3 with alter 1: F sharp, octave
    // 66 / 12 - 1 = 4.
    if (c > 4) ++c;
    PutPitch(x, kStepLetters[c / 2], c % 2, key / 12 - 1);
    const int staffNumber = std::max(s, 0) + 1;
    PutDurationProperties(x, stem, note->GetTie(0) != nullptr, note->GetTie(1) != nullptr, 0, staffNumber, grace,
                          CString());
    FinishNote(x, stem, note, "none", s >= 0 ? staffNumber : -1, first, firstInEvent);
    first = false;
  }
}

// Writes the tail of a note and closes the element that StartNote opened. Stem, staff, beam,
// notations and lyric must keep this order for MusicXML.
void CQVFtoMusicXML::FinishNote(CXMLCreator& x, CDurationChunk* stem, CChunk* note, const char* stemText,
                                int staffNumber, bool first, bool firstInEvent) {
  x.AddSimpleElement("stem", stemText);
  if (staffNumber > 0) x.AddSimpleElement("staff", staffNumber);
  PutBeam(x, stem);
  PutNotations(x, note, first);
  // The lyric belongs to the event, not to the note. Writing it once, on the first note of the
  // first stem, also keeps PutLyric from advancing its verse state twice.
  if (firstInEvent && first && stem->GetVerticalEvent() != nullptr) PutLyric(x, stem->GetVerticalEvent());
  x.FinishElement();
}

// A rest goes through the same steps as a note but has no stem text, beams or ties. It counts as
// the first note, so that its tuplets are written.
void CQVFtoMusicXML::AddRest(CXMLCreator& x, CRestChunk* rest, int s, bool firstInEvent) {
  StartNoteElement(x, rest);
  EmptyElement(x, "rest");
  PutDurationProperties(x, rest, false, false, 0, std::max(s, 0) + 1, false, CString());
  if (s >= 0) x.AddSimpleElement("staff", s + 1);
  PutNotations(x, rest, true);
  if (firstInEvent && rest->GetVerticalEvent() != nullptr) PutLyric(x, rest->GetVerticalEvent());
  x.FinishElement();
}

// The only event of a measure, an undotted whole rest: a rest of the whole
// measure, as long as the bar is played, whatever the bar's time.
void CQVFtoMusicXML::AddMeasureRest(CXMLCreator& x, CRestChunk* rest, int s, int length) {
  StartNoteElement(x, rest);
  EmptyElement(x, "rest", "measure", "yes");
  // The played length of the bar comes first. Without one, the rest's own duration is used.
  const int duration = length > 0 ? length : rest->CalculateMusicXMLDuration(m_nDivisions);
  x.AddSimpleElement("duration", duration);
  // The same numbering of four voices per staff as in PutDurationProperties, which is not called
  // here because the duration differs.
  x.AddSimpleElement("voice", std::max(rest->GetVoice(), 0) + 1 + 4 * std::max(s, 0));
  PutDurationWord(x, "type", rest->GetDuration());
  if (s >= 0) x.AddSimpleElement("staff", s + 1);
  PutNotations(x, rest, true);
  if (rest->GetVerticalEvent() != nullptr) PutLyric(x, rest->GetVerticalEvent());
  x.FinishElement();
  // This method moves the position on by itself, unlike AddRest and AddStem, so a caller must not
  // add the duration again.
  m_nPosition += duration;
}

void CQVFtoMusicXML::AddEmptyRest(CXMLCreator& x) {
  x.StartElement("note", false, false);
  EmptyElement(x, "rest");
  // Four quarters in the units of the divisions, for a filler that has no chunk behind it. It
  // leaves m_nPosition as it is.
  x.AddSimpleElement("duration", m_nDivisions * 4);
  x.AddSimpleElement("voice", 1);
  x.FinishElement();
}

// ---------------------------------------------------------------- notations

void CQVFtoMusicXML::PutNotations(CXMLCreator& x, CChunk* chunk, bool first) {
  // At most one of note, tabNote and rest is set, and duration then points to the stem or rest
  // that carries the fermata and tuplets. The sections below test these pointers to know what
  // applies.
  CNoteChunk* note = nullptr;
  CStemChunk* stem = nullptr;
  CTabulatureNoteChunk* tabNote = nullptr;
  CDurationChunk* duration = nullptr;
  switch (chunk->GetType()) {
    case CNoteChunk::kType:
      note = static_cast<CNoteChunk*>(chunk);
      stem = note->GetStem();
      duration = stem;
      break;
    case CTabulatureNoteChunk::kType:
      tabNote = static_cast<CTabulatureNoteChunk*>(chunk);
      duration = tabNote->GetTabStem();
      break;
    case CDurationChunk::kRestType:
      duration = static_cast<CDurationChunk*>(chunk);
      break;
    default:
      return;
  }
  if (duration == nullptr) return;
  const CStemArticulation* marks = stem != nullptr ? &stem->GetArticulation() : nullptr;
  // Reads as 0 without an ordinary stem, so rests and tablature notes report no articulations.
  auto mark = [marks](int index) { return marks != nullptr ? static_cast<int>(marks->Get(index)) : 0; };
  // The sign gives the side of the fermata, so the value is read as a signed byte.
  const int fermata = static_cast<signed char>(duration->GetFermata());
  // Repeats the conditions of the methods PutOrnaments calls. A new ornament has to be added here
  // too, or it is not written when it stands alone.
  const bool ornaments = stem != nullptr && (stem->GetTrill(0) != nullptr || mark(CStemArticulation::kTurn) != 0 ||
                                             mark(CStemArticulation::kMordent) != 0 ||
                                             mark(CStemArticulation::kInvertedMordent) != 0 ||
                                             mark(CStemArticulation::kTremolo) != 0 || stem->HasLongTremolo());
  // A tablature note always has this section, because its fret and string are written there.
  const bool technical = mark(CStemArticulation::kBowing) != 0 || tabNote != nullptr;
  const bool articulations = mark(CStemArticulation::kAccent) != 0 || mark(CStemArticulation::kStrongAccent) != 0 ||
                             mark(CStemArticulation::kStaccato) != 0 || mark(CStemArticulation::kTenuto) != 0;
  CNoteBaseChunk* tied = note != nullptr ? static_cast<CNoteBaseChunk*>(note) : tabNote;
  const bool ties = tied != nullptr && (tied->GetTie(0) != nullptr || tied->GetTie(1) != nullptr);
  const bool glissandi = note != nullptr && (note->GetGlissIn() != nullptr || note->GetGlissOut() != nullptr);
  const bool arpeggio = note != nullptr && note->IsInArpeggio();
  // Plain notes leave here, before an empty notations element is opened.
  if (duration->GetTupletCount() == 0 && fermata == 0 && (stem == nullptr || stem->GetSlur(0) == nullptr) && !ties &&
      !glissandi && !arpeggio && !ornaments && !technical && !articulations)
    return;
  x.StartElement("notations", false, false);
  if (tied != nullptr) {
    // The incoming tie is stopped before the outgoing one starts, so its number is released before
    // a new one is assigned.
    if (tied->GetTie(0) != nullptr) AddTie(x, tied->GetTie(0), false);
    if (tied->GetTie(1) != nullptr) AddTie(x, tied->GetTie(1), true);
  }
  // Slurs hang on the stem, so they are written with the first note of a chord and not repeated. A
  // slur over fewer than two events is skipped, and the checked cast makes the plain one in
  // AddSlur valid.
  if (first && stem != nullptr)
    for (int i = 0; CLongChunkData* slur = stem->GetSlur(i); ++i)
      if (auto* data = dynamic_cast<CSlurChunkData*>(slur); data != nullptr && data->GetNumVerticalEvents() > 1)
        AddSlur(x, slur, stem);
  // Limited to the first note as well, since a second pass over the same tuplet would ask for its
  // number again.
  if (first)
    for (int i = 0; i < duration->GetTupletCount(); ++i) AddTuplet(x, duration->GetTuplet(i), duration);
  if (note != nullptr) {
    if (note->GetGlissIn() != nullptr) AddGlissando(x, note->GetGlissIn(), false);
    if (note->GetGlissOut() != nullptr) AddGlissando(x, note->GetGlissOut(), true);
  }
  if (ornaments) PutOrnaments(x, stem);
  if (technical) PutTechnical(x, stem, tabNote);
  if (articulations) PutArticulations(x, stem);
  if (fermata != 0) PutFermata(x, duration);
  // The stem is set here: an arpeggio requires an ordinary note, and a note without a stem has
  // already returned.
  if (arpeggio) PutArpeggio(x, stem);
  x.FinishElement();
}

// The ID of the tie links its two ends in m_Ties, and a number of 0 writes nothing. Data that is
// not a CTieChunkData counts as lying over the notes.
void CQVFtoMusicXML::AddTie(CXMLCreator& x, CLongChunkData* tie, bool start) {
  const int number = start ? m_Ties.Assign(tie->GetID()) : m_Ties.Remove(tie->GetID());
  if (number == 0) return;
  auto* data = dynamic_cast<CTieChunkData*>(tie);
  x.StartElement("tied", true, true);
  x.AddAttribute("type", start ? "start" : "stop");
  x.AddAttribute("number", number);
  x.AddAttribute("orientation", data != nullptr && data->IsBelow() ? "under" : "over");
  x.FinishAttributeSection();
}

void CQVFtoMusicXML::AddSlur(CXMLCreator& x, CLongChunkData* slur, CStemChunk* stem) {
  auto* data = static_cast<CSlurChunkData*>(slur);
  for (int pass = 0; pass < 2; ++pass) {
    const bool start = pass == 0;
    // A stem within the slur matches neither pass and writes nothing. Just the two end stems carry
    // a tag.
    if (stem != (start ? data->GetFirstStem() : data->GetLastStem())) continue;
    const int number = start ? m_Slurs.Assign(slur->GetID()) : m_Slurs.Remove(slur->GetID());
    if (number == 0) continue;
    x.StartElement("slur", true, true);
    x.AddAttribute("type", start ? "start" : "stop");
    x.AddAttribute("number", number);
    x.FinishAttributeSection();
  }
}

// Marks the two ends of a tuplet. Chunks inside it write nothing here and show the ratio through
// their time modification.
void CQVFtoMusicXML::AddTuplet(CXMLCreator& x, CLongChunkData* tuplet, CDurationChunk* chunk) {
  auto* data = static_cast<CTupletChunkData*>(tuplet);
  const bool isFirst = data->IsFirst(chunk);
  const bool isLast = data->IsLast(chunk);
  if (!isFirst && !isLast) return;
  QVF_DURATION value = QVF_QUARTER;
  int dots = 0;
  // This check comes before a number is taken. A tuplet whose note value cannot be inferred gets
  // no start and no stop, and so holds no number.
  if (!data->InferTupletType(m_nDivisions, value, dots)) return;
  if (isFirst) {
    const int number = m_Tuplets.Assign(tuplet->GetID());
    if (number != 0) {
      x.StartElement("tuplet", false, true);
      x.AddAttribute("type", "start");
      x.AddAttribute("number", number);
      x.FinishAttributeSection();
      // Both halves name the same note value and dots and differ in the count: for a triplet, 3
      // actual and 2 normal.
      for (int pass = 0; pass < 2; ++pass) {
        x.StartElement(pass == 0 ? "tuplet-actual" : "tuplet-normal", false, false);
        x.AddSimpleElement("tuplet-number", pass == 0 ? data->GetActual() : data->GetNormal());
        PutDurationWord(x, "tuplet-type", value);
        for (int i = 0; i < dots; ++i) EmptyElement(x, "tuplet-dot");
        x.FinishElement();
      }
      x.FinishElement();
    }
  }
  // This is no else branch: a chunk that is both first and last writes its start and then its
  // stop.
  if (isLast) {
    const int number = m_Tuplets.Remove(tuplet->GetID());
    if (number != 0) {
      x.StartElement("tuplet", true, true);
      x.AddAttribute("type", "stop");
      x.AddAttribute("number", number);
      x.FinishAttributeSection();
    }
  }
}

void CQVFtoMusicXML::AddGlissando(CXMLCreator& x, CLongChunkData* glissando, bool start) {
  // Start and stop are paired by the ID of the line, as with ties, but in a manager of their own,
  // so the numbers of the two do not interfere.
  const int number = start ? m_Glissandi.Assign(glissando->GetID()) : m_Glissandi.Remove(glissando->GetID());
  if (number == 0) return;
  x.StartElement("glissando", true, true);
  x.AddAttribute("type", start ? "start" : "stop");
  x.AddAttribute("number", number);
  x.FinishAttributeSection();
}

// Opens one element for the ornaments of a stem. The turn, mordent and tremolo writers return by
// themselves when their mark is absent, so they can be called without a test.
void CQVFtoMusicXML::PutOrnaments(CXMLCreator& x, CStemChunk* stem) {
  x.StartElement("ornaments", false, false);
  for (int i = 0; CLongChunkData* trill = stem->GetTrill(i); ++i) PutTrill(x, trill, stem);
  PutTurn(x, stem);
  PutMordent(x, stem);
  PutInvMordent(x, stem);
  PutSinglenoteTremolo(x, stem);
  if (stem->HasLongTremolo()) PutLongTremolo(x, stem);
  x.FinishElement();
}

void CQVFtoMusicXML::PutTurn(CXMLCreator& x, CStemChunk* stem) {
  const CStemArticulation& marks = stem->GetArticulation();
  const int turn = marks.Get(CStemArticulation::kTurn);
  if (turn == 0) return;
  EmptyElement(x, "turn", "placement", PlacementWord(turn));
  // The mask turns a byte read as negative back into its code: -128 & 0xFF is 128, the sharp. An
  // accidental mark must directly follow the ornament it belongs to.
  PutAccidental_Mark(x, marks.Get(CStemArticulation::kUpperAccidental) & 0xFF, -1);
  PutAccidental_Mark(x, marks.Get(CStemArticulation::kLowerAccidental) & 0xFF, 1);
}

void CQVFtoMusicXML::PutMordent(CXMLCreator& x, CStemChunk* stem) {
  const CStemArticulation& marks = stem->GetArticulation();
  const int mordent = marks.Get(CStemArticulation::kMordent);
  if (mordent == 0) return;
  // The names cross on purpose. MusicXML calls the sign without the vertical stroke
  // "inverted-mordent"; it goes to the upper neighbour, so the upper accidental is used.
  EmptyElement(x, "inverted-mordent", "placement", PlacementWord(mordent));
  PutAccidental_Mark(x, marks.Get(CStemArticulation::kUpperAccidental) & 0xFF, 0);
}

void CQVFtoMusicXML::PutInvMordent(CXMLCreator& x, CStemChunk* stem) {
  const CStemArticulation& marks = stem->GetArticulation();
  const int inverted = marks.Get(CStemArticulation::kInvertedMordent);
  if (inverted == 0) return;
  // The reverse of PutMordent: the MusicXML "mordent" goes to the lower neighbour and takes the
  // lower accidental.
  EmptyElement(x, "mordent", "placement", PlacementWord(inverted));
  PutAccidental_Mark(x, marks.Get(CStemArticulation::kLowerAccidental) & 0xFF, 0);
}

void CQVFtoMusicXML::PutSinglenoteTremolo(CXMLCreator& x, CStemChunk* stem) {
  if (const int strokes = stem->GetArticulation().Get(CStemArticulation::kTremolo))
    x.AddSimpleElement("tremolo", strokes);
}

void CQVFtoMusicXML::PutLongTremolo(CXMLCreator& x, CStemChunk* stem) {
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(stem->GetLongTremolo());
  if (tremolo == nullptr) return;
  const bool firstStem = tremolo->GetFirstStem() == stem;
  // A tremolo between two stems is tagged at its ends, and other stems write nothing.
  if (!firstStem && tremolo->GetLastStem() != stem) return;
  x.StartElement("tremolo", false, true);
  x.AddAttribute("type", firstStem ? "start" : "stop");
  x.FinishAttributeSection();
  x.AddText(tremolo->GetNum());
  x.FinishElement();
}

// The sign and its accidental appear on the first stem alone. The wavy line runs over the later
// stems under one number.
void CQVFtoMusicXML::PutTrill(CXMLCreator& x, CLongChunkData* trill, CStemChunk* stem) {
  auto* data = static_cast<CTrillChunkData*>(trill);
  const bool isFirst = data->IsFirst(stem);
  if (isFirst) {
    EmptyElement(x, "trill-mark");
    PutAccidental_Mark(x, data->GetAccidental(), -1);
  }
  // A trill on a single stem has no line to draw, so no number is taken for it.
  if (data->GetStems().size() < 2) return;
  const bool isLast = data->IsLast(stem);
  // The first stem takes the number, the last gives it back, and those between look it up without
  // changing it.
  const int number = isFirst ? m_Trills.Assign(trill->GetID())
                     : isLast ? m_Trills.Remove(trill->GetID())
                              : m_Trills.Find(trill->GetID());
  if (number == 0) return;
  x.StartElement("wavy-line", true, true);
  x.AddAttribute("type", isFirst ? "start" : isLast ? "stop" : "continue");
  x.AddAttribute("number", number);
  x.FinishAttributeSection();
}

void CQVFtoMusicXML::PutAccidental_Mark(CXMLCreator& x, int code, int placement) {
  if (code == 0) return;
  x.StartElement("accidental-mark", false, placement != 0);
  // A placement of 0 leaves the attribute out, as the mordents do. The turn needs it to tell its
  // upper accidental from its lower one.
  if (placement != 0) {
    x.AddAttribute("placement", PlacementWord(placement));
    x.FinishAttributeSection();
  }
  x.AddText(AccidentalText(code));
  x.FinishElement();
}

// Called with either a stem or a tablature note set, the other being null, so each half checks its
// own pointer.
void CQVFtoMusicXML::PutTechnical(CXMLCreator& x, CStemChunk* stem, CTabulatureNoteChunk* note) {
  x.StartElement("technical", false, false);
  if (stem != nullptr) {
    const int bowing = stem->GetArticulation().Get(CStemArticulation::kBowing);
    // The value -2 is the up-bow, and any other mark is a down-bow. Both stand above, whatever the
    // value.
    if (bowing != 0) EmptyElement(x, bowing == -2 ? "up-bow" : "down-bow", "placement", "above");
  }
  if (note != nullptr) {
    x.AddSimpleElement("fret", note->GetFret());
    CMeasure* measure = note->GetTabStem() != nullptr ? note->GetTabStem()->GetParentMeasure() : nullptr;
    const int lines = measure != nullptr ? measure->GetRealNumStaffLines() : 6;
    x.AddSimpleElement("string", lines - note->GetLine());
  }
  x.FinishElement();
}

void CQVFtoMusicXML::PutArticulations(CXMLCreator& x, CStemChunk* stem) {
  const CStemArticulation& marks = stem->GetArticulation();
  x.StartElement("articulations", false, false);
  if (const int accent = marks.Get(CStemArticulation::kAccent)) EmptyElement(x, "accent", "placement", PlacementWord(accent));
  if (const int strong = marks.Get(CStemArticulation::kStrongAccent))
    EmptyElement(x, "strong-accent", "placement", PlacementWord(strong));
  // Staccato and tenuto go above for exactly -1, while the two accents go above for any negative
  // value.
  if (const int staccato = marks.Get(CStemArticulation::kStaccato))
    EmptyElement(x, "staccato", "placement", staccato == -1 ? "above" : "below");
  if (const int tenuto = marks.Get(CStemArticulation::kTenuto))
    EmptyElement(x, "tenuto", "placement", tenuto == -1 ? "above" : "below");
  x.FinishElement();
}

void CQVFtoMusicXML::PutFermata(CXMLCreator& x, CDurationChunk* chunk) {
  // The caller has ruled out 0, so what is not negative means a fermata under the note, drawn
  // inverted.
  EmptyElement(x, "fermata", "type", static_cast<signed char>(chunk->GetFermata()) < 0 ? "upright" : "inverted");
}

void CQVFtoMusicXML::PutArpeggio(CXMLCreator& x, CStemChunk* stem) {
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  auto* arpeggio = event != nullptr ? dynamic_cast<CArpeggioChunk*>(event->GetArpeggio()) : nullptr;
  // The direction is written for a downward arpeggio. Other types, and an event without arpeggio
  // data, get the plain sign.
  if (arpeggio != nullptr && arpeggio->GetArpeggioType() == ARPEGGIO_DOWN) EmptyElement(x, "arpeggiate", "direction", "down");
  else EmptyElement(x, "arpeggiate");
}

// ---------------------------------------------------------------- lyrics

void CQVFtoMusicXML::PutLyric(CXMLCreator& x, CVerticalEventChunk* event) {
  for (int verse = 0; verse < event->GetNumLyricLines(); ++verse) {
    const CLyricSyllabe syllable = event->GetLyric(verse);
    // A skipped verse leaves m_VerseState as it was, so a word that is still open continues after
    // an empty note or an extender.
    if (syllable.IsEmpty() || syllable.GetText() == "_") continue;
    x.StartElement("lyric", false, true);
    x.AddAttribute("number", verse + 1);
    x.FinishAttributeSection();
    // A syllable ends its word at a space or at an extender ('_': the word is
    // held over the notes after it); any other separator joins it to the next.
    const bool joined = syllable.GetSeparator() != ' ' && syllable.GetSeparator() != '_';
    // Tells whether the last syllable of this verse was joined to the next. The count test keeps a
    // verse seen for the first time from being entered by the lookup.
    const bool previous = m_VerseState.count(verse) != 0 && m_VerseState[verse];
    const char* syllabic = joined ? (previous ? "middle" : "begin") : (previous ? "end" : "single");
    // Stored after the old state has been read. For "a-men", the first syllable finds no open word
    // and writes "begin", then the second finds true, ends at a space, writes "end" and stores
    // false.
    m_VerseState[verse] = joined;
    x.AddSimpleElement("syllabic", syllabic);
    x.AddSimpleElement("text", syllable.GetText());
    PutMelisma(x, event, verse);
    x.FinishElement();
  }
}

// Looks one event ahead: an extender there, in the same verse, means the current syllable is held.
void CQVFtoMusicXML::PutMelisma(CXMLCreator& x, CVerticalEventChunk* event, int verse) {
  CVerticalEventChunk* next = event->GetNextVE(false, false);
  // The verse count is tested before GetLyric, since the next event may have fewer verses.
  if (next != nullptr && verse < next->GetNumLyricLines() && next->GetLyric(verse).GetText() == "_")
    EmptyElement(x, "extend");
}
