// Score files of the 1.x generation: files written by tests/data/
// make_1x_files.py from the layout of that generation (versions 264, 285
// and 299) open through the document's loading entry as current scores
// (parts, staves, bars, barlines, clefs, signatures, notes, rests, ties,
// texts, lyrics, text styles), save and load again unchanged; damaged ones
// fail with message 162 and leave the score as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IInstrumentList.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CQVF1xChunk.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CProgressInterface.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::vector<char> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORKENNA_TEST_DATA) + "/one_x_" + name + ".qvf", std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<char> ReadFixture(int version) { return ReadFixture(std::to_string(version)); }

std::unique_ptr<CQVFLoader> LoaderOver(const std::vector<char>& bytes) {
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  auto loader = std::make_unique<CQVFLoader>(&raw, nullptr);
  loader->SetPosition(0);
  return loader;
}

std::vector<char> SaveScore(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// Saved as a current file the imported score loads again; loading numbers
// the objects in record order, so a second round gives the same bytes.
void ExpectSavedFileLoadsToTheSameBytes(CScore& score) {
  std::vector<char> saved = SaveScore(score);
  TestScoreDocument doc2;
  CScore loaded;
  auto loader2 = LoaderOver(saved);
  ASSERT_TRUE(loaded.CreateScore(&doc2, *loader2));
  std::vector<char> second = SaveScore(loaded);
  EXPECT_EQ(saved.size(), second.size());
  TestScoreDocument doc3;
  CScore again;
  auto loader3 = LoaderOver(second);
  ASSERT_TRUE(again.CreateScore(&doc3, *loader3));
  EXPECT_EQ(second, SaveScore(again));
}

// The stems and rests of a measure in order: "code.dots", "r" for a rest,
// "~" when the first note is tied to a following one.
std::string Describe(CMeasure* measure) {
  std::ostringstream out;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    for (int v = 0; v < 4; ++v) {
      CDurationChunk* stem = event->GetStem(v);
      if (stem == nullptr) continue;
      if (out.tellp() > 0) out << " ";
      out << stem->GetDuration() << "." << stem->GetNumDots();
      if (stem->GetType() == CDurationChunk::kRestType) out << "r";
      CNoteBaseChunk* note = stem->GetFirstNote();
      if (note != nullptr && note->GetTie(1) != nullptr) out << "~";
    }
  }
  return out.str();
}

CNoteChunk* FirstNote(CMeasure* measure) {
  auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  CDurationChunk* stem = event != nullptr ? event->GetStem(0) : nullptr;
  return stem != nullptr ? dynamic_cast<CNoteChunk*>(stem->GetFirstNote()) : nullptr;
}

class OneXFile : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { CProgressInterface::sWorkSyncAndDontShowProgress = true; }
  MessageIds messages;
};

