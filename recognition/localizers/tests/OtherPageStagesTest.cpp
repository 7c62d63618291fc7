// The page stages besides stems and collisions: ossia staves, jump marks,
// fingerings, dynamics on words, the dynamic-mark queries and the guitar
// frames, on drawn pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IRectTextReader.h"
#include "recognition/localizers/CTuplet.h"
#include "recognition/localizers/ITupletNumberReader.h"
#include "recognition/localizers/tests/RecordPage.h"
#include "recognition/localizers/tests/SymbolPage.h"
#include "recognition/localizers/tests/TwoSystemsPage.h"
#include "services/CProgressInterface.h"

namespace {

// The ossia search over the measure x 90..420, rows 100..300, of the page's
// first stave (the only one of its system): inserted at position 0 when
// insert is set, else after the last stave; right gets the ossia's right end.
bool FindOssiaOnFirstStave(SymbolPage& p, int* right, bool insert) {
  int16_t* traces[11];
  for (int i = 0; i < 11; ++i) traces[i] = p.table[i];
  StaveDescr* current = &p.descr->stave[0];
  StaveDescr** triple[3] = {nullptr, &current, nullptr};
  return p.page.FindOssias(&triple, &traces, QZRECT{90, 100, 420, 300}, 0, right, p.descr.get(), insert);
}

}  // namespace

// Five strong rows above a stave make an ossia stave when their gaps are even
// within a fifth; it goes in above the stave with the joining flags.
TEST(OssiaStaves, FiveEvenlySpacedStrongRows) {
  struct Case {
    const char* name;
    std::vector<int> gaps;  // between the drawn lines
    int lineLength;
    bool ossia;
  };
  const Case cases[] = {
      {"gaps 10 10 11 10", {10, 10, 11, 10}, 300, true},
      {"gaps 10 10 13 10", {10, 10, 13, 10}, 300, false},
      {"only four lines", {10, 10, 10}, 300, false},
      {"lines too short for the threshold", {10, 10, 10, 10}, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolPage p(20, 300);
    int y = 150;
    std::vector<int> rows{y};
    for (int g : c.gaps) rows.push_back(y += g);
    for (int r : rows) p.Line(r, 100, 100 + c.lineLength);
    p.Load();
    int right = -1;
    const bool found = FindOssiaOnFirstStave(p, &right, true);
    EXPECT_EQ(found, c.ossia);
    if (!c.ossia) {
      EXPECT_EQ(p.descr->staveCount, 1);
      continue;
    }
    ASSERT_EQ(p.descr->staveCount, 2);
    const StaveDescr& o = p.descr->stave[0];
    EXPECT_EQ(o.w[StaveDescr::kOssia], 1);
    EXPECT_EQ(o.w[StaveDescr::kSpacing], 10);
    EXPECT_EQ(o.w[StaveDescr::kLineThickness], 2);
    EXPECT_EQ(o.w[StaveDescr::kCutCount], 2);
    EXPECT_EQ(o.cut[0].lineCount, 5);
    EXPECT_EQ(o.cut[1].y[4] - o.cut[1].y[0], rows[4] - rows[0]);
    EXPECT_EQ(o.w[StaveDescr::kConnection], 4);
    EXPECT_EQ(p.descr->stave[1].w[StaveDescr::kConnection], 8);
    EXPECT_EQ(p.descr->stave[1].w[StaveDescr::kSpacing], 20);
    EXPECT_EQ(right, o.w[StaveDescr::kRightX]);
  }
}

// On a page turned by about half a degree the ossia's lines cross three pixel
// rows over the measure, and no row holds 70 % of a line: the rows are counted
// along the stave's slope, and the ossia's cuts follow its lines.
TEST(OssiaStaves, LinesAlongTheStavesSlopeOnATurnedPage) {
  for (int drift : {0, 6, -6}) {  // of the stave over its 620 columns
    SCOPED_TRACE(drift);
    SymbolPage p(20, 300, false);
    StaveDescr& stave = p.descr->stave[0];
    for (int k = 0; k < 5; ++k) stave.cut[1].y[k] += drift;
    const double slope = drift / 620.0;
    auto rowAt = [&](int y, int x) { return y + int(std::lround(slope * (x - 10))); };
    const int rows[5] = {150, 160, 170, 180, 190};
    for (int y : rows)
      for (int x = 100; x < 400; ++x) p.image.Fill(x, rowAt(y, x) - 1, x + 1, rowAt(y, x) + 1);
    p.Load();
    int right = -1;
    ASSERT_TRUE(FindOssiaOnFirstStave(p, &right, true));
    ASSERT_EQ(p.descr->staveCount, 2);
    const StaveDescr& o = p.descr->stave[0];
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 5; ++k) EXPECT_NEAR(o.cut[c].y[k], rowAt(rows[k], o.cut[c].x), 1) << c << " " << k;
    EXPECT_EQ(right, o.w[StaveDescr::kRightX]);
  }
}

