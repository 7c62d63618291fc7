// The library's key-signature search on engraved pages: the corpus pages
// written in keys of sharps and flats, the pages engraved by abcm2ps (keys of
// up to three sharps or flats after treble, bass and alto clefs), and the
// corpus pages without a key,
// each stave's keys found by the six searches with the trained networks and
// resolved by the page's key-signature manager, against the key of the
// piece's source. Per page: the staves, those whose first key is the
// source's (right), another key (wrong), none (missed), and the keys found
// beyond one per stave or on a page without a key (false). The committed
// figures (recognition/corpus/KEY-SEARCH) must not get worse; one test per
// page. ORKENNA_KEY_SEARCH_FIGURES=<file> appends each page's row to the file.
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

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

const std::string kAbc = kCorpus + "/abc";

// The accidentals of an ABC source's key (its first K: field, a major key).
int AbcSourceKey(const std::string& path) {
  static const std::map<std::string, int> major = {{"C", 0},   {"G", 1},   {"D", 2},   {"A", 3},   {"E", 4},
                                                   {"B", 5},   {"F#", 6},  {"C#", 7},  {"F", -1},  {"Bb", -2},
                                                   {"Eb", -3}, {"Ab", -4}, {"Db", -5}, {"Gb", -6}, {"Cb", -7}};
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 2, "K:") != 0) continue;
    std::istringstream words(line.substr(2));
    std::string key;
    words >> key;
    const auto it = major.find(key);
    return it == major.end() ? 0 : it->second;
  }
  return 0;
}

// The accidentals of the source's key: positive sharps, negative flats.
int SourceKey(const std::string& folder, const std::string& piece) {
  if (folder == kAbc) return AbcSourceKey(folder + "/sources/" + piece + ".abc");
  std::ifstream in(folder + "/sources/" + piece + ".ly");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  static const std::map<std::string, int> major = {{"c", 0},    {"g", 1},    {"d", 2},   {"a", 3},  {"e", 4},
                                                   {"b", 5},    {"fis", 6},  {"cis", 7}, {"f", -1}, {"bes", -2},
                                                   {"ees", -3}, {"aes", -4}, {"des", -5}, {"ges", -6}, {"ces", -7}};
  std::smatch m;
  if (!std::regex_search(s, m, std::regex("\\\\key ([a-z]+) \\\\major"))) return 0;
  const auto it = major.find(m[1]);
  return it == major.end() ? 0 : it->second;
}

struct Figures {
  int staves = 0, right = 0, wrong = 0, missed = 0, extra = 0;
};

std::string Row(const Figures& f) {
  std::ostringstream o;
  o << f.staves << ' ' << f.right << ' ' << f.wrong << ' ' << f.missed << ' ' << f.extra;
  return o.str();
}

