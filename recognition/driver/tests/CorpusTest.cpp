// Staff lines, staves and stave descriptions on the recognition corpus:
// engraved pages with their ground truth (recognition/corpus). The figures
// of every page (staves found, false staves, line-position error in
// pixels, systems, skew) must not fall below the committed ones in FIGURES.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"
#include "recognition/driver/tests/CorpusPages.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

struct TruthStave {
  int system;
  double x0, x1;
  double y0[5], y1[5];
  double YAt(int line, double x) const { return y0[line] + (y1[line] - y0[line]) * (x - x0) / (x1 - x0); }
};

std::vector<TruthStave> ReadTruth(const std::string& path, double* angle = nullptr) {
  std::ifstream in(path);
  std::vector<TruthStave> out;
  std::string word;
  int line = 0;
  while (in >> word) {
    if (word == "stave") {
      TruthStave s{};
      std::string skip;
      int k, sys;
      in >> k >> skip >> sys >> skip >> s.x0 >> s.x1;
      s.system = sys;
      out.push_back(s);
      line = 0;
    } else if (word == "line" && !out.empty() && line < 5) {
      in >> out.back().y0[line] >> out.back().y1[line];
      ++line;
    } else if (word == "page") {
      std::string header;
      std::getline(in, header);
      const size_t at = header.find(" angle ");
      if (angle && at != std::string::npos) *angle = std::atof(header.c_str() + at + 7);
    } else {
      std::getline(in, word);
    }
  }
  return out;
}

struct Figures {
  int staves = 0;      // ground-truth staves
  int found = 0;       // matched with five lines
  int falseStaves = 0; // found staves matching none
  double maxError = 0; // largest line-position error at any cut (the end cuts too), pixels
  double within1 = 0;  // share of line positions within 1 pixel, percent
  int spacingOff = 0;  // matched staves whose spacing is more than 1 px off
  int endError = 0;    // largest distance of a stave's left or right x from its lines' ends, pixels
  int systemsWrong = 0; // neighbouring found staves wrongly joined into one system or wrongly parted
  double turnLeft = 0;  // degrees the page stays turned after a turn by its measured skew
};

// The figures of one page of dir (a folder of the corpus). The page is
// loaded as the recognition run loads it (a grey page made black and white,
// a page without a resolution tag read as such).
Figures Measure(const std::string& stem, const std::string& dir = "pages") {
  Figures f;
  double angle = 0;
  const auto truth = ReadTruth(kCorpus + "/" + dir + "/" + stem + ".truth", &angle);
  f.staves = int(truth.size());
  CRecogItem item((kCorpus + "/" + dir + "/" + stem + ".tif").c_str(), 1, nullptr);
  EXPECT_TRUE(item.LoadImage(true)) << stem;
  IMGSTRUCT* img = item.m_bilevel.m_pImage;
  if (!img) return f;
  CRecogRoutines rr;
  // The loaded 1-bit page keeps paper as set bits, as in a recognition run.
  EXPECT_TRUE(rr.SetPage(img, false));
  EXPECT_EQ(rr.FileConvert(nullptr), 1) << stem;
  const PageDescr* page = rr.m_pageDescr;
  std::vector<bool> used(truth.size(), false);
  std::vector<int> match(size_t(page ? page->staveCount : 0), -1);
  int positions = 0, close = 0;
  // ORKENNA_CORPUS_CUTS=<file> adds every line position measured to the
  // file: page, stave of the truth, line, cut, x, found row, engraved row.
  std::ofstream cuts;
  if (const char* out = std::getenv("ORKENNA_CORPUS_CUTS")) cuts.open(out, std::ios::app);
  for (int s = 0; page && s < page->staveCount; ++s) {
    const StaveDescr& S = page->stave[s];
    const StaveVCut& mid = S.cut[S.w[StaveDescr::kCutCount] / 2];
    int best = -1;
    double bestErr = 1e9;
    for (size_t t = 0; t < truth.size(); ++t) {
      const double e = std::fabs(mid.y[0] - truth[t].YAt(0, mid.x));
      if (e < bestErr) bestErr = e, best = int(t);
    }
    const double spacing = (truth[size_t(std::max(best, 0))].y0[4] - truth[size_t(std::max(best, 0))].y0[0]) / 4;
    if (best < 0 || bestErr > spacing / 2 || used[size_t(best)] || mid.lineCount != 5) {
      ++f.falseStaves;
      continue;
    }
    used[size_t(best)] = true;
    match[size_t(s)] = best;
    ++f.found;
    const TruthStave& T = truth[size_t(best)];
    if (std::fabs(S.w[StaveDescr::kSpacing] - spacing) > 1.0) ++f.spacingOff;
    f.endError = std::max({f.endError, int(std::lround(std::fabs(S.w[StaveDescr::kLeftX] - T.x0))),
                           int(std::lround(std::fabs(S.w[StaveDescr::kRightX] - T.x1)))});
    // Every cut, the end cuts too: these lie where the lines' ink begins
    // and ends, up to a few pixels outside the engraved lines' ends (a
    // barline, a bracket), where the straight lines of the truth run on.
    for (int k = 0; k < S.w[StaveDescr::kCutCount]; ++k) {
      const StaveVCut& c = S.cut[k];
      for (int j = 0; j < 5; ++j) {
        const double e = std::fabs(c.y[j] - T.YAt(j, c.x));
        f.maxError = std::max(f.maxError, e);
        ++positions;
        if (e <= 1.0) ++close;
        if (cuts)
          cuts << dir << "/" << stem << " " << best << " " << j << " " << k << " " << c.x << " " << c.y[j] << " "
               << T.YAt(j, c.x) << "\n";
      }
    }
  }
  f.within1 = positions ? 100.0 * close / positions : 0;
  // Systems: stave s and s + 1 are one system when the upper is joined to
  // the next and the lower to the previous.
  for (int s = 0; page && s + 1 < page->staveCount; ++s) {
    if (match[size_t(s)] < 0 || match[size_t(s + 1)] < 0) continue;
    const bool joined = (page->stave[s].w[StaveDescr::kSystem] & 4) && (page->stave[s + 1].w[StaveDescr::kSystem] & 8);
    const bool truthJoined = truth[size_t(match[size_t(s)])].system == truth[size_t(match[size_t(s + 1)])].system;
    if (joined != truthJoined) ++f.systemsWrong;
  }
  // A page turned by its skew: atan(-1 / skew) degrees back.
  const double measured = page && page->skew ? std::atan(1.0 / page->skew) * 180.0 / M_PI : 0.0;
  f.turnLeft = std::fabs(angle - measured);
  return f;
}

