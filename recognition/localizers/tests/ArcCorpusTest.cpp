// The arc localizer on engraved pages against their sources: per page the
// arcs the source writes (ties "~" and slurs "(") and the arcs found, with
// how many of those have level ends (traced as ties) and how many not
// (traced as slurs). The arc pages (recognition/corpus/arcs) hold ties and
// slurs, and short ties (most of them too short for the seed search, which
// this test runs without the stems that the short-tie search starts from);
// three pages of the shared corpus hold none, so that every arc
// found there is false. Each arc found is set beside the written ones at
// their engraved places (the arc pages' .arcs files, made from the engraver's
// drawing by make-arc-truth.py): it matches a written arc on its side of the
// notes whose box, grown by a line distance, holds it and which it spans at
// least half of. The committed figures (recognition/corpus/ARCS) must not get
// worse: no fewer arcs matched and traced as their kind, no more false.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
  int matched = 0;    // found arcs lying on a written one
  int rightKind = 0;  // of those, ties traced level and slurs slanted
};

// A written arc at its engraved place, in pixels of the page.
struct WrittenArc {
  bool tie = false, above = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<WrittenArc> ReadArcTruth(const std::string& path) {
  std::vector<WrittenArc> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string word, kind, side;
    WrittenArc a;
    if (row >> word >> kind >> side >> a.x0 >> a.y0 >> a.x1 >> a.y1 && word == "arc") {
      a.tie = kind == "tie";
      a.above = side == "above";
      out.push_back(a);
    }
  }
  return out;
}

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

Figures Measure(const std::string& page, const std::string& source, const std::string& truth) {
  Figures f;
  ReadSource(source, f);
  const std::vector<WrittenArc> written = truth.empty() ? std::vector<WrittenArc>() : ReadArcTruth(truth);
  EXPECT_EQ(int(written.size()), f.ties + f.slurs) << truth;
  std::vector<bool> taken(written.size(), false);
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
    const CArcheInfo& arc = arcs.GetArc(i);
    const bool level = arc.m_kind == CArcheInfo::kTie;
    (level ? f.level : f.slanted) += 1;
    const double left = std::min(arc.m_start.x, arc.m_end.x), right = std::max(arc.m_start.x, arc.m_end.x);
    const double top = std::min(arc.m_start.y, arc.m_end.y), bottom = std::max(arc.m_start.y, arc.m_end.y);
    const int staff = std::clamp(int(arc.m_staff), 0, std::max(descr->staveCount - 1, 0));
    const double grow = descr->staveCount ? descr->stave[staff].w[StaveDescr::kSpacing] : 0;
    int best = -1;
    double bestDistance = 0;
    for (size_t k = 0; k < written.size(); ++k) {
      const WrittenArc& w = written[k];
      if (taken[k] || w.above != (arc.m_orientation == 0)) continue;
      if (left < w.x0 - grow || right > w.x1 + grow || top < w.y0 - grow || bottom > w.y1 + grow) continue;
      if (2 * (right - left) < w.x1 - w.x0) continue;
      const double distance = std::fabs(left - w.x0) + std::fabs(right - w.x1);
      if (best < 0 || distance < bestDistance) best = int(k), bestDistance = distance;
    }
    if (best >= 0) {
      taken[size_t(best)] = true;
      ++f.matched;
      f.rightKind += level == written[size_t(best)].tie;
    }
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
  o << f.ties << ' ' << f.slurs << ' ' << f.found << ' ' << f.level << ' ' << f.slanted << ' ' << f.matched << ' '
    << f.rightKind;
  return o.str();
}

}  // namespace

TEST(ArcCorpus, ArcsHoldTheCommittedFigures) {
  struct Page {
    std::string name, image, source, truth;  // no truth: the source writes no arc
  } pages[] = {
      {"ties-and-slurs-clean", kCorpus + "/arcs/ties-and-slurs-clean.tif", kCorpus + "/arcs/ties-and-slurs.ly",
       kCorpus + "/arcs/ties-and-slurs-clean.arcs"},
      {"ties-and-slurs-noise", kCorpus + "/arcs/ties-and-slurs-noise.tif", kCorpus + "/arcs/ties-and-slurs.ly",
       kCorpus + "/arcs/ties-and-slurs-noise.arcs"},
      {"short-ties-clean", kCorpus + "/arcs/short-ties-clean.tif", kCorpus + "/arcs/short-ties.ly",
       kCorpus + "/arcs/short-ties-clean.arcs"},
      {"short-ties-noise", kCorpus + "/arcs/short-ties-noise.tif", kCorpus + "/arcs/short-ties.ly",
       kCorpus + "/arcs/short-ties-noise.arcs"},
      {"piano-waltz-clean", kCorpus + "/pages/piano-waltz-clean.tif", kCorpus + "/sources/piano-waltz.ly", ""},
      {"string-quartet-clean", kCorpus + "/pages/string-quartet-clean.tif", kCorpus + "/sources/string-quartet.ly", ""},
      {"viola-air-clean", kCorpus + "/pages/viola-air-clean.tif", kCorpus + "/sources/viola-air.ly", ""},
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
      if (row >> name >> c.ties >> c.slurs >> c.found >> c.level >> c.slanted >> c.matched >> c.rightKind)
        committed[name] = c;
    }
  }
  std::ostringstream table;
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const Figures f = Measure(p.image, p.source, p.truth);
    table << p.name << ' ' << Row(f) << '\n';
    const auto it = committed.find(p.name);
    EXPECT_NE(it, committed.end());
    if (it == committed.end()) continue;
    const Figures& c = it->second;
    EXPECT_GE(f.matched, c.matched);
    EXPECT_LE(f.found - f.matched, c.found - c.matched);
    EXPECT_GE(f.rightKind, c.rightKind);
  }
  std::printf("# page ties slurs found level slanted matched right-kind\n%s", table.str().c_str());
  if (const char* out = std::getenv("ORKENNA_ARC_FIGURES")) std::ofstream(out) << table.str();
}
