// The fret numbers of tablature staves: the search in bands along each
// line of four- and six-line staves, two-digit numbers, vertical events and
// the insertion as tablature stems and notes. The numbers are read by a
// reader of the test that knows what it drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocTABRecognizer.h"
#include "recognition/localizers/ITabNumberReader.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/symbols/tests/DrawnPage.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

namespace {

using Number = CLocTABRecognizer::CRecognizedNumber;

// Reads the value of the drawn glyph whose centre lies in the rectangle.
struct GlyphReader : ITabNumberReader {
  struct Glyph {
    CRect box;
    int value;
  };
  std::vector<Glyph> glyphs;
  int ReadTABNumber(const RECOGNIZED_PAGE_INFO*, const CRect& r) const override {
    for (const Glyph& g : glyphs) {
      const CPoint c = g.box.CenterPoint();
      if (c.x >= r.left && c.x < r.right && c.y >= r.top && c.y < r.bottom) return g.value;
    }
    return -1;
  }
};

// A page of staves (lines d apart, two pixels thick) with one measure
// between barlines at x 100 and 600.
struct TabPage {
  static constexpr int kWidth = 700, kHeight = 900, d = 20;
  InkPage image{kWidth, kHeight};
  CRecogRoutines rr;
  std::unique_ptr<PageDescr> descr = std::make_unique<PageDescr>();
  PageDescr* descrPtr = descr.get();
  CStaffCuts cuts{descrPtr};
  CLocPage page{&rr.m_rle, &cuts, &rr};
  BarlineRow bars[kMaxStaves] = {};
  GlyphReader reader;

