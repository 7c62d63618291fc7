// The arc localizer on engraved pages against their sources: per page the
// arcs the source writes (ties "~" and slurs "(") and the arcs found, with
// how many of those have level ends (traced as ties) and how many not
// (traced as slurs). The arc pages (recognition/corpus/arcs) hold ties and
// slurs, and short ties (most of them too short for the seed search, which
// this test runs without the stems that the short-tie search starts from);
// three pages of the shared corpus hold none, so that every arc
// found there is false. The committed figures (recognition/corpus/ARCS)
// must not get worse: the distance between found and written may not grow.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

struct Figures {
  int ties = 0, slurs = 0;        // written in the source
  int found = 0, level = 0, slanted = 0;
};

// Ties and slurs written in a LilyPond source (comments and Scheme
// expressions left out); a "~" after a chord ties each of its notes.
void ReadSource(const std::string& path, Figures& f) {
  std::ifstream in(path);
  std::string line;
  int chord = 1;  // notes of the last event
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('%'));
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '<' && (i + 1 >= line.size() || line[i + 1] != '<')) {
        const size_t close = line.find('>', i);
        if (close == std::string::npos) break;
        std::istringstream notes(line.substr(i + 1, close - i - 1));
        chord = int(std::distance(std::istream_iterator<std::string>(notes), std::istream_iterator<std::string>()));
        i = close;
        continue;
      } else if (std::isalpha(static_cast<unsigned char>(line[i])) && (i == 0 || line[i - 1] == ' ')) {
        chord = 1;
      }
      f.ties += line[i] == '~' ? chord : 0;
      f.slurs += line[i] == '(' && (i == 0 || line[i - 1] != '#');  // not a Scheme expression
    }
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
  PageDescr* descr = rr->m_pageDescr;
  for (int s = 0; s < descr->staveCount; ++s) {
    const uint16_t w = CPageNotation::EstimateNoteheadWidths(descr->stave[s]);
    model->SetStaveParams(s, &descr->stave[s], rr->m_pageHeader, w & 0xFF, w >> 8, 0);
  }
  CLocArches& arcs = model->GetArches();
  arcs.Localize(nullptr, descr, nullptr);
  f.found = arcs.GetArcCount();
  for (int i = 0; i < f.found; ++i) {
    (arcs.GetArc(i).m_kind == CArcheInfo::kTie ? f.level : f.slanted) += 1;
    if (std::getenv("ORKENNA_ARC_TRACE")) {
      const CArcheInfo& a = arcs.GetArc(i);
      std::printf("%s arc %d staff %d orientation %d (%d,%d)-(%d,%d)\n", page.c_str(), a.m_kind, a.m_staff,
                  a.m_orientation, a.m_start.x, a.m_start.y, a.m_end.x, a.m_end.y);
    }
  }
  model.reset();
  rr.reset();
  FreeImg(img);
  return f;
}

std::string Row(const Figures& f) {
  std::ostringstream o;
  o << f.ties << ' ' << f.slurs << ' ' << f.found << ' ' << f.level << ' ' << f.slanted;
  return o.str();
}

}  // namespace

TEST(ArcCorpus, ArcsHoldTheCommittedFigures) {
  struct Page {
    std::string name, image, source;
  } pages[] = {
      {"ties-and-slurs-clean", kCorpus + "/arcs/ties-and-slurs-clean.tif", kCorpus + "/arcs/ties-and-slurs.ly"},
      {"ties-and-slurs-noise", kCorpus + "/arcs/ties-and-slurs-noise.tif", kCorpus + "/arcs/ties-and-slurs.ly"},
      {"short-ties-clean", kCorpus + "/arcs/short-ties-clean.tif", kCorpus + "/arcs/short-ties.ly"},
      {"short-ties-noise", kCorpus + "/arcs/short-ties-noise.tif", kCorpus + "/arcs/short-ties.ly"},
      {"piano-waltz-clean", kCorpus + "/pages/piano-waltz-clean.tif", kCorpus + "/sources/piano-waltz.ly"},
      {"string-quartet-clean", kCorpus + "/pages/string-quartet-clean.tif", kCorpus + "/sources/string-quartet.ly"},
      {"viola-air-clean", kCorpus + "/pages/viola-air-clean.tif", kCorpus + "/sources/viola-air.ly"},
  };
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/ARCS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name;
      Figures c;
      if (row >> name >> c.ties >> c.slurs >> c.found >> c.level >> c.slanted) committed[name] = c;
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
    EXPECT_LE(std::abs(f.found - (f.ties + f.slurs)), std::abs(c.found - (c.ties + c.slurs)));
    EXPECT_LE(std::abs(f.level - f.ties) + std::abs(f.slanted - f.slurs),
              std::abs(c.level - c.ties) + std::abs(c.slanted - c.slurs));
  }
  std::printf("# page ties slurs found level slanted\n%s", table.str().c_str());
  if (const char* out = std::getenv("ORKENNA_ARC_FIGURES")) std::ofstream(out) << table.str();
}