TEST_P(OneXFile, OpensAsACurrentScoreAndSavesAndLoadsAgainUnchanged) {
  const int version = GetParam();
  std::vector<char> bytes = ReadFixture(version);
  ASSERT_FALSE(bytes.empty());
  TestScoreDocument doc;
  CScore score;
  auto loader = LoaderOver(bytes);
  ASSERT_TRUE(score.CreateScore(&doc, *loader));
  EXPECT_TRUE(messages.m_ids.empty());

  EXPECT_STREQ("Old Tune", score.GetTitle().GetString());
  EXPECT_STREQ("Anon.", score.GetComposer().GetString());
  ASSERT_EQ(1, score.GetNumOfParts());
  CPart* part = score.GetPart(0);
  EXPECT_STREQ("Piano", part->GetName().GetString());
  CSystemManager* grid = part->GetSystemManager();
  ASSERT_EQ(2, grid->GetNumOfStaffs());
  ASSERT_EQ(6, grid->GetNumOfSystems());  // three pages of one line of two bars
  EXPECT_TRUE(grid->IsConsistent());
  EXPECT_STREQ("Right hand", grid->GetStaffRef(0)->GetName().GetString());
  EXPECT_STREQ("L.H.", grid->GetStaffRef(1)->GetNameAbbr().GetString());

  // Bars: the first line's double bar, the second line's end of repeat in
  // its middle (the line's opening barline is the first line's closing one).
  EXPECT_EQ(2, grid->GetSystemRef(0)->GetBarline(false)->GetStyle());
  EXPECT_EQ(grid->GetSystemRef(1)->GetBarline(false), grid->GetSystemRef(2)->GetBarline(true));
  EXPECT_EQ(4, grid->GetSystemRef(2)->GetBarline(false)->GetStyle());
  // Widths from the barlines' x (1000 of 2000 pixels at 300 dpi).
  EXPECT_EQ(1000 * 9144 / 300, grid->GetSystemRef(0)->GetFavouriteWidth());
  CTimeSignatureChunk* meter = grid->GetSystemRef(0)->GetTimeSignature();
  ASSERT_NE(nullptr, meter);
  EXPECT_EQ(3, meter->GetNumerator());
  EXPECT_EQ(4, meter->GetDenominator());

  CMeasure* first = grid->GetSystemRef(0)->GetMeasureRef(0);
  ASSERT_NE(nullptr, first->GetBeginingClef());
  EXPECT_EQ(CLEF_TREBLE, first->GetBeginingClef()->GetClefType());
  EXPECT_EQ(CLEF_BASS, grid->GetSystemRef(0)->GetMeasureRef(1)->GetBeginingClef()->GetClefType());
  // The second line names the treble clef in force again: that clef goes.
  EXPECT_EQ(nullptr, grid->GetSystemRef(2)->GetMeasureRef(0)->GetFirstChunk(CClefChunk::kType));
  EXPECT_EQ(CLEF_TREBLE, grid->GetSystemRef(2)->GetMeasureRef(0)->GetClefForPos(0)->GetClefType());
  ASSERT_NE(nullptr, first->GetKeySignature());
  EXPECT_EQ(1, first->GetKeySignature()->GetCount());
  EXPECT_EQ(128, first->GetKeySignature()->GetKind());

  // Notes, the ties within a line and across lines, and the rests.
  const char* expected[4] = {"4.0 4.0 4.0~", "3.1~", "3.1", "3.1"};
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(expected[b], Describe(grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(0)));
    EXPECT_EQ("2.0r", Describe(grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(1)));
  }
  ASSERT_NE(nullptr, FirstNote(first));
  EXPECT_EQ(NOTE_CLASS_OWN | (134 + 32640), FirstNote(first)->GetPitch());
  // The tie's first control point lies under its first end: it bends
  // below. (Before version 266 its points are computed from its ends.)
  auto* tied = static_cast<CVerticalEventChunk*>(
      first->GetNextChunk(first->GetNextChunk(first->GetFirstChunk(CVerticalEventChunk::kType), CVerticalEventChunk::kType),
                          CVerticalEventChunk::kType));
  ASSERT_NE(nullptr, tied);
  CTieChunkData* tie = tied->GetStem(0)->GetFirstNote()->GetTie(1);
  ASSERT_NE(nullptr, tie);
  if (version >= 266) {
    EXPECT_TRUE(tie->IsBelow());
  }
  // Each page's record becomes a recognised page of the part.
  EXPECT_EQ(3u, part->GetPageTemplates().m_recognized.size());

  // Texts and lyrics live in the staff's text block from version 266 on.
  auto* text = static_cast<CTextChunk*>(first->GetFirstChunk(CTextChunk::kType));
  auto* event = static_cast<CVerticalEventChunk*>(first->GetFirstChunk(CVerticalEventChunk::kType));
  if (version > 265) {
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("Allegro", text->GetData().GetLine(0).GetString());
    EXPECT_EQ(1, text->GetData().GetStyle());
    EXPECT_STREQ("la", event->GetLyric(0).GetText().GetString());
    EXPECT_EQ('-', event->GetLyric(0).GetSeparator());
    EXPECT_STREQ("lu", event->GetLyric(1).GetText().GetString());
  } else {
    EXPECT_EQ(nullptr, text);
    EXPECT_TRUE(event->GetLyric(0).GetText().IsEmpty());
  }
  // Text styles: up to version 297 the two stored ones take the names of
  // texts 24580 and 24581; heights become character heights.
  const CETextStyleMgr& styles = score.GetTextStyles();
  if (version > 297) {
    ASSERT_GE(styles.GetSize(), 6);
    EXPECT_STREQ("Style 5", styles[5].szName);
    EXPECT_EQ(-45, styles[5].lf.lfHeight);
  } else if (version > 266) {
    CString text, lyrics;
    text.LoadString(24580);
    lyrics.LoadString(24581);
    EXPECT_STREQ(text.GetString(), styles[0].szName);
    EXPECT_STREQ(lyrics.GetString(), styles[1].szName);
    EXPECT_EQ(-40, styles[0].lf.lfHeight);
    EXPECT_EQ(-41, styles[1].lf.lfHeight);
    EXPECT_EQ(0, styles[1].lf.lfWidth);
  }

  ASSERT_NO_FATAL_FAILURE(ExpectSavedFileLoadsToTheSameBytes(score));
}

// The vertical events of a measure in order.
std::vector<CVerticalEventChunk*> Events(CMeasure* measure) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType))
    events.push_back(static_cast<CVerticalEventChunk*>(c));
  return events;
}

// The spanner of a type on a staff, the first of its kind.
template <class T>
T* Spanner(CStaff* staff) {
  for (CLongChunkData* data : staff->GetLongChunks())
    if (data->GetType() == T::kType) return static_cast<T*>(data);
  return nullptr;
}