// The page description holds 36 staves: an ossia found then is refused, and
// nothing is written past the last record. Appending otherwise puts the
// ossia last, joined to the stave above.
TEST(OssiaStaves, RefusedWhenThePageHoldsAllItsStaves) {
  for (int count : {35, 36}) {
    SCOPED_TRACE(count);
    SymbolPage p(20, 300);
    for (int k = 0; k < 5; ++k) p.Line(150 + 10 * k, 100, 400);
    p.Load();
    p.descr->staveCount = count;
    int right = -1;
    const bool found = FindOssiaOnFirstStave(p, &right, false);
    EXPECT_EQ(found, count < 36);
    EXPECT_EQ(p.descr->staveCount, std::min(count + 1, 36));
    if (found) {
      EXPECT_EQ(p.descr->stave[35].w[StaveDescr::kOssia], 1);
      EXPECT_EQ(p.descr->stave[35].w[StaveDescr::kConnection], 8);
    }
  }
}

// Jump candidates above a barline: too low ones are never classified; a coda
// needs a long stroke through its centre, a segno does not; a larger mark
// already held keeps its place.
TEST(JumpMarks, CandidatesClassifiedAndChecked) {
  struct Case {
    const char* name;
    int height;     // of the drawn mark, pixels (d = 20)
    bool stroke;    // a vertical stroke through the centre
    char answer;    // what the classifier says
    int classified;
    bool kept;
    bool split = false;  // drawn as an S instead of the ring
  };
  const Case cases[] = {
      {"1.4 d high", 28, true, 'S', 0, false},
      {"segno without a stroke", 50, false, 'S', 1, true},
      {"coda without a stroke", 50, false, 'C', 1, false},
      {"coda with its stroke", 50, true, 'C', 1, true},
      {"nothing", 50, true, '0', 1, false},
      {"segno whose columns break off", 50, false, 'S', 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolPage p(20, 300);
    const int top = 200, left = 150;
    // A ring with bars thick enough that every column counts, and an
    // optional stroke down its middle.
    if (!c.split) {
      p.Ink(left, top, left + 44, top + 11);
      p.Ink(left, top + c.height - 11, left + 44, top + c.height);
      p.Ink(left, top, left + 4, top + c.height);
      p.Ink(left + 40, top, left + 44, top + c.height);
    }
    if (c.stroke) p.Ink(left + 21, top, left + 24, top + c.height);
    if (c.split) {
      // An S of three bars: each of its tall columns breaks off at a bar,
      // so every piece they give is lower than 1.5 d.
      p.Ink(left, top, left + 44, top + 3);
      p.Ink(left, top + 23, left + 44, top + 27);
      p.Ink(left, top + c.height - 3, left + 44, top + c.height);
      p.Ink(left, top, left + 4, top + 27);
      p.Ink(left + 40, top + 23, left + 44, top + c.height);
    }
    p.Load();
    PageRecordBitmap bitmap(p.image);
    int calls = 0;
    p.page.SetJumpClassifier([&](CImage*) {
      ++calls;
      return int(c.answer);
    });
    int16_t* traces[11];
    for (int i = 0; i < 11; ++i) traces[i] = p.table[i];
    int searched = -1;
    p.page.FindJumps(&p.descr->stave[0], QZRECT{int16_t(left + 20), 150, int16_t(left + 21), 300}, &traces,
                     searched, 0, bitmap.get());
    EXPECT_EQ(calls, c.classified);
    ASSERT_EQ(p.page.m_mgrJumps.GetSize(), c.kept ? 1 : 0);
    if (c.kept) {
      EXPECT_EQ(p.page.m_mgrJumps.Get(0)->kind, c.answer);
      EXPECT_EQ(p.page.m_mgrJumps.Get(0)->rect.left, left);
    }
  }
}

TEST(JumpMarks, ALargerHeldMarkStaysAndASmallerOneMakesRoom) {
  for (bool larger : {true, false}) {
    SCOPED_TRACE(larger);
    SymbolPage p(20, 300);
    p.Ink(150, 200, 194, 250);
    p.Load();
    PageRecordBitmap bitmap(p.image);
    p.page.SetJumpClassifier([](CImage*) { return int('S'); });
    CRect held = larger ? CRect(140, 190, 200, 260) : CRect(160, 210, 170, 220);
    p.page.m_mgrJumps.Add(0, held, 'C');
    int searched = -1;
    p.page.ImproveJumps(QZRECT{150, 200, 194, 250}, &p.descr->stave[0], searched, 0, bitmap.get());
    ASSERT_EQ(p.page.m_mgrJumps.GetSize(), 1);
    EXPECT_EQ(p.page.m_mgrJumps.Get(0)->kind, larger ? 'C' : 'S');
    EXPECT_EQ(searched, 194);
  }
}

// Ink the dynamics search holds as a mark (the f of a mark under the stave
// above) is never classified as a jump mark; a mark elsewhere does not stop
// the jump.
TEST(JumpMarks, InkHeldAsADynamicMarkIsNoJump) {
  for (bool atTheInk : {true, false}) {
    SCOPED_TRACE(atTheInk);
    SymbolPage p(20, 300);
    p.Ink(150, 200, 194, 250);
    p.Load();
    PageRecordBitmap bitmap(p.image);
    int calls = 0;
    p.page.SetJumpClassifier([&](CImage*) {
      ++calls;
      return int('S');
    });
    (*p.page.GetMarkManager(CLocDynamic::kF)).Add(0, atTheInk ? CRect(160, 205, 190, 245) : CRect(300, 205, 330, 245));
    int searched = -1;
    p.page.ImproveJumps(QZRECT{150, 200, 194, 250}, &p.descr->stave[0], searched, 0, bitmap.get());
    EXPECT_EQ(calls, atTheInk ? 0 : 1);
    EXPECT_EQ(p.page.m_mgrJumps.GetSize(), atTheInk ? 0 : 1);
  }
}

namespace {
struct Digits : ITupletNumberReader {
  std::vector<TDigit> digits;
  void GetPageCharacters(std::vector<TChar>& out) const override { out.clear(); }
  void GetSingleDigits(std::vector<TDigit>& out) const override { out = digits; }
  void ReadRect(const CRect&, std::vector<TChar>& out) const override { out.clear(); }
};
}  // namespace

// A digit that is the number of a tuplet read from an arc or a bracket is no
// fingering; one under a tuplet read from a beam, or under none, is.
TEST(Fingerings, DigitsThatAreNoTupletNumbers) {
  SymbolPage p(20, 300);
  p.Load();
  Digits reader;
  reader.digits = {{varnok::Rect(100, 250, 10, 14), 3}, {varnok::Rect(300, 250, 10, 14), 3},
                   {varnok::Rect(500, 250, 10, 14), 4}};
  p.page.SetTupletNumberReader(&reader);
  auto add = [&](CTuplet::RecognitionSource source, int x) {
    CTuplet t(nullptr, &p.page);
    t.SetLeftRect(CRect(x - 60, 262, x - 20, 272));
    t.SetRightRect(CRect(x + 30, 262, x + 70, 272));
    t.SetSource(source);
    t.SetStave(0);
    t.SetDirection(-1);
    t.SetNumberRect(CRect(x, 250, x + 10, 264));
    p.page.GetArches().AddTuplet(t);
  };
  add(CTuplet::kArc, 100);
  add(CTuplet::kBeam, 300);
  p.page.RecognizeFingerings();
  ASSERT_EQ(p.page.m_mgrFingering.GetSize(), 2);
  EXPECT_EQ(p.page.m_mgrFingering.Get(0)->rect.left, 300);
  EXPECT_EQ(p.page.m_mgrFingering.Get(1)->finger, 4);
  p.page.SetTupletNumberReader(nullptr);
}

// A recognised word removes the marks it covers whose letters are fewer than
// its own; fp is never asked.
TEST(DynamicsOnWords, LongerWordsRemoveTheMarksTheyCover) {
  struct Case {
    const char* word;
    int mark;  // slot of the mark's manager
    bool removed;
  };
  const Case cases[] = {
      {"molto", 0, true}, {"poco", 0, false},
      {"pi", 2, false},     {"piu", 2, true},
      {"sf", 11, false},     {"sfz", 11, true},
      {"fz", 7, true},       {"dolce", 5, false},
      // Only letters count (a letter outside ASCII as each of its bytes).
      {"_1^?", 3, false},    {"p.", 3, false},      {"più", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    SymbolPage p(20, 300);
    p.Load();
    (*p.page.GetMarkManager(c.mark)).Add(0, CRect(100, 400, 140, 420));
    p.page.RemoveDynamicsRecognizedOnText({{CRect(90, 395, 200, 425), c.word}, {CRect(300, 395, 400, 425), "longword"}});
    EXPECT_EQ((*p.page.GetMarkManager(c.mark)).GetSize(), c.removed ? 0 : 1);
  }
}

// The dynamic-mark queries: pedal and dynamic marks, edges included, never
// fp; with a text, only when the text is shorter than the mark's limit.
TEST(DynamicQueries, MarksAtTheRectangle) {
  struct Case {
    const char* name;
    int mark;  // slot of the mark's manager
    const char* text;
    bool plain, withText;
  };
  const Case cases[] = {
      {"Ped, short text", 13, "Pe", true, true},
      {"Ped, four letters", 13, "Peds", true, false},
      {"release, any text", 14, "longer text", true, true},
      {"pp, two letters", 2, "pp", true, true},
      {"pp, three letters", 2, "ppp", true, false},
      {"fp", 5, "f", false, false},
      {"sfz, three letters", 12, "sfz", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolPage p(20, 300);
    (*p.page.GetMarkManager(c.mark)).Add(0, CRect(100, 400, 140, 420));
    CRect touching(140, 420, 160, 430);
    EXPECT_EQ(p.page.IsDynamic(touching), c.plain);
    if (c.plain) {
      EXPECT_EQ(touching, CRect(100, 400, 140, 420));
    }
    CRect withText(120, 405, 125, 410);
    EXPECT_EQ(p.page.IsDynamic(withText, CString(c.text)), c.withText);
    CRect apart(141, 421, 160, 430);
    EXPECT_FALSE(p.page.IsDynamic(apart));
  }
}

// A guitar frame found again within 4 pixels on every edge is not added twice.
TEST(GuitarFrames, AFrameFoundTwiceIsKeptOnce) {
  SymbolPage p(20, 300);
  CRect a(100, 50, 160, 120), again(104, 46, 163, 123), moved(100, 50, 160, 130);
  p.page.AddGuitar(0, a);
  p.page.AddGuitar(0, again);
  EXPECT_EQ(p.page.m_mgrGuitar.GetSize(), 1);
  p.page.AddGuitar(0, moved);
  EXPECT_EQ(p.page.m_mgrGuitar.GetSize(), 2);
}

namespace {

// What the stages hand to the makers and readers installed from above.
struct Seen {
  std::vector<std::pair<int, bool>> runs;  // options, whole notes
  int readersMade = 0;
  bool textReaderDuringRun = false;
  // Stage runs seen when the page text was read and when it was inserted
  // (-1: never), and the page it was inserted into.
  int runsWhenTextRead = -1;
  int runsWhenTextInserted = -1;
  const CLocPage* textPage = nullptr;
  // The fingerings the page held when its text went in.
  std::vector<std::pair<CRect, int>> fingerings;
};
Seen gSeen;

// Stands in for the leftover localizer: its dynamics run finds a pp, an
// sfz and a ppp, each over drawn ink.
struct FakeLeftovers : ILeftoverLocalizer {
  CLocPage& page;
  bool wholeNotes;
  int options = -1;
  FakeLeftovers(CLocPage& p, bool w) : page(p), wholeNotes(w) {}
  int GetOptions() const override { return options; }
  void SetOptions(int o) override { options = o; }
  void StartRecognition(CProgressInterface*) override {
    gSeen.runs.emplace_back(options, wholeNotes);
    gSeen.textReaderDuringRun = gSeen.textReaderDuringRun || page.GetTextReader() != nullptr;
    if (wholeNotes) return;
    page.m_dynPP.Add(0, CRect(300, 500, 340, 530));
    page.m_dynSFZ.Add(0, CRect(600, 500, 660, 530));
    page.m_dynPPP.Add(0, CRect(900, 500, 960, 530));
    page.m_dynMF.Add(0, CRect(1200, 500, 1240, 530));
  }
  void FillWithFoundRects(std::vector<varnok::Rect>& out) const override { out.assign(1, varnok::Rect(1, 2, 3, 4)); }
  // The leftover pass reads 1, 2 and 3 three times each over the stave (a
  // page keeps its fingerings when three digits come three times).
  void GetSingleDigits(std::vector<ITupletNumberReader::TDigit>& out) const override {
    out.clear();
    if (wholeNotes)
      for (int i = 0; i < 9; ++i) out.push_back({varnok::Rect(300 + 100 * i, 370, 12, 16), 1 + i % 3});
  }
};
std::unique_ptr<ILeftoverLocalizer> MakeLeftovers(CLocPage& page, RECOGNIZED_PAGE_INFO*, PageDescr*, bool wholeNotes) {
  return std::make_unique<FakeLeftovers>(page, wholeNotes);
}

// The page's words: one lies over the mf mark.
struct Words : IRectTextReader, ITupletNumberReader {
  void ReadRect(const CRect&, std::vector<TText>& out) const override { out.clear(); }
  void GetPageCharacters(std::vector<TChar>& out) const override {
    out.assign(1, TChar{CRect(1190, 495, 1300, 535), "mfpoco"});
  }
  void GetSingleDigits(std::vector<TDigit>& out) const override { out.clear(); }
  void ReadRect(const CRect&, std::vector<TChar>& out) const override { out.clear(); }
};
struct FakeReaders : IPageReaders {
  Words words;
  const IRectTextReader* GetTextReader() const override { return &words; }
  const ITupletNumberReader* GetTupletNumberReader() const override { return &words; }
  void RecognizePageText(PageDescr*, CProgressInterface*) override { gSeen.runsWhenTextRead = int(gSeen.runs.size()); }
  void InsertPageText(CLocPage& page) override {
    gSeen.runsWhenTextInserted = int(gSeen.runs.size());
    gSeen.textPage = &page;
    for (int i = 0; i < page.m_mgrFingering.GetSize(); ++i)
      gSeen.fingerings.emplace_back(page.m_mgrFingering.Get(i)->rect, page.m_mgrFingering.Get(i)->finger);
  }
};
std::unique_ptr<IPageReaders> MakeReaders(CRecogRoutines&, RECOGNIZED_PAGE_INFO*) {
  ++gSeen.readersMade;
  return std::make_unique<FakeReaders>();
}

}  // namespace

// A drawn page through the whole sequence: the dynamics stage and the
// leftover pass run with their options, the readers are bound to the page
// only while its stages run, the page text is read before the first stage
// and inserted into the page after the last, the digit the leftover pass
// read becomes a fingering, and the erasable marks leave the image while ppp
// stays.
TEST(OtherPageStages, ADrawnPageThroughTheWholeSequence) {
  InstallPageNotation();
  InstallLeftoverLocalizer(&MakeLeftovers);
  InstallPageReaders(&MakeReaders);
  auto routines = std::make_unique<CRecogRoutines>();
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallLeftoverLocalizer(nullptr);
  InstallPageReaders(nullptr);
  auto* notation = static_cast<CPageNotation*>(routines->GetPageNotation());
  ASSERT_NE(nullptr, notation);
  RecordPage p;
  for (int k = 0; k < 5; ++k) p.ink.Fill(200, 400 + 20 * k, 1800, 403 + 20 * k);
  // Ink under each mark the fake localizer reports.
  for (int x : {300, 600, 900, 1200}) p.ink.Fill(x + 5, 505, x + 25, 525);
  routines->m_page = {uint16_t(p.kW), uint16_t(p.kH), uint16_t((p.kW + 31) / 32 * 4),
                      uint32_t((p.kW + 31) / 32 * 4 * p.kH), 0};
  routines->SetResolution(300);
  ASSERT_EQ(1, routines->FileConvert(p.ink.bits.data()));
  ASSERT_EQ(1, routines->m_pageDescr->staveCount);
  p.Finish();
  BarlineRow bars[kMaxStaves] = {};
  CProgressInterface progress{nullptr, nullptr, false};
  gSeen = Seen{};
  EXPECT_EQ(1, routines->RecognizePageNotation(routines->m_pageDescr, bars, &p.info, &progress));
  ASSERT_EQ(2u, gSeen.runs.size());
  EXPECT_EQ(std::make_pair(0xC042, false), gSeen.runs[0]);
  EXPECT_EQ(std::make_pair(-1 & ~0x60, true), gSeen.runs[1]);
  EXPECT_EQ(1, gSeen.readersMade);
  EXPECT_TRUE(gSeen.textReaderDuringRun);
  EXPECT_EQ(nullptr, notation->GetLocPage().GetTextReader());
  EXPECT_EQ(0, gSeen.runsWhenTextRead);
  EXPECT_EQ(2, gSeen.runsWhenTextInserted);
  EXPECT_EQ(&notation->GetLocPage(), gSeen.textPage);
  std::vector<std::pair<int, int>> fingerings, read;  // left x, digit
  for (const auto& [r, finger] : gSeen.fingerings) {
    EXPECT_EQ(std::make_tuple(370, r.left + 11, 385), std::make_tuple(int(r.top), int(r.right), int(r.bottom)));
    fingerings.emplace_back(r.left, finger);
  }
  std::sort(fingerings.begin(), fingerings.end());
  for (int i = 0; i < 9; ++i) read.emplace_back(300 + 100 * i, 1 + i % 3);
  EXPECT_EQ(read, fingerings);
  // Erased: pp and sfz; kept: ppp.
  EXPECT_FALSE(p.InkAt(310, 515));
  EXPECT_FALSE(p.InkAt(610, 515));
  EXPECT_TRUE(p.InkAt(910, 515));
}

// The system range comes from the page score's recognised page; none
// without a page score.
TEST_F(TwoSystemsPage, SystemRangesOfThePageModel) {
  const std::pair<int, int> ranges[] = {{0, 1}, {2, 2}, {-1, -1}};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(page.GetSystemRange(k), ranges[k]) << k;
  routines.m_pCreator = nullptr;
  EXPECT_EQ(page.GetSystemRange(0), std::make_pair(-1, -1));
}