std::vector<std::string> Pages() { return CorpusPageNames(kCorpus); }

// Measures every page of dir against the figures file: no page may fall
// below its committed figures. ORKENNA_CORPUS_FIGURES=<file> writes the
// measured figures in the same form instead.
void HoldTheFigures(const std::vector<std::string>& pages, const std::string& dir, const std::string& figures) {
  ASSERT_FALSE(pages.empty());
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/" + figures);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string name;
      Figures f;
      ls >> name >> f.staves >> f.found >> f.falseStaves >> f.maxError >> f.within1 >> f.spacingOff >> f.endError >>
          f.systemsWrong >> f.turnLeft;
      committed[name] = f;
    }
  }
  // ORKENNA_CORPUS_FIGURES=<file> writes the measured figures in the same form.
  const char* out = std::getenv("ORKENNA_CORPUS_FIGURES");
  std::ofstream report;
  if (out) {
    report.open(out);
    report << "# page staves found false max-error within-1px(%) spacing-off end-error systems-wrong turn-left(deg)\n";
  }
  int staves = 0, found = 0, systemsWrong = 0;
  for (const auto& stem : pages) {
    const Figures f = Measure(stem, dir);
    staves += f.staves;
    found += f.found;
    systemsWrong += f.systemsWrong;
    if (out) {
      char buf[200];
      snprintf(buf, sizeof buf, "%s %d %d %d %.2f %.1f %d %d %d %.2f\n", stem.c_str(), f.staves, f.found,
               f.falseStaves, f.maxError, f.within1, f.spacingOff, f.endError, f.systemsWrong, f.turnLeft);
      report << buf;
      continue;
    }
    ASSERT_TRUE(committed.count(stem)) << stem << " has no committed figures";
    const Figures& c = committed[stem];
    EXPECT_EQ(f.staves, c.staves) << stem;
    EXPECT_GE(f.found, c.found) << stem;
    EXPECT_LE(f.falseStaves, c.falseStaves) << stem;
    EXPECT_LE(f.maxError, c.maxError + 0.005) << stem;
    EXPECT_GE(f.within1, c.within1 - 0.05) << stem;
    EXPECT_LE(f.spacingOff, c.spacingOff) << stem;
    EXPECT_LE(f.endError, c.endError) << stem;
    EXPECT_LE(f.systemsWrong, c.systemsWrong) << stem;
    EXPECT_LE(f.turnLeft, c.turnLeft + 0.005) << stem;
  }
  if (out) report << "# total " << found << " of " << staves << " staves, " << systemsWrong << " system joins wrong\n";
}