template <class T>
T* Symbol(CMeasure* measure) {
  return dynamic_cast<T*>(measure->GetFirstChunk(T::kType));
}

// The third line of each fixture: bar 4 holds two beamed eighths, a
// triplet, a quarter with a fermata and an arpeggio reaching down to the
// lower staff, under a slur and a crescendo hairpin, with a tempo mark, a
// tempo word, a dynamic, a chord symbol and a segno; bar 5 a grace note
// before a dotted half under a trill, a pedal line of three steps, an
// octave line, a written crescendo, an accelerando and a ritardando, a
// rehearsal mark, a breath mark (hidden from version 285), a pedal mark
// and a coda; the lower staff's bar 5 repeats its previous bar.
TEST_P(OneXFile, ConvertsSpannersMarksAndSymbols) {
  const int version = GetParam();
  std::vector<char> bytes = ReadFixture(version);
  TestScoreDocument doc;
  CScore score;
  auto loader = LoaderOver(bytes);
  ASSERT_TRUE(score.CreateScore(&doc, *loader));
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  ASSERT_EQ(6, grid->GetNumOfSystems());
  CStaff* upper = grid->GetStaffRef(0);
  CMeasure* bar4 = grid->GetSystemRef(4)->GetMeasureRef(0);
  CMeasure* bar5 = grid->GetSystemRef(5)->GetMeasureRef(0);
  const std::vector<CVerticalEventChunk*> events = Events(bar4);
  ASSERT_EQ(6u, events.size());
  std::vector<CStemChunk*> stems;
  for (CVerticalEventChunk* event : events) {
    stems.push_back(dynamic_cast<CStemChunk*>(event->GetStem(0)));
    ASSERT_NE(nullptr, stems.back());
  }
  // Vertical positions: a line space is 304 units (10 pixels at 300 dpi),
  // 512 a line space; spanners carry the flag 134217728.
  const int flag = 134217728;

  // Beam: its first end at the first stem's top (30 pixels above the top
  // line), its second at the second's (36 pixels).
  CBeamChunkData* beam = stems[0]->GetBeam();
  ASSERT_NE(nullptr, beam);
  EXPECT_EQ(beam, stems[1]->GetBeam());
  EXPECT_EQ(2, beam->GetNumStems());
  EXPECT_EQ(nullptr, stems[2]->GetBeam());
  EXPECT_EQ(flag | (8390656 + 914 * 512 / 304), beam->GetLeftPitchEx());
  EXPECT_EQ(flag | (8390656 + 1097 * 512 / 304), beam->GetRightPitchEx());

  // Articulations: byte 1 gives a staccato above and an accent below in
  // every version; the other bytes (turn, mordent, tremolo, bowing,
  // fermata) exist from version 273.
  const CStemArticulation& first = stems[0]->GetArticulation();
  EXPECT_EQ(-1, first.Get(CStemArticulation::kStaccato));
  EXPECT_EQ(1, first.Get(CStemArticulation::kAccent));
  EXPECT_EQ(0, first.Get(CStemArticulation::kStrongAccent));
  const CStemArticulation& fifth = stems[5]->GetArticulation();
  const bool marks = version >= 273;
  EXPECT_EQ(marks ? 1 : 0, fifth.Get(CStemArticulation::kTurn));
  EXPECT_EQ(marks ? -1 : 0, fifth.Get(CStemArticulation::kMordent));
  EXPECT_EQ(marks ? 2 : 0, fifth.Get(CStemArticulation::kTremolo));
  EXPECT_EQ(marks ? -2 : 0, fifth.Get(CStemArticulation::kBowing));
  EXPECT_EQ(marks ? 1 : 0, stems[5]->GetFermata());
  // The first note's sharp.
  EXPECT_EQ(128, static_cast<CNoteChunk*>(stems[0]->GetFirstNote())->GetAccidental());

  // Triplet: from just before its first event to just after the event of
  // the tuplet reference, at the height of its rectangle's middle.
  auto* tuplet = Spanner<CTupletChunkData>(upper);
  ASSERT_NE(nullptr, tuplet);
  EXPECT_EQ(3, tuplet->GetActual());
  EXPECT_EQ(2, tuplet->GetNormal());
  EXPECT_EQ("3", tuplet->GetText());
  EXPECT_EQ(0, tuplet->GetVoice());
  EXPECT_EQ(bar4, tuplet->GetStartEnd()->GetMeasure());
  EXPECT_EQ(events[2]->GetLogicalPos() - 1, tuplet->GetStartEnd()->GetLogicalPos());
  EXPECT_EQ(events[4]->GetLogicalPos() + 1, tuplet->GetEndEnd()->GetLogicalPos());
  EXPECT_EQ(flag | (8390656 + 1523 * 512 / 304), tuplet->GetParam(TUPLET_LEFT_HEIGHT));

  // Slur: its ends' heights and control points. Before version 266 the
  // file holds only the ends and the control points are computed in file
  // pixels: with the ends 560 pixels apart at one height, the apex lies 224
  // pixels above them and each control point 130/560 of the way to it
  // (65 along, 52 up), then scaled to layout units.
  auto* slur = Spanner<CSlurChunkData>(upper);
  ASSERT_NE(nullptr, slur);
  EXPECT_EQ(bar4, slur->GetStartEnd()->GetMeasure());
  EXPECT_EQ(version > 290 ? 0 : -1, slur->GetVoice());
  EXPECT_EQ(flag | 8391681, slur->GetPoint(0).y);
  EXPECT_EQ(flag | 8391681, slur->GetPoint(3).y);
  const CPoint control = version >= 266 ? CPoint(3048, 770) : CPoint(1981, 2670);
  EXPECT_EQ(control.x, slur->GetPoint(1).x);
  EXPECT_EQ(control.y, slur->GetPoint(1).y);
  EXPECT_EQ(control.x, slur->GetPoint(2).x);
  EXPECT_EQ(control.y, slur->GetPoint(2).y);

  auto* hairpin = Spanner<CHairpinChunkData>(upper);
  ASSERT_NE(nullptr, hairpin);
  EXPECT_EQ(LONG_SUBTYPE_CRESCENDO, hairpin->GetSubType());
  EXPECT_EQ(version > 290 ? 0 : -1, hairpin->GetVoice());

  // Marks of bar 4.
  auto* mark = Symbol<CTempoMarkChunk>(bar4);
  ASSERT_NE(nullptr, mark);
  QVF_DURATION unit = QVF_WHOLE;
  int dots = -1, bpm = 0;
  mark->GetData(unit, dots, bpm);
  EXPECT_EQ(QVF_QUARTER, unit);
  EXPECT_EQ(0, dots);
  EXPECT_EQ(96, bpm);
  ASSERT_NE(nullptr, Symbol<CTempoSymbolChunk>(bar4));
  EXPECT_EQ(3, Symbol<CTempoSymbolChunk>(bar4)->GetWord());
  ASSERT_NE(nullptr, Symbol<CDynaSymbolChunk>(bar4));
  EXPECT_EQ(5, Symbol<CDynaSymbolChunk>(bar4)->GetKind());
  auto* chord = Symbol<CGuitarChordChunk>(bar4);
  ASSERT_NE(nullptr, chord);
  EXPECT_EQ(5, chord->GetChord().m_root);
  EXPECT_STREQ("m", chord->GetChord().m_kind);
  EXPECT_STREQ("7", chord->GetChord().m_extension);
  // The segno near the bar's start goes to its opening barline, the coda
  // near bar 5's end to its closing one.
  EXPECT_TRUE(grid->GetSystemRef(4)->GetBarline(true)->HasJumpSymbol(6));
  EXPECT_TRUE(grid->GetSystemRef(5)->GetBarline(false)->HasJumpSymbol(8));
  EXPECT_EQ(0, grid->GetSystemRef(5)->GetBarline(true)->GetNumOfJumps());

  // The arpeggio reaches down to the lower staff's of the same number.
  auto* arpeggio = dynamic_cast<CArpeggioChunk*>(events[5]->GetArpeggio());
  ASSERT_NE(nullptr, arpeggio);
  EXPECT_EQ(ARPEGGIO_DOWN, arpeggio->GetArpeggioType());
  EXPECT_EQ(version > 298 ? 2 : 0, arpeggio->GetDurationProperty());
  std::vector<CVerticalEventChunk*> lower = Events(grid->GetSystemRef(4)->GetMeasureRef(1));
  ASSERT_EQ(2u, lower.size());
  ASSERT_NE(nullptr, lower[1]->GetArpeggio());
  EXPECT_EQ(lower[1]->GetArpeggio(), arpeggio->GetDown());

  // Bar 5: the grace stem is three quarters as long as a plain one.
  const std::vector<CVerticalEventChunk*> late = Events(bar5);
  ASSERT_EQ(2u, late.size());
  EXPECT_TRUE(late[0]->IsGrace());
  auto* grace = dynamic_cast<CStemChunk*>(late[0]->GetStem(0));
  ASSERT_NE(nullptr, grace);
  EXPECT_EQ(stems[0]->GetHeightField() * 3 / 4, grace->GetHeightField());

  auto* trill = Spanner<CTrillChunkData>(upper);
  ASSERT_NE(nullptr, trill);
  EXPECT_EQ(128, trill->GetAccidental());
  EXPECT_EQ(version >= 291 ? 0 : -1, trill->GetVoice());
  EXPECT_EQ(bar5, trill->GetStartEnd()->GetMeasure());

  auto* pedal = Spanner<CLongPedalChunkData>(upper);
  ASSERT_NE(nullptr, pedal);
  EXPECT_EQ(LONG_SUBTYPE_PEDAL_2, pedal->GetSubType());
  EXPECT_EQ(3u, pedal->GetSteps().size());

  auto* octave = Spanner<CAll8ChunkData>(upper);
  ASSERT_NE(nullptr, octave);
  // Below version 278 the code is one byte and cannot hold 4096.
  EXPECT_EQ(version >= 278 ? LONG_SUBTYPE_OCTAVE_UP : LONG_SUBTYPE_OCTAVE_DOWN, octave->GetSubType());
  auto* crescendo = Spanner<CCrescendoChunkData>(upper);
  ASSERT_NE(nullptr, crescendo);
  EXPECT_EQ(LONG_SUBTYPE_CRESCENDO, crescendo->GetSubType());
  std::vector<int> tempoLines;
  for (CLongChunkData* data : upper->GetLongChunks())
    if (data->GetType() == CAccelerandoChunkData::kType) tempoLines.push_back(data->GetSubType());
  EXPECT_EQ((std::vector<int>{LONG_SUBTYPE_ACCELERANDO, LONG_SUBTYPE_RITARDANDO}), tempoLines);

  ASSERT_NE(nullptr, Symbol<CRehearsalChunk>(bar5));
  EXPECT_EQ(1, Symbol<CRehearsalChunk>(bar5)->GetNumber());
  ASSERT_NE(nullptr, Symbol<CPedalChunk>(bar5));
  EXPECT_EQ(1, Symbol<CPedalChunk>(bar5)->GetKind());
  // Flags exist from version 285: the breath mark is hidden there.
  ASSERT_NE(nullptr, Symbol<CBreathChunk>(bar5));
  EXPECT_EQ(version >= 285, Symbol<CBreathChunk>(bar5)->IsHidden());
  EXPECT_TRUE(grid->GetSystemRef(5)->GetMeasureRef(1)->IsRepeatLastMeasure());
  EXPECT_FALSE(bar5->IsRepeatLastMeasure());
}

