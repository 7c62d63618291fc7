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

int Number(const CQZXmlElement* element) { return element != nullptr ? std::atoi(element->m_strText) : 0; }

int AttributeNumber(const CQZXmlElement* element, const char* name, int fallback) {
  CString value;
  return element->Attribute(name, value) ? std::atoi(value) : fallback;
}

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
  for (const CQZXmlElement* e = element; e != nullptr && !e->Is("note") && !e->Is("measure"); e = e->m_pParent) {
    CString value;
    if (e->Attribute("placement", value)) return value.Compare("above") == 0;
    if (e->Attribute("default-y", value)) return std::atof(value) > -20.0;
  }
  return false;
}

}  // namespace

// Notations and lyrics.

void CMusicXMLImport::Import_measure_note_notations(CQZXmlElement* element, SXmlNoteData& data) {
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("tuplet")) {
      Import_measure_note_notations_tuplet(child, data);
    } else if (child->Is("slur")) {
      Import_measure_note_notations_slur(child, data);
    } else if (child->Is("dynamics")) {
      data.dynamics.push_back(child);
    } else if (child->Is("technical")) {
      Import_measure_note_notations_technical(child, data);
    } else if (child->Is("articulations")) {
      Import_measure_note_notations_articulations(child, data);
    }
  }
}

