// Rests and whole notes engraved by LilyPond (tests/engraved: the source,
// the script and the pages at staff sizes 16, 20 and 26 points, 300 dpi).
// Each symbol's box (the columns holding ink off the staff lines) goes
// through the rest localiser's shape route and the whole-note localiser's
// slots, and, with the recognition library's trained networks over the page,
// through the rest localiser's network route and the whole-note localiser
// with the network's confirmation; what they read is counted per kind
// against the source and held to the committed figures
// (tests/engraved/FIGURES): a kind read right less often, or read where the
// source has none more often, fails.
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
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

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

// An engraved page: its one stave found from its fully inked rows, the page
// model with the stave's parameters, and the boxes of ink off the staff
// lines (left to right), each the columns holding such ink and its rows.
struct EngravedPage {
  int w = 0, h = 0, d = 0;
  std::vector<std::vector<char>> ink;
  std::vector<char> lineRow;
  std::vector<CRect> boxes;
  CRecogRoutines rr;
  std::unique_ptr<PageDescr> descr = std::make_unique<PageDescr>();
  PageDescr* descrPtr = descr.get();
  CStaffCuts cuts{descrPtr};
  CLocPage page{&rr.m_rle, &cuts, &rr};
  std::vector<int16_t> buffers[11];
  int16_t* table[11] = {};
  std::vector<short> projection;
  std::unique_ptr<varnok::Varnok> library;

  explicit EngravedPage(int size) {
    std::ifstream in(kDir + "/rests-and-whole-notes-" + std::to_string(size) + ".pbm", std::ios::binary);
    std::string magic;
    in >> magic >> w >> h;
    in.get();
    EXPECT_EQ("P4", magic);
    InkPage image(w, h);
    ink.assign(size_t(h), std::vector<char>(size_t(w), 0));
    std::vector<unsigned char> row(size_t((w + 7) / 8));
    for (int y = 0; y < h; ++y) {
      in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
      for (int x = 0; x < w; ++x)
        if (row[size_t(x >> 3)] & (0x80 >> (x & 7))) {
          ink[size_t(y)][size_t(x)] = 1;
          image.Set(x, y);
        }
    }
    lineRow.assign(size_t(h), 0);
    std::vector<double> lines;
    for (int y = 0; y < h; ++y)
      lineRow[size_t(y)] = std::count(ink[size_t(y)].begin(), ink[size_t(y)].end(), char(1)) > w / 2;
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
    if (lines.size() != 5) return;

    *descr = PageDescr{};
    StaveDescr& s = descr->stave[0];
    descr->staveCount = 1;
    d = int((lines[4] - lines[0]) / 4 + 0.5);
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
    for (int i = 0; i < 11; ++i) {
      buffers[i].assign(size_t(w + h), 0);
      table[i] = buffers[i].data();
    }
    params().SetTrBufs(&table, w + h);
    projection.assign(size_t(w + h), 0);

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
      boxes.push_back(CRect(x, y0, x1, y1));
      x = x1;
    }
  }

  CLocStaveParams& params() { return page.GetLocStave(0)->GetParams(); }

  // The recognition library with its trained networks over the page (ink
  // dark), handed to the page model.
  void GiveTheLibrary() {
    auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
    for (int y = 0; y < h; ++y) {
      unsigned char* out = grey->data(0, y, 0);
      for (int x = 0; x < w; ++x) out[x] = ink[size_t(y)][size_t(x)] ? 0 : 255;
    }
    varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
    library = std::make_unique<varnok::Varnok>();
    library->loadNets();
    library->setSourceImage(grey);
    page.SetVarnok(library.get());
  }
};

