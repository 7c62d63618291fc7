// Simple measure symbols (breath marks, dynamic marks, expressions,
// fingerings) and tempo marks and words: kinds and their widths, commands
// and volumes; tempo conversions; records with their version gates; what
// is drawn; removal and paste as undoable actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/atoms/COpChangeTempo.h"
#include "score-model/atoms/COpDynamicsSymbolVolume.h"
#include "score-model/atoms/COpSimpleMeasureChunkDel.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/atoms/COpTempoMarkData.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/SymbolTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A MIDI tempo event standing in for the MIDI model's.
class TempoTwin : public CMidiSyncObject {
 public:
  // Lets the twin pose as a score-bound event; the test below then only has to watch how often it
  // is told to refresh.
  bool IsTwinEvent() const override { return true; }
  // Counting the calls instead of just noting one lets the test tell two changes from a single
  // change or a doubled notification.
  void RefreshFromScore() override { ++refreshes; }
  void MoveToScoreTime(unsigned long) override {}
  void SetInstrumentFromStaff(CMidiInstrument*) override {}
  int refreshes = 0;
};

// Gives each test a score with two systems of which it uses the first measure of each, so that
// `first` and `second` are distinct measures. The symbols are mostly put into `first`, and
// `second` takes pastes and further insertions.
class SimpleSymbols : public ::testing::Test {
 protected:
  // The second system has to be inserted before the measures are fetched, because `second` is read
  // from system index 1.
  void SetUp() override {
    grid = bench.Grid();
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    first = grid->GetSystemRef(0)->GetMeasureRef(0);
    second = grid->GetSystemRef(1)->GetMeasureRef(0);
  }

  // Looks up the first chunk of T's type code in a measure. It gives null when there is none,
  // since a dynamic_cast of null stays null. With several symbols of one type in a measure it
  // reaches only the first, so tests that insert more look them up by ID.
  template <class T>
  T* Find(CMeasure* measure) {
    return dynamic_cast<T*>(measure->GetFirstChunk(T::kType));
  }

  // Members are built in declaration order and destroyed in reverse, so the settings are in place
  // before the bench is made and outlast it.
  SymbolSettings settings;
  EditBench bench;
  // The three pointers refer into the bench's score and own nothing; SetUp fills them afresh for
  // each test.
  CSystemManager* grid = nullptr;
  CMeasure* first = nullptr;
  CMeasure* second = nullptr;
};

TEST_F(SimpleSymbols, DynamicKindsClampAndGiveWidthsCommandsAndVolumes) {
  struct Case {
    // The kind handed to the constructor, which may lie outside 0 to 15; `stored` is what the mark
    // must keep of it.
    int kind;  // as asked
    int stored;
    int length;
    unsigned int command;
    // What GetVelocity makes of an input of 100, so it reads as a percentage: 45 for kind 3.
    // Louder kinds may exceed the input, as kind 11 does with 110.
    int velocityOf100;
  };
  // The first and last rows step outside the range: -1 becomes 0 and 20 becomes 15, and every
  // other value then follows the stored kind. Kinds 0 and 11 share command 16513, so a command
  // does not identify a kind by itself.
  const Case cases[] = {{-1, 0, 2, 16513, 0},  {3, 3, 3, 16508, 45},  {5, 5, 1, 16510, 65},
                        {7, 7, 3, 16512, 85},  {11, 11, 2, 16513, 110}, {13, 13, 4, 16554, 35},
                        {14, 14, 3, 16555, 125}, {15, 15, 2, 16558, 80}, {20, 15, 2, 16558, 80}};
  for (const Case& c : cases) {
    CDynaSymbolChunk mark(1, c.kind);
    // Adds the requested kind to each failure message, which would otherwise not say which row
    // failed.
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(mark.GetKind(), c.stored);
    EXPECT_EQ(mark.GetLength(), c.length);
    EXPECT_EQ(mark.GetMainCommand(nullptr), c.command);
    EXPECT_EQ(mark.GetVelocity(100), c.velocityOf100);
  }
  // A free name replaces the kind's width while it is set.
  CDynaSymbolChunk mf(2, 7);
  mf.SetUncommonNameDirect("dolcissm");
  // The width of a free name is its character count, 8 for "dolcissm". Setting an empty name
  // brings back the 3 of kind 7.
  EXPECT_EQ(mf.GetLength(), 8);
  mf.SetUncommonNameDirect("");
  EXPECT_EQ(mf.GetLength(), 3);
}

