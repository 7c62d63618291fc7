// The exporter over small scores built through the model (piano on a grand
// staff, a song with lyrics, ties and a slur, a string quartet, chords with
// a key change, a score of several parts), and its pure helpers: the file
// names of several parts, the letters of percussion positions and the
// number managers. Two independent readers check the exports: an engraver's
// converter and a notation editor run headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "layout/CLaidOutFactory.h"
#include "platform/system/HelperProgram.h"
#include "layout/CBarSpacer.h"
#include "musicxml/CMusicXMLImport.h"
#include "musicxml/CMusicXmlNumberManager.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CXMLCreator.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutPage.h"
#include "score-base/styled-text/CTextData.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const int kQuarter = 128;  // note lengths in 1/512 of a whole note
const int kHalf = 256;

class Document : public IScoreDocument {
 public:
  Document() { BuildDocumentProperties(&m_Properties); }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
  CScore* m_pScore = nullptr;
};

// A score being written through the model, as an editor would.
class Builder {
 public:
  Builder() : m_Operator(&m_Document, &m_Undo, &m_Document.m_Generator) {
    CLaidOutFactory::Install();
    m_Document.m_pScore = &m_Score;
    m_Undo.SetDocument(&m_Document);
    m_Score.CreateScoreEmpty(&m_Document);
    m_Score.SetTitleDirect(CString("Title & \"Song\""));
    m_Score.SetComposerDirect(CString("Composer"));
  }

  // A part of `bars` bars of 4/4 on staves with the clefs given; brace: the
  // staves form one grand staff.
  void Part(int bars, const std::vector<ClefType>& clefs, bool brace) {
    auto* part = new CPart(m_Document.m_Generator.GetNewID());
    part->CreatePart(&m_Score);
    m_Score.AddPart(part);
    m_pGrid = part->GetSystemManager();
    for (int i = 1; i < bars; ++i) m_pGrid->InsertNewSystem(static_cast<unsigned long>(i), 9000, 1);
    for (size_t s = 1; s < clefs.size(); ++s) {
      m_pGrid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
      m_pGrid->CreateMissingMeasures(static_cast<unsigned long>(s));
    }
    m_pGrid->LinkMeasuresToStaves();
    auto* time = new CTimeSignatureChunk(m_Document.m_Generator.GetNewID());
    time->Set(4, 4, true);
    for (int i = bars - 1; i >= 0; --i) time->AssociateToSystem(m_pGrid->GetSystemRef(static_cast<unsigned long>(i)), true);
    for (size_t s = 0; s < clefs.size(); ++s) {
      CClefChunk* clef = Measure(0, static_cast<int>(s))->InsertBeginingClef(nullptr, m_Document.m_Generator.GetNewID());
      clef->SetClefTypeDirect(clefs[s]);
      if (brace)
        m_pGrid->GetStaffRef(static_cast<int>(s))
            ->SetBracketing(STAFF_GRAND_MEMBER | 1 | (s == 0 ? STAFF_GRAND_FIRST : 0) |
                            (s + 1 == clefs.size() ? STAFF_GRAND_LAST : 0));
    }
    m_pGrid->SetupClefsAndSignatures();
    m_pGrid->RenumberBarlines();
    m_Operator.BeginOperation(1);
  }

  CMeasure* Measure(int bar, int staff) const {
    return m_pGrid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(static_cast<unsigned long>(staff));
  }

  // A chord at a beat of a bar, in voice 0; answers its first note.
  CNoteChunk* Chord(int bar, int staff, double beat, int length, std::vector<int> keys) {
    CNoteChunk* first = nullptr;
    for (int key : keys) {
      CNoteBaseChunk* note = Measure(bar, staff)->InsertNoteAtPercentPos(&m_Operator, key, beat / 4.0, length, 0);
      EXPECT_NE(note, nullptr) << "bar " << bar << " beat " << beat;
      if (first == nullptr) first = dynamic_cast<CNoteChunk*>(note);
    }
    return first;
  }

  void Lyric(CNoteChunk* note, const char* syllable, char joiner) {
    note->GetStem()->GetVerticalEvent()->SetLyricLine(&m_Operator, 0, CString(syllable), joiner);
  }

  void Tie(CNoteChunk* from, CNoteChunk* to) {
    auto* tie = new CTieChunkData(m_Document.m_Generator.GetNewID());
    tie->InsertSelf(from->GetStaff());
    tie->AssociateDirect(from);
    tie->AssociateDirect(to);
    tie->CheckMeasures();
  }

  void Slur(CNoteChunk* from, CNoteChunk* to) {
    CSlurChunkData* slur = CSlurChunkData::Create(&m_Operator, from->GetStem()->GetParentMeasure(),
                                                  from->GetStem()->GetVerticalEvent()->GetLogicalPos(),
                                                  to->GetStem()->GetParentMeasure(),
                                                  to->GetStem()->GetVerticalEvent()->GetLogicalPos());
    ASSERT_NE(slur, nullptr);
    slur->CheckMeasures();
  }

  CScoreOperator* Operator() { return &m_Operator; }
  CScoreIdGenerator& Ids() { return m_Document.m_Generator; }

  void Key(int bar, int count, unsigned char kind) { Measure(bar, 0)->SetKeySignature(&m_Operator, count, kind, 0); }

  // Finishes the edit and lays the score out and measures it as for printing.
  CScore& Finish() {
    m_Operator.FinishOperation();
    m_Score.RearrangePages(nullptr);
    CScoreDC dc(&m_Score.GetTextStyles());
    dc.SetDocument(&m_Document.m_Properties);
    dc.SetZoom(CScoreDC::PrintZoom(7200));
    dc.BeginCalculations(4);
    m_Score.CalculateSelf(&dc);
    return m_Score;
  }

 private:
  Document m_Document;
  CScore m_Score;
  CUndoManager m_Undo;
  CScoreOperator m_Operator;
  CSystemManager* m_pGrid = nullptr;
};

std::string Export(CScore& score, int part = 0) {
  CQVFtoMusicXML exporter(&score, CString("unused.xml"));
  CXMLCreator x;
  exporter.WriteDocument(x, part);
  return std::string(x.GetBuffer(), static_cast<size_t>(x.GetLength()));
}

int Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The texts of every element of that name, in order.
std::vector<std::string> Texts(const std::string& text, const std::string& element) {
  const std::regex re("<" + element + "(?: [^>]*)?>([^<]*)</" + element + ">");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

using Strings = std::vector<std::string>;

struct ScoreCase {
  const char* name;
  std::function<void(Builder&)> build;
  std::function<void(const std::string&)> check;
};

void Piano(Builder& b) {
  b.Part(2, {CLEF_TREBLE, CLEF_BASS}, true);
  for (int bar = 0; bar < 2; ++bar)
    for (int beat = 0; beat < 4; ++beat) {
      b.Chord(bar, 0, beat, kQuarter, {72 + beat});
      if (beat % 2 == 0) b.Chord(bar, 1, beat, kHalf, {48});
    }
  // The staff's own name for the left hand, and the loudest and quietest
  // settings: full volume panned right on the right hand, half volume
  // panned left on the left.
  b.Measure(0, 0)->GetStaff()->SetNameDirect(CString("PianoL"));
  const std::pair<int, int> settings[2] = {{127, 127}, {64, 0}};
  for (int s = 0; s < 2; ++s) {
    CMidiInstrument* instrument = b.Measure(0, s)->GetStaff()->GetInstrument(0);
    ASSERT_NE(instrument, nullptr);
    instrument->SetVolume(settings[s].first);
    instrument->SetPan(settings[s].second);
  }
}

void CheckPiano(const std::string& doc) {
  EXPECT_EQ(Count(doc, "<score-part id="), 1);
  EXPECT_EQ(Count(doc, "<part id=\"P1\">"), 1);
  EXPECT_EQ(Texts(doc, "staves"), Strings{"2"});
  EXPECT_EQ(Count(doc, "<clef number=\"1\">\\s*<sign>G</sign>\\s*<line>2</line>"), 1);
  EXPECT_EQ(Count(doc, "<clef number=\"2\">\\s*<sign>F</sign>\\s*<line>4</line>"), 1);
  EXPECT_EQ(Count(doc, "<measure number="), 2);
  // Eight quarters on staff 1 in voice 1; four halves on staff 2 in voice 5,
  // each staff's measure backed up to the start for the next.
  EXPECT_EQ(Count(doc, "<type>quarter</type>"), 8);
  EXPECT_EQ(Count(doc, "<voice>5</voice>\\s*<type>half</type>"), 4);
  EXPECT_EQ(Count(doc, "<backup>\\s*<duration>40</duration>"), 2);  // divisions 10: a 4/4 bar is 40
  EXPECT_EQ(Texts(doc, "octave").front(), "5");
  // Each staff plays an instrument of its own; every note names the id the
  // part list declares for its staff's.
  const std::regex declared("<score-instrument id=\"([^\"]+)\">");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), declared); it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  EXPECT_EQ(ids, (Strings{"P1-S0V0", "P1-S1V0"}));
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-S0V0\"/>\\s*<voice>1</voice>"), 8);
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-S1V0\"/>\\s*<voice>5</voice>"), 4);
  EXPECT_EQ(Count(doc, "<part-name>Piano</part-name>\\s*<part-abbreviation>Pno</part-abbreviation>"), 1);
  EXPECT_EQ(Count(doc, "<midi-instrument id=\"P1-S0V0\">\\s*<midi-channel>[0-9]+</midi-channel>\\s*"
                       "<midi-program>[0-9]+</midi-program>\\s*<volume>100</volume>\\s*<pan>90</pan>"),
            1);
  EXPECT_EQ(Count(doc, "<midi-instrument id=\"P1-S1V0\">\\s*<midi-channel>[0-9]+</midi-channel>\\s*"
                       "<midi-program>[0-9]+</midi-program>\\s*<volume>50</volume>\\s*<pan>-90</pan>"),
            1);
}

