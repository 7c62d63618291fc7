// Barline correction on drawn stave barline tables: thin and thick widths per
// system, barlines supplied or removed across the staves of a system, and
// the kind vote.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace {

// A barline as a test writes it: left edge and width in columns, and the kind bits that go into
// the entry's fifth word.
struct Line {
  int left, width, kind;
};

// Holds one page description and its barline table. System writes the rows, a correction routine
// changes them in place, and Lefts and Kinds read them back.
struct Tables : ::testing::Test {
  Tables() {
    rr.SetResolution(300);  // u = 4
    // Zeroed, so every row starts with a count of 0. The helpers and m_correctedBars all use the
    // first of the 36 tables in this block.
    table = new int16_t[kMaxStaves][kMaxStaves][kBarEntries][5]();
    rr.m_correctedBars = (*table);
  }
  ~Tables() override { delete[] table; }
  // Staves 0 .. staves-1 of one system, each with its lines.
  void System(const std::vector<std::vector<Line>>& staves) {
    page.staveCount = int(staves.size());
    for (size_t s = 0; s < staves.size(); ++s) {
      // A 4 joins a stave to the one below it, so three staves get 4, 4, 0 and the system ends at
      // the last.
      page.stave[s].w[StaveDescr::kConnection] = s + 1 < staves.size() ? 4 : 0;
      BarlineRow& row = (*table)[s];
      // The header counts itself: two lines give 3. Entries left from a longer earlier case lie
      // beyond the count and are not read.
      row[0][0] = int16_t(staves[s].size() + 1);
      for (size_t k = 0; k < staves[s].size(); ++k) {
        const Line& l = staves[s][k];
        // The line {600, 3, 2} on stave 1 becomes 600, 300, 603, 380 with kind 2.
        const int16_t e[5] = {int16_t(l.left), int16_t(100 + 200 * s), int16_t(l.left + l.width),
                              int16_t(180 + 200 * s), int16_t(l.kind)};
        std::copy(e, e + 5, row[k + 1]);
      }
    }
  }
  std::vector<int> Lefts(int s) const {
    std::vector<int> v;
    for (int k = 1; k < (*table)[s][0][0]; ++k) v.push_back((*table)[s][k][0]);
    return v;
  }
  std::vector<int> Kinds(int s) const {
    std::vector<int> v;
    for (int k = 1; k < (*table)[s][0][0]; ++k) v.push_back((*table)[s][k][4]);
    return v;
  }
  CRecogRoutines rr;
  PageDescr page{};
  int16_t (*table)[kMaxStaves][kBarEntries][5];
};

// Runs the width step alone. Lines go in as kind 1 and come out as 2 (thin) or 4 (thick) by
// comparison within the system: widths 3 and 4 are both thin, while 12 and 13 beside 3 are thick.
// Higher bits survive, so 64 | 1 becomes 64 | 2.
TEST_F(Tables, WidthsOfASystem) {
  struct Case {
    const char* what;
    std::vector<std::vector<Line>> staves;
    std::vector<std::vector<int>> kinds;
  } cases[] = {
      {"one common width stays thin",
       {{{300, 3, 1}, {600, 4, 1}, {900, 3, 1}}, {{300, 3, 1}, {600, 3, 1}, {900, 4, 1}}},
       {{2, 2, 2}, {2, 2, 2}}},
      {"a final bar's thick line",
       {{{300, 3, 1}, {880, 3, 1}, {890, 12, 1}}, {{300, 3, 1}, {880, 3, 1}, {890, 13, 1}}},
       {{2, 2, 4}, {2, 2, 4}}},
      {"ending bits stay, no line stays empty",
       {{{300, 3, 64 | 1}, {600, 12, 1}}, {{300, 3, 0}, {600, 12, 1}}},
       {{64 | 2, 4}, {2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    System(c.staves);
    rr.UnifyBarsWidthInSystem(0, int16_t(c.staves.size()));
    for (size_t s = 0; s < c.staves.size(); ++s) EXPECT_EQ(c.kinds[s], Kinds(int(s))) << "stave " << s;
  }
}

TEST_F(Tables, AlignmentAcrossTheStavesOfASystem) {
  struct Case {
    const char* what;
    std::vector<std::vector<Line>> staves;
    std::vector<std::vector<int>> lefts;
  } cases[] = {
      {"a line missed on one stave of three is supplied at the agreed x",
       {{{300, 3, 2}, {600, 3, 2}, {900, 3, 2}}, {{302, 3, 2}, {900, 3, 2}}, {{301, 3, 2}, {605, 3, 2}, {901, 3, 2}}},
       {{300, 600, 900}, {302, 600, 900}, {301, 605, 901}}},
      {"a stray line seen on one stave of three is removed",
       {{{300, 3, 2}, {450, 3, 2}, {900, 3, 2}}, {{300, 3, 2}, {900, 3, 2}}, {{300, 3, 2}, {900, 3, 2}}},
       {{300, 900}, {300, 900}, {300, 900}}},
      {"the rows end with the system's shortest count",
       {{{300, 3, 2}, {900, 3, 2}}, {{300, 3, 2}, {900, 3, 2}, {990, 3, 2}}},
       {{300, 900}, {300, 900}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    System(c.staves);
    EXPECT_EQ(1, rr.CorrectBarlineRecognition(&page, table));
    // Lines already present keep their own x, such as 302 and 605, even where the staves differ by
    // a few columns.
    for (size_t s = 0; s < c.staves.size(); ++s) EXPECT_EQ(c.lefts[s], Lefts(int(s))) << "stave " << s;
  }
  // The supplied line is one unit wide.
  System(cases[0].staves);
  // The rows had to be written again first, because the loop left its last case in the table.
  rr.CorrectBarlineRecognition(&page, table);
  // The unit is 4 at 300 dpi, so the line supplied at 600 ends at 604, where a drawn one of width
  // 3 would end at 603.
  EXPECT_EQ(604, (*table)[1][2][2]);
}

TEST_F(Tables, KindsFollowTheSystemsMajority) {
  // Repeat-dot bit 16 seen on two of three staves; one stave's thick bit
  // stays its own.
  System({{{300, 3, 2 | 16}}, {{300, 3, 2 | 16}}, {{300, 12, 4}}});
  rr.CorrectBarlineRecognition(&page, table);
  EXPECT_EQ(std::vector<int>{18}, Kinds(0));
  EXPECT_EQ(std::vector<int>{18}, Kinds(1));
  // 4 | 2 | 16 = 22: the bits that two of the three staves share are added here, while the thick
  // bit of this stave alone does not spread to the others.
  EXPECT_EQ(std::vector<int>{22}, Kinds(2));
  // Staves of two systems are never aligned with each other.
  System({{{300, 3, 2}}, {{700, 3, 2}}});
  // System has just joined the two staves; clearing the word makes each a system of its own, so
  // neither line is supplied to the other stave or removed.
  page.stave[0].w[StaveDescr::kConnection] = 0;
  rr.CorrectBarlineRecognition(&page, table);
  EXPECT_EQ(std::vector<int>{300}, Lefts(0));
  EXPECT_EQ(std::vector<int>{700}, Lefts(1));
}

}  // namespace
