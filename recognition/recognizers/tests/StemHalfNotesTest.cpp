// Open heads along a stem on drawn pages (five lines 10 apart from row 100:
// row 100 the top line, position 136; row 140 the bottom line, 128), with
// stand-in stem-note networks that answer "open head" or "nothing" for every
// square, so the drawing decides where a head is tried; and once with the
// trained networks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/LedgerLinesRecognizer.h"
#include "recognition/recognizers/StemHalfNotesRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "recognition/recognizers/tests/StandInNetworks.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

constexpr int kStickLeft = 200, kStickRight = 203;

void Lines(DrawnPage& p) {
  for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
}

// An engraved open head: a tilted ring around (cx, cy).
void OpenHead(DrawnPage& p, double cx, double cy) {
  auto inside = [](double dx, double dy, double a, double b, double angle) {
    const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b) <= 1;
  };
  for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
    for (int x = int(cx) - 10; x <= int(cx) + 10; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (inside(dx, dy, 7.6, 5.2, 0.35) && !inside(dx, dy, 6.2, 2.4, 0.6)) p.Fill(x, y, x + 1, y + 1);
    }
}

// The row of a head's centre at the position (lines are rows y, y + 1).
int RowOf(int position) { return 100 + (136 - position) * 5 + 1; }
// The centre column of a head left of the stick, touching it.
constexpr double kLeftHead = kStickLeft - 7.5;

// Notehead-sized candidates left and right of the stick at the positions.
std::vector<CLocStem::TNoteTry> Candidates(std::initializer_list<int> positions) {
  std::vector<CLocStem::TNoteTry> tries;
  for (int side = 0; side < 2; ++side)
    for (int p : positions) {
      CLocStem::TNoteTry t;
      const int top = RowOf(p) - 4;
      t.m_rc = side == 0 ? CRect(kStickLeft - 15, top, kStickLeft, top + 9) : CRect(kStickRight, top, kStickRight + 15, top + 9);
      t.m_eSide = side;
      t.m_nPitch = p;
      tries.push_back(t);
    }
  return tries;
}

std::vector<int> Positions(const StemHalfNotesRecognizer::Found& found) {
  std::vector<int> out;
  for (const CLocStem::TNoteTry& t : found) out.push_back(t.m_nPitch);
  return out;
}

// The stem-note networks: 0 answers "open head", 1 "nothing". A stand-in
// answers whatever it is shown, so that a head's neighbouring positions
// (half a line distance off, overlapping it) would pass too; the tests draw
// heads on lines only or in spaces only and let only that network say yes.
using Nets = std::vector<std::pair<std::string, unsigned>>;
const Nets kOnLines = {{"stemNotesLinesNet", 0}, {"stemNotesSpacesNet", 1}};
const Nets kInSpaces = {{"stemNotesLinesNet", 1}, {"stemNotesSpacesNet", 0}};
const Nets kNothing = {{"stemNotesLinesNet", 1}, {"stemNotesSpacesNet", 1}};

