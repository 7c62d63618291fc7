#include "tools/score-pdf/tests/PrintCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Note lengths in 1/512 of a whole note.
const int kQuarter = 128;
const int kEighth = 64;
const int kHalf = 256;
const int kWhole = 512;
const int kDottedQuarter = 192;
const int kDottedHalf = 384;
// Dynamic kinds.
const int kPianissimo = 4;
const int kPiano = 5;
const int kMezzoForte = 7;
const int kForte = 8;
// Bracketing of a brace over two staves.
const unsigned int kBraceTop = 0x101 | 0x200;
const unsigned int kBraceBottom = 0x101 | 0x400;
// Bracketing of a square bracket: its top staff, the staves inside, its
// bottom staff.
const unsigned int kBracketTop = 0x11 | 0x20;
const unsigned int kBracketInside = 0x11;
const unsigned int kBracketBottom = 0x11 | 0x40;

// What was written of one event, kept to write the same music for LilyPond.
struct Written {
  int length = 0;
  std::vector<int> pitches;
  std::string syllable;
  bool hyphen = false;
  int dynamic = 0;
  bool slurStart = false, slurEnd = false;
  std::string chord;  // chord symbol in LilyPond's chord mode
  std::string articulation;  // LilyPond's marks: "-." staccato, "->" accent
  std::string hairpin;       // LilyPond's hairpin start where one starts
};

// Chord symbols: no bass note, the name alone, where the editor puts a new
// one (four steps above the top line of its own staff).
const int kNoBass = 0;
const int kNameOnly = 3;
const int kChordPitchEx = PITCHEX_FREE_SYMBOL_DEFAULT;