TEST_F(SimpleSymbols, TempoWordsClampAndTakeTheirTempoAndWidth) {
  struct Case {
    // The word as asked. Words run from 1 to 9, so 0 is stored as 1 and 12 as 9.
    int word;
    int stored;
    int bpm;
    int length;
    unsigned int command;
  };
  // Word 9 carries the value 0 because it has no tempo of its own; the next test shows it taking
  // the score's default instead.
  const Case cases[] = {{0, 1, 30, 5, 16518}, {2, 2, 60, 5, 16519}, {6, 6, 180, 8, 16523},
                        {8, 8, 240, 10, 16525}, {9, 9, 0, 6, 16562}, {12, 9, 0, 6, 16562}};
  for (const Case& c : cases) {
    CTempoSymbolChunk word(1, c.word);
    SCOPED_TRACE(c.word);
    EXPECT_EQ(word.GetWord(), c.stored);
    EXPECT_EQ(word.GetValue(), c.bpm);
    EXPECT_EQ(word.GetLength(), c.length);
    EXPECT_EQ(word.GetMainCommand(nullptr), c.command);
  }
  CTempoSymbolChunk allegro(3, 5);
  // Twelve characters, spaces included, replace the width 6 of word 5 until the name is emptied
  // again.
  allegro.SetUncommonNameDirect("Con fuoco mf");
  EXPECT_EQ(allegro.GetLength(), 12);
  allegro.SetUncommonNameDirect("");
  EXPECT_EQ(allegro.GetLength(), 6);
}

TEST_F(SimpleSymbols, ATempoFollowsTheScoresDefaultTempo) {
  // Word 9 is the one with the stored value 0. It has to sit in a measure of the score here, since
  // its tempo comes from that score's default.
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, CTempoSymbolChunk::kType, 9, 500, 100));
  auto* aTempo = Find<CTempoSymbolChunk>(first);
  ASSERT_NE(aTempo, nullptr);
  bench.m_Score.SetDefaultTempoDirect(QVF_QUARTER, 0, 96);
  EXPECT_EQ(aTempo->GetBPM(), 96);
  // Fifty half notes a minute are 100 quarters a minute, so the default is converted and not just
  // copied.
  bench.m_Score.SetDefaultTempoDirect(QVF_HALF, 0, 50);
  EXPECT_EQ(aTempo->GetBPM(), 100);
  // A value of the word's own takes precedence over the score's default, which still stands at
  // 100.
  aTempo->SetValue(72);
  EXPECT_EQ(aTempo->GetBPM(), 72);
  // The MIDI tempo twin takes every change.
  TempoTwin twin;
  // Linking does not count as a change: the two refreshes expected below are one from SetValue(80)
  // and one from the metronome mark's SetData.
  aTempo->SetCorrespondingMidiTempo(&twin);
  EXPECT_EQ(aTempo->GetCorrespondingMidiTempo<TempoTwin>(), &twin);
  aTempo->SetValue(80);
  CTempoMarkChunk mark(3);
  mark.SetCorrespondingMidiTempo(&twin);
  mark.SetData(QVF_HALF, 0, 40, true);
  EXPECT_EQ(twin.refreshes, 2);
  // The twin is a local object while the word lives on in the bench's score, so the link has to be
  // cut before the twin goes out of scope.
  aTempo->SetCorrespondingMidiTempo(nullptr);
  mark.SetCorrespondingMidiTempo(nullptr);
}

