// The exporter's directions (dynamics, wedges, octave shifts, pedals, tempo,
// texts, rehearsal marks) and chord symbols as harmony.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CXMLCreator.h"
#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "services/CGProperties.h"

namespace {

// Vertical positions below this are under the staff.
const int kBelowLimit = 0x8800601;

// 1 means below and -1 above. The limit itself already counts as above, because the comparison is
// strict.
int PlacementOf(int pitchEx) { return pitchEx < kBelowLimit ? 1 : -1; }

// The default velocity of a dynamic kind: the application's setting, or the
// built-in value where no settings are loaded.
int DefaultDynaVal(int kind) {
  // The index is the dynamic kind, in the same order as the element names in AddDynamicsSymbol:
  // kind 5 is "p" with 65, kind 8 is "f" with 95. Both tables have to change together.
  static const int kBuiltIn[16] = {0, 0, 0, 45, 55, 65, 75, 85, 95, 105, 115, 110, 110, 35, 125, 80};
  // An unknown kind falls back to kind 0, which keeps both the table index and the property number
  // within the 16 entries.
  const int k = kind >= 0 && kind < 16 ? kind : 0;
  if (g_Properties.GetOwner() == nullptr) return kBuiltIn[k];
  return g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_DYNAMICS_VOLUME + static_cast<unsigned>(k));
}

// The array parameter accepts a literal of exactly four characters plus its terminator, so a code
// of another length does not compile.
unsigned long Code(const char (&code)[5]) { return MakeTypeCode(code); }

}  // namespace

// Picks the writer for one chunk by its type code and writes nothing for a type without a branch.
// The static casts rely on that code alone, so a new branch must pair its code with the right
// class.
void CQVFtoMusicXML::AddDirection(CXMLCreator& x, CMeasureChunk* chunk, int s, CSystem* bar) {
  // "staff" = s + 1 also for a part of one staff.
  const unsigned long type = chunk->GetType();
  // The cast to CLongChunkEnd is valid just for the bracketed line types. The lambda delays it
  // until one of their branches has matched.
  auto line = [chunk]() { return static_cast<CLongChunkEnd*>(chunk)->GetLongChunkData(); };
  // An accelerando line has a branch for its start but none for its end, since it is exported as
  // words and leaves nothing to close.
  if (type == Code("acc[")) AddAccelerando(x, line(), s);
  else if (type == Code("al8[")) AddAll8Start(x, line(), s);
  else if (type == Code("al8]")) AddAll8End(x, line(), s);
  else if (type == Code("cre[") || type == Code("dyn[")) AddHairpinStart(x, line(), s);
  else if (type == Code("cre]") || type == Code("dyn]")) AddHairpinEnd(x, line(), s);
  else if (type == CDynaSymbolChunk::kType) AddDynamicsSymbol(x, static_cast<CDynaSymbolChunk*>(chunk), s);
  else if (type == CExpressionChunk::kType) AddExpression(x, static_cast<CExpressionChunk*>(chunk), s);
  else if (type == CRehearsalChunk::kType) AddRehearsalMark(x, static_cast<CRehearsalChunk*>(chunk), s);
  else if (type == CPedalChunk::kType) AddPedalSymbol(x, static_cast<CPedalChunk*>(chunk), s);
  else if (type == CTempoMarkChunk::kType) AddTempoMark(x, chunk, s);
  else if (type == CTempoSymbolChunk::kType) AddTempoSymbol(x, static_cast<CTempoSymbolChunk*>(chunk), s);
  else if (type == CTextChunk::kType) AddText(x, static_cast<CTextChunk*>(chunk), s, MeasureLength(bar));
}

// Turns the line into italic words at its starting point. A subtype other than the three named
// here takes its text from the line itself.
void CQVFtoMusicXML::AddAccelerando(CXMLCreator& x, CLongChunkData* line, int s) {
  if (line == nullptr) return;
  const int sub = line->GetSubType();
  const CString text = sub == LONG_SUBTYPE_ACCELERANDO   ? CString("accel.")
                       : sub == LONG_SUBTYPE_DECELERANDO ? CString("decel.")
                       : sub == LONG_SUBTYPE_RITARDANDO  ? CString("rit.")
                                                         : line->GetUncommonName();
  // The placement is fixed at -1, above the staff, and does not follow the position of the line.
  AddWords(x, -1, text, "font-style", "italic", s);
}