// The same music in LilyPond's input language: one staff a clef, bars of
// events by beat; lyrics, dynamics and slurs where they were written.
std::string LilyPitch(int midi) {
  static const char* kNames[12] = {"c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "b"};
  std::string name = kNames[midi % 12];
  const int octave = midi / 12 - 4;
  for (int i = 0; i < octave; ++i) name += "'";
  for (int i = 0; i > octave; --i) name += ",";
  return name;
}

std::string LilyLength(int length) {
  switch (length) {
    case 512: return "1";
    case 384: return "2.";
    case 256: return "2";
    case 192: return "4.";
    case 64: return "8";
    default: return "4";
  }
}

std::string LilyClef(ClefType clef) {
  switch (clef) {
    case CLEF_BASS: return "bass";
    case CLEF_ALTO: return "alto";
    case CLEF_TABLATURE: return "tab";
    default: return "treble";
  }
}

std::string LilyDynamic(int kind) {
  static const char* kKinds[] = {"", "", "", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "ffff", "sf", "sfz", "fp", ""};
  return kind > 0 && kind < 16 && kKinds[kind][0] != 0 ? std::string("\\") + kKinds[kind] : std::string();
}

// One piece being written: the score, its operator and the part.
class Writer {
 public:
  Writer() : m_Operator(&m_Document, &m_Undo, &m_Document.m_Generator) {
    // Bars are laid out and spaced by the layout, as in the editor.
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    m_Document.m_pScore = &m_Score;
    m_Undo.SetDocument(&m_Document);
    m_Score.CreateScoreEmpty(&m_Document);
  }

  // A part of `bars` bars of 4/4 on staves with the clefs given, bars of the
  // favourite width.
  void Part(const char* name, int bars, int width, const std::vector<ClefType>& clefs, int lines = 5) {
    auto* part = new CPart(m_Document.m_Generator.GetNewID());
    part->CreatePart(&m_Score);
    m_Score.AddPart(part);
    part->SetNameDirect(CString(name));
    m_pGrid = part->GetSystemManager();
    for (int i = 1; i < bars; ++i) m_pGrid->InsertNewSystem(static_cast<unsigned long>(i), width, 1);
    for (size_t s = 1; s < clefs.size(); ++s) {
      m_pGrid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
      m_pGrid->CreateMissingMeasures(static_cast<unsigned long>(s));
    }
    m_pGrid->LinkMeasuresToStaves();
    m_pGrid->GetSystemRef(0)->SetFavouriteWidth(width);
    auto* time = new CTimeSignatureChunk(m_Document.m_Generator.GetNewID());
    time->Set(4, 4, true);
    for (int i = bars - 1; i >= 0; --i) time->AssociateToSystem(m_pGrid->GetSystemRef(static_cast<unsigned long>(i)), true);
    for (size_t s = 0; s < clefs.size(); ++s) {
      if (lines != 5)
        for (int i = 0; i < bars; ++i) Measure(i, static_cast<int>(s))->AutoSetupNumLines(lines);
      CClefChunk* clef =
          Measure(0, static_cast<int>(s))->InsertBeginingClef(nullptr, m_Document.m_Generator.GetNewID());
      clef->SetClefTypeDirect(clefs[s]);
    }
    m_pGrid->SetupClefsAndSignatures();
    m_pGrid->RenumberBarlines();
    m_Operator.BeginOperation(1);
    m_Clefs = clefs;
    m_Written.assign(clefs.size(), std::vector<std::map<double, Written>>(static_cast<size_t>(bars)));
  }

  void Brace(int top) {
    m_bPiano = true;
    m_pGrid->GetStaffRef(static_cast<unsigned long>(top))->SetBracketing(kBraceTop);
    m_pGrid->GetStaffRef(static_cast<unsigned long>(top + 1))->SetBracketing(kBraceBottom);
  }

  // A square bracket over the staves from top to bottom, as a string
  // quartet has it.
  void Bracket(int top, int bottom) {
    m_bBracket = true;
    for (int s = top; s <= bottom; ++s)
      m_pGrid->GetStaffRef(static_cast<unsigned long>(s))
          ->SetBracketing(s == top ? kBracketTop : s == bottom ? kBracketBottom : kBracketInside);
  }

  CMeasure* Measure(int bar, int staff) const {
    return m_pGrid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(static_cast<unsigned long>(staff));
  }

  // Notes of one chord at a beat (quarters from the bar's start) in voice 0.
  CVerticalEventChunk* Chord(int bar, int staff, double beat, int length, std::vector<int> pitches) {
    CNoteBaseChunk* note = nullptr;
    for (int pitch : pitches) {
      note = Measure(bar, staff)->InsertNoteAtPercentPos(&m_Operator, pitch, beat / 4.0, length, 0);
      EXPECT_NE(note, nullptr) << "bar " << bar << " staff " << staff << " beat " << beat;
      if (note != nullptr) ++m_nNoteheads;
    }
    Written& written = m_Written[static_cast<size_t>(staff)][static_cast<size_t>(bar)][beat];
    written.length = length;
    written.pitches.insert(written.pitches.end(), pitches.begin(), pitches.end());
    const double time = std::ceil(Measure(bar, staff)->GetTimeWidth() * beat / 4.0);
    CVerticalEventChunk* event = Measure(bar, staff)->FindVEforTime(static_cast<unsigned int>(time), true);
    m_Events[event] = {staff, bar, beat};
    return event;
  }

  void TabNote(int bar, int staff, double beat, int length, int pitch) {
    CNoteBaseChunk* note =
        Measure(bar, staff)->InsertTabulatureNoteAtPercentPos(&m_Operator, pitch, beat / 4.0, length, 0);
    EXPECT_NE(note, nullptr);
    if (note != nullptr) ++m_nNoteheads;
    Written& written = m_Written[static_cast<size_t>(staff)][static_cast<size_t>(bar)][beat];
    written.length = length;
    written.pitches.push_back(pitch);
  }

  void Lyric(CVerticalEventChunk* event, const char* syllable, char separator = ' ') {
    if (event == nullptr) return;
    event->SetLyricLine(&m_Operator, 0, CString(syllable), separator);
    Written& written = Of(event);
    written.syllable = syllable;
    written.hyphen = separator == '-';
  }

  // A dynamic mark under the staff, where a musician writes it; the layout
  // lowers it under the notes it meets.
  void Dynamic(int bar, int staff, int kind, double beat) {
    m_Written[static_cast<size_t>(staff)][static_cast<size_t>(bar)][beat].dynamic = kind;
    CDynaSymbolChunk* mark =
        CDynaSymbolChunk::Create(&m_Operator, Measure(bar, staff), kind, static_cast<int>(beat / 4.0 * 32768));
    ASSERT_NE(mark, nullptr);
    mark->SetBasePitchEx(&m_Operator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
  }

  // A chord symbol (its name only) above the staff at a beat: root a letter
  // of "CDEFGAB", kind "" (major), "min" or "7".
  void ChordSymbol(int bar, int staff, double beat, char root, const char* kind, const char* extension) {
    auto* chord = new CGuitarChordChunk(m_Document.m_Generator.GetNewID());
    chord->SetLogicalPos(static_cast<int>(beat / 4.0 * 32768));
    chord->SetPitchExDirect(kChordPitchEx);
    const int letter = static_cast<int>(std::string(" CDEFGAB").find(root));
    chord->SetChordData(letter, kNoBass, kind, extension, nullptr);
    chord->SetChordDirect(chord->GetChord(), kNameOnly);
    chord->InsertSelfToMeasure(Measure(bar, staff));
    Written& written = m_Written[static_cast<size_t>(staff)][static_cast<size_t>(bar)][beat];
    const bool minor = std::string(kind) == "min";
    written.chord = std::string(1, static_cast<char>(root + 'a' - 'A')) + (minor ? ":m" : extension[0] != 0 ? ":" : "") +
                    extension;
  }

  void Slur(int bar, int staff, CVerticalEventChunk* from, CVerticalEventChunk* to) {
    if (from == nullptr || to == nullptr) return;
    Of(from).slurStart = true;
    Of(to).slurEnd = true;
    m_Slurs.push_back(CSlurChunkData::Create(&m_Operator, Measure(bar, staff), from->GetLogicalPos(),
                                             Measure(bar, staff), to->GetLogicalPos()));
  }

  // A staccato dot or an accent on the event's chord, on the side of its
  // heads as a musician writes it once the stems are pointed.
  void Articulation(CVerticalEventChunk* event, int mark) {
    if (event == nullptr) return;
    Of(event).articulation += mark == CStemArticulation::kStaccato ? "-." : "->";
    m_Articulations.emplace_back(event, mark);
  }

  // A hairpin under the staff from one event to the event it leads to.
  void Hairpin(int staff, CVerticalEventChunk* from, CVerticalEventChunk* to, bool crescendo) {
    if (from == nullptr || to == nullptr) return;
    Of(from).hairpin = crescendo ? "\\<" : "\\>";
    const Place& a = m_Events[from];
    const Place& b = m_Events[to];
    CHairpinChunkData* hairpin = CHairpinChunkData::Create(
        &m_Operator, Measure(a.bar, staff), from->GetLogicalPos(), Measure(b.bar, staff), to->GetLogicalPos(),
        crescendo ? LONG_SUBTYPE_CRESCENDO : LONG_SUBTYPE_DECRESCENDO);
    ASSERT_NE(hairpin, nullptr);
    hairpin->SetBasePitchExOp(&m_Operator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
  }

  // Points the stems and beams every bar as the automatic commands do, places
  // the slurs, spaces every bar and saves. The editor spaces bars
  // whose symbols it has laid out and measured (accidental columns, lyric
  // widths): so does the writer, through a calculation pass of the drawing
  // context.
  void Save(const std::string& path) {
    for (int i = 0; i < m_pGrid->GetNumOfSystems(); ++i) {
      CSystem* bar = m_pGrid->GetSystemRef(static_cast<unsigned long>(i));
      for (int s = 0; s < bar->GetNumOfMeasures(); ++s) {
        CMeasure* measure = bar->GetMeasureRef(static_cast<unsigned long>(s));
        measure->AutoStemDirs(&m_Operator);
        measure->AutoBeamStems(&m_Operator);
      }
    }
    for (const auto& [event, mark] : m_Articulations) {
      auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(0));
      if (stem == nullptr) continue;
      CStemArticulation articulation = stem->GetArticulation();
      articulation.Set(mark, static_cast<signed char>(stem->IsInverted() ? -1 : 1));
      stem->SetArticulation(&m_Operator, articulation);
    }
    // A slur goes where an editor puts it: on the heads' side when every
    // stem under it points up, above the notes otherwise.
    for (CSlurChunkData* slur : m_Slurs) {
      if (slur == nullptr) continue;
      slur->ReassociateStems();
      bool up = !slur->GetStems().empty();
      for (const CStemChunk* stem : slur->GetStems()) up = up && !stem->IsInverted();
      slur->GetPositionFromStems(&m_Operator, up);
    }
    m_Score.RearrangePages(nullptr);
    CScoreDC dc(&m_Score.GetTextStyles());
    dc.SetDocument(&m_Document.m_Properties);
    dc.SetZoom(CScoreDC::PrintZoom(7200));
    dc.BeginCalculations(4);
    m_Score.CalculateSelf(&dc);
    MeasureScoreTexts(m_Score);
    m_Score.GetPart(0)->Repunctuate(&m_Operator);
    m_Operator.FinishOperation();
    m_Score.RearrangePages(nullptr);
    CQVFSaver saver{CString(path.c_str())};
    m_Score.Save(saver, false);
    EXPECT_EQ(saver.SaveToDisk(), 1) << path;
    const std::string ly = path.substr(0, path.rfind('.')) + ".ly";
    if (FILE* out = std::fopen(ly.c_str(), "w")) {
      std::fputs(LilyPond().c_str(), out);
      std::fclose(out);
    }
  }

  // The piece for LilyPond, on letter paper like the printer's pages.
  std::string LilyPond() const {
    std::string text = "\\version \"2.24.0\"\n\\paper { #(set-paper-size \"letter\") }\n"
                       "\\header { tagline = ##f }\n\\score {\n  ";
    text += m_bPiano ? "\\new PianoStaff " : m_bBracket ? "\\new StaffGroup " : "";
    text += "<<\n";
    std::string chords;
    for (const std::map<double, Written>& bar : m_Written.empty() ? std::vector<std::map<double, Written>>() : m_Written[0]) {
      double at = 0;
      for (const auto& [beat, event] : bar) {
        if (event.chord.empty()) continue;
        if (beat > at) chords += " s4*" + std::to_string(static_cast<int>((beat - at) * 1)) ;
        chords += " " + event.chord.substr(0, 1) + "2" + event.chord.substr(1);
        at = beat + 2;
      }
      if (at > 0 && at < 4) chords += " s4*" + std::to_string(static_cast<int>(4 - at));
    }
    if (!chords.empty()) text += "    \\new ChordNames \\chordmode {" + chords + " }\n";
    for (size_t s = 0; s < m_Written.size(); ++s) {
      const bool tab = m_Clefs[s] == CLEF_TABLATURE;
      text += tab ? "    \\new TabStaff {" : "    \\new Staff { \\clef " + LilyClef(m_Clefs[s]);
      text += " \\time 4/4\n";
      std::string words;
      for (const std::map<double, Written>& bar : m_Written[s]) {
        text += "     ";
        for (const auto& [beat, event] : bar) {
          if (event.pitches.empty()) continue;
          std::string chord;
          for (int p : event.pitches) chord += (chord.empty() ? "" : " ") + LilyPitch(p);
          text += " " + (event.pitches.size() > 1 ? "<" + chord + ">" : chord) + LilyLength(event.length);
          text += event.articulation;
          if (event.dynamic != 0) text += LilyDynamic(event.dynamic);
          text += event.hairpin;
          if (event.slurStart) text += "(";
          if (event.slurEnd) text += ")";
          if (!event.syllable.empty()) words += " " + event.syllable + (event.hyphen ? " --" : "");
        }
        text += " |\n";
      }
      text += "    }\n";
      // A syllable to every note, slurred or not, as the score has them.
      if (!words.empty()) text += "    \\addlyrics { \\set ignoreMelismata = ##t" + words + " }\n";
    }
    text += "  >>\n  \\layout { }\n}\n";
    return text;
  }

  int Noteheads() const { return m_nNoteheads; }

 private:
  struct Place {
    int staff, bar;
    double beat;
  };
  Written& Of(CVerticalEventChunk* event) {
    const Place& place = m_Events[event];
    return m_Written[static_cast<size_t>(place.staff)][static_cast<size_t>(place.bar)][place.beat];
  }

  CorpusDocument m_Document;
  CScore m_Score;
  CUndoManager m_Undo;
  CScoreOperator m_Operator;
  CSystemManager* m_pGrid = nullptr;
  int m_nNoteheads = 0;
  bool m_bPiano = false;
  bool m_bBracket = false;
  std::vector<ClefType> m_Clefs;
  std::vector<std::vector<std::map<double, Written>>> m_Written;  // staff, bar, beat
  std::map<CVerticalEventChunk*, Place> m_Events;
  std::vector<CSlurChunkData*> m_Slurs;
  std::vector<std::pair<CVerticalEventChunk*, int>> m_Articulations;
};

// 16 bars for piano: a singing line with lyrics, dynamics and a slur over a
// bass of beamed eighths and chords; high notes on ledger lines.
void Piano(Writer& w) {
  w.Part("Piano", 16, 9000, {CLEF_TREBLE, CLEF_BASS});
  w.Brace(0);
  static const int kMelody[16][4] = {
      {72, 74, 76, 77}, {79, 81, 84, 83}, {81, 79, 77, 76}, {74, 72, 71, 72},
      {76, 79, 84, 88}, {86, 84, 83, 81}, {79, 77, 76, 74}, {72, 71, 69, 67},
      {72, 76, 79, 84}, {88, 91, 89, 86}, {84, 81, 79, 77}, {76, 74, 72, 71},
      {69, 72, 76, 81}, {84, 88, 93, 91}, {88, 84, 79, 76}, {72, 67, 64, 60}};
  static const char* kWords[] = {"Ev", "ery", "morn", "ing", "the", "light", "re", "turns"};
  for (int bar = 0; bar < 16; ++bar) {
    CVerticalEventChunk* first = nullptr;
    CVerticalEventChunk* last = nullptr;
    for (int beat = 0; beat < 4; ++beat) {
      CVerticalEventChunk* event = w.Chord(bar, 0, beat, kQuarter, {kMelody[bar][beat]});
      w.Lyric(event, kWords[(bar * 4 + beat) % 8], (beat % 2 == 0) ? '-' : ' ');
      if (beat == 0) first = event;
      if (beat == 3) last = event;
    }
    if (bar % 4 == 0) w.Slur(bar, 0, first, last);
    // The bass: beamed eighths on the first half, a chord on each beat of the second.
    const int root = 36 + (bar % 4) * 2;
    for (int i = 0; i < 4; ++i) w.Chord(bar, 1, i * 0.5, kEighth, {root + (i % 2 == 0 ? 0 : 7)});
    w.Chord(bar, 1, 2, kQuarter, {root + 12, root + 16, root + 19});
    w.Chord(bar, 1, 3, kQuarter, {root + 7, root + 12, root + 16});
  }
  w.Dynamic(0, 0, kPiano, 0);
  w.Dynamic(8, 0, kForte, 0);
}

// A string quartet: four staves of quarters and eighths.
void Quartet(Writer& w) {
  w.Part("Quartet", 12, 9000, {CLEF_TREBLE, CLEF_TREBLE, CLEF_ALTO, CLEF_BASS});
  w.Bracket(0, 3);
  static const int kBase[4] = {76, 67, 60, 48};
  for (int bar = 0; bar < 12; ++bar)
    for (int s = 0; s < 4; ++s) {
      const int p = kBase[s] + (bar % 5) - 2;
      if (s % 2 == 0) {
        for (int beat = 0; beat < 4; ++beat) w.Chord(bar, s, beat, kQuarter, {p + (beat % 3)});
      } else {
        for (int i = 0; i < 8; ++i) w.Chord(bar, s, i * 0.5, kEighth, {p + (i % 4)});
      }
    }
}

// Chords with accidentals: seconds and clusters that need their accidentals
// set apart.
void Accidentals(Writer& w) {
  w.Part("Accidentals", 8, 9000, {CLEF_TREBLE});
  static const std::vector<int> kChords[4] = {{61, 65, 68}, {63, 66, 70, 73}, {66, 68, 70}, {61, 63, 66, 70}};
  for (int bar = 0; bar < 8; ++bar)
    for (int beat = 0; beat < 4; beat += 2) w.Chord(bar, 0, beat, kHalf, kChords[(bar + beat / 2) % 4]);
}

// A dense page: six staves of eighths.
void Orchestra(Writer& w) {
  w.Part("Orchestra", 8, 9000, {CLEF_TREBLE, CLEF_TREBLE, CLEF_TREBLE, CLEF_ALTO, CLEF_BASS, CLEF_BASS});
  for (int bar = 0; bar < 8; ++bar)
    for (int s = 0; s < 6; ++s) {
      const int base = s < 3 ? 74 - 5 * s : s == 3 ? 60 : 48 - 5 * (s - 4);
      for (int i = 0; i < 8; ++i) w.Chord(bar, s, i * 0.5, kEighth, {base + ((i + bar) % 5)});
    }
}

// A song: a singing line with lyrics under chord symbols, two a bar.
void Song(Writer& w) {
  w.Part("Song", 8, 9000, {CLEF_TREBLE});
  static const int kMelody[8][4] = {{67, 69, 71, 72}, {74, 72, 71, 69}, {67, 65, 64, 62}, {60, 62, 64, 65},
                                    {67, 72, 71, 69}, {67, 64, 65, 62}, {60, 64, 67, 72}, {71, 67, 62, 60}};
  static const char* kWords[] = {"Sing", "a", "song", "of", "the", "riv", "er", "wide"};
  struct Symbol {
    char root;
    const char* kind;
    const char* extension;
  };
  static const Symbol kChords[8][2] = {{{'C', "", ""}, {'A', "min", "7"}}, {{'F', "", ""}, {'G', "", "7"}},
                                       {{'C', "", ""}, {'D', "min", "7"}}, {{'E', "min", ""}, {'F', "", ""}},
                                       {{'C', "", ""}, {'A', "min", ""}}, {{'D', "min", "7"}, {'G', "", "7"}},
                                       {{'C', "", ""}, {'F', "", ""}}, {{'G', "", "7"}, {'C', "", ""}}};
  for (int bar = 0; bar < 8; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      CVerticalEventChunk* event = w.Chord(bar, 0, beat, kQuarter, {kMelody[bar][beat]});
      w.Lyric(event, kWords[(bar * 4 + beat) % 8], (bar * 4 + beat) % 8 == 5 ? '-' : ' ');
    }
    for (int half = 0; half < 2; ++half) {
      const Symbol& c = kChords[bar][half];
      w.ChordSymbol(bar, 0, half * 2, c.root, c.kind, c.extension);
    }
  }
}

// A guitar tablature: six lines, notes on the strings.
void Tablature(Writer& w) {
  w.Part("Guitar", 8, 9000, {CLEF_TABLATURE}, 6);
  for (int bar = 0; bar < 8; ++bar)
    for (int beat = 0; beat < 4; ++beat) w.TabNote(bar, 0, beat, kQuarter, 52 + 3 * ((bar + beat) % 7));
}

// A singing line in phrases: dotted rhythms, staccato eighths and accents,
// marks under the staff with hairpins leading from one to the next, and
// lyrics under it all.
void Phrases(Writer& w) {
  w.Part("Voice", 8, 9000, {CLEF_TREBLE});
  struct Note {
    double beat;
    int length, pitch;
    int mark;  // -1 none, else the articulation
  };
  const int none = -1, dot = CStemArticulation::kStaccato, accent = CStemArticulation::kAccent;
  // Two rhythms a bar pair: a dotted quarter and an eighth with staccato
  // eighths after them; a dotted half and a quarter.
  static const int kPitches[8][4] = {{67, 69, 71, 72}, {74, 72}, {71, 72, 74, 76}, {77, 76},
                                     {76, 74, 72, 71}, {72, 69}, {67, 69, 71, 74}, {72, 67}};
  static const char* kWords[] = {"Wind", "and", "wa", "ter", "turn", "the", "mill", "wheel"};
  std::vector<CVerticalEventChunk*> events;
  int word = 0;
  for (int bar = 0; bar < 8; ++bar) {
    const bool dotted = bar % 2 == 0;
    const std::vector<Note> notes =
        dotted ? std::vector<Note>{{0, kDottedQuarter, kPitches[bar][0], accent},
                                   {1.5, kEighth, kPitches[bar][1], none},
                                   {2, kEighth, kPitches[bar][2], dot},
                                   {2.5, kEighth, kPitches[bar][3], dot},
                                   {3, kQuarter, kPitches[bar][3] + 2, accent}}
               : std::vector<Note>{{0, kDottedHalf, kPitches[bar][0], none}, {3, kQuarter, kPitches[bar][1], dot}};
    for (const Note& n : notes) {
      CVerticalEventChunk* event = w.Chord(bar, 0, n.beat, n.length, {n.pitch});
      if (n.mark != none) w.Articulation(event, n.mark);
      const int k = word++ % 8;
      w.Lyric(event, kWords[k], k == 2 ? '-' : ' ');
      events.push_back(event);
    }
  }
  // Events of a bar pair: five, then two.
  const auto at = [&events](int bar, int index) { return events[static_cast<size_t>(bar / 2 * 7 + (bar % 2) * 5 + index)]; };
  w.Dynamic(0, 0, kPiano, 0);
  w.Hairpin(0, at(0, 1), at(2, 0), true);
  w.Dynamic(2, 0, kForte, 0);
  w.Hairpin(0, at(3, 0), at(4, 0), false);
  w.Dynamic(4, 0, kMezzoForte, 0);
  w.Hairpin(0, at(6, 0), at(7, 1), false);
  w.Dynamic(7, 0, kPianissimo, 3);
}

// Two parts: a voice with lyrics over a bass, four bars each.
void Duet(Writer& w) {
  w.Part("Voice", 4, 9000, {CLEF_TREBLE});
  static const char* kWords[] = {"Hap", "py", "days", "are", "here", "a", "gain", "now"};
  for (int bar = 0; bar < 4; ++bar)
    for (int beat = 0; beat < 4; ++beat) {
      CVerticalEventChunk* event = w.Chord(bar, 0, beat, kQuarter, {67 + beat});
      w.Lyric(event, kWords[(bar * 4 + beat) % 8], beat == 0 ? '-' : ' ');
    }
  w.Part("Bass", 4, 9000, {CLEF_BASS});
  for (int bar = 0; bar < 4; ++bar) w.Chord(bar, 0, 0, kWhole, {43 + bar});
}

}  // namespace

