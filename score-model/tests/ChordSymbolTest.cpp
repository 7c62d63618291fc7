// Chord symbols: names in both forms, the fret-diagram setters (bounded at
// both ends), similarity and library matching, the font record, the record
// with its version gate, the rectangle by display mode, drawing, and
// deletion, paste and the chord atoms as undoable steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "score-model/atoms/COpGuitarChordChunkChange.h"
#include "score-model/atoms/COpGuitarChordChunkDel.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/SymbolTestSupport.h"
#include "score-base/user-libraries/CGuchLibrary.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A chord symbol with the frets of six strings and a first fret.
CGuitarChordChunk Fingering(std::initializer_list<int> frets, int firstFret) {
  CGuitarChordChunk chord;
  chord.MxSetDefault();
  chord.GetChord().m_gridPosition = static_cast<unsigned char>(firstFret);
  int s = 0;
  for (int fret : frets) chord.GetChord().m_strings[s++] = static_cast<unsigned short>(fret);
  return chord;
}

TEST(ChordSymbol, NamesInTheLongAndTheShortForm) {
  CGuitarChordChunk chord;
  EXPECT_TRUE(chord.SetChordData(0x42, 3, "min", "7", "b5"));
  CString name;
  EXPECT_EQ(chord.ConstructChordName(name, true), 10);
  EXPECT_STREQ(name.GetString(), "D#min7b5/E");
  chord.ConstructChordName(name, false);
  EXPECT_STREQ(name.GetString(), "D#m7b5/E");
  EXPECT_FALSE(chord.SetChordData(0x42, 3, "min", "7", "b5"));

  struct Kind {
    const char* given;
    const char* stored;
  };
  for (const Kind& k : {Kind{"m", "min"}, Kind{"sus", "sus"}, Kind{"M", "maj"}, Kind{"dimin", "dim"}}) {
    chord.SetChordData(1, 0, k.given, nullptr, nullptr);
    EXPECT_STREQ(chord.GetChord().m_kind, k.stored) << k.given;
    // The kind alone, as a file's chord kind sets it: the same long form.
    CGuitarChordChunk kindOnly;
    kindOnly.SetTonality(k.given);
    EXPECT_STREQ(kindOnly.GetChord().m_kind, k.stored) << k.given;
  }
  EXPECT_STREQ(CGuitarChordChunk::GetNormTonality("ma", 0).GetString(), "M");
  // A flat and a sharp bit together give both signs; letters from 8 none.
  CString root;
  chord.ConstructChordRootName(root, 0xC7);
  EXPECT_STREQ(root.GetString(), "B#b");
  root = "";
  chord.ConstructChordRootName(root, 0x48);
  EXPECT_STREQ(root.GetString(), "#");

  // Twelve characters into the 10-byte alteration: the first nine, ended.
  char alteration[CGuitarChunkData::kAlterationSize];
  memset(alteration, 'x', sizeof alteration);
  EXPECT_TRUE(CGuitarChordChunk::SetChordDataString(alteration, "add9add11b13", sizeof alteration));
  EXPECT_STREQ(alteration, "add9add11");
  EXPECT_TRUE(CGuitarChordChunk::SetChordDataString(alteration, nullptr, sizeof alteration));
  EXPECT_FALSE(CGuitarChordChunk::SetChordDataString(alteration, nullptr, sizeof alteration));
}