void CQVFtoMusicXML::AddAll8Start(CXMLCreator& x, CLongChunkData* line, int s) {
  if (line == nullptr) return;
  // MusicXML names the direction in which the written notes are moved from the sounding ones. A
  // line that sounds an octave higher is therefore "down", and the others are "up".
  const char* shift = line->GetSubType() == LONG_SUBTYPE_OCTAVE_UP ? "down" : "up";
  AddSpanner(x, m_OctaveShifts, line, true, "octave-shift", shift, PlacementOf(line->GetBasePitchEx()), s);
}

void CQVFtoMusicXML::AddAll8End(CXMLCreator& x, CLongChunkData* line, int s) {
  if (line == nullptr) return;
  // The null start type is never read, because AddSpanner writes "stop" when its start flag is
  // false.
  AddSpanner(x, m_OctaveShifts, line, false, "octave-shift", nullptr, PlacementOf(line->GetBasePitchEx()), s);
}

// The type code "cre[" or "dyn[" does not decide the wedge. The subtype does, and whatever is not
// a crescendo becomes a diminuendo.
void CQVFtoMusicXML::AddHairpinStart(CXMLCreator& x, CLongChunkData* hairpin, int s) {
  if (hairpin == nullptr) return;
  const char* wedge = hairpin->GetSubType() == LONG_SUBTYPE_CRESCENDO ? "crescendo" : "diminuendo";
  AddSpanner(x, m_Wedges, hairpin, true, "wedge", wedge, PlacementOf(hairpin->GetBasePitchEx()), s);
}

void CQVFtoMusicXML::AddHairpinEnd(CXMLCreator& x, CLongChunkData* hairpin, int s) {
  if (hairpin == nullptr) return;
  // The end must use m_Wedges like the start, because the number to release is looked up there
  // under the ID of the hairpin.
  AddSpanner(x, m_Wedges, hairpin, false, "wedge", nullptr, PlacementOf(hairpin->GetBasePitchEx()), s);
}

// Unpacks the chunk for the overload below, which AddStem also calls for its sforzando marks. A
// negative volume passes through and is replaced there by the default.
void CQVFtoMusicXML::AddDynamicsSymbol(CXMLCreator& x, CDynaSymbolChunk* mark, int s) {
  AddDynamicsSymbol(x, PlacementOf(mark->GetPitchEx()), mark->GetKind(), mark->GetVolume(), s);
}

void CQVFtoMusicXML::AddExpression(CXMLCreator& x, CExpressionChunk* expression, int s) {
  AddWords(x, PlacementOf(expression->GetPitchEx()), expression->GetText(), "font-weight", "bold", s);
}

void CQVFtoMusicXML::AddRehearsalMark(CXMLCreator& x, CRehearsalChunk* mark, int s) {
  // StartDirection leaves the direction element open. The last FinishElement of the method closes
  // it, after the staff has been written.
  StartDirection(x, PlacementOf(mark->GetPitchEx()));
  x.StartElement("direction-type", false, false);
  x.StartElement("rehearsal", false, true);
  x.AddAttribute("enclosure", "circle");
  x.FinishAttributeSection();
  // The stored number counts from zero, so the first mark, 0, is written as 1.
  x.AddText(mark->GetNumber() + 1);
  x.FinishElement();
  x.FinishElement();
  AddStaffElement(x, s);
  x.FinishElement();
}

void CQVFtoMusicXML::AddPedalSymbol(CXMLCreator& x, CPedalChunk* pedal, int s) {
  StartDirection(x, PlacementOf(pedal->GetPitchEx()));
  x.StartElement("direction-type", false, false);
  // The second argument marks an element without content. Such an element gets no FinishElement of
  // its own, so the next one closes "direction-type".
  x.StartElement("pedal", true, true);
  // Any kind other than a press is written as the release of the pedal.
  x.AddAttribute("type", pedal->GetKind() == PEDAL_KIND_PRESS ? "start" : "stop");
  x.FinishAttributeSection();
  x.FinishElement();
  AddStaffElement(x, s);
  x.FinishElement();
}

