// The score creator on small page structures drawn in the test: how the
// page's systems and staves become bars, staves and measures; the staff
// distances and page margins; the contexts and position lookups; barlines,
// bar symbols and line spanners; and identifiers that stay unique with
// creators on several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "varnok/Rect.h"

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
  int GetHiddenPropertyValue_int(int id) override { return id == 524 ? m_n524 : 0; }
  bool GetHiddenPropertyValue_bool(int id) override { return id == 533 && m_bTripletsOnly; }
  int m_n524 = 0;
  bool m_bTripletsOnly = false;
};

// A stave of the page structure: lines from top, d apart, cut at left and
// right; joined marks it joined to the stave below in one system.
struct StaveSpec {
  int top, left, right, lines = 5, d = 20;
  bool joined = false;
};

PageDescr* MakePage(const std::vector<StaveSpec>& staves) {
  auto* page = new PageDescr;
  std::memset(page, 0, sizeof(PageDescr));
  page->staveCount = int(staves.size());
  for (size_t i = 0; i < staves.size(); ++i) {
    const StaveSpec& s = staves[i];
    StaveDescr& r = page->stave[i];
    r.w[StaveDescr::kSpacing] = s.d;
    r.w[StaveDescr::kCutCount] = 2;
    if (s.joined) r.w[StaveDescr::kConnection] |= 4, r.w[StaveDescr::kSystem] |= 4;
    if (i > 0 && staves[i - 1].joined) r.w[StaveDescr::kConnection] |= 8, r.w[StaveDescr::kSystem] |= 8;
    for (int c = 0; c < 2; ++c) {
      r.cut[c].x = c == 0 ? s.left : s.right;
      r.cut[c].lineCount = s.lines;
      for (int k = 0; k < s.lines; ++k) r.cut[c].y[k] = s.top + k * s.d;
    }
  }
  return page;
}

// A page score with its creator on a 2400 x 3300 page at 300 dpi (one
// pixel is 30.48 layout units).
struct Fixture {
  Document doc;
  CScore score;
  Host host;
  CLocScoreCreator* creator;
  explicit Fixture(int prop524 = 0) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    host.m_n524 = prop524;
    creator = new CLocScoreCreator(&score, nullptr);
    creator->m_pHost = &host;
  }
  ~Fixture() { delete creator; }
  void Page(const std::vector<StaveSpec>& staves, bool end = false) {
    PageDescr* page = MakePage(staves);
    if (creator->State() == 0) creator->BeginPart();
    CPageInfo info;
    info.SetDimensionsInPixels(2400, 3300, 300);
    creator->BeginPage("page.tif", 1, info, 300);
    creator->CreatePageStructure(page);
    if (end) creator->EndPage();
    delete page;
  }
  CSystemManager* Grid() const { return score.GetPart(0)->GetSystemManager(); }
  // Per bar, a '1' for each shown measure and a '0' for each hidden one.
  std::string Shown() const {
    std::string out;
    for (int b = 0; b < Grid()->GetNumOfSystems(); ++b) {
      if (b) out += ' ';
      CSystem* bar = Grid()->GetSystemRef(b);
      for (int k = 0; k < bar->GetNumOfMeasures(); ++k) out += bar->GetMeasureRef(k)->IsShown() ? '1' : '0';
    }
    return out;
  }
};

int PixelToLayout(int px) { return px * 9144 / 300; }

const StaveSpec kTreble{400, 200, 2200, 5, 20, true};
const StaveSpec kBass{600, 200, 2200};
const StaveSpec kSolo{1000, 300, 2200};

TEST(Creator, SystemsBecomeBarsAndStavesBecomeMeasures) {
  struct Case {
    const char* name;
    std::vector<StaveSpec> staves;
    int prop524;
    int staffs;
    const char* shown;
  } cases[] = {
      {"two piano systems", {kTreble, kBass, {900, 200, 2200, 5, 20, true}, {1100, 200, 2200}}, 0, 2, "11 11"},
      {"one stave, then two: new staff on top", {{200, 300, 2200}, kTreble, kBass}, 0, 2, "01 11"},
      {"one stave, then two: new staff below", {{200, 300, 2200}, kTreble, kBass}, 1, 2, "10 11"},
      {"two staves, then one at the bottom", {kTreble, kBass, kSolo}, 0, 2, "11 01"},
      {"two staves, then one at the top", {kTreble, kBass, kSolo}, 1, 2, "11 10"},
      {"an empty page keeps the part's bar", {}, 0, 1, "1"},
  };
  for (const Case& c : cases) {
    Fixture f(c.prop524);
    f.Page(c.staves, true);
    EXPECT_EQ(f.Grid()->GetNumOfStaffs(), c.staffs) << c.name;
    EXPECT_EQ(f.Shown(), c.shown) << c.name;
    EXPECT_EQ(int(f.creator->LineStarts().size()), f.Grid()->GetNumOfSystems() - (c.staves.empty() ? 1 : 0))
        << c.name;
  }
}