TEST(StemHalfNotes, UncoveredPositionsOnTheStaveAreTriedAndConfirmed) {
  struct Case {
    const char* what;
    int head;
    const Nets* nets;
    int noteAt;  // a note the stem already has there (0: none)
    std::vector<int> expected;
    int top = 95, bottom = 145;  // the stick's rows
  } cases[] = {
      {"a head in a space below the candidates", 133, &kInSpaces, 0, {133}},
      {"a head on a line", 130, &kOnLines, 0, {130}},
      {"the networks see no head", 133, &kNothing, 0, {}},
      {"the stem already holds the note", 133, &kInSpaces, 133, {}},
      // The stave is 40 rows high (rows 100 to 140).
      {"a stick a stave height beyond both outer lines", 133, &kInSpaces, 0, {133}, 60, 180},
      {"a stick through the system: a barline, no stem", 133, &kInSpaces, 0, {}, 59, 181},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, c.top, kStickRight, c.bottom);
    OpenHead(p, kLeftHead, RowOf(c.head));
    p.Done();
    StandInNetworks nets(*c.nets);
    p.page.SetVarnok(&nets.facade());
    CLocStem stem(&p.page, true);
    stem.m_rcStem = CRect(kStickLeft, c.top, kStickRight, c.bottom);
    if (c.noteAt) stem.AddNote(CRect(kStickLeft - 15, RowOf(c.noteAt) - 4, kStickLeft, RowOf(c.noteAt) + 5), c.noteAt);
    // The stem's own candidates cover the top of the stave only.
    const std::vector<CLocStem::TNoteTry> tries = Candidates({136, 135, 134});
    StemHalfNotesRecognizer recognizer(stem, tries.data(), tries.data() + tries.size(), p.params());
    StemHalfNotesRecognizer::Found found;
    recognizer.Recognize(found);
    EXPECT_EQ(c.expected, Positions(found));
    for (const CLocStem::TNoteTry& t : found) {
      EXPECT_EQ(CLocStem::kLeft, t.m_eSide);
      // Narrowed to one line distance on the stem side.
      EXPECT_EQ(10, t.m_rc.Width());
      EXPECT_LE(t.m_rc.right, kStickRight);
      EXPECT_GE(t.m_rc.right, kStickLeft);
    }
    ASSERT_EQ(found.size(), recognizer.Sureties().size());
  }
}

// A stem above the stave whose candidates all lie above it: the level just
// above the top line falls in both stretches the walk examines; its head is
// found once.
TEST(StemHalfNotes, APositionFoundOnceIsNotFoundAgain) {
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, 60, kStickRight, 98);
  OpenHead(p, kLeftHead, RowOf(137));
  p.Done();
  StandInNetworks nets(kInSpaces);
  p.page.SetVarnok(&nets.facade());
  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(kStickLeft, 60, kStickRight, 98);
  const std::vector<CLocStem::TNoteTry> tries = Candidates({141, 140, 139, 138});
  StemHalfNotesRecognizer recognizer(stem, tries.data(), tries.data() + tries.size(), p.params());
  StemHalfNotesRecognizer::Found found;
  recognizer.Recognize(found);
  EXPECT_EQ(std::vector<int>{137}, Positions(found));
}

TEST(StemHalfNotes, RowsNextToABeamOrOffTheStemAreNotExamined) {
  DrawnPage p;
  p.Done();
  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(kStickLeft, 100, kStickRight, 160);
  StemHalfNotesRecognizer recognizer(stem, nullptr, nullptr, p.params());
  StemHalfNotesRecognizer::Info info = recognizer.ComputeInfo();
  // Without beams: the stick widened by (d + 1) / 2 = 5 rows each way.
  EXPECT_EQ(varnok::Rect(kStickLeft, 95, 3, 70), info.stemArea);
  info.beamAreas[0] = varnok::Rect(kStickLeft, 95, 3, 12);  // rows 95..106
  struct Case {
    int y;
    bool examined;
  } cases[] = {{94, false}, {95, false}, {106, false}, {107, true}, {164, true}, {165, false}};
  for (const Case& c : cases) EXPECT_EQ(c.examined, recognizer.CheckYCorrectness(c.y, info)) << c.y;
}

TEST(StemHalfNotes, MedianSizeOfTheCandidates) {
  DrawnPage p;
  p.Done();
  CLocStem stem(&p.page, true);
  std::vector<CLocStem::TNoteTry> tries(5);
  const int sizes[5][2] = {{14, 9}, {20, 7}, {12, 11}, {15, 8}, {13, 10}};
  for (int i = 0; i < 5; ++i) tries[size_t(i)].m_rc = CRect(0, 0, sizes[i][0], sizes[i][1]);
  StemHalfNotesRecognizer recognizer(stem, tries.data(), tries.data() + 5, p.params());
  // Widths and heights each take their own middle: 14 and 9.
  const CSize m = recognizer.ComputeMedianSize();
  EXPECT_EQ(14, m.cx);
  EXPECT_EQ(9, m.cy);
  StemHalfNotesRecognizer none(stem, nullptr, nullptr, p.params());
  EXPECT_EQ(0, none.ComputeMedianSize().cx);
}