TEST(ChordSymbol, DiagramSettersStayInsideTheDiagram) {
  CGuitarChordChunk chord;
  chord.MxSetDefault();
  chord.MxSetShape(2, 3, 0x10);
  chord.MxSetShape(40, 9, 0x20);  // last string, last fret line
  chord.MxSetShape(-5, 2, 0);     // first string
  int fret = -1, marks = -1;
  chord.MxGetShape(2, fret, marks);
  EXPECT_EQ(fret, 3);
  EXPECT_EQ(marks, 0x10);
  chord.MxGetShape(5, fret, marks);
  EXPECT_EQ(fret, 4);
  EXPECT_EQ(marks, 0x20);
  chord.MxGetShape(0, fret, marks);
  EXPECT_EQ(fret, 2);
  // A barre from string 1 to 4 on fret 2; one without end goes.
  chord.MxSetTieBeg(1, 2);
  chord.MxSetTieEnd(1, 4);
  chord.MxSetTieBeg(3, -7);
  chord.MxClearNotEndedTies();
  EXPECT_EQ(chord.GetChord().m_strings[1], 0x4280);
  EXPECT_EQ(chord.GetChord().m_strings[3], 0);
  chord.MxSetFlags(0xF, 5);
  EXPECT_EQ(chord.GetChord().m_gridPosition, 0x51);
  try {
    chord.MxGetShape(6, fret, marks);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "string index out of bounds");
  }

  // A diagram of one string has no room for a barre or a cleared neighbour:
  // nothing is written, least of all before the first cell.
  CGuitarChordChunk narrow;
  narrow.MxReset();
  narrow.GetChord().m_gridSize = 0x15;
  narrow.GetChord().m_gridPosition = 0xAB;
  narrow.MxSetTieBeg(0, 3);
  narrow.MxSetTieEnd(0, 0);
  narrow.MxClearString(0);
  EXPECT_EQ(narrow.GetChord().m_gridPosition, 0xAB);
  EXPECT_EQ(narrow.GetChord().m_strings[0], 0);
  CGuitarChordChunk none;
  none.MxReset();
  none.MxSetShape(0, 1, 0);
  EXPECT_EQ(none.GetChord().m_strings[0], 0);
}

TEST(ChordSymbol, SimilarFingeringsMayLieHigherOnTheNeck) {
  struct Case {
    std::initializer_list<int> own;
    std::initializer_list<int> other;
    int otherFirstFret;
    bool similar;
  };
  const Case cases[] = {
      {{1, 3, 3, 2, 1, 1}, {3, 5, 5, 4, 3, 3}, 1, true},
      {{1, 3, 3, 2, 1, 1}, {3, 5, 5, 4, 3, 3}, 7, true},
      {{3, 5, 5, 4, 3, 3}, {1, 3, 3, 2, 1, 1}, 2, true},
      {{3, 5, 5, 4, 3, 3}, {1, 3, 3, 2, 1, 1}, 1, false},
      {{0, 3, 2, 0, 1, 0}, {0, 3, 2, 0, 1, 0}, 1, true},
      {{1, 3, 3, 2, 1, 1}, {1, 3, 3, 2, 2, 1}, 1, false},
  };
  for (const Case& c : cases) {
    CGuitarChordChunk own = Fingering(c.own, 1);
    CGuitarChordChunk other = Fingering(c.other, c.otherFirstFret);
    EXPECT_EQ(own.IsSimilarTo(&other), c.similar) << &c - cases;
  }
  CGuitarChordChunk four = Fingering({1, 3, 3, 2}, 1);
  four.GetChord().m_gridSize = 0x45;
  CGuitarChordChunk six = Fingering({1, 3, 3, 2}, 1);
  EXPECT_FALSE(four.IsSimilarTo(&six));
}

TEST(ChordSymbol, MatchedAgainstTheLibraryBySpellingAndByName) {
  CGuchLibrary library;
  auto add = [&](int root, const char* kind, std::initializer_list<int> frets, int firstFret) {
    CGuitarChordChunk entry = Fingering(frets, firstFret);
    entry.SetChordData(root, 0, kind, "", "");
    library.Add(&entry.GetChord());
  };
  add(1, "maj", {0, 3, 2, 0, 1, 0}, 1);                     // C
  add(0x81 | 1, "min", {1, 3, 3, 1, 1, 1}, 1);              // Cb minor (flat root)
  add(0x40 | 7, "min", {1, 3, 3, 1, 1, 1}, 1);              // B# minor (sharp root)
  add(0x40 | 5, "min", {1, 3, 3, 1, 1, 1}, 1);              // G# minor

  CGuitarChordChunk recognised = Fingering({1, 3, 3, 1, 1, 1}, 1);
  recognised.GetChord().m_gridSize = 0x64;  // kept
  EXPECT_TRUE(recognised.CompareWithLibrary(library, true, false));
  EXPECT_EQ(recognised.GetChord().m_root, 0x47);
  EXPECT_EQ(recognised.GetChord().m_gridSize, 0x64);
  EXPECT_TRUE(recognised.CompareWithLibrary(library, false, true));
  EXPECT_EQ(recognised.GetChord().m_root, 0x81);
  // Without preference the first similar entry answers.
  EXPECT_TRUE(recognised.CompareWithLibrary(library, false, false));
  EXPECT_EQ(recognised.GetChord().m_root, 0x81);

  CGuitarChordChunk named = Fingering({1, 3, 3, 1, 1, 1}, 1);
  EXPECT_TRUE(named.CompareWithLibrary(library, CString("G#m")));
  EXPECT_EQ(named.GetChord().m_root, 0x45);
  CGuitarChordChunk unknown = Fingering({1, 1, 1, 1, 1, 1}, 1);
  EXPECT_FALSE(unknown.CompareWithLibrary(library, CString("G#m")));
}