TEST_F(SimpleSymbols, MetronomeMarksConvertToAndFromQuartersAMinute) {
  struct Case {
    // The beat's note value; 0 stands for no duration and is treated as a quarter.
    int duration;
    int dots;
    int value;
    long bpm;
  };
  // The result is the value times the beat's length in quarters: a dotted quarter at 60 gives 60 *
  // 1.5 = 90, a double-dotted one at 40 gives 40 * 1.75 = 70, and an eighth at 120 gives 60.
  const Case cases[] = {{QVF_QUARTER, 0, 120, 120}, {QVF_HALF, 0, 60, 120}, {QVF_QUARTER, 1, 60, 90},
                        {0, 0, 100, 100},           {QVF_EIGHTH, 0, 120, 60}, {QVF_QUARTER, 2, 40, 70}};
  for (const Case& c : cases) {
    CTempoMarkChunk mark(1);
    mark.SetData(static_cast<QVF_DURATION>(c.duration), c.dots, c.value, true);
    EXPECT_EQ(mark.GetBPM(), c.bpm) << c.duration << "/" << c.dots;
  }
  // Base times are in units where a quarter is 16384, so one dot adds 8192 and a half note is
  // 32768.
  EXPECT_EQ(CTempoMarkChunk::GetAbsBaseTime(QVF_QUARTER, 1), 24576);
  EXPECT_EQ(CTempoMarkChunk::GetAbsBaseTime(QVF_HALF, 0), 32768);
  EXPECT_EQ(CTempoMarkChunk::GetAbsBaseTime(0, 0), CTempoMarkChunk::GetAbsBaseTime(QVF_QUARTER, 0));

  CTempoMarkChunk dotted(2);
  dotted.SetData(QVF_QUARTER, 1, 60, true);
  // The opposite direction keeps the beat and recalculates the number: 90 quarters a minute are 90
  // / 1.5 = 60 dotted quarters.
  dotted.OpSetBPM(nullptr, 90);
  QVF_DURATION duration;
  int dots = 0, value = 0;
  dotted.GetData(duration, dots, value);
  EXPECT_EQ(value, 60);
  // 3/8, 7/16 and 1/4 of a whole; a breve is 2/1.
  struct Fraction {
    int duration;
    int dots;
    // The fraction is packed into 64 bits, with the denominator in the upper 32 and the numerator
    // in the lower 32.
    unsigned long long expected;
  };
  // A double-dotted quarter is 1/4 * 7/4 = 7/16, hence 16 above and 7 below. Duration 0 again
  // counts as a quarter, 1/4.
  for (const Fraction& f : {Fraction{QVF_QUARTER, 1, (8ULL << 32) | 3}, Fraction{QVF_QUARTER, 2, (16ULL << 32) | 7},
                            Fraction{0, 0, (4ULL << 32) | 1}, Fraction{QVF_BREVE, 0, (1ULL << 32) | 2}}) {
    CTempoMarkChunk mark(3);
    mark.SetData(static_cast<QVF_DURATION>(f.duration), f.dots, 60, true);
    EXPECT_EQ(mark.GetNIFFNoteDuration(), f.expected) << f.duration << "/" << f.dots;
  }
}

TEST_F(SimpleSymbols, RecordsRoundTripWithTheirVersionGates) {
  CBreathChunk breath(1);
  CRehearsalChunk fingering(2, 4);
  fingering.SetHiddenDirect(true);
  CDynaSymbolChunk dynamic(3, 9);
  dynamic.SetVolume(99);
  dynamic.SetUncommonNameDirect("più f");
  CExpressionChunk expression(4);
  expression.SetUncommonNameDirect("espressivo");
  CTempoSymbolChunk word(5, 3);
  word.SetValue(84);
  word.SetUncommonNameDirect("Adagietto");
  CTempoMarkChunk mark(6);
  mark.SetData(QVF_HALF, 1, 44, false);
  mark.SetPitchExDirect(0x08800800);

  // Writes a chunk, reads the bytes into a fresh one and writes that again; equal bytes mean that
  // nothing stored was lost or altered. A failed ASSERT leaves only this lambda, so the remaining
  // chunks are still tried.
  auto roundTrip = [](auto& chunk, auto& fresh) {
    std::vector<char> bytes = BodyBytes(chunk);
    ASSERT_TRUE(LoadBody(fresh, bytes, 600));
    fresh.OnFinishLoading();
    EXPECT_EQ(BodyBytes(fresh), bytes);
  };
  // The targets start with other kinds and without names, so the values checked below can only
  // have come from the loaded bytes.
  CBreathChunk breath2(0);
  CRehearsalChunk fingering2(0, 0);
  CDynaSymbolChunk dynamic2(0, 0);
  CExpressionChunk expression2(0);
  CTempoSymbolChunk word2(0, 1);
  CTempoMarkChunk mark2(0);
  roundTrip(breath, breath2);
  roundTrip(fingering, fingering2);
  roundTrip(dynamic, dynamic2);
  roundTrip(expression, expression2);
  roundTrip(word, word2);
  roundTrip(mark, mark2);
  EXPECT_TRUE(fingering2.IsHidden());
  EXPECT_EQ(dynamic2.GetVolume(), 99);
  // The name "più f" counts as five characters, the accented letter as one.
  EXPECT_EQ(dynamic2.GetLength(), 5);
  // The stored 84 replaces the 30 that a fresh word 1 starts with.
  EXPECT_EQ(word2.GetBPM(), 84);
  EXPECT_EQ(expression2.GetLength(), 10);
  EXPECT_FALSE(mark2.IsDisplayed());
  // The fingering repeats its hidden flag: one byte more than a breath mark.
  EXPECT_EQ(BodyBytes(fingering).size(), BodyBytes(breath).size() + 1);

  // Up to version 521 a metronome mark stores no display flag: it shows.
  std::vector<char> old = BodyBytes(mark);
  // The display flag is the last byte of the record, so dropping it gives the shape that version
  // 521 expects.
  old.pop_back();
  CTempoMarkChunk oldMark(0);
  ASSERT_TRUE(LoadBody(oldMark, old, 521));
  EXPECT_TRUE(oldMark.IsDisplayed());
  // Together with the missing flag this leaves the record four bytes short for version 600, and
  // loading has to report failure.
  std::vector<char> truncated(old.begin(), old.end() - 3);
  CTempoMarkChunk damaged(0);
  EXPECT_FALSE(LoadBody(damaged, truncated, 600));
}

