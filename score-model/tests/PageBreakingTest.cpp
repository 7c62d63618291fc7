// Breaking a part's bars into lines and pages from its page templates. A
// stand-in layout (installed as the program's factory) keeps the page's
// bookkeeping: lines of a fixed height, pages that refuse a line once it no
// longer fits under the used height and the header reserves, or when its
// first bar asks for a page break. The outcome is written as
// "0 1|2/3": bars of a line by spaces, lines by '|', pages by '/'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-base/page-templates/CPageInfo.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutFactory.h"
#include "score-model/structure/ILaidOutPage.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Keeps the bars of one line as unowned pointers and adds up the width they ask for. The height,
// stretchedTo and zones values let the tests see what the page and the breaking code did to the
// line.
class TestLine : public ILaidOutLine {
 public:
  explicit TestLine(int height) : height(height) {}
  CSystem* GetFirstSystem() const override { return bars.empty() ? nullptr : bars.front(); }
  CSystem* GetLastSystem() const override { return bars.empty() ? nullptr : bars.back(); }
  ILaidOutStaff* GetStaffOfNum(int) const override { return nullptr; }
  ILaidOutStaff* GetLastStaff() const override { return nullptr; }
  ILaidOutStaff* GetFirstNonOssiaStaff() const override { return nullptr; }
  void StorePositionsFromNext(CScoreOperator*) override {}
  void ChangeWidths(CScoreOperator*, int) override {}
  void AddSystemRef(CSystem* bar) override {
    // Only the first bar contributes indents; each later bar adds just its favourite width. A
    // first bar with indents 70 and 30 and three bars of 500 give 1500 + 100 = 1600.
    if (bars.empty()) indents = bar->GetFavouriteSystemParam(1) + bar->GetFavouriteSystemParam(2);
    bars.push_back(bar);
    sum += bar->GetFavouriteWidth();
  }
  int GetWidth() const override { return sum + indents; }
  // This is the room the page offers, whereas GetWidth is the room the bars ask for. It is
  // meaningful only after a page's AddSystem has set stretchedTo.
  int GetBarAreaWidth() const override { return stretchedTo - indents; }
  int GetNumOfSystems() const override { return static_cast<int>(bars.size()); }
  CSystem* GetSystem(int k) const override { return bars[static_cast<size_t>(k)]; }
  // Counts the calls instead of building zones, so a test can tell a line that was finished once
  // from one that was skipped or finished twice.
  void CreateBegEndZones() override { ++zones; }

  std::vector<CSystem*> bars;
  int sum = 0;
  int indents = 0;
  int height;
  int stretchedTo = 0;
  int zones = 0;
};

// Owns the lines it has accepted and deletes them with itself. A refused line is not stored, so it
// stays with the caller, who can offer it to another page.
class TestPage : public ILaidOutPage {
 public:
  explicit TestPage(const CPageInfo& info) : info(info) {}
  ~TestPage() override {
    for (ILaidOutLine* line : lines) delete line;
  }
  bool AddSystem(ILaidOutLine* l) override {
    auto* line = static_cast<TestLine*>(l);
    // The width is set before the line can be refused, so a line carried to the next page is
    // stretched again to that page's width when offered there.
    line->stretchedTo = info.m_nWidth - info.m_nLeftMargin - info.m_nRightMargin;
    // With a usable height of 2500 and lines of 1200, the second line reaches 2400 and fits, while
    // a third would need 3600 and is refused.
    int usable = info.m_nHeight - info.m_nTopMargin - info.m_nBottomMargin;
    // An empty page takes whatever line comes first, even one that is too tall or asks for a page
    // break. Without this exception such a line would be refused by every page.
    if (!lines.empty() &&
        (line->height + used + reserves[0] + reserves[1] > usable || line->GetFirstSystem()->BreakPageBefore()))
      return false;
    // Only a first line can still be too tall here. A line of 5000 on a usable height of 2500 is
    // cut to 2500, so used never exceeds the usable height.
    if (line->height > usable) line->height = usable;
    lines.push_back(line);
    used += line->height;
    return true;
  }
  // Fits the page around its first line alone: a line of 700 without reserves gives 700 + 100 +
  // 100 = 900. A page without lines keeps its height.
  void SetHeightToSystemHeight() override {
    if (!lines.empty())
      info.m_nHeight =
          static_cast<TestLine*>(lines.front())->height + reserves[0] + reserves[1] + info.m_nTopMargin +
          info.m_nBottomMargin;
  }
  int GetHeaderReserve(int which) const override { return reserves[which]; }
  void SetHeaderReserve(int which, int height) override { reserves[which] = height; }
  int GetPageIndex() const override { return index; }
  void SetPageIndex(int i) override { index = i; }
  int GetNumOfSystems() const override { return static_cast<int>(lines.size()); }
  ILaidOutLine* GetSystem(int n) const override { return lines[static_cast<size_t>(n)]; }