TEST(Corpus, StavesAndLinePositionsHoldTheCommittedFigures) { HoldTheFigures(Pages(), "pages", "FIGURES"); }

// The same pieces at 150, 200 and 400 dpi, as 8-bit grey pages and without a
// resolution tag (which the TIFF reader takes for 200 dpi).
TEST(Corpus, OtherResolutionsAndImageKindsHoldTheirFigures) {
  std::vector<std::string> pages;
  for (const std::string& stem : CorpusPageNames(kCorpus, "resolutions")) pages.push_back(stem);
  EXPECT_EQ(pages.size(), 15u);
  HoldTheFigures(pages, "resolutions", "RESOLUTIONS");
}

// Pages of a second engraver (abcm2ps): other glyphs, line widths and
// spacings, at 300 and 150 dpi, without a resolution tag, turned, framed.
TEST(Corpus, PagesOfTheSecondEngraverHoldTheirFigures) {
  const auto pages = CorpusPageNames(kCorpus, "abc");
  EXPECT_EQ(pages.size(), 12u);
  HoldTheFigures(pages, "abc", "ABC-FIGURES");
}

// Every page of the corpus that carries a resolution says it in pixels per
// inch, as a scanner's page does: the TIFF reader honours the unit, so a page
// made at 300 dpi but marked 300 pixels per centimetre is recognised as 762
// dpi, and one marked 300 in no unit as a quarter of its width. Only the tags
// are read, not the pixels.
TEST(Corpus, EveryPageWithAResolutionIsMarkedInPixelsPerInch) {
  TIFFSetWarningHandler(nullptr);
  int pages = 0, marked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kCorpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".tif") continue;
    const std::string path = entry.path().string(), name = path.substr(kCorpus.size() + 1);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr) << name;
    ++pages;
    do {
      float xres = 0, yres = 0;
      uint16_t unit = RESUNIT_INCH;
      const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) != 0;
      const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) != 0;
      if (!hasX && !hasY) continue;
      ++marked;
      TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
      EXPECT_EQ(unit, RESUNIT_INCH) << name << ": " << xres << " x " << yres
                                    << (unit == RESUNIT_CENTIMETER ? " pixels per centimetre" : " in no unit");
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
  }
  // The corpus' folders hold some 150 pages, all but a few marked.
  EXPECT_GT(pages, 100);
  EXPECT_GT(marked, pages - 10);
}

}  // namespace

namespace {

// Staves of each page as one worker recognised them: page path -> the
// first cut's line rows of every stave.
std::mutex g_pagesLock;
std::map<std::string, std::vector<int>> g_pages;

bool Staves(CRecogThread& worker, RECOGNIZED_PAGE_INFO& page, CProgressInterface*) {
  CRecogRoutines& rr = *worker.m_pRoutines;
  if (!rr.SetPage(page.pageImage, false) || rr.FileConvert(nullptr) != 1) return false;
  std::vector<int> rows;
  for (int s = 0; s < rr.m_pageDescr->staveCount; ++s)
    for (int j = 0; j < rr.m_pageDescr->stave[s].cut[0].lineCount; ++j)
      rows.push_back(rr.m_pageDescr->stave[s].cut[0].y[j]);
  std::lock_guard<std::mutex> lock(g_pagesLock);
  g_pages[page.path.GetString()] = rows;
  return true;
}

class Document : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
};

std::map<std::string, std::vector<int>> RunJob(int workers, const std::vector<std::string>& stems) {
  g_pages.clear();
  Document doc;
  CScore score;
  doc.m_pScore = &score;
  score.CreateScoreEmpty(&doc);
  CRecogList list;
  list.AddTail(new CRecogItem("corpus", 0, new CRecogList));
  for (const auto& stem : stems) list.AddTail(new CRecogItem((kCorpus + "/pages/" + stem + ".tif").c_str(), 1, nullptr));
  CMultithreadProgressInterface progress(workers, int(stems.size()), nullptr, nullptr);
  CRecognition recognition(&score, &list, nullptr, nullptr);
  recognition.m_recognizePage = &Staves;
  EXPECT_TRUE(recognition.Recognize(&progress));
  return g_pages;
}