TEST_F(SimpleSymbols, ADynamicKindOutsideItsRangeInAFileIsClamped) {
  // 16 is the first value past the range and 0xFFFF the largest a u16 holds. The latter must end
  // as 15, not as the 0 that the constructor makes of -1, so the stored kind counts as unsigned.
  for (int stored : {16, 255, 0xFFFF}) {
    CDynaSymbolChunk mark(1, 5);
    std::vector<char> bytes = BodyBytes(mark);
    // The kind is the u16 after the free symbol's 13 bytes.
    bytes[13] = static_cast<char>(stored >> 8);
    bytes[14] = static_cast<char>(stored & 0xFF);
    CDynaSymbolChunk loaded(0, 0);
    ASSERT_TRUE(LoadBody(loaded, bytes, 600));
    loaded.OnFinishLoading();
    EXPECT_EQ(loaded.GetKind(), 15) << stored;
    EXPECT_EQ(loaded.GetMainCommand(nullptr), 16558u);
  }
}

TEST_F(SimpleSymbols, EachSymbolDrawsItsGlyphAtItsRectangle) {
  struct Case {
    unsigned long type;
    // The kind or number for the insertion; breath marks and expressions have none and pass 0.
    int kind;
    const char* name;
    // The drawing call up to its "x"; the loop appends the position, which depends on the
    // measure's layout.
    const char* expected;
  };
  const Case cases[] = {
      {CBreathChunk::kType, 0, "", "breath x"},
      {CDynaSymbolChunk::kType, 8, "", "dyna 8 x"},
      {CDynaSymbolChunk::kType, 8, "subito f", "dyna 'subito f' x"},
      {CExpressionChunk::kType, 0, "dolce", "expression 'dolce' x"},
      {CRehearsalChunk::kType, 3, "", "fingering 3 x"},
      {CTempoSymbolChunk::kType, 5, "", "tempo word 5 x"},
      {CTempoSymbolChunk::kType, 5, "Vivace", "tempo word 'Vivace' x"},
  };
  CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
  // Every symbol goes to the same position in the same measure and some share a type, so each gets
  // its own ID, starting at 901, to be found by.
  unsigned int id = 900;
  for (const Case& c : cases) {
    ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, c.type, c.kind, ++id, 8192));
    auto* symbol = dynamic_cast<CSimpleMeasureChunk*>(first->FindChunkByID(id));
    ASSERT_NE(symbol, nullptr);
    symbol->SetUncommonNameDirect(c.name);
    std::list<int> rects;
    symbol->CalculateChunkRectangles(&pool, 100, 40, rects, 0);
    ASSERT_EQ(rects.size(), 1u);
    const CStaffRect* rect = pool.GetAt(rects.front());
    // The measure's offset for the logical position plus the left origin of 100 handed to
    // CalculateChunkRectangles.
    const int x = first->LogicalToScreen(8192) + 100;
    EXPECT_EQ(rect->GetAnchorX(), x);
    // With a unit of 40 the rectangle starts half a unit left of the anchor and reaches one unit
    // to the right per step of length, so a width of 3 ends at x + 120.
    EXPECT_EQ(rect->GetRect().left, x - 20);
    EXPECT_EQ(rect->GetRect().right, x + 40 * symbol->GetLength());
    // The height is in pitchEx units, 256 for each staff step.
    EXPECT_EQ(rect->GetRect().Height(), (symbol->UpPitchSize() + symbol->DownPitchSize()) * 256);
    SymbolRecordingDC dc;
    symbol->Select();
    symbol->Draw(&dc, nullptr, 8, false);
    ASSERT_EQ(dc.calls.size(), 3u) << c.expected;
    // Selecting the symbol adds 1 to the drawing flags: the 8 passed in arrives as 9.
    EXPECT_EQ(dc.calls[0], "color 9 -1");
    EXPECT_EQ(dc.calls[1], std::string(c.expected) + std::to_string(x) + " y" + std::to_string(0x08800C00));
    EXPECT_EQ(dc.calls[2], "restore");
  }
  // A fingering reaches three steps up; a hidden metronome mark has no
  // rectangle and so is never drawn.
  auto* fingering = dynamic_cast<CRehearsalChunk*>(first->GetFirstChunk(CRehearsalChunk::kType));
  EXPECT_EQ(fingering->UpPitchSize(), 3);
  // Create takes the position before the ID, the reverse of DoIt: this mark has ID 2000 at
  // position 100.
  CTempoMarkChunk* mark = CTempoMarkChunk::Create(&bench.m_Operator, first, 100, 2000);
  ASSERT_NE(mark, nullptr);
  std::list<int> rects;
  mark->SetData(QVF_QUARTER, 1, 60, false);
  mark->CalculateChunkRectangles(&pool, 0, 40, rects, 0);
  EXPECT_TRUE(rects.empty());
  mark->SetData(QVF_QUARTER, 1, 60, true);
  mark->CalculateChunkRectangles(&pool, 0, 40, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  SymbolRecordingDC dc;
  mark->Draw(&dc, pool.GetAt(rects.front()), 0, false);
  ASSERT_EQ(dc.calls.size(), 3u);
  // The numbers are the quarter's duration code 4, one dot and the value 60. The origin was 0 this
  // time, so x is the measure's offset alone.
  EXPECT_EQ(dc.calls[1], "tempo mark 4 1 60 x" + std::to_string(first->LogicalToScreen(100)) + " y" +
                             std::to_string(0x08800C00));
  // Hidden after its rectangle was made, the mark draws nothing through it.
  CStaffRect* markRect = pool.GetAt(rects.front());
  SymbolRecordingDC before, after;
  markRect->Draw(&before, 0, nullptr, false);
  EXPECT_EQ(before.calls.size(), 3u);
  mark->SetData(QVF_QUARTER, 1, 60, false);
  markRect->Draw(&after, 0, nullptr, false);
  EXPECT_TRUE(after.calls.empty());
}