TEST(Creator, BarWidthIndentsAndRecognitionRectangles) {
  Fixture f;
  f.Page({kTreble, kBass, {1000, 400, 2000}});
  CSystem* first = f.Grid()->GetSystemRef(0);
  CSystem* second = f.Grid()->GetSystemRef(1);
  EXPECT_EQ(first->GetFavouriteWidth(), 2000 * 9144 / 300);
  EXPECT_EQ(first->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), 200 * 9144 / 300);
  EXPECT_EQ(first->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT), 2400 * 9144 / 300 - 6096 - 60960 - 1);
  EXPECT_EQ(second->GetFavouriteWidth(), 1600 * 9144 / 300);
  const CRecogRect& r = first->GetMeasureRef(1)->GetRecogRect();
  EXPECT_EQ(r.GetPage(), 0);
  EXPECT_EQ(r.GetRect(), CRect(200, 600, 2200, 680));
  EXPECT_EQ(first->GetMeasureRef(0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 20 * 9144 / 300);
  // The margins take the smallest indents; the lines keep the rest.
  f.creator->EndPage();
  EXPECT_EQ(f.creator->PageTemplate().m_nLeftMargin, 6096);
  EXPECT_EQ(first->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), 0);
  EXPECT_EQ(second->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), 200 * 9144 / 300);
  EXPECT_EQ(first->GetFavouriteSystemParam(SYSTEM_STAFF_NAME_POS), 2286 - 6096);
  EXPECT_EQ(f.creator->m_nSystems, 2);
  EXPECT_EQ(f.creator->m_nPages, 1);
  EXPECT_EQ(f.creator->m_nLargest, 2);
  EXPECT_EQ(f.creator->m_nSmallest, 1);
}

TEST(Creator, StaffLinesOfAMeasureFollowItsFirstCut) {
  // Two one-stave systems; the second system's measure is looked at.
  struct Case {
    int firstLines, lines;
    int distance;  // layout units; 0 when not set from the cut
    int numLines, hiddenLines;
  } cases[] = {
      {5, 5, 609, 5, 0},
      {5, 1, 609, 1, 0},  // one line: the stave's own line distance
      {5, 2, 609, 3, 2},  // two lines: three with the middle one hidden
      {5, 0, 0, 5, 0},    // no lines: the previous measure's count
      {1, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Page({{400, 200, 2200, c.firstLines, 20}, {1000, 200, 2200, c.lines, 20}});
    CMeasure* m = f.Grid()->GetSystemRef(1)->GetMeasureRef(0);
    const std::string name = std::to_string(c.firstLines) + " then " + std::to_string(c.lines);
    EXPECT_EQ(m->GetFavouriteMeasureParam(MEASURE_NUM_LINES), c.numLines) << name;
    EXPECT_EQ(m->GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES), c.hiddenLines) << name;
    if (c.distance) {
      EXPECT_EQ(m->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), c.distance) << name;
    }
  }
}

TEST(Creator, StaffDistancesAndPageMargins) {
  struct Case {
    const char* name;
    std::vector<StaveSpec> staves;
    int top, bottom;          // margins expected
    int topOffsetOfBar1;      // system parameter 4 of the second bar
  } cases[] = {
      // 400 px above: 12192 units, cut to 6858; below the last staff
      // 3300 - 1080 px = 67665 units, cut to 6858.
      {"far from the edges", {kTreble, kBass, {1000, 200, 2200}}, 6858, 6858, 0},
      // A staff at the page's edges: no room above or below.
      {"at the edges", {{0, 200, 2200}, {3220, 200, 2200}}, 0, 0, 0},
      // The second system's stave overlaps the first: its gap is recorded.
      {"overlapping staves", {{400, 200, 2200}, {450, 200, 2200}}, 6858, 6858, (450 - 480) * 9144 / 300},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Page(c.staves, true);
    EXPECT_EQ(f.creator->PageTemplate().m_nTopMargin, c.top) << c.name;
    EXPECT_EQ(f.creator->PageTemplate().m_nBottomMargin, c.bottom) << c.name;
    EXPECT_EQ(f.Grid()->GetSystemRef(1)->GetFavouriteSystemParam(SYSTEM_TOP_OFFSET), c.topOffsetOfBar1) << c.name;
  }
  Fixture f;
  f.Page({kTreble, kBass, {1000, 200, 2200}}, true);
  // The gap between the piano staves (600 - 480 px) is shared between them;
  // the space above the first staff beyond the top margin stays with it.
  CSystem* bar = f.Grid()->GetSystemRef(0);
  EXPECT_EQ(bar->GetMeasureRef(0)->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE), 120 * 9144 / 300 / 2);
  EXPECT_EQ(bar->GetMeasureRef(1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 120 * 9144 / 300 / 2);
  EXPECT_EQ(bar->GetMeasureRef(0)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 400 * 9144 / 300 - 6858);
  EXPECT_EQ(f.score.GetPart(0)->GetPageTemplates().m_recognized.size(), 1u);
  EXPECT_EQ(f.score.GetPart(0)->GetPageTemplates().m_mode, 0);
}