TEST(Corpus, OneWorkerAndFourFindTheSameStaves) {
  const bool sync = CProgressInterface::sWorkSyncAndDontShowProgress;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  const std::vector<std::string> stems = {"piano-waltz-clean", "string-quartet-rotate-noise", "viola-air-noise",
                                          "cello-study-border", "flute-duet-rotate"};
  const auto one = RunJob(1, stems);
  const auto four = RunJob(4, stems);
  CProgressInterface::sWorkSyncAndDontShowProgress = sync;
  ASSERT_EQ(one.size(), stems.size());
  EXPECT_EQ(one, four);
  // The pages' own figures: as many staves as the page has.
  EXPECT_EQ(one.at(kCorpus + "/pages/piano-waltz-clean.tif").size(), 8u * 5u);
  EXPECT_EQ(one.at(kCorpus + "/pages/string-quartet-rotate-noise.tif").size(), 8u * 5u);
}

}  // namespace

namespace {

// Braces and brackets joining the staves of a system: the piano pieces
// brace their two staves, every other piece brackets its system's staves.
// Per page: pairs of neighbouring staves of one system (truth), then of
// those found with the right mark, missed, and pairs marked that should
// not be (or with the other mark).
struct JoinFigures {
  int pairs = 0, found = 0, missed = 0, falseJoins = 0, repeats = 0;
};

JoinFigures MeasureJoins(const std::string& stem) {
  JoinFigures f;
  const auto truth = ReadTruth(kCorpus + "/pages/" + stem + ".truth");
  const bool piano = stem.rfind("piano-", 0) == 0;
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  if (!img) return f;
  CRecogRoutines rr;
  EXPECT_TRUE(rr.SetPage(img));
  EXPECT_EQ(rr.FileConvert(nullptr), 1) << stem;
  PageDescr* page = rr.m_pageDescr;
  // Barline finding ends with the braces and brackets.
  EXPECT_EQ(1, rr.GetBarLines());
  // The staves are all found on these pages, in truth order.
  EXPECT_EQ(page->staveCount, int(truth.size())) << stem;
  const int n = std::min<int>(page->staveCount, int(truth.size()));
  for (int s = 1; s < n; ++s) {
    const bool joined = truth[size_t(s)].system == truth[size_t(s - 1)].system;
    const int want = piano ? StaveDescr::kBrace : StaveDescr::kBracket;
    const int other = piano ? StaveDescr::kBracket : StaveDescr::kBrace;
    const bool marked = (page->stave[s - 1].w[want] & 4) && (page->stave[s].w[want] & 8);
    const bool wrong = (page->stave[s - 1].w[other] & 4) && (page->stave[s].w[other] & 8);
    f.pairs += joined;
    f.found += joined && marked;
    f.missed += joined && !marked;
    f.falseJoins += (!joined && marked) + wrong;
  }
  // No piece of the corpus repeats: a line marked with repeat dots is false.
  for (int s = 0; s < page->staveCount; ++s) {
    const int16_t* row = rr.StaveBarRow(s);
    for (int j = 1; j < row[0]; ++j) f.repeats += (row[5 * j + 4] & 16) != 0;
  }
  FreeImg(img);
  return f;
}

TEST(Corpus, BracesAndBrackets) {
  const auto pages = Pages();
  ASSERT_FALSE(pages.empty());
  JoinFigures all;
  for (const std::string& stem : pages) {
    const JoinFigures f = MeasureJoins(stem);
    std::printf("%-32s pairs %2d found %2d missed %2d false %2d repeats %d\n", stem.c_str(), f.pairs, f.found,
                f.missed, f.falseJoins, f.repeats);
    // Every page holds all of them: any miss or false join is a loss.
    EXPECT_EQ(f.pairs, f.found) << stem;
    EXPECT_EQ(0, f.falseJoins) << stem;
    EXPECT_EQ(0, f.repeats) << stem;
    all.pairs += f.pairs;
    all.found += f.found;
    all.missed += f.missed;
    all.falseJoins += f.falseJoins;
  }
  std::printf("all pairs %d found %d missed %d false %d\n", all.pairs, all.found, all.missed, all.falseJoins);
  EXPECT_EQ(68, all.pairs);
}

}  // namespace