TEST(ChordSymbol, TheFontRecordKeepsALongFaceInsideItsField) {
  LOGFONTA font;
  memset(&font, 'x', sizeof font);
  const std::string face(400, 'F');
  CGuitarChordChunk::FillGuchFont(&font, CString(face.c_str()), true, true, 150, 2);
  EXPECT_EQ(strnlen(font.lfFaceName, sizeof font.lfFaceName), sizeof font.lfFaceName - 1);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfHeight, -21);
  CGuitarChordChunk::FillGuchFont(&font, CString("Liberation Serif"), false, false, 100, 0);
  EXPECT_STREQ(font.lfFaceName, "Liberation Serif");
  EXPECT_EQ(font.lfHeight, -10);
  EXPECT_EQ(font.lfWeight, 0);
}

TEST(ChordSymbol, RecordRoundTripsAndOldFilesHaveDisplayMode0) {
  CGuitarChordChunk chord = Fingering({0, 3, 2, 0, 1, 0}, 1);
  chord.SetChordData(1, 5, "maj", "7", "");
  chord.SetChordDirect(chord.GetChord(), 3);
  std::vector<char> bytes = BodyBytes(chord);
  CGuitarChordChunk loaded;
  ASSERT_TRUE(LoadBody(loaded, bytes, 600));
  EXPECT_EQ(BodyBytes(loaded), bytes);
  EXPECT_EQ(loaded.GetDisplayMode(), 3);
  // Before version 583 strings carry no encoding byte (bytes 30, 21 and 14
  // once the hidden flag is gone), before 582 no hidden flag (byte 12).
  std::vector<char> old = bytes;
  old.erase(old.begin() + 12);
  for (int at : {30, 21, 14}) old.erase(old.begin() + at);
  CGuitarChordChunk v515;
  ASSERT_TRUE(LoadBody(v515, old, 515));
  EXPECT_EQ(v515.GetDisplayMode(), 3);
  old.pop_back();
  CGuitarChordChunk oldChord;
  ASSERT_TRUE(LoadBody(oldChord, old, 514));
  EXPECT_EQ(oldChord.GetDisplayMode(), 0);
  EXPECT_EQ(0, memcmp(&oldChord.GetChord(), &chord.GetChord(), sizeof(CGuitarChunkData)));
}

class ChordSymbols : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.Grid()->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    first = bench.Grid()->GetSystemRef(0)->GetMeasureRef(0);
    second = bench.Grid()->GetSystemRef(1)->GetMeasureRef(0);
  }
  CGuitarChordChunk* Find(CMeasure* m) {
    return dynamic_cast<CGuitarChordChunk*>(m->GetFirstChunk(CGuitarChordChunk::kType));
  }
  // A filled chord symbol at 6000 of the first measure.
  CGuitarChordChunk* Insert() {
    bench.Do([&](CScoreOperator& op) {
      op.ExecuteAtom(new COpGuitarChordChunkIns(first, 600, 6000));
      CGuitarChordChunk filled = Fingering({3, 2, 0, 0, 3, 3}, 1);
      filled.SetChordData(5, 0, "", "7", "");
      Find(first)->ChangeChord(&op, filled.GetChord(), 2);
      Find(first)->SetBasePitchEx(&op, 0x08801000);
    });
    return Find(first);
  }

  EditBench bench;
  CMeasure* first = nullptr;
  CMeasure* second = nullptr;
};