  CPageInfo info;
  std::vector<ILaidOutLine*> lines;
  int used = 0;
  int reserves[2] = {0, 0};
  int index = -1;
};

class TestFactory : public ILaidOutFactory {
 public:
  ILaidOutPage* CreatePage(const CPageInfo& info, int, CPart*) override { return new TestPage(info); }
  ILaidOutLine* CreateLine(CRectManager<CStaffPropRect>*) override { return new TestLine(lineHeight); }
  // Read each time a line is created, so a test must set it before the layout runs; lines that
  // already exist keep their height.
  int lineHeight = 1000;
};

// A page template: the usable width and height are width and height (the
// margins are 100 on every side).
CPageInfo Template(int width, int height) {
  CPageInfo info;
  info.m_nLeftMargin = info.m_nRightMargin = info.m_nTopMargin = info.m_nBottomMargin = 100;
  // Template(1000, 2500) makes a page of 1200 by 2700, and AddSystem subtracts the margins again
  // to get back to 1000 by 2500.
  info.m_nWidth = width + 200;
  info.m_nHeight = height + 200;
  return info;
}

class PageBreaking : public ::testing::Test {
 protected:
  // The factory is installed globally while being a member of the fixture. TearDown runs before
  // the members are destroyed, so the installed pointer never refers to a dead object.
  void SetUp() override { ILaidOutFactory::Install(&factory); }
  void TearDown() override { ILaidOutFactory::Install(nullptr); }

  // Bars of the given favourite widths on the part's one staff.
  void Bars(const std::vector<int>& widths) {
    CSystemManager* grid = bench.Grid();
    // Inserting starts at index 1 because bar 0 must already exist. On a grid with more than one
    // bar the old ones would remain behind the new, so tests that loop over cases first reduce the
    // part to a single bar.
    for (size_t i = 1; i < widths.size(); ++i) grid->InsertNewSystem(static_cast<unsigned long>(i), 1000, 1);
    for (size_t i = 0; i < widths.size(); ++i) Bar(static_cast<int>(i))->SetFavouriteWidth(widths[i]);
  }
  CSystem* Bar(int i) const { return bench.Grid()->GetSystemRef(static_cast<unsigned long>(i)); }
  // The bar's opening barline gets the break mode.
  void Mark(int bar, int mode) { Bar(bar)->GetBarline(true)->SetPropertyDirect(BARLINE_BREAK, mode); }
  // Mode 2 of the part's templates: the first page, then normal pages.
  void Templates(const CPageInfo& first, const CPageInfo& normal) {
    // This is a local copy; the part sees the new templates only once they are handed back at the
    // end.
    CPageInfoManager templates = bench.Part()->GetPageTemplates();
    templates.m_mode = 2;
    templates.SetPageAtPosition(PAGE_POSITION_FIRST, first);
    templates.SetPageAtPosition(PAGE_POSITION_NORMAL, normal);
    bench.Part()->SetPageTemplatesDirect(templates);
  }
  // Reads the finished layout, so the part must have been laid out beforehand. Separators are
  // written only in front of later items, and bars appear by their index counted from 0.
  std::string Outcome() const {
    std::string text;
    CPart* part = bench.Part();
    for (int p = 0; p < part->GetNumberOfPages(); ++p) {
      if (p > 0) text += "/";
      ILaidOutPage* page = part->GetPage(p);
      for (int n = 0; n < page->GetNumOfSystems(); ++n) {
        if (n > 0) text += "|";
        ILaidOutLine* line = page->GetSystem(n);
        for (int k = 0; k < line->GetNumOfSystems(); ++k)
          text += (k > 0 ? " " : "") + std::to_string(line->GetSystem(k)->GetIndex());
      }
    }
    return text;
  }
  // The cast holds because every page of the part comes from the installed TestFactory.
  TestPage* Page(int i) const { return static_cast<TestPage*>(bench.Part()->GetPage(i)); }

