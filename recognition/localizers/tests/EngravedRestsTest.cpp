// Rests and whole notes engraved by LilyPond (tests/engraved: the source,
// the script and the pages at staff sizes 16, 20 and 26 points, 300 dpi).
// Each symbol's box (the columns holding ink off the staff lines) goes
// through the rest localiser's shape route and the whole-note localiser's
// slots; what they read is counted per kind against the source and held to
// the committed figures (tests/engraved/FIGURES): a kind read right less
// often, or read where the source has none more often, fails.
// ORKENNA_ENGRAVED_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRest.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocWholeNote.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

const std::string kDir = ORKENNA_ENGRAVED;

// What the source holds: one rest of each value, and the whole notes'
// pitches (c' e' g' b' d'' f'' a'' c''' a, then <c' e'> <f' g'> <e'' g''>).
const std::map<std::string, int> kRests = {{"rest 1", 1}, {"rest 2", 1},  {"rest 4", 1},
                                           {"rest 8", 1}, {"rest 16", 1}, {"rest 32", 1}};
const std::vector<int> kPitches = {126, 128, 130, 132, 134, 136, 138, 140, 124, 126, 128, 129, 130, 135, 137};

struct Figure {
  int source = 0, right = 0, extra = 0;
};

// The page, its one stave found from its fully inked rows, and the figures.
std::map<std::string, Figure> Measure(int size) {
  std::ifstream in(kDir + "/rests-and-whole-notes-" + std::to_string(size) + ".pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  EXPECT_EQ("P4", magic);
  InkPage image(w, h);
  std::vector<std::vector<char>> ink(size_t(h), std::vector<char>(size_t(w), 0));
  std::vector<unsigned char> row(size_t((w + 7) / 8));
  for (int y = 0; y < h; ++y) {
    in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
    for (int x = 0; x < w; ++x)
      if (row[size_t(x >> 3)] & (0x80 >> (x & 7))) {
        ink[size_t(y)][size_t(x)] = 1;
        image.Set(x, y);
      }
  }
  std::vector<char> lineRow(size_t(h), 0);
  std::vector<double> lines;
  for (int y = 0; y < h; ++y) lineRow[size_t(y)] = std::count(ink[size_t(y)].begin(), ink[size_t(y)].end(), char(1)) > w / 2;
  int rows = 0;
  for (int y = 0; y < h;) {
    if (!lineRow[size_t(y)]) {
      ++y;
      continue;
    }
    int e = y;
    while (e < h && lineRow[size_t(e)]) ++e;
    lines.push_back((y + e - 1) / 2.0);
    rows += e - y;
    y = e;
  }
  EXPECT_EQ(5u, lines.size());
  if (lines.size() != 5) return {};

  CRecogRoutines rr;
  auto descr = std::make_unique<PageDescr>();
  *descr = PageDescr{};
  PageDescr* descrPtr = descr.get();
  CStaffCuts cuts(descrPtr);
  CLocPage page(&rr.m_rle, &cuts, &rr);
  StaveDescr& s = descr->stave[0];
  descr->staveCount = 1;
  const int d = int((lines[4] - lines[0]) / 4 + 0.5);
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLineThickness] = rows / 5;
  s.w[StaveDescr::kLeftX] = 10;
  s.w[StaveDescr::kRightX] = w - 10;
  s.w[StaveDescr::kCutCount] = 2;
  for (int c = 0; c < 2; ++c) {
    s.cut[c].x = c ? w - 10 : 10;
    s.cut[c].lineCount = 5;
    for (int k = 0; k < 5; ++k) s.cut[c].y[k] = int(lines[size_t(k)]);
  }
  EXPECT_TRUE(image.LoadImageOnly(rr));
  page.SetStaveParams(0, &s, &rr.m_page, d, d, 0);
  std::vector<int16_t> buffers[11];
  int16_t* table[11];
  for (int i = 0; i < 11; ++i) {
    buffers[i].assign(size_t(w + h), 0);
    table[i] = buffers[i].data();
  }
  CLocStaveParams& params = page.GetLocStave(0)->GetParams();
  params.SetTrBufs(&table, w + h);
  std::vector<short> projection(size_t(w + h));
  CLocRest rest(page, &rr.m_rle, &cuts, nullptr, descrPtr, projection.data());
  CLocWholeNote whole(&rr.m_rle, &cuts, descrPtr, projection.data(), &page);

  std::map<std::string, int> read;
  std::vector<int> pitches;
  auto offLine = [&](int x) {
    for (int y = 0; y < h; ++y)
      if (ink[size_t(y)][size_t(x)] && !lineRow[size_t(y)]) return true;
    return false;
  };
  for (int x = 0; x < w;) {
    if (!offLine(x)) {
      ++x;
      continue;
    }
    int x1 = x;
    while (x1 < w && offLine(x1)) ++x1;
    int y0 = h, y1 = 0;
    for (int y = 0; y < h; ++y)
      for (int c = x; c < x1; ++c)
        if (ink[size_t(y)][size_t(c)] && !lineRow[size_t(y)]) y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    const CRect box(x, y0, x1, y1);
    x = x1;
    CRect r = box;
    int code = 0, surety = 0;
    if (rest.Recognize(r, 0, code, surety)) {
      ++read["rest " + std::to_string(1 << (code - 2))];
      continue;
    }
    r = box;
    if (!whole.Init(r, 0)) continue;
    whole.ClearNotes();
    whole.RecognizeSlots(box, params);
    for (int i = 0; i < whole.getCount(); ++i) pitches.push_back(whole.GetPitch(i));
  }

  std::map<std::string, Figure> f;
  for (const auto& [kind, n] : kRests) f[kind].source = n;
  for (const auto& [kind, n] : read) {
    Figure& k = f[kind];
    k.right = std::min(n, k.source);
    k.extra = n - k.right;
  }
  std::vector<int> want = kPitches, got = pitches, common;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  std::set_intersection(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(common));
  f["whole notes"] = {int(want.size()), int(common.size()), int(got.size() - common.size())};
  return f;
}

}  // namespace

