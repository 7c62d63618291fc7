// Time of the page structure of a page recognised as a tablature page (the
// alternative staff localizer, the run-length form included): a piano page
// of the corpus and an engraved page of staves over six-line tablature with
// one-line percussion staves. Then the tablature stages on the corpus's
// fret-number and chord-diagram pages: the fret numbers of a page (search,
// reading, events), the chord-diagram search above every system, and the
// whole page (structure, barlines, notation stages and fret numbers).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocTABRecognizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/text/CTabNumberReader.h"

#include <memory>
#include <vector>

namespace {

std::string Corpus() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../recognition/corpus/";
}

void PageStructure(benchmark::State& state, const std::string& path, bool tablature) {
  IMGSTRUCT* img = LoadImg(path.c_str());
  if (!img) std::abort();
  CRecogRoutines rr;
  if (!rr.SetPage(img)) std::abort();
  rr.m_nonStandardPage = tablature;
  int staves = 0;
  for (auto _ : state) {
    if (rr.FileConvert(nullptr) != 1) std::abort();
    staves = rr.m_pageDescr->staveCount;
  }
  state.counters["staves"] = staves;
  rr.FreePage();
  FreeImg(img);
}

void BM_PianoPageAsTablaturePage(benchmark::State& state) {
  PageStructure(state, Corpus() + "pages/piano-waltz-clean.tif", true);
}
BENCHMARK(BM_PianoPageAsTablaturePage)->Unit(benchmark::kMillisecond);

void BM_PianoPageClassic(benchmark::State& state) {
  PageStructure(state, Corpus() + "pages/piano-waltz-clean.tif", false);
}
BENCHMARK(BM_PianoPageClassic)->Unit(benchmark::kMillisecond);

void BM_TablatureAndPercussionPage(benchmark::State& state) {
  PageStructure(state, Corpus() + "tablature/tab-percussion.tif", true);
}
BENCHMARK(BM_TablatureAndPercussionPage)->Unit(benchmark::kMillisecond);

// A page of the corpus's tablature pages, with a copy whose paper is the
// 1-bits (as the digit reader takes the page).
struct TabPage {
  explicit TabPage(const std::string& name) {
    const std::string path = Corpus() + "tablature/pages/" + name + ".tif";
    img = LoadImg(path.c_str());
    paper = LoadImg(path.c_str());
    if (!img || !paper) std::abort();
    InvertImg(paper);
  }
  ~TabPage() {
    FreeImg(img);
    FreeImg(paper);
  }
  IMGSTRUCT* img;
  IMGSTRUCT* paper;
};

// The fret numbers of the stages' tablature recogniser on the page's staves
// and converted barlines.
int ReadFretNumbers(CRecogRoutines& rr, IMGSTRUCT* paper) {
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(rr.StaveBarRow(0));
  CLocPage model(&rr.m_rle, &rr.m_cuts, &rr);
  CTabNumberReader reader;
  CLocTABRecognizer tab(&rr.m_rle, &model);
  tab.SetReader(&reader);
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = paper;
  tab.Recognize(&info, rr.m_pageDescr, *table, nullptr);
  int numbers = 0;
  for (const auto& ve : tab.GetVEs()) numbers += int(ve.numbers.size());
  return numbers;
}

void BM_TablatureFretNumbers(benchmark::State& state) {
  TabPage page("tab-numbers-clean");
  CRecogRoutines rr;
  if (!rr.SetPage(page.img)) std::abort();
  rr.m_nonStandardPage = true;
  if (rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(rr.StaveBarRow(0));
  rr.ConvertBarlinesToEmf(rr.m_pageDescr, table, 1);
  int numbers = 0;
  for (auto _ : state) numbers = ReadFretNumbers(rr, page.paper);
  state.counters["numbers"] = numbers;
  rr.FreePage();
}
BENCHMARK(BM_TablatureFretNumbers)->Unit(benchmark::kMillisecond);

void BM_ChordDiagramSearch(benchmark::State& state) {
  TabPage page("chord-diagrams-clean");
  CRecogRoutines rr;
  if (!rr.SetPage(page.img) || rr.FileConvert(nullptr) != 1) std::abort();
  PageDescr* descr = rr.m_pageDescr;
  const size_t side = std::max(rr.m_page.width, rr.m_page.height);
  std::vector<std::vector<int16_t>> store(11, std::vector<int16_t>(4 * side));
  int16_t* buffers[11];
  for (int b = 0; b < 11; ++b) buffers[b] = store[size_t(b)].data();
  for (auto _ : state) {
    for (int s = 0; s < descr->staveCount; ++s) {
      if (s > 0 && (descr->stave[s - 1].w[StaveDescr::kConnection] & 4)) continue;
      StaveDescr* neighbours[3] = {s > 0 ? &descr->stave[s - 1] : nullptr, &descr->stave[s],
                                   s + 1 < descr->staveCount ? &descr->stave[s + 1] : nullptr};
      StaveVCut left{}, middle{}, right{};
      StaveVCut* cuts[3] = {&left, &middle, &right};
      QZRECT rects[4] = {};
      rr.SetStaveRectangles(neighbours, cuts, rects);
      for (int b : {0, 6}) buffers[b][0] = buffers[b][1] = 4;
      StaveDescr** triple[3] = {&neighbours[0], &neighbours[1], &neighbours[2]};
      rr.GetGuitarFretsInStave(int16_t(s), &triple, &buffers, rects);
    }
  }
  state.counters["diagrams"] = (buffers[6][0] - 4) / 4;
  rr.FreePage();
}
BENCHMARK(BM_ChordDiagramSearch)->Unit(benchmark::kMillisecond);

// The whole page: structure, barlines, the notation stages (the chord
// diagrams among them) and the fret numbers.
void WholePage(benchmark::State& state, const char* name, bool tablature) {
  TabPage page(name);
  InstallPageNotation();
  CRecogRoutines rr;
  int numbers = 0;
  for (auto _ : state) {
    if (!rr.SetPage(page.img)) std::abort();
    rr.m_nonStandardPage = tablature;
    if (rr.FileConvert(nullptr) != 1 || rr.GetBarLines() == 0) std::abort();
    RECOGNIZED_PAGE_INFO info;
    if (!rr.RunPageNotation(&info, nullptr)) std::abort();
    if (tablature) numbers = ReadFretNumbers(rr, page.paper);
    rr.FreePage();
  }
  state.counters["numbers"] = numbers;
}

void BM_WholeFretNumberPage(benchmark::State& state) { WholePage(state, "tab-numbers-clean", true); }
BENCHMARK(BM_WholeFretNumberPage)->Unit(benchmark::kMillisecond);

void BM_WholeChordDiagramPage(benchmark::State& state) { WholePage(state, "chord-diagrams-clean", false); }
BENCHMARK(BM_WholeChordDiagramPage)->Unit(benchmark::kMillisecond);

}  // namespace
