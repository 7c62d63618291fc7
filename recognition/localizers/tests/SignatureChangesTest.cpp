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
  } cases[] = {
      {"no change", {}, {}, {0, 0, 0}},
      {"three sharps, then a longer key", {{2, 3}, {4, 4}}, {3, 4}, {0x103, 0, 0x104}},
      {"fewer sharps without naturals are no change", {{2, 3}, {3, 2}}, {3}, {0x103, 0, 0}},
      {"the stave start's measure is not searched", {{1, 3}}, {}, {0, 0, 0}},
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
    for (const auto& [measure, count] : c.sharps)
      for (int i = 0; i < count; ++i) Sharp(page, bars[measure - 1] + 10 + i * 24, StepRow(table[i] - 128));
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