TEST_F(ChordSymbols, RectangleFollowsTheDisplayMode) {
  CGuitarChordChunk* chord = Insert();
  CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
  const int x = first->LogicalToScreen(6000);
  struct Case {
    int displayMode;
    int left;
    int right;
    int steps;
  };
  // Six strings, five frets (a grid 3061 wide, 141 steps of 20 high), scale
  // 100, the name "G7". The chord font is 1776 units high, a character
  // eleven twentieths of that. The name alone is centred and as wide as it
  // prints (two characters, 1952), rising by the font's ascent: 1598 units,
  // 80 steps. Above a diagram the name is three quarters of that size and
  // stands a fret and a half (850) over the grid, rising by its ascent
  // (1198): 103 steps more.
  const Case cases[] = {{1, -1275 - 510, -1275 + 3061, 142 + 103},
                        {2, -1785, 1786, 142},
                        {3, -976 - 20, 976 + 255, 80},
                        {9, -1275, -1275, 0}};
  for (const Case& c : cases) {
    chord->SetChordDirect(chord->GetChord(), c.displayMode);
    std::list<int> rects;
    chord->CalculateChunkRectangles(&pool, 0, 40, rects, 0);
    ASSERT_EQ(rects.size(), 1u);
    const CRect& r = pool.GetAt(rects.front())->GetRect();
    EXPECT_EQ(r.left, x + c.left) << c.displayMode;
    EXPECT_EQ(r.right, x + c.right) << c.displayMode;
    EXPECT_EQ(r.bottom - r.top, (2 + c.steps) * 256) << c.displayMode;
    pool.GetAt(rects.front())->Free();
  }
  std::list<int> rects;
  chord->SetChordDirect(chord->GetChord(), 3);
  chord->CalculateChunkRectangles(&pool, 0, 40, rects, 0);
  SymbolRecordingDC dc;
  chord->Draw(&dc, nullptr, 8, false);
  ASSERT_EQ(dc.calls.size(), 3u);
  EXPECT_EQ(dc.calls[1], "chord 100 8 mode 2 x" + std::to_string(x) + " y" + std::to_string(0x08801000));
}

TEST_F(ChordSymbols, DeletingAChordAndUndoingRestoresChordModeAndPlace) {
  Insert();
  const CGuitarChunkData before = Find(first)->GetChord();
  bench.ExpectRoundTrip("delete", [&](CScoreOperator& op) { EXPECT_TRUE(Find(first)->Remove(&op, nullptr)); });
  EXPECT_EQ(Find(first), nullptr);
  ASSERT_TRUE(bench.m_Undo.Undo());
  CGuitarChordChunk* chord = Find(first);
  ASSERT_NE(chord, nullptr);
  EXPECT_EQ(chord->GetID(), 600u);
  EXPECT_EQ(0, memcmp(&chord->GetChord(), &before, sizeof before));
  EXPECT_EQ(chord->GetDisplayMode(), 2);
  EXPECT_EQ(chord->GetPitchEx(), 0x08801000);

  bench.Do([&](CScoreOperator& op) { chord->PasteCopyOfSelf(second, &op, nullptr, nullptr, 100); });
  CGuitarChordChunk* copy = Find(second);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLogicalPos(), 6100);
  EXPECT_EQ(copy->GetDisplayMode(), 2);
  EXPECT_EQ(copy->GetPitchEx(), 0x08801000);
  EXPECT_EQ(0, memcmp(&copy->GetChord(), &before, sizeof before));
}

TEST_F(ChordSymbols, EachAtomRoundTripsThroughUndoAndRedo) {
  Insert();
  CGuitarChordChunk other = Fingering({0, 0, 2, 2, 1, 0}, 1);
  other.SetChordData(5, 0, "min", "", "");
  bench.ExpectAtomRoundTrip("change", [&] { return new COpGuitarChordChunkChange(Find(first), other.GetChord(), 1); });
  bench.ExpectAtomRoundTrip("insert", [&] { return new COpGuitarChordChunkIns(second, 700, 300); });
  bench.ExpectAtomRoundTrip("delete", [&] { return new COpGuitarChordChunkDel(Find(second)); });
}

