// The whole-note search with the trained whole-note networks on the pages
// engraved for the rest and whole-note localisers (localizers/tests/engraved:
// fifteen whole notes, three of them in chords, with rests, at staff sizes
// 16, 20 and 26 points, 300 dpi). Each symbol's box (the columns holding ink
// off the staff lines) is a left-over rectangle; the search runs on and
// beside the stave, and the positions found are counted against the source
// (the clef's and the time signature's boxes left out: the page claims them).
// Positions are counted as a multiset against the source's (a note found at
// a source position counts right wherever it stands). The figures below are
// those measured; a size that reads fewer notes right or more notes where
// the source has none fails. ORKENNA_WHOLE_NOTES_TRACE lists the finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/recognizers/WholeNotesRecognitionCenter.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const std::string kDir = std::string(ORKENNA_CORPUS) + "/../localizers/tests/engraved";
// The source's whole notes by staff position: c' e' g' b' d'' f'' a'' c''' a,
// then <c' e'> <f' g'> <e'' g''>.
const std::vector<int> kPositions = {126, 128, 130, 132, 134, 136, 138, 140, 124, 126, 128, 129, 130, 135, 137};

struct Figures {
  int right = 0, extra = 0;
};

Figures Measure(int size, varnok::Varnok& library) {
  std::ifstream in(kDir + "/rests-and-whole-notes-" + std::to_string(size) + ".pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  EXPECT_EQ("P4", magic);
  // The page bitmap (1 bits ink, rows bottom-up) and the ink by row.
  const int rowBytes = ((w + 31) >> 5) * 4;
  std::vector<BYTE> bits(size_t(rowBytes) * size_t(h));
  std::vector<std::vector<char>> ink(size_t(h), std::vector<char>(size_t(w), 0));
  std::vector<unsigned char> row(size_t((w + 7) / 8));
  for (int y = 0; y < h; ++y) {
    in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
    for (int x = 0; x < w; ++x)
      if (row[size_t(x >> 3)] & (0x80 >> (x & 7))) {
        ink[size_t(y)][size_t(x)] = 1;
        bits[size_t(h - 1 - y) * size_t(rowBytes) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
      }
  }
  // The stave: the rows inked over half the page's width.
  std::vector<char> lineRow(size_t(h), 0);
  std::vector<double> lines;
  int rows = 0;
  for (int y = 0; y < h; ++y)
    lineRow[size_t(y)] = std::count(ink[size_t(y)].begin(), ink[size_t(y)].end(), char(1)) > w / 2;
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
  rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(rowBytes), uint32_t(rowBytes * h), 0};
  rr.SetResolution(300);
  EXPECT_TRUE(rr.m_rle.RegenerateRLE(&rr.m_page, bits.data()));
  page.SetStaveParams(0, &s, &rr.m_page, d, d, 0);
  std::vector<int16_t> buffers[11];
  int16_t* table[11];
  for (int i = 0; i < 11; ++i) {
    buffers[i].assign(size_t(w + h), 0);
    table[i] = buffers[i].data();
  }
  page.GetLocStave(0)->GetParams().SetTrBufs(&table, w + h);
  // The library's source image: the page in grey, ink 0 on paper 255.
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = ink[size_t(y)][size_t(x)] ? 0 : 255;
  }
  library.setSourceImage(grey);
  page.SetVarnok(&library);

  // The symbols' boxes: runs of columns with ink off the staff lines.
  RECOGNIZED_PAGE_INFO info{};
  WholeNotesRecognitionCenter center(page, info);
  auto offLine = [&](int x) {
    for (int y = 0; y < h; ++y)
      if (ink[size_t(y)][size_t(x)] && !lineRow[size_t(y)]) return true;
    return false;
  };
  int boxes = 0;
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
    // The clef and the time signature come first; the page claims them
    // before its left-overs are searched.
    if (++boxes > 2) center.FoundRects().emplace_back(x, y0, x1 - x, y1 - y0);
    x = x1;
  }
  std::vector<WholeNotesRecognizer::WholeNote> found;
  center.Recognize(found);
  std::vector<int> want = kPositions, got, common;
  for (const auto& n : found) got.push_back(n.position);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  if (std::getenv("ORKENNA_WHOLE_NOTES_TRACE"))
    for (const auto& n : found) std::printf("found %d at x %d y %d w %d h %d\n", n.position, n.rect.x, n.rect.y, n.rect.width, n.rect.height);
  std::set_intersection(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(common));
  return {int(common.size()), int(got.size() - common.size())};
}

}  // namespace

TEST(WholeNotesEngraved, TrainedNetworksOnEngravedWholeNotes) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  struct Case {
    int size;
    Figures held;
  } cases[] = {{16, {14, 0}}, {20, {14, 0}}, {26, {15, 0}}};
  for (const Case& c : cases) {
    const Figures f = Measure(c.size, library);
    std::printf("# size source right extra\n%d %zu %d %d\n", c.size, kPositions.size(), f.right, f.extra);
    EXPECT_GE(f.right, c.held.right) << c.size;
    EXPECT_LE(f.extra, c.held.extra) << c.size;
  }
}