TEST(Creator, AnOssiaStaveBecomesAStaffAboveItsHost) {
  Fixture f;
  PageDescr* page = MakePage({{400, 200, 2200}, {1000, 200, 2200}});
  f.creator->BeginPart();
  CPageInfo info;
  info.SetDimensionsInPixels(2400, 3300, 300);
  f.creator->BeginPage(nullptr, 1, info, 300);
  f.creator->CreatePageStructure(page);
  // The ossia stage puts the ossia's record before its host's: a short
  // stave of smaller lines above the second half of the first line.
  std::memmove(&page->stave[1], &page->stave[0], sizeof(StaveDescr) * 2);
  PageDescr* ossia = MakePage({{330, 1200, 1800, 5, 12}});
  page->stave[0] = ossia->stave[0];
  page->stave[0].w[StaveDescr::kOssia] = 1;
  page->staveCount = 3;
  f.creator->CreateOssias(page);

  CSystemManager* grid = f.Grid();
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  CStaff* staff = grid->GetStaffRef(0);
  EXPECT_EQ(staff->GetStaffType(), 1);
  // Shown in the first line only, with its own line distance.
  CMeasure* shown = grid->GetSystemRef(0)->GetMeasureRef(0);
  EXPECT_TRUE(shown->IsShown());
  EXPECT_FALSE(grid->GetSystemRef(1)->GetMeasureRef(0)->IsShown());
  EXPECT_EQ(shown->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), (PixelToLayout(378) - PixelToLayout(330)) / 4);
  // The ossia's data and its two markers at its horizontal extent.
  ASSERT_EQ(staff->GetLongChunks().size(), 1u);
  CLongChunkData* data = staff->GetLongChunks().front();
  ASSERT_NE(data->GetStartEnd(), nullptr);
  ASSERT_NE(data->GetEndEnd(), nullptr);
  EXPECT_EQ(data->GetStartEnd()->GetMeasure(), shown);
  EXPECT_EQ(data->GetStartEnd()->GetLogicalPos(), 16384);
  EXPECT_EQ(data->GetEndEnd()->GetLogicalPos(), 26214);
  // The recognised page: the ossia before its host, every staff numbered
  // with its stave record.
  CRecogSystem& line = f.creator->GetRecogPage()->m_systems[0];
  ASSERT_EQ(line.NumOfStaffs(), 2);
  EXPECT_TRUE(line.m_staves[0].m_bOssia);
  EXPECT_EQ(line.m_staves[0].m_nNumber, 0);
  EXPECT_EQ(line.m_staves[1].m_nNumber, 1);
  EXPECT_EQ(f.creator->GetRecogPage()->m_systems[1].m_staves[0].m_nNumber, 2);
  // The second line's stave is still found through its context.
  f.creator->SetStaveWithNumber(0, 2);
  EXPECT_EQ(f.creator->GetStaffForCurrentPos(0), grid->GetStaffRef(1));

  // A barline the stages put in the line later cuts its bar in two: the new
  // bar shows the ossia's measure as the bar it was cut from, so the host's
  // stave (the line's second shown staff) finds its own measure on both
  // sides of the cut, and the ossia's stave its own.
  ASSERT_EQ(f.creator->SetStaveWithNumber(0, 1), 1);
  const int bars = grid->GetNumOfSystems();
  ASSERT_NE(f.creator->InsertBarlineToCurrentSystem(0, 1000 - 200, -1), nullptr);
  ASSERT_EQ(grid->GetNumOfSystems(), bars + 1);
  CSystem* cut = grid->GetSystemRef(1);
  EXPECT_TRUE(cut->GetMeasureRef(0)->IsShown());
  EXPECT_TRUE(cut->GetMeasureRef(1)->IsShown());
  EXPECT_FALSE(grid->GetSystemRef(2)->GetMeasureRef(0)->IsShown());
  int offset = 0;
  for (int x : {600, 1500}) {
    SCOPED_TRACE(x);
    CSystem* bar = grid->GetSystemRef(x < 1000 ? 0 : 1);
    EXPECT_EQ(f.creator->FindMeasureInCurrentStaff(0, PixelToLayout(x), offset), bar->GetMeasureRef(1));
  }
  ASSERT_EQ(f.creator->SetStaveWithNumber(0, 0), 1);
  EXPECT_EQ(f.creator->FindMeasureInCurrentStaff(0, PixelToLayout(1500), offset), cut->GetMeasureRef(0));
  delete ossia;
  delete page;
}