void Song(Builder& b) {
  b.Part(2, {CLEF_TREBLE}, false);
  static const char* kWords[4] = {"Hal", "le", "lu", "jah"};
  static const char kJoiners[4] = {'-', '-', '-', ' '};
  CNoteChunk* notes[8];
  for (int i = 0; i < 8; ++i) notes[i] = b.Chord(i / 4, 0, i % 4, kQuarter, {i == 4 ? 66 : 60 + 2 * (i % 4)});
  for (int i = 0; i < 4; ++i) b.Lyric(notes[i], kWords[i], kJoiners[i]);
  b.Lyric(notes[5], "Sing", ' ');
  b.Tie(notes[3], notes[4]);  // F sharp across the barline
  b.Slur(notes[0], notes[2]);
}

void CheckSong(const std::string& doc) {
  EXPECT_EQ(Texts(doc, "syllabic"), (Strings{"begin", "middle", "middle", "end", "single"}));
  EXPECT_EQ(Texts(doc, "text"), (Strings{"Hal", "le", "lu", "jah", "Sing"}));
  EXPECT_EQ(Count(doc, "<tie type=\"start\"/>"), 1);
  EXPECT_EQ(Count(doc, "<tie type=\"stop\"/>"), 1);
  EXPECT_EQ(Count(doc, "<tied type=\"start\" number=\"1\" orientation=\"(over|under)\"/>"), 1);
  EXPECT_EQ(Count(doc, "<tied type=\"stop\" number=\"1\" orientation=\"(over|under)\"/>"), 1);
  EXPECT_EQ(Count(doc, "<slur type=\"start\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<slur type=\"stop\" number=\"1\"/>"), 1);
  // The title's markup characters are escaped.
  EXPECT_EQ(Texts(doc, "movement-title"), Strings{"Title &amp; &quot;Song&quot;"});
  EXPECT_EQ(Count(doc, "<creator type=\"composer\">Composer</creator>"), 1);
  // A part of one staff and one voice names no staff and no instrument.
  EXPECT_EQ(Count(doc, "<staff>"), 0);
  EXPECT_EQ(Count(doc, "<instrument "), 0);
}

void Quartet(Builder& b) {
  b.Part(1, {CLEF_TREBLE, CLEF_TREBLE, CLEF_ALTO, CLEF_BASS}, false);
  static const int kKeys[4] = {76, 67, 60, 48};
  for (int s = 0; s < 4; ++s) b.Chord(0, s, 0, 512, {kKeys[s]});
}

void CheckQuartet(const std::string& doc) {
  EXPECT_EQ(Count(doc, "<score-part id=\"P[1-4]\">"), 4);
  EXPECT_EQ(Count(doc, "<part id=\"P[1-4]\">"), 4);
  EXPECT_EQ(Count(doc, "<staves>"), 0);
  EXPECT_EQ(Count(doc, "<sign>C</sign>\\s*<line>3</line>"), 1);
  EXPECT_EQ(Count(doc, "<type>whole</type>\\s*<stem>none</stem>"), 4);
}

void Chords(Builder& b) {
  b.Part(2, {CLEF_TREBLE}, false);
  b.Key(0, 3, KEY_SHARPS);
  b.Key(1, 1, KEY_SHARPS);
  b.Chord(0, 0, 0, kHalf, {61, 64, 69});
  b.Chord(0, 0, 2, kHalf, {62, 66, 69});
  b.Chord(1, 0, 0, 512, {55, 59, 62, 67});
}

void CheckChords(const std::string& doc) {
  EXPECT_EQ(Count(doc, "<note>"), 10);
  EXPECT_EQ(Count(doc, "<chord/>"), 7);
  // A major: three sharps, then one sharp cancelling two.
  EXPECT_EQ(Count(doc, "<key>\\s*<fifths>3</fifths>"), 1);
  EXPECT_EQ(Count(doc, "<key>\\s*<cancel>2</cancel>\\s*<fifths>1</fifths>"), 1);
  // C sharp 4 spelled with its alteration.
  EXPECT_EQ(Count(doc, "<step>C</step>\\s*<alter>1</alter>\\s*<octave>4</octave>"), 1);
}

// Two voices on one staff, each playing an instrument of its own.
void Voices(Builder& b) {
  b.Part(1, {CLEF_TREBLE}, false);
  for (int beat : {0, 2}) {
    ASSERT_NE(b.Measure(0, 0)->InsertNoteAtPercentPos(b.Operator(), 72 + beat, beat / 4.0, kHalf, 0), nullptr);
    ASSERT_NE(b.Measure(0, 0)->InsertNoteAtPercentPos(b.Operator(), 60 + beat, beat / 4.0, kHalf, 1), nullptr);
  }
}

void CheckVoices(const std::string& doc) {
  // The part list declares both instruments, and the notes of each voice
  // name their voice's.
  EXPECT_EQ(Count(doc, "<score-instrument id="), 2);
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-S0V0\"/>\\s*<voice>1</voice>"), 2);
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-S0V1\"/>\\s*<voice>2</voice>"), 2);
  EXPECT_EQ(Count(doc, "<instrument "), 4);
}

// Marks and directions: a metronome mark (dotted quarter = 80), a forte at
// the velocity of "f", a crescendo hairpin, an accent above, a staccato
// below and a fermata.
void Marks(Builder& b) {
  b.Part(1, {CLEF_TREBLE}, false);
  CNoteChunk* notes[4];
  for (int i = 0; i < 4; ++i) notes[i] = b.Chord(0, 0, i, kQuarter, {67});
  CTempoMarkChunk* tempo = CTempoMarkChunk::Create(b.Operator(), b.Measure(0, 0), 0, b.Ids().GetNewID());
  ASSERT_NE(tempo, nullptr);
  tempo->SetData(QVF_QUARTER, 1, 80, true);
  CDynaSymbolChunk* forte = CDynaSymbolChunk::Create(b.Operator(), b.Measure(0, 0), 8, 0);
  ASSERT_NE(forte, nullptr);
  forte->SetVolume(95);  // the built-in velocity of "f"
  ASSERT_NE(CHairpinChunkData::Create(b.Operator(), b.Measure(0, 0), notes[1]->GetStem()->GetVerticalEvent()->GetLogicalPos(),
                                      b.Measure(0, 0), notes[3]->GetStem()->GetVerticalEvent()->GetLogicalPos(), 1),
            nullptr);
  notes[0]->GetStem()->InsertArticulation(b.Operator(), ARTIC_ACCENT, true);
  notes[1]->GetStem()->InsertArticulation(b.Operator(), ARTIC_STACCATO, false);
  notes[3]->GetStem()->SetFermata(b.Operator(), -1);
}

void CheckMarks(const std::string& doc) {
  EXPECT_EQ(Count(doc, "<metronome>\\s*<beat-unit>quarter</beat-unit>\\s*<beat-unit-dot/>\\s*<per-minute>80</per-minute>"), 1);
  EXPECT_EQ(Count(doc, "<sound tempo=\"120\"/>"), 1);
  EXPECT_EQ(Count(doc, "<dynamics>\\s*<f/>\\s*</dynamics>"), 1);
  EXPECT_EQ(Count(doc, "<sound dynamics=\"100\"/>"), 1);
  EXPECT_EQ(Count(doc, "<wedge type=\"crescendo\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<wedge type=\"stop\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<accent placement=\"above\"/>"), 1);
  EXPECT_EQ(Count(doc, "<staccato placement=\"below\"/>"), 1);
  EXPECT_EQ(Count(doc, "<fermata type=\"upright\"/>"), 1);
  EXPECT_EQ(Count(doc, "<notations>"), 3);
}

