// Key changes inside a stave: the walk over the signature table's measure
// columns looks right of each barline from the second measure on, records a
// change that the old key allows and leaves each column the key it holds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/localizers/SignatureTable.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

constexpr int kTop = 200, kSpace = 20, kThick = 2, kLeft = 100, kRight = 1500;

int StepRow(int s) { return kTop + 4 * kSpace - s * kSpace / 2 + kThick / 2; }

// A sharp centred on row yc, its left edge at x.
void Sharp(InkPage& p, int x, int yc) {
  const int d = kSpace;
  p.Fill(x + 4, yc - 3 * d / 2, x + 7, yc + 5 * d / 4);
  p.Fill(x + 13, yc - 7 * d / 4, x + 16, yc + 5 * d / 4 - 4);
  p.Slant(x, yc - d / 2 + 3, x + 19, yc - d / 2 - 3, 6);
  p.Slant(x, yc + d / 2 + 3, x + 19, yc + d / 2 - 3, 6);
}

// A natural on row yc, its left edge at x: the left stroke stands higher,
// the right one lower, joined by two bars rising to the right.
void Natural(InkPage& p, int x, int yc) {
  const int d = kSpace;
  p.Fill(x + 2, yc - 3 * d / 2, x + 5, yc + d / 2 + 3);
  p.Fill(x + 11, yc - d / 2 - 3, x + 14, yc + 3 * d / 2);
  p.Slant(x + 2, yc - d / 2 + 2, x + 14, yc - d / 2 - 2, 5);
  p.Slant(x + 2, yc + d / 2 + 2, x + 14, yc + d / 2 - 2, 5);
}

// The keys the routines hand to the page: (stave, flats, count, x).
struct Recorder : IPageNotation {
  struct Key {
    int stave, flats, count, x;
  };
  std::vector<Key> keys;
  int RecognizePageNotation(PageDescr*, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override {
    return 1;
  }
  void AddBarline(int, QZRECT*, bool, int) override {}
  void AddClef(int, const QZRECT&, int) override {}
  void AddKeySign(int stave, int flats, int count, const QZRECT& rect) override {
    keys.push_back({stave, flats, count, rect.left});
  }
};

IPageNotation* MakeRecorder(CRecogRoutines&) { return new Recorder; }

}  // namespace

TEST(SignatureChanges, KeyChangesRightOfTheBarlines) {
  // Barlines (their right edges) of one treble stave: the stave start, then
  // four measures.
  const int bars[] = {kLeft + 60, 400, 700, 1000, 1300};
  struct Case {
    const char* what;
    std::map<int, int> sharps;  // measure -> sharps drawn right of its barline
    std::vector<int> recorded;  // counts recorded, measure by measure
    std::vector<int> keys;      // column keys of measures 2 to 4
    std::map<int, int> naturals = {};  // measure -> naturals before its sharps
  } cases[] = {
      {"no change", {}, {}, {0, 0, 0}},
      {"three sharps, then a longer key", {{2, 3}, {4, 4}}, {3, 4}, {0x103, 0, 0x104}},
      {"fewer sharps without naturals are no change", {{2, 3}, {3, 2}}, {3}, {0x103, 0, 0}},
      {"the stave start's measure is not searched", {{1, 3}}, {}, {0, 0, 0}},
      // The naturals stand where the old key's sharps stood; the strokes
      // right of the barline tell them.
      {"naturals cancel three sharps, then one sharp", {{2, 3}, {3, 1}}, {3, 1}, {0x103, 0x101, 0}, {{3, 3}}},
      {"naturals cancel three sharps to no key", {{2, 3}}, {3, 0}, {0x103, -3, 0}, {{3, 3}}},
  };
  const unsigned char *table = nullptr, *flats = nullptr;
  ASSERT_TRUE(CRecogRoutines::KeyTables(1, &table, &flats));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecogRoutines::SetPageNotationMaker(&MakeRecorder);
    auto rr = std::make_unique<CRecogRoutines>();
    CRecogRoutines::SetPageNotationMaker(nullptr);
    auto* recorder = static_cast<Recorder*>(rr->GetPageNotation());
    ASSERT_NE(nullptr, recorder);
    InkPage page(1600, 600);
    page.Stave(kLeft, kRight, kTop, kSpace, kThick);
    for (int i = 1; i < 5; ++i) page.Fill(bars[i] - 3, kTop, bars[i], kTop + 4 * kSpace + kThick);
    for (const auto& [measure, count] : c.naturals)
      for (int i = 0; i < count; ++i) Natural(page, bars[measure - 1] + 10 + i * 24, StepRow(table[i] - 128));
    for (const auto& [measure, count] : c.sharps) {
      const int after = c.naturals.count(measure) ? c.naturals.at(measure) : 0;
      for (int i = 0; i < count; ++i)
        Sharp(page, bars[measure - 1] + 10 + (after + i) * 24, StepRow(table[i] - 128));
    }
    ASSERT_TRUE(page.Load(*rr));
    PageDescr* descr = rr->m_pageDescr;
    ASSERT_EQ(1, descr->staveCount);

    BarlineRow rows[kMaxStaves] = {};
    rows[0][0][0] = 6;
    for (int i = 0; i < 5; ++i)
      rows[0][1 + i][0] = int16_t(bars[i] - 3), rows[0][1 + i][1] = kTop, rows[0][1 + i][2] = int16_t(bars[i]),
                 rows[0][1 + i][3] = kTop + 4 * kSpace + kThick;
    std::vector<SignatureColumn> columns(9);
    const QZRECT clef{int16_t(kLeft + 10), kTop, int16_t(kLeft + 50), int16_t(kTop + 4 * kSpace)};
    RecordStaveStart(columns[0], 0, 1, clef, 0, nullptr);
    std::vector<std::vector<int16_t>> store(11, std::vector<int16_t>(110000, 0));
    int16_t* buffers[11];
    for (int k = 0; k < 11; ++k) buffers[k] = store[size_t(k)].data(), buffers[k][0] = buffers[k][1] = 4;
    buffers[10] = buffers[8];
    FindSignatureChanges(*rr, columns.data(), int(columns.size()), descr, rows, &buffers);

    std::vector<int> recorded;
    for (const Recorder::Key& k : recorder->keys) {
      EXPECT_EQ(0, k.stave);
      EXPECT_EQ(0, k.flats);
      recorded.push_back(k.count);
    }
    EXPECT_EQ(c.recorded, recorded);
    std::vector<int> keys;
    for (int m = 2; m <= 4; ++m) keys.push_back(columns[size_t(m)].keys[0]);
    EXPECT_EQ(c.keys, keys);
  }
}

