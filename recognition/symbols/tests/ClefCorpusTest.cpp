// Clefs at the stave starts of the recognition corpus pages against the
// clefs of the pieces' sources (every system repeats its staves' clefs):
// per page the staves whose clef was found right, found wrong, missed.
// Each page is measured as it is (300 dpi) and drawn again at 200 dpi. The
// committed figures (recognition/corpus/CLEFS) must not get worse. The
// pages are measured in four shards, each a test of its own; the test
// program run by itself writes the figures of all shards, in order, to
// ORKENNA_CLEF_FIGURES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/Shards.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// The clef kinds of one system's staves, in order, from the piece's source.
std::vector<int> SourceClefs(const std::string& piece) {
  std::ifstream in(kCorpus + "/sources/" + piece + ".ly");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::vector<int> kinds;
  const std::regex clef("\\\\clef \"([a-z]+)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), clef); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    kinds.push_back(name == "treble" ? 1 : name == "bass" ? 2 : name == "alto" ? 4 : name == "tenor" ? 5 : name == "mezzosoprano" ? 3 : 0);
  }
  return kinds;
}

struct ClefFigures {
  int staves = 0, right = 0, wrong = 0, missed = 0;
};

// The page drawn again at 200 dpi: each new pixel inks when any page pixel
// it covers does (rows bottom-up, 1-bits ink, as the page).
std::vector<BYTE> At200Dpi(const IMGSTRUCT* img, int w, int h, int* w2, int* h2, int* rowBytes) {
  *w2 = w * 2 / 3, *h2 = h * 2 / 3, *rowBytes = ((*w2 + 31) >> 5) * 4;
  std::vector<BYTE> out(size_t(*rowBytes) * size_t(*h2));
  auto ink = [&](int x, int y) {
    return (img->bits[size_t(h - 1 - y) * img->rowSize + size_t(x >> 3)] & (0x80 >> (x & 7))) != 0;
  };
  for (int y2 = 0; y2 < *h2; ++y2)
    for (int x2 = 0; x2 < *w2; ++x2) {
      bool any = false;
      for (int y = y2 * 3 / 2; y < std::min((y2 + 1) * 3 / 2 + ((y2 * 3) % 2 ? 1 : 0), h) && !any; ++y)
        for (int x = x2 * 3 / 2; x < std::min((x2 + 1) * 3 / 2 + ((x2 * 3) % 2 ? 1 : 0), w) && !any; ++x)
          any = ink(x, y);
      if (any) out[size_t(*h2 - 1 - y2) * size_t(*rowBytes) + size_t(x2 >> 3)] |= BYTE(0x80 >> (x2 & 7));
    }
  return out;
}

ClefFigures Measure(const std::string& stem, bool at200) {
  ClefFigures f;
  const std::string twoWord = "-rotate-noise";
  const bool turnedNoisy = stem.size() > twoWord.size() && stem.compare(stem.size() - twoWord.size(), twoWord.size(), twoWord) == 0;
  const std::string piece = turnedNoisy ? stem.substr(0, stem.size() - twoWord.size()) : stem.substr(0, stem.rfind('-'));
  const std::vector<int> perSystem = SourceClefs(piece);
  EXPECT_FALSE(perSystem.empty()) << piece;
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  if (!img) return f;
  if (perSystem.empty()) {
    FreeImg(img);
    return f;
  }
  CRecogRoutines rr;
  EXPECT_TRUE(rr.SetPage(img));
  std::vector<BYTE> scaled;
  if (at200) {
    int w2, h2, rowBytes;
    scaled = At200Dpi(img, rr.m_page.width, rr.m_page.height, &w2, &h2, &rowBytes);
    rr.m_page = {uint16_t(w2), uint16_t(h2), uint16_t(rowBytes), uint32_t(rowBytes * h2), 0};
    rr.SetResolution(200);
    EXPECT_EQ(rr.FileConvert(scaled.data()), 1) << stem;
  } else {
    EXPECT_EQ(rr.FileConvert(nullptr), 1) << stem;
  }
  PageDescr* page = rr.m_pageDescr;
  const size_t side = std::max(rr.m_page.width, rr.m_page.height);
  std::vector<int16_t> b4(4 * side), b5(4 * side);
  int16_t* buffers[11] = {};
  buffers[4] = b4.data();
  buffers[5] = b5.data();
  // The system of every stave, top to bottom, from the page's ground truth
  // (the staves found are those of the truth, in the same order).
  std::vector<int> systems;
  {
    std::ifstream truth(kCorpus + "/pages/" + stem + ".truth");
    std::string word;
    while (truth >> word)
      if (word == "system") {
        int k = 0;
        truth >> k;
        systems.push_back(k);
      }
  }
  int inSystem = 0;
  for (int s = 0; page && s < page->staveCount; ++s) {
    if (s > 0 && size_t(s) < systems.size() && systems[size_t(s)] != systems[size_t(s) - 1]) inSystem = 0;
    const int want = perSystem[size_t(inSystem++) % perSystem.size()];
    QZRECT r{};
    const int got = rr.BegClefRecognize(&r, &buffers, &page->stave[s], s);
    ++f.staves;
    if (std::getenv("ORKENNA_CLEF_TRACE"))
      std::printf("%s%s stave %d want %d got %d\n", stem.c_str(), at200 ? "@200dpi" : "", s, want, got);
    if (got == want) ++f.right;
    else if (got == 0) ++f.missed;
    else ++f.wrong;
  }
  rr.FreePage();
  FreeImg(img);
  return f;
}

constexpr int kShards = 4;

}  // namespace

class ClefCorpus : public testing::TestWithParam<int> {};

TEST_P(ClefCorpus, StaveStartClefsHoldTheCommittedFigures) {
  std::vector<std::string> stems;
  if (DIR* d = opendir((kCorpus + "/pages").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".tif") stems.push_back(name.substr(0, name.size() - 4));
    }
    closedir(d);
  }
  std::sort(stems.begin(), stems.end());
  ASSERT_FALSE(stems.empty());
  stems = ShardOf(stems, GetParam(), kShards);
  std::map<std::string, ClefFigures> committed;
  {
    std::ifstream in(kCorpus + "/CLEFS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string stem;
      ClefFigures c;
      if (row >> stem >> c.staves >> c.right >> c.wrong >> c.missed) committed[stem] = c;
    }
  }
  std::ostringstream table;
  ClefFigures all;
  std::vector<std::string> keys;
  for (const std::string& stem : stems) keys.push_back(stem), keys.push_back(stem + "@200dpi");
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const size_t at = key.find('@');
    const std::string stem = key.substr(0, at);
    const ClefFigures f = Measure(stem, at != std::string::npos);
    table << key << ' ' << f.staves << ' ' << f.right << ' ' << f.wrong << ' ' << f.missed << '\n';
    all.staves += f.staves, all.right += f.right, all.wrong += f.wrong, all.missed += f.missed;
    const auto it = committed.find(key);
    if (it == committed.end()) continue;
    EXPECT_GE(f.right, it->second.right);
    EXPECT_LE(f.wrong, it->second.wrong);
    EXPECT_LE(f.missed, it->second.missed);
  }
  std::printf("# page staves right wrong missed\n%s# all %d %d %d %d\n", table.str().c_str(), all.staves, all.right,
              all.wrong, all.missed);
  if (const char* out = std::getenv("ORKENNA_CLEF_FIGURES"))
    std::ofstream(out, GetParam() == 0 ? std::ios::trunc : std::ios::app) << table.str();
}

INSTANTIATE_TEST_SUITE_P(Shards, ClefCorpus, testing::Range(0, kShards));