// The marks of a stem and the lines between stems: a trill with a sharp over
// three quarters, a turn with a flat above; a mordent, an inverted mordent
// below, a three-stroke tremolo with an up-bow, a downward arpeggio with a
// down-bow; a two-note tremolo of two halves; a glissando between halves.
void Ornaments(Builder& b) {
  b.Part(4, {CLEF_TREBLE}, false);
  CNoteChunk* notes[4];
  for (int i = 0; i < 4; ++i) notes[i] = b.Chord(0, 0, i, kQuarter, {67 + 2 * i});
  auto pos = [](CNoteChunk* note) { return note->GetStem()->GetVerticalEvent()->GetLogicalPos(); };
  CTrillChunkData* trill =
      CTrillChunkData::Create(b.Operator(), b.Measure(0, 0), pos(notes[0]) - 1, b.Measure(0, 0), pos(notes[2]) + 1);
  ASSERT_NE(trill, nullptr);
  trill->SetAccidentalDirect(128);
  trill->CheckMeasures();
  auto marks = [](CNoteChunk* note, std::vector<std::pair<int, int>> bytes) {
    CStemArticulation a = note->GetStem()->GetArticulation();
    for (const auto& [index, value] : bytes) a.Set(index, static_cast<signed char>(value));
    note->GetStem()->SetArticulationDirect(a);
  };
  marks(notes[3], {{CStemArticulation::kTurn, -1}, {CStemArticulation::kUpperAccidental, 32}});
  CNoteChunk* second[4];
  for (int i = 0; i < 3; ++i) second[i] = b.Chord(1, 0, i, kQuarter, {72 - i});
  second[3] = b.Chord(1, 0, 3, kQuarter, {60, 64, 67});
  marks(second[0], {{CStemArticulation::kMordent, -1}});
  marks(second[1], {{CStemArticulation::kInvertedMordent, 1}});
  marks(second[2], {{CStemArticulation::kTremolo, 3}, {CStemArticulation::kBowing, -2}});
  marks(second[3], {{CStemArticulation::kBowing, -1}});
  CArpeggioChunk* arpeggio =
      CArpeggioChunk::InsertArpeggio(b.Operator(), second[3]->GetStem()->GetVerticalEvent(), ARPEGGIO_DOWN);
  ASSERT_NE(arpeggio, nullptr);
  int top = 0, bottom = 0x7FFFFFFF;
  for (CNoteChunk* note : second[3]->GetStem()->GetNotes().GetList()) {
    top = std::max(top, note->GetPitch());
    bottom = std::min(bottom, note->GetPitch());
  }
  arpeggio->SetPitchesDirect(top + 1, bottom - 1);
  CNoteChunk* tremolo[2] = {b.Chord(2, 0, 0, kHalf, {60}), b.Chord(2, 0, 2, kHalf, {67})};
  ASSERT_NE(CLongTremoloChunkData::CreateTremolo(b.Operator(), tremolo[0]->GetStem(), tremolo[1]->GetStem()), nullptr);
  b.Measure(2, 0)->SetupTimePositions(false);
  b.Chord(2, 0, 3, kHalf, {64});  // after the pair, which takes the bar's first half
  CNoteChunk* from = b.Chord(3, 0, 0, kHalf, {60});
  b.Chord(3, 0, 2, kHalf, {72});
  ASSERT_TRUE(from->CanInsertGlissando());
  from->InsertGlissando(b.Operator());
}

void CheckOrnaments(const std::string& doc) {
  // The trill: its mark and sharp on the first stem, its line over all three.
  EXPECT_EQ(Count(doc, "<ornaments>\\s*<trill-mark/>\\s*<accidental-mark placement=\"above\">sharp</accidental-mark>\\s*"
                       "<wavy-line type=\"start\" number=\"1\"/>"),
            1);
  EXPECT_EQ(Count(doc, "<ornaments>\\s*<wavy-line type=\"continue\" number=\"1\"/>\\s*</ornaments>"), 1);
  EXPECT_EQ(Count(doc, "<ornaments>\\s*<wavy-line type=\"stop\" number=\"1\"/>\\s*</ornaments>"), 1);
  EXPECT_EQ(Count(doc, "<turn placement=\"above\"/>\\s*<accidental-mark placement=\"above\">flat</accidental-mark>"), 1);
  // The stem's mordent is the mark with the line through it.
  EXPECT_EQ(Count(doc, "<inverted-mordent placement=\"above\"/>"), 1);
  EXPECT_EQ(Count(doc, "<mordent placement=\"below\"/>"), 1);
  EXPECT_EQ(Count(doc, "<ornaments>\\s*<tremolo>3</tremolo>\\s*</ornaments>\\s*<technical>\\s*"
                       "<up-bow placement=\"above\"/>\\s*</technical>"),
            1);
  // The bowing of a stem and its arpeggio go with every note of the chord.
  EXPECT_EQ(Count(doc, "<technical>\\s*<down-bow placement=\"above\"/>\\s*</technical>\\s*<arpeggiate direction=\"down\"/>"),
            3);
  EXPECT_EQ(Count(doc, "<tremolo type=\"start\">[1-4]</tremolo>"), 1);
  EXPECT_EQ(Count(doc, "<tremolo type=\"stop\">[1-4]</tremolo>"), 1);
  // The two tremolo halves take the time of one.
  EXPECT_EQ(Count(doc, "<duration>10</duration>\\s*<voice>1</voice>\\s*<type>half</type>"), 2);
  EXPECT_EQ(Count(doc, "<glissando type=\"start\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<glissando type=\"stop\" number=\"1\"/>"), 1);
}

// Directions and chord symbols: an octave line up over two quarters, a
// pedal pressed and released, a tempo word and one of its own name, a
// triplet of eighths, and a chord symbol with a grid of five fret lines
// from fret 3.
void Directions(Builder& b) {
  b.Part(2, {CLEF_TREBLE}, false);
  CNoteChunk* notes[4];
  for (int i = 0; i < 4; ++i) notes[i] = b.Chord(0, 0, i, kQuarter, {72 + i});
  auto pos = [](CNoteChunk* note) { return note->GetStem()->GetVerticalEvent()->GetLogicalPos(); };
  CAll8ChunkData* octave = CAll8ChunkData::Create(b.Operator(), b.Measure(0, 0), pos(notes[0]) - 1, b.Measure(0, 0),
                                                  pos(notes[1]) + 1, LONG_SUBTYPE_OCTAVE_UP);
  ASSERT_NE(octave, nullptr);
  octave->CheckMeasures();
  ASSERT_NE(CPedalChunk::Create(b.Operator(), b.Measure(0, 0), pos(notes[0]), PEDAL_KIND_PRESS), nullptr);
  ASSERT_NE(CPedalChunk::Create(b.Operator(), b.Measure(0, 0), pos(notes[3]), PEDAL_KIND_RELEASE), nullptr);
  ASSERT_NE(CSimpleMeasureChunk::Create(b.Operator(), b.Measure(0, 0), CTempoSymbolChunk::kType, 5, pos(notes[0])),
            nullptr);
  auto* named = dynamic_cast<CTempoSymbolChunk*>(
      CSimpleMeasureChunk::Create(b.Operator(), b.Measure(1, 0), CTempoSymbolChunk::kType, 2, 100));
  ASSERT_NE(named, nullptr);
  named->SetUncommonNameDirect(CString("Con brio"));
  CNoteChunk* triplet[3];
  for (int i = 0; i < 3; ++i) triplet[i] = b.Chord(1, 0, i / 3.0, kQuarter / 2, {67 + i});
  CTupletChunkData* tuplet =
      CTupletChunkData::Create(b.Operator(), b.Measure(1, 0), pos(triplet[0]) - 1, b.Measure(1, 0), pos(triplet[2]) + 1);
  ASSERT_NE(tuplet, nullptr);
  tuplet->SetData(3, 2, "3");
  tuplet->CheckMeasures();
  b.Measure(1, 0)->SetupTimePositions(false);
  b.Chord(1, 0, 1, kQuarter, {72});
  CNoteChunk* last = b.Chord(1, 0, 2, kHalf, {74});
  const unsigned int id = b.Ids().GetNewID();
  b.Operator()->ExecuteAtom(new COpGuitarChordChunkIns(b.Measure(1, 0), id, pos(last)));
  auto* symbol = dynamic_cast<CGuitarChordChunk*>(b.Measure(1, 0)->FindChunkByID(id));
  ASSERT_NE(symbol, nullptr);
  CGuitarChordChunk chord;
  chord.MxSetDefault();  // six strings, five fret lines
  chord.SetChordData(5, 0, "maj", "", "");  // G
  CGuitarChunkData data = chord.GetChord();
  data.m_gridPosition = static_cast<unsigned char>((data.m_gridPosition & 0xF0) | 3);
  const unsigned short cells[6] = {1, 3, 3, 2, 1, 1};  // G major as a barre chord from fret 3
  for (int i = 0; i < 6; ++i) data.m_strings[i] = static_cast<unsigned short>(0x10 | cells[i]);
  symbol->ChangeChord(b.Operator(), data, 1);
}