TEST(StemHalfNotes, LedgerGroupsAreWalkedOutwardLineSpaceLineSpace) {
  struct Case {
    const char* what;
    bool above;
    std::vector<int> heads;  // positions drawn
    const Nets* nets;
  } cases[] = {
      {"above: on both ledger lines", true, {138, 140}, &kOnLines},
      {"above: between the ledger lines and in the space beyond them", true, {139, 141}, &kInSpaces},
      {"below: between the ledger lines and in the space beyond them", false, {125, 123}, &kInSpaces},
      {"below: on both ledger lines", false, {126, 124}, &kOnLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    // Two ledger lines beside the stick, one line distance apart.
    for (int k = 1; k <= 2; ++k) {
      const int row = c.above ? 100 - 10 * k : 140 + 10 * k;
      p.Fill(kStickLeft - 17, row, kStickRight + 17, row + 2);
    }
    const int top = c.above ? 60 : 110, bottom = c.above ? 130 : 190;
    p.Fill(kStickLeft, top, kStickRight, bottom);
    for (int h : c.heads) OpenHead(p, kLeftHead, RowOf(h));
    p.Done();
    StandInNetworks nets(*c.nets);
    p.page.SetVarnok(&nets.facade());
    CLocStem stem(&p.page, true);
    stem.m_rcStem = CRect(kStickLeft, top, kStickRight, bottom);
    // Candidates fill the stave: only the ledger lines are left.
    const std::vector<CLocStem::TNoteTry> tries =
        Candidates({137, 136, 135, 134, 133, 132, 131, 130, 129, 128, 127});
    StemHalfNotesRecognizer recognizer(stem, tries.data(), tries.data() + tries.size(), p.params());
    StemHalfNotesRecognizer::Found found;
    recognizer.Recognize(found);
    // Found in the walk's order: from the stave outward.
    EXPECT_EQ(c.heads, Positions(found));
  }
}

// The trained stem-note networks confirm an open head drawn on a line and
// one in a space below a stem's candidates, and see none where the stave is
// empty.
TEST(StemHalfNotes, TheTrainedNetworksConfirmHeadsInTheirOwnWindow) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  struct Case {
    const char* what;
    int head;  // 0: none drawn
    std::vector<int> expected;
  } cases[] = {
      {"a head in a space", 131, {131}},
      {"a head on a line", 130, {130}},
      {"no head", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, 95, kStickRight, 145);
    if (c.head) OpenHead(p, kLeftHead, RowOf(c.head));
    p.Done();
    auto grey = std::make_shared<varnok::Image>(DrawnPage::kWidth, DrawnPage::kHeight, varnok::Image::Grayscale8);
    for (int y = 0; y < DrawnPage::kHeight; ++y) {
      unsigned char* out = grey->data(0, y, 0);
      const BYTE* row = &p.bits[size_t(DrawnPage::kHeight - 1 - y) * size_t(DrawnPage::RowBytes())];
      for (int x = 0; x < DrawnPage::kWidth; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
    library.setSourceImage(grey);
    p.page.SetVarnok(&library);
    CLocStem stem(&p.page, true);
    stem.m_rcStem = CRect(kStickLeft, 95, kStickRight, 145);
    const std::vector<CLocStem::TNoteTry> tries = Candidates({136, 135, 134});
    StemHalfNotesRecognizer recognizer(stem, tries.data(), tries.data() + tries.size(), p.params());
    StemHalfNotesRecognizer::Found found;
    recognizer.Recognize(found);
    EXPECT_EQ(c.expected, Positions(found));
    p.page.SetVarnok(nullptr);
  }
}

}  // namespace