// The document's instrument list as the staves reach it: instruments made
// with the document's next identifiers, owned and listed in order.
class InstrumentList : public IInstrumentList {
 public:
  explicit InstrumentList(CScoreIdGenerator& ids) : m_Ids(ids) {}
  ~InstrumentList() override {
    for (CMidiInstrument* instrument : m_Instruments) delete instrument;
  }
  CMidiInstrument* MakeInstrument() override {
    m_Instruments.push_back(new CMidiInstrument(m_Ids.GetNewID(), this));
    return m_Instruments.back();
  }
  void AddInstrument(CMidiInstrument* instrument) override {
    if (std::find(m_Instruments.begin(), m_Instruments.end(), instrument) != m_Instruments.end()) return;
    instrument->SetList(this);
    m_Instruments.push_back(instrument);
  }
  void DeleteInstrument(CMidiInstrument* instrument) override {
    auto at = std::find(m_Instruments.begin(), m_Instruments.end(), instrument);
    if (at == m_Instruments.end()) return;
    m_Instruments.erase(at);
    delete instrument;
  }
  CMidiInstrument* GetPercussionInstrument() override { return nullptr; }
  CMidiInstrument* GetSoloInstrument() const override { return nullptr; }
  void SetSoloInstrument(CMidiInstrument*) override {}
  int GetNumInstruments() const override { return static_cast<int>(m_Instruments.size()); }
  CMidiInstrument* GetInstrumentAt(int index) const override {
    return index >= 0 && index < GetNumInstruments() ? m_Instruments[static_cast<size_t>(index)] : nullptr;
  }
  int GetInstrumentSet() const override { return 0; }
  CMidi* GetMidi() const override { return nullptr; }
  bool FindValueInForce(const CMidiInstrument*, CMidiTrack*, long, int, int, int&) const override { return false; }
  void OpRemoveInstrument(CScoreOperator*, CMidiInstrument*) override {}
  void OpChangeProgram(CScoreOperator*, CMidiInstrument*, int) override {}
  void OpSetControlAtTime(CScoreOperator*, CMidiInstrument*, long, int, int) override {}