void CheckDirections(const std::string& doc) {
  // The line's notes sound an octave up and are written so.
  EXPECT_EQ(Count(doc, "<octave-shift type=\"down\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<octave-shift type=\"stop\" number=\"1\"/>"), 1);
  EXPECT_EQ(Texts(doc, "octave"), (Strings{"6", "6", "5", "5", "4", "4", "4", "5", "5"}));
  EXPECT_EQ(Count(doc, "<pedal type=\"start\"/>"), 1);
  EXPECT_EQ(Count(doc, "<pedal type=\"stop\"/>"), 1);
  EXPECT_EQ(Texts(doc, "words"), (Strings{"Allegro", "Con brio"}));
  EXPECT_EQ(Count(doc, "<words font-weight=\"bold\">"), 2);
  EXPECT_EQ(Count(doc, "<sound tempo="), 0);
  EXPECT_EQ(Count(doc, "<time-modification>\\s*<actual-notes>3</actual-notes>\\s*<normal-notes>2</normal-notes>"), 3);
  EXPECT_EQ(Count(doc, "<tuplet type=\"start\" number=\"1\">\\s*"
                       "<tuplet-actual>\\s*<tuplet-number>3</tuplet-number>\\s*<tuplet-type>eighth</tuplet-type>\\s*"
                       "</tuplet-actual>\\s*"
                       "<tuplet-normal>\\s*<tuplet-number>2</tuplet-number>\\s*<tuplet-type>eighth</tuplet-type>\\s*"
                       "</tuplet-normal>\\s*</tuplet>"),
            1);
  EXPECT_EQ(Count(doc, "<tuplet type=\"stop\" number=\"1\"/>"), 1);
  EXPECT_EQ(Count(doc, "<harmony print-object=\"yes\" print-frame=\"yes\" default-y=\"[-0-9.]+\">\\s*"
                       "<root>\\s*<root-step>G</root-step>\\s*</root>\\s*<kind>major</kind>"),
            1);
  // Five fret lines hold four frets; the grid from fret 3 names frets 3 to 6.
  EXPECT_EQ(Count(doc, "<frame default-y=\"[-0-9.]+\" valign=\"top\">\\s*<frame-strings>6</frame-strings>\\s*"
                       "<frame-frets>4</frame-frets>\\s*<first-fret>3</first-fret>"),
            1);
  EXPECT_EQ(Texts(doc, "fret"), (Strings{"3", "5", "5", "4", "3", "3"}));
  EXPECT_EQ(Texts(doc, "string"), (Strings{"6", "5", "4", "3", "2", "1"}));
  EXPECT_EQ(Count(doc, "<offset>0</offset>\\s*<staff>1</staff>\\s*</harmony>\\s*<note>"), 1);
}

// Words over the notes: an accelerando line and a ritardando line, an
// expression, a rehearsal mark, a text of two lines in a style of the score
// and a metronome mark half = 60.
void Words(Builder& b) {
  b.Part(2, {CLEF_TREBLE}, false);
  CNoteChunk* notes[8];
  for (int i = 0; i < 8; ++i) notes[i] = b.Chord(i / 4, 0, i % 4, kQuarter, {64 + i});
  auto pos = [](CNoteChunk* note) { return note->GetStem()->GetVerticalEvent()->GetLogicalPos(); };
  ASSERT_NE(CAccelerandoChunkData::Create(b.Operator(), b.Measure(0, 0), pos(notes[0]), b.Measure(0, 0), pos(notes[2]),
                                          LONG_SUBTYPE_ACCELERANDO),
            nullptr);
  ASSERT_NE(CAccelerandoChunkData::Create(b.Operator(), b.Measure(1, 0), pos(notes[4]), b.Measure(1, 0), pos(notes[6]),
                                          LONG_SUBTYPE_RITARDANDO),
            nullptr);
  CExpressionChunk* expression = CExpressionChunk::Create(b.Operator(), b.Measure(0, 0), pos(notes[1]));
  ASSERT_NE(expression, nullptr);
  expression->SetText(b.Operator(), CString("dolce"));
  ASSERT_NE(CSimpleMeasureChunk::Create(b.Operator(), b.Measure(1, 0), CRehearsalChunk::kType, 1, pos(notes[4])),
            nullptr);
  CTextChunk* text = CTextChunk::Create(b.Operator(), b.Measure(1, 0), pos(notes[5]));
  ASSERT_NE(text, nullptr);
  CTextData lines(CString("first"), 2);
  lines.GetLines().push_back(CString("second"));
  text->SetData(b.Operator(), lines);
  CTempoMarkChunk* tempo = CTempoMarkChunk::Create(b.Operator(), b.Measure(1, 0), pos(notes[6]), b.Ids().GetNewID());
  ASSERT_NE(tempo, nullptr);
  tempo->SetData(QVF_HALF, 0, 60, true);
}

void CheckWords(const std::string& doc) {
  // A line writes its word where it starts and nothing where it ends.
  EXPECT_EQ(Count(doc, "<direction placement=\"above\">\\s*<direction-type>\\s*"
                       "<words font-style=\"italic\">accel.</words>\\s*</direction-type>\\s*<staff>1</staff>"),
            1);
  EXPECT_EQ(Count(doc, "<words font-style=\"italic\">rit.</words>"), 1);
  EXPECT_EQ(Count(doc, "<direction[ >]"), 6);
  EXPECT_EQ(Count(doc, "<words font-weight=\"bold\">dolce</words>"), 1);
  EXPECT_EQ(Count(doc, "<rehearsal enclosure=\"circle\">2</rehearsal>"), 1);
  // The text's lines joined by a line break, with the style's font.
  EXPECT_EQ(Count(doc, "<words relative-x=\"-?[0-9]+\\.[0-9]{4}\" default-y=\"-?[0-9]+\\.[0-9]{4}\" font-family=\"[^\"]+\" "
                       "font-style=\"(italic|normal)\" font-size=\"[0-9]+\" font-weight=\"(bold|normal)\" "
                       "color=\"#[0-9A-F]{6}\">first&#xd;second</words>"),
            1);
  EXPECT_EQ(Count(doc, "<metronome>\\s*<beat-unit>half</beat-unit>\\s*<per-minute>60</per-minute>\\s*</metronome>"), 1);
  EXPECT_EQ(Count(doc, "<sound tempo=\"120\"/>"), 1);
}

// A staff of pitched notes that changes to a percussion clef: the notes
// under it are unpitched, written at their display places (the bottom line
// of five is E4), and name no instrument the part list does not declare.
void Drums(Builder& b) {
  b.Part(2, {CLEF_TREBLE}, false);
  b.Chord(0, 0, 0, 512, {60});
  CClefChunk* clef = CClefChunk::InsertClef(b.Operator(), b.Measure(1, 0), 0, b.Ids().GetNewID());
  ASSERT_NE(clef, nullptr);
  clef->SetClefTypeDirect(CLEF_PERCUSSION);
  const int places[4] = {32766, 32768, 32772, 32761};  // C4, E4, B4, E3
  for (int i = 0; i < 4; ++i) {
    CNoteChunk* note = b.Chord(1, 0, i, kQuarter, {60});
    note->SetPitch(b.Operator(), (note->GetPitch() & NOTE_CLASS_MASK) | places[i], true);
  }
}

void CheckDrums(const std::string& doc) {
  EXPECT_EQ(Count(doc, "<attributes>\\s*<clef>\\s*<sign>percussion</sign>\\s*</clef>\\s*</attributes>"), 1);
  EXPECT_EQ(Count(doc, "<pitch>"), 1);
  std::vector<std::string> places;
  const std::regex unpitched("<unpitched>\\s*<display-step>([A-G])</display-step>\\s*"
                             "<display-octave>(-?[0-9]+)</display-octave>\\s*</unpitched>");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), unpitched); it != std::sregex_iterator(); ++it)
    places.push_back(std::string((*it)[1]) + std::string((*it)[2]));
  EXPECT_EQ(places, (Strings{"C4", "E4", "B4", "E3"}));
  EXPECT_EQ(Count(doc, "<instrument "), 0);
}

// Bars and barlines: a forward repeat, a first ending closed by a backward
// repeat where the second begins, the second closed by a final barline, a
// segno where a bar begins and "D.C. al Fine" where one ends, and an
// instrument that sounds an octave and a tone lower.
void Bars(Builder& b) {
  b.Part(4, {CLEF_TREBLE}, false);
  for (int bar = 0; bar < 4; ++bar) b.Chord(bar, 0, 0, 512, {72 + bar});
  auto closing = [&b](int bar) { return b.Measure(bar, 0)->GetSystem()->GetBarline(false); };
  closing(0)->SetPropertyDirect(BARLINE_STYLE, 4);
  closing(1)->SetAltRepeatNumDirect(1);
  closing(2)->SetPropertyDirect(BARLINE_STYLE, 5);
  closing(2)->SetAltRepeatEndDirect(true);
  closing(2)->SetAltRepeatNumDirect(2);
  closing(3)->SetPropertyDirect(BARLINE_STYLE, 3);
  closing(3)->SetAltRepeatEndDirect(true);
  (new CJumpChunk(b.Ids().GetNewID(), 6))->InsertSelfToBarline(closing(0));
  (new CJumpChunk(b.Ids().GetNewID(), 3))->InsertSelfToBarline(closing(3));
  CMidiInstrument* instrument = b.Measure(0, 0)->GetStaff()->GetInstrument(0);
  ASSERT_NE(instrument, nullptr);
  instrument->SetTransposition(-14);
}