// A name of its own takes precedence over the word number. Numbers outside 1 to 9 leave the text
// empty, and the words element is then still written.
void CQVFtoMusicXML::AddTempoSymbol(CXMLCreator& x, CTempoSymbolChunk* word, int s) {
  static const char* const kWords[10] = {nullptr,  "Lento",     "Largo",  "Adagio",      "Andante",
                                         "Allegro", "Allegretto", "Presto", "Prestissimo", "a tempo"};
  CString text;
  if (word->HasUncommonName()) text = word->GetUncommonName();
  else if (word->GetWord() >= 1 && word->GetWord() <= 9) text = kWords[word->GetWord()];
  AddWords(x, PlacementOf(word->GetPitchEx()), text, "font-weight", "bold", s);
}

// Writes the printed mark and its loudness as one direction. The two are independent: a kind
// without a name leaves the dynamics element empty, but the sound element still follows.
void CQVFtoMusicXML::AddDynamicsSymbol(CXMLCreator& x, int placement, int kind, int velocity, int s) {
  static const char* const kKinds[16] = {nullptr, nullptr, nullptr, "ppp", "pp",  "p",    "mp",   "mf",
                                         "f",     "ff",    "fff",   "sf",  "sfz", "pppp", "ffff", "fp"};
  // A negative velocity means that none was set. AddStem passes -1 to get the default of the kind.
  if (velocity < 0) velocity = DefaultDynaVal(kind);
  StartDirection(x, placement);
  x.StartElement("direction-type", false, false);
  x.StartElement("dynamics", false, false);
  if (kind >= 0 && kind < 16 && kKinds[kind] != nullptr) x.StartElement(kKinds[kind], true, false);
  x.FinishElement();
  x.FinishElement();
  AddStaffElement(x, s);
  // The loudness is a percentage of forte. With the built-in values forte is 95 * 85 / 100 = 80,
  // and a "p" of 65 becomes 55, so 55 * 100 / 80 writes 68. Both sides are scaled and truncated
  // alike, which makes "f" exactly 100.
  int forte = DefaultDynaVal(8) * 85 / 100;
  // A forte setting of 0 or 1 truncates to 0 here and would divide by zero below, so the built-in
  // 95 steps in.
  if (forte == 0) forte = 95 * 85 / 100;
  // In a MusicXML direction the sound element comes after the staff, so this block must stay
  // behind AddStaffElement.
  x.StartElement("sound", true, true);
  x.AddAttribute("dynamics", (velocity * 85 / 100) * 100 / forte);
  x.FinishAttributeSection();
  x.FinishElement();
}

// Writes one end of a line that spans several notes. Both ends are matched by the ID of the line
// data within one number manager, so the caller has to pass the same manager for start and end.
void CQVFtoMusicXML::AddSpanner(CXMLCreator& x, CMusicXmlNumberManager& numbers, CLongChunkData* data, bool start,
                                const char* element, const char* startType, int placement, int s) {
  if (data == nullptr) return;
  const int number = start ? numbers.Assign(data->GetID()) : numbers.Remove(data->GetID());
  // A number of 0 means there is nothing to pair. Leaving before StartDirection keeps an
  // unfinished direction out of the output.
  if (number == 0) return;
  StartDirection(x, placement);
  x.StartElement("direction-type", false, false);
  x.StartElement(element, true, true);
  x.AddAttribute("type", start ? startType : "stop");
  x.AddAttribute("number", number);
  x.FinishAttributeSection();
  x.FinishElement();
  AddStaffElement(x, s);
  x.FinishElement();
}

// Shared by accelerandos, expressions and tempo words, which differ in one font attribute. AddText
// has its own version because it also writes positions and a full style.
void CQVFtoMusicXML::AddWords(CXMLCreator& x, int placement, const CString& text, const char* attribute,
                              const char* value, int s) {
  StartDirection(x, placement);
  x.StartElement("direction-type", false, false);
  x.StartElement("words", false, true);
  x.AddAttribute(attribute, value);
  x.FinishAttributeSection();
  x.AddText(text);
  x.FinishElement();
  x.FinishElement();
  AddStaffElement(x, s);
  x.FinishElement();
}

