// Endings, hairpins, multi-measure rests and octave lines on engraved pages
// against their sources. Per page, for each kind, what the source writes
// and what was found: endings and hairpins by the arc localizer, the
// multi-measure rests of every measure between the page's barlines, and
// the octave lines (the text recogniser sits above the page model, so every
// window left of a dotted line is taken to read an eight: the figure
// measures the dashes, the dotted lines, the hooks and the sides). The
// spanner pages (recognition/corpus/spanners) hold all four kinds; three
// pages of the shared corpus hold none. The committed figures
// (recognition/corpus/SPANNERS) must not get worse: for no kind may the
// distance between found and written grow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IRectTextReader.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;
constexpr int kKinds = 5;
const char* const kNames[kKinds] = {"endings", "crescendos", "decrescendos", "rests", "octaves"};

struct Figures {
  int written[kKinds] = {};
  int found[kKinds] = {};
};

// Reads an eight in every window.
struct EightEverywhere : IRectTextReader {
  void ReadRect(const CRect& rect, std::vector<TText>& out) const override { out.push_back(TText{rect, "8", ""}); }
};

int Count(const std::string& line, const std::string& what) {
  int n = 0;
  for (size_t i = line.find(what); i != std::string::npos; i = line.find(what, i + 1)) ++n;
  return n;
}

// What a LilyPond source writes: each alternative's block an ending,
// "\<" and "\>" hairpins, "R1*" multi-measure rests, "\ottava #1" and
// "\ottava #-1" octave lines.
void ReadSource(const std::string& path, Figures& f) {
  std::ifstream in(path);
  std::string line;
  bool alternatives = false;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('%'));
    const size_t a = line.find_first_not_of(' ');
    const std::string trimmed = a == std::string::npos ? "" : line.substr(a, line.find_last_not_of(' ') - a + 1);
    if (trimmed.rfind("\\alternative", 0) == 0) alternatives = true;
    else if (alternatives && trimmed == "}") alternatives = false;
    else if (alternatives && !trimmed.empty() && trimmed.front() == '{' && trimmed.back() == '}') ++f.written[0];
    f.written[1] += Count(line, "\\<");
    f.written[2] += Count(line, "\\>");
    f.written[3] += Count(line, "R1*");
    f.written[4] += Count(line, "\\ottava #1") + Count(line, "\\ottava #-1");
  }
}