void CheckBars(const std::string& doc) {
  // A start repeat writes nothing where it closes a bar.
  EXPECT_EQ(Count(doc, "<measure number=\"2\" width=\"[0-9]+\">\\s*<print new-system=\"no\"/>\\s*<attributes></attributes>\\s*"
                       "<barline location=\"left\">\\s*<bar-style>heavy-light</bar-style>\\s*"
                       "<repeat direction=\"forward\"/>\\s*</barline>\\s*"
                       "<direction placement=\"above\">\\s*<direction-type>\\s*<segno/>"),
            1);
  const std::string ending = "<ending number=\"([12])\" type=\"(start|stop)\"(?:/>|></ending>)";
  EXPECT_EQ(Count(doc, "<barline location=\"left\">\\s*" + ending + "\\s*</barline>"), 2);
  EXPECT_EQ(Count(doc, "<barline location=\"right\">\\s*<bar-style>light-heavy</bar-style>\\s*" + ending +
                           "\\s*<repeat direction=\"backward\"/>\\s*</barline>"),
            1);
  EXPECT_EQ(Count(doc, "<words>D.C. al Fine</words>\\s*</direction-type>\\s*</direction>\\s*"
                       "<barline location=\"right\">\\s*<bar-style>light-heavy</bar-style>\\s*" +
                           ending + "\\s*</barline>"),
            1);
  std::vector<std::string> endings;
  const std::regex each(ending);
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), each); it != std::sregex_iterator(); ++it)
    endings.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]));
  EXPECT_EQ(endings, (Strings{"1 start", "1 stop", "2 start", "2 stop"}));
  EXPECT_EQ(Count(doc, "<barline "), 5);
  EXPECT_EQ(Count(doc, "<transpose>\\s*<diatonic>-1</diatonic>\\s*<chromatic>-2</chromatic>\\s*"
                       "<octave-change>-1</octave-change>\\s*</transpose>"),
            1);
}

// A drum staff: bass drum (key 36) and snare (key 38) by the staff's drum
// set.
void Kit(Builder& b) {
  b.Part(1, {CLEF_PERCUSSION}, false);
  for (int beat = 0; beat < 4; ++beat) b.Chord(0, 0, beat, kQuarter, {beat % 2 == 0 ? 36 : 38});
}

void CheckKit(const std::string& doc) {
  // One instrument per key the part plays, on channel 10.
  EXPECT_EQ(Count(doc, "<score-instrument id=\"P1-M36\">\\s*<instrument-name>MIDI37</instrument-name>\\s*"
                       "</score-instrument>\\s*<score-instrument id=\"P1-M38\">\\s*<instrument-name>MIDI39</instrument-name>"),
            1);
  for (const char* key : {"36", "38"})
    EXPECT_EQ(Count(doc, std::string("<midi-instrument id=\"P1-M") + key +
                             "\">\\s*<midi-channel>10</midi-channel>\\s*<midi-program>1</midi-program>\\s*"
                             "<midi-unpitched>" + std::to_string(std::stoi(key) + 1) + "</midi-unpitched>"),
              1)
        << key;
  EXPECT_EQ(Count(doc, "<unpitched>"), 4);
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-M36\"/>"), 2);
  EXPECT_EQ(Count(doc, "<instrument id=\"P1-M38\"/>"), 2);
  EXPECT_EQ(Count(doc, "<clef>\\s*<sign>percussion</sign>\\s*</clef>\\s*<staff-details[^>]*>\\s*"
                       "<staff-lines>5</staff-lines>"),
            1);
}

// Grace notes: an eighth without a beam before the second beat, and two
// beamed sixteenths before the fourth.
void Grace(Builder& b) {
  b.Part(1, {CLEF_TREBLE}, false);
  CNoteChunk* notes[4];
  for (int i = 0; i < 4; ++i) notes[i] = b.Chord(0, 0, i, kQuarter, {72});
  auto pos = [](CNoteChunk* note) { return note->GetStem()->GetVerticalEvent()->GetLogicalPos(); };
  CClefChunk* clef = b.Measure(0, 0)->GetBeginingClef();
  ASSERT_NE(clef, nullptr);
  auto grace = [&](int at, QVF_DURATION value, int letter) {
    CVerticalEventChunk* event = CVerticalEventChunk::Create(b.Operator(), b.Measure(0, 0), at);
    EXPECT_NE(event, nullptr);
    event->SetGraceDirect(true);
    CStemChunk* stem = CStemChunk::Create(b.Operator(), event, 0, value);
    EXPECT_NE(stem, nullptr);
    EXPECT_NE(CNoteChunk::Create(b.Operator(), stem, clef->GetStaffPitchForLetterPitch(letter, 6) | NOTE_CLASS_OWN), nullptr);
    return stem;
  };
  grace(pos(notes[1]) - 1, QVF_EIGHTH, 1);  // D5
  CStemChunk* first = grace(pos(notes[3]) - 2, QVF_SIXTEENTH, 2);   // E5
  CStemChunk* second = grace(pos(notes[3]) - 1, QVF_SIXTEENTH, 3);  // F5
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(b.Operator(), b.Measure(0, 0)->GetStaff());
  ASSERT_NE(beam, nullptr);
  beam->Associate(b.Operator(), first);
  beam->Associate(b.Operator(), second);
  beam->GetPitchesFromStems(b.Operator());
}

void CheckGrace(const std::string& doc) {
  // No duration: a grace note takes no time of the measure.
  EXPECT_EQ(Count(doc, "<grace slash=\"yes\"/>\\s*<pitch>\\s*<step>D</step>\\s*<octave>5</octave>\\s*</pitch>\\s*"
                       "<voice>1</voice>\\s*<type>eighth</type>"),
            1);
  EXPECT_EQ(Count(doc, "<grace slash=\"no\"/>\\s*<pitch>\\s*<step>[EF]</step>\\s*<octave>5</octave>\\s*</pitch>\\s*"
                       "<voice>1</voice>\\s*<type>16th</type>"),
            2);
  EXPECT_EQ(Count(doc, "<grace"), 3);
  EXPECT_EQ(Count(doc, "<duration>"), 4);
  EXPECT_EQ(Count(doc, "<beam number=\"1\">begin</beam>"), 1);
  EXPECT_EQ(Count(doc, "<beam number=\"1\">end</beam>"), 1);
  EXPECT_EQ(Count(doc, "<backup>|<forward>"), 0);
}

class ExportScores : public testing::TestWithParam<ScoreCase> {};

TEST_P(ExportScores, WritesWhatTheModelHolds) {
  Builder b;
  GetParam().build(b);
  CScore& score = b.Finish();
  const std::string doc = Export(score);
  ASSERT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n", 0), 0u);
  EXPECT_NE(doc.find("<score-partwise version=\"2.0\">"), std::string::npos);
  EXPECT_EQ(doc.substr(doc.size() - 19), "\r\n</score-partwise>");
  GetParam().check(doc);

  // Well-formed for an XML reader.
  const std::string path = std::string(testing::TempDir()) + "/export-" + std::to_string(getpid()) + "-" +
                           GetParam().name + ".musicxml";
  {
    std::ofstream out(path, std::ios::binary);
    out << doc;
  }
  if (!plat::IsProgramOnPath("xmllint")) GTEST_SKIP() << "no xmllint";
  EXPECT_EQ(plat::RunHelperProgram({"xmllint", "--noout", "--nonet", path}), 0) << path;
  std::remove(path.c_str());
}

// The notes of a score's first part, staff by staff in score order: bar,
// MIDI key, note value, dots, tied on; and the syllables of the first verse.
struct Heard {
  std::vector<std::tuple<int, int, int, int, bool>> notes;
  std::vector<std::string> lyrics;
  int slurs = 0;
  // Pedal marks, chord symbols with their grids, and tuplets, by bar.
  std::vector<std::string> marks;
  bool operator==(const Heard& other) const {
    return notes == other.notes && lyrics == other.lyrics && slurs == other.slurs && marks == other.marks;
  }
};

std::string Described(CMeasureChunk* chunk, int bar) {
  std::string out = "bar " + std::to_string(bar);
  if (auto* pedal = dynamic_cast<CPedalChunk*>(chunk))
    return out + (pedal->GetKind() == PEDAL_KIND_PRESS ? " pedal down" : " pedal up");
  if (auto* chord = dynamic_cast<CGuitarChordChunk*>(chunk)) {
    const CGuitarChunkData& data = chord->GetChord();
    out += " chord root " + std::to_string(data.m_root & 0x3F) + " strings " + std::to_string(chord->GetStringCount()) +
           " fret lines " + std::to_string(chord->GetFretCount()) + " frets";
    for (int i = 0; i < chord->GetStringCount(); ++i)
      out += " " + std::to_string((data.m_strings[i] & 15) == 0 ? 0 : (data.m_strings[i] & 15) + (data.m_gridPosition & 15) - 1);
    return out;
  }
  return std::string();
}