  TestFactory factory;
  EditBench bench;
};

TEST_F(PageBreaking, BarsFillLinesAndLinesFillPages) {
  // In the first case 400 + 400 + 200 fills the width of 1000 exactly and 400 + 700 does not fit,
  // giving lines "0 1 2", "3" and "4", of which two lines of 1000 fit on a page. In the third case
  // mode 2 ties bar 3 to bar 2: the pair needs 600 beside the 600 already placed, so both move on.
  struct Case {
    const char* what;
    std::vector<int> widths;
    std::vector<std::pair<int, int>> marks;  // bar, break mode of its opening barline
    int lineHeight;
    const char* expected;
  } cases[] = {
      {"bars fill a line up to the usable width", {400, 400, 200, 400, 700}, {}, 1000, "0 1 2|3/4"},
      {"a bar wider than the line stands alone", {300, 1500, 300}, {}, 100, "0|1|2"},
      {"a bar whose chain does not fit waits for the next line", {300, 300, 300, 300}, {{3, 2}}, 500,
       "0 1|2 3"},
      {"a keep-in-line chain stays on one line, however wide", {600, 600, 600}, {{1, 2}, {2, 2}}, 1000,
       "0 1 2"},
      {"a page break starts a new page", {100, 100, 100}, {{1, 1}}, 100, "0/1 2"},
      {"a line overflowing an empty page is kept there", {100, 100}, {}, 5000, "0 1"},
      {"a broken line after a full page", {600, 600, 600, 600, 600}, {}, 1200, "0|1/2|3/4"},
  };
  Templates(Template(1000, 2500), Template(1000, 2500));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bars expects a part of one bar, so the bars of the previous case are removed first.
    bench.Do([&](CScoreOperator& op) { bench.Part()->RemoveAllButOne(&op); });
    Bars(c.widths);
    // The surviving bar may still carry a break mode from the case before. All modes are cleared
    // first and the marks of this case set afterwards.
    for (int b = 0; b < static_cast<int>(c.widths.size()); ++b) Mark(b, 0);
    for (const auto& mark : c.marks) Mark(mark.first, mark.second);
    factory.lineHeight = c.lineHeight;
    bench.Part()->RearrangePages(false);
    EXPECT_EQ(c.expected, Outcome());
  }
}

TEST_F(PageBreaking, TheLaidOutLineOfABarIsFoundByBarByNumberAndByIndex) {
  // Two bars of 600 exceed the width of 1000, so each bar gets its own line, and two lines of 1200
  // fill a page. Bar 2 therefore opens the second page.
  Bars({600, 600, 600, 600});
  Templates(Template(1000, 2500), Template(1000, 2500));
  factory.lineHeight = 1200;
  bench.Part()->RearrangePages(false);
  ASSERT_EQ("0|1/2|3", Outcome());
  ILaidOutLine* third = Page(1)->lines[0];
  EXPECT_EQ(third, bench.Part()->FindSystem(Bar(2)));
  EXPECT_EQ(third, bench.Part()->FindQVFSystemForMeasureNum(Bar(2)->GetNumber()));
  EXPECT_EQ(Page(0)->lines[0], bench.Part()->FindQVFSystemForMeasureNum(Bar(0)->GetNumber()));
  EXPECT_EQ(third, bench.Part()->FindQVFSystemForMeasureIdx(2));
  EXPECT_EQ(Page(1)->lines[1], bench.Part()->FindQVFSystemForMeasureIdx(3));
  // Lookups outside the part yield null: a number past the last bar, a negative index and a null
  // bar.
  EXPECT_EQ(nullptr, bench.Part()->FindQVFSystemForMeasureNum(Bar(3)->GetNumber() + 1));
  EXPECT_EQ(nullptr, bench.Part()->FindQVFSystemForMeasureIdx(-1));
  EXPECT_EQ(nullptr, bench.Part()->FindSystem(nullptr));
}

