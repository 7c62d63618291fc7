// Dynamics, pedal marks, hairpins, endings, multi-measure rests and octave
// lines on the pages of the second engraver (recognition/corpus/abc-marks,
// engraved by abcm2ps, clean and turned with noise) against the marks the
// engraver drew on each stave (`<page>.marks`). The page is read as the
// dynamics and spanner pages of the first engraver are: the dynamic and
// pedal marks by the dynamics localizer (pedal marks on, the trained pedal
// network) on the rectangles that the column and row profiles cut out of
// the ink between the staves; the multi-measure rests between the page's
// barlines, the octave lines (every window left of a dotted line taken to
// read an eight), and the endings and hairpins by the arc localizer. Per
// page and kind: the marks drawn, those found on their own stave (found),
// the drawn ones not found there (missed) and the others (false). The
// committed figures (recognition/corpus/ABC-MARKS) must not get worse: no
// kind of a page may find fewer or more false ones.
// ORKENNA_ABC_MARK_FIGURES=<file> appends the measured rows to the file;
// ORKENNA_ABC_MARK_TRACE=1 prints every mark found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IRectTextReader.h"
#include "recognition/localizers/tests/PageInkBoxes.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// The dynamics localizer's slots, in its order.
const char* const kMarkKinds[] = {"pppp", "ppp", "pp", "p", "mp", "fp", "mf", "f", "ff", "fff", "ffff", "sf", "sfz",
                                  "Ped", "star"};

using Counts = std::map<int, std::map<std::string, int>>;  // stave -> kind -> count

template <class R>
void Trace(const char* kind, int stave, const R& r) {
  if (std::getenv("ORKENNA_ABC_MARK_TRACE"))
    std::printf("found %s stave %d (%ld,%ld,%ld,%ld)\n", kind, stave, long(r.left), long(r.top), long(r.right),
                long(r.bottom));
}

struct Figure {
  int drawn = 0, found = 0, missed = 0, wrong = 0;
};

Counts ReadMarks(const std::string& path) {
  Counts c;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string word, kind;
    int stave = 0;
    if (row >> word >> stave >> kind && word == "stave") ++c[stave][kind];
  }
  return c;
}

struct Eights : IRectTextReader {
  void ReadRect(const CRect& rect, std::vector<TText>& out) const override { out.push_back(TText{rect, "8", ""}); }
};

std::unique_ptr<CLocPage> PageModel(CRecogRoutines& rr) {
  auto model = std::make_unique<CLocPage>(&rr.m_rle, &rr.m_cuts, &rr);
  PageDescr* descr = rr.m_pageDescr;
  for (int s = 0; s < std::min<int>(descr->staveCount, kMaxStaves); ++s) {
    const uint16_t nw = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
    model->SetStaveParams(s, &descr->stave[s], rr.m_pageHeader, nw & 0xFF, nw >> 8, 0);
  }
  return model;
}