Heard Hear(CScore& score) {
  Heard heard;
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  std::vector<CLongChunkData*> slurs;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CMeasure* m = grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(static_cast<unsigned long>(s));
      for (CMeasureChunk* c : m->GetChunks())
        if (const std::string mark = Described(c, b); !mark.empty()) heard.marks.push_back(mark);
      for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
           c = m->GetNextChunk(c, CVerticalEventChunk::kType)) {
        auto* event = static_cast<CVerticalEventChunk*>(c);
        if (event->GetNumLyricLines() > 0 && !event->GetLyric(0).IsEmpty())
          heard.lyrics.push_back(std::string(event->GetLyric(0).GetText().GetString()) + event->GetLyric(0).GetSeparator());
        std::vector<std::tuple<int, int, int, int, bool>> here;
        for (int v = 0; v < 4; ++v)
          if (CDurationChunk* chunk = event->GetStem(v)) {
            for (int i = 0; i < chunk->GetTupletCount(); ++i) {
              auto* tuplet = static_cast<CTupletChunkData*>(chunk->GetTuplet(i));
              if (tuplet->IsFirst(chunk))
                heard.marks.push_back("bar " + std::to_string(b) + " tuplet " + std::to_string(tuplet->GetActual()) + ":" +
                                      std::to_string(tuplet->GetNormal()));
            }
          }
        for (int v = 0; v < 4; ++v)
          if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(v))) {
            for (int i = 0; stem->GetSlur(i) != nullptr; ++i)
              if (std::find(slurs.begin(), slurs.end(), stem->GetSlur(i)) == slurs.end()) slurs.push_back(stem->GetSlur(i));
            for (CNoteChunk* n : stem->GetNotes().GetList())
              here.emplace_back(b, n->GetMidiPitch(true), stem->GetDuration(), stem->GetNumDots(), n->GetTieOut() != nullptr);
          }
        std::sort(here.begin(), here.end());
        heard.notes.insert(heard.notes.end(), here.begin(), here.end());
      }
    }
  heard.slurs = static_cast<int>(slurs.size());
  return heard;
}

// A file the export wrote, read into a new score as a document opens one.
struct ReadBack {
  Document document;
  CScore score;
  bool imported = false;
  explicit ReadBack(const std::string& path) {
    CBarSpacer::Install();
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    CMusicXMLImport importer(&score, nullptr);
    imported = importer.Import(&op, CString(path.c_str()));
  }
};

// What the export writes comes back through the import: notes, values,
// ties, slurs and lyrics (every staff of the score in one part).
TEST_P(ExportScores, ComesBackThroughTheImport) {
  Builder b;
  GetParam().build(b);
  CScore& score = b.Finish();
  const Heard written = Hear(score);
  ASSERT_FALSE(written.notes.empty());
  const std::string path = std::string(testing::TempDir()) + "/round-" + std::to_string(getpid()) + "-" +
                           GetParam().name + ".musicxml";
  {
    std::ofstream out(path, std::ios::binary);
    out << Export(score);
  }
  ReadBack readBack(path);
  ASSERT_TRUE(readBack.imported);
  CScore& back = readBack.score;
  EXPECT_EQ(back.GetPart(0)->GetSystemManager()->GetNumOfSystems(),
            score.GetPart(0)->GetSystemManager()->GetNumOfSystems());
  EXPECT_EQ(back.GetPart(0)->GetSystemManager()->GetNumOfStaffs(), score.GetPart(0)->GetSystemManager()->GetNumOfStaffs());
  const Heard read = Hear(back);
  EXPECT_EQ(read.notes, written.notes);
  EXPECT_EQ(read.lyrics, written.lyrics);
  EXPECT_EQ(read.slurs, written.slurs);
  EXPECT_EQ(read.marks, written.marks);
  std::remove(path.c_str());
}

