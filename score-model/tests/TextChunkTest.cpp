// Free texts: the line edits of the styled text, the text's record in a
// saved score, its undoable changes and removal, pasting with the
// clipboard's style translation, and drawing in its style's colour.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpTextChangeData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The list is cleared before the given lines go in, so whatever a new CTextData starts with cannot
// add to them. An empty string stays as an empty line, which the editing and reload tests rely on.
CTextData Lines(std::initializer_list<const char*> lines, int style = 0) {
  CTextData text;
  text.GetLines().clear();
  for (const char* line : lines) text.GetLines().push_back(CString(line));
  text.SetStyle(style);
  return text;
}

// Copies by length rather than up to a terminator, so a mismatch in any byte of a line shows up
// when the tests compare whole vectors.
std::vector<std::string> Strings(const CTextData& text) {
  std::vector<std::string> out;
  for (const CString& line : text.GetLines()) out.emplace_back(line.GetString(), size_t(line.GetLength()));
  return out;
}

// Colour, text and restore calls go into one list, so comparing it checks their order as well as
// their arguments.
class TextDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long flags, int voice, unsigned long colour) override {
    calls.push_back("color " + std::to_string(flags) + " " + std::to_string(voice) + " " + std::to_string(colour));
  }
  void RestoreColor(int) override { calls.push_back("restore"); }
  void DrawTextData(int x, int pos, CTextData* text) override {
    // Records the first line alone, so the text drawn must have at least one line.
    calls.push_back("text x" + std::to_string(x) + " at " + std::to_string(pos) + " " + Strings(*text).front());
  }
  std::vector<std::string> calls;
};

class Texts : public ::testing::Test {
 protected:
  // Creation runs as a command through the operator, while the content is set afterwards without
  // one. Undo steps counted later in a test therefore belong to that test's own edits.
  CTextChunk* Text(int pos, const CTextData& data) {
    CTextChunk* text = nullptr;
    n.bench.Do([&](CScoreOperator& op) { text = CTextChunk::Create(&op, n.Measure(0), pos); });
    EXPECT_NE(text, nullptr);
    if (text != nullptr) text->SetDataDirect(data);
    return text;
  }
  CETextStyleMgr& Styles() { return n.bench.m_Score.GetTextStyles(); }

  // Declared before the bench because members are destroyed in reverse order: the score goes
  // first, while the pool its chunks took rectangles from still exists.
  CRectManager<CStaffRect> pool;
  NotationBench n;
};

TEST_F(Texts, LinesAreDividedAndJoined) {
  struct Case {
    const char* what;
    std::function<void(CTextData&)> edit;
    std::vector<std::string> expected;
  } const cases[] = {
      {"divide at the start", [](CTextData& t) { t.DivideLine(0, 1); }, {"ab", "", "cd", "ef"}},
      {"divide at the end", [](CTextData& t) { t.DivideLine(2, 1); }, {"ab", "cd", "", "ef"}},
      {"divide inside", [](CTextData& t) { t.DivideLine(1, 0); }, {"a", "b", "cd", "ef"}},
      {"join", [](CTextData& t) { t.JoinLines(1); }, {"ab", "cdef"}},
      {"join the last line", [](CTextData& t) { t.JoinLines(2); }, {"ab", "cd", "ef"}},
      {"insert and delete", [](CTextData& t) { t.InsertCharacter(1, 2, 'x'); t.DeleteCharacter(0, 0); },
       {"b", "cd", "exf"}},
  };
  for (const Case& c : cases) {
    // A fresh text for each case keeps one edit from feeding the next.
    CTextData text = Lines({"ab", "cd", "ef"});
    c.edit(text);
    EXPECT_EQ(Strings(text), c.expected) << c.what;
  }
  // Emptiness depends on the characters, not on the number of lines: two blank lines are empty,
  // but a blank line followed by "x" is not.
  EXPECT_TRUE(Lines({"", ""}).IsEmpty());
  EXPECT_FALSE(Lines({"", "x"}).IsEmpty());
}