TEST_F(SimpleSymbols, DeletingASymbolAndUndoingRestoresItsValues) {
  // Each symbol gets values that differ from those it was created with, so that a deletion which
  // restored only its type and kind would be noticed.
  bench.Do([&](CScoreOperator& op) {
    CDynaSymbolChunk* mark = CDynaSymbolChunk::Create(&op, first, 13, 3000);
    ASSERT_NE(mark, nullptr);
    mark->SetBasePitchEx(&op, 0x08800400);
    mark->ChangeVolume(&op, 30);
    mark->SetUncommonName(&op, CString("ppp sempre"));
    mark->SetHidden(&op, true);
    CTempoSymbolChunk* word = dynamic_cast<CTempoSymbolChunk*>(
        CSimpleMeasureChunk::Create(&op, first, CTempoSymbolChunk::kType, 4, 6000));
    ASSERT_NE(word, nullptr);
    word->ChangeValue(&op, 112);
    word->SetUncommonName(&op, CString("Andante mosso"));
    CExpressionChunk* text = CExpressionChunk::Create(&op, first, 9000);
    ASSERT_NE(text, nullptr);
    text->SetText(&op, CString("cantabile"));
    CSimpleMeasureChunk::Create(&op, first, CRehearsalChunk::kType, 2, 12000)->SetBasePitchEx(&op, 0x08800000);
  });
  // The measure holds one symbol of each type, so removing the first one must leave none. Each
  // round trip ends with the deletion in effect.
  for (unsigned long type : {CDynaSymbolChunk::kType, CTempoSymbolChunk::kType, CExpressionChunk::kType,
                             CRehearsalChunk::kType}) {
    bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) {
      ASSERT_TRUE(first->GetFirstChunk(type)->Remove(&op, nullptr));
    });
    EXPECT_EQ(first->GetFirstChunk(type), nullptr);
  }
  // One undo for each of the four deletions, the latest first; the edits that set up the symbols
  // stay in place.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(bench.m_Undo.Undo());
  // The mark is looked up only now, because before the undos the measure holds none.
  auto* mark = Find<CDynaSymbolChunk>(first);
  EXPECT_EQ(mark->GetVolume(), 30);
  EXPECT_STREQ(mark->GetUncommonName().GetString(), "ppp sempre");
  EXPECT_TRUE(mark->IsHidden());
  // Pasting a copy carries name, volume and pitchEx (no wrapping into the
  // next measure).
  bench.Do([&](CScoreOperator& op) { mark->PasteCopyOfSelf(second, &op, nullptr, nullptr, 31000); });
  auto* copy = Find<CDynaSymbolChunk>(second);
  ASSERT_NE(copy, nullptr);
  // The last argument of the paste is an offset added to the original position: 3000 + 31000.
  EXPECT_EQ(copy->GetLogicalPos(), 34000);
  EXPECT_EQ(copy->GetVolume(), 30);
  EXPECT_EQ(copy->GetPitchEx(), 0x08800400);
  EXPECT_STREQ(copy->GetUncommonName().GetString(), "ppp sempre");
  auto* word = Find<CTempoSymbolChunk>(first);
  bench.Do([&](CScoreOperator& op) { word->PasteCopyOfSelf(second, &op, nullptr, nullptr, 0); });
  ASSERT_NE(Find<CTempoSymbolChunk>(second), nullptr);
  // The copy takes the edited tempo, not the one that word 4 brings by itself.
  EXPECT_EQ(Find<CTempoSymbolChunk>(second)->GetValue(), 112);
}

