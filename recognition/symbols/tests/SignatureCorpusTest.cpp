// Key and time signatures at the stave starts of the recognition corpus
// pages against the pieces' sources: per page the staves whose key was
// found right, wrong, missed or where none stands (false), and the systems
// whose time signature was found right, wrong, missed or false. The source
// engraves its time signature on the first system only and its key on
// every system. Each page is measured as it is and drawn again at 200 dpi;
// the committed figures (recognition/corpus/SIGNATURES) must not get
// worse. The pages are measured in four shards, each a test of its own;
// the test program run by itself writes the figures of all shards, in
// order, to ORKENNA_SIGNATURE_FIGURES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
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

struct Source {
  std::vector<int> clefs;  // per stave of a system
  int key = 0;             // key code
  int time = 0;            // time code of the first system
};

// The circle of fifths: the sharps (positive) or flats (negative) of a
// major or minor key name.
int KeyCode(const std::string& note, const std::string& mode) {
  static const std::map<std::string, int> major = {{"c", 0},   {"g", 1},   {"d", 2},   {"a", 3},  {"e", 4},
                                                   {"b", 5},   {"fis", 6}, {"cis", 7}, {"f", -1}, {"bes", -2},
                                                   {"ees", -3}, {"es", -3}, {"aes", -4}, {"as", -4}, {"des", -5},
                                                   {"ges", -6}, {"ces", -7}};
  const auto it = major.find(note);
  if (it == major.end()) return 0;
  int n = it->second;
  if (mode == "minor") {
    static const std::map<std::string, int> minor = {{"a", 0},    {"e", 1},   {"b", 2},   {"fis", 3}, {"cis", 4},
                                                     {"gis", 5},  {"dis", 6}, {"ais", 7}, {"d", -1},  {"g", -2},
                                                     {"c", -3},   {"f", -4},  {"bes", -5}, {"ees", -6}, {"aes", -7}};
    const auto m = minor.find(note);
    n = m == minor.end() ? 0 : m->second;
  }
  return n > 0 ? 0x100 | n : n < 0 ? 0x200 | -n : 0;
}

Source ReadSource(const std::string& folder, const std::string& piece) {
  std::ifstream in(folder + "/sources/" + piece + ".ly");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  Source src;
  const std::regex clef("\\\\clef \"([a-z_0-9]+)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), clef); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    src.clefs.push_back(name.rfind("treble", 0) == 0 ? 1 : name == "bass" ? 2 : name == "alto" ? 4 : name == "tenor" ? 3 : 0);
  }
  std::smatch m;
  if (std::regex_search(s, m, std::regex("\\\\key ([a-z]+) \\\\([a-z]+)"))) src.key = KeyCode(m[1], m[2]);
  if (std::regex_search(s, m, std::regex("\\\\time ([0-9]+)/([0-9]+)"))) src.time = std::stoi(m[1]) * 256 + std::stoi(m[2]);
  // Without \numericTimeSignature the engraver prints 4/4 as common time
  // and 2/2 as cut time, which the routines read as those signs.
  if (s.find("\\numericTimeSignature") == std::string::npos && (src.time == 0x404 || src.time == 0x202))
    src.time &= 0xFF;
  return src;
}

struct Figures {
  int keyStaves = 0, keyRight = 0, keyWrong = 0, keyMissed = 0, keyFalse = 0;
  int timeSystems = 0, timeRight = 0, timeWrong = 0, timeMissed = 0, timeFalse = 0;
};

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