  // One stave for each (top, line count).
  explicit TabPage(std::initializer_list<std::pair<int, int>> staves) {
    *descr = PageDescr{};
    int s = 0;
    for (auto [top, lines] : staves) {
      StaveDescr& st = descr->stave[s];
      st.w[StaveDescr::kSpacing] = d;
      st.w[StaveDescr::kLeftX] = 50;
      st.w[StaveDescr::kRightX] = 650;
      st.w[StaveDescr::kCutCount] = 2;
      for (int c = 0; c < 2; ++c) {
        st.cut[c].x = c ? 650 : 50;
        st.cut[c].lineCount = lines;
        for (int k = 0; k < lines; ++k) st.cut[c].y[k] = top + k * d;
      }
      for (int k = 0; k < lines; ++k) image.Fill(50, top + k * d - 1, 650, top + k * d + 1);
      for (int x : {100, 600}) image.Fill(x - 1, top, x + 1, top + (lines - 1) * d);
      bars[s][0][0] = 2;
      bars[s][1][0] = 99, bars[s][1][2] = 101;
      bars[s][2][0] = 599, bars[s][2][2] = 601;
      ++s;
    }
    descr->staveCount = s;
    page.SetTabNumberReader(&reader);
  }
  // A ring-shaped digit d tall, centred on row y, its staff line whited out
  // behind it as engravers do.
  CRect Digit(int x, int y, int value, int width = 12) {
    const CRect box(x, y - d / 2 + 1, x + width, y + d / 2 - 1);
    image.Fill(box.left - 2, y - 1, box.right + 2, y + 1, false);
    image.Fill(box.left, box.top, box.right, box.bottom);
    image.Fill(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3, false);
    reader.glyphs.push_back({box, value});
    return box;
  }
  // A 4 d - 2 tall on row y: its stem at the right, its crossbar from the
  // line's edge down and its slant thin strokes by the line; the line
  // whited out behind it.
  CRect Four(int x, int y) {
    const CRect box(x, y - d / 2 + 1, x + 13, y + d / 2 - 1);
    image.Fill(box.left - 2, y - 1, box.right + 2, y + 1, false);
    image.Fill(x + 8, box.top, x + 11, box.bottom);
    image.Fill(x, y + 3, x + 13, y + 6);
    image.Slant(x, y + 3, x + 8, box.top, 2);
    reader.glyphs.push_back({box, 4});
    return box;
  }
  void Recognize() {
    ASSERT_TRUE(image.LoadImageOnly(rr));
    page.m_tabRecognizer.Recognize(nullptr, descr.get(), bars, nullptr);
  }
  // Only the search, each group kept unread.
  void Search() {
    ASSERT_TRUE(image.LoadImageOnly(rr));
    page.m_tabRecognizer.SetPageDescr(descr.get());
    page.m_tabRecognizer.SearchForRects(bars, nullptr);
  }
  const std::list<Number>& Numbers() const { return page.m_tabRecognizer.GetNumbers(); }
};

TEST(TabRecognizer, NumbersAreFoundOnTheLinesOfTablatureStavesOnly) {
  // A six-line, a five-line and a four-line stave, a digit on a line of
  // each.
  TabPage p({{100, 6}, {350, 5}, {600, 4}});
  const CRect onSix = p.Digit(200, 100 + 2 * TabPage::d, 3);
  p.Digit(200, 350 + 2 * TabPage::d, 4);
  const CRect onFour = p.Digit(300, 600 + 3 * TabPage::d, 5);
  const CRect topLine = p.Digit(400, 100, 7);
  p.Recognize();

  struct Expect {
    CRect box;
    int stave, line, value;
  } expected[] = {{onSix, 0, 2, 3}, {topLine, 0, 0, 7}, {onFour, 2, 3, 5}};
  ASSERT_EQ(3u, p.Numbers().size()) << "the five-line stave is not searched";
  std::vector<Number> found(p.Numbers().begin(), p.Numbers().end());
  std::sort(found.begin(), found.end(), [](const Number& a, const Number& b) {
    return a.stave != b.stave ? a.stave < b.stave : a.line > b.line;
  });
  for (size_t i = 0; i < 3; ++i) {
    const Expect& e = expected[i];
    const Number& n = found[i];
    EXPECT_EQ(e.stave, n.stave) << i;
    EXPECT_EQ(e.line, n.line) << i;
    EXPECT_EQ(e.value, n.value) << i;
    // The band's columns are the digit's; its rows are refined to the ink.
    EXPECT_EQ(e.box.left, n.rect.left) << i;
    EXPECT_EQ(e.box.right, n.rect.right) << i;
    EXPECT_NEAR(e.box.top, n.rect.top, 1) << i;
    EXPECT_NEAR(e.box.bottom, n.rect.bottom, 1) << i;
  }
  ASSERT_EQ(3u, p.page.m_tabRecognizer.GetVEs().size());
}

TEST(TabRecognizer, DigitsCloseTogetherAreOneNumberAndUnreadOnesAreDropped) {
  TabPage p({{100, 6}});
  // Two digits 2 columns apart make one group (read by the text recogniser
  // as a whole); a stray group that the reader cannot read is dropped.
  const CRect left = p.Digit(200, 140, 1, 8);
  p.Digit(210, 140, 2, 8);
  p.reader.glyphs.clear();
  p.reader.glyphs.push_back({CRect(left.left, left.top, 218, left.bottom), 12});
  p.Digit(400, 140, -1);
  p.Recognize();
  ASSERT_EQ(1u, p.Numbers().size());
  EXPECT_EQ(12, p.Numbers().front().value);
  EXPECT_EQ(left.left, p.Numbers().front().rect.left);
  EXPECT_EQ(218, p.Numbers().front().rect.right);
}

TEST(TabRecognizer, ANumberIsAllOfItsDigitsInkAndNoTallerThanALineDistance) {
  constexpr int d = TabPage::d, y = 100 + 2 * d;  // line 2 of a six-line stave
  using Expected = std::vector<std::pair<int, CRect>>;  // (line, columns) from line 0 down
  struct Case {
    const char* what;
    // Draws on the page; gives the numbers expected between x 370 and 440
    // and the columns where no number may be.
    void (*draw)(TabPage& p, Expected& expected, CRect& none);
  } cases[] = {
      {"a 4's slant and its crossbar's ends hold less band ink than the measure's mean",
       [](TabPage& p, Expected& expected, CRect&) { expected.push_back({2, p.Four(380, y)}); }},
      {"a tablature clef's letter, taller than a line distance, from line 1 down to line 2",
       [](TabPage& p, Expected&, CRect& none) {
         p.image.Fill(360, y - d - 8, 374, y + 6);
         p.image.Fill(363, y - d - 5, 371, y + 3, false);
         for (int line : {y - d, y}) p.image.Fill(360, line - 1, 374, line + 1);
         none = CRect(360, 0, 374, TabPage::kHeight);
       }},
      {"digits on lines 1 to 3, a scan's specks in every row of the gaps between them",
       [](TabPage& p, Expected& expected, CRect&) {
         for (int line : {1, 2, 3}) expected.push_back({line, p.Digit(380, y + (line - 2) * d, 3)});
         for (int k : {0, 1}) {
           const int gap = expected[size_t(k)].second.bottom;
           ASSERT_EQ(gap + 2, expected[size_t(k) + 1].second.top);
           p.image.Set(384 + k, gap);
           p.image.Set(388 - k, gap + 1);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabPage p({{100, 6}});
    // Ring digits along the line give the measure's bands their mean.
    for (int x : {150, 190, 230, 270, 310, 450, 490, 530}) p.Digit(x, y, 8);
    Expected expected;
    CRect none;
    c.draw(p, expected, none);
    p.Search();
    Expected found;
    for (const Number& n : p.Numbers()) {
      if (!none.IsRectEmpty()) { EXPECT_FALSE(n.rect.right > none.left && n.rect.left < none.right) << n.line; }
      if (n.rect.left >= 370 && n.rect.right <= 440) found.push_back({n.line, n.rect});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(expected.size(), found.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].first, found[i].first) << i;
      EXPECT_EQ(expected[i].second.left, found[i].second.left) << i;
      EXPECT_EQ(expected[i].second.right, found[i].second.right) << i;
    }
  }
}

TEST(TabRecognizer, AOneAndTheDigitRightOfItMakeATwoDigitNumber) {
  struct Case {
    const char* what;
    std::vector<Number> in;
    std::vector<int> values;
  } cases[] = {
      {"a 1 and a 2 closer than the wider digit", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(25, 0, 35, 20), 0, 1, 2}},
       {12}},
      {"a gap as wide as the wider digit", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(28, 0, 38, 20), 0, 1, 2}},
       {1, 2}},
      {"a 2 before a 1", {{CRect(10, 0, 18, 20), 0, 1, 2}, {CRect(20, 0, 28, 20), 0, 1, 1}}, {2, 1}},
      {"on different lines", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(20, 20, 28, 40), 0, 2, 2}}, {1, 2}},
      {"on different staves", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(20, 0, 28, 20), 1, 1, 2}}, {1, 2}},
      {"an unread digit between", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(20, 0, 28, 20), 0, 1, -1},
                                   {CRect(22, 0, 30, 20), 0, 1, 0}}, {10}},
      {"1 1 5: the first pair joins", {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(20, 0, 28, 20), 0, 1, 1},
                                        {CRect(30, 0, 38, 20), 0, 1, 5}}, {11, 5}},
  };
  for (const Case& c : cases) {
    CLocTABRecognizer r(nullptr, nullptr);
    r.Numbers().assign(c.in.begin(), c.in.end());
    r.ManageOCRedRects();
    std::vector<int> values;
    for (const Number& n : r.GetNumbers()) values.push_back(n.value);
    EXPECT_EQ(c.values, values) << c.what;
  }
  CLocTABRecognizer r(nullptr, nullptr);
  r.Numbers() = {{CRect(10, 0, 18, 20), 0, 1, 1}, {CRect(25, 0, 35, 20), 0, 1, 2}};
  r.ManageOCRedRects();
  EXPECT_EQ(CRect(10, 0, 35, 20), r.GetNumbers().front().rect);
}