TEST_F(PageBreaking, TheFirstPageAloneReservesHeaderRoom) {
  Bars({1000, 1000, 1000, 1000});
  Templates(Template(1000, 2500), Template(1000, 2500));
  // The title fills reserve 0 and the composer reserve 1. Together they exceed the page's usable
  // height, yet the first line is still placed because the page is empty.
  bench.Part()->SetParamDirect(PART_SHOW_TITLE, 1);
  bench.Part()->SetParamDirect(PART_SHOW_COMPOSER, 1);
  bench.Part()->RearrangePages(false);
  // 1000 + 1000 + 4572 + 3048 leaves no room for a second line on page one;
  // later pages take two lines of 1000.
  EXPECT_EQ("0/1|2/3", Outcome());
  EXPECT_EQ(4572, Page(0)->GetHeaderReserve(0));
  EXPECT_EQ(3048, Page(0)->GetHeaderReserve(1));
  for (int p = 1; p < 3; ++p) {
    EXPECT_EQ(0, Page(p)->GetHeaderReserve(0));
    EXPECT_EQ(0, Page(p)->GetHeaderReserve(1));
  }
  for (int p = 0; p < 3; ++p) EXPECT_EQ(p, Page(p)->GetPageIndex()) << "the score lists the pages anew";
  // Exactly one call per line is expected, including for lines that one page refused and the next
  // one took.
  for (int p = 0; p < 3; ++p)
    for (ILaidOutLine* line : Page(p)->lines) EXPECT_EQ(1, static_cast<TestLine*>(line)->zones);
}

TEST_F(PageBreaking, APartWithoutBarsHasOneEmptyPage) {
  auto* part = new CPart(bench.m_Document.m_Generator.GetNewID());
  part->CreatePartEmpty(&bench.m_Score);
  bench.m_Score.AddPart(part);
  // The title is switched on to show that its reserve is set even on a page without a line.
  part->SetParamDirect(PART_SHOW_TITLE, 1);
  part->RearrangePages(false);
  ASSERT_EQ(1, part->GetNumberOfPages());
  EXPECT_EQ(0, part->GetPage(0)->GetNumOfSystems());
  EXPECT_EQ(4572, part->GetPage(0)->GetHeaderReserve(0));
  EXPECT_EQ(0, part->GetPage(0)->GetHeaderReserve(1));
}

TEST_F(PageBreaking, ALineRefusedByAFullPageTakesMoreBarsOnAWiderNextPage) {
  // The first page holds bar 0, since 600 + 600 exceeds 1000. The next line is refused because
  // 1000 + 1000 exceeds 1500, and on the page 2000 wide it is filled anew up to 3 * 600 = 1800.
  Bars({600, 600, 600, 600});
  Templates(Template(1000, 1500), Template(2000, 1500));
  bench.Part()->RearrangePages(false);
  EXPECT_EQ("0/1 2 3", Outcome());
}

TEST_F(PageBreaking, TheLongViewPutsEveryBarOnOneFittedPage) {
  Bars({500, 500, 500});
  // This break would split the bars in the paged layout; the long view has to ignore it.
  Mark(1, BARLINE_BREAK_PAGE);
  Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, 70);
  Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_RIGHT_INDENT, 30);
  Templates(Template(1000, 2500), Template(1000, 2500));
  factory.lineHeight = 700;
  // The three bars of 500 plus the first bar's indents of 70 and 30 give 1600.
  EXPECT_EQ(1600, bench.Grid()->CalculateMaximalWidth());
  // Switching the view lays the part out by itself, so no separate call to rearrange the pages
  // follows.
  bench.m_Score.SwitchToView(3);
  EXPECT_EQ("0 1 2", Outcome());
  EXPECT_EQ(1600 + 200, Page(0)->info.m_nWidth);
  EXPECT_EQ(700 + 200, Page(0)->info.m_nHeight);
}

TEST_F(PageBreaking, FixedBarsPerLineShareEachLinesWidthFromTheFirstBarToTheLast) {
  Bars({400, 400, 200, 400, 700});
  Templates(Template(1000, 2500), Template(1000, 2500));
  bench.Part()->RearrangePages(false);
  ASSERT_EQ("0 1 2|3/4", Outcome());
  // The range -5 to 99 reaches beyond both ends and must act as bars 0 to 4. Each bar gets 1000 /
  // 2 = 500, including bar 4, which ends up alone on its line.
  bench.ExpectRoundTrip("two per line",
                        [&](CScoreOperator& op) { bench.Part()->SetNumMeasuresPerSystem(&op, -5, 99, 2); });
  bench.Part()->RearrangePages(false);
  EXPECT_EQ("0 1|2 3/4", Outcome());
  for (int b = 0; b < 5; ++b) EXPECT_EQ(500, Bar(b)->GetFavouriteWidth()) << b;
}

