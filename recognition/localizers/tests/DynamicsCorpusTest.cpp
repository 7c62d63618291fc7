// The dynamics localizer and the long pedal line test on engraved pages
// against their sources. The dynamics pages (recognition/corpus/dynamics)
// hold dynamic marks, pedal marks and long pedal lines under a melody; three
// pages of the shared corpus hold none, so that every mark found there is
// false. The page's ink outside the staves is cut into rectangles by its
// column and row profiles (what the leftover scan of the page hands on);
// each rectangle goes to the dynamics localizer with pedal marks switched on
// and the trained pedal network, and one wider than four line distances
// first to the long pedal line test. Per page and kind: the marks the
// source writes, those found on the stave the source puts them on (right)
// and the others found (extra). The committed figures
// (recognition/corpus/DYNAMICS) must not get worse.
// ORKENNA_DYNAMICS_FIGURES=<file> appends the measured rows to the file;
// ORKENNA_DYNAMICS_TRACE=1 prints every mark found.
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
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/tests/PageInkBoxes.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

using page_ink::InkBoxes;
using page_ink::LibraryImageOf;
using page_ink::PedalMarksOn;

const std::string kCorpus = ORKENNA_CORPUS;

// The kinds counted, in the localizer's slot order, then the pedal lines
// and their notches.
const char* const kKinds[] = {"pppp", "ppp", "pp", "p", "mp", "fp", "mf", "f", "ff", "fff", "ffff", "sf", "sfz",
                              "Ped", "star", "line", "notch"};
constexpr int kKindCount = 17;

struct Figure {
  int source = 0, right = 0, extra = 0;
};
using Counts = std::map<int, std::map<std::string, int>>;  // stave -> kind -> count

// The marks of a LilyPond source per system (a \break ends a system): the
// dynamics, Ped (\sustainOn), star (\sustainOff), or with the bracket style
// a line per pedal press and a notch per release pressed again at once.
Counts ReadSource(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s;
  for (std::string line; std::getline(text, line);) s += line.substr(0, line.find('%')) + "\n";
  const bool lines = s.find("'bracket") != std::string::npos;
  Counts c;
  int system = 0;
  const std::regex token(R"(\\(break|sustainOff\\sustainOn|sustainOn|sustainOff|pppp|ppp|pp|p|mp|mf|fff|ff|fp|f|sfz|sf)(?![a-zA-Z]))");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), token); it != std::sregex_iterator(); ++it) {
    const std::string t = (*it)[1];
    if (t == "break") {
      ++system;
    } else if (t == "sustainOff\\sustainOn") {
      if (lines) ++c[system]["notch"];
    } else if (t == "sustainOn") {
      ++c[system][lines ? "line" : "Ped"];
    } else if (t == "sustainOff") {
      if (!lines) ++c[system]["star"];
    } else {
      ++c[system][t];
    }
  }
  return c;
}

