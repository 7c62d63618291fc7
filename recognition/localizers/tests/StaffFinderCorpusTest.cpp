// The recognition library's own staff finder on the pages of the recognition
// corpus against their ground truth. Per page: the vertical objects of the
// whole page split by the separator (the column-group threshold is the
// page's line distance) into systems and independent objects; a staff found
// covers a stave of the truth when the stave's five lines lie inside the
// staff's rows (3 pixels of play); a system is right when its staff covers
// every stave of one truth system and no other stave. Then levelling: the
// rotation found through the darkest row, against the page's angle.
// The committed figures (recognition/corpus/STAFF-FINDER) must not get
// worse: staves and systems right must not fall, wrong staves must not
// rise, and the levelling error must not grow by more than 0.05 degrees.
// ORKENNA_STAFF_FINDER_FIGURES=<file> appends the measured rows to the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/tests/CorpusPages.h"
#include "varnok/Image.h"
#include "varnok/LinesSearcher.h"
#include "varnok/StaffRecog.h"
#include "varnok/VerScanner.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

struct TruthStave {
  int system = 0;
  double top = 1e9, bottom = -1e9;  // the rows of its five lines, both ends
};

struct Truth {
  double angle = 0;
  double spacing = 0;
  std::vector<TruthStave> staves;
};

// "page W H dpi D angle A staves N", then per stave "stave i system s x a b"
// and its lines "line y-left y-right".
Truth ReadTruth(const std::string& path) {
  Truth t;
  std::ifstream in(path);
  std::string line;
  double firstLine = 0;
  int lines = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "page") {
      std::string word;
      while (f >> word)
        if (word == "angle") f >> t.angle;
    } else if (kind == "stave") {
      TruthStave s;
      int index;
      std::string word;
      f >> index >> word >> s.system;
      t.staves.push_back(s);
      lines = 0;
    } else if (kind == "line" && !t.staves.empty()) {
      double a, b;
      f >> a >> b;
      TruthStave& s = t.staves.back();
      s.top = std::min({s.top, a, b});
      s.bottom = std::max({s.bottom, a, b});
      if (lines == 0) firstLine = a;
      if (lines == 1 && t.spacing == 0) t.spacing = a - firstLine;
      ++lines;
    }
  }
  return t;
}

std::shared_ptr<varnok::Image> LibraryImageOf(const IMGSTRUCT* img) {
  const int w = img->bitmapInfo->bmiHeader.biWidth, h = std::abs(img->bitmapInfo->bmiHeader.biHeight);
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img->bits + size_t(h - 1 - y) * img->rowSize;
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  return grey;
}

struct Figure {
  int staves = 0, stavesRight = 0, stavesWrong = 0;
  int systems = 0, systemsRight = 0;
  // The page's angle and the levelling rotation found (0 when no line was
  // found); levelling turns the page back, so a right rotation is -angle.
  double angle = 0, found = 0;
  double Error() const { return std::fabs(found + angle); }
};

Figure Measure(const std::string& name) {
  Figure f;
  const Truth truth = ReadTruth(kCorpus + "/pages/" + name + ".truth");
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + name + ".tif").c_str());
  if (!img) {
    ADD_FAILURE() << "cannot load " << name;
    return f;
  }
  const std::shared_ptr<varnok::Image> page = LibraryImageOf(img);
  FreeImg(img);
  f.staves = int(truth.staves.size());
  std::set<int> systems;
  for (const TruthStave& s : truth.staves) systems.insert(s.system);
  f.systems = int(systems.size());
  f.angle = truth.angle;

  varnok::VerScanner scanner(page, varnok::Rect());
  scanner.run();
  std::unique_ptr<varnok::VerScanner::Objects> objects(scanner.releaseObjects());
  varnok::LinesSeparator separator(page, *objects, unsigned(std::lround(truth.spacing)));
  separator.run();
  std::set<size_t> covered;
  for (const auto& system : separator.getSystems_())
    for (const auto& staff : system->staves) {
      varnok::Rect r;
      staff->objects.front()->findMinimumBoundingRectangle(r);
      std::set<size_t> mine;
      for (size_t i = 0; i < truth.staves.size(); ++i)
        if (truth.staves[i].top >= r.y - 3 && truth.staves[i].bottom <= r.y + r.height - 1 + 3) mine.insert(i);
      if (mine.empty()) ++f.stavesWrong;
      covered.insert(mine.begin(), mine.end());
      std::set<int> of;
      for (size_t i : mine) of.insert(truth.staves[i].system);
      if (of.size() == 1) {
        size_t all = 0;
        for (const TruthStave& s : truth.staves) all += s.system == *of.begin();
        if (all == mine.size()) ++f.systemsRight;
      }
    }
  f.stavesRight = int(covered.size());

  // Levelling's own steps: the darkest row, then the best rotation of the
  // line through the middle of it.
  varnok::LinesSearcher rows(*page);
  int darkest = 0;
  unsigned most = 0;
  for (int y = 0; y < page->getHeight(); ++y) {
    const unsigned sum = rows.computeScanlineSum(y, 128);
    if (sum > most) most = sum, darkest = y;
  }
  if (rows.findLineCenterAndLevel(varnok::Point(page->getWidth() / 2, darkest)) != -1) f.found = rows.getAngle();
  return f;
}

std::map<std::string, Figure> ReadFigures(const std::string& path) {
  std::map<std::string, Figure> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string name;
    Figure g;
    f >> name >> g.staves >> g.stavesRight >> g.stavesWrong >> g.systems >> g.systemsRight >> g.angle >> g.found;
    if (f) out[name] = g;
  }
  return out;
}

}  // namespace

class StaffFinderCorpus : public ::testing::TestWithParam<std::string> {};

// One test per page, so that the pages run side by side.
TEST_P(StaffFinderCorpus, StavesSystemsAndLevellingHoldTheirFigures) {
  const std::string& name = GetParam();
  const std::map<std::string, Figure> held = ReadFigures(kCorpus + "/STAFF-FINDER");
  const Figure f = Measure(name);
  if (const char* out = std::getenv("ORKENNA_STAFF_FINDER_FIGURES"))
    std::ofstream(out, std::ios::app) << name << ' ' << f.staves << ' ' << f.stavesRight << ' ' << f.stavesWrong
                                      << ' ' << f.systems << ' ' << f.systemsRight << ' ' << f.angle << ' '
                                      << f.found << '\n';
  const auto h = held.find(name);
  ASSERT_NE(h, held.end()) << "no held figures for the page";
  const Figure& g = h->second;
  EXPECT_EQ(g.staves, f.staves);
  EXPECT_EQ(g.systems, f.systems);
  EXPECT_GE(f.stavesRight, g.stavesRight);
  EXPECT_LE(f.stavesWrong, g.stavesWrong);
  EXPECT_GE(f.systemsRight, g.systemsRight);
  EXPECT_LE(f.Error(), g.Error() + 0.05) << "found " << f.found << " for " << f.angle;
}

INSTANTIATE_TEST_SUITE_P(Pages, StaffFinderCorpus, ::testing::ValuesIn(CorpusPageNames(kCorpus)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });
