// Ledger lines beside a drawn stave (five lines 10 apart from row 100, so
// the window is 15 columns wide): stacks above and below, short lines,
// separate notes, and ledger lines too close to their reference or
// reaching the next stave.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/recognizers/LedgerLinesRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct LedgerLines : ::testing::Test, DrawnPage {
  LedgerLines() {
    for (int j = 0; j < 5; ++j) Fill(20, kTop + j * kD, kWidth - 20, kTop + j * kD + 2);
  }
  // A ledger line of 2 rows from row y.
  void Ledger(int x0, int x1, int y) { Fill(x0, y, x1, y + 2); }
  std::vector<LedgerGroup> Run(bool above) {
    Done();
    std::vector<LedgerGroup> groups;
    LedgerLinesRecognizer(page).Recognize(20, kWidth - 20, above, params(), groups);
    return groups;
  }
  static std::vector<int> Rows(const LedgerGroup& g) {
    std::vector<int> rows;
    for (const varnok::Rect& r : g.lines) rows.push_back(r.y);
    return rows;
  }
};

TEST_F(LedgerLines, StackAboveIsOneGroupFromTheStaveOutward) {
  Ledger(150, 172, 90);
  Ledger(150, 172, 80);
  Ledger(150, 172, 70);
  Fill(155, 64, 167, 74);  // a head on the top ledger line
  const std::vector<LedgerGroup> groups = Run(true);
  ASSERT_EQ(1u, groups.size());
  EXPECT_EQ((std::vector<int>{90, 80, 70}), Rows(groups[0]));
  // Windows that are partly off the line still see more than 700 of 1000
  // ink: the line found may start up to 4 columns early.
  const varnok::Rect u = groups[0].UnionRect();
  EXPECT_NEAR(150, u.x, 4);
  EXPECT_NEAR(172, u.xEnd(), 4);
  EXPECT_EQ(70, u.y);
  EXPECT_EQ(21, u.height);
  EXPECT_TRUE(Run(false).empty());
}

TEST_F(LedgerLines, NotesApartAreGroupsApart) {
  Ledger(150, 172, 150);
  Ledger(150, 172, 160);
  Ledger(250, 268, 150);  // a gap between the two notes' lines
  const std::vector<LedgerGroup> groups = Run(false);
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ((std::vector<int>{150, 160}), Rows(groups[0]));
  EXPECT_EQ((std::vector<int>{150}), Rows(groups[1]));
  EXPECT_NEAR(250, groups[1].lines[0].x, 4);
}

// A band must be more than 700 of 1000 ink over the whole window: 10 of
// its 15 columns are not enough, 11 are.
TEST_F(LedgerLines, ALineFillingTooLittleOfTheWindowIsNotFound) {
  Ledger(150, 160, 90);
  EXPECT_TRUE(Run(true).empty());
  Ledger(150, 161, 90);
  EXPECT_EQ(1u, Run(true).size());
}

TEST_F(LedgerLines, TooCloseOrOnTheNextStaveIsRejected) {
  StaveDescr lower = stave;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 5; ++j) lower.cut[k].y[j] = 220 + j * kD;
  page.SetStaveParams(1, &lower, &routines.m_page, 14, 15, 0);
  Done();
  const LedgerLinesRecognizer r(page);
  struct Case {
    int reference, mean;
    bool accepted;
  } cases[] = {
      {140, 144, false},  // 4 rows: under half a line distance (5)
      {140, 145, true},
      {140, 219, true},   // short of the next stave's top line at 220
      {140, 220, false},  // on it
      {100, 95, true},    // above the first stave: no neighbour
      {100, -1, false},   // off the page
      {300, 299, false},
  };
  for (const Case& c : cases) {
    LedgerLinesRecognizer::Ledger l;
    l.rect = varnok::Rect(150, c.mean, 20, 2);
    l.meanRow = c.mean;
    l.referenceRow = c.reference;
    EXPECT_EQ(c.accepted, r.TestLedgerLine(l, *page.GetLocStave(0))) << c.reference << " " << c.mean;
  }
  // Above the second stave the first stave's bottom line (row 140) bounds it.
  for (auto [mean, accepted] : {std::pair{141, true}, {140, false}}) {
    LedgerLinesRecognizer::Ledger up;
    up.rect = varnok::Rect(150, mean, 20, 2);
    up.meanRow = mean;
    up.referenceRow = 220;
    EXPECT_EQ(accepted, r.TestLedgerLine(up, *page.GetLocStave(1))) << mean;
  }
}

}  // namespace
