// The whole-note localiser on drawn whole notes: alone, stacked and in
// clusters, on lines and in spaces, with ledger lines; shapes that are no
// whole note; the network's confirmation; the stave index.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recognition/localizers/CLocWholeNote.h"
#include "recognition/localizers/tests/SymbolPage.h"

namespace {

// A whole note whose centre lies on row cy, its left edge at column x.
void WholeNote(SymbolPage& p, int x, int cy) {
  p.Oval(x, cy - int(0.55 * p.d), 0, 0, 1.7, 1.1, 0.62, 0.86, -0.6);
}
// Row of the pitch (128 the bottom line, 136 the top line).
int RowOf(const SymbolPage& p, int pitch) { return p.Y(4) - (pitch - 128) * p.d / 2; }

// Ledger lines for the pitch, as wide as a note and a little more.
void LedgerLines(SymbolPage& p, int x, int pitch) {
  for (int k = 138; k <= pitch; k += 2) p.Line(RowOf(p, k), x - p.d / 3, x + 2 * p.d);
  for (int k = 126; k >= pitch; k -= 2) p.Line(RowOf(p, k), x - p.d / 3, x + 2 * p.d);
}

struct Localiser {
  SymbolPage& p;
  CLocWholeNote loc{&p.rr.m_rle, &p.cuts, p.descr.get(), p.projection.data(), &p.page};
  explicit Localiser(SymbolPage& page) : p(page) {}
};

}  // namespace

TEST(WholeNoteLocalizer, AloneOnLinesAndInSpacesWithTheirLedgerLines) {
  for (int d : {16, 20, 26}) {
    for (int pitch : {125, 126, 127, 128, 129, 130, 131, 132, 135, 136, 137, 138, 139, 140}) {
      SymbolPage p(d);
      WholeNote(p, 200, RowOf(p, pitch));
      const CRect box = p.TakeBox();
      LedgerLines(p, 200, pitch);
      p.Load();
      Localiser l(p);
      CRect r = box;
      ASSERT_TRUE(l.loc.Init(r, 0));
      const std::string what = "pitch " + std::to_string(pitch) + " at d = " + std::to_string(d);
      ASSERT_TRUE(l.loc.RecognizeInRect(r, p.params())) << what;
      ASSERT_EQ(1, l.loc.getCount()) << what;
      EXPECT_EQ(pitch, l.loc.GetPitch(0)) << what;
      EXPECT_EQ(pitch % 2 == 0, l.loc.GetOnLine()) << what;
      // The fitted note is the drawn one, give or take a column.
      const CRect& n = l.loc.GetNote(0);
      EXPECT_LE(std::abs(n.left - box.left) + std::abs(n.right - box.right), 3) << what;
      EXPECT_EQ(box.top, n.top) << what;
      EXPECT_EQ(box.bottom, n.bottom) << what;
      // On a line the hole is measured across it: both parts and the line.
      EXPECT_GT(l.loc.GetHoleHeight(), 0.6 * d) << what;
      const int ledger = pitch > 137 ? (pitch - 136) / 2 : pitch < 127 ? (128 - pitch) / 2 : 0;
      if (pitch > 137 || pitch < 127) {
        EXPECT_EQ(ledger, l.loc.GetLedgerLines()) << what;
      }
    }
  }
}

TEST(WholeNoteLocalizer, ShapesThatAreNoWholeNote) {
  struct Case {
    const char* what;
    std::function<void(SymbolPage&)> draw;
    int ledger;  // ledger lines drawn for this pitch, 0 for none
  };
  const Case cases[] = {
      {"a note three steps above the top line without its ledger line",
       [](SymbolPage& p) { WholeNote(p, 200, RowOf(p, 139)); }, 0},
      {"a note five steps above the top line with one ledger line",
       [](SymbolPage& p) { WholeNote(p, 200, RowOf(p, 141)); }, 138},
      {"a filled notehead", [](SymbolPage& p) { p.Oval(200, RowOf(p, 131) - int(0.55 * p.d), 0, 0, 1.7, 1.1); }, 0},
      {"an open head with a stroke through its middle",
       [](SymbolPage& p) {
         WholeNote(p, 200, RowOf(p, 131));
         p.Polygon(200, RowOf(p, 131) - int(0.55 * p.d), {{0.8, 0}, {0.92, 0}, {0.92, 1.1}, {0.8, 1.1}});
       },
       0},
      {"a ring as narrow as a space",
       [](SymbolPage& p) { p.Oval(200, RowOf(p, 131) - int(0.55 * p.d), 0, 0, 1.1, 1.1, 0.6, 0.7); }, 0},
  };
  for (int d : {16, 20, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      c.draw(p);
      const CRect box = p.TakeBox();
      if (c.ledger) LedgerLines(p, 200, c.ledger);
      p.Load();
      Localiser l(p);
      CRect r = box;
      ASSERT_TRUE(l.loc.Init(r, 0));
      EXPECT_FALSE(l.loc.RecognizeInRect(r, p.params())) << c.what << " at d = " << d;
      EXPECT_EQ(0, l.loc.getCount()) << c.what << " at d = " << d;
    }
  }
}