bool LoadAndLayOut(const std::string& file, CorpusDocument& document, CScore& score) {
  CLaidOutFactory::Install();
  document.m_pScore = &score;
  CQVFLoader loader(CString(file.c_str()), nullptr);
  if (loader.LoadFromDisk() == 0 || !score.CreateScore(&document, loader)) return false;
  score.RearrangePages(nullptr);
  return true;
}

std::vector<std::string> CorpusPieceNames() {
  return {"piano", "quartet", "accidentals", "orchestra", "tablature", "song", "phrases"};
}

CorpusPiece WriteCorpusPiece(const std::string& name, const std::string& path) {
  Writer w;
  CorpusPiece piece;
  piece.name = name;
  if (name == "piano") {
    Piano(w);
    piece.staves = 2;
  } else if (name == "quartet") {
    Quartet(w);
    piece.staves = 4;
  } else if (name == "accidentals") {
    Accidentals(w);
    piece.staves = 1;
  } else if (name == "orchestra") {
    Orchestra(w);
    piece.staves = 6;
  } else if (name == "song") {
    Song(w);
    piece.staves = 1;
  } else if (name == "phrases") {
    Phrases(w);
    piece.staves = 1;
  } else if (name == "duet") {
    Duet(w);
    piece.staves = 1;
  } else if (name == "tablature") {
    Tablature(w);
    piece.staves = 1;
    piece.linesPerStaff = 6;
    piece.tablature = true;
  }
  w.Save(path);
  piece.noteheads = w.Noteheads();
  return piece;
}