// The figures of one page, per kind. The shape routes: each box through the
// rest localiser's shape route, and when that refuses it, the whole-note
// localiser's slots. The network routes (network true, the page given the
// trained networks): each box through the rest localiser's network route
// ("net-rest" kinds), and the whole-note localiser with the network's
// confirmation ("net-whole notes").
std::map<std::string, Figure> Measure(int size, bool network) {
  EngravedPage p(size);
  if (p.boxes.empty()) return {};
  if (network) p.GiveTheLibrary();
  CLocRest rest(p.page, &p.rr.m_rle, &p.cuts, nullptr, p.descrPtr, p.projection.data());
  CLocWholeNote whole(&p.rr.m_rle, &p.cuts, p.descrPtr, p.projection.data(), &p.page);
  const std::string prefix = network ? "net-" : "";
  std::map<std::string, int> read;
  std::vector<int> pitches;
  for (const CRect& box : p.boxes) {
    CRect r = box;
    int code = 0, surety = 0;
    if (network) {
      code = 0;
      const varnok::SymbolData s = rest.RecognizeWithVarnok(ToVarnokRect(box), *p.page.GetLocStave(0), code);
      if (s.rect.width > 0 && s.rect.height > 0) ++read[prefix + "rest " + std::to_string(1 << (code - 2))];
    } else if (rest.Recognize(r, 0, code, surety)) {
      ++read["rest " + std::to_string(1 << (code - 2))];
      continue;
    }
    r = box;
    int unused = 0;
    if (network) {
      whole.Recognize(r, 0, unused, unused, p.params());
    } else {
      if (!whole.Init(r, 0)) continue;
      whole.ClearNotes();
      whole.RecognizeSlots(box, p.params());
    }
    for (int i = 0; i < whole.getCount(); ++i) pitches.push_back(whole.GetPitch(i));
  }
  std::map<std::string, Figure> f;
  for (const auto& [kind, n] : kRests) f[prefix + kind].source = n;
  for (const auto& [kind, n] : read) {
    Figure& k = f[kind];
    k.right = std::min(n, k.source);
    k.extra = n - k.right;
  }
  std::vector<int> want = kPitches, got = pitches, common;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  std::set_intersection(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(common));
  f[prefix + "whole notes"] = {int(want.size()), int(common.size()), int(got.size() - common.size())};
  return f;
}

// The measured figures of every size held to the committed ones; written to
// the file ORKENNA_ENGRAVED_FIGURES names (the shape routes start it, the
// network routes add to it).
void HoldTheCommittedFigures(bool network) {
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
  if (!network)
    table << "# The rests and whole notes read on the engraved pages against their source, per staff size and\n"
             "# kind: in the source, read right, read where the source has none (whole notes by pitch). The\n"
             "# shape routes (rest, whole), then the network routes with the trained networks (net-rest: the\n"
             "# rest network route on every box; net-whole: the whole notes the network confirms).\n"
             "# Written by recog_localizers_tests (EngravedRests) with ORKENNA_ENGRAVED_FIGURES=<file>.\n"
             "# size kind source right extra\n";
  std::vector<std::pair<std::string, Figure>> measured;
  for (int size : {16, 20, 26})
    for (const auto& [kind, fig] : Measure(size, network)) {
      measured.push_back({std::to_string(size) + " " + kind, fig});
      table << measured.back().first << ' ' << fig.source << ' ' << fig.right << ' ' << fig.extra << '\n';
    }
  if (const char* out = std::getenv("ORKENNA_ENGRAVED_FIGURES"))
    std::ofstream(out, network ? std::ios::app : std::ios::trunc) << table.str();
  for (const auto& [key, fig] : measured) {
    const auto it = committed.find(key);
    ASSERT_NE(committed.end(), it) << key << " has no committed figures";
    EXPECT_EQ(it->second.source, fig.source) << key;
    EXPECT_GE(fig.right, it->second.right) << key << " is read right less often";
    EXPECT_LE(fig.extra, it->second.extra) << key << " is read where the source has none more often";
  }
}

}  // namespace

TEST(EngravedRests, EveryKindHoldsTheCommittedFigures) { HoldTheCommittedFigures(false); }

TEST(EngravedRests, TheNetworkRoutesHoldTheCommittedFigures) { HoldTheCommittedFigures(true); }