TEST_F(PageBreaking, EmptyLinesAreAppendedWithTheLastBarsProperties) {
  Bars({400});
  Templates(Template(1000, 2500), Template(1000, 2500));
  // An unusual distance on the only bar makes it certain that the same value on bars 1 and 2 was
  // taken over from it.
  Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, 777);
  bench.ExpectRoundTrip("two lines", [&](CScoreOperator& op) { bench.Part()->AddEmptyPages(&op, 2, 0); });
  bench.Part()->RearrangePages(false);
  EXPECT_EQ("0|1/2", Outcome()) << "two lines of one bar each";
  for (int b = 1; b < 3; ++b) EXPECT_EQ(777, Bar(b)->GetFavouriteSystemParam(SYSTEM_DISTANCE)) << b;
}

TEST_F(PageBreaking, ReformattingKeepsTheLineBreaksAcrossATemplateChange) {
  Bars({400, 400, 200, 400, 700});
  Templates(Template(1000, 2500), Template(1000, 2500));
  bench.Part()->RearrangePages(false);
  ASSERT_EQ("0 1 2|3/4", Outcome());
  CPageInfoManager wider = bench.Part()->GetPageTemplates();
  wider.SetPageAtPosition(PAGE_POSITION_FIRST, Template(2000, 2500));
  wider.SetPageAtPosition(PAGE_POSITION_NORMAL, Template(2000, 2500));
  // Passing true keeps the line breaks by scaling the bars with the usable width. From 1000 to
  // 2000 every width doubles, so bars 0 to 2 fill 800 + 800 + 400 = 2000 exactly and bar 3 still
  // starts a new line.
  bench.ExpectRoundTrip("keep breaks",
                        [&](CScoreOperator& op) { bench.Part()->SetPageTemplates(&op, wider, true, nullptr); });
  bench.Part()->RearrangePages(false);
  EXPECT_EQ("0 1 2|3/4", Outcome());
  EXPECT_EQ((std::vector<int>{800, 800, 400, 800, 1400}),
            (std::vector<int>{Bar(0)->GetFavouriteWidth(), Bar(1)->GetFavouriteWidth(), Bar(2)->GetFavouriteWidth(),
                              Bar(3)->GetFavouriteWidth(), Bar(4)->GetFavouriteWidth()}));
  // Without keeping them the wider page takes more bars per line.
  const int widths[] = {400, 400, 200, 400, 700};
  // The widths were scaled above and must be put back first. Then 400 + 400 + 200 + 400 = 1400
  // fits into 2000, while adding 700 gives 2100 and sends bar 4 to the next line.
  for (int b = 0; b < 5; ++b) Bar(b)->SetFavouriteWidth(widths[b]);
  bench.Part()->RearrangePages(false);
  EXPECT_EQ("0 1 2 3|4", Outcome());
}