TEST(EngravedRests, EveryKindHoldsTheCommittedFigures) {
  std::map<std::string, Figure> committed;
  {
    std::ifstream in(kDir + "/FIGURES");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream l(line);
      std::string size, kind, value;
      Figure fig;
      l >> size >> kind >> value >> fig.source >> fig.right >> fig.extra;
      committed[size + " " + kind + " " + value] = fig;
    }
  }
  std::ostringstream table;
  table << "# The rests and whole notes read on the engraved pages against their source, per staff size and\n"
           "# kind: in the source, read right, read where the source has none (whole notes by pitch).\n"
           "# Written by recog_localizers_tests (EngravedRests) with ORKENNA_ENGRAVED_FIGURES=<file>.\n"
           "# size kind source right extra\n";
  std::vector<std::pair<std::string, Figure>> measured;
  for (int size : {16, 20, 26})
    for (const auto& [kind, fig] : Measure(size)) {
      measured.push_back({std::to_string(size) + " " + kind, fig});
      table << measured.back().first << ' ' << fig.source << ' ' << fig.right << ' ' << fig.extra << '\n';
    }
  if (const char* out = std::getenv("ORKENNA_ENGRAVED_FIGURES")) std::ofstream(out) << table.str();
  for (const auto& [key, fig] : measured) {
    const auto it = committed.find(key);
    ASSERT_NE(committed.end(), it) << key << " has no committed figures";
    EXPECT_EQ(it->second.source, fig.source) << key;
    EXPECT_GE(fig.right, it->second.right) << key << " is read right less often";
    EXPECT_LE(fig.extra, it->second.extra) << key << " is read where the source has none more often";
  }
}