// The notes and rests of a MusicXML document as a reader hears them, part
// by part and bar by bar (sorted within a bar, whatever the order of its
// voices): part, bar, MIDI key from step, alteration and octave (an
// unpitched note's from its display step and octave, a rest -1), note value,
// dots and whether a tie starts there.
std::vector<std::string> NotesOf(const std::string& doc) {
  auto inner = [](const std::string& text, const std::string& element) {
    const size_t open = text.find("<" + element + ">");
    if (open == std::string::npos) return std::string();
    const size_t from = open + element.size() + 2;
    return text.substr(from, text.find("</" + element + ">", from) - from);
  };
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
  std::vector<std::string> out;
  for (size_t part = doc.find("<part id="); part != std::string::npos; part = doc.find("<part id=", part + 1)) {
    const std::string id = doc.substr(part + 10, doc.find('"', part + 10) - part - 10);
    const size_t partEnd = doc.find("</part>", part);
    int bar = 0;
    for (size_t m = doc.find("<measure", part); m < partEnd; m = doc.find("<measure", m + 1), ++bar) {
      const size_t measureEnd = doc.find("</measure>", m);
      std::vector<std::string> here;
      for (size_t n = doc.find("<note", m); n < measureEnd; n = doc.find("<note", n + 1)) {
        if (doc.compare(n, 6, "<notes") == 0) continue;
        const std::string note = doc.substr(n, doc.find("</note>", n) - n);
        int key = -1;
        // An unpitched note by its display place.
        const bool pitched = note.find("<unpitched>") == std::string::npos;
        const std::string step = inner(note, pitched ? "step" : "display-step");
        if (note.find("<rest") == std::string::npos && step.size() == 1 && step[0] >= 'A' && step[0] <= 'G') {
          const std::string alter = inner(note, "alter");
          key = kSteps[step[0] - 'A'] + (alter.empty() ? 0 : std::stoi(alter)) +
                12 * (std::stoi(inner(note, pitched ? "octave" : "display-octave")) + 1);
        }
        here.push_back(id + " bar " + std::to_string(bar) + " key " + std::to_string(key) + " " + inner(note, "type") +
                       std::string(static_cast<size_t>(Count(note, "<dot/>")), '.') +
                       (note.find("<tie type=\"start\"") != std::string::npos ? " tie" : ""));
      }
      std::sort(here.begin(), here.end());
      out.insert(out.end(), here.begin(), here.end());
    }
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A second independent reader, a notation editor run headless on this test's
// own X server, reads what we wrote and writes it again as MusicXML; its
// document holds the same bars, key and time signatures, notes, rests,
// ties, slurs and lyrics as our own.
TEST_P(ExportScores, NotationEditorReadsWhatWeWrote) {
  if (!plat::IsProgramOnPath("mscore3"))
    GTEST_SKIP() << "no mscore3 (Debian package musescore3, scripts/install-deps)";
  if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server for mscore3 (run through scripts/test-launcher)";
  Builder b;
  GetParam().build(b);
  CScore& score = b.Finish();
  const std::string stem = std::string(testing::TempDir()) + "/editor-" + std::to_string(getpid()) + "-" + GetParam().name;
  const std::string ours = Export(score);
  {
    std::ofstream out(stem + ".musicxml", std::ios::binary);
    out << ours;
  }
  ASSERT_EQ(plat::RunHelperProgram({"mscore3", "-o", stem + "-again.musicxml", stem + ".musicxml"}), 0);
  const std::string theirs = ReadFile(stem + "-again.musicxml");
  ASSERT_FALSE(theirs.empty());
  // Key and time signatures, and the bars of every part.
  EXPECT_EQ(Texts(theirs, "fifths"), Texts(ours, "fifths"));
  EXPECT_EQ(Texts(theirs, "beats"), Texts(ours, "beats"));
  EXPECT_EQ(Texts(theirs, "beat-type"), Texts(ours, "beat-type"));
  EXPECT_EQ(Count(theirs, "<measure [^>]*number="), Count(ours, "<measure [^>]*number="));
  EXPECT_EQ(Count(theirs, "<rest"), Count(ours, "<rest"));
  ASSERT_FALSE(NotesOf(ours).empty());
  EXPECT_EQ(NotesOf(theirs), NotesOf(ours));
  EXPECT_EQ(Texts(theirs, "text"), Texts(ours, "text"));
  EXPECT_EQ(Texts(theirs, "syllabic"), Texts(ours, "syllabic"));
  EXPECT_EQ(Count(theirs, "<slur [^>]*type=\"start\""), Count(ours, "<slur [^>]*type=\"start\""));
  EXPECT_EQ(Count(theirs, "<slur [^>]*type=\"stop\""), Count(ours, "<slur [^>]*type=\"stop\""));
  // The marks it reads: pedals, tempo words, tuplets, ornaments, tremolos,
  // glissandi, bowings, arpeggios, articulations and fermatas, chord
  // symbols with their grids.
  for (const char* mark : {"<pedal [^>]*type=\"start\"", "<pedal [^>]*type=\"stop\"", "<tuplet [^>]*type=\"start\"",
                           "<tuplet [^>]*type=\"stop\"", "<time-modification>", "<trill-mark[ />]",
                           "<wavy-line [^>]*type=\"start\"", "<wavy-line [^>]*type=\"stop\"", "<turn[ />]",
                           "<mordent[ />]", "<inverted-mordent[ />]", "<tremolo[ >]", "<glissando [^>]*type=\"start\"",
                           "<up-bow[ />]", "<down-bow[ />]", "<arpeggiate[ />]", "<accent[ />]", "<staccato[ />]",
                           "<fermata[ />]", "<wedge [^>]*type=\"stop\""})
    EXPECT_EQ(Count(theirs, mark), Count(ours, mark)) << mark;
  for (const char* element : {"root-step", "kind", "frame-strings", "frame-frets", "string", "fret"})
    EXPECT_EQ(Texts(theirs, element), Texts(ours, element)) << element;
  // (It marks where the notes of a part turn from one of the part's
  // instruments to another with words of its own.)
  Strings words = Texts(theirs, "words");
  words.erase(std::remove(words.begin(), words.end(), "Instrument change"), words.end());
  // (It reads the line break of a text of several lines, written "&#xd;",
  // as nothing.)
  Strings written = Texts(ours, "words");
  for (std::string& w : written) w = std::regex_replace(w, std::regex("&#xd;"), "");
  EXPECT_EQ(words, written);
  if (!HasFailure()) {
    std::remove((stem + ".musicxml").c_str());
    std::remove((stem + "-again.musicxml").c_str());
  }
}

// An independent reader finds the song's tie, slur and lyrics as written.
TEST(ExportScore, IndependentReaderFindsTiesSlursAndLyrics) {
  if (!plat::IsProgramOnPath("musicxml2ly")) GTEST_SKIP() << "no musicxml2ly";
  Builder b;
  Song(b);
  const std::string doc = Export(b.Finish());
  const std::string stem = std::string(testing::TempDir()) + "/export-song-" + std::to_string(getpid());
  {
    std::ofstream out(stem + ".musicxml", std::ios::binary);
    out << doc;
  }
  ASSERT_EQ(plat::RunHelperProgram({"musicxml2ly", "--no-beaming", "-o", stem + ".ly", stem + ".musicxml"}), 0);
  std::ifstream in(stem + ".ly");
  std::stringstream text;
  text << in.rdbuf();
  const std::string ly = text.str();
  EXPECT_EQ(Count(ly, "~"), 1) << ly;                      // the tie across the barline
  EXPECT_EQ(Count(ly, "[0-9.]\\s*\\("), 1) << ly;         // the slur's start
  EXPECT_EQ(Count(ly, "Hal\\s*--\\s*le\\s*--\\s*lu\\s*--\\s*jah"), 1) << ly;
  EXPECT_EQ(Count(ly, "Sing"), 1) << ly;
  EXPECT_EQ(Count(ly, "\\\\time 4/4"), 1) << ly;
  std::remove((stem + ".musicxml").c_str());
  std::remove((stem + ".ly").c_str());
}

INSTANTIATE_TEST_SUITE_P(Scores, ExportScores,
                         testing::Values(ScoreCase{"piano", Piano, CheckPiano}, ScoreCase{"song", Song, CheckSong},
                                         ScoreCase{"quartet", Quartet, CheckQuartet},
                                         ScoreCase{"chords", Chords, CheckChords},
                                         ScoreCase{"voices", Voices, CheckVoices},
                                         ScoreCase{"marks", Marks, CheckMarks},
                                         ScoreCase{"ornaments", Ornaments, CheckOrnaments},
                                         ScoreCase{"directions", Directions, CheckDirections},
                                         ScoreCase{"words", Words, CheckWords},
                                         ScoreCase{"drums", Drums, CheckDrums},
                                         ScoreCase{"bars", Bars, CheckBars},
                                         ScoreCase{"kit", Kit, CheckKit},
                                         ScoreCase{"grace", Grace, CheckGrace}),
                         [](const testing::TestParamInfo<ScoreCase>& info) { return info.param.name; });

// A word held over the notes after it by an extender ends its word: written
// as a single syllable with the extender, not as the start of a joined word.
TEST(ExportScore, AWordHeldByAnExtenderEndsItsWord) {
  Builder b;
  b.Part(1, {CLEF_TREBLE}, false);
  CNoteChunk* notes[4];
  for (int i = 0; i < 4; ++i) notes[i] = b.Chord(0, 0, i, kQuarter, {60 + 2 * i});
  b.Lyric(notes[0], "glo", '-');
  b.Lyric(notes[1], "ry", '_');  // the recognised form: the word, then its line
  b.Lyric(notes[2], "_", '_');
  b.Lyric(notes[3], "Sing", ' ');
  const std::string doc = Export(b.Finish());
  EXPECT_EQ(Texts(doc, "syllabic"), (Strings{"begin", "end", "single"}));
  EXPECT_EQ(Texts(doc, "text"), (Strings{"glo", "ry", "Sing"}));
  EXPECT_EQ(Count(doc, "<extend/>"), 1);
}

TEST(ExportScore, EveryPartOfAScoreGoesToAFileOfItsOwn) {
  Builder b;
  for (int p = 0; p < 3; ++p) {
    b.Part(1 + p, {CLEF_TREBLE}, false);
    b.Chord(0, 0, 0, kQuarter, {60 + p});
  }
  CScore& score = b.Finish();
  const std::string folder = std::string(testing::TempDir()) + "/export-" + std::to_string(getpid());
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  ASSERT_FALSE(made) << made.message();
  for (int p = 0; p < 3; ++p) {
    CQVFtoMusicXML exporter(&score, CString((folder + "/name.xml").c_str()));
    ASSERT_TRUE(exporter.Export(nullptr, p));
  }
  EXPECT_FALSE(std::ifstream(folder + "/name.xml").good());
  for (int p = 0; p < 3; ++p) {
    std::ifstream in(folder + "/name_part" + std::to_string(p + 1) + ".xml", std::ios::binary);
    ASSERT_TRUE(in.good()) << p;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Count(text.str(), "<measure number="), 1 + p);
    EXPECT_EQ(Count(text.str(), "<movement-title>Title"), 1);
  }
  CQVFtoMusicXML exporter(&score, CString((folder + "/missing/name.xml").c_str()));
  EXPECT_FALSE(exporter.Export(nullptr, 0));
  EXPECT_FALSE(exporter.Export(nullptr, 3));
  std::filesystem::remove_all(folder);
}

// Each laid-out line of the part begins with a "print" that starts a new
// system, and a new page on a page's first line, as the layout breaks the
// part; a hidden barline at a line's start changes nothing.
TEST(ExportScore, EveryLaidOutLineBeginsANewSystem) {
  const int bars = 150;
  Builder b;
  b.Part(bars, {CLEF_TREBLE}, false);
  for (int bar = 0; bar < bars; ++bar) b.Chord(bar, 0, 0, 4 * kQuarter, {60 + bar % 12});
  CScore& score = b.Finish();
  // From the layout: the number of each line's first bar, and whether the
  // line begins a page after the first.
  std::vector<std::pair<std::string, bool>> expected;
  std::vector<CSystem*> starts;
  PagesStorageType& pages = score.GetPart(0)->GetPages();
  for (size_t p = 0; p < pages.size(); ++p)
    for (int n = 0; n < pages[p]->GetNumOfSystems(); ++n) {
      CSystem* first = pages[p]->GetSystem(n)->GetFirstSystem();
      starts.push_back(first);
      expected.emplace_back(std::to_string(first->GetNumber()), p > 0 && n == 0);
    }
  ASSERT_GE(pages.size(), 2u);
  ASSERT_GE(starts.size(), 3u);
  starts[1]->GetBarline(true)->SetHiddenDirect(true);
  starts.back()->GetBarline(true)->SetHiddenDirect(true);

  const std::string doc = Export(score);
  const std::regex begins("<measure number=\"(\\d+)\"[^>]*>\\s*<print( new-system=\"yes\")?( new-page=\"yes\")?>");
  std::vector<std::pair<std::string, bool>> found;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), begins); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[2].matched, !found.empty()) << (*it)[1];  // every line but the first says so
    found.emplace_back((*it)[1], (*it)[3].matched);
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(Count(doc, "<page-layout>"), static_cast<int>(pages.size()) + 1);  // and the defaults' one
}

// A rest over three bars is three measures; only the first has the width,
// the layout, the attributes and the rest's count, only the last the
// closing barline.
TEST(ExportScore, ARestOverSeveralBarsIsThatManyMeasures) {
  Builder b;
  b.Part(2, {CLEF_TREBLE}, false);
  b.Chord(0, 0, 0, 512, {72});
  b.Measure(1, 0)->GetSystem()->SetMultiRestDirect(3);
  b.Measure(1, 0)->GetSystem()->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 3);
  const std::string doc = Export(b.Finish());
  const std::regex measure("<measure number=\"([0-9]+)\"( width=\"[0-9]+\")?>\\s*(<print)?");
  Strings numbers;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), measure); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::string((*it)[1]) + ((*it)[2].matched ? " wide" : "") + ((*it)[3].matched ? " print" : ""));
  EXPECT_EQ(numbers, (Strings{"1 wide print", "2 wide print", "3", "4"}));
  EXPECT_EQ(Count(doc, "<attributes>"), 3);  // the first bar's two, the rest's one
  EXPECT_EQ(Count(doc, "<measure-style number=\"1\">\\s*<multiple-rest>3</multiple-rest>\\s*</measure-style>"), 1);
  EXPECT_EQ(Count(doc, "<measure number=\"3\">\\s*<forward>\\s*<duration>40</duration>\\s*</forward>\\s*</measure>"), 1);
  EXPECT_EQ(Count(doc, "<measure number=\"4\">\\s*<forward>\\s*<duration>40</duration>\\s*</forward>\\s*"
                       "<barline location=\"right\">\\s*<bar-style>light-heavy</bar-style>\\s*</barline>\\s*</measure>"),
            1);
  EXPECT_EQ(Count(doc, "<barline "), 1);
}