bool CMusicXMLImport::Import_measure_note_notations_tuplet(CQZXmlElement* element, SXmlNoteData& data) {
  data.tuplet = true;
  data.tupletNumber = AttributeNumber(element, "number", data.tupletNumber);
  if (AttributeIs(element, "type", "stop")) data.tupletStop = true;
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_slur(CQZXmlElement* element, SXmlNoteData& data) {
  const int number = AttributeNumber(element, "number", 1);
  if (number < 1 || number > 6) return false;
  CString type, placement;
  element->Attribute("type", type);
  element->Attribute("placement", placement);
  if (type.Compare("start") == 0) data.slurStart[number - 1] = true;
  if (type.Compare("stop") == 0) data.slurStop[number - 1] = true;
  if (type.Compare("continue") == 0) data.slurContinue[number - 1] = true;
  int& p = data.slurPlacement[number - 1];
  if (placement.Compare("above") == 0) p = 1;
  if (placement.Compare("below") == 0) p = 2;
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_technical(CQZXmlElement* element, SXmlNoteData& data) {
  if (element->m_pFirstChild == nullptr) return false;
  if (CQZXmlElement* s = element->Child("string")) data.string = std::clamp(Number(s), 0, 32);
  if (CQZXmlElement* f = element->Child("fret")) data.fret = std::clamp(Number(f), 0, 99);
  return true;
}

bool CMusicXMLImport::Import_measure_note_notations_articulations(CQZXmlElement* element, SXmlNoteData& data) {
  if (element->m_pFirstChild == nullptr) return false;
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

void CMusicXMLImport::Import_measure_note_timemodification(CQZXmlElement* element, SXmlNoteData& data) {
  if (CQZXmlElement* a = element->Child("actual-notes")) data.actual = std::clamp(Number(a), 0, 255);
  if (CQZXmlElement* n = element->Child("normal-notes")) data.normal = std::clamp(Number(n), 0, 255);
}

void CMusicXMLImport::Import_measure_note_lyric(CQZXmlElement* element, std::vector<CLyricSyllabe>& syllables,
                                                std::list<unsigned>& openExtensions) {
  const int verse = AttributeNumber(element, "number", 1) - 1;
  // A verse the score cannot hold is dropped.
  if (verse < 0 || verse >= kMaxVerses) return;
  const unsigned v = static_cast<unsigned>(verse);
  char separator = ' ';
  CString text;
  const auto open = [&](bool add) {
    auto it = std::find(openExtensions.begin(), openExtensions.end(), v);
    if (add && it == openExtensions.end()) openExtensions.push_back(v);
    if (!add && it != openExtensions.end()) openExtensions.erase(it);
  };
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("syllabic")) {
      const CString& s = child->m_strText;
      if (s.Compare("single") == 0 || s.Compare("end") == 0) separator = ' ';
      if (s.Compare("begin") == 0 || s.Compare("middle") == 0) separator = '-';
    } else if (child->Is("text")) {
      text = child->m_strText;
      open(text.Compare("_") == 0);
    } else if (child->Is("extend")) {
      open(true);
    }
  }
  if (syllables.size() <= v) syllables.resize(v + 1);
  syllables[v] = CLyricSyllabe(text, separator, verse);
}

void CMusicXMLImport::CreateSlurs(const SXmlNoteData& data, CStemChunk* stem) {
  for (int i = 0; i < 6; ++i) {
    OpenSlur& open = m_OpenSlurs[i];
    // A stop first, so that a note ending one slur and starting the next of
    // the same number keeps both.
    if (data.slurStop[i] && open.measure != nullptr) {
      CMeasure* measure = stem->GetParentMeasure();
      CStaff* target = open.measure->GetStaff();
      // Walk to the start's staff through the bar.
      for (int guard = 0; measure != nullptr && measure->GetStaff() != target && guard < 1000; ++guard)
        measure = measure->GetStaff()->GetPosition() < target->GetPosition() ? measure->GetDownMeasure(false)
                                                                             : measure->GetUpMeasure(false);
      if (measure != nullptr && measure->GetStaff() == target) {
        if (CSlurChunkData* slur = CSlurChunkData::Create(m_pOperator, open.measure, open.position, measure,
                                                          std::min(32768, stem->GetLogicalPos() + 1))) {
          slur->SetVoice(open.voice);
          // The slur is placed by its stems once every spanner is checked,
          // at the end of the import, on the side the file asks for.
          slur->SetDirection(m_pOperator, open.placement != 2);
          m_Slurs.push_back(slur);
        }
      }
      open.measure = nullptr;
    }
    if (data.slurContinue[i] && open.measure != nullptr && stem->GetVoice() != open.voice) open.voice = -1;
    if (data.slurStart[i]) {
      open.measure = stem->GetParentMeasure();
      open.position = std::max(0, stem->GetLogicalPos() - 1);
      open.voice = stem->GetVoice();
      open.placement = data.slurPlacement[i];
    }
  }
}

void CMusicXMLImport::ApplyNoteExtras(const SXmlNoteData& data, CVerticalEventChunk* event,
                                      std::vector<CLyricSyllabe>& syllables, SXmlStaff* staffRecord, int voice) {
  CMeasure* measure = event->GetMeasure();
  const int position = event->GetLogicalPos();
  if (data.tuplet && measure != nullptr && data.actual > 0 && data.normal > 0 && data.actual != data.normal) {
    auto it = m_OpenTuplets.find(data.tupletNumber);
    if (it == m_OpenTuplets.end()) {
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
    if (data.tupletStop) m_OpenTuplets.erase(data.tupletNumber);
  }
  if (staffRecord != nullptr)
    for (unsigned verse : staffRecord->openExtensions) {
      if (syllables.size() <= verse) syllables.resize(verse + 1);
      if (syllables[verse].IsEmpty()) syllables[verse] = CLyricSyllabe(CString("_"), '_', static_cast<int>(verse));
    }
  for (size_t i = 0; i < syllables.size(); ++i) event->SetLyricLine(m_pOperator, static_cast<int>(i), syllables[i]);
  if (measure != nullptr)
    for (CQZXmlElement* dynamics : data.dynamics) Import__dynamic(dynamics, measure, std::max(0, position - 1));
}

// Directions.

bool CMusicXMLImport::Import_measure_direction(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  if (element->m_nChildren == 0) return false;
  int staff = 0, voice = -1;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("staff")) staff = std::clamp(Number(child) - 1, 0, kMaxStaves - 1);
    if (child->Is("voice")) voice = (((Number(child) - 1) % 4) + 4) % 4;
  }
  CMeasure* measure = MeasureOf(partIndex, staff, measureIndex);
  if (measure == nullptr) return false;
  const int u = m_nDivisionLength;
  for (CQZXmlElement* type = element->m_pFirstChild; type != nullptr; type = type->m_pNext) {
    if (!type->Is("direction-type")) continue;
    for (CQZXmlElement* child = type->m_pFirstChild; child != nullptr; child = child->m_pNext) {
      if (child->Is("wedge")) {
        CString kind;
        child->Attribute("type", kind);
        const int number = AttributeNumber(child, "number", 1);
        const int code = kind.Compare("crescendo") == 0    ? 1
                         : kind.Compare("diminuendo") == 0 ? 2
                         : kind.Compare("stop") == 0       ? 3
                                                           : 0;
        if (code == 0 || number < 1 || number > 6) continue;
        OpenWedge& wedge = m_OpenWedges[number - 1];
        if (code != 3) {
          wedge.kind = code;
          wedge.measure = measure;
          wedge.position = PositionFor(u, t, 0);
          wedge.above = WrittenAbove(child);
        } else if (wedge.measure != nullptr) {
          if (CHairpinChunkData* hairpin =
                  CHairpinChunkData::Create(m_pOperator, wedge.measure, std::max(0, wedge.position - 1), measure,
                                            PositionFor(u, t, 1), static_cast<LongChunkSubType>(wedge.kind))) {
            hairpin->SetVoice(voice);
            // Under the staff, on the line of the marks, unless placed over it.
            if (!wedge.above) hairpin->SetBasePitchExOp(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
          }
          wedge.measure = nullptr;
        }
      } else if (child->Is("dynamics")) {
        Import__dynamic(child, measure, PositionFor(u, t, -1));
      } else if (child->Is("pedal")) {
        if (child->m_pFirstAttribute == nullptr) continue;
        CMeasure* pedalMeasure = measure;
        CPedalChunk::Create(m_pOperator, pedalMeasure, PositionFor(u, t, 0), AttributeIs(child, "type", "stop") ? 0 : 1);
      }
    }
  }
  return true;
}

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
        CDynaSymbolChunk* made = CDynaSymbolChunk::Create(m_pOperator, measure, mark.code, position);
        if (made != nullptr && !WrittenAbove(dynamics)) made->SetBasePitchEx(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
        break;
      }
  return true;
}

