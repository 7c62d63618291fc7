// The leftover-object scan in a real page run, against the sources of the
// leftover pages (recognition/corpus/leftovers: rests of every value, whole
// notes, a one-measure repeat and a trill) and two pages of the shared
// corpus that hold none of them (the abcm2ps page engraves leftovers.abc,
// the same music line for line). Each page goes through the recogniser's
// own path (staves, barlines, every notation stage) with the stem, key and
// leftover recognisers installed as the headless recogniser installs them;
// what the scan leaves in the page's rest, measure-repeat and trill
// managers and its whole-note collector is read when the scan ends. Two
// modes: "run", the stages as they are, and "library", where the page is
// given the recognition library with its trained networks when the scan
// starts (the stages give it none of their own yet). Per page, mode and
// kind: written, found on the system the source puts it on (right) and
// found beyond that (extra). The committed figures
// (recognition/corpus/LEFTOVERS) must not get worse.
// ORKENNA_LEFTOVER_FIGURES=<file> appends the measured rows to the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CEmfWholeNote.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/PageLibraryImages.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;
const char* const kKinds[] = {"rest1", "rest2", "rest4", "rest8", "rest16", "rest32", "whole", "repeat", "trill"};
using Counts = std::map<int, std::map<std::string, int>>;  // system -> kind -> count

struct Figure {
  int source = 0, right = 0, extra = 0;
};

// The source's symbols per system (a \break ends one): rests by value,
// whole notes, percent repeats (each repeated measure shows one sign) and
// trills.
Counts ReadSource(const std::string& path) {
  Counts c;
  if (path.empty()) return c;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t start = s.find("\\new Staff");
  if (start == std::string::npos) return c;
  s = s.substr(start);
  std::istringstream words(s);
  std::string w;
  int system = 0, length = 4;
  const std::regex note(R"(^([a-g](?:is|es)?|r)[',]*(\d*)(\\trill)?$)");
  for (std::string previous; words >> w; previous = w) {
    if (w == "\\break") {
      ++system;
      continue;
    }
    if (previous == "percent") c[system]["repeat"] += std::stoi(w) - 1;
    std::smatch m;
    if (!std::regex_match(w, m, note)) continue;
    if (!m[2].str().empty()) length = std::stoi(m[2]);
    if (m[1] == "r") ++c[system]["rest" + std::to_string(length)];
    else if (length == 1) ++c[system]["whole"];
    if (m[3].matched) ++c[system]["trill"];
  }
  return c;
}

const char* RestKind(int duration) {
  switch (duration & 15) {
    case 2: return "rest1";
    case 3: return "rest2";
    case 4: return "rest4";
    case 5: return "rest8";
    case 6: return "rest16";
    case 7: return "rest32";
    default: return nullptr;
  }
}

// The installed leftover recognisers with a look at the page when the scan
// ends; in library mode the page gets the library first.
class Observer : public ILeftoverRecognizers {
 public:
  explicit Observer(const varnok::Varnok* library) : m_library(library) {}
  Counts found;

  std::unique_ptr<Run> Start(CLocPage& page, const RECOGNIZED_PAGE_INFO& info) const override {
    if (m_library && !page.GetVarnok()) page.SetVarnok(m_library);
    return std::make_unique<Looking>(m_real.Start(page, info), page, const_cast<Observer&>(*this));
  }

 private:
  class Looking : public Run {
   public:
    Looking(std::unique_ptr<Run> real, CLocPage& page, Observer& owner)
        : m_real(std::move(real)), m_page(page), m_owner(owner) {}
    ~Looking() override {
      Counts& f = m_owner.found;
      for (int i = 0; i < m_page.m_mgrRest.GetSize(); ++i)
        if (const char* kind = RestKind(m_page.m_mgrRest.Get(i)->duration)) ++f[m_page.m_mgrRest.Get(i)->stave][kind];
      for (int i = 0; i < m_page.m_mgrMeasureRepeat.GetSize(); ++i) ++f[m_page.m_mgrMeasureRepeat.GetSymbol(i)->stave]["repeat"];
      for (int i = 0; i < m_page.m_mgrTrill.GetSize(); ++i) ++f[m_page.m_mgrTrill.GetSymbol(i)->stave]["trill"];
      if (m_collector)
        for (int s = 0; s < m_collector->GetStaveCount(); ++s)
          for (int i = 0; i < m_collector->GetCollectedCount(s); ++i)
            f[s]["whole"] += m_collector->GetCollected(s, i).GetNoteCount();
    }
    void RecognizeWholeNotes(const std::vector<varnok::Rect>& leftovers, CEmfWholeNote* collector,
                             std::vector<varnok::Rect>& notes) override {
      m_real->RecognizeWholeNotes(leftovers, collector, notes);
      m_collector = collector;
    }
    varnok::SymbolData RecognizeTrill(const varnok::Rect& rect) override { return m_real->RecognizeTrill(rect); }
    int RecognizeSingleDigit(const varnok::Rect& rect, int stave, CLocStaveParams& params) override {
      return m_real->RecognizeSingleDigit(rect, stave, params);
    }

   private:
    std::unique_ptr<Run> m_real;
    CLocPage& m_page;
    Observer& m_owner;
    CEmfWholeNote* m_collector = nullptr;
  };
  LeftoverRecognizers m_real;
  const varnok::Varnok* m_library;
};