std::map<std::string, Figure> Measure(const std::string& page, const std::string& source) {
  std::map<std::string, Figure> figures;
  const Counts written = source.empty() ? Counts{} : ReadSource(source);
  IMGSTRUCT* img = LoadImg(page.c_str());
  EXPECT_NE(img, nullptr) << page;
  if (!img) return figures;
  auto rr = std::make_unique<CRecogRoutines>();
  EXPECT_TRUE(rr->SetPage(img));
  EXPECT_EQ(rr->FileConvert(nullptr), 1) << page;
  // The barline stage measures the staves' line thickness.
  EXPECT_NE(rr->GetBarLines(), 0) << page;
  const int w = rr->m_page.width, h = rr->m_page.height;
  auto grey = LibraryImageOf(img, w, h);
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  library.setSourceImage(grey);
  PedalMarksOn settings;

  auto model = std::make_unique<CLocPage>(&rr->m_rle, &rr->m_cuts, rr.get());
  model->SetVarnok(&library);
  PageDescr* descr = rr->m_pageDescr;
  const int staves = std::min<int>(descr->staveCount, kMaxStaves);
  for (int s = 0; s < staves; ++s) {
    const uint16_t nw = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
    model->SetStaveParams(s, &descr->stave[s], rr->m_pageHeader, nw & 0xFF, nw >> 8, 0);
  }
  std::vector<short> scratch(size_t(std::max(w, h)));
  std::vector<int16_t> profile(size_t(std::max(w, h)));
  CLocDynamic dyn(&rr->m_rle, &rr->m_cuts, descr, scratch.data(), model.get());

  // The staff band of each stave at the page's middle, and the regions
  // between the staves.
  auto band = [&](int s, int& top, int& bottom) {
    StaveVCut cut{};
    cut.x = w / 2;
    rr->m_cuts.GetStaveCutForDescr(cut, descr->stave[s]);
    top = cut.y[0];
    bottom = cut.y[std::clamp(cut.lineCount, 1, kMaxCutLines) - 1];
  };
  Counts found;
  for (int k = 0; k <= staves; ++k) {
    int top = 0, bottom = h, t, b;
    if (k > 0) band(k - 1, t, top);
    if (k < staves) band(k, bottom, b);
    const int margin = k > 0 ? descr->stave[k - 1].w[StaveDescr::kSpacing] / 2 : 0;
    const CRect region(0, std::max(0, top + margin), w, std::max(0, bottom - margin));
    for (const CRect& box : InkBoxes(rr->m_rle, region, profile)) {
      // The nearer stave.
      int stave = 0, best = 1 << 30;
      for (int s = 0; s < staves; ++s) {
        band(s, t, b);
        const int cy = (box.top + box.bottom) / 2, dist = cy < t ? t - cy : cy > b ? cy - b : 0;
        if (dist < best) best = dist, stave = s;
      }
      const int d = descr->stave[stave].w[StaveDescr::kSpacing];
      if (box.Width() > 4 * d) {
        CLocLongPedal pedal(rr->m_rle, model->GetLocStave(stave)->GetParams());
        if (pedal.Recognize(box)) {
          ++found[stave]["line"];
          found[stave]["notch"] += int(pedal.GetNotches().size());
          if (std::getenv("ORKENNA_DYNAMICS_TRACE"))
            std::printf("%s stave %d line (%d,%d)-(%d,%d) notches %zu\n", page.c_str(), stave, pedal.GetFound().left,
                        pedal.GetFound().top, pedal.GetFound().right, pedal.GetFound().bottom,
                        pedal.GetNotches().size());
          continue;
        }
      }
      CRect r = box;
      dyn.Recognize(r, stave);
    }
  }
  for (int i = 0; i < CLocPage::kMarkManagers; ++i) {
    const CSymbol* m = model->GetMarkManager(i);
    for (int j = 0; j < m->GetSize(); ++j) {
      const auto* rec = m->GetSymbol(j);
      ++found[rec->stave][kKinds[i]];
      if (std::getenv("ORKENNA_DYNAMICS_TRACE"))
        std::printf("%s stave %d %s (%d,%d)-(%d,%d)\n", page.c_str(), rec->stave, kKinds[i], rec->rect.left,
                    rec->rect.top, rec->rect.right, rec->rect.bottom);
    }
  }
  for (int k = 0; k < kKindCount; ++k) {
    Figure f;
    for (int s = 0; s < kMaxStaves; ++s) {
      const int want = written.count(s) && written.at(s).count(kKinds[k]) ? written.at(s).at(kKinds[k]) : 0;
      const int got = found.count(s) && found.at(s).count(kKinds[k]) ? found.at(s).at(kKinds[k]) : 0;
      f.source += want;
      f.right += std::min(want, got);
      f.extra += got - std::min(want, got);
    }
    if (f.source || f.right || f.extra) figures[kKinds[k]] = f;
  }
  model.reset();
  rr.reset();
  FreeImg(img);
  return figures;
}

struct Page {
  std::string name, image, source;
};

void PrintTo(const Page& p, std::ostream* os) { *os << p.name; }

std::vector<Page> Pages() {
  std::vector<Page> pages;
  for (const char* piece : {"dynamics-and-pedals", "pedal-lines"})
    for (const char* variant : {"clean", "small", "noise"}) {
      const std::string dir = kCorpus + "/dynamics/";
      pages.push_back({std::string(piece) + "-" + variant, dir + piece + "-" + variant + ".tif", dir + piece + ".ly"});
    }
  for (const char* shared : {"piano-waltz-clean", "string-quartet-clean", "viola-air-clean"})
    pages.push_back({shared, kCorpus + "/pages/" + shared + ".tif", ""});
  return pages;
}

class DynamicsCorpus : public testing::TestWithParam<Page> {};