TEST_F(Texts, ATextReloadsByteForByteAndSeedsTheStreamFuzzer) {
  // The trailing empty line and the pitch are there to be lost if the record drops either. This
  // text stands at position 0, ahead of the one at 9000, so it is the one GetFirstChunk returns
  // below.
  Text(0, Lines({"Allegro", "ma non troppo", ""}, 3))->SetPitchExDirect(0x8802000);
  // Two of the characters take two bytes each in UTF-8, so the byte comparison also covers text
  // outside ASCII.
  Text(9000, Lines({"\xC3\xA9t\xC3\xA9"}, 1));
  EditTestDocument doc;
  CScore loaded;
  doc.m_pScore = &loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  auto* back = static_cast<CTextChunk*>(measure->GetFirstChunk(CTextChunk::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Strings(back->GetData()), (std::vector<std::string>{"Allegro", "ma non troppo", ""}));
  EXPECT_EQ(back->GetData().GetStyle(), 3);
  EXPECT_EQ(back->GetPitchEx(), 0x8802000);
  // A text just loaded has no measured width yet and reports -1.
  EXPECT_EQ(back->GetWidth(), -1);
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  // The seed is saved from the reloaded score, so the fuzzer starts from bytes that the loader has
  // already accepted. Binary mode keeps the platform from translating line ends.
  const std::vector<char> seed = ScoreFileBytes(copy.score);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-texts.qvf", std::ios::binary)
      .write(seed.data(), static_cast<std::streamsize>(seed.size()));
}

TEST_F(Texts, ChangesAndRemovalAreUndoable) {
  CTextChunk* text = Text(4000, Lines({"rit.", "poco"}, 2));
  const CTextData before = text->GetData();
  n.bench.ExpectAtomRoundTrip("content", [&] { return new COpTextChangeData(text, Lines({"a tempo"}, 1)); });
  n.bench.ExpectRoundTrip("set data", [&](CScoreOperator& op) { text->SetData(&op, Lines({"dolce"})); });
  // Each round trip ends redone: two undos give the first content back.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(text->GetData(), before);
  // A deleted style falls back to style 0 in one step.
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  // The text has style 2, so removing style 1 does not concern it and must leave the undo stack as
  // long as before.
  text->RemoveTextStyle(&n.bench.m_Operator, 1);
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions);
  text->RemoveTextStyle(&n.bench.m_Operator, 2);
  EXPECT_EQ(text->GetData().GetStyle(), 0);
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions + 1);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(text->GetData().GetStyle(), 2);

  // The ID is kept because the text is looked up again by it after the removal is undone, instead
  // of being reached through the old pointer.
  const unsigned int id = text->GetID();
  n.bench.ExpectRoundTrip("removal", [&](CScoreOperator& op) { EXPECT_TRUE(text->Remove(&op)); });
  EXPECT_EQ(n.Measure(0)->FindChunkByID(id), nullptr);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = dynamic_cast<CTextChunk*>(n.Measure(0)->FindChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetData(), before);
}

TEST_F(Texts, APasteTranslatesTheStyleOrKeepsTheLines) {
  // The second case keeps source style 2, which is possible only if the score has at least the
  // styles 0 to 2.
  ASSERT_GE(Styles().GetSize(), 3);
  CTextChunk* text = Text(2000, Lines({"cantabile", "sempre"}, 2));
  text->SetPitchExDirect(0x8803000);
  struct Case {
    const char* what;
    std::multimap<int, int> translation;
    int sourceStyle;
    int style;
  } const cases[] = {
      {"translated", {{2, 1}}, 2, 1},
      {"no entry: the source style", {{4, 1}}, 2, 2},
      {"no entry, a style the target lacks", {}, 99, 0},
  };
  // Source style 2 with the entry 2 to 1 gives 1. With an entry for 4 alone it finds no match and
  // stays 2. Style 99 has neither an entry nor a place in the target's list, so it ends as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text->SetDataDirect(Lines({"cantabile", "sempre"}, c.sourceStyle));
    // Modifiable copies, since the clipboard takes plain pointers to both maps; they have to live
    // until the paste is done.
    std::multimap<int, int> translation = c.translation, used;
    ClipboardData clip;
    clip.m_pTextStylesMerged = &translation;
    clip.m_pTextStylesUsed = &used;
    CPasteAssociationsMap map;
    // The last argument shifts the position, so 2000 becomes 2100 in the target measure. Copies
    // from earlier cases remain there, which is why the new one is found through its own map.
    n.bench.Do([&](CScoreOperator& op) { text->PasteCopyOfSelf(n.Measure(1), &op, &map, &clip, 100); });
    auto* copy = dynamic_cast<CTextChunk*>(map.find(text->GetID()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMeasure(), n.Measure(1));
    EXPECT_EQ(copy->GetLogicalPos(), 2100);
    EXPECT_EQ(copy->GetPitchEx(), 0x8803000);
    EXPECT_EQ(Strings(copy->GetData()), (std::vector<std::string>{"cantabile", "sempre"}));
    EXPECT_EQ(copy->GetData().GetStyle(), c.style);
    // The used styles are recorded under the number the copy ended with, not the source's number.
    EXPECT_EQ(used, (std::multimap<int, int>{{c.style, 1}}));
  }
}