TEST(Creator, ContextsWalkAndSelectStaves) {
  Fixture f;
  f.Page({kTreble, kBass, {1000, 200, 2200}});
  CLocScoreCreator& c = *f.creator;
  c.CloseCurrentSystem(0);
  std::vector<int> walk;
  while (c.SetCurrentSystem(0, 32767))
    while (c.SetCurrentStave(0, 32767)) walk.push_back(c.GetStaveNumberOnPage(0));
  EXPECT_EQ(walk, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(c.GetNumOfCurrentSystem(0), -1);

  struct Case {
    const char* name;
    int (*op)(CLocScoreCreator&);
    int result, system, stave;
  } cases[] = {
      {"previous of the first stave", [](CLocScoreCreator& k) { k.SetCurrentSystem(0, 0); k.SetCurrentStave(0, 0);
                                          return k.SetCurrentStave(0, -1); }, 0, 0, -1},
      {"stave number beyond the page", [](CLocScoreCreator& k) { k.SetStaveWithNumber(0, 1);
                                          return k.SetStaveWithNumber(0, 3); }, 0, 0, 1},
      {"stave number 2", [](CLocScoreCreator& k) { return k.SetStaveWithNumber(0, 2); }, 1, 1, 0},
      {"chord line above the second staff", [](CLocScoreCreator& k) { k.SetStaveWithNumber(0, 2);
                                          return int(k.SetStaffForGuitar(0, 500)); }, 0, 1, 0},
      {"chord line above the first staff", [](CLocScoreCreator& k) { return int(k.SetStaffForGuitar(0, 380)); },
       1, 0, 0},
      {"text below the last staff", [](CLocScoreCreator& k) { return k.SetStaffForText(0, 3000); }, 1, 1, 0},
      {"lyric below the bass", [](CLocScoreCreator& k) { return int(k.SetStaffForLyric(0, 700)); }, 1, 0, 1},
      {"closest to a y", [](CLocScoreCreator& k) { return k.SetClosestStaff(0, 560); }, 1, 0, 1},
      {"restored after a move", [](CLocScoreCreator& k) { k.SetStaveWithNumber(0, 1); k.SaveContexts();
                                          k.SetStaveWithNumber(0, 2); k.RestoreContexts(); return 1; }, 1, 0, 1},
  };
  for (const Case& k : cases) {
    c.CloseCurrentSystem(0);
    EXPECT_EQ(k.op(c), k.result) << k.name;
    EXPECT_EQ(c.GetNumOfCurrentSystem(0), k.system) << k.name;
    EXPECT_EQ(c.GetNumOfCurrentStave(0), k.stave) << k.name;
  }
  c.SetStaveWithNumber(0, 1);
  EXPECT_EQ(c.GetStafflineDistance(0), 20);
  EXPECT_EQ(c.GetStaffForCurrentPos(0), f.Grid()->GetStaffRef(1));
}

TEST(Creator, BracesAndBracketsOfTheStavesMarkTheirStaffs) {
  // A pair of staves joined by a brace is a grand staff (256, the upper
  // one also 512 and the lower 1024: one part); joined by a bracket, a
  // bracket group (16, with 32 and 64: a part each).
  const unsigned marks = 16 | 32 | 64 | 256 | 512 | 1024;
  struct Case {
    const char* what;
    int word;
    unsigned upper, lower;
  } cases[] = {
      {"brace", StaveDescr::kBrace, 256 | 512, 256 | 1024},
      {"bracket", StaveDescr::kBracket, 16 | 32, 16 | 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    PageDescr* page = MakePage({kTreble, kBass});
    page->stave[0].w[c.word] = 4;
    page->stave[1].w[c.word] = 8;
    f.creator->BeginPart();
    CPageInfo info;
    info.SetDimensionsInPixels(2400, 3300, 300);
    f.creator->BeginPage("page.tif", 1, info, 300);
    f.creator->CreatePageStructure(page);
    f.creator->EndPage();
    delete page;
    ASSERT_EQ(f.creator->LineStarts().size(), 1u);
    CSystem* line = f.creator->LineStarts()[0];
    EXPECT_EQ(line->GetMeasureRef(0)->GetStaff()->GetBracketing() & marks, c.upper);
    EXPECT_EQ(line->GetMeasureRef(1)->GetStaff()->GetBracketing() & marks, c.lower);
  }
}

TEST(Creator, BarlinesSplitTheLine) {
  Fixture f;
  f.Page({{400, 200, 2200}, {1000, 200, 2200}});
  CLocScoreCreator& c = *f.creator;
  c.SetStaveWithNumber(0, 0);
  CSystem* line = c.LineStarts()[0];
  // Within half a staff height (40 px) of the line's ends: its own barlines.
  EXPECT_EQ(c.InsertBarlineToCurrentSystem(0, 30, -1), line->GetBarline(true));
  EXPECT_EQ(c.InsertBarlineToCurrentSystem(0, 1970, -1), line->GetBarline(false));
  CBarlineChunk* mid = c.InsertBarlineToCurrentSystem(0, 1000, -1);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(f.Grid()->GetNumOfSystems(), 3);
  CSystem* split = line->GetNextSystem();
  EXPECT_EQ(split->GetBarline(true), mid);
  EXPECT_EQ(line->GetFavouriteWidth(), 1000 * 9144 / 300);
  EXPECT_EQ(split->GetFavouriteWidth(), 2000 * 9144 / 300 - 1000 * 9144 / 300);
  EXPECT_EQ(split->GetMeasureRef(0)->GetRecogRect().GetRect().left, 1200);
  EXPECT_EQ(line->GetMeasureRef(0)->GetRecogRect().GetRect().right, 1200);
  EXPECT_EQ(split->GetMeasureRef(0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 609);
  // The same x again: the barline made, not a new bar.
  EXPECT_EQ(c.InsertBarlineToCurrentSystem(0, 1000, -1), mid);
  // The next line starts after the split; a barline at a bar's right edge
  // belongs to the next bar.
  EXPECT_TRUE(c.IsMeasureLastInSystem(split));
  int offset = -1;
  EXPECT_EQ(c.FindSystemInCurrentSystem(0, 1000 * 9144 / 300, offset), split);
  EXPECT_EQ(offset, 0);
  // Near the end of the last bar with a minimum end distance: the closing one.
  EXPECT_EQ(c.InsertBarlineToCurrentSystem(0, 1900, 150), split->GetBarline(false));
  EXPECT_EQ(f.Grid()->GetNumOfSystems(), 3);
  // The second line has not been split.
  c.SetStaveWithNumber(0, 1);
  EXPECT_EQ(c.FindSystemInCurrentSystem(0, 1000 * 9144 / 300, offset), c.LineStarts()[1]);
}

// A measure end of the current staff under a rectangle: the staff's
// measures are walked from the current line to the next line's start, each
// tested by a strip two units (4 px at 300 dpi) either side of its right
// edge; the creator's contexts are as they were after every question.
TEST(Creator, BarlinesOfTheCurrentStaffUnderARectangle) {
  Fixture f;
  f.Page({{400, 200, 2200}, {1000, 200, 2200}});  // one staff on two lines
  CLocScoreCreator& c = *f.creator;
  CRecogRoutines routines;
  routines.SetResolution(300);
  routines.m_pCreator = &c;
  c.SetStaveWithNumber(0, 0);
  ASSERT_NE(c.InsertBarlineToCurrentSystem(0, 1000, -1), nullptr);  // page x 1200 on the first line
  c.SetStaveWithNumber(0, 1);
  ASSERT_NE(c.InsertBarlineToCurrentSystem(0, 600, -1), nullptr);  // page x 800 on the second
  struct Case {
    const char* what;
    int line;  // the current line of context 0
    varnok::Rect rect;
    bool found;
  } cases[] = {
      {"on the first line's barline", 0, {1198, 420, 5, 20}, true},
      {"just inside the strip's left end", 0, {1190, 420, 6, 20}, true},
      {"left of the strip", 0, {1180, 420, 6, 20}, false},
      {"inside a measure", 0, {700, 420, 20, 20}, false},
      {"on the line's closing end", 0, {2195, 420, 5, 20}, true},
      {"above the staff", 0, {1198, 300, 5, 20}, false},
      {"on the next line's barline: the walk stops there", 0, {798, 1020, 5, 20}, false},
      {"on the second line's barline from that line", 1, {798, 1020, 5, 20}, true},
      {"the first line's barline from the second line", 1, {1198, 420, 5, 20}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.SetStaveWithNumber(0, k.line);
    EXPECT_EQ(routines.IsBarlineInEmf(k.rect, 0), k.found);
    EXPECT_EQ(c.GetNumOfCurrentSystem(0), k.line);
    EXPECT_EQ(c.GetNumOfCurrentStave(0), 0);
  }
  // No current staff, or no page score: nothing.
  c.CloseCurrentSystem(0);
  EXPECT_FALSE(routines.IsBarlineInEmf(varnok::Rect(1198, 420, 5, 20), 0));
  c.SetStaveWithNumber(0, 0);
  routines.m_pCreator = nullptr;
  EXPECT_FALSE(routines.IsBarlineInEmf(varnok::Rect(1198, 420, 5, 20), 0));
}

TEST(Creator, BarSymbolsAndLineSpanners) {
  Fixture f;
  f.Page({{400, 200, 2200}});
  CLocScoreCreator& c = *f.creator;
  c.SetStaveWithNumber(0, 0);
  c.InsertBarlineToCurrentSystem(0, 1000, -1);
  CSystem* first = c.LineStarts()[0];
  CSystem* second = first->GetNextSystem();
  // Endings: number 0 is stored as 255, on the barline nearest the left.
  c.InsertEnding(0, CRect(1210, 300, 1900, 330), true, true, 0);
  EXPECT_EQ(second->GetBarline(true)->GetAltRepeatNum(), 255u);
  EXPECT_TRUE(second->GetBarline(false)->GetAltRepeatEnd());
  c.InsertMultiMeasureRest(0, CRect(1400, 420, 1600, 460), 7);
  EXPECT_EQ(second->GetMultiRest(), 7);
  // Jumps: 9 over an 8 turns it; an 8 where a 9 stands is refused.
  CJumpChunk* j = c.InsertJumpSymbol(0, CRect(1150, 300, 1250, 330), 8);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(c.InsertJumpSymbol(0, CRect(1150, 300, 1250, 330), 9), j);
  EXPECT_EQ(j->GetKind(), 9);
  EXPECT_EQ(c.InsertJumpSymbol(0, CRect(1150, 300, 1250, 330), 8), nullptr);
  // Hairpins: true gives subtype 1, false 2; the ends sit in their bars.
  struct Case {
    bool flag;
    int subtype;
  } cases[] = {{true, 1}, {false, 2}};
  for (const Case& k : cases) {
    CLongChunkData* h = c.InsertHearpinToCurrentStaff(0, CRect(600, 500, 1500, 520), k.flag);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetSubType(), k.subtype);
    ASSERT_NE(h->GetStartEnd(), nullptr);
    ASSERT_NE(h->GetEndEnd(), nullptr);
    EXPECT_EQ(h->GetStartEnd()->GetMeasure(), first->GetMeasureRef(0));
    EXPECT_EQ(h->GetEndEnd()->GetMeasure(), second->GetMeasureRef(0));
    EXPECT_EQ(h->GetStaff(), f.Grid()->GetStaffRef(0));
  }
  // Beyond the page's line no measure: nothing is made.
  c.CloseCurrentSystem(0);
  EXPECT_EQ(c.InsertTrillToCurrentStaff(0, CRect(600, 300, 900, 320)), nullptr);
}

TEST(Creator, TupletsBeamsAndLongPedals) {
  Fixture f;
  f.Page({{400, 200, 2200}});
  CLocScoreCreator& c = *f.creator;
  c.SetStaveWithNumber(0, 0);
  c.InsertBarlineToCurrentSystem(0, 1000, -1);
  CSystem* first = c.LineStarts()[0];
  CMeasure* m1 = first->GetMeasureRef(0);
  CMeasure* m2 = first->GetNextSystem()->GetMeasureRef(0);
  // A bracket over the barline goes wholly into the measure of its longer
  // part; an inverted rectangle marks a bracket below the notes.
  struct Case {
    const char* name;
    CRect rect;
    CMeasure* measure;
    int begin, end;
    bool below;
  } cases[] = {
      {"longer part before the barline", CRect(900, 350, 1300, 370), m1, 22937, 32767, false},
      {"longer part after the barline", CRect(1100, 370, 1700, 350), m2, 1, 16384, true},
  };
  for (const Case& k : cases) {
    auto* t = static_cast<CTupletChunkData*>(c.InsertTupletToCurrentStaff(0, k.rect, 3));
    ASSERT_NE(t, nullptr) << k.name;
    EXPECT_EQ(t->GetStartEnd()->GetMeasure(), k.measure) << k.name;
    EXPECT_EQ(t->GetEndEnd()->GetMeasure(), k.measure) << k.name;
    EXPECT_EQ(t->GetStartEnd()->GetLogicalPos(), k.begin) << k.name;
    EXPECT_EQ(t->GetEndEnd()->GetLogicalPos(), k.end) << k.name;
    EXPECT_EQ(t->GetParam(TUPLET_LEFT_HEIGHT) == 142604800, k.below) << k.name;
  }
  f.host.m_bTripletsOnly = true;
  EXPECT_EQ(c.InsertTupletToCurrentStaff(0, CRect(300, 350, 600, 370), 5), nullptr);
  EXPECT_NE(c.InsertTupletToCurrentStaff(0, CRect(300, 350, 600, 370), 3), nullptr);
  // A beam from the top line to the middle line.
  CBeamChunkData* beam = c.CreateBeamInCurrentStaff(0, 400, 440);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->GetLeftPitchEx(), (8389632 + 1024) | 134217728);
  EXPECT_EQ(beam->GetRightPitchEx(), 8389632 | 134217728);
  // A long pedal with two steps between its ends.
  auto* pedal = static_cast<CLongPedalChunkData*>(
      c.InsertLongPedalToCurrentStaff(0, CRect(300, 500, 1500, 520), {600, 1200}));
  ASSERT_NE(pedal, nullptr);
  EXPECT_EQ(pedal->GetBasePitchEx(), (8389632 - 2048) | 134217728);
  EXPECT_EQ(pedal->GetHeight(), 512);
  EXPECT_EQ(pedal->GetSteps().size(), 4u);
}

TEST(Creator, NotesRestsAndSymbolsInsideAMeasure) {
  Fixture f;
  f.Page({{400, 200, 2200}});
  CLocScoreCreator& c = *f.creator;
  c.SetStaveWithNumber(0, 0);
  CMeasure* m = c.LineStarts()[0]->GetMeasureRef(0);
  // An up-stem and a down-stem at one x keep their order.
  CStemChunk* up = c.InsertStemWithVEToCurrentStaff(0, 1200, QVF_DURATION(4), 0, true, nullptr);
  CStemChunk* down = c.InsertStemWithVEToCurrentStaff(0, 1200, QVF_DURATION(4), 0, false, nullptr);
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  EXPECT_LT(up->GetVerticalEvent()->GetLogicalPos(), down->GetVerticalEvent()->GetLogicalPos());
  EXPECT_EQ(c.CurrentStem(), down);
  // Notes: pitches from 128 above the bottom line; unknown accidentals go.
  struct NoteCase {
    unsigned char accidental;
    int side;
    unsigned char stored;
    int flag;
  } notes[] = {{32, -1, 32, 2097152}, {16, 0, 0, 524288}, {128, 1, 128, 65536}};
  for (const NoteCase& n : notes) {
    CNoteChunk* note = c.InsertNoteToCurrentStem(0, 132, n.accidental, n.side, CRect(1190, 430, 1210, 450));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetAccidental(), n.stored) << int(n.accidental);
    EXPECT_EQ(note->GetPitch(), (132 + 32640) | n.flag) << int(n.accidental);
  }
  // Rests: the step of their line, moved as their duration wants; far
  // from the staff refused. The staff's middle line is at y 440, a step is
  // 10 pixels.
  struct RestCase {
    const char* name;
    int duration, top, bottom;
    int step;  // 0: refused
  } rests[] = {
      {"half rest a step above the middle line", 3, 420, 430, 32772},
      {"eighth rest three steps below the middle line", 5, 460, 480, 32768},
      {"quarter rest on the middle line", 4, 420, 460, 32772},
      {"rest 25 steps below the staff's middle", 4, 680, 700, 0},
  };
  for (const RestCase& r : rests) {
    CRestChunk* rest = c.InsertRestWithVEToCurrentStaff(0, 1500, QVF_DURATION(r.duration), 0,
                                                        CRect(1490, r.top, 1510, r.bottom));
    if (r.step == 0) {
      EXPECT_EQ(rest, nullptr) << r.name;
      continue;
    }
    ASSERT_NE(rest, nullptr) << r.name;
    EXPECT_EQ(rest->GetBasePitch(), r.step | 524288) << r.name;
  }
  // A clef at the line's start widens the begin zone: a stem there stands
  // at 0, a tempo mark keeps its place before 0.
  c.InsertClefToCurrentStaff(0, CRect(210, 380, 260, 500), 1);
  EXPECT_EQ(m->GetRecogOpeningWidth(), 60 * 9144 / 300);
  CStemChunk* early = c.InsertStemWithVEToCurrentStaff(0, 240, QVF_DURATION(4), 0, true, nullptr);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->GetVerticalEvent()->GetLogicalPos(), 0);
  c.InsertTempoSymbolToCurrentStaff(0, CRect(220, 340, 240, 360), 1);
  auto* tempo = static_cast<CMeasureChunk*>(m->GetFirstChunk(CTempoSymbolChunk::kType));
  ASSERT_NE(tempo, nullptr);
  EXPECT_LT(tempo->GetLogicalPos(), 0);
}