TEST_F(SimpleSymbols, EachAtomRoundTripsThroughUndoAndRedo) {
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, CDynaSymbolChunk::kType, 6, 700, 400));
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, CTempoSymbolChunk::kType, 2, 701, 800));
  CTempoMarkChunk::Create(&bench.m_Operator, first, 1200, 702);
  // A function and not a stored pointer, so the mark is looked up anew whenever an atom is made,
  // even if an earlier round trip has replaced the object.
  auto dyn = [&] { return Find<CDynaSymbolChunk>(first); };
  struct Case {
    const char* name;
    // Makes the atom only when its turn comes. The deletion in the last row needs the breath mark
    // that the first row inserts, and there is none yet while the table is being built.
    std::function<CAtomOperation*()> make;
  };
  const Case cases[] = {
      {"insert breath", [&] { return new COpSimpleMeasureChunkIns(second, CBreathChunk::kType, 0, 703, 50); }},
      {"insert fingering", [&] { return new COpSimpleMeasureChunkIns(second, CRehearsalChunk::kType, 5, 704, 60); }},
      {"dynamic volume", [&] { return new COpDynamicsSymbolVolume(dyn(), 12); }},
      {"tempo word", [&] { return new COpChangeTempo(Find<CTempoSymbolChunk>(first), 77); }},
      {"tempo mark", [&] { return new COpTempoMarkData(Find<CTempoMarkChunk>(first), QVF_EIGHTH, 2, 144, false); }},
      // Last: the round trip leaves it deleted.
      {"delete breath", [&] { return new COpSimpleMeasureChunkDel(Find<CBreathChunk>(second)); }},
  };
  // The rows depend on their order, since each round trip leaves its change applied for the next.
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.name, c.make);
  // Codes outside the six make nothing.
  EXPECT_FALSE(COpSimpleMeasureChunkIns::DoIt(first, MakeTypeCode("clef"), 0, 710, 0));
  // The refused insertion must not leave a half-made chunk behind either.
  EXPECT_EQ(first->FindChunkByID(710), nullptr);
}