// Harmony.

bool CMusicXMLImport::Import_measure_harmony_root(CQZXmlElement* element, const char* stepName, const char* alterName,
                                                  unsigned char& value) {
  CQZXmlElement* step = element->m_pFirstChild;
  if (step == nullptr || !step->Is(stepName)) return false;
  static const char* kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};
  int letter = 0;
  for (int i = 0; i < 7; ++i)
    if (step->m_strText.Compare(kLetters[i]) == 0) letter = i + 1;
  if (letter == 0) return false;
  value = static_cast<unsigned char>(letter);
  CQZXmlElement* alter = step->m_pNext;
  if (alter != nullptr && alter->Is(alterName)) {
    if (alter->m_strText.Compare("1") == 0) value |= CGuitarChunkData::kSharp;
    if (alter->m_strText.Compare("-1") == 0) value |= CGuitarChunkData::kFlat;
  }
  return true;
}

// The bass note is written like the root, in its own element names.
bool CMusicXMLImport::Import_measure_harmony_bass(CQZXmlElement* element, unsigned char& value) {
  return Import_measure_harmony_root(element, "bass-step", "bass-alter", value);
}

bool CMusicXMLImport::Import_measure_harmony_kind(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                  bool& parenthesesDegrees) {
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
    if (*k.tonality != 0) {
      const CString norm = CGuitarChordChunk::GetNormTonality(k.tonality, 16);
      CGuitarChordChunk::SetChordDataString(data.m_kind, norm, CGuitarChunkData::kKindSize);
    }
    if (*k.extension != 0) CGuitarChordChunk::SetChordDataString(data.m_extension, k.extension, CGuitarChunkData::kExtensionSize);
    if (*k.suffix != 0) CGuitarChordChunk::SetChordDataString(data.m_alteration, k.suffix, CGuitarChunkData::kAlterationSize);
    return true;
  }
  return false;
}

