// The MusicXML import of note notations (slurs, tuplets, articulations,
// technical data, dynamics), lyrics, directions (wedges, dynamics, pedals)
// and chord symbols with their frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "musicxml/CMusicXMLImport.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

namespace {

// A null element, an empty text and a text that does not begin with a number give 0 alike, so
// callers that need a real number check the range afterwards. A fraction is cut: "3.7" reads as 3.
int Number(const CQZXmlElement* element) { return element != nullptr ? std::atoi(element->m_strText) : 0; }

// The fallback stands in only for an absent attribute. One that is present but not numeric reads
// as 0, which is how the range checks on slur, wedge and verse numbers come to refuse it.
int AttributeNumber(const CQZXmlElement* element, const char* name, int fallback) {
  CString value;
  return element->Attribute(name, value) ? std::atoi(value) : fallback;
}

// An absent attribute compares as false, whatever the text asked for. The comparison is exact and
// case-sensitive.
bool AttributeIs(const CQZXmlElement* element, const char* name, const char* text) {
  CString value;
  return element->Attribute(name, value) && value.Compare(text) == 0;
}

// 1 above, 2 below.
int Placement(const CQZXmlElement* element) { return AttributeIs(element, "placement", "below") ? 2 : 1; }

// Whether the file writes a dynamics or wedge element over its staff: the
// placement of the element or of the direction holding it, else its height
// (tenths from the top line, so over the middle line above -20). A mark the
// file does not place over the staff goes under it, where marks are written.
bool WrittenAbove(const CQZXmlElement* element) {
  // The climb goes from the element through its parents, and the nearest one with either attribute
  // decides; on one element placement wins over default-y. It stops at a note or measure because a
  // default-y there describes that element's own place and not the height of the mark. For
  // example, a default-y of -80 gives false and 10 gives true.
  for (const CQZXmlElement* e = element; e != nullptr && !e->Is("note") && !e->Is("measure"); e = e->m_pParent) {
    CString value;
    if (e->Attribute("placement", value)) return value.Compare("above") == 0;
    if (e->Attribute("default-y", value)) return std::atof(value) > -20.0;
  }
  return false;
}

}  // namespace

// Notations and lyrics.

bool CMusicXMLImport::Import_measure_note_notations(CQZXmlElement* element, SXmlNoteData& data) {
  // Fills the note record from the children of a notations element. Nothing is created in the
  // score here: CreateSlurs and ApplyNoteExtras later act on what was gathered. Child elements
  // with other names are passed over, and false means only that there were no children.
  if (element->m_nChildren == 0) return false;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("tuplet")) {
      Import_measure_note_notations_tuplet(child, data);
    } else if (child->Is("slur")) {
      Import_measure_note_notations_slur(child, data);
    } else if (child->Is("dynamics")) {
      // Only the pointer is kept, and ApplyNoteExtras reads the element later, so the XML tree has
      // to outlive the note record.
      data.dynamics.push_back(child);
    } else if (child->Is("technical")) {
      Import_measure_note_notations_technical(child, data);
    } else if (child->Is("articulations")) {
      Import_measure_note_notations_articulations(child, data);
    }
  }
  return true;
}

// Marks the note as carrying a tuplet element. The ratio is not read here; it comes from the time
// modification, and ApplyNoteExtras needs both before it makes a bracket.
bool CMusicXMLImport::Import_measure_note_notations_tuplet(CQZXmlElement* element, SXmlNoteData& data) {
  data.tuplet = true;
  // Without a number attribute the value already in the record stays. This number is the key under
  // which the open tuplet is found again, so start and stop must agree on it.
  data.tupletNumber = AttributeNumber(element, "number", data.tupletNumber);
  if (AttributeIs(element, "type", "stop")) data.tupletStop = true;
  return true;
}

// Records one slur element under its number, 1 to 6, stored at index 0 to 5. One note can hold a
// stop and a start of the same number, since each has its own flag; CreateSlurs decides the order
// in which they take effect.
bool CMusicXMLImport::Import_measure_note_notations_slur(CQZXmlElement* element, SXmlNoteData& data) {
  const int number = AttributeNumber(element, "number", 1);
  if (number < 1 || number > 6) return false;
  CString type, placement;
  element->Attribute("type", type);
  element->Attribute("placement", placement);
  if (type.Compare("start") == 0) data.slurStart[number - 1] = true;
  if (type.Compare("stop") == 0) data.slurStop[number - 1] = true;
  if (type.Compare("continue") == 0) data.slurContinue[number - 1] = true;
  // The placement slot is shared by the start, stop and continue of one number on this note. An
  // element without a placement leaves it as it was, and of two that have one the later wins.
  int& p = data.slurPlacement[number - 1];
  if (placement.Compare("above") == 0) p = 1;
  if (placement.Compare("below") == 0) p = 2;
  return true;
}