 private:
  CScoreIdGenerator& m_Ids;
  std::vector<CMidiInstrument*> m_Instruments;
};

class DocumentWithInstruments : public TestScoreDocument {
 public:
  IInstrumentList* GetInstrumentList() const override { return &m_List; }
  mutable InstrumentList m_List{m_Generator};
};

// The programs of the fixtures' staves, voice by voice.
const unsigned char kPrograms[2][4] = {{0, 6, 19, 73}, {40, 41, 42, 127}};

// Each voice of each staff plays with an instrument of its own, made from
// the document's list, on the voice's program from the file: saved, the
// staff records carry them byte for byte (device 0, channel 0, not locked,
// the template's transposition, the program, no fixed volume or pan, not
// muted, not solo).
TEST_P(OneXFile, EachVoicePlaysANewInstrumentOfTheDocumentsList) {
  DocumentWithInstruments doc;
  CScore score;
  auto loader = LoaderOver(ReadFixture(GetParam()));
  ASSERT_TRUE(score.CreateScore(&doc, *loader));
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  ASSERT_EQ(8, doc.m_List.GetNumInstruments());
  for (int s = 0; s < 2; ++s)
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE(std::to_string(s) + " " + std::to_string(v));
      CMidiInstrument* instrument = grid->GetStaffRef(s)->GetInstrument(v);
      EXPECT_EQ(doc.m_List.GetInstrumentAt(s * 4 + v), instrument);
      EXPECT_EQ(kPrograms[s][v], grid->GetStaffRef(s)->GetInstrumentNumber(v));
    }

  const std::vector<char> saved = SaveScore(score);
  const std::vector<RecordSpan> records = Records(saved);
  int staff = 0;
  for (const RecordSpan& r : records) {
    if (r.type != "staf") continue;
    ASSERT_LT(staff, 2);
    std::string expected;
    for (int v = 0; v < 4; ++v) {
      expected += std::string("\0\0\0\0\0\0\0\0\0\x64", 10);
      expected += static_cast<char>(kPrograms[staff][v]);
      expected += std::string("\0\0\0", 3);
    }
    const size_t names = staff == 0 ? 3 + 10 + 3 + 4 : 3 + 9 + 3 + 4;
    const size_t at = r.start + 10 + 4 + 4 + names + 4 + 4 + 1;
    EXPECT_EQ(expected, std::string(saved.begin() + static_cast<long>(at),
                                    saved.begin() + static_cast<long>(at + expected.size())))
        << "staff " << staff;
    ++staff;
  }
  EXPECT_EQ(2, staff);
}