// The dynamic and pedal marks (and long pedal lines, which these pages do
// not draw) found per stave.
void FindMarks(CRecogRoutines& rr, IMGSTRUCT* img, Counts& found) {
  const int w = rr.m_page.width, h = rr.m_page.height;
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  auto grey = page_ink::LibraryImageOf(img, w, h);
  library.setSourceImage(grey);
  page_ink::PedalMarksOn pedals;
  auto model = PageModel(rr);
  model->SetVarnok(&library);
  PageDescr* descr = rr.m_pageDescr;
  const int staves = std::min<int>(descr->staveCount, kMaxStaves);
  std::vector<short> scratch(size_t(std::max(w, h)));
  std::vector<int16_t> profile(size_t(std::max(w, h)));
  CLocDynamic dyn(&rr.m_rle, &rr.m_cuts, descr, scratch.data(), model.get());
  auto band = [&](int s, int& top, int& bottom) {
    StaveVCut cut{};
    cut.x = w / 2;
    rr.m_cuts.GetStaveCutForDescr(cut, descr->stave[s]);
    top = cut.y[0];
    bottom = cut.y[std::clamp(cut.lineCount, 1, kMaxCutLines) - 1];
  };
  for (int k = 0; k <= staves; ++k) {
    int top = 0, bottom = h, t, b;
    if (k > 0) band(k - 1, t, top);
    if (k < staves) band(k, bottom, b);
    const int margin = k > 0 ? descr->stave[k - 1].w[StaveDescr::kSpacing] / 2 : 0;
    for (const CRect& box : page_ink::InkBoxes(rr.m_rle, CRect(0, std::max(0, top + margin), w, std::max(0, bottom - margin)),
                                     profile)) {
      int stave = 0, best = 1 << 30;
      for (int s = 0; s < staves; ++s) {
        band(s, t, b);
        const int cy = (box.top + box.bottom) / 2, dist = cy < t ? t - cy : cy > b ? cy - b : 0;
        if (dist < best) best = dist, stave = s;
      }
      if (box.Width() > 4 * descr->stave[stave].w[StaveDescr::kSpacing]) {
        CLocLongPedal pedal(rr.m_rle, model->GetLocStave(stave)->GetParams());
        if (pedal.Recognize(box)) {
          ++found[stave]["line"];
          Trace("line", stave, pedal.GetFound());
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
      ++found[m->GetSymbol(j)->stave][kMarkKinds[i]];
      Trace(kMarkKinds[i], m->GetSymbol(j)->stave, m->GetSymbol(j)->rect);
    }
  }
}

// The multi-measure rests, octave lines, endings and hairpins found per
// stave.
void FindSpanners(CRecogRoutines& rr, Counts& found) {
  auto model = PageModel(rr);
  Eights eights;
  model->SetTextReader(&eights);
  PageDescr* descr = rr.m_pageDescr;
  auto* bars = reinterpret_cast<BarlineRow*>(rr.StaveBarRow(0));
  for (int s = 0; s < descr->staveCount; ++s) model->RecognizeMultiMeasureRests(descr, s, bars);
  model->RecognizeOttavas(descr, nullptr);
  model->SetTextReader(nullptr);
  CLocArches& arcs = model->GetArches();
  arcs.Localize(nullptr, descr, nullptr);
  for (int i = 0; i < arcs.GetEndingCount(); ++i) {
    ++found[arcs.GetEnding(i).m_stave]["ending"];
    Trace("ending", arcs.GetEnding(i).m_stave, arcs.GetEnding(i).m_rect);
  }
  for (int i = 0; i < arcs.GetArcCount(); ++i) {
    const CArcheInfo& a = arcs.GetArc(i);
    const char* kind = a.m_kind == CArcheInfo::kCrescendo     ? "crescendo"
                       : a.m_kind == CArcheInfo::kDecrescendo ? "decrescendo"
                                                              : nullptr;
    if (kind) ++found[a.m_staff][kind], Trace(kind, a.m_staff, a.m_rect);
  }
  for (int i = 0; i < model->m_mgrMultiMeasureRests.GetSize(); ++i) {
    ++found[model->m_mgrMultiMeasureRests.Get(i)->stave]["rest"];
    Trace("rest", model->m_mgrMultiMeasureRests.Get(i)->stave, model->m_mgrMultiMeasureRests.Get(i)->rect);
  }
  for (const CLocAll8& o : model->GetOttava().GetLines()) ++found[o.stave]["octave"], Trace("octave", o.stave, o.rect);
}

std::map<std::string, Figure> Measure(const std::string& page, const Counts& drawn, int staves) {
  std::map<std::string, Figure> figures;
  IMGSTRUCT* img = LoadImg(page.c_str());
  EXPECT_NE(img, nullptr) << page;
  if (!img) return figures;
  auto rr = std::make_unique<CRecogRoutines>();
  EXPECT_TRUE(rr->SetPage(img));
  EXPECT_EQ(rr->FileConvert(nullptr), 1) << page;
  // The barline stage measures the staves' line thickness.
  EXPECT_NE(rr->GetBarLines(), 0) << page;
  EXPECT_EQ(rr->m_pageDescr->staveCount, staves) << page;
  Counts found;
  FindMarks(*rr, img, found);
  FindSpanners(*rr, found);
  std::map<std::string, bool> kinds;
  for (const Counts* c : {&drawn, const_cast<const Counts*>(&found)})
    for (const auto& [s, m] : *c)
      for (const auto& [kind, n] : m) kinds[kind] = true;
  for (const auto& [kind, _] : kinds) {
    Figure f;
    for (int s = 0; s < kMaxStaves; ++s) {
      const int want = drawn.count(s) && drawn.at(s).count(kind) ? drawn.at(s).at(kind) : 0;
      const int got = found.count(s) && found.at(s).count(kind) ? found.at(s).at(kind) : 0;
      f.drawn += want;
      f.found += std::min(want, got);
      f.missed += want - std::min(want, got);
      f.wrong += got - std::min(want, got);
    }
    figures[kind] = f;
  }
  rr.reset();
  FreeImg(img);
  return figures;
}

struct Page {
  std::string name;
};

void PrintTo(const Page& p, std::ostream* os) { *os << p.name; }

class AbcMarksCorpus : public testing::TestWithParam<Page> {};

TEST_P(AbcMarksCorpus, MarksHoldTheCommittedFigures) {
  const std::string name = GetParam().name, dir = kCorpus + "/abc-marks/";
  const Counts drawn = ReadMarks(dir + name + ".marks");
  ASSERT_FALSE(drawn.empty());
  std::map<std::string, Figure> committed;
  {
    std::ifstream in(kCorpus + "/ABC-MARKS");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string page, kind;
      Figure f;
      if (row >> page >> kind >> f.drawn >> f.found >> f.missed >> f.wrong && page == name) committed[kind] = f;
    }
  }
  const std::map<std::string, Figure> measured = Measure(dir + name + ".tif", drawn, 6);
  std::ostringstream rows;
  for (const auto& [kind, f] : measured)
    rows << name << ' ' << kind << ' ' << f.drawn << ' ' << f.found << ' ' << f.missed << ' ' << f.wrong << '\n';
  std::printf("# page kind drawn found missed false\n%s", rows.str().c_str());
  if (const char* out = std::getenv("ORKENNA_ABC_MARK_FIGURES")) std::ofstream(out, std::ios::app) << rows.str();
  // Every kind drawn on the page or once found there keeps its figures.
  std::map<std::string, Figure> all = committed;
  for (const auto& [kind, f] : measured) all.emplace(kind, Figure{f.drawn, 0, f.drawn, 0});
  for (const auto& [kind, want] : all) {
    const Figure got = measured.count(kind) ? measured.at(kind) : Figure{};
    EXPECT_EQ(got.drawn, want.drawn) << name << ' ' << kind;
    EXPECT_GE(got.found, want.found) << name << ' ' << kind;
    EXPECT_LE(got.wrong, want.wrong) << name << ' ' << kind;
  }
}

std::string PageName(const testing::TestParamInfo<Page>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, AbcMarksCorpus,
                         testing::Values(Page{"abc-dynamics-clean"}, Page{"abc-dynamics-noise"},
                                         Page{"abc-spanners-clean"}, Page{"abc-spanners-noise"}),
                         PageName);

}  // namespace