// Where each system's music starts: the opening barline entry of every stave
// of a system takes the right edge of the widest start symbols of the system
// (time signature, else the key's last accidental, else the clef), so that
// the first measure's searches do not read the clef again as a change.
TEST(SignatureChanges, EachSystemsMusicStartsRightOfItsWidestStartSymbols) {
  auto page = std::make_unique<PageDescr>();
  std::vector<BarlineRow> rows(4);
  std::vector<SignatureColumn> start(1);
  page->staveCount = 4;
  // Staves 0 and 1 form one system, 2 and 3 another.
  page->stave[1].w[StaveDescr::kSystem] = 8;
  page->stave[3].w[StaveDescr::kSystem] = 8;
  const auto box = [](int left, int right) { return QZRECT{int16_t(left), 0, int16_t(right), 10}; };
  for (auto& row : rows) {
    row[0][0] = 3;  // header, the opening barline, one barline
    row[0][2] = 1;
    row[1][0] = 100, row[1][2] = 104;
    row[2][0] = 600, row[2][2] = 604;
  }
  // Stave 0: a clef and two sharps; stave 1: a clef and a time signature.
  start[0].clefs[0] = 1, start[0].rects[0][0] = box(110, 150);
  start[0].keys[0] = 2, start[0].rects[0][1] = box(160, 175), start[0].rects[0][2] = box(180, 200);
  start[0].clefs[1] = 2, start[0].rects[1][0] = box(110, 160);
  start[0].times[1] = 24, start[0].rects[1][8] = box(170, 230);
  // Stave 2: a clef only; stave 3: nothing found.
  start[0].clefs[2] = 1, start[0].rects[2][0] = box(110, 140);
  EXPECT_EQ(StartSymbolsRight(start[0], 0), 200);
  EXPECT_EQ(StartSymbolsRight(start[0], 1), 230);
  EXPECT_EQ(StartSymbolsRight(start[0], 3), 0);

  SetSystemStarts(start[0], page.get(), rows.data());
  const int expected[] = {230, 230, 140, 140};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(rows[s][1][2], expected[s]);
    EXPECT_EQ(rows[s][1][0], 100);
    EXPECT_EQ(rows[s][0][3], 2);
  }

  // Start symbols reaching the next barline, or left of where the opening
  // barline already ends, leave the entry as it is.
  rows[0][1][2] = 104;
  start[0].times[1] = 0;
  start[0].rects[1][0] = box(110, 650);
  rows[2][1][2] = 300;
  SetSystemStarts(start[0], page.get(), rows.data());
  EXPECT_EQ(rows[0][1][2], 104);
  EXPECT_EQ(rows[2][1][2], 300);
}