Figures Measure(const std::string& page, const std::string& source) {
  Figures f;
  ReadSource(source, f);
  IMGSTRUCT* img = LoadImg(page.c_str());
  EXPECT_NE(img, nullptr) << page;
  if (!img) return f;
  auto rr = std::make_unique<CRecogRoutines>();
  EXPECT_TRUE(rr->SetPage(img));
  EXPECT_EQ(rr->FileConvert(nullptr), 1) << page;
  EXPECT_NE(rr->GetBarLines(), 0) << page;
  auto model = std::make_unique<CLocPage>(&rr->m_rle, &rr->m_cuts, rr.get());
  EightEverywhere eights;
  model->SetTextReader(&eights);
  PageDescr* descr = rr->m_pageDescr;
  auto* bars = reinterpret_cast<BarlineRow*>(rr->StaveBarRow(0));
  for (int s = 0; s < descr->staveCount; ++s) {
    const uint16_t w = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
    model->SetStaveParams(s, &descr->stave[s], rr->m_pageHeader, w & 0xFF, w >> 8, 0);
  }
  for (int s = 0; s < descr->staveCount; ++s) model->RecognizeMultiMeasureRests(descr, s, bars);
  if (std::getenv("ORKENNA_SPANNER_TRACE"))
    for (int s = 0; s < descr->staveCount; ++s) {
      std::printf("stave %d lines %d:", s, descr->stave[s].cut[0].lineCount);
      for (int j = 0; j < 5; ++j) std::printf(" %d", descr->stave[s].cut[0].y[j]);
      std::printf(" t %d bars", descr->stave[s].w[StaveDescr::kLineThickness]);
      for (int k = 0; k < bars[s][0][0] && k < 150; ++k) std::printf(" [%d %d]", bars[s][k][0], bars[s][k][2]);
      std::printf("\n");
    }
  model->RecognizeOttavas(descr, nullptr);
  // The numbers are not read here: the arc pass runs without a reader.
  model->SetTextReader(nullptr);
  CLocArches& arcs = model->GetArches();
  arcs.Localize(nullptr, descr, nullptr);
  f.found[0] = arcs.GetEndingCount();
  for (int i = 0; i < arcs.GetArcCount(); ++i) {
    f.found[1] += arcs.GetArc(i).m_kind == CArcheInfo::kCrescendo;
    f.found[2] += arcs.GetArc(i).m_kind == CArcheInfo::kDecrescendo;
  }
  f.found[3] = model->m_mgrMultiMeasureRests.GetSize();
  f.found[4] = int(model->GetOttava().GetLines().size());
  if (std::getenv("ORKENNA_SPANNER_TRACE")) {
    for (int i = 0; i < arcs.GetEndingCount(); ++i) {
      const CEnding& e = arcs.GetEnding(i);
      std::printf("%s ending stave %d (%ld,%ld,%ld,%ld) begins %d ends %d\n", page.c_str(), e.m_stave, long(e.m_rect.left),
                  long(e.m_rect.top), long(e.m_rect.right), long(e.m_rect.bottom), e.m_begins, e.m_ends);
    }
    for (int i = 0; i < arcs.GetArcCount(); ++i) {
      const CArcheInfo& a = arcs.GetArc(i);
      if (a.IsHairpin())
        std::printf("%s hairpin %d staff %d (%ld,%ld,%ld,%ld)\n", page.c_str(), a.m_kind, a.m_staff, long(a.m_rect.left),
                    long(a.m_rect.top), long(a.m_rect.right), long(a.m_rect.bottom));
    }
    for (int i = 0; i < model->m_mgrMultiMeasureRests.GetSize(); ++i) {
      const CRect& r = model->m_mgrMultiMeasureRests.Get(i)->rect;
      std::printf("%s rest stave %d (%ld,%ld,%ld,%ld)\n", page.c_str(), model->m_mgrMultiMeasureRests.Get(i)->stave,
                  long(r.left), long(r.top), long(r.right), long(r.bottom));
    }
    for (const CLocAll8& o : model->GetOttava().GetLines())
      std::printf("%s octave stave %d direction %d dashes %zu (%ld,%ld,%ld,%ld)\n", page.c_str(), o.stave, o.direction,
                  o.dashes.size(), long(o.rect.left), long(o.rect.top), long(o.rect.right), long(o.rect.bottom));
  }
  model.reset();
  rr.reset();
  FreeImg(img);
  return f;
}

std::string Row(const Figures& f) {
  std::ostringstream o;
  for (int k = 0; k < kKinds; ++k) o << (k ? " " : "") << f.written[k] << ' ' << f.found[k];
  return o.str();
}

}  // namespace

TEST(SpannerCorpus, SpannersHoldTheCommittedFigures) {
  struct Page {
    std::string name, image, source;
  } pages[] = {
      {"spanners-clean", kCorpus + "/spanners/spanners-clean.tif", kCorpus + "/spanners/spanners.ly"},
      {"spanners-noise", kCorpus + "/spanners/spanners-noise.tif", kCorpus + "/spanners/spanners.ly"},
      {"piano-waltz-clean", kCorpus + "/pages/piano-waltz-clean.tif", kCorpus + "/sources/piano-waltz.ly"},
      {"string-quartet-clean", kCorpus + "/pages/string-quartet-clean.tif", kCorpus + "/sources/string-quartet.ly"},
      {"viola-air-clean", kCorpus + "/pages/viola-air-clean.tif", kCorpus + "/sources/viola-air.ly"},
  };
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/SPANNERS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name;
      Figures c;
      row >> name;
      bool ok = true;
      for (int k = 0; k < kKinds; ++k) ok = ok && bool(row >> c.written[k] >> c.found[k]);
      if (ok) committed[name] = c;
    }
  }
  std::ostringstream table;
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const Figures f = Measure(p.image, p.source);
    table << p.name << ' ' << Row(f) << '\n';
    const auto it = committed.find(p.name);
    EXPECT_NE(it, committed.end());
    if (it == committed.end()) continue;
    const Figures& c = it->second;
    for (int k = 0; k < kKinds; ++k)
      EXPECT_LE(std::abs(f.found[k] - f.written[k]), std::abs(c.found[k] - c.written[k])) << kNames[k];
  }
  std::printf("# page endings (written found) crescendos decrescendos rests octaves\n%s", table.str().c_str());
  if (const char* out = std::getenv("ORKENNA_SPANNER_FIGURES")) std::ofstream(out) << table.str();
}