INSTANTIATE_TEST_SUITE_P(Versions, OneXFile, ::testing::Values(264, 285, 299));

// A beam begun on the upper staff that eighths of the lower staff join
// (make_1x_files.py, cross_staff): each joining stem moves with its notes
// to an event at its place on the upper staff, where its notes are drawn on
// the staff below, and the lower staff's event goes; a note read after the
// beam reference is drawn below too. The lower staff's quarter, whose place
// on the upper staff has its voice taken, keeps its staff and joins no
// beam. The score saves and loads again unchanged.
TEST(OneXCrossStaffBeam, StemsOfTheStaffBelowJoinTheBeamOnItsStaff) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  MessageIds messages;
  TestScoreDocument doc;
  CScore score;
  auto loader = LoaderOver(ReadFixture("cross_staff"));
  ASSERT_TRUE(score.CreateScore(&doc, *loader));
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  auto* beam = Spanner<CBeamChunkData>(grid->GetStaffRef(0));
  ASSERT_NE(nullptr, beam);
  EXPECT_EQ(3, beam->GetNumStems());

  const std::vector<CVerticalEventChunk*> upper = Events(grid->GetSystemRef(4)->GetMeasureRef(0));
  const std::vector<CVerticalEventChunk*> lower = Events(grid->GetSystemRef(4)->GetMeasureRef(1));
  ASSERT_EQ(4u, upper.size());
  ASSERT_EQ(1u, lower.size());
  struct Expected {
    CVerticalEventChunk* event;
    bool beamed;
    int noteClass;
    std::vector<int> steps;
  } expected[] = {{upper[0], true, NOTE_CLASS_OWN, {134}},
                  {upper[1], true, NOTE_CLASS_BELOW, {128}},
                  {upper[2], true, NOTE_CLASS_BELOW, {130, 132}},
                  {upper[3], false, NOTE_CLASS_OWN, {134}},
                  {lower[0], false, NOTE_CLASS_OWN, {128}}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    auto* stem = dynamic_cast<CStemChunk*>(e.event->GetStem(0));
    ASSERT_NE(nullptr, stem);
    EXPECT_EQ(e.beamed ? beam : nullptr, stem->GetBeam());
    std::vector<int> steps;
    for (CNoteChunk* note : stem->GetNotes().GetList()) {
      EXPECT_EQ(e.noteClass, note->GetStaffClass());
      steps.push_back(note->GetStep() - 32640);
    }
    EXPECT_EQ(e.steps, steps);
    EXPECT_EQ(e.noteClass == NOTE_CLASS_BELOW, e.event->GetVisitingVe(VE_REFERENCE_BELOW, false) != nullptr);
  }
  EXPECT_LT(upper[1]->GetLogicalPos(), upper[2]->GetLogicalPos());
  EXPECT_LT(upper[0]->GetLogicalPos(), upper[1]->GetLogicalPos());

  ASSERT_NO_FATAL_FAILURE(ExpectSavedFileLoadsToTheSameBytes(score));
  EXPECT_TRUE(messages.m_ids.empty());
}