TEST(TabRecognizer, NumbersAboveOneAnotherMakeOneEvent) {
  struct Case {
    const char* what;
    CRect second;
    int stave;
    size_t events;
  } cases[] = {
      // The first number spans 100..180: its middle three quarters 110..170.
      {"overlapping the middle", CRect(150, 40, 170, 60), 0, 1},
      {"in the last eighth only", CRect(170, 40, 190, 60), 0, 2},
      {"in the first eighth only", CRect(90, 40, 110, 60), 0, 2},
      {"just inside the first eighth's end", CRect(90, 40, 111, 60), 0, 1},
      {"on another stave", CRect(120, 40, 160, 60), 1, 2},
  };
  for (const Case& c : cases) {
    CLocTABRecognizer r(nullptr, nullptr);
    r.Numbers() = {{CRect(100, 0, 180, 20), 0, 1, 3}, {c.second, c.stave, 3, 5}};
    r.CreateVEs();
    ASSERT_EQ(c.events, r.GetVEs().size()) << c.what;
    if (c.events == 1) {
      EXPECT_EQ(2u, r.GetVEs().front().numbers.size()) << c.what;
      const CRect first(100, 0, 180, 20);
      CRect u;
      u.UnionRect(&first, &c.second);
      EXPECT_EQ(u, r.GetVEs().front().rect) << c.what;
    }
  }
}

