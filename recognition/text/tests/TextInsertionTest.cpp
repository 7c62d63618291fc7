// Recognised lines written into a page score through the score creator:
// chord symbols, musical words, lyrics and plain text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/text/CQZOcr.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

class Document : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
};

class Host : public IRecognitionHost {
 public:
  int MessageBoxInMainThread(const CString&, const CString&) override { return 1; }
  bool GetHiddenPropertyValue_bool(int id) override {
    return (id == 516 && m_bLyricsUnderLastStaff) || (id == 535 && m_bNoChords) || (id == 534 && m_bNoLyrics);
  }
  bool GetPropertyValue_bool(int id) override { return id == 532 && m_bChordDisplay; }
  bool m_bLyricsUnderLastStaff = false;
  bool m_bNoChords = false;
  bool m_bNoLyrics = false;
  bool m_bChordDisplay = false;
};

// One system of two staves, lines 20 pixels apart: the upper from y 400 to
// 480, the lower from 600 to 680, both from x 200 to 2200.
struct Page {
  Document doc;
  CScore score;
  Host host;
  CLocScoreCreator creator{&score, nullptr};
  varnok::Varnok library;
  CQZOcr ocr{library, &creator};
  PageDescr page;

  Page() {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator.m_pHost = &host;
    std::memset(&page, 0, sizeof page);
    page.staveCount = 2;
    for (int s = 0; s < 2; ++s) {
      StaveDescr& r = page.stave[s];
      r.w[StaveDescr::kSpacing] = 20;
      r.w[StaveDescr::kCutCount] = 2;
      r.w[StaveDescr::kConnection] |= s == 0 ? 4 : 8;
      r.w[StaveDescr::kSystem] |= s == 0 ? 4 : 8;
      for (int c = 0; c < 2; ++c) {
        r.cut[c].x = c == 0 ? 200 : 2200;
        r.cut[c].lineCount = 5;
        for (int k = 0; k < 5; ++k) r.cut[c].y[k] = 400 + 200 * s + 20 * k;
      }
    }
    creator.BeginPart();
    CPageInfo info;
    info.SetDimensionsInPixels(2400, 3300, 300);
    creator.BeginPage("page.tif", 1, info, 300);
    creator.CreatePageStructure(&page);
  }

  // Three quarter rests on the first staff at x 500, 700 and 900, their
  // events in that order (empty when a rest cannot be made).
  std::vector<CVerticalEventChunk*> ThreeRests() {
    creator.SetStaveWithNumber(0, 0);
    std::vector<CVerticalEventChunk*> events;
    for (int x : {500, 700, 900}) {
      CRestChunk* rest = creator.InsertRestWithVEToCurrentStaff(0, x, QVF_DURATION(4), 0, CRect(x - 10, 420, x + 10, 460));
      if (rest == nullptr) return {};
      events.push_back(rest->GetVerticalEvent());
    }
    return events;
  }

  // Chunks of a type over every measure of the page.
  std::vector<CMeasureChunk*> Chunks(unsigned long type) const {
    std::vector<CMeasureChunk*> out;
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CSystem* bar = grid->GetSystemRef(b);
      for (int k = 0; k < bar->GetNumOfMeasures(); ++k)
        for (CMeasureChunk* c = bar->GetMeasureRef(k)->GetFirstChunk(type); c != nullptr;
             c = bar->GetMeasureRef(k)->GetNextChunk(c, type))
          out.push_back(c);
    }
    return out;
  }
};

struct Word {
  const char* text;
  int left, right;
};

// A line of words 20 pixels high whose tops lie at top.
CLineResults Line(const std::vector<Word>& words, int top) {
  CLineResults line;
  for (const Word& w : words) {
    COCRInfo c;
    c.Recognized = w.text;
    c.Rect = CRect(w.left, top, w.right, top + 20);
    c.Group = 1;
    line.words.push_back(c);
  }
  return line;
}