Figures Measure(varnok::Varnok& library, const std::string& folder, const std::string& stem) {
  Figures f;
  const std::string twoWord = "-rotate-noise";
  const bool turnedNoisy =
      stem.size() > twoWord.size() && stem.compare(stem.size() - twoWord.size(), twoWord.size(), twoWord) == 0;
  // The ABC pages are named abc-<piece>-<variant>, their variants of one or
  // two words, and lie beside their sources' folder.
  const bool abc = folder == kAbc;
  const std::string piece = abc           ? stem.substr(0, stem.find('-', 4))
                            : turnedNoisy ? stem.substr(0, stem.size() - twoWord.size())
                                          : stem.substr(0, stem.rfind('-'));
  const int want = SourceKey(folder, piece);
  IMGSTRUCT* img = LoadImg((folder + (abc ? "/" : "/pages/") + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  if (!img) return f;
  CRecogRoutines rr;
  EXPECT_TRUE(rr.SetPage(img));
  EXPECT_EQ(rr.FileConvert(nullptr), 1) << stem;
  const int w = rr.m_page.width, h = rr.m_page.height;
  // The library's source image: the page in grey, ink 0 on paper 255.
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img->bits + size_t(h - 1 - y) * img->rowSize;
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  library.setSourceImage(grey);
  PageDescr* descr = rr.m_pageDescr;
  CStaffCuts cuts(rr.m_pageDescr);
  CLocPage page(&rr.m_rle, &cuts, &rr);
  const int side = std::max(w, h);
  std::vector<int16_t> buffers[11];
  int16_t* table[11];
  for (int i = 0; i < 11; ++i) {
    buffers[i].assign(size_t(side) * 4, 0);
    table[i] = buffers[i].data();
  }
  const int count = descr ? std::min<int>(descr->staveCount, CLocPage::kMaxStaves) : 0;
  for (int s = 0; s < count; ++s) {
    StaveDescr* stave = &descr->stave[s];
    const uint16_t widths = CPageNotation::EstimateNoteheadWidths(*stave);
    page.SetStaveParams(s, stave, &rr.m_page, widths & 0xFF, widths >> 8, 0);
    CLocStaveParams& params = page.GetLocStave(s)->GetParams();
    params.SetTrBufs(&table, side);
    const int d = stave->w[StaveDescr::kSpacing];
    const StaveVCut& cut = stave->cut[0];
    page.m_stickThick.SetNewStave(int16_t(s));
    const int t = stave->w[StaveDescr::kLineThickness], wide = int((t / 5 + 2) * 1.3);
    page.m_stickThick.FindSticks(CRect(stave->w[StaveDescr::kLeftX], std::max(0, cut.y[0] - 3 * d),
                                       stave->w[StaveDescr::kRightX], std::min(h, cut.y[4] + 3 * d)),
                                 params, wide > 5 ? wide + 2 : 8);
    page.GetLocStave(s)->StoreStems(&table, page.m_stickThin, page.m_stickThick);
  }
  page.SetVarnok(&library);
  const KeySignRecognizers searches;
  page.SetKeySignRecognizers(&searches);
  page.m_mgrKeySign.Recognize();
  for (int s = 0; s < count; ++s) {
    ++f.staves;
    std::vector<const CLocMgrKeySign::TLocMgrKeySignData*> keys;
    for (int i = 0; i < page.m_mgrKeySign.GetSize(); ++i)
      if (page.m_mgrKeySign.Get(i)->stave == s) keys.push_back(page.m_mgrKeySign.Get(i));
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->rect.left < b->rect.left; });
    if (std::getenv("ORKENNA_KEY_SEARCH_TRACE"))
      for (auto* k : keys)
        std::printf("%s stave %d %s%d naturals %d at %ld..%ld\n", stem.c_str(), s, k->flats ? "flats " : "sharps ",
                    k->accCount, k->naturalCount, long(k->rect.left), long(k->rect.right));
    if (want == 0) {
      f.extra += int(keys.size());
      continue;
    }
    f.extra += std::max(0, int(keys.size()) - 1);
    if (keys.empty()) {
      ++f.missed;
      continue;
    }
    const int got = keys[0]->flats ? -keys[0]->accCount : keys[0]->accCount;
    if (got == want) ++f.right;
    else ++f.wrong;
  }
  page.SetVarnok(nullptr);
  page.SetKeySignRecognizers(nullptr);
  page.Clear();
  library.clear();
  rr.FreePage();
  FreeImg(img);
  return f;
}

// Every page of the pages in keys, of the ABC pages and of the corpus pages
// without a key, as "folder|stem".
std::vector<std::string> Pages() {
  std::vector<std::string> out;
  for (const std::string& folder : {kCorpus + "/signatures", kAbc, kCorpus}) {
    std::vector<std::string> names;
    if (DIR* d = opendir((folder + (folder == kAbc ? "" : "/pages")).c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // Pages whose key changes inside the piece have no one key per
        // stave to set a stave's keys beside; their scores are measured bar
        // by bar (tools/recognise, TimeSignatureCorpus).
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tif" && name.compare(0, 8, "changes-") != 0)
          names.push_back(name.substr(0, name.size() - 4));
      }
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back(folder + "|" + n);
  }
  return out;
}

// One test per page, so that each stays short on a loaded machine.
class KeySignatureCorpus : public testing::TestWithParam<std::string> {};

TEST_P(KeySignatureCorpus, LibrarySearchHoldsTheCommittedFigures) {
  const std::string folder = GetParam().substr(0, GetParam().find('|'));
  const std::string stem = GetParam().substr(GetParam().find('|') + 1);
  Figures committed;
  bool listed = false;
  {
    std::ifstream in(kCorpus + "/KEY-SEARCH");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name;
      Figures c;
      if (row >> name >> c.staves >> c.right >> c.wrong >> c.missed >> c.extra && name == stem) committed = c, listed = true;
    }
  }
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  const Figures f = Measure(library, folder, stem);
  std::printf("# page staves right wrong missed false\n%s %s\n", stem.c_str(), Row(f).c_str());
  if (const char* out = std::getenv("ORKENNA_KEY_SEARCH_FIGURES"))
    std::ofstream(out, std::ios::app) << stem << ' ' << Row(f) << '\n';
  if (!listed) return;
  EXPECT_GE(f.right, committed.right);
  EXPECT_LE(f.wrong, committed.wrong);
  EXPECT_LE(f.missed, committed.missed);
  EXPECT_LE(f.extra, committed.extra);
}

// The test's name: the page's stem with its dashes as underscores.
std::string PageName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(info.param.find('|') + 1);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, KeySignatureCorpus, testing::ValuesIn(Pages()), PageName);

}  // namespace