// A six-string diagram, first fret 1, with the given frets (0 open).
CGuitarChunkData Diagram(std::vector<int> frets, unsigned char root = 0) {
  CGuitarChunkData chord;
  chord.m_root = root;
  chord.m_gridSize = 0x65;
  chord.m_gridPosition = 1;
  for (size_t s = 0; s < frets.size(); ++s) chord.m_strings[s] = (unsigned short)(frets[s] | 16);
  return chord;
}

CGuitarChunkData Labelled(CGuitarChunkData chord, unsigned char root, const char* kind) {
  chord.m_root = root;
  std::strncpy(chord.m_kind, kind, sizeof chord.m_kind - 1);
  return chord;
}

// Chord diagrams found on the page and chord names read as text become
// chord symbols at the centre of their rectangle, standing on its bottom.
// A diagram is named from the library by its fingering, with the sharps or
// flats of the key in force; a name takes the library's diagram, or none.
TEST(Creator, ChordSymbolsFromDiagramsAndNames) {
  const unsigned char kASharp = 6 | CGuitarChunkData::kSharp, kBFlat = 7 | CGuitarChunkData::kFlat, kC = 1,
                      kD = 2, kE = 3;
  const CGuitarChunkData barre = Diagram({1, 3, 3, 3, 1, 1});  // the A#/Bb major shape
  const CGuitarChunkData open = Diagram({0, 3, 2, 0, 1, 0});   // C major
  struct Case {
    const char* name;
    CGuitarChunkData chord;
    bool fromText;
    int keyKind;   // 0 none, else the accidental kind of a key in the bar before
    int x0, x1;    // rectangle columns (the bar split at 1000)
    unsigned char root;
    std::vector<int> frets;  // the diagram kept, or empty for a cleared one
  } cases[] = {
      {"a diagram without a key takes the first similar entry", barre, false, 0, 1300, 1400, kASharp,
       {1, 3, 3, 3, 1, 1}},
      {"a diagram under flats is named with flats", barre, false, 32, 1300, 1400, kBFlat, {1, 3, 3, 3, 1, 1}},
      {"a diagram under sharps is named with sharps", barre, false, 128, 1300, 1400, kASharp, {1, 3, 3, 3, 1, 1}},
      {"a diagram the library does not know keeps no name", Diagram({0, 0, 2, 2, 2, 0}), false, 0, 1300, 1400, 0,
       {0, 0, 2, 2, 2, 0}},
      {"a diagram that has a name keeps it", Diagram({0, 3, 2, 0, 1, 0}, kE), false, 0, 1300, 1400, kE,
       {0, 3, 2, 0, 1, 0}},
      {"a known name takes the library's diagram", Labelled(CGuitarChunkData(), kC, ""), true, 0, 1300, 1400, kC,
       {0, 3, 2, 0, 1, 0}},
      {"an unknown name is inserted without a diagram", Labelled(open, kD, "m"), true, 0, 1300, 1400, kD, {}},
      {"a centre left of the split belongs to the first bar", open, false, 0, 950, 1030, kC, {0, 3, 2, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    f.Page({{400, 200, 2200}});
    CLocScoreCreator& c = *f.creator;
    auto library = std::make_unique<CGuchLibrary>();
    for (const CGuitarChunkData& entry :
         {Labelled(barre, kASharp, ""), Labelled(barre, kBFlat, ""), Labelled(open, kC, "")})
      library->Add(&entry);
    c.UseGuchLibrary(std::move(library));
    c.SetStaveWithNumber(0, 0);
    ASSERT_NE(c.InsertBarlineToCurrentSystem(0, 1000, -1), nullptr);
    if (k.keyKind) c.InsertKeySignToCurrentStaff(0, CRect(260, 400, 300, 480), (unsigned char)k.keyKind, 2);
    const CRect rect(k.x0, 250, k.x1, 370);
    CGuitarChordChunk* chunk = c.InsertGuitarToCurrentStaff(0, rect, k.chord, k.fromText, 3);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChord().m_root, k.root);
    EXPECT_EQ(chunk->GetDisplayMode(), 3);
    // The bar of the rectangle's centre; the foot on its bottom row.
    CSystem* line = c.LineStarts()[0];
    CMeasure* expected = (k.x0 + k.x1) / 2 < 1000 ? line->GetMeasureRef(0) : line->GetNextSystem()->GetMeasureRef(0);
    EXPECT_EQ(chunk->GetMeasure(), expected);
    EXPECT_EQ(chunk->GetPitchEx(), c.GetRecogPage()->GetStaffNo(0)->GetPitchExForY(370) | 0x8000000);
    if (k.frets.empty()) {
      EXPECT_EQ(chunk->GetStringCount(), 0);
      continue;
    }
    ASSERT_EQ(chunk->GetStringCount(), 6);
    for (int s = 0; s < 6; ++s) EXPECT_EQ(chunk->GetChord().m_strings[s] & 15, k.frets[size_t(s)]) << "string " << s;
  }
}

// A chord whose centre lies right of the line's last bar is outside every
// measure of the stave: nothing is inserted.
TEST(Creator, AChordRightOfTheLineIsNotInserted) {
  struct Case {
    int x0, x1;
    bool inserted;
  } cases[] = {{2100, 2190, true}, {2150, 2240, true}, {2170, 2250, false}, {2250, 2350, false}};
  for (const Case& k : cases) {
    Fixture f;
    f.Page({{400, 200, 2200}});
    CLocScoreCreator& c = *f.creator;
    c.UseGuchLibrary(std::make_unique<CGuchLibrary>());
    c.SetStaveWithNumber(0, 0);
    ASSERT_NE(c.InsertBarlineToCurrentSystem(0, 1000, -1), nullptr);
    CGuitarChordChunk* chunk =
        c.InsertGuitarToCurrentStaff(0, CRect(k.x0, 250, k.x1, 370), Diagram({0, 3, 2, 0, 1, 0}), false, 0);
    EXPECT_EQ(chunk != nullptr, k.inserted) << k.x0 << ".." << k.x1;
    if (chunk) {
      EXPECT_EQ(chunk->GetMeasure(), c.LineStarts()[0]->GetNextSystem()->GetMeasureRef(0));
    }
  }
}

TEST(Creator, TextsThatMayNameAChord) {
  struct Case {
    const char* text;
    bool chord;
  } cases[] = {{"", false}, {"C", false}, {"Cm", true}, {"G7", true}, {"F#", true},
               {"Allegro", true}, {"Hm", false}, {"cm", false}, {"C ", false}, {"Bb", false}};
  for (const Case& c : cases) EXPECT_EQ(CLocScoreCreator::CanBeGuitar(CString(c.text)), c.chord) << '"' << c.text << '"';
}

// Eight creators on eight threads over one document: every page score's
// objects carry identifiers that no other page score uses.
TEST(Creator, CreatorsOnThreadsHandOutUniqueIdentifiers) {
  Document doc;
  constexpr int kCreators = 8;
  std::vector<CScore*> scores;
  for (int i = 0; i < kCreators; ++i) {
    scores.push_back(new CScore);
    scores.back()->CreateScoreEmpty(&doc);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < kCreators; ++i)
    threads.emplace_back([&, i] {
      CLocScoreCreator creator(scores[size_t(i)], nullptr);
      std::vector<StaveSpec> staves;
      for (int s = 0; s < 12; ++s) staves.push_back({100 + s * 250, 200, 2200, 5, 20, s % 2 == 0});
      PageDescr* page = MakePage(staves);
      creator.BeginPart();
      CPageInfo info;
      info.SetDimensionsInPixels(2400, 3300, 300);
      creator.BeginPage(nullptr, 1, info, 300);
      creator.CreatePageStructure(page);
      for (int s = 0; s < 6; ++s) {
        creator.SetCurrentSystem(0, s);
        creator.SetCurrentStave(0, 0);
        for (int x = 300; x < 2100; x += 300) creator.InsertBarlineToCurrentSystem(0, x, -1);
      }
      creator.EndPage();
      creator.EndPart();
      delete page;
    });
  for (std::thread& t : threads) t.join();
  std::multiset<unsigned int> ids;
  for (CScore* s : scores) {
    CScoreObjectList objects;
    s->AddToList(objects);
    EXPECT_GT(objects.size(), 100u);
    for (CScoreObject* o : objects) ids.insert(o->GetID());
    delete s;
  }
  std::set<unsigned int> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
}

}  // namespace

