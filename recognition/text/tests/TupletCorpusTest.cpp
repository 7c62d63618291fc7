// Tuplets on engraved pages against their sources: per page the tuplets the
// source writes ("\tuplet", with its number), the tuplets the arc
// localizer lists (halves included), the tuplets entered (the valid
// ones of the arc localizer, their numbers read by the text engine) and how
// many of those carry a number the source writes. The tuplet pages
// (recognition/corpus/tuplets) hold bracketed triplets and a quintuplet; two
// pages of the shared corpus hold none. The committed figures
// (recognition/corpus/TUPLETS) must not get worse: the distance between
// entered and written may not grow, and no fewer numbers may be right.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/text/TupletNumberReader.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

const std::string kCorpus = std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus";

struct Figures {
  int written = 0, listed = 0, entered = 0, right = 0;
  std::map<int, int> numbers;  // written numbers and how often
};

// "\tuplet a/b" in a LilyPond source: a is the printed number.
void ReadSource(const std::string& path, Figures& f) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('%'));
    for (size_t at = line.find("\\tuplet"); at != std::string::npos; at = line.find("\\tuplet", at + 1)) {
      ++f.written;
      ++f.numbers[std::atoi(line.c_str() + at + 7)];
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
  // The page's library facade: its networks on the page image.
  RecogImg image;
  image.bitmap = img->bitmapInfo;
  varnok::Varnok library;
  std::shared_ptr<varnok::Image> source(image.bwToVarnokImage().release());
  library.setSourceImage(source);
  library.loadNets();
  TupletNumberReader reader(&library, &image);
  model->SetTupletNumberReader(&reader);
  RECOGNIZED_PAGE_INFO info;
  info.hidden517 = 1;
  CLocArches& arcs = model->GetArches();
  arcs.Localize(&info, descr, nullptr);
  std::map<int, int> read;
  f.listed = arcs.GetTupletCount();
  for (int i = 0; i < arcs.GetTupletCount(); ++i) {
    if (std::getenv("ORKENNA_TUPLET_TRACE")) {
      const CTuplet& t = arcs.GetTupletAt(i);
      std::printf("%s listed %d source %d complete %d valid %d (%d,%d)-(%d,%d)\n", page.c_str(), t.GetNumber(),
                  t.GetSource(), t.IsComplete(), arcs.IsTupletValid(i), t.GetTuplet().left, t.GetTuplet().top,
                  t.GetTuplet().right, t.GetTuplet().bottom);
    }
    if (!arcs.IsTupletValid(i)) continue;
    const CTuplet& t = arcs.GetTupletAt(i);
    ++f.entered;
    ++read[t.GetNumber()];
    if (std::getenv("ORKENNA_TUPLET_TRACE"))
      std::printf("%s tuplet %d source %d stave %d (%d,%d)-(%d,%d)\n", page.c_str(), t.GetNumber(), t.GetSource(),
                  t.GetStave(), t.GetTuplet().left, t.GetTuplet().top, t.GetTuplet().right, t.GetTuplet().bottom);
  }
  for (const auto& [number, count] : read) f.right += std::min(count, f.numbers[number]);
  model.reset();
  rr.reset();
  FreeImg(img);
  return f;
}

}  // namespace

TEST(TupletCorpus, TupletsHoldTheCommittedFigures) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  std::string error;
  const std::string tables = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  ASSERT_TRUE(CSVMClassifier::LoadTable((tables + CSVMClassifier::kFileName).c_str(),
                                        (tables + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  struct Page {
    std::string name, image, source;
  } pages[] = {
      {"triplets-clean", kCorpus + "/tuplets/triplets-clean.tif", kCorpus + "/tuplets/triplets.ly"},
      {"triplets-noise", kCorpus + "/tuplets/triplets-noise.tif", kCorpus + "/tuplets/triplets.ly"},
      {"triplets-upright-clean", kCorpus + "/tuplets/triplets-upright-clean.tif", kCorpus + "/tuplets/triplets-upright.ly"},
      {"triplets-upright-noise", kCorpus + "/tuplets/triplets-upright-noise.tif", kCorpus + "/tuplets/triplets-upright.ly"},
      {"piano-waltz-clean", kCorpus + "/pages/piano-waltz-clean.tif", kCorpus + "/sources/piano-waltz.ly"},
      {"melody-treble-clean", kCorpus + "/pages/melody-treble-clean.tif", kCorpus + "/sources/melody-treble.ly"},
  };
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/TUPLETS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name;
      Figures c;
      if (row >> name >> c.written >> c.listed >> c.entered >> c.right) committed[name] = c;
    }
  }
  std::ostringstream table;
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const Figures f = Measure(p.image, p.source);
    table << p.name << ' ' << f.written << ' ' << f.listed << ' ' << f.entered << ' ' << f.right << '\n';
    const auto it = committed.find(p.name);
    EXPECT_NE(it, committed.end());
    if (it == committed.end()) continue;
    const Figures& c = it->second;
    EXPECT_LE(std::abs(f.entered - f.written), std::abs(c.entered - c.written));
    EXPECT_GE(f.right, c.right);
  }
  std::printf("# page written listed entered right\n%s", table.str().c_str());
  if (const char* out = std::getenv("ORKENNA_TUPLET_FIGURES")) std::ofstream(out) << table.str();
}