TEST(TextInsertion, ChordLinesAboveTheFirstStaffOfASystem) {
  const std::vector<Word> chords = {{"C", 300, 320}, {"G7", 600, 640}, {"Am", 900, 940}, {"F", 1200, 1220}};
  struct Case {
    const char* name;
    std::vector<Word> words;
    int y;
    size_t inserted;
  } cases[] = {
      {"four chords above the first staff", chords, 370, 4},
      {"the same above the second staff", chords, 570, 0},
      {"two chords of five words", {{"C", 300, 320}, {"and", 400, 460}, {"G", 600, 620}, {"then", 700, 780},
                                    {"more", 900, 980}}, 370, 0},
  };
  for (Case& c : cases) {
    Page p;
    CLineResults line = Line(c.words, c.y - 20);
    p.ocr.InsertGuitarLine(line, c.y, nullptr);
    EXPECT_EQ(c.inserted, p.Chunks(CGuitarChordChunk::kType).size()) << c.name;
    size_t marked = 0;
    for (const COCRInfo& w : line.words) marked += w.bInserted;
    EXPECT_EQ(c.inserted, marked) << c.name;
  }
}

TEST(TextInsertion, MusicalWordsByTheLongestPhraseFirst) {
  Page p;
  CLineResults line = Line({{"D.S.", 1000, 1060}, {"al", 1080, 1110}, {"Coda", 1130, 1200}}, 500);
  EXPECT_TRUE(p.ocr.InsertSpecialStringsLine(line, 520, nullptr));
  // One jump of repeat type 2 on a barline of the page.
  int jumps = 0;
  CSystemManager* grid = p.score.GetPart(0)->GetSystemManager();
  for (int b = 0; b < grid->GetNumOfSystems(); ++b)
    for (bool begin : {true, false}) {
      CBarlineChunk* barline = grid->GetSystemRef(b)->GetBarline(begin);
      jumps += barline != nullptr && barline->HasJumpSymbol(2);
    }
  EXPECT_EQ(1, jumps);
  for (const COCRInfo& w : line.words) EXPECT_TRUE(w.bInserted);

  CLineResults mixed = Line({{"Allegro", 300, 400}, {"con", 420, 470}, {"brio", 490, 560}}, 320);
  EXPECT_FALSE(p.ocr.InsertSpecialStringsLine(mixed, 340, nullptr));
  EXPECT_TRUE(mixed.words.front().bInserted);
  EXPECT_FALSE(mixed.words.back().bInserted);
}

TEST(TextInsertion, LyricsGoToTheEventsOfTheStaffAbove) {
  Page p;
  const std::vector<CVerticalEventChunk*> events = p.ThreeRests();
  ASSERT_EQ(3u, events.size());
  CLineResults line = Line({{"glo", 485, 515}, {"-", 590, 600}, {"ry", 690, 710}, {"be", 880, 900}, {"to", 905, 925}},
                           500);
  EXPECT_TRUE(p.ocr.InsertLyricLine(line, 520, 40, nullptr));
  EXPECT_STREQ("glo", events[0]->GetLyric(0).GetText());
  EXPECT_EQ('-', events[0]->GetLyric(0).GetSeparator());
  EXPECT_STREQ("ry", events[1]->GetLyric(0).GetText());
  EXPECT_EQ(' ', events[1]->GetLyric(0).GetSeparator());
  // A second word on the same event joins the first with its joiner.
  EXPECT_STREQ("be to", events[2]->GetLyric(0).GetText());

  // Seven more verses fit; a ninth line is no lyric line.
  for (int v = 1; v < 8; ++v) {
    CLineResults more = Line({{"la", 490, 510}}, 500 + 20 * v);
    EXPECT_TRUE(p.ocr.InsertLyricLine(more, 520 + 20 * v, 40, nullptr)) << v;
  }
  CLineResults ninth = Line({{"la", 490, 510}}, 660);
  EXPECT_FALSE(p.ocr.InsertLyricLine(ninth, 680, 40, nullptr));

  // Under the last staff of a system only with setting 516, and never
  // more than three staff heights below it.
  struct Case {
    bool underLast;
    int y;
    bool lyrics;
  } cases[] = {{false, 720, false}, {true, 720, true}, {true, 680 + 3 * 80, true}, {true, 680 + 3 * 80 + 1, false}};
  for (const Case& c : cases) {
    Page q;
    q.host.m_bLyricsUnderLastStaff = c.underLast;
    CLineResults under = Line({{"la", 490, 510}}, c.y - 20);
    EXPECT_EQ(c.lyrics, q.ocr.InsertLyricLine(under, c.y, 40, nullptr)) << c.underLast << " " << c.y;
  }
}