// The recognised page's look-ups by index and position, on two systems of
// which the first grows by an ossia inserted above its second staff (the
// systems' vector reallocates as systems are added, and the staves must
// still know their system).
TEST(RecogPage, StavesKnowTheirSystemAndPlaceThroughGrowth) {
  CRecogPage page;
  CRecogSystem& first = page.AddNewSystem();
  first.AddNewStaff(QZRECT{100, 100, 2000, 180}, 0, false, 5, 20);
  first.AddNewStaff(QZRECT{100, 400, 2000, 480}, 1, false, 5, 20);
  for (int k = 0; k < 3; ++k) page.AddNewSystem();
  page.m_systems[1].AddNewStaff(QZRECT{100, 900, 2000, 980}, 2, false, 5, 20);
  page.m_systems[0].InsertNewStaff(1, QZRECT{800, 300, 1500, 348}, 1, true, 5, 12);
  ASSERT_EQ(page.NumOfStaffs(), 4);

  struct Case {
    int n, system, numberInSystem;
    bool last;
  } cases[] = {{0, 0, 0, false}, {1, 0, 1, false}, {2, 0, 2, true}, {3, 1, 0, true}};
  for (const Case& c : cases) {
    const CRecogStaff* st = page.GetStaffNo(c.n);
    ASSERT_NE(st, nullptr) << c.n;
    EXPECT_EQ(page.GetSystemNo(c.n), c.system) << c.n;
    EXPECT_EQ(st->NumberInSystem(), c.numberInSystem) << c.n;
    EXPECT_EQ(st->IsLastInSystem(), c.last) << c.n;
  }
  EXPECT_EQ(page.GetSystemNo(4), -1);
  EXPECT_EQ(page.GetSystemNo(-1), -1);
  // A copied page answers for its own staves.
  const CRecogPage copy = page;
  EXPECT_TRUE(copy.GetStaffNo(2)->IsLastInSystem());
  EXPECT_EQ(copy.GetStaffNo(1)->NumberInSystem(), 1);

  struct Range {
    int system, first, last;
  } ranges[] = {{0, 0, 2}, {1, 3, 3}, {2, 4, 3}, {4, -1, -1}, {-1, -1, -1}};
  for (const Range& r : ranges) {
    int a = 7, b = 7;
    page.GetSystemRange(r.system, a, b);
    EXPECT_EQ(a, r.first) << r.system;
    EXPECT_EQ(b, r.last) << r.system;
  }

  // Nearest staff by line centre (140, 324, 440, 940): within a system and
  // over the page, the earlier on equal distances.
  struct Near {
    int y;
    int inFirst;  // index in the first system
    int onPage;
  } nears[] = {{0, 0, 0}, {232, 0, 0}, {330, 1, 1}, {382, 1, 1}, {700, 2, 3}, {690, 2, 2}, {691, 2, 3}, {5000, 2, 3}};
  for (const Near& n : nears) {
    EXPECT_EQ(page.m_systems[0].GetClosestStaff(n.y)->NumberInSystem(), n.inFirst) << n.y;
    EXPECT_EQ(page.GetClosestStaffNo(n.y), n.onPage) << n.y;
  }
  EXPECT_EQ(page.m_systems[2].GetClosestStaff(0), nullptr);
  EXPECT_EQ(CRecogPage().GetClosestStaffNo(0), -1);
}