TEST_P(DynamicsCorpus, MarksHoldTheCommittedFigures) {
  const Page& p = GetParam();
  std::map<std::string, Figure> committed;
  {
    std::ifstream in(kCorpus + "/DYNAMICS");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name, kind;
      Figure f;
      if (row >> name >> kind >> f.source >> f.right >> f.extra && name == p.name) committed[kind] = f;
    }
  }
  const std::map<std::string, Figure> measured = Measure(p.image, p.source);
  std::ostringstream rows;
  for (const auto& [kind, f] : measured)
    rows << p.name << ' ' << kind << ' ' << f.source << ' ' << f.right << ' ' << f.extra << '\n';
  std::printf("# page kind source right extra\n%s", rows.str().c_str());
  if (const char* out = std::getenv("ORKENNA_DYNAMICS_FIGURES")) std::ofstream(out, std::ios::app) << rows.str();
  // Every kind the source writes or the page once showed keeps its figures.
  std::map<std::string, Figure> all = committed;
  for (const auto& [kind, f] : measured) all.emplace(kind, Figure{f.source, 0, 0});
  for (const auto& [kind, want] : all) {
    const Figure got = measured.count(kind) ? measured.at(kind) : Figure{};
    EXPECT_GE(got.right, want.right) << p.name << ' ' << kind;
    EXPECT_LE(got.extra, want.extra) << p.name << ' ' << kind;
  }
  // The marks never recognised.
  for (const char* never : {"pppp", "ppp", "fff", "ffff"}) {
    const Figure got = measured.count(never) ? measured.at(never) : Figure{};
    EXPECT_EQ(got.right + got.extra, 0) << p.name << ' ' << never;
  }
}

// The dynamics stage of the page stages on engraved pages: the page's own
// leftover scan with the stage's options (the regions between and outside
// the staves, the dynamics localizer, the joining pass) on the clean page.
// Every mark the scan finds must stand under the system the source writes
// it in, kind by kind: a mark cut into pieces, whose first piece lies nearer the next
// system (the hook of an f, of an fp), is entered under the system nearest
// the whole mark. sf, sfz and fff are never found on these pages.
TEST(DynamicsStage, EachMarkIsFoundUnderItsSystem) {
  {
    const std::string variant = "clean";
    const std::string dir = kCorpus + "/dynamics/";
    const Counts written = ReadSource(dir + "dynamics-and-pedals.ly");
    IMGSTRUCT* img = LoadImg((dir + "dynamics-and-pedals-" + variant + ".tif").c_str());
    ASSERT_NE(img, nullptr);
    auto rr = std::make_unique<CRecogRoutines>();
    ASSERT_TRUE(rr->SetPage(img));
    ASSERT_EQ(rr->FileConvert(nullptr), 1);
    ASSERT_NE(rr->GetBarLines(), 0);
    auto grey = LibraryImageOf(img, rr->m_page.width, rr->m_page.height);
    varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
    varnok::Varnok library;
    library.loadNets();
    library.setSourceImage(grey);
    PedalMarksOn settings;
    auto model = std::make_unique<CLocPage>(&rr->m_rle, &rr->m_cuts, rr.get());
    model->SetVarnok(&library);
    PageDescr* descr = rr->m_pageDescr;
    ASSERT_EQ(descr->staveCount, 7);
    for (int s = 0; s < descr->staveCount; ++s) {
      const uint16_t nw = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
      model->SetStaveParams(s, &descr->stave[s], rr->m_pageHeader, nw & 0xFF, nw >> 8, 0);
    }
    RECOGNIZED_PAGE_INFO info;
    info.pageImage = img;
    info.greyPage = img;
    {
      std::unique_ptr<ILeftoverLocalizer> scan = MakeLeftoverLocalizer(*model, &info, descr, false);
      ASSERT_NE(scan, nullptr);
      scan->SetOptions(ILeftoverLocalizer::kDynamicsOptions);
      scan->StartRecognition(nullptr);
    }
    Counts found;
    int total = 0;
    for (int i = 0; i < CLocPage::kMarkManagers; ++i) {
      const CSymbol* m = model->GetMarkManager(i);
      for (int j = 0; j < m->GetSize(); ++j) ++found[m->GetSymbol(j)->stave][kKinds[i]], ++total;
    }
    // What the page gives: every p, pp, mp, mf, f, ff, fp, Ped and star
    // of the source (19 + 6), each under its own system.
    EXPECT_EQ(total, 25);
    for (int k = 0; k < CLocPage::kMarkManagers; ++k) {
      const std::string kind = kKinds[k];
      const bool never = kind == "sf" || kind == "sfz" || kind == "fff" || kind == "ppp" || kind == "pppp" ||
                         kind == "ffff";
      for (int s = 0; s < descr->staveCount; ++s) {
        const int want = never || !written.count(s) || !written.at(s).count(kind) ? 0 : written.at(s).at(kind);
        const int got = found.count(s) && found.at(s).count(kind) ? found.at(s).at(kind) : 0;
        EXPECT_EQ(got, want) << kind << " under system " << s + 1;
      }
    }
    model.reset();
    rr.reset();
    FreeImg(img);
  }
}

std::string PageName(const testing::TestParamInfo<Page>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, DynamicsCorpus, testing::ValuesIn(Pages()), PageName);

}  // namespace