// Takes string and fret for tablature, held to 0 to 32 and 0 to 99. A missing child leaves its
// field untouched, so a caller can tell it from a written 0 if the record starts with another
// value.
bool CMusicXMLImport::Import_measure_note_notations_technical(CQZXmlElement* element, SXmlNoteData& data) {
  if (element->m_pFirstChild == nullptr) return false;
  if (CQZXmlElement* s = element->Child("string")) data.string = std::clamp(Number(s), 0, 32);
  if (CQZXmlElement* f = element->Child("fret")) data.fret = std::clamp(Number(f), 0, 99);
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_articulations(CQZXmlElement* element, SXmlNoteData& data) {
  if (element->m_pFirstChild == nullptr) return false;
  // The tests are independent of each other, and several marks on one note are gathered together.
  // If one kind appears twice, the later placement replaces the earlier.
  for (CQZXmlElement* a = element->m_pFirstChild; a != nullptr; a = a->m_pNext) {
    if (a->Is("accent")) Import_measure_note_notations_articulations_accent(a, data);
    if (a->Is("strong-accent")) Import_measure_note_notations_articulations_strongaccent(a, data);
    if (a->Is("staccato")) Import_measure_note_notations_articulations_staccato(a, data);
    if (a->Is("tenuto")) Import_measure_note_notations_articulations_tenuto(a, data);
  }
  return true;
}

// Each mark is 1 above the note, 2 below it.
bool CMusicXMLImport::Import_measure_note_notations_articulations_accent(CQZXmlElement* element, SXmlNoteData& data) {
  data.accent = Placement(element);
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_articulations_strongaccent(CQZXmlElement* element,
                                                                               SXmlNoteData& data) {
  data.strongAccent = Placement(element);
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_articulations_staccato(CQZXmlElement* element,
                                                                           SXmlNoteData& data) {
  data.staccato = Placement(element);
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_articulations_tenuto(CQZXmlElement* element, SXmlNoteData& data) {
  data.tenuto = Placement(element);
  return true;
}

// Reads the ratio of a tuplet, such as 3 actual notes in the time of 2 normal ones. A value that
// is not a number becomes 0, and ApplyNoteExtras makes no tuplet unless both values are above 0
// and differ.
bool CMusicXMLImport::Import_measure_note_timemodification(CQZXmlElement* element, SXmlNoteData& data) {
  if (element->m_nChildren == 0) return false;
  if (CQZXmlElement* a = element->Child("actual-notes")) data.actual = std::clamp(Number(a), 0, 255);
  if (CQZXmlElement* n = element->Child("normal-notes")) data.normal = std::clamp(Number(n), 0, 255);
  return true;
}

// Turns one lyric element into the syllable of its verse and keeps openExtensions up to date. That
// list holds the verses whose last syllable is still being drawn out, and it outlives the note:
// ApplyNoteExtras uses it to fill later notes that have no syllable of their own.
bool CMusicXMLImport::Import_measure_note_lyric(CQZXmlElement* element, std::vector<CLyricSyllabe>& syllables,
                                                std::list<unsigned>& openExtensions) {
  // Verses count from 1 in the file and from 0 here, so a number of 0 or a non-numeric one becomes
  // -1 and is refused below.
  const int verse = AttributeNumber(element, "number", 1) - 1;
  // A verse the score cannot hold is dropped.
  if (verse < 0 || verse >= kMaxVerses) return false;
  const unsigned v = static_cast<unsigned>(verse);
  char separator = ' ';
  CString text;
  // Adds or removes this verse in the open list. The search before adding keeps the verse from
  // being entered twice, so that one removal is enough to close it.
  const auto open = [&](bool add) {
    auto it = std::find(openExtensions.begin(), openExtensions.end(), v);
    if (add && it == openExtensions.end()) openExtensions.push_back(v);
    if (!add && it != openExtensions.end()) openExtensions.erase(it);
  };
  // Children take effect in file order, which matters for text and extend: a new text closes the
  // extension left by an earlier note, and an extend after it opens one again from this syllable.
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("syllabic")) {
      const CString& s = child->m_strText;
      if (s.Compare("single") == 0 || s.Compare("end") == 0) separator = ' ';
      // A hyphen joins this syllable to the next one of the word. "single" and "end" finish a word
      // and give a space, as does a missing syllabic.
      if (s.Compare("begin") == 0 || s.Compare("middle") == 0) separator = '-';
    } else if (child->Is("text")) {
      text = child->m_strText;
      open(text.Compare("_") == 0);
    } else if (child->Is("extend")) {
      open(true);
    }
  }
  // Verses may arrive in any order. Growing the list to v + 1 leaves default syllables for lower
  // verses not yet seen, and a second lyric for one verse replaces the first.
  if (syllables.size() <= v) syllables.resize(v + 1);
  syllables[v] = CLyricSyllabe(text, separator, verse);
  return true;
}

// Opens and closes slurs for one note. A start is only remembered in m_OpenSlurs, by number, and
// the slur is created when the note with the matching stop arrives. A stop with nothing open is
// ignored, and a new start over an open one replaces it.
bool CMusicXMLImport::CreateSlurs(const SXmlNoteData& data, CStemChunk* stem) {
  for (int i = 0; i < 6; ++i) {
    OpenSlur& open = m_OpenSlurs[i];
    // A stop first, so that a note ending one slur and starting the next of
    // the same number keeps both.
    if (data.slurStop[i] && open.measure != nullptr) {
      CMeasure* measure = stem->GetParentMeasure();
      // Start and stop may lie on different staves, but the slur is built between measures of one
      // staff. The end measure is therefore exchanged for the one at the same bar on the start's
      // staff. Moving goes down while the current staff position is smaller than the target's,
      // otherwise up; if the walk runs out of staves or steps, no slur is made.
      CStaff* target = open.measure->GetStaff();
      // Walk to the start's staff through the bar.
      for (int guard = 0; measure != nullptr && measure->GetStaff() != target && guard < 1000; ++guard)
        measure = measure->GetStaff()->GetPosition() < target->GetPosition() ? measure->GetDownMeasure(false)
                                                                             : measure->GetUpMeasure(false);
      if (measure != nullptr && measure->GetStaff() == target) {
        // The ends lie one unit outside the notes so that the span encloses both: a start at 240
        // and a stop at 720 give 239 to 721. The limits 0 and 32768 hold at the edges of the
        // measure.
        if (CSlurChunkData* slur = CSlurChunkData::Create(m_pOperator, open.measure, open.position, measure,
                                                          std::min(32768, stem->GetLogicalPos() + 1))) {
          slur->SetVoice(open.voice);
          // The slur is placed by its stems once every spanner is checked,
          // at the end of the import, on the side the file asks for.
          slur->SetDirection(m_pOperator, open.placement != 2);
          m_Slurs.push_back(slur);
        }
      }
      // Cleared even when no slur could be made, so that a later stop of this number cannot pair
      // with the same start again.
      open.measure = nullptr;
    }
    // A slur that passes through a note of another voice belongs to no single voice, which is kept
    // as -1 and handed to SetVoice at the stop.
    if (data.slurContinue[i] && open.measure != nullptr && stem->GetVoice() != open.voice) open.voice = -1;
    if (data.slurStart[i]) {
      open.measure = stem->GetParentMeasure();
      open.position = std::max(0, stem->GetLogicalPos() - 1);
      open.voice = stem->GetVoice();
      open.placement = data.slurPlacement[i];
    }
  }
  return true;
}

// Applies the parts of a note record that need the finished event in its measure: the tuplet span,
// the lyrics and the dynamics. Tuplets grow from call to call through m_OpenTuplets, so the notes
// of a tuplet have to arrive in time order.
void CMusicXMLImport::ApplyNoteExtras(const SXmlNoteData& data, CVerticalEventChunk* event,
                                      std::vector<CLyricSyllabe>& syllables, SXmlStaff* staffRecord, int voice) {
  CMeasure* measure = event->GetMeasure();
  const int position = event->GetLogicalPos();
  // Equal numbers change no length, and a zero would give no usable ratio, so such notes neither
  // open nor extend a tuplet.
  if (data.tuplet && measure != nullptr && data.actual > 0 && data.normal > 0 && data.actual != data.normal) {
    auto it = m_OpenTuplets.find(data.tupletNumber);
    if (it == m_OpenTuplets.end()) {
      // The first note opens a span just around itself, and each further note of that number
      // pushes the end on. With notes at 0, 160 and 320 the span starts as 0 to 1, then ends at
      // 161 and finally at 321.
      if (CTupletChunkData* tuplet = CTupletChunkData::Create(m_pOperator, measure, std::max(0, position - 1), measure,
                                                              std::min(32768, position + 1))) {
        tuplet->SetData(data.actual, data.normal, CTupletChunkData::GetStringFor(data.normal, data.actual).c_str());
        // Notes of other voices at the same places (a held note under a
        // triplet) keep their own lengths.
        if (voice >= 0 && voice < VE_VOICE_COUNT) tuplet->SetVoice(voice);
        it = m_OpenTuplets.emplace(data.tupletNumber, tuplet).first;
      }
    } else if (CLongChunkEnd* end = it->second->GetEndEnd()) {
      end->MoveTo(m_pOperator, std::min(32768, position + 1));
    }
    // Done after the end has been moved, so the last note is still inside the span. The next note
    // with this number then starts a new tuplet.
    if (data.tupletStop) m_OpenTuplets.erase(data.tupletNumber);
  }
  if (staffRecord != nullptr)
    for (unsigned verse : staffRecord->openExtensions) {
      // The open verse may lie beyond the syllables this note brought, so the list grows first. A
      // note with a syllable of its own keeps it; only an empty place receives the extension sign.
      if (syllables.size() <= verse) syllables.resize(verse + 1);
      if (syllables[verse].IsEmpty()) syllables[verse] = CLyricSyllabe(CString("_"), '_', static_cast<int>(verse));
    }
  // Every place in the list is written, including empty ones, so the index in the list is the
  // lyric line of the verse.
  for (size_t i = 0; i < syllables.size(); ++i) event->SetLyricLine(m_pOperator, static_cast<int>(i), syllables[i]);
  if (measure != nullptr)
    for (CQZXmlElement* dynamics : data.dynamics) Import__dynamic(dynamics, measure, std::max(0, position - 1));
}

// Directions.

bool CMusicXMLImport::Import_measure_direction(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  if (element->m_nChildren == 0) return false;
  // A direction without a staff goes to the first one, and one without a voice carries -1.
  int staff = 0, voice = -1;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    // Staves count from 1 in the file. The clamp puts 0 or a non-numeric text on the first staff
    // and too large a number on the last.
    if (child->Is("staff")) staff = std::clamp(Number(child) - 1, 0, kMaxStaves - 1);
    // Voices are folded into four per staff, so that 1 and 5 both give 0 and 6 gives 1. The added
    // 4 keeps the result from going negative: a text of 0 leads to -1, then 3.
    if (child->Is("voice")) voice = (((Number(child) - 1) % 4) + 4) % 4;
  }
  // The direction's staff exists from here on, whatever its types are.
  if (MeasureOf(partIndex, staff, measureIndex) == nullptr) return false;
  for (CQZXmlElement* type = element->m_pFirstChild; type != nullptr; type = type->m_pNext)
    if (type->Is("direction-type")) Import_measure_direction_directiontype(type, partIndex, measureIndex, t, staff, voice);
  return true;
}

// Passes wedges, dynamics and pedals on to their own methods and skips other direction types.
// Their results are not used, so one that fails does not hold back the next.
bool CMusicXMLImport::Import_measure_direction_directiontype(CQZXmlElement* element, int partIndex, int measureIndex,
                                                             int t, int staff, int voice) {
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("wedge"))
      Import_measure_direction_directiontype_wedge(child, partIndex, measureIndex, t, staff, voice);
    else if (child->Is("dynamics"))
      Import_measure_direction_directiontype_dynamic(child, partIndex, measureIndex, t, staff);
    else if (child->Is("pedal"))
      Import_measure_direction_directiontype_pedal(child, partIndex, measureIndex, t, staff);
  }
  return true;
}