void CQVFtoMusicXML::AddTempoMark(CXMLCreator& x, CMeasureChunk* chunk, int s) {
  auto* mark = static_cast<CTempoMarkChunk*>(chunk);
  // These are the values that stand if GetData leaves one of them unset.
  QVF_DURATION duration = QVF_QUARTER;
  int dots = 0, bpm = 0;
  mark->GetData(duration, dots, bpm);
  StartDirection(x, PlacementOf(chunk->GetPitchEx()));
  x.StartElement("direction-type", false, false);
  x.StartElement("metronome", false, false);
  PutDurationWord(x, "beat-unit", duration);
  // At most eight dots are written, and a negative count writes none. PutTempoAttribute limits the
  // dots separately, for its arithmetic.
  for (int i = 0; i < dots && i < 8; ++i) x.StartElement("beat-unit-dot", true, false);
  x.AddSimpleElement("per-minute", bpm);
  x.FinishElement();
  x.FinishElement();
  AddStaffElement(x, s);
  x.StartElement("sound", true, true);
  // This adds an attribute to the open "sound" tag, so it has to stand between StartElement and
  // FinishAttributeSection.
  PutTempoAttribute(x, duration, dots, bpm);
  x.FinishAttributeSection();
  x.FinishElement();
}

// Converts the metronome mark to quarter notes per minute, the unit of the MusicXML tempo
// attribute.
void CQVFtoMusicXML::PutTempoAttribute(CXMLCreator& x, int duration, int dots, int bpm) {
  // Quarters per duration code, in the order of PutDurationWord: 1 is a breve of 8 quarters, 4 the
  // quarter itself. Entry 0 is a filler.
  static const float kQuarters[10] = {1, 8, 4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
  const float q = duration >= 1 && duration <= 9 ? kQuarters[duration] : 1.0f;
  // Dots lengthen a value q to 2q - q / 2^dots. A dotted quarter at 80 gives (2 - 0.5) * 80 = 120,
  // and the added 0.5 makes the later truncation round to the nearest whole number.
  const float tempo = (2 * q - q / std::ldexp(1.0f, std::min(dots, 30))) * static_cast<float>(bpm) + 0.5f;
  x.AddAttribute("tempo", static_cast<int>(tempo));
}

// Measures how far the text lies from the point the export has reached. Both are taken as
// fractions of the measure: xPos 16384 is 0.5, and with m_nPosition at a quarter of the length and
// a width of 5400 the result is 0.25 * 5400 / 54 = 25.
double CQVFtoMusicXML::CalculateRelativeXPosition(int xPos, CMeasure* measure, int measureLength) const {
  // A zero length would divide by zero below, so the text then gets no shift.
  if (measure == nullptr || measureLength == 0) return 0.0;
  return (xPos / 32768.0 - static_cast<double>(m_nPosition) / measureLength) * measure->GetCurrentWidth() / 54.0;
}

// Gives the height relative to the top staff line, positive above it. One step is 256 units and a
// line distance two steps, hence the 512: a point 512 units above the top line, with a line
// distance of 540, gives 540 / 54 = 10.
double CQVFtoMusicXML::CalculateDefaultYPosition(int y, CMeasure* measure) {
  if (measure == nullptr) return 0.0;
  const int topLine = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) +
                      2 * measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES) - 2;
  // Both values are cut to the same 24 bits before subtracting. The signed 64-bit type lets points
  // under the top line come out negative.
  const long long steps = static_cast<long long>(y & 0xFFFFFF) - ((static_cast<long long>(topLine) * 256) & 0xFFFFFF);
  return static_cast<double>(steps * measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) / 512) / 54.0;
}

void CQVFtoMusicXML::AddText(CXMLCreator& x, CTextChunk* text, int s, int measureLength) {
  CMeasure* measure = text->GetMeasure();
  const CTextData& data = text->GetData();
  const CETextStyleMgr& styles = m_pScore->GetTextStyles();
  int index = data.GetStyle();
  // A style number outside the list falls back to the first style. That still needs a list with an
  // entry, which is checked before the style is read.
  if (index < 0 || index >= styles.GetSize()) index = 0;
  StartDirection(x, PlacementOf(text->GetPitchEx()));
  x.StartElement("direction-type", false, false);
  x.StartElement("words", false, true);
  x.AddAttribute("relative-x", CalculateRelativeXPosition(text->GetLogicalPos(), measure, measureLength));
  x.AddAttribute("default-y", CalculateDefaultYPosition(text->GetPitchEx(), measure));
  if (styles.GetSize() > 0) {
    const tagETextStyle& style = styles[index];
    x.AddAttribute("font-family", style.lf.lfFaceName);
    x.AddAttribute("font-style", style.lf.lfItalic ? "italic" : "normal");
    // A LOGFONT height is negative when it gives the character height, so the sign is dropped.
    x.AddAttribute("font-size", std::abs(static_cast<int>(style.lf.lfHeight)));
    x.AddAttribute("font-weight", style.lf.lfWeight >= 700 ? "bold" : "normal");
    x.AddAttribute("color", static_cast<unsigned long>(style.crColor));
  }
  x.FinishAttributeSection();
  CString joined;
  for (int i = 0; i < data.GetLineCount(); ++i) {
    // The break goes between lines, so the text does not end in an empty line.
    if (i > 0) joined += '\n';
    joined += data.GetLine(i);
  }
  x.AddText(joined);
  x.FinishElement();
  x.FinishElement();
  AddStaffElement(x, s);
  x.FinishElement();
}