std::map<std::string, Figure> Measure(const std::string& image, const std::string& source, bool library) {
  std::map<std::string, Figure> figures;
  // Loaded as the recogniser loads a page.
  CRecogItem item(image.c_str(), 1, nullptr);
  EXPECT_TRUE(item.LoadImage(true)) << image;
  IMGSTRUCT* img = item.m_bilevel.m_pImage;
  if (!img) return figures;
  const int w = GetWidth(img), h = GetHeight(img);
  // The library's page: ink dark. Ink is the fewer of the two bit values.
  size_t set = 0;
  for (size_t i = 0; i < size_t(img->rowSize) * size_t(h); ++i) set += size_t(__builtin_popcount(img->bits[i]));
  const bool inkSet = set * 2 < size_t(w) * size_t(h);
  auto grey = std::make_shared<varnok::Image>(w, h, varnok::Image::Grayscale8);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = img->bits + size_t(h - 1 - y) * img->rowSize;
    unsigned char* out = grey->data(0, y, 0);
    for (int x = 0; x < w; ++x) out[x] = ((row[x >> 3] & (0x80 >> (x & 7))) != 0) == inkSet ? 0 : 255;
  }
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok nets;
  if (library) {
    nets.loadNets();
    nets.setSourceImage(grey);
  }
  static const StemRecognizers stems;
  static const KeySignRecognizers keys;
  Observer observer(library ? &nets : nullptr);
  static const PageLibraryImages images;
  InstallPageNotation(&stems, &keys);
  InstallPageLibraryImages(&images);
  InstallLeftoverRecognizers(&observer);
  auto rr = std::make_unique<CRecogRoutines>();
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallPageLibraryImages(nullptr);
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = img;
  info.greyPage = item.m_grey.m_pImage;
  EXPECT_TRUE(rr->CallRecognition(&info, nullptr)) << image;
  rr.reset();
  InstallLeftoverRecognizers(nullptr);

  const Counts written = ReadSource(source);
  for (const char* kind : kKinds) {
    Figure f;
    for (int s = 0; s < kMaxStaves; ++s) {
      const int want = written.count(s) && written.at(s).count(kind) ? written.at(s).at(kind) : 0;
      const int got = observer.found.count(s) && observer.found.at(s).count(kind) ? observer.found.at(s).at(kind) : 0;
      f.source += want;
      f.right += std::min(want, got);
      f.extra += got - std::min(want, got);
    }
    figures[kind] = f;
  }
  return figures;
}

struct Page {
  std::string name, image, source;
  bool library;
};

void PrintTo(const Page& p, std::ostream* os) { *os << p.name; }

std::vector<Page> Pages() {
  std::vector<Page> pages;
  for (bool library : {false, true}) {
    // The abcm2ps page engraves leftovers.abc, which writes the music of
    // leftovers.ly line for line: the LilyPond source counts for it too.
    for (const char* variant : {"clean", "noise", "small", "large", "abc"})
      pages.push_back({std::string("leftovers-") + variant, kCorpus + "/leftovers/leftovers-" + variant + ".tif",
                       kCorpus + "/leftovers/leftovers.ly", library});
    for (const char* shared : {"piano-waltz-clean", "viola-air-clean"})
      pages.push_back({shared, kCorpus + "/pages/" + shared + ".tif", "", library});
  }
  return pages;
}

class LeftoverCorpus : public testing::TestWithParam<Page> {};

TEST_P(LeftoverCorpus, FindsHoldTheCommittedFigures) {
  const Page& p = GetParam();
  const std::string mode = p.library ? "library" : "run";
  std::map<std::string, Figure> committed;
  {
    std::ifstream in(kCorpus + "/LEFTOVERS");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name, m, kind;
      Figure f;
      if (row >> name >> m >> kind >> f.source >> f.right >> f.extra && name == p.name && m == mode)
        committed[kind] = f;
    }
  }
  const std::map<std::string, Figure> measured = Measure(p.image, p.source, p.library);
  std::ostringstream rows;
  for (const char* kind : kKinds) {
    const Figure& f = measured.count(kind) ? measured.at(kind) : Figure{};
    if (f.source || f.right || f.extra)
      rows << p.name << ' ' << mode << ' ' << kind << ' ' << f.source << ' ' << f.right << ' ' << f.extra << '\n';
  }
  std::printf("# page mode kind source right extra\n%s", rows.str().c_str());
  if (const char* out = std::getenv("ORKENNA_LEFTOVER_FIGURES")) std::ofstream(out, std::ios::app) << rows.str();
  for (const char* kind : kKinds) {
    const Figure got = measured.count(kind) ? measured.at(kind) : Figure{};
    const Figure want = committed.count(kind) ? committed.at(kind) : Figure{got.source, 0, 0};
    EXPECT_EQ(got.source, want.source) << p.name << ' ' << mode << ' ' << kind;
    EXPECT_GE(got.right, want.right) << p.name << ' ' << mode << ' ' << kind;
    EXPECT_LE(got.extra, want.extra) << p.name << ' ' << mode << ' ' << kind;
  }
}

std::string PageName(const testing::TestParamInfo<Page>& info) {
  std::string name = info.param.name + (info.param.library ? "_library" : "_run");
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, LeftoverCorpus, testing::ValuesIn(Pages()), PageName);

}  // namespace
