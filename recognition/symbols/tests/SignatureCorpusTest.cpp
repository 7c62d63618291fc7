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
//
// Every row also names what was read instead of the source's key or time
// (`key=3b:2` reads three flats on two staves where the source has another
// key or none), so that the figures per kind follow from the rows: per key
// (7b to 7#) and per time, at each resolution, the staves or first systems
// whose source has it, those read so (found), those read otherwise or not
// at all (missed), and the staves or systems read so whose source has
// another (false). Each shard works them out from its own pages' rows and
// the committed rows of the others, and holds them to the committed table
// (the `kind` rows): found must not fall, missed and false must not rise.
// Pages whose key or time changes inside the piece (`changes-*`) are
// measured in the recognised scores only, where the bars say which key is
// in force (tools/recognise, SignatureChanges).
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
  // What was read where the source has another key or time (or none), by
  // the name of the kind read.
  std::map<std::string, int> keysRead, timesRead;
  std::string sourceKey, sourceTime;  // the kinds of the page's source
};

// A key code's kind: "0", or the count and "#" or "b".
std::string KeyKind(int code) {
  if ((code & 0xFF) == 0) return "0";
  return std::to_string(code & 0xFF) + ((code & 0x100) ? "#" : "b");
}

// A time code's kind: "3/4", "12/8", or "common" and "cut" for the signs.
std::string TimeKind(int code) {
  if (code == 4) return "common";
  if (code == 2) return "cut";
  return std::to_string(code >> 8) + "/" + std::to_string(code & 0xFF);
}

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
  f.sourceKey = KeyKind(src.key);
  f.sourceTime = src.time ? TimeKind(src.time) : "none";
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
    if (key != 0 && key != src.key) ++f.keysRead[KeyKind(key)];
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
    if (got != 0 && got != want) ++f.timesRead[TimeKind(got)];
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

// A page's row with the kinds read in place of the source's.
std::string FullRow(const Figures& f) {
  std::string row = Row(f);
  for (const auto& [kind, n] : f.keysRead) row += " key=" + kind + ":" + std::to_string(n);
  for (const auto& [kind, n] : f.timesRead) row += " time=" + kind + ":" + std::to_string(n);
  return row;
}

// The figures of one kind at one resolution.
struct KindFigures {
  int count = 0, found = 0, missed = 0, falseReads = 0;
};

// "key 3b" or "time 6/8", then "@200dpi" for the pages drawn again.
using KindTable = std::map<std::string, KindFigures>;

void AddToKinds(KindTable& kinds, const Figures& f, bool at200) {
  const std::string dpi = at200 ? "@200dpi" : "";
  KindFigures& k = kinds["key " + f.sourceKey + dpi];
  k.count += f.keyStaves, k.found += f.sourceKey == "0" ? f.keyStaves - f.keyFalse : f.keyRight;
  k.missed += f.keyWrong + f.keyMissed;
  if (f.sourceKey == "0") k.missed += f.keyFalse;
  for (const auto& [kind, n] : f.keysRead) kinds["key " + kind + dpi].falseReads += n;
  if (f.timeSystems > 0) {
    KindFigures& t = kinds["time " + f.sourceTime + dpi];
    t.count += f.timeSystems, t.found += f.timeRight, t.missed += f.timeWrong + f.timeMissed;
  }
  for (const auto& [kind, n] : f.timesRead) kinds["time " + kind + dpi].falseReads += n;
}

// A committed page row: the figures and the kinds read instead.
bool ParseRow(std::istringstream& row, Figures& c) {
  if (!(row >> c.keyStaves >> c.keyRight >> c.keyWrong >> c.keyMissed >> c.keyFalse >> c.timeSystems >> c.timeRight >>
        c.timeWrong >> c.timeMissed >> c.timeFalse))
    return false;
  for (std::string word; row >> word;) {
    const size_t eq = word.find('='), colon = word.rfind(':');
    if (eq == std::string::npos || colon == std::string::npos || colon < eq) continue;
    const int n = std::atoi(word.c_str() + colon + 1);
    (word.compare(0, eq, "key") == 0 ? c.keysRead : c.timesRead)[word.substr(eq + 1, colon - eq - 1)] = n;
  }
  return true;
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
    for (const std::string& n : names)
      if (n.compare(0, 8, "changes-") != 0) stems.emplace_back(folder, n);
  }
  ASSERT_FALSE(stems.empty());
  const std::vector<std::pair<std::string, std::string>> everyPage = stems;
  stems = ShardOf(stems, GetParam(), kShards);
  std::map<std::string, Figures> committed;
  KindTable committedKinds;
  {
    std::ifstream in(kCorpus + "/SIGNATURES");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string stem;
      row >> stem;
      if (stem == "kind") {
        std::string what, kind;
        KindFigures k;
        if (row >> what >> kind >> k.count >> k.found >> k.missed >> k.falseReads) committedKinds[what + " " + kind] = k;
        continue;
      }
      Figures c;
      if (ParseRow(row, c)) committed[stem] = c;
    }
  }
  std::ostringstream table;
  Figures all;
  // Every page measured by this process: the test program run by itself
  // measures every shard in turn, and its last shard's table per kind then
  // comes from the pages as measured.
  static std::map<std::string, Figures> measured;
  for (const auto& [folder, stem] : stems)
    for (bool at200 : {false, true}) {
      const std::string key = stem + (at200 ? "@200dpi" : "");
      SCOPED_TRACE(key);
      Figures f = Measure(folder, stem, at200);
      table << key << ' ' << FullRow(f) << '\n';
      measured[key] = f;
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

  // The figures per kind over every page: this shard's pages as measured,
  // the others' as committed (their sources' kinds read again).
  KindTable kinds;
  for (const auto& [folder, stem] : everyPage)
    for (bool at200 : {false, true}) {
      const std::string key = stem + (at200 ? "@200dpi" : "");
      if (const auto it = measured.find(key); it != measured.end()) {
        AddToKinds(kinds, it->second, at200);
        continue;
      }
      const auto it = committed.find(key);
      if (it == committed.end()) continue;
      Figures c = it->second;
      const std::string twoWord = "-rotate-noise";
      const bool turnedNoisy =
          stem.size() > twoWord.size() && stem.compare(stem.size() - twoWord.size(), twoWord.size(), twoWord) == 0;
      const Source src =
          ReadSource(folder, turnedNoisy ? stem.substr(0, stem.size() - twoWord.size()) : stem.substr(0, stem.rfind('-')));
      c.sourceKey = KeyKind(src.key);
      c.sourceTime = src.time ? TimeKind(src.time) : "none";
      AddToKinds(kinds, c, at200);
    }
  std::ostringstream kindRows;
  for (const auto& [name, k] : kinds) {
    kindRows << "kind " << name << ' ' << k.count << ' ' << k.found << ' ' << k.missed << ' ' << k.falseReads << '\n';
    const auto it = committedKinds.find(name);
    if (it == committedKinds.end()) continue;
    SCOPED_TRACE("kind " + name);
    EXPECT_GE(k.found, it->second.found);
    EXPECT_LE(k.missed, it->second.missed);
    EXPECT_LE(k.falseReads, it->second.falseReads);
  }
  std::printf("# kind what name count found missed false\n%s", kindRows.str().c_str());
  if (const char* out = std::getenv("ORKENNA_SIGNATURE_FIGURES"))
    if (GetParam() == kShards - 1) std::ofstream(out, std::ios::app) << kindRows.str();
}

INSTANTIATE_TEST_SUITE_P(Shards, SignatureCorpus, testing::Range(0, kShards));