Figures Measure(const std::string& folder, const std::string& stem, bool at200) {
  Figures f;
  const std::string twoWord = "-rotate-noise";
  const bool turnedNoisy = stem.size() > twoWord.size() && stem.compare(stem.size() - twoWord.size(), twoWord.size(), twoWord) == 0;
  const std::string piece = turnedNoisy ? stem.substr(0, stem.size() - twoWord.size()) : stem.substr(0, stem.rfind('-'));
  const Source src = ReadSource(folder, piece);
  EXPECT_FALSE(src.clefs.empty()) << piece;
  IMGSTRUCT* img = LoadImg((folder + "/pages/" + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  if (!img || src.clefs.empty()) {
    if (img) FreeImg(img);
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
  std::vector<int16_t> b0(1004), b4(4 * side), b5(4 * side);
  int16_t* buffers[11] = {};
  buffers[0] = b0.data(), buffers[4] = b4.data(), buffers[5] = b5.data();
  b0[0] = 4;
  auto slots = std::make_unique<QZRECT[][100][9]>(1);
  auto keys = std::make_unique<int16_t[][100]>(1);
  auto times = std::make_unique<int16_t[][100]>(1);
  StaveDescr* current = nullptr;
  StaveDescr** triple[3] = {nullptr, &current, nullptr};
  // The system of every stave, from the page's ground truth.
  std::vector<int> systems;
  {
    std::ifstream truth(folder + "/pages/" + stem + ".truth");
    std::string word;
    while (truth >> word)
      if (word == "system") {
        int k = 0;
        truth >> k;
        systems.push_back(k);
      }
  }
  const int count = page ? std::min(page->staveCount, 100) : 0;
  for (int s = 0; s < count; ++s) {
    StaveDescr* st = &page->stave[s];
    current = st;
    page->currentStave = s;
    page->current = st;
    QZRECT clef{};
    const int kind = rr.BegClefRecognize(&clef, &buffers, st, s);
    QZRECT* slot = slots[0][s];
    std::fill(slot, slot + 9, QZRECT{});
    if (kind == 0) {
      const StaveVCut& c = st->cut[0];
      clef = {int16_t(st->w[StaveDescr::kLeftX]), int16_t(c.y[0]), int16_t(st->w[StaveDescr::kLeftX]), int16_t(c.y[4])};
    }
    slot[0] = slot[1] = clef;
    const int key = rr.FindKeySign(1, int16_t(kind), &slot[1], &triple, &buffers);
    keys[0][s] = int16_t(key);
    ++f.keyStaves;
    if (src.key == 0) {
      if (key != 0) ++f.keyFalse;
    } else if (key == src.key) {
      ++f.keyRight;
    } else if (key == 0) {
      ++f.keyMissed;
    } else {
      ++f.keyWrong;
    }
    if (std::getenv("ORKENNA_SIGNATURE_TRACE"))
      std::printf("%s%s stave %d clef %d key %#x\n", stem.c_str(), at200 ? "@200dpi" : "", s, kind, key);
  }
  // The page's systems from the ground truth (the staves found are the
  // truth's, in order): joined staves continue a system.
  for (int s = 0; s < count; ++s) {
    int32_t& w = page->stave[s].w[StaveDescr::kSystem];
    w &= ~12;
    if (s > 0 && size_t(s) < systems.size() && systems[size_t(s)] == systems[size_t(s) - 1]) w |= 8;
    if (s + 1 < count && size_t(s + 1) < systems.size() && systems[size_t(s + 1)] == systems[size_t(s)]) w |= 4;
  }
  rr.TimeSign2QVF(0, &triple, &buffers, slots.get(), keys.get(), times.get(), page);
  for (int s = 0; s < count; ++s) {
    const bool first = s == 0 || size_t(s) >= systems.size() || systems[size_t(s)] != systems[size_t(s) - 1];
    if (!first) continue;
    const int want = size_t(s) < systems.size() && systems[size_t(s)] == 0 ? src.time : 0;
    const int got = times[0][s];
    if (std::getenv("ORKENNA_SIGNATURE_TRACE"))
      std::printf("%s%s system at stave %d time want %#x got %#x\n", stem.c_str(), at200 ? "@200dpi" : "", s, want, got);
    if (want == 0) {
      if (got != 0) ++f.timeFalse;
      continue;
    }
    ++f.timeSystems;
    if (got == want) ++f.timeRight;
    else if (got == 0) ++f.timeMissed;
    else ++f.timeWrong;
  }
  rr.FreePage();
  FreeImg(img);
  return f;
}

std::string Row(const Figures& f) {
  std::ostringstream o;
  o << f.keyStaves << ' ' << f.keyRight << ' ' << f.keyWrong << ' ' << f.keyMissed << ' ' << f.keyFalse << ' '
    << f.timeSystems << ' ' << f.timeRight << ' ' << f.timeWrong << ' ' << f.timeMissed << ' ' << f.timeFalse;
  return o.str();
}

constexpr int kShards = 4;

}  // namespace

class SignatureCorpus : public testing::TestWithParam<int> {};

TEST_P(SignatureCorpus, KeysAndTimesHoldTheCommittedFigures) {
  // The corpus pages, then the pages written for keys and times.
  std::vector<std::pair<std::string, std::string>> stems;
  for (const std::string& folder : {kCorpus, kCorpus + "/signatures"}) {
    std::vector<std::string> names;
    if (DIR* d = opendir((folder + "/pages").c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tif") names.push_back(name.substr(0, name.size() - 4));
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) stems.emplace_back(folder, n);
  }
  ASSERT_FALSE(stems.empty());
  stems = ShardOf(stems, GetParam(), kShards);
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/SIGNATURES");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string stem;
      Figures c;
      if (row >> stem >> c.keyStaves >> c.keyRight >> c.keyWrong >> c.keyMissed >> c.keyFalse >> c.timeSystems >>
          c.timeRight >> c.timeWrong >> c.timeMissed >> c.timeFalse)
        committed[stem] = c;
    }
  }
  std::ostringstream table;
  Figures all;
  for (const auto& [folder, stem] : stems)
    for (bool at200 : {false, true}) {
      const std::string key = stem + (at200 ? "@200dpi" : "");
      SCOPED_TRACE(key);
      const Figures f = Measure(folder, stem, at200);
      table << key << ' ' << Row(f) << '\n';
      all.keyStaves += f.keyStaves, all.keyRight += f.keyRight, all.keyWrong += f.keyWrong;
      all.keyMissed += f.keyMissed, all.keyFalse += f.keyFalse, all.timeSystems += f.timeSystems;
      all.timeRight += f.timeRight, all.timeWrong += f.timeWrong, all.timeMissed += f.timeMissed;
      all.timeFalse += f.timeFalse;
      const auto it = committed.find(key);
      if (it == committed.end()) continue;
      EXPECT_GE(f.keyRight, it->second.keyRight);
      EXPECT_LE(f.keyWrong, it->second.keyWrong);
      EXPECT_LE(f.keyMissed, it->second.keyMissed);
      EXPECT_LE(f.keyFalse, it->second.keyFalse);
      EXPECT_GE(f.timeRight, it->second.timeRight);
      EXPECT_LE(f.timeWrong, it->second.timeWrong);
      EXPECT_LE(f.timeMissed, it->second.timeMissed);
      EXPECT_LE(f.timeFalse, it->second.timeFalse);
    }
  std::printf(
      "# page keyStaves keyRight keyWrong keyMissed keyFalse timeSystems timeRight timeWrong timeMissed timeFalse\n"
      "%s# all %s\n",
      table.str().c_str(), Row(all).c_str());
  if (const char* out = std::getenv("ORKENNA_SIGNATURE_FIGURES"))
    std::ofstream(out, GetParam() == 0 ? std::ios::trunc : std::ios::app) << table.str();
}

INSTANTIATE_TEST_SUITE_P(Shards, SignatureCorpus, testing::Range(0, kShards));