// A chooser that answers as scripted and notes what it was shown.
class ScriptedChooser : public IGuchChooser {
 public:
  bool CopyChunkDataFrom(CGuitarChordChunk* chunk, IPropertiesOwner*) override {
    chord = chunk->GetChord();
    return s_accept;
  }
  void SetChord(const CGuitarChunkData& c) override { chord = c; }
  int DoModal() override {
    ++s_shown;
    if (s_answerIndex >= 0) chord = s_answerChord;
    return s_answerIndex >= 0 ? 1 : 2;
  }
  CGuitarChunkData GetChord() const override { return chord; }
  int GetDisplayMode() const override { return 2; }
  int GetSelectedIndex() const override { return s_answerIndex; }

  CGuitarChunkData chord;
  static inline bool s_accept = true;
  static inline int s_shown = 0;
  static inline int s_answerIndex = -1;
  static inline CGuitarChunkData s_answerChord;
};

TEST_F(ChordSymbols, AttachingToTheLibraryAsksOnlyAsTheModeSays) {
  // The user has no library of their own: the default one answers.
  const std::string home = std::filesystem::temp_directory_path() / ("chord-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  const char* oldHome = std::getenv("HOME");
  const std::string saved = oldHome != nullptr ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  CGuchLibrary library;
  ASSERT_GT(library.LoadDefaultLibrary(), 3);
  CGuitarChunkData known;
  library.GetAt(3, &known);

  CGuitarChordChunk* chord = Insert();
  EXPECT_EQ(chord->GCLAttachSymbol(&bench.m_Operator, 1), -1);  // no chooser yet
  CGuitarChordChunk::SetChooserFactory([]() -> IGuchChooser* { return new ScriptedChooser; });

  // Known fingering: found without asking, nothing changes.
  chord->SetChordDirect(known, 0);
  ScriptedChooser::s_shown = 0;
  EXPECT_EQ(chord->GCLAttachSymbol(&bench.m_Operator, 1), library.FindChord(&known));
  EXPECT_EQ(ScriptedChooser::s_shown, 0);
  // Known name, unknown fingering: the library's fingering, without asking.
  CGuitarChunkData renamed = known;
  renamed.m_strings[0] = static_cast<unsigned short>((renamed.m_strings[0] + 1) % 4);
  renamed.m_strings[1] = 9;
  if (library.FindChord(&renamed) < 0) {
    chord->SetChordDirect(renamed, 0);
    bench.Do([&](CScoreOperator& op) { EXPECT_EQ(chord->GCLAttachSymbol(&op, 1), library.FindLabel(&known, 0)); });
    EXPECT_EQ(ScriptedChooser::s_shown, 0);
    CGuitarChunkData first;
    library.GetAt(library.FindLabel(&known, 0), &first);
    EXPECT_EQ(0, memcmp(&chord->GetChord(), &first, sizeof first));
    EXPECT_EQ(chord->GetDisplayMode(), 2);
    ASSERT_TRUE(bench.m_Undo.Undo());
    EXPECT_EQ(0, memcmp(&chord->GetChord(), &renamed, sizeof renamed));
  }
  // Unknown chord: the chooser is asked; cancelled, nothing changes.
  CGuitarChunkData strange;
  strange.m_gridSize = 0x65;
  strange.m_root = 3;
  memcpy(strange.m_kind, "zz", 3);
  strange.m_strings[0] = 4;
  chord->SetChordDirect(strange, 0);
  EXPECT_EQ(chord->GCLAttachSymbol(&bench.m_Operator, 1), -1);
  EXPECT_EQ(ScriptedChooser::s_shown, 1);
  ScriptedChooser::s_answerIndex = 3;
  ScriptedChooser::s_answerChord = known;
  bench.Do([&](CScoreOperator& op) { EXPECT_EQ(chord->GCLAttachSymbol(&op, 2), 3); });
  EXPECT_EQ(ScriptedChooser::s_shown, 2);
  EXPECT_EQ(0, memcmp(&chord->GetChord(), &known, sizeof known));
  // A chooser that cannot take the chord.
  ScriptedChooser::s_accept = false;
  EXPECT_EQ(chord->GCLAttachSymbol(&bench.m_Operator, 2), -1);

  ScriptedChooser::s_accept = true;
  ScriptedChooser::s_answerIndex = -1;
  CGuitarChordChunk::SetChooserFactory(nullptr);
  if (oldHome != nullptr) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
  std::filesystem::remove_all(home);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