// Builds a hairpin from two separate elements. The crescendo or diminuendo is remembered in
// m_OpenWedges by its number, and the matching stop, which may come in a later measure, creates
// the hairpin. A stop without a start does nothing, and a second start replaces the first.
bool CMusicXMLImport::Import_measure_direction_directiontype_wedge(CQZXmlElement* element, int partIndex,
                                                                   int measureIndex, int t, int staff, int voice) {
  CString kind;
  element->Attribute("type", kind);
  const int number = AttributeNumber(element, "number", 1);
  const int code = kind.Compare("crescendo") == 0    ? 1
                   : kind.Compare("diminuendo") == 0 ? 2
                   : kind.Compare("stop") == 0       ? 3
                                                     : 0;
  // The type "continue" falls out here as well, since it changes neither end. The number check
  // protects the index into the six places.
  if (code == 0 || number < 1 || number > 6) return false;
  CMeasure* measure = MeasureOf(partIndex, staff, measureIndex);
  if (measure == nullptr) return false;
  const int u = m_nDivisionLength;
  OpenWedge& wedge = m_OpenWedges[number - 1];
  if (code != 3) {
    // The code is stored as it is and later cast to LongChunkSubType, so 1 and 2 here have to stay
    // in step with that type.
    wedge.kind = code;
    wedge.measure = measure;
    wedge.position = PositionFor(u, t, 0);
    // The height is taken from the starting element, since by the time of the stop only the stop's
    // own element is at hand.
    wedge.above = WrittenAbove(element);
  } else if (wedge.measure != nullptr) {
    if (CHairpinChunkData* hairpin =
            CHairpinChunkData::Create(m_pOperator, wedge.measure, std::max(0, wedge.position - 1), measure,
                                      PositionFor(u, t, 1), static_cast<LongChunkSubType>(wedge.kind))) {
      // The voice comes from the direction with the stop, not from the one with the start.
      hairpin->SetVoice(voice);
      // Under the staff, on the line of the marks, unless placed over it.
      if (!wedge.above) hairpin->SetBasePitchExOp(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
    }
    // Freed whether or not the hairpin was created, so the number can be used again and a repeated
    // stop finds nothing.
    wedge.measure = nullptr;
  }
  return true;
}

bool CMusicXMLImport::Import_measure_direction_directiontype_dynamic(CQZXmlElement* element, int partIndex,
                                                                     int measureIndex, int t, int staff) {
  CMeasure* measure = MeasureOf(partIndex, staff, measureIndex);
  return measure != nullptr && Import__dynamic(element, measure, PositionFor(m_nDivisionLength, t, -1));
}

// A pedal mark stands alone at its time, with no pairing of start and stop here. The type "stop"
// gives 0, any other value 1, and an element with no attributes at all is refused.
bool CMusicXMLImport::Import_measure_direction_directiontype_pedal(CQZXmlElement* element, int partIndex,
                                                                   int measureIndex, int t, int staff) {
  if (element->m_pFirstAttribute == nullptr) return false;
  CMeasure* measure = MeasureOf(partIndex, staff, measureIndex);
  return measure != nullptr && CPedalChunk::Create(m_pOperator, measure, PositionFor(m_nDivisionLength, t, 0),
                                                   AttributeIs(element, "type", "stop") ? 0 : 1) != nullptr;
}

// Shared by dynamics in directions and in note notations; the caller has already worked out the
// position. Names outside the table make no mark, yet the result is still true: false means only
// that the element was empty.
bool CMusicXMLImport::Import__dynamic(CQZXmlElement* dynamics, CMeasure* measure, int position) {
  if (dynamics->m_nChildren == 0) return false;
  static const struct {
    const char* name;
    int code;
  } kMarks[] = {{"pppppp", 13}, {"ppppp", 13}, {"pppp", 13}, {"ppp", 3},   {"pp", 4},     {"p", 5},
                {"fp", 15},     {"mp", 6},     {"mf", 7},    {"f", 8},     {"ff", 9},     {"fff", 10},
                {"ffff", 14},   {"fffff", 14}, {"ffffff", 14}};
  for (CQZXmlElement* child = dynamics->m_pFirstChild; child != nullptr; child = child->m_pNext)
    for (const auto& mark : kMarks)
      if (child->Is(mark.name)) {
        // WrittenAbove gets the dynamics element and not the child, so it climbs from there to the
        // direction that may hold the placement. The break ends only the search of the table, and
        // a further child can add its own mark.
        CDynaSymbolChunk* made = CDynaSymbolChunk::Create(m_pOperator, measure, mark.code, position);
        if (made != nullptr && !WrittenAbove(dynamics)) made->SetBasePitchEx(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
        break;
      }
  return true;
}

// Harmony.

namespace {

// The letter byte of a step "C" to "B" (1 to 7), 0 for anything else.
unsigned char StepLetter(const CQZXmlElement* step) {
  // The index plus one is the value, so C gives 1, F gives 4 and B gives 7. Lower-case letters and
  // other texts give 0, which callers take as a failed step.
  static const char* kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};
  for (int i = 0; i < 7; ++i)
    if (step->m_strText.Compare(kLetters[i]) == 0) return static_cast<unsigned char>(i + 1);
  return 0;
}

// Only the texts "1" and "-1" alter a chord's root or bass; anything else
// ("1.0", microtones) leaves it natural.
void AlterBits(const CQZXmlElement* alter, unsigned char& value) {
  // The flag is joined to the letter already in the byte, so the step has to be read first:
  // storing a letter afterwards would wipe the alteration.
  if (alter->m_strText.Compare("1") == 0) value |= CGuitarChunkData::kSharp;
  if (alter->m_strText.Compare("-1") == 0) value |= CGuitarChunkData::kFlat;
}

}  // namespace

// The step must be the first child and the alteration the one directly after it. A wrong or
// missing step fails the root, and with it the whole chord, while a missing alteration leaves the
// letter natural.
bool CMusicXMLImport::Import_measure_harmony_root(CQZXmlElement* element, unsigned char& value) {
  CQZXmlElement* step = element->m_pFirstChild;
  if (step == nullptr || !step->Is("root-step") || !Import_measure_harmony_root_rootStep(step, value)) return false;
  if (step->m_pNext != nullptr && step->m_pNext->Is("root-alter")) Import_measure_harmony_root_rootAlter(step->m_pNext, value);
  return true;
}

// Writes the byte even on failure, leaving 0 in it.
bool CMusicXMLImport::Import_measure_harmony_root_rootStep(CQZXmlElement* element, unsigned char& value) {
  value = StepLetter(element);
  return value != 0;
}

void CMusicXMLImport::Import_measure_harmony_root_rootAlter(CQZXmlElement* element, unsigned char& value) {
  AlterBits(element, value);
}

// The bass note is written like the root, in its own element names.
bool CMusicXMLImport::Import_measure_harmony_bass(CQZXmlElement* element, unsigned char& value) {
  CQZXmlElement* step = element->m_pFirstChild;
  if (step == nullptr || !step->Is("bass-step") || !Import_measure_harmony_bass_bassStep(step, value)) return false;
  if (step->m_pNext != nullptr && step->m_pNext->Is("bass-alter")) Import_measure_harmony_bass_bassAlter(step->m_pNext, value);
  return true;
}

// The same letters as for the root. On a failure the chord survives without a bass, since the
// caller then sets the byte to 0.
bool CMusicXMLImport::Import_measure_harmony_bass_bassStep(CQZXmlElement* element, unsigned char& value) {
  value = StepLetter(element);
  return value != 0;
}

void CMusicXMLImport::Import_measure_harmony_bass_bassAlter(CQZXmlElement* element, unsigned char& value) {
  AlterBits(element, value);
}

// Translates the kind text into three parts of the chord name. "half-diminished", for instance,
// gives tonality "min", extension "7" and alteration "b5". The text must match a table entry
// exactly; for any other the result is false and the caller drops the chord.
bool CMusicXMLImport::Import_measure_harmony_kind(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                  bool& parenthesesDegrees) {
  // Handed back to the caller, which passes it to each degree read afterwards.
  parenthesesDegrees = AttributeIs(element, "parentheses-degrees", "yes");
  static const struct {
    const char* kind;
    const char* tonality;
    const char* extension;
    const char* suffix;
  } kKinds[] = {
      {"major", "", "", ""},           {"minor", "min", "", ""},          {"augmented", "aug", "", ""},
      {"diminished", "dim", "", ""},   {"dominant", "", "7", ""},         {"major-seventh", "maj", "7", ""},
      {"minor-seventh", "min", "7", ""}, {"diminished-seventh", "dim", "7", ""}, {"augmented-seventh", "aug", "7", ""},
      {"half-diminished", "min", "7", "b5"}, {"major-minor", "min", "", "(maj7)"}, {"major-sixth", "", "6", ""},
      {"minor-sixth", "min", "6", ""}, {"dominant-ninth", "", "9", ""},   {"major-ninth", "maj", "9", ""},
      {"minor-ninth", "min", "9", ""}, {"dominant-11th", "", "11", ""},   {"major-11th", "maj", "11", ""},
      {"minor-11th", "min", "11", ""}, {"dominant-13th", "", "13", ""},   {"major-13th", "maj", "13", ""},
      {"minor-13th", "min", "13", ""}, {"suspended-second", "", "", "sus2"}, {"suspended-fourth", "", "", "sus4"},
      {"Neapolitan", "", "", "N"},     {"Italian", "", "", "It"},         {"French", "", "", "Fr"},
      {"German", "", "", "Ge"},        {"pedal", "", "", "ped"},          {"power", "", "", "5"},
      {"Tristan", "", "", "Tristan"}};
  for (const auto& k : kKinds) {
    if (element->m_strText.Compare(k.kind) != 0) continue;
    CGuitarChunkData& data = chord.GetChord();
    // Empty parts are not written, so the chord keeps its initial content there; a plain "major"
    // matches and changes nothing.
    if (*k.tonality != 0) chord.SetTonality(k.tonality);
    if (*k.extension != 0) CGuitarChordChunk::SetChordDataString(data.m_extension, k.extension, CGuitarChunkData::kExtensionSize);
    if (*k.suffix != 0) CGuitarChordChunk::SetChordDataString(data.m_alteration, k.suffix, CGuitarChunkData::kAlterationSize);
    return true;
  }
  return false;
}

// The upper limit of 99 keeps the degree to two digits, which together with the longest prefix,
// "add", fits easily in the text buffer of the caller.
bool CMusicXMLImport::Import_measure_harmony_degree_degreeValue(CQZXmlElement* element, int& value) {
  value = Number(element);
  return value > 0 && value <= 99;
}

// The plus-minus attribute chooses only the signs used for printing, + and - in place of # and b.
bool CMusicXMLImport::Import_measure_harmony_degree_degreeAlter(CQZXmlElement* element, int& alter, bool& plusMinus) {
  alter = Number(element);
  plusMinus = AttributeIs(element, "plus-minus", "yes");
  return true;
}

bool CMusicXMLImport::Import_measure_harmony_degree_degreeType(CQZXmlElement* element, CString& type) {
  type = element->m_strText;
  return !type.IsEmpty();
}

// Appends one degree to the alteration text that the kind may have begun. An alteration decides
// the sign first: value 9 with alter -1 gives "b9" whatever the type says, and value 9 with alter
// 0 gives "add9" only for the type "add". Incomplete or otherwise unaltered degrees leave the
// chord as it was.
void CMusicXMLImport::Import_measure_harmony_degree(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                    bool parenthesesDegrees, bool& groupOpen) {
  // The file asks for this degree not to be printed, so it does not enter the name.
  if (AttributeIs(element, "print-object", "no")) return;
  // Exactly a value, an alteration and a type, in that order.
  CQZXmlElement* value = element->m_pFirstChild;
  CQZXmlElement* alter = value != nullptr ? value->m_pNext : nullptr;
  CQZXmlElement* type = alter != nullptr ? alter->m_pNext : nullptr;
  if (value == nullptr || !value->Is("degree-value") || alter == nullptr || !alter->Is("degree-alter") ||
      type == nullptr || !type->Is("degree-type") || type->m_pNext != nullptr)
    return;
  int degree = 0, a = 0;
  bool plusMinus = false;
  CString kind;
  if (!Import_measure_harmony_degree_degreeValue(value, degree) ||
      !Import_measure_harmony_degree_degreeAlter(alter, a, plusMinus) ||
      !Import_measure_harmony_degree_degreeType(type, kind))
    return;
  const char* prefix = nullptr;
  if (a > 0)
    prefix = plusMinus ? "+" : "#";
  else if (a < 0)
    prefix = plusMinus ? "-" : "b";
  else if (kind.Compare("add") == 0)
    prefix = "add";
  if (prefix == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", prefix, degree);
  CGuitarChunkData& data = chord.GetChord();
  // The length is bounded by the field, so a text that fills it without a terminator is not read
  // past its end.
  std::string suffix(data.m_alteration, strnlen(data.m_alteration, CGuitarChunkData::kAlterationSize));
  // With parentheses, the degrees share one group: b9 gives "(b9)", and a following #11 gives
  // "(b9#11)". The caller keeps groupOpen between calls, so the "(maj7)" that a kind may have
  // written is not taken for that group. A degree is dropped if the stored text no longer ends in
  // a closing parenthesis.
  if (!parenthesesDegrees) {
    suffix += text;
  } else if (!groupOpen) {
    suffix += std::string("(") + text + ")";
    groupOpen = true;
  } else if (!suffix.empty() && suffix.back() == ')') {
    suffix.pop_back();
    suffix += std::string(text) + ")";
  } else {
    return;
  }
  CGuitarChordChunk::SetChordDataString(data.m_alteration, suffix.c_str(), CGuitarChunkData::kAlterationSize);
}

// The diagram keeps the string count and the fret lines in four bits each:
// larger frames are refused.
bool CMusicXMLImport::Import_measure_harmony_frame_frameStrings(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                                int& strings) {
  strings = Number(element);
  if (strings <= 0 || strings > 15) return false;
  CGuitarChunkData& data = chord.GetChord();
  // The string count takes the high four bits and the fret lines keep the low four: 6 strings on a
  // byte ending in 5 give 0x65.
  data.m_gridSize = static_cast<unsigned char>((strings << 4) | (data.m_gridSize & 0x0F));
  return true;
}

bool CMusicXMLImport::Import_measure_harmony_frame_frameFrets(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                              int& frets) {
  frets = Number(element);
  // One more line than frets is stored, because the lines enclose the rows: 4 frets need 5 lines.
  // The line count must fit four bits, so 14 frets are the most.
  if (frets <= 0 || frets + 1 > 15) return false;
  CGuitarChunkData& data = chord.GetChord();
  data.m_gridSize = static_cast<unsigned char>((data.m_gridSize & 0xF0) | (frets + 1));
  return true;
}

bool CMusicXMLImport::Import_measure_harmony_frame_firstFret(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                             int& firstFret) {
  firstFret = Number(element);
  if (firstFret < 0 || firstFret > 15) return false;
  CGuitarChunkData& data = chord.GetChord();
  // The first fret has only the low four bits, hence the limit of 15; the high bits of the byte
  // are left as they are.
  data.m_gridPosition = static_cast<unsigned char>((data.m_gridPosition & 0xF0) | firstFret);
  return true;
}

bool CMusicXMLImport::Import_measure_harmony_frame_frameNote_string(CQZXmlElement* element, int strings, int& index) {
  // MusicXML numbers strings from 1 at the highest, while the diagram counts from the lowest at 0.
  // On six strings, string 6 becomes 0 and string 1 becomes 5; a string of 0 or above the count
  // falls outside and is refused.
  index = strings - Number(element);
  return index >= 0 && index < strings;
}

bool CMusicXMLImport::Import_measure_harmony_frame_frameNote_fret(CQZXmlElement* element, int frets, int firstFret,
                                                                  int& fret) {
  // Fret 0 is the open string wherever the frame begins; any other fret
  // counts the rows of the frame from its first fret (the nut for a first
  // fret of 0 or 1), and a frame of n frets shows the rows 1 to n.
  fret = Number(element);
  if (fret == 0) return true;
  // With a first fret of 5, fret 7 becomes row 3. A fret before the frame gives a row below 1, and
  // one past its last row is too large; both are refused.
  fret = fret - std::max(firstFret, 1) + 1;
  return fret >= 1 && fret <= frets;
}

// The start of a barre is marked on its string and the stop looks back for it, so the string where
// it starts must have been read earlier and have the lower index. A stop with no such start
// returns false, and the reading of the frame ends.
bool CMusicXMLImport::Import_measure_harmony_frame_frameNote_barre(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                                   int string, int fret) {
  if (AttributeIs(element, "type", "start")) {
    chord.MxSetTieBeg(string, fret);
  } else if (AttributeIs(element, "type", "stop")) {
    // The barre ends at the nearest lower string whose barre began.
    const CGuitarChunkData& data = chord.GetChord();
    int begin = -1;
    for (int j = string - 1; j >= 0 && begin < 0; --j)
      if (data.m_strings[j] & 0x80) begin = j;
    if (begin < 0) return false;
    chord.MxSetTieEnd(begin, string);
  }
  return true;
}

// Reads one dot of the diagram. String and fret must be the first two children, in that order;
// after them only fingerings, which are skipped, and barres are accepted. The shape is set before
// the extras, so it remains even when a barre then fails.
bool CMusicXMLImport::Import_measure_harmony_frame_frameNote(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                             int strings, int frets, int firstFret) {
  CQZXmlElement* s = element->m_pFirstChild;
  CQZXmlElement* f = s != nullptr ? s->m_pNext : nullptr;
  if (s == nullptr || !s->Is("string") || f == nullptr || !f->Is("fret")) return false;
  int index = 0, fret = 0;
  if (!Import_measure_harmony_frame_frameNote_string(s, strings, index) ||
      !Import_measure_harmony_frame_frameNote_fret(f, frets, firstFret, fret))
    return false;
  chord.MxSetShape(index, fret, 0x10);
  for (CQZXmlElement* extra = f->m_pNext; extra != nullptr; extra = extra->m_pNext) {
    if (extra->Is("fingering")) continue;
    if (!extra->Is("barre") || !Import_measure_harmony_frame_frameNote_barre(extra, chord, index, fret)) return false;
  }
  return true;
}

void CMusicXMLImport::Import_measure_harmony_frame(CQZXmlElement* element, CGuitarChordChunk& chord) {
  // Strings, frets, an optional first fret, then only notes; a missing or
  // wrong child ends the reading there and what was read stays.
  CQZXmlElement* child = element->m_pFirstChild;
  int strings = 0, frets = 0, firstFret = 0;
  if (child == nullptr || !child->Is("frame-strings") ||
      !Import_measure_harmony_frame_frameStrings(child, chord, strings))
    return;
  child = child->m_pNext;
  if (child == nullptr || !child->Is("frame-frets") || !Import_measure_harmony_frame_frameFrets(child, chord, frets))
    return;
  child = child->m_pNext;
  if (child != nullptr && child->Is("first-fret")) {
    if (!Import_measure_harmony_frame_firstFret(child, chord, firstFret)) return;
    child = child->m_pNext;
  } else {
    CGuitarChunkData& data = chord.GetChord();
    // Without a first fret the low bits are cleared, the same value as a written first fret of 0,
    // so the frame begins at the nut.
    data.m_gridPosition = static_cast<unsigned char>(data.m_gridPosition & 0xF0);
  }
  for (; child != nullptr; child = child->m_pNext)
    if (!child->Is("frame-note") || !Import_measure_harmony_frame_frameNote(child, chord, strings, frets, firstFret))
      return;
  // Reached only when every remaining child was a good note. Barres that were started but not
  // stopped are removed here, once no further stop can come.
  chord.MxClearNotEndedTies();
  for (int s = 0; s < strings; ++s) {
    int fret = 0, marks = 0;
    chord.MxGetShape(static_cast<unsigned>(s), fret, marks);
    // A string without either mark was not named by the file. It gets 0x20 in place of the 0x10
    // set for a listed note, which keeps the two cases apart in the diagram.
    if ((marks & 0x30) == 0) chord.MxSetShape(s, 0, 0x20);
  }
}

// A missing or empty staff means the first one. Otherwise the number is turned to count from 0 and
// held in range, so 2 gives 1 and 0 gives 0.
int CMusicXMLImport::Import_measure_harmony_staff(CQZXmlElement* element) {
  if (element == nullptr || element->m_strText.IsEmpty()) return 0;
  return std::clamp(Number(element) - 1, 0, kMaxStaves - 1);
}

int CMusicXMLImport::CalculateLogicalPosFromRelativeX(double /*relativeX*/, CMeasure& /*measure*/) {
  // Tenths of a laid-out line have no logical position before the score is
  // laid out: the caller keeps its own position.
  throw 0;
}

int CMusicXMLImport::CalculateBasePitchExFromDefaultY(double /*defaultY*/, CMeasure& /*measure*/) {
  // As above for heights: the caller keeps the chord's own height.
  throw 0;
}

// Builds a chord symbol apart from the score, then inserts it into its measure. Root and kind are
// required; a bad bass, degree or frame only costs that part. Until InsertChunk succeeds the chord
// belongs to this method, so each way out before that has to delete it.
bool CMusicXMLImport::Import_measure_harmony(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  auto* chord = new CGuitarChordChunk(m_pOperator->GetNewID());
  CString printObject, printFrame;
  const bool hasObject = element->Attribute("print-object", printObject);
  const bool hasFrame = element->Attribute("print-frame", printFrame);
  int view = 0;
  bool hidden = false;
  if (hasObject && printObject.Compare("no") == 0) {
    hidden = true;
    // A hidden chord gets view 3 if its frame is also switched off, else 0. A visible one gets 3
    // for a frame switched off, 1 if both attributes are present and 2 if only print-frame is.
    // With neither attribute the view stays 0.
    view = hasFrame && printFrame.Compare("no") == 0 ? 3 : 0;
  } else if (hasFrame) {
    view = printFrame.Compare("no") == 0 ? 3 : hasObject ? 1 : 2;
  }
  chord->SetViewMode(0xFF, view);
  if (hidden) chord->SetHiddenDirect(true);
  CQZXmlElement *root = nullptr, *kind = nullptr, *bass = nullptr, *frame = nullptr, *staff = nullptr;
  // The children are collected first and read afterwards, so their order in the file does not
  // matter here. For root, kind and bass the first one counts, for frame and staff the last.
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("root") && root == nullptr) root = child;
    if (child->Is("kind") && kind == nullptr) kind = child;
    if (child->Is("bass") && bass == nullptr) bass = child;
    if (child->Is("frame")) frame = child;
    if (child->Is("staff")) staff = child;
  }
  bool parentheses = false;
  CGuitarChunkData& data = chord->GetChord();
  if (root == nullptr || kind == nullptr || !Import_measure_harmony_root(root, data.m_root) ||
      !Import_measure_harmony_kind(kind, *chord, parentheses)) {
    delete chord;
    return false;
  }
  if (bass != nullptr && !Import_measure_harmony_bass(bass, data.m_bass)) data.m_bass = 0;
  bool groupOpen = false;
  // Degrees come after the kind because they append to the alteration text it writes and need its
  // parentheses flag. In the other order the kind could overwrite them.
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext)
    if (child->Is("degree")) Import_measure_harmony_degree(child, *chord, parentheses, groupOpen);
  if (frame != nullptr) Import_measure_harmony_frame(frame, *chord);
  CMeasure* measure = MeasureOf(partIndex, Import_measure_harmony_staff(staff), measureIndex);
  if (measure == nullptr) {
    delete chord;
    return false;
  }
  int p = PositionFor(m_nDivisionLength, t, 0);
  // A file's offsets in tenths are tried, and the position from time is
  // kept when they cannot be converted; an element placed by relative-x
  // still counts as placed by the file.
  CString relativeX, defaultY;
  // An empty attribute counts as absent. The flag matters further down, where a chord placed by
  // the file is left out of the spreading.
  const bool placed = element->Attribute("relative-x", relativeX) && !relativeX.IsEmpty();
  if (placed) {
    try {
      // If the conversion throws, the assignment does not happen and p keeps the position from
      // time.
      p = CalculateLogicalPosFromRelativeX(std::atof(relativeX), *measure);
    } catch (int) {
    }
  }
  if (element->Attribute("default-y", defaultY) && !defaultY.IsEmpty()) {
    try {
      CalculateBasePitchExFromDefaultY(std::atof(defaultY), *measure);
    } catch (int) {
    }
  }
  chord->SetLogicalPos(p);
  if (!measure->InsertChunk(chord)) {
    delete chord;
    return false;
  }
  if (placed) return true;
  // Chords at one position spread back toward the middle between the
  // event before them and p.
  auto* previous = dynamic_cast<CGuitarChordChunk*>(measure->GetPrevChunk(chord, CGuitarChordChunk::kType));
  // Only a chord sharing its position with the one before it needs to be moved.
  if (previous == nullptr || previous->GetLogicalPos() != p) return true;
  std::vector<CMeasureChunk*> spread;
  int left = 0;
  // Walks back to the nearest event and gathers the chords on the way, inserting at the front so
  // that the list runs in measure order. Without an event before them, left stays 0, the start of
  // the measure.
  for (CMeasureChunk* c = measure->GetPrevChunk(chord, 0); c != nullptr; c = measure->GetPrevChunk(c, 0)) {
    if (c->GetType() == CVerticalEventChunk::kType) {
      left = c->GetLogicalPos();
      break;
    }
    if (c->GetType() == CGuitarChordChunk::kType) spread.insert(spread.begin(), c);
  }
  spread.push_back(chord);
  // The chords divide the second half of the stretch from left to p evenly. With left 0 and p 960,
  // two chords go to 720 and 960, and three to 640, 800 and 960. The last one thus comes out at p,
  // apart from rounding, where the next chord of the same time finds it and spreads the group
  // anew.
  const double d = static_cast<double>(p - left) / (2.0 * static_cast<double>(spread.size()));
  double x = static_cast<double>(left + p) / 2.0;
  for (CMeasureChunk* c : spread) {
    x += d;
    c->SetLogicalPos(static_cast<int>(x));
  }
  return true;
}