// The place of the first occurrence of a byte pattern.
size_t Find(const std::vector<char>& bytes, const std::string& pattern) {
  auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

// Rounding with a carry: the nearer of the truncated value and the next
// integer up (ties up) for value + carry; the carry becomes result - value.
TEST(OneXRecord, RoundTakesTheCarryIntoAccount) {
  struct Case {
    double value, carry;
    int result;
    double carryAfter;
  } const cases[] = {{2.4, 0, 2, -0.4},   {2.5, 0, 3, 0.5},     {2.4, 0.1, 3, 0.6},   {2.6, -0.2, 2, -0.6},
                     {-1.5, 0, -1, 0.5},  {-0.2, 0, 0, 0.2},    {7, 0, 7, 0},         {7, -0.6, 7, 0}};
  for (const Case& c : cases) {
    double carry = c.carry;
    EXPECT_EQ(CQVF1xChunk::round(c.value, carry), c.result) << c.value << " + " << c.carry;
    EXPECT_NEAR(carry, c.carryAfter, 1e-9) << c.value << " + " << c.carry;
  }
  double carry = std::nan("");
  EXPECT_EQ(CQVF1xChunk::round(1.5, carry), 0);
  EXPECT_EQ(carry, 0);
}

// A page whose scan was moved together with the score: the old file names
// the scan by a path that no longer exists; the scan of that name beside
// the score file is found and shown.
TEST(OneXPageImage, AScanMovedWithTheScoreIsFoundBesideIt) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  std::string pattern = ::testing::TempDir() + "orkenna-1x-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  ASSERT_NE(nullptr, mkdtemp(name.data()));
  const std::string folder(name.data());
  const std::string scan = folder + "/scan.tif", scoreFile = folder + "/Tune.qvf";

  // A white page of 64 x 64 pixels at 300 dpi.
  IMGSTRUCT* page = CreateImg();
  AllocImgstruct(page, 64, 64, IMG_BINARY);
  for (int y = 0; y < 64; ++y) std::memset(GetLine(page, y), 0, 8);
  SetXres(page, 300);
  SetYres(page, 300);
  SETOFIMGSTRUCT* set = AllocSetofimgstruct();
  AddImage(set, page);
  std::free(page);
  ASSERT_EQ(0, SaveMultipleImg(scan.c_str(), set, 1));
  FreeMultipleImg(set);

  // The first page record names its scan (image page 1) on a disk gone.
  std::vector<char> bytes = ReadFixture(299);
  const std::string margins("\x00\x4B\x00\x4B\x00\x4B\x00\x4B\x00\x00\x00\x00", 12);
  const size_t at = Find(bytes, margins);
  ASSERT_NE(std::string::npos, at);
  const std::string old = "/Old Disk/Scans/scan.tif";
  std::string named = margins.substr(0, 8) + std::string(1, '\0') + std::string(1, static_cast<char>(old.size())) +
                      old + std::string("\x00\x01", 2);
  bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + margins.size()));
  bytes.insert(bytes.begin() + static_cast<long>(at), named.begin(), named.end());
  std::ofstream(scoreFile, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  {
    MessageIds messages;
    TestScoreDocument doc;
    CScore score;
    CQVFLoader loader(CString(scoreFile.c_str()), nullptr);
    ASSERT_NE(0, loader.LoadFromDisk());
    ASSERT_TRUE(score.CreateScore(&doc, loader));
    CString path;
    int imagePage = -1;
    ASSERT_TRUE(score.GetPart(0)->GetImageData(0, path, imagePage));
    EXPECT_EQ(scan, std::string(path.GetString()));
    EXPECT_EQ(0, imagePage);
    EXPECT_TRUE(score.GetPart(0)->ValidateImages());
    EXPECT_TRUE(score.HasAnyValidAssociation());
  }
  ::unlink(scan.c_str());
  ::unlink(scoreFile.c_str());
  ::rmdir(folder.c_str());
}