// ---------------------------------------------------------------- harmony

void CQVFtoMusicXML::MapGuitarChordsToVerticalEvents(CMeasure* measure) {
  // The map holds the chords of one measure. It is emptied before the early returns, so a measure
  // without chords cannot show those of the one before.
  if (!m_Chords.empty()) m_Chords.clear();
  // Most measures hold no chord symbol: they need no list of their events.
  const auto& chunks = measure->GetChunks();
  if (std::none_of(chunks.begin(), chunks.end(),
                   [](const CMeasureChunk* chunk) { return chunk->GetType() == CGuitarChordChunk::kType; }))
    return;
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : measure->GetChunks())
    if (chunk->GetType() == CVerticalEventChunk::kType) events.push_back(static_cast<CVerticalEventChunk*>(chunk));
  // Without an event there is nothing to attach a chord to, and events[nearestIndex] below would
  // read past the end.
  if (events.empty()) return;
  // Carried over from chord to chord, so each search resumes where the last one ended. This relies
  // on events and chord symbols coming in rising position, as the search never goes back.
  size_t nearestIndex = 0;
  for (CMeasureChunk* chunk : measure->GetChunks()) {
    if (chunk->GetType() != CGuitarChordChunk::kType) continue;
    const int position = chunk->GetLogicalPos();
    size_t chosen = nearestIndex;
    int nearest = std::abs(events[nearestIndex]->GetLogicalPos() - position);
    for (size_t i = nearestIndex + 1; i < events.size(); ++i) {
      const int distance = std::abs(events[i]->GetLogicalPos() - position);
      if (distance == 0) {
        chosen = nearestIndex = i;
        break;
      }
      if (distance < nearest) {
        chosen = nearestIndex = i;
        nearest = distance;
      } else if (distance == nearest) {
        // On equal distance the later event wins, but nearestIndex stays. With events at 0 and
        // 8192, a chord at 4096 goes to the second, while the next chord still starts its search
        // at the first.
        chosen = i;
      } else {
        // Once the distance grows, the later events lie further away still.
        break;
      }
    }
    m_Chords[events[chosen]].push_back(static_cast<CGuitarChordChunk*>(chunk));
  }
}

// Turns the distance between chord and event into duration units. A measure of 16 units with the
// chord at 16384 and the event at 8192 gives 16 * 8192 / 32768 = 4.
int CQVFtoMusicXML::CalculateHarmonyOffset(int chordX, int position, int measureLength, int eventX) {
  const long long offset = static_cast<long long>(measureLength) * (static_cast<long long>(chordX) - eventX) / 32768;
  // At the start of the measure a chord left of its event would fall before the bar, so it is held
  // at 0.
  if (position == 0 && offset < 0) return 0;
  return static_cast<int>(offset);
}