// A measure that holds nothing but a whole rest is written as a measure
// rest lasting the whole bar (on a grand staff, the left hand's in the
// first bar and the right hand's in the second), and the import gives each
// of those measures its whole rest again. A whole rest that shares its
// event with a note of another voice (the third bar) is no measure rest:
// both are written.
TEST(ExportScore, AMeasureOfOneWholeRestKeepsItsRest) {
  Builder b;
  b.Part(3, {CLEF_TREBLE, CLEF_BASS}, true);
  for (int beat = 0; beat < 4; ++beat) b.Chord(0, 0, beat, kQuarter, {72});
  b.Chord(1, 1, 0, 512, {48});
  ASSERT_NE(b.Measure(0, 1)->InsertWholeMeasureRest(b.Operator()), nullptr);
  ASSERT_NE(b.Measure(1, 0)->InsertWholeMeasureRest(b.Operator()), nullptr);
  CRestChunk* shared = b.Measure(2, 0)->InsertWholeMeasureRest(b.Operator());
  ASSERT_NE(shared, nullptr);
  CStemChunk* beside = CStemChunk::Create(b.Operator(), shared->GetVerticalEvent(), 1, QVF_WHOLE);
  ASSERT_NE(beside, nullptr);
  CClefChunk* clef = b.Measure(0, 0)->GetBeginingClef();
  ASSERT_NE(clef, nullptr);
  ASSERT_NE(CNoteChunk::Create(b.Operator(), beside, clef->GetStaffPitchForLetterPitch(4, 5) | NOTE_CLASS_OWN), nullptr);
  ASSERT_EQ(b.Measure(2, 0)->GetNumVEs(), 1);
  b.Chord(2, 1, 0, 512, {43});
  CScore& score = b.Finish();
  const std::string doc = Export(score);
  // divisions 10: a 4/4 bar is 40
  EXPECT_EQ(Count(doc, "<rest measure=\"yes\"/>\\s*<duration>40</duration>\\s*<voice>5</voice>\\s*"
                       "<type>whole</type>\\s*<staff>2</staff>"),
            1);
  EXPECT_EQ(Count(doc, "<rest measure=\"yes\"/>\\s*<duration>40</duration>\\s*<voice>1</voice>\\s*"
                       "<type>whole</type>\\s*<staff>1</staff>"),
            1);
  EXPECT_EQ(Count(doc, "<rest"), 3);
  EXPECT_EQ(Count(doc, "<rest/>\\s*<duration>40</duration>\\s*<voice>1</voice>\\s*<type>whole</type>"), 1);
  EXPECT_EQ(Count(doc, "<forward>"), 0);

  const std::string path = std::string(testing::TempDir()) + "/measure-rest-" + std::to_string(getpid()) + ".musicxml";
  {
    std::ofstream out(path, std::ios::binary);
    out << doc;
  }
  ReadBack readBack(path);
  ASSERT_TRUE(readBack.imported);
  CScore& back = readBack.score;
  std::remove(path.c_str());
  CSystemManager* grid = back.GetPart(0)->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfSystems(), 3);
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  const std::pair<int, int> rests[] = {{0, 1}, {1, 0}};
  for (const auto& [bar, staff] : rests) {
    CDurationChunk* rest = grid->GetSystemRef(static_cast<unsigned long>(bar))
                               ->GetMeasureRef(static_cast<unsigned long>(staff))
                               ->GetFullRest();
    ASSERT_NE(rest, nullptr) << "bar " << bar << " staff " << staff;
    EXPECT_EQ(rest->GetDuration(), QVF_WHOLE);
    EXPECT_EQ(rest->GetNumDots(), 0);
  }
  EXPECT_EQ(Hear(back).notes, Hear(score).notes);
}

// Six numbers serve the slurs open at one time: a seventh slur opened while
// six are open writes neither its start nor its stop, and a number is free
// again once its slur ends.
TEST(ExportScore, ASeventhOpenSlurIsLeftOut) {
  Builder b;
  b.Part(2, {CLEF_TREBLE}, false);
  CNoteChunk* notes[16];
  for (int i = 0; i < 16; ++i) notes[i] = b.Chord(i / 8, 0, (i % 8) / 2.0, kQuarter / 2, {60 + i % 8});
  for (int k = 0; k < 7; ++k) b.Slur(notes[k], notes[k + 7]);
  b.Slur(notes[14], notes[15]);
  const std::string doc = Export(b.Finish());
  std::vector<std::string> slurs;
  const std::regex slur("<slur type=\"(start|stop)\" number=\"([0-9])\"/>");
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), slur); it != std::sregex_iterator(); ++it)
    slurs.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]));
  EXPECT_EQ(slurs, (Strings{"start 1", "start 2", "start 3", "start 4", "start 5", "start 6", "stop 1", "stop 2",
                            "stop 3", "stop 4", "stop 5", "stop 6", "start 1", "stop 1"}));
}

// The staves of a brace group are one part of several staves, every other
// staff a part of its own, and an ossia staff belongs to no part.
TEST(ExportScore, BraceGroupsAreOnePartEachAndOssiaStavesNone) {
  Builder b;
  b.Part(1, {CLEF_TREBLE, CLEF_BASS, CLEF_TREBLE, CLEF_TREBLE, CLEF_BASS, CLEF_ALTO}, false);
  const unsigned int kBracketing[6] = {STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST, STAFF_GRAND_MEMBER | STAFF_GRAND_LAST, 0,
                                       STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST, STAFF_GRAND_MEMBER | STAFF_GRAND_LAST, 0};
  for (int s = 0; s < 6; ++s) {
    b.Measure(0, s)->GetStaff()->SetBracketing(kBracketing[s]);
    b.Chord(0, s, 0, 512, {60 + s});
  }
  b.Measure(0, 2)->GetStaff()->SetStaffType(1);  // the ossia
  const std::string doc = Export(b.Finish());
  EXPECT_EQ(Count(doc, "<score-part id=\"P[123]\">"), 3);
  EXPECT_EQ(Count(doc, "<score-part id="), 3);
  EXPECT_EQ(Texts(doc, "staves"), (Strings{"2", "2"}));
  // Every note but the ossia's (key 62), in its part.
  EXPECT_EQ(NotesOf(doc), (Strings{"P1 bar 0 key 60 whole", "P1 bar 0 key 61 whole", "P2 bar 0 key 63 whole",
                                   "P2 bar 0 key 64 whole", "P3 bar 0 key 65 whole"}));
}

TEST(ExportHelpers, PartFilesAreNamedBeforeTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"song.xml", "song_part2.xml"},
      {"/home/u/song.musicxml", "/home/u/song_part2.musicxml"},
      {"song", "song_part2"},
      {"a", "a_part2"},
      {"/my.folder/song", "/my.folder/song_part2"},
      {"/tmp/.hidden", "/tmp/.hidden_part2"},
      {"x.y.mxl", "x.y_part2.mxl"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_STREQ(CQVFtoMusicXML::ConstructMuliPartFilePath(CString(path), 1).GetString(), expected) << path;
}

TEST(ExportHelpers, PercussionPositionsNameLetterAndOctaveAlsoFarBelow) {
  struct Case {
    int position, lines;
    char step;
    int octave;
  };
  const Case cases[] = {
      {32768, 5, 'E', 4}, {32768 + 4, 5, 'B', 4}, {32768, 4, 'D', 4}, {32768, 2, 'F', 3},
      {32768, 1, 'A', 3}, {32768 - 26, 1, 'C', 0}, {32768 - 27, 1, 'B', -1}, {32768 - 40, 5, 'G', -2},
  };
  for (const Case& c : cases) {
    char step = '?';
    int octave = 99;
    CQVFtoMusicXML::PercussionDisplayPitch(c.position, c.lines, step, octave);
    EXPECT_EQ(step, c.step) << c.position << " on " << c.lines << " lines";
    EXPECT_EQ(octave, c.octave) << c.position << " on " << c.lines << " lines";
  }
}

TEST(ExportHelpers, ChordSymbolOffsetsFollowTheMeasureAndStayOnItsStart) {
  struct Case {
    int chordX, position, length, eventX, offset;
  };
  const Case cases[] = {
      {16384, 10, 40, 16384, 0},    // on its event
      {24576, 10, 40, 16384, 10},   // a quarter after it in 4/4
      {8192, 10, 40, 16384, -10},   // a quarter before it, inside the measure
      {0, 0, 40, 8192, 0},          // before the first event: not before the measure
      {100, 0, 40, 0, 0},           // truncated toward zero
      {0, 10, 40, 100, 0},
      {32768, 0, 1 << 20, 0, 1 << 20},  // no overflow for long measures
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQVFtoMusicXML::CalculateHarmonyOffset(c.chordX, c.position, c.length, c.eventX), c.offset)
        << c.chordX << " " << c.position << " " << c.eventX;
}

TEST(ExportHelpers, NumberManagerGivesSixNumbersAndFreesThem) {
  CMusicXmlNumberManager numbers;
  for (unsigned int key = 1; key <= 6; ++key) EXPECT_EQ(numbers.Assign(key * 10), static_cast<int>(key));
  EXPECT_EQ(numbers.Assign(70), 0);
  EXPECT_EQ(numbers.Find(70), 0);
  EXPECT_EQ(numbers.Remove(70), 0);
  EXPECT_EQ(numbers.Find(30), 3);
  EXPECT_EQ(numbers.Remove(30), 3);
  EXPECT_EQ(numbers.Find(30), 0);
  EXPECT_EQ(numbers.Assign(80), 3);
  numbers.Zero();
  EXPECT_EQ(numbers.Assign(90), 1);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