// Damaged files: cut short anywhere, a page without resolution, a staff
// without height, barlines out of order, an opening wider than its bar, a
// staff beyond its page. Each fails with message 162 and
// leaves the score without parts, its title and the document's instruments
// as they were.
TEST(OneXDamagedFile, FailsWithMessage162AndChangesNothing) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  for (int version : {264, 285, 299}) {
    const std::vector<char> bytes = ReadFixture(version);
    ASSERT_FALSE(bytes.empty());
    std::vector<std::pair<std::string, std::vector<char>>> cases;
    for (size_t cut = 6; cut < bytes.size(); cut += 23)
      cases.emplace_back("cut at " + std::to_string(cut), std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));

    std::vector<char> noResolution = bytes;
    const size_t page = Find(noResolution, std::string("\x01\x2C\x00\x00\x09\xF6", 6));
    ASSERT_NE(std::string::npos, page);
    noResolution[page] = noResolution[page + 1] = 0;
    cases.emplace_back("resolution 0", noResolution);

    std::vector<char> flatStaff = bytes;
    const size_t size = Find(flatStaff, std::string("\x00\x01\x00\x00\x00\x28", 6));
    ASSERT_NE(std::string::npos, size);
    flatStaff[size + 5] = 0;
    cases.emplace_back("staff height 0", flatStaff);

    // The first barline moved to the line's start: a bar without width.
    std::vector<char> backwards = bytes;
    const size_t barline = Find(backwards, "barl");
    ASSERT_NE(std::string::npos, barline);
    const size_t left = barline + (version >= 285 ? 8 : 6);
    backwards[left] = backwards[left + 1] = 0;
    cases.emplace_back("barline at 0", backwards);

    // A clef reaching past the first barline leaves that bar no room for
    // its events.
    std::vector<char> wideClef = bytes;
    const size_t clef = Find(wideClef, "clef");
    ASSERT_NE(std::string::npos, clef);
    const size_t right = clef + (version >= 285 ? 8 : 6) + 4;
    wideClef[right] = 0x05;  // 1280 pixels and more
    cases.emplace_back("clef past the bar", wideClef);

    // The second staff placed some 218 inches down its page: its measures
    // could be laid out, or saved so that they load again, by no page.
    std::vector<char> farStaff = bytes;
    const std::string entry = version < 273 ? std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\xF4", 13)
                                            : std::string("\x01\x00\x00\x00\x00\x00\x00\x01\xF4", 9);
    const size_t position = Find(farStaff, entry);
    ASSERT_NE(std::string::npos, position);
    farStaff[position + entry.size() - 2] = static_cast<char>(0xFF);
    cases.emplace_back("staff far down the page", farStaff);

    for (const auto& [name, data] : cases) {
      SCOPED_TRACE(std::to_string(version) + " " + name);
      MessageIds messages;
      DocumentWithInstruments doc;
      CScore score;
      score.SetTitleDirect(CString("Before"));
      auto loader = LoaderOver(data);
      EXPECT_FALSE(score.CreateScore(&doc, *loader));
      EXPECT_EQ(std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}, messages.m_ids);
      EXPECT_EQ(0, score.GetNumOfParts());
      EXPECT_STREQ("Before", score.GetTitle().GetString());
      EXPECT_EQ(0, doc.m_List.GetNumInstruments());
    }
  }
}

// An arpeggio record on an event whose only duration record is a
// multi-measure rest: the event has no stems and goes once the score is
// read, so it takes no arpeggio; the score opens, saves and loads again.
TEST(OneXDamagedFile, AnArpeggioOnAnEventWithoutStemsIsDropped) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  for (int version : {264, 299}) {
    SCOPED_TRACE(version);
    std::vector<char> bytes = ReadFixture(version);
    // The lower staff's note under the arpeggio of the third line: the last
    // stem record before the last arpeggio record.
    const std::string arpg = "arpg", stem = "stem";
    auto lastArpg = std::find_end(bytes.begin(), bytes.end(), arpg.begin(), arpg.end());
    auto lastStem = std::find_end(bytes.begin(), lastArpg, stem.begin(), stem.end());
    ASSERT_NE(lastArpg, bytes.end());
    const size_t body = static_cast<size_t>(lastStem - bytes.begin()) + (version >= 285 ? 16 : 14);
    bytes[body] = 12;     // duration: a rest of 12 bars
    bytes[body + 2] = 0;  // stem flags: a rest
    MessageIds messages;
    TestScoreDocument doc;
    CScore score;
    auto loader = LoaderOver(bytes);
    ASSERT_TRUE(score.CreateScore(&doc, *loader));
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    for (CVerticalEventChunk* event : Events(grid->GetSystemRef(4)->GetMeasureRef(1)))
      EXPECT_EQ(nullptr, event->GetArpeggio());
    auto* upper = dynamic_cast<CArpeggioChunk*>(Events(grid->GetSystemRef(4)->GetMeasureRef(0))[5]->GetArpeggio());
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ(nullptr, upper->GetDown());
    TestScoreDocument doc2;
    CScore loaded;
    auto loader2 = LoaderOver(SaveScore(score));
    EXPECT_TRUE(loaded.CreateScore(&doc2, *loader2));
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