// A syllable read with its extender line ("green_") stands on the note
// under its letters, and the extender on the note after it: the line's
// length does not pull the syllable onto the held note.
TEST(TextInsertion, ASyllableReadWithItsExtenderStandsOnItsOwnNote) {
  Page p;
  const std::vector<CVerticalEventChunk*> events = p.ThreeRests();
  ASSERT_EQ(3u, events.size());
  // The letters from 480 to 580, the line on to 720.
  CLineResults line = Line({{"green_", 480, 720}, {"sea", 880, 920}}, 500);
  ASSERT_TRUE(p.ocr.InsertLyricLine(line, 520, 40, nullptr));
  EXPECT_STREQ("green", events[0]->GetLyric(0).GetText());
  EXPECT_EQ('_', events[0]->GetLyric(0).GetSeparator());
  EXPECT_STREQ("_", events[1]->GetLyric(0).GetText());
  EXPECT_STREQ("sea", events[2]->GetLyric(0).GetText());

  // A line held across more notes is wider than the letters' share of the
  // word: where the engine saw the letters end (here at 540, the line on
  // to 840), the anchor ends there.
  Page q;
  const std::vector<CVerticalEventChunk*> held = q.ThreeRests();
  ASSERT_EQ(3u, held.size());
  CLineResults long_line = Line({{"old_", 480, 840}, {"stone", 880, 940}}, 500);
  long_line.words.front().LettersRight = 540;
  ASSERT_TRUE(q.ocr.InsertLyricLine(long_line, 520, 40, nullptr));
  EXPECT_STREQ("old", held[0]->GetLyric(0).GetText());
  EXPECT_EQ('_', held[0]->GetLyric(0).GetSeparator());
  EXPECT_STREQ("_", held[1]->GetLyric(0).GetText());
  EXPECT_STREQ("stone", held[2]->GetLyric(0).GetText());
}

// The staff's first lyric line sets the lyric base of its line: the first
// measure of the system, even when the line's syllables begin in a later
// bar, gets the staff position of the line's y; later verses leave it.
TEST(TextInsertion, TheFirstLyricLineSetsTheLyricBaseOfItsSystem) {
  Page p;
  p.creator.SetStaveWithNumber(0, 0);
  // Barline x counts from the line's left end (page x 200): a bar line at page x 600.
  ASSERT_NE(nullptr, p.creator.InsertBarlineToCurrentSystem(0, 400, -1));
  std::vector<CVerticalEventChunk*> events;
  for (int x : {700, 900}) {
    CRestChunk* rest = p.creator.InsertRestWithVEToCurrentStaff(0, x, QVF_DURATION(4), 0, CRect(x - 10, 420, x + 10, 460));
    ASSERT_NE(nullptr, rest);
    events.push_back(rest->GetVerticalEvent());
  }
  CSystemManager* grid = p.score.GetPart(0)->GetSystemManager();
  ASSERT_GE(grid->GetNumOfSystems(), 2);
  CMeasure* firstBar = grid->GetSystemRef(0)->GetMeasureRef(0);
  CMeasure* sung = events[0]->GetMeasure();
  ASSERT_NE(firstBar, sung) << "the syllables lie in the second bar";
  const int before = sung->GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET);
  CLineResults line = Line({{"la", 690, 710}, {"lo", 890, 910}}, 500);
  ASSERT_TRUE(p.ocr.InsertLyricLine(line, 520, 40, nullptr));
  // 40 pixels under the bottom line of a staff 20 pixels a line: four
  // steps under it.
  const int base = 0x08000000 | ((0x8000 - 4) << 8);
  EXPECT_EQ(base, firstBar->GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET));
  EXPECT_EQ(before, sung->GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET));
  CLineResults second = Line({{"la", 690, 710}}, 530);
  ASSERT_TRUE(p.ocr.InsertLyricLine(second, 550, 40, nullptr));
  EXPECT_EQ(base, firstBar->GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET));
}

std::vector<std::string> Texts(const Page& p) {
  std::vector<std::string> texts;
  for (CMeasureChunk* chunk : p.Chunks(CTextChunk::kType))
    texts.emplace_back(static_cast<CTextChunk*>(chunk)->GetData().GetLine(0).GetString());
  return texts;
}