TEST(WholeNoteLocalizer, ClustersBesideTheFirstNote) {
  // The first note at pitch 131; the second a step higher or lower, beside it.
  struct Case {
    const char* what;
    int pitch, dx;  // dx in note widths
    std::vector<int> pitches;
  };
  const Case cases[] = {
      {"right and higher", 132, 1, {131, 132}},
      {"right and lower", 130, 1, {131, 130}},
      {"left and lower", 130, -1, {131, 130}},
      {"left and higher alone is not looked for", 132, -1, {131}},
      {"no second note", 0, 0, {131}},
  };
  for (int d : {16, 20, 26}) {
    for (const Case& c : cases) {
      SymbolPage p(d);
      const int x = 250;
      WholeNote(p, x, RowOf(p, 131));
      const CRect first = p.TakeBox();
      if (c.pitch) WholeNote(p, x + c.dx * first.Width(), RowOf(p, c.pitch));
      p.Load();
      Localiser l(p);
      CRect r = first;
      ASSERT_TRUE(l.loc.Init(r, 0));
      l.loc.ClearNotes();
      ASSERT_TRUE(l.loc.RecognizeInRect(r, p.params())) << c.what;
      l.loc.RecognizeCluster(r, p.params());
      std::vector<int> got;
      for (int i = 0; i < l.loc.getCount(); ++i) got.push_back(l.loc.GetPitch(i));
      EXPECT_EQ(c.pitches, got) << c.what << " at d = " << d;
    }
  }
}

TEST(WholeNoteLocalizer, TheUnloadedNetworkRemovesTheNotesInsideThePage) {
  // A third stacked in one rectangle (two slots), at the page's left edge,
  // where the network's window leaves the page, and again inside the page.
  for (int d : {16, 20, 26}) {
    SymbolPage p(d, 220, false);
    for (int k = 0; k < 5; ++k) p.Line(p.Y(k), 0, SymbolPage::kWidth);
    for (int x : {2, 300}) {
      WholeNote(p, x, RowOf(p, 131));
      WholeNote(p, x, RowOf(p, 133));
    }
    p.Load();
    const CRect edge(0, RowOf(p, 133) - int(0.55 * p.d), 2 + int(1.7 * d) + 1, RowOf(p, 131) + int(0.6 * p.d));
    const CRect inside(edge.left + 298, edge.top, edge.right + 298, edge.bottom);
    Localiser l(p);
    int first = -1, second = -7;
    CRect r = edge;
    ASSERT_TRUE(l.loc.Recognize(r, 0, first, second, p.params())) << d;
    EXPECT_EQ(0, first);
    EXPECT_EQ(-7, second);
    ASSERT_EQ(2, l.loc.getCount()) << d;
    EXPECT_EQ(133, l.loc.GetPitch(0)) << d;
    EXPECT_EQ(131, l.loc.GetPitch(1)) << d;
    EXPECT_EQ(edge, r);

    r = inside;
    EXPECT_FALSE(l.loc.Recognize(r, 0, first, second, p.params())) << d;
    EXPECT_EQ(0, l.loc.getCount()) << d;
  }
}

TEST(WholeNoteLocalizer, StaveIndexesAndTheListOfNotes) {
  SymbolPage p(20);
  WholeNote(p, 200, RowOf(p, 131));
  const CRect box = p.TakeBox();
  p.Load();
  Localiser l(p);
  for (int stave : {-1, -36, 36, 1000}) {
    CRect r = box;
    EXPECT_FALSE(l.loc.Init(r, stave)) << stave;
    int first = -1, second = -1;
    EXPECT_FALSE(l.loc.Recognize(r, stave, first, second, p.params())) << stave;
    EXPECT_EQ(0, first) << stave;
  }

  // The list the collector reads holds ten notes at most.
  CLocWholeNote list;
  for (int i = 0; i < 12; ++i) list.InsertExternalNote(CRect(10 * i, 0, 10 * i + 8, 6), 120 + i);
  ASSERT_EQ(CLocWholeNote::kMaxNotes, list.getCount());
  EXPECT_EQ(129, list.GetPitch(9));
  EXPECT_EQ(CRect(90, 0, 98, 6), list.GetNote(9));
  list.ClearNotes();
  EXPECT_EQ(0, list.getCount());
  list.InsertExternalNote(CRect(1, 2, 3, 4), 130);
  EXPECT_EQ(130, list.GetPitch(0));
}

TEST(WholeNoteLocalizer, OnAThickLineTheHalvesOfTheHoleMayBeLessThanAThirdOfASpace) {
  // A thick staff or ledger line through a small note leaves each half of
  // the hole about a quarter of a space high (engraved notes at small staff
  // sizes); the two halves and the line still make the hole.
  struct Case {
    int d, thickness, pitch;
  };
  const Case cases[] = {{20, 6, 126}, {20, 6, 130}, {20, 6, 136}};
  for (const Case& c : cases) {
    SymbolPage p(c.d);
    const int x = 200, y = RowOf(p, c.pitch);
    WholeNote(p, x, y);
    const CRect box = p.TakeBox();
    p.image.Fill(x - c.d / 3, y - c.thickness / 2, x + 2 * c.d, y - c.thickness / 2 + c.thickness);
    p.Load();
    Localiser l(p);
    CRect r = box;
    const std::string what = "pitch " + std::to_string(c.pitch) + " at d = " + std::to_string(c.d);
    ASSERT_TRUE(l.loc.Init(r, 0)) << what;
    EXPECT_TRUE(l.loc.RecognizeInRect(r, p.params())) << what;
    EXPECT_TRUE(l.loc.GetOnLine()) << what;
    EXPECT_GT(l.loc.GetHoleHeight(), 0.6 * c.d) << what;
  }
}