void CMusicXMLImport::Import_measure_harmony_degree(CQZXmlElement* element, CGuitarChordChunk& chord,
                                                    bool parenthesesDegrees, bool& groupOpen) {
  if (AttributeIs(element, "print-object", "no")) return;
  CQZXmlElement* value = element->m_pFirstChild;
  CQZXmlElement* alter = value != nullptr ? value->m_pNext : nullptr;
  CQZXmlElement* type = alter != nullptr ? alter->m_pNext : nullptr;
  if (value == nullptr || !value->Is("degree-value") || alter == nullptr || !alter->Is("degree-alter") ||
      type == nullptr || !type->Is("degree-type") || type->m_pNext != nullptr)
    return;
  const int degree = Number(value);
  if (degree <= 0 || degree > 99 || type->m_strText.IsEmpty()) return;
  const int a = Number(alter);
  const bool plusMinus = AttributeIs(alter, "plus-minus", "yes");
  const char* prefix = nullptr;
  if (a > 0)
    prefix = plusMinus ? "+" : "#";
  else if (a < 0)
    prefix = plusMinus ? "-" : "b";
  else if (type->m_strText.Compare("add") == 0)
    prefix = "add";
  if (prefix == nullptr) return;
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", prefix, degree);
  CGuitarChunkData& data = chord.GetChord();
  std::string suffix(data.m_alteration, strnlen(data.m_alteration, CGuitarChunkData::kAlterationSize));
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

void CMusicXMLImport::Import_measure_harmony_frame(CQZXmlElement* element, CGuitarChordChunk& chord) {
  CQZXmlElement* child = element->m_pFirstChild;
  if (child == nullptr || !child->Is("frame-strings")) return;
  const int strings = Number(child);
  // The diagram keeps the string count and the fret lines in four bits
  // each: larger frames are refused.
  if (strings <= 0 || strings > 15 || (child = child->m_pNext) == nullptr || !child->Is("frame-frets")) return;
  const int frets = Number(child);
  if (frets <= 0 || frets + 1 > 15) return;
  CGuitarChunkData& data = chord.GetChord();
  data.m_gridSize = static_cast<unsigned char>((strings << 4) | (frets + 1));
  int firstFret = 0;
  child = child->m_pNext;
  if (child != nullptr && child->Is("first-fret")) {
    firstFret = Number(child);
    if (firstFret < 0 || firstFret > 15) return;
    child = child->m_pNext;
  }
  data.m_gridPosition = static_cast<unsigned char>((data.m_gridPosition & 0xF0) | firstFret);
  for (; child != nullptr; child = child->m_pNext) {
    if (!child->Is("frame-note")) return;
    CQZXmlElement* s = child->m_pFirstChild;
    CQZXmlElement* f = s != nullptr ? s->m_pNext : nullptr;
    if (s == nullptr || !s->Is("string") || f == nullptr || !f->Is("fret")) return;
    const int index = strings - Number(s);
    int fret = Number(f);
    if (firstFret != 0) fret = fret - firstFret + 1;
    if (index < 0 || index >= strings || fret < 0 || fret >= frets) return;
    chord.MxSetShape(index, fret, 0x10);
    for (CQZXmlElement* extra = f->m_pNext; extra != nullptr; extra = extra->m_pNext) {
      if (extra->Is("fingering")) continue;
      if (!extra->Is("barre")) return;
      if (AttributeIs(extra, "type", "start")) {
        chord.MxSetTieBeg(index, fret);
      } else if (AttributeIs(extra, "type", "stop")) {
        int begin = -1;
        for (int j = index - 1; j >= 0 && begin < 0; --j)
          if (data.m_strings[j] & 0x80) begin = j;
        if (begin < 0) return;
        chord.MxSetTieEnd(begin, index);
      }
    }
  }
  chord.MxClearNotEndedTies();
  for (int s = 0; s < strings; ++s) {
    int fret = 0, marks = 0;
    chord.MxGetShape(static_cast<unsigned>(s), fret, marks);
    if ((marks & 0x30) == 0) chord.MxSetShape(s, 0, 0x20);
  }
}

bool CMusicXMLImport::Import_measure_harmony(CQZXmlElement* element, int partIndex, int measureIndex, int t) {
  auto* chord = new CGuitarChordChunk(m_pOperator->GetNewID());
  CString printObject, printFrame;
  const bool hasObject = element->Attribute("print-object", printObject);
  const bool hasFrame = element->Attribute("print-frame", printFrame);
  int view = 0;
  bool hidden = false;
  if (hasObject && printObject.Compare("no") == 0) {
    hidden = true;
    view = hasFrame && printFrame.Compare("no") == 0 ? 3 : 0;
  } else if (hasFrame) {
    view = printFrame.Compare("no") == 0 ? 3 : hasObject ? 1 : 2;
  }
  chord->SetViewMode(0xFF, view);
  if (hidden) chord->SetHiddenDirect(true);
  CQZXmlElement *root = nullptr, *kind = nullptr, *bass = nullptr, *frame = nullptr, *staff = nullptr;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext) {
    if (child->Is("root") && root == nullptr) root = child;
    if (child->Is("kind") && kind == nullptr) kind = child;
    if (child->Is("bass") && bass == nullptr) bass = child;
    if (child->Is("frame")) frame = child;
    if (child->Is("staff")) staff = child;
  }
  bool parentheses = false;
  CGuitarChunkData& data = chord->GetChord();
  if (root == nullptr || kind == nullptr || !Import_measure_harmony_root(root, "root-step", "root-alter", data.m_root) ||
      !Import_measure_harmony_kind(kind, *chord, parentheses)) {
    delete chord;
    return false;
  }
  if (bass != nullptr && !Import_measure_harmony_bass(bass, data.m_bass)) data.m_bass = 0;
  bool groupOpen = false;
  for (CQZXmlElement* child = element->m_pFirstChild; child != nullptr; child = child->m_pNext)
    if (child->Is("degree")) Import_measure_harmony_degree(child, *chord, parentheses, groupOpen);
  if (frame != nullptr) Import_measure_harmony_frame(frame, *chord);
  const int staffIndex = staff != nullptr && !staff->m_strText.IsEmpty() ? std::clamp(Number(staff) - 1, 0, kMaxStaves - 1) : 0;
  CMeasure* measure = MeasureOf(partIndex, staffIndex, measureIndex);
  if (measure == nullptr) {
    delete chord;
    return false;
  }
  const int p = PositionFor(m_nDivisionLength, t, 0);
  chord->SetLogicalPos(p);
  if (!measure->InsertChunk(chord)) {
    delete chord;
    return false;
  }
  CString relativeX;
  if (element->Attribute("relative-x", relativeX) && !relativeX.IsEmpty()) return true;
  // Chords at one position spread back toward the middle between the
  // event before them and p.
  auto* previous = dynamic_cast<CGuitarChordChunk*>(measure->GetPrevChunk(chord, CGuitarChordChunk::kType));
  if (previous == nullptr || previous->GetLogicalPos() != p) return true;
  std::vector<CMeasureChunk*> spread;
  int left = 0;
  for (CMeasureChunk* c = measure->GetPrevChunk(chord, 0); c != nullptr; c = measure->GetPrevChunk(c, 0)) {
    if (c->GetType() == CVerticalEventChunk::kType) {
      left = c->GetLogicalPos();
      break;
    }
    if (c->GetType() == CGuitarChordChunk::kType) spread.insert(spread.begin(), c);
  }
  spread.push_back(chord);
  const double d = static_cast<double>(p - left) / (2.0 * static_cast<double>(spread.size()));
  double x = static_cast<double>(left + p) / 2.0;
  for (CMeasureChunk* c : spread) {
    x += d;
    c->SetLogicalPos(static_cast<int>(x));
  }
  return true;
}