// A line the engine reads on the page under the first staff, with a rest
// under each of its words: the words are the staff's lyrics, or with setting
// 534 one plain text.
TEST(TextInsertion, ARecognisedLineUnderAStaffIsLyricsUnlessLyricsAreOff) {
  std::string error;
  const std::string tables = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  ASSERT_TRUE(CSVMClassifier::LoadTable((tables + CSVMClassifier::kFileName).c_str(),
                                        (tables + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  // "Words by Mary Brown", rows 500 to 600 of the engine's rendered lines
  // (ink as set bits), drawn from x 400 and y 460 on a page of paper.
  std::ifstream in(std::string(ORKENNA_SOURCE_DIR) + "/recognition/ocr/tests/data/text-lines.pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  ASSERT_EQ("P4", magic);
  const std::vector<unsigned char> bits{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(h, 600);
  CImage image(2400, 3300);
  image.Erase(1);
  const int row = (w + 7) / 8;
  for (int y = 500; y < 600; ++y)
    for (int x = 0; x < w; ++x)
      if ((bits[y * row + x / 8] >> (7 - x % 8)) & 1) image.SetAtXY(400 + x, y - 40, 0);

  for (bool noLyrics : {false, true}) {
    Page p;
    p.host.m_bNoLyrics = noLyrics;
    RECOGNIZED_PAGE_INFO info;
    info.pageImage = image.GetImage();
    p.ocr.Recognize(&info, &p.page, nullptr);
    ASSERT_EQ(1u, p.ocr.GetLinesResults().size());
    const CLineResults& line = p.ocr.GetLinesResults().front();
    ASSERT_STREQ("Words by Mary Brown ", line.getLineText());
    p.creator.SetStaveWithNumber(0, 0);
    std::vector<CVerticalEventChunk*> events;
    for (const COCRInfo& word : line.words) {
      const int x = word.Rect.CenterPoint().x;
      CRestChunk* rest =
          p.creator.InsertRestWithVEToCurrentStaff(0, x, QVF_DURATION(4), 0, CRect(x - 10, 420, x + 10, 460));
      ASSERT_NE(nullptr, rest);
      events.push_back(rest->GetVerticalEvent());
    }
    p.ocr.InsertToQVF(nullptr);
    std::vector<std::string> lyrics;
    for (CVerticalEventChunk* e : events) lyrics.emplace_back(e->GetLyric(0).GetText());
    if (noLyrics) {
      EXPECT_EQ(std::vector<std::string>(4, ""), lyrics);
      EXPECT_EQ(std::vector<std::string>{"Words by Mary Brown"}, Texts(p));
    } else {
      EXPECT_EQ((std::vector<std::string>{"Words", "by", "Mary", "Brown"}), lyrics);
      EXPECT_TRUE(Texts(p).empty());
    }
  }
  CSVMClassifier::InstallTable(nullptr);
}

TEST(TextInsertion, PlainTextPhrases) {
  struct Case {
    const char* name;
    std::vector<Word> words;
    std::vector<std::string> texts;
  } cases[] = {
      {"near words make one phrase", {{"Words", 300, 400}, {"by", 420, 450}, {"Mary", 470, 550}}, {"Words by Mary"}},
      {"a letter and a dot before a wide gap", {{"A.", 300, 330}, {"Brown", 900, 1000}}, {"A.", "Brown"}},
      {"a letter and a dot at the end", {{"Brown", 300, 400}, {"A.", 900, 930}}, {"Brown"}},
      {"a letter and a digit at the end", {{"Brown", 300, 400}, {"A2", 900, 930}}, {"Brown", "A2"}},
      {"one character alone", {{"x", 300, 320}}, {}},
  };
  for (Case& c : cases) {
    Page p;
    CLineResults line = Line(c.words, 300);
    p.ocr.InsertTextPhrases(line, 320, 40, false, nullptr);
    std::vector<std::string> texts;
    for (CMeasureChunk* chunk : p.Chunks(CTextChunk::kType))
      texts.emplace_back(static_cast<CTextChunk*>(chunk)->GetData().GetLine(0).GetString());
    std::sort(texts.begin(), texts.end());
    std::sort(c.texts.begin(), c.texts.end());
    EXPECT_EQ(c.texts, texts) << c.name;
  }
}

// The page model of the same page, where the symbol stages record what
// they recognised: the text steps ask it before they insert.
struct RecognisedSymbols {
  CRecogRoutines rr;
  PageDescr descr{};
  PageDescr* descrPtr = &descr;
  CStaffCuts cuts{descrPtr};
  CLocPage page{&rr.m_rle, &cuts, &rr};
};


// The library's variant of a line's insertion: every word a text of its
// own, in the score's encoding.
TEST(TextInsertion, TheLibraryVariantInsertsEveryWordAsAText) {
  Page p;
  RecognisedSymbols symbols;
  CLineResults line = Line({{"Allegro", 300, 400}, {"ma", 420, 450}, {"M\x9F" "nch", 470, 550}}, 300);
  p.ocr.InsertTextLine_varnok(line, symbols.page);
  std::vector<std::string> texts = Texts(p);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ((std::vector<std::string>{"Allegro", "M\xC3\xBCnch", "ma"}), texts);
}

// Musical words and lyric words that lie on a dynamic mark, an octave line
// or a chord diagram the page recognised as symbols are not inserted again;
// without the symbol they are.
TEST(TextInsertion, SymbolsThePageRecognisedKeepTheirWords) {
  const CRect mark(500, 490, 520, 510);
  for (bool recognised : {false, true}) {
    SCOPED_TRACE(recognised ? "with the symbols" : "without them");
    {
      Page p;
      RecognisedSymbols symbols;
      if (recognised) symbols.page.m_dynP.Add(0, CRect(495, 488, 525, 512));
      EXPECT_TRUE(p.ocr.TryToInsertSpecialString("p", mark, &symbols.page));
      EXPECT_EQ(recognised ? 0u : 1u, p.Chunks(CDynaSymbolChunk::kType).size()) << "p";
    }
    {
      // The text reader reads an fp's two letters as words of their own:
      // each lies on the recognised fp mark and is that mark.
      Page p;
      RecognisedSymbols symbols;
      if (recognised) symbols.page.m_dynFP.Add(0, CRect(495, 486, 545, 512));
      EXPECT_TRUE(p.ocr.TryToInsertSpecialString("f", CRect(495, 486, 515, 512), &symbols.page));
      EXPECT_TRUE(p.ocr.TryToInsertSpecialString("p", CRect(518, 492, 545, 512), &symbols.page));
      EXPECT_EQ(recognised ? 0u : 2u, p.Chunks(CDynaSymbolChunk::kType).size()) << "f and p on an fp";
    }
    {
      Page p;
      RecognisedSymbols symbols;
      CLocAll8 line;
      line.rect = CRect(480, 350, 900, 360);
      if (recognised) symbols.page.GetOttava().GetLines().push_back(line);
      EXPECT_TRUE(p.ocr.TryToInsertSpecialString("8va", CRect(500, 340, 560, 365), &symbols.page));
      EXPECT_EQ(recognised ? 0u : 1u, p.Chunks(MakeTypeCode("al8[")).size()) << "8va";
    }
    {
      // A text word the reader made of a recognised pp mark's ink is that
      // mark; a word beside it and a long word over only a corner of it
      // stay texts.
      Page p;
      RecognisedSymbols symbols;
      if (recognised) symbols.page.m_dynPP.Add(0, CRect(827, 298, 898, 322));
      CLineResults line =
          Line({{"Words", 300, 420}, {"_i?1?", 827, 899}, {"Maryland", 880, 1200}}, 300);
      p.ocr.InsertTextPhrases(line, 320, 40, false, &symbols.page);
      std::vector<std::string> texts = Texts(p);
      std::sort(texts.begin(), texts.end());
      EXPECT_EQ(recognised ? (std::vector<std::string>{"Maryland", "Words"})
                           : (std::vector<std::string>{"Words", "_i?1? Maryland"}),
                texts)
          << "a text on a pp";
    }
    {
      // A lyric word "f" that is the recognised f mark is no syllable.
      Page p;
      RecognisedSymbols symbols;
      if (recognised) symbols.page.m_dynF.Add(0, CRect(688, 500, 712, 522));
      const std::vector<CVerticalEventChunk*> events = p.ThreeRests();
      ASSERT_EQ(3u, events.size());
      CLineResults line = Line({{"la", 490, 510}, {"f", 690, 710}, {"lo", 890, 910}}, 500);
      EXPECT_TRUE(p.ocr.InsertLyricLine(line, 520, 40, &symbols.page));
      EXPECT_STREQ("la", events[0]->GetLyric(0).GetText());
      EXPECT_STREQ(recognised ? "" : "f", events[1]->GetLyric(0).GetText());
      EXPECT_STREQ("lo", events[2]->GetLyric(0).GetText());
    }
    {
      // A chord name over a recognised chord diagram labels it.
      Page p;
      RecognisedSymbols symbols;
      CRect diagram(880, 380, 960, 460);
      CGuitarChunkData chord;
      if (recognised) symbols.page.m_mgrGuitarChord.Add(0, diagram, chord);
      CLineResults line = Line({{"C", 300, 320}, {"G7", 600, 640}, {"Am", 900, 940}, {"F", 1200, 1220}}, 350);
      p.ocr.InsertGuitarLine(line, 370, &symbols.page);
      EXPECT_EQ(recognised ? 3u : 4u, p.Chunks(CGuitarChordChunk::kType).size()) << "chords";
      EXPECT_EQ(!recognised, std::next(line.words.begin(), 2)->bInserted);
    }
  }
}

// The chord symbols' display mode follows the preference; with setting 535
// a word at a recognised chord diagram is plain text like any other.
TEST(TextInsertion, ChordSettings) {
  for (bool display : {false, true}) {
    Page p;
    p.host.m_bChordDisplay = display;
    CLineResults line = Line({{"C", 300, 320}, {"G7", 600, 640}}, 350);
    p.ocr.InsertGuitarLine(line, 370, nullptr);
    const std::vector<CMeasureChunk*> chords = p.Chunks(CGuitarChordChunk::kType);
    ASSERT_EQ(2u, chords.size());
    for (CMeasureChunk* c : chords) EXPECT_EQ(display ? 3 : 0, static_cast<CGuitarChordChunk*>(c)->GetDisplayMode());
  }
  for (bool noChords : {false, true}) {
    Page p;
    p.host.m_bNoChords = noChords;
    RecognisedSymbols symbols;
    CRect frame(410, 290, 520, 380);
    symbols.page.AddGuitar(0, frame);
    CLineResults line = Line({{"Words", 300, 400}, {"Amen", 420, 500}}, 300);
    p.ocr.InsertTextPhrases(line, 320, 40, false, &symbols.page);
    std::vector<std::string> want = {"Words"};
    if (noChords) want = {"Words Amen"};
    std::vector<std::string> texts = Texts(p);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(want, texts) << noChords;
  }
}

// A text takes the page score's recognition style of its size in points
// (pixels at the page's 300 dpi) and slant; texts of one size and slant
// share it, and a text of no measured size keeps the first style.
TEST(TextInsertion, TextsTakeARecognitionStyleOfTheirSizeAndSlant) {
  Page p;
  struct Insert {
    const char* text;
    int size;
    bool italic;
  } inserts[] = {{"Andante", 40, false}, {"Moderato", 40, false}, {"dolce", 40, true}, {"Title", 100, false},
                 {"Unsized", 0, false}};
  std::vector<int> styles;
  p.creator.SetStaveWithNumber(0, 0);
  for (const Insert& i : inserts) {
    CTextChunk* chunk = p.creator.InsertTextToCurrentStaff(0, CRect(500, 300, 600, 320), CString(i.text), i.size,
                                                           i.italic);
    ASSERT_NE(nullptr, chunk) << i.text;
    styles.push_back(chunk->GetData().GetStyle());
  }
  CETextStyleMgr& table = p.score.GetTextStyles();
  EXPECT_GE(styles[0], int(CETextStyleMgr::kBuiltInStyles));
  EXPECT_EQ(styles[0], styles[1]);
  EXPECT_NE(styles[0], styles[2]);
  EXPECT_NE(styles[0], styles[3]);
  EXPECT_EQ(0, styles[4]);
  // 40 pixels are 9 points, 100 pixels 24.
  EXPECT_EQ(-9, table[styles[0]].lf.lfHeight);
  EXPECT_EQ(0, table[styles[0]].lf.lfItalic);
  EXPECT_EQ(-9, table[styles[2]].lf.lfHeight);
  EXPECT_NE(0, table[styles[2]].lf.lfItalic);
  EXPECT_EQ(-24, table[styles[3]].lf.lfHeight);
}

}  // namespace