TEST_F(SimpleSymbols, ADestroyedDynamicMarkLeavesNoPointerBehind) {
  ASSERT_TRUE(COpSimpleMeasureChunkIns::DoIt(first, CDynaSymbolChunk::kType, 8, 800, 400));
  auto* mark = Find<CDynaSymbolChunk>(first);
  // The event is a local outside any measure; it is there only to hold a pointer to the mark.
  CVerticalEventChunk event(801);
  event.SetDyna(mark);
  first->SetBeginingDynamics(mark);
  // Each measure's pointer is paired with an entry in the mark's own list of references. The flag
  // tells the two ends apart: false for the beginning dynamics, true for the ending ones.
  mark->AddReferencedMeasure(first, false);
  second->SetEndingDynamics(mark);
  mark->AddReferencedMeasure(second, true);
  EXPECT_EQ(mark->GetGovernedEvents().size(), 1u);
  // Afterwards only the three former holders are examined; `mark` itself is not touched again.
  first->RemoveChunk(mark, true, nullptr);
  EXPECT_EQ(event.GetDyna(), nullptr);
  EXPECT_EQ(first->GetBeginingDynamics(), nullptr);
  EXPECT_EQ(second->GetEndingDynamics(), nullptr);
}

// Uses no score: the chunks stand alone and the first argument of each query is null, so the
// answers depend on class, operation and command only.
TEST(SymbolCommands, EachClassAcceptsItsPaletteOperations) {
  SymbolSettings settings;
  CBreathChunk breath(1);
  CDynaSymbolChunk dynamic(2, 7);
  CExpressionChunk expression(3);
  CRehearsalChunk fingering(4, 2);
  CTempoSymbolChunk word(5, 3);
  CTempoMarkChunk mark(6);
  CGuitarChordChunk chord(7);
  struct Case {
    CChunk* chunk;
    int operation;
    unsigned int command;
    // Whether the chunk should accept this operation with this command; the same command may be
    // judged differently from class to class.
    bool accepted;
  };
  // Most classes get a command of their own and one that they must refuse, often the direct
  // neighbour: the chord takes 16531 but not 16530. Operation 0x100000 also separates classes,
  // refused by the breath mark and accepted by the dynamic mark.
  const Case cases[] = {
      {&breath, 0x40, 16551, true},        {&breath, 0x40, 16552, false},     {&breath, 0x100000, 0, false},
      {&dynamic, 0x40, 16555, true},       {&dynamic, 0x10, 16558, true},     {&dynamic, 0x10, 16516, false},
      {&dynamic, 0x100000, 0, true},       {&expression, 0x10, 16563, true},  {&expression, 0x10, 0, false},
      {&fingering, 0x40, 16545, true},     {&fingering, 0x40, 16546, false},  {&fingering, 0x10, 16536, false},
      {&word, 0x40, 16562, true},          {&word, 0x40, 16528, false},       {&mark, 0x40, 16528, true},
      {&mark, 0x40, 16529, false},         {&chord, 0x10, 16531, true},       {&chord, 0x10, 16530, false},
      {&chord, 0x10010, 0, true},          {&breath, 0x10010, 0, true},       {&word, 0x100, 99, true},
  };
  // The failure text prints the operation in decimal, so 0x40 appears there as 64.
  for (const Case& c : cases)
    EXPECT_EQ(c.chunk->IsOperationRealizable(nullptr, c.operation, c.command, 0), c.accepted)
        << c.chunk->GetTypeString().GetString() << " " << c.operation << " " << c.command;
  // With operation 0 even a command that belongs to no symbol in the table is accepted.
  EXPECT_TRUE(breath.IsOperationRealizable(nullptr, 0, 12345, 1));
  EXPECT_EQ(fingering.GetMainCommand(nullptr), 16538u);
  // The main commands of the chord and the metronome mark are the same ones that the table shows
  // them accepting.
  EXPECT_EQ(chord.GetMainCommand(nullptr), 16531u);
  EXPECT_EQ(mark.GetMainCommand(nullptr), 16528u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