// Six-line staves in a page score: strings count from the bottom line.
struct TabInsertion : ::testing::Test {
  TabInsertion() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400});
    for (StaveVCut& c : pd.stave[0].cut) {
      c.lineCount = 6;
      c.y[5] = c.y[4] + 20;
    }
    BeginPageScore(*creator, pd);
  }
  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
};

TEST_F(TabInsertion, EventsBecomeTablatureStemsWithNotesOnTheirStrings) {
  CLocTABRecognizer& r = page.m_tabRecognizer;
  r.Numbers() = {{CRect(1000, 390, 1012, 410), 0, 0, 3},   // top line
                 {CRect(1000, 490, 1012, 510), 0, 5, 12},  // bottom line
                 {CRect(1400, 430, 1412, 450), 0, 2, 0}};
  r.CreateVEs();
  ASSERT_EQ(2u, r.GetVEs().size());
  page.InsertToEMF(*creator, 0);

  creator->SetStaveWithNumber(0, 0);
  std::vector<std::vector<std::pair<int, int>>> events;  // (string, fret) of each event
  for (CVerticalEventChunk* event : creator->GetVesFromCurrentStaff(0)) {
    auto* stem = dynamic_cast<CTabulatureStemChunk*>(event->GetStem(0));
    ASSERT_NE(stem, nullptr);
    EXPECT_EQ(6, stem->GetParentMeasure()->GetFavouriteMeasureParam(MEASURE_NUM_LINES));
    EXPECT_EQ(QVF_HUNDRED_TWENTY_EIGHTH, stem->GetDuration()) << "the placeholder until the values are guessed";
    events.emplace_back();
    for (CTabulatureNoteChunk* note : stem->GetNotes())
      events.back().push_back({note->GetParam(NOTE_PARAM_LINE), note->GetParam(NOTE_PARAM_FRET)});
  }
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ((std::vector<P>{{{5, 3}, {0, 12}}, {{3, 0}}}), events);

  // An event over a hidden measure finds no measure to go into: it is left
  // out, and so are its notes.
  creator->GetVesFromCurrentStaff(0).front()->GetMeasure()->SetShown(false);
  r.Clear();
  r.Numbers() = {{CRect(1800, 430, 1812, 450), 0, 2, 7}};
  r.CreateVEs();
  r.InsertToQVF(creator.get(), 0);
  EXPECT_EQ(2u, creator->GetVesFromCurrentStaff(0).size());
}

}  // namespace