TEST_F(Texts, DrawingInTheStyleColourAndTheRectangle) {
  ASSERT_GE(Styles().GetSize(), 2);
  Styles()[0].crColor = 0x0000FF;
  Styles()[1].crColor = 0x00FF00;
  CTextChunk* text = Text(0, Lines({"espr."}, 1));
  // Nothing has measured the text here, so the size is given by hand.
  text->SetSizeDirect(1200, 400);
  std::list<int> rects;
  text->CalculateChunkRectangles(&pool, 50, 200, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* rect = pool.GetAt(rects.front());
  const int x = n.Measure(0)->LogicalToScreen(0) + 50;
  // The width is added unchanged, but the height is converted to pitch units: 400 * 512 / 200 =
  // 1024. The rectangle extends from the text's pitch towards smaller values.
  EXPECT_EQ(rect->GetRect(), CRect(x, TEXT_DEFAULT_PITCHEX - 400 * 512 / 200, x + 1200, TEXT_DEFAULT_PITCHEX));
  TextDC dc;
  text->Draw(&dc, rect, 8, false);
  const std::string at = " at " + std::to_string(TEXT_DEFAULT_PITCHEX) + " espr.";
  // Draw adds 64 to the flags it is given, so 8 arrives as 72. The colour 0x00FF00 is printed as
  // 65280.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 72 -1 65280", "text x" + std::to_string(x) + at, "restore"}));
  // A style beyond the score's list draws in style 0's colour.
  text->SetDataDirect(Lines({"espr."}, 40));
  dc.calls.clear();
  text->Draw(&dc, rect, 0, false);
  EXPECT_EQ(dc.calls.front(), "color 64 -1 255");
  // Nothing while the editor shows the text.
  text->SetEditing(true);
  dc.calls.clear();
  text->Draw(&dc, rect, 0, false);
  EXPECT_TRUE(dc.calls.empty());
}

}  // namespace

TEST_F(Texts, MeasuringTheScoreSizesItsTextsAndLyricSyllables) {
  CTextChunk* text = Text(0, Lines({"cantabile", "e dolce"}));
  CVerticalEventChunk* a = n.AddEvent(0, 8000);
  CVerticalEventChunk* b = n.AddEvent(0, 16000);
  a->SetLyricLineDirect(CLyricSyllabe(CString("Glo"), '-', 0), 0);
  a->SetLyricLineDirect(CLyricSyllabe(CString("_"), '_', 1), 1);
  // Longer than "Glo" on the same verse, so its measured width must be greater.
  b->SetLyricLineDirect(CLyricSyllabe(CString("Gloriosa"), ' ', 0), 0);
  DrawingCanvas canvas(16, 16);
  n.bench.m_Score.RecalculateTextsSizes(&canvas.dc());
  EXPECT_GT(text->GetWidth(), 0);
  EXPECT_GT(text->GetHeight(), 0);
  EXPECT_GT(a->GetLyricWidth(0), 0);
  EXPECT_GT(b->GetLyricWidth(0), a->GetLyricWidth(0));
  // The extender is drawn as a line and keeps no width of its own.
  EXPECT_EQ(a->GetLyricWidth(1), 0);
  // The extender's verse still counts as a lyric line although its width is 0.
  EXPECT_EQ(n.Measure(0)->GetNumLyricLines(), 2);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