// After an edit of one bar the part is laid out again from near that bar:
// the outcome (breaks, page templates, header reserves, stretched lines,
// every line's zones) equals a full breaking of the edited part.
TEST_F(PageBreaking, AfterAnEditOfOneBarTheLayoutEqualsAFullOne) {
  // The kind decides how value is read: as the width of the edited bar, as a break mode, or as the
  // width of a bar inserted behind it.
  enum Kind { kWidth, kPageBreak, kNewBarAfter };
  struct Case {
    const char* what;
    int bars;
    int firstPageWidth;
    int edited;
    Kind kind;
    int value;
  } cases[] = {
      {"a wider bar moves every later break", 40, 1000, 7, kWidth, 600},
      {"a narrower bar rises into the line before", 40, 1000, 9, kWidth, 10},
      {"a narrower first bar of a page rises onto the page before", 40, 1000, 12, kWidth, 10},
      {"a change absorbed in its line keeps the later pages", 40, 1000, 19, kWidth, 200},
      {"a change of the last bar", 40, 1000, 39, kWidth, 900},
      {"a page break asked for before the bar", 40, 1000, 10, kPageBreak, BARLINE_BREAK_PAGE},
      {"a carried line on a page narrower than the first", 40, 2000, 13, kWidth, 400},
      {"a bar that no page shows yet: laid out in full", 40, 1000, 7, kNewBarAfter, 700},
  };
  Templates(Template(1000, 2500), Template(1000, 2500));
  factory.lineHeight = 1000;
  // Adds to the breaks each page's width, title reserve and index, and each line's stretched width
  // and zone count. A line kept from the old layout but stretched for the wrong page, or finished
  // twice, then shows up even when the breaks agree.
  auto layout = [&]() {
    std::string text = Outcome();
    for (int p = 0; p < bench.Part()->GetNumberOfPages(); ++p) {
      text += "\n" + std::to_string(Page(p)->info.m_nWidth) + " " + std::to_string(Page(p)->reserves[0]) + " " +
              std::to_string(Page(p)->GetPageIndex()) + ":";
      for (ILaidOutLine* line : Page(p)->lines) {
        auto* each = static_cast<TestLine*>(line);
        text += " " + std::to_string(each->stretchedTo) + "/" + std::to_string(each->zones);
      }
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bench.Do([&](CScoreOperator& op) { bench.Part()->RemoveAllButOne(&op); });
    // Bars of 300 stand three to a line of 1000. Widening bar 7 to 600 pushes bar 8 off its line,
    // since 300 + 600 + 300 = 1200, while narrowing bar 19 to 200 leaves 800, too much for another
    // 300.
    Bars(std::vector<int>(static_cast<size_t>(c.bars), 300));
    for (int b = 0; b < c.bars; ++b) Mark(b, 0);
    Templates(Template(c.firstPageWidth, 2500), Template(1000, 2500));
    bench.Part()->SetParamDirect(PART_SHOW_TITLE, 1);
    // The incremental layout starts from existing pages, so the part needs a full layout before
    // the edit is made.
    bench.Part()->RearrangePages(false);
    CSystem* edited = Bar(c.edited);
    if (c.kind == kWidth) edited->SetFavouriteWidth(c.value);
    if (c.kind == kPageBreak) Mark(c.edited, c.value);
    // From here on edited is the inserted bar, which the pages laid out above do not contain.
    if (c.kind == kNewBarAfter)
      edited = bench.Grid()->InsertNewSystem(static_cast<unsigned long>(c.edited + 1), c.value, 1);
    bench.Part()->RearrangePagesAfterEdit(false, edited);
    // The result must be captured as text now, because the full layout that follows replaces what
    // it describes.
    const std::string incremental = layout();
    bench.Part()->RearrangePages(false);
    const std::string full = layout();
    EXPECT_EQ(full, incremental);
  }
}

TEST_F(PageBreaking, AnEditKeepsThePagesItDoesNotReach) {
  // Three bars to a line and two lines to a page make six bars a page, so 60 bars give 10 pages
  // and page 4 holds bars 24 to 29.
  Bars(std::vector<int>(60, 300));
  Templates(Template(1000, 2500), Template(1000, 2500));
  bench.Part()->RearrangePages(false);
  ASSERT_EQ(10, bench.Part()->GetNumberOfPages());
  // The page pointers are remembered so that a page that was kept can be told from one that was
  // built again with the same content.
  std::vector<ILaidOutPage*> pages;
  for (int p = 0; p < 10; ++p) pages.push_back(bench.Part()->GetPage(p));
  // Bar 27 opens the second line of page 4 and narrows within it: page 4 is
  // laid out again, the next page starts with bar 30 again and is kept.
  Bar(27)->SetFavouriteWidth(200);
  // The narrowed line needs 200 + 300 + 300 = 800, and bar 30 would raise it to 1100, so the line
  // still ends with bar 29.
  bench.Part()->RearrangePagesAfterEdit(false, Bar(27));
  ASSERT_EQ(10, bench.Part()->GetNumberOfPages());
  // Both sides are truth values: the pointer must be unchanged for every page except page 4, where
  // it must differ.
  for (int p = 0; p < 10; ++p) EXPECT_EQ(p != 4, pages[p] == bench.Part()->GetPage(p)) << p;
  EXPECT_EQ("24 25 26|27 28 29", [&] {
    std::string text;
    for (ILaidOutLine* line : Page(4)->lines) {
      if (!text.empty()) text += "|";
      for (int k = 0; k < line->GetNumOfSystems(); ++k)
        text += (k > 0 ? " " : "") + std::to_string(line->GetSystem(k)->GetIndex());
    }
    return text;
  }());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