// The pitch of a page y on a recognised staff: 256 a step from the middle
// line at the rectangle's centre, truncated toward zero. A staff 42 pixels
// high keeps its top and bottom lines on whole steps; a three-line staff's
// rectangle spans five lines' height; a one-line staff steps by its distance.
TEST(RecogPage, PitchOfAPageY) {
  struct Case {
    QZRECT rect;
    int lines, distance, y, pitch;
  } cases[] = {
      {{0, 100, 500, 140}, 5, 10, 120, 0x800400}, {{0, 100, 500, 140}, 5, 10, 100, 0x800800},
      {{0, 100, 500, 140}, 5, 10, 145, 0x7FFF00}, {{0, 100, 500, 140}, 5, 10, 117, 0x800400 + 153},
      {{0, 100, 500, 140}, 5, 10, 123, 0x800400 - 153}, {{0, 100, 500, 142}, 5, 10, 100, 0x800800},
      {{0, 100, 500, 142}, 5, 10, 142, 0x800000}, {{0, 100, 500, 142}, 5, 10, 121, 0x800400},
      {{0, 100, 500, 140}, 3, 10, 100, 0x800800}, {{0, 40, 500, 60}, 1, 20, 60, 0x800400 - 256},
      {{0, 40, 500, 60}, 1, 20, 35, 0x800400 + 384}, {{0, 40, 500, 40}, 5, 10, 30, 0x800400},
  };
  for (const Case& c : cases) {
    const CRecogStaff staff(c.rect, 0, false, c.lines, c.distance);
    EXPECT_EQ(staff.GetPitchExForY(c.y), c.pitch) << c.rect.top << ".." << c.rect.bottom << " y " << c.y;
  }
}