// Writes the children in the order MusicXML asks for: root, kind, bass, degree, frame, offset,
// staff. A chord whose root has none of its low six bits set writes nothing.
void CQVFtoMusicXML::AddGuitarChord(CXMLCreator& x, CGuitarChordChunk* chord, int s, int measureLength, int eventX) {
  const CGuitarChunkData& data = chord->GetChord();
  if ((data.m_root & 0x3F) == 0) return;
  const MusicXmlHarmony harmony = data.ToMusicXmlHarmony(chord->GetDocProperties());
  CMeasure* measure = chord->GetMeasure();
  const int strings = chord->GetStringCount();
  const int frets = chord->GetFretCount();
  // Raises the position by the height of the grid: with 5 fret lines, 4 * 566.93 adds 2267. The
  // frame below uses this same raised y.
  const int y = chord->GetPitchEx() + static_cast<int>((frets - 1) * 28.346456692913385 * 20.0);
  const int mode = chord->GetDisplayMode();
  x.StartElement("harmony", false, true);
  // Hiding the chord outranks the display mode for print-object, while print-frame follows the
  // mode in either case.
  if (chord->IsHidden()) x.AddAttribute("print-object", "no");
  else if (mode == 1) x.AddAttribute("print-object", "yes");
  if (mode == 1 || mode == 2) x.AddAttribute("print-frame", "yes");
  else if (mode == 3) x.AddAttribute("print-frame", "no");
  x.AddAttribute("default-y", CalculateDefaultYPosition(y, measure));
  x.FinishAttributeSection();
  x.StartElement("root", false, false);
  x.AddSimpleElement("root-step", harmony.rootStep.c_str());
  if (harmony.rootAlter != 0) x.AddSimpleElement("root-alter", harmony.rootAlter);
  x.FinishElement();
  // This flag has to agree with the attributes actually written, since it both announces the
  // attribute section and decides whether it is closed.
  const bool kindAttributes = harmony.parentheses || !harmony.kindText.empty();
  x.StartElement("kind", false, kindAttributes);
  if (harmony.parentheses) x.AddAttribute("parentheses-degrees", "yes");
  if (!harmony.kindText.empty()) x.AddAttribute("text", harmony.kindText.c_str());
  if (kindAttributes) x.FinishAttributeSection();
  x.AddText(harmony.kind.c_str());
  x.FinishElement();
  if (!harmony.bassStep.empty()) {
    x.StartElement("bass", false, false);
    x.AddSimpleElement("bass-step", harmony.bassStep.c_str());
    if (harmony.bassAlter != 0) x.AddSimpleElement("bass-alter", harmony.bassAlter);
    x.FinishElement();
  }
  if (!harmony.degreeType.empty()) {
    x.StartElement("degree", false, !harmony.degreePrinted);
    if (!harmony.degreePrinted) {
      x.AddAttribute("print-object", "no");
      x.FinishAttributeSection();
    }
    x.AddSimpleElement("degree-value", harmony.degreeValue);
    x.StartElement("degree-alter", false, harmony.plusMinus);
    if (harmony.plusMinus) {
      x.AddAttribute("plus-minus", "yes");
      x.FinishAttributeSection();
    }
    x.AddText(harmony.degreeAlter);
    x.FinishElement();
    x.AddSimpleElement("degree-type", harmony.degreeType.c_str());
    x.FinishElement();
  }
  // A grid none of whose strings is marked (a chord symbol without a
  // diagram) writes no frame: a frame names every string it holds as played.
  bool marked = false;
  for (int i = 0; i < strings; ++i) marked = marked || (data.m_strings[i] & 0x30) != 0;
  if (strings != 0 && marked) {
    // The grid's first row is the first fret for a first fret of 0 or 1 alike
    // (the nut): fret values count rows from there.
    const int firstFret = std::max(data.m_gridPosition & 15, 1);
    x.StartElement("frame", false, true);
    x.AddAttribute("default-y", CalculateDefaultYPosition(y - 510, measure));
    x.AddAttribute("valign", "top");
    x.FinishAttributeSection();
    x.AddSimpleElement("frame-strings", strings);
    // The grid counts fret lines; a frame counts the frets between them.
    x.AddSimpleElement("frame-frets", std::max(frets - 1, 1));
    if (firstFret > 1) x.AddSimpleElement("first-fret", firstFret);
    for (int i = 0; i < strings; ++i) {
      // Only played strings are named; a muted or unmarked string is left out.
      if ((data.m_strings[i] & 0x30) != 0x10) continue;
      const int value = data.m_strings[i] & 15;
      x.StartElement("frame-note", false, false);
      // MusicXML counts strings from the highest, the grid from the other side: of six strings,
      // index 0 is string 6 and index 5 is string 1.
      x.AddSimpleElement("string", strings - i);
      // Row 3 on a grid starting at fret 5 is fret 3 + 5 - 1 = 7. An open string stays 0 wherever
      // the grid starts.
      x.AddSimpleElement("fret", value != 0 ? value + firstFret - 1 : 0);
      x.FinishElement();
    }
    x.FinishElement();
  }
  x.AddSimpleElement("offset", CalculateHarmonyOffset(chord->GetLogicalPos(), m_nPosition, measureLength, eventX));
  x.AddSimpleElement("staff", s + 1);
  x.FinishElement();
}
