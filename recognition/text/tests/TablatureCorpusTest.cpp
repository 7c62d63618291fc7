// Tablature fret numbers and chord diagrams on engraved pages against the
// data their sources were written from (recognition/corpus/tablature,
// made by make-tablature-pages.py; clean and scan-like copies).
//
// Fret numbers: the page is read as a tablature page (the other staff
// finder), its barlines converted as the stages take them, and the page
// model's tablature recogniser reads the numbers with the program's digit
// reader. Per page: the numbers written, those read, and those read right
// (the same fret on the same line of a staff with as many lines; counted
// as a multiset over the page).
//
// Chord diagrams: the page goes through the notation stages, which look
// for diagrams above every system; the diagrams handed to the page model
// are aligned with the written ones in reading order (a pair needs three
// strings alike). Per page: diagrams written, found, paired, and strings
// read right in the pairs (the fret of the dot, open or muted).
//
// The committed figures (recognition/corpus/TABLATURE) must not get worse:
// no fewer right, no more wrong or unpaired.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocTABRecognizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/text/CTabNumberReader.h"

namespace {

const std::string kPages = std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/tablature/pages/";

struct Figures {
  int written = 0, found = 0, right = 0, paired = 0, strings = 0;
};

// The "tab LINES STRING FRET" and "diagram F6 .. F1" records of a truth file.
void ReadTruth(const std::string& path, std::vector<std::tuple<int, int, int>>& numbers,
               std::vector<std::vector<int>>& diagrams) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string kind;
    row >> kind;
    if (kind == "tab") {
      int lines, string, fret;
      if (row >> lines >> string >> fret) numbers.emplace_back(lines, string, fret);
    } else if (kind == "diagram") {
      std::vector<int> cells(6);
      for (int& c : cells) row >> c;
      diagrams.push_back(cells);
    }
  }
}

Figures MeasureNumbers(const std::string& stem) {
  Figures f;
  std::vector<std::tuple<int, int, int>> truth;
  std::vector<std::vector<int>> unused;
  ReadTruth(kPages + stem + ".truth", truth, unused);
  f.written = int(truth.size());
  IMGSTRUCT* img = LoadImg((kPages + stem + ".tif").c_str());
  IMGSTRUCT* paper = LoadImg((kPages + stem + ".tif").c_str());
  EXPECT_TRUE(img && paper) << stem;
  if (!img || !paper) return f;
  InvertImg(paper);  // the reader takes the page with paper as 1-bits
  {
    auto rr = std::make_unique<CRecogRoutines>();
    EXPECT_TRUE(rr->SetPage(img));
    rr->m_nonStandardPage = true;
    EXPECT_EQ(rr->FileConvert(nullptr), 1) << stem;
    EXPECT_NE(rr->GetBarLines(), 0) << stem;
    auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(rr->StaveBarRow(0));
    rr->ConvertBarlinesToEmf(rr->m_pageDescr, table, 1);
    auto model = std::make_unique<CLocPage>(&rr->m_rle, &rr->m_cuts, rr.get());
    CTabNumberReader reader;
    CLocTABRecognizer tab(&rr->m_rle, model.get());
    tab.SetReader(&reader);
    RECOGNIZED_PAGE_INFO info;
    info.pageImage = paper;
    const PageDescr* descr = rr->m_pageDescr;
    tab.Recognize(&info, descr, *table, nullptr);
    std::map<std::tuple<int, int, int>, int> written, read;
    for (const auto& t : truth) ++written[t];
    for (const auto& ve : tab.GetVEs())
      for (const auto& n : ve.numbers) {
        ++f.found;
        ++read[{descr->stave[n.stave].cut[0].lineCount, n.line + 1, n.value}];
      }
    for (const auto& [key, count] : read) f.right += std::min(count, written[key]);
  }
  FreeImg(img);
  FreeImg(paper);
  return f;
}

// The notation stages with the chord records kept aside.
class DiagramRecorder : public CPageNotation {
 public:
  using CPageNotation::CPageNotation;
  void AddGuitarChord(int stave, const QZRECT& frame, const CGuitarChunkData& chord) override {
    s_found.emplace_back(stave, frame.left, chord);
    CPageNotation::AddGuitarChord(stave, frame, chord);
  }
  static std::vector<std::tuple<int, int, CGuitarChunkData>> s_found;
};
std::vector<std::tuple<int, int, CGuitarChunkData>> DiagramRecorder::s_found;
IPageNotation* MakeRecorder(CRecogRoutines& owner) { return new DiagramRecorder(owner); }

// A diagram's strings from the lowest: the dot's fret, 0 open, -1 muted.
std::vector<int> Cells(const CGuitarChunkData& chord) {
  std::vector<int> cells;
  for (int s = 0; s < chord.GetStringCount() && s < CGuitarChunkData::kStrings; ++s) {
    const int cell = chord.m_strings[s];
    cells.push_back((cell & 16) ? (cell & 15) : -1);
  }
  return cells;
}

Figures MeasureDiagrams(const std::string& stem) {
  Figures f;
  std::vector<std::tuple<int, int, int>> unused;
  std::vector<std::vector<int>> truth;
  ReadTruth(kPages + stem + ".truth", unused, truth);
  f.written = int(truth.size());
  IMGSTRUCT* img = LoadImg((kPages + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  if (!img) return f;
  DiagramRecorder::s_found.clear();
  {
    CRecogRoutines::SetPageNotationMaker(&MakeRecorder);
    auto rr = std::make_unique<CRecogRoutines>();
    CRecogRoutines::SetPageNotationMaker(nullptr);
    EXPECT_TRUE(rr->SetPage(img));
    EXPECT_EQ(rr->FileConvert(nullptr), 1) << stem;
    EXPECT_NE(rr->GetBarLines(), 0) << stem;
    RECOGNIZED_PAGE_INFO info;
    EXPECT_TRUE(rr->RunPageNotation(&info, nullptr)) << stem;
  }
  FreeImg(img);
  auto found = DiagramRecorder::s_found;
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  f.found = int(found.size());
  if (std::getenv("ORKENNA_TABLATURE_TRACE"))
    for (const auto& [stave, left, chord] : found) {
      std::printf("%s diagram stave %d x %d:", stem.c_str(), stave, left);
      for (int c : Cells(chord)) std::printf(" %d", c);
      std::printf("\n");
    }
  // Reading-order alignment: most pairs first, then most strings alike.
  const size_t n = found.size(), m = truth.size();
  std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
  const auto alike = [&](size_t i, size_t j) {
    const std::vector<int> cells = Cells(std::get<2>(found[i]));
    if (cells.size() != truth[j].size()) return 0;
    int same = 0;
    for (size_t s = 0; s < cells.size(); ++s) same += cells[s] == truth[j][s];
    return same;
  };
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j) {
      best[i][j] = std::max(best[i - 1][j], best[i][j - 1]);
      const int same = alike(i - 1, j - 1);
      if (same >= 3) best[i][j] = std::max(best[i][j], best[i - 1][j - 1] + 1000 + same);
    }
  f.paired = best[n][m] / 1000;
  f.strings = best[n][m] % 1000;
  return f;
}

}  // namespace

TEST(TablatureCorpus, FretNumbersAndChordDiagramsHoldTheCommittedFigures) {
  const struct {
    const char* page;
    bool diagrams;
  } pages[] = {{"tab-numbers-clean", false},
               {"tab-numbers-scan", false},
               {"chord-diagrams-clean", true},
               {"chord-diagrams-scan", true}};
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/TABLATURE");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name;
      Figures c;
      if (row >> name >> c.written >> c.found >> c.right >> c.paired >> c.strings) committed[name] = c;
    }
  }
  std::ostringstream table;
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    const Figures f = p.diagrams ? MeasureDiagrams(p.page) : MeasureNumbers(p.page);
    table << p.page << ' ' << f.written << ' ' << f.found << ' ' << f.right << ' ' << f.paired << ' ' << f.strings
          << '\n';
    const auto it = committed.find(p.page);
    EXPECT_NE(it, committed.end());
    if (it == committed.end()) continue;
    const Figures& c = it->second;
    EXPECT_EQ(f.written, c.written);
    if (p.diagrams) {
      EXPECT_GE(f.paired, c.paired);
      EXPECT_GE(f.strings, c.strings);
      EXPECT_LE(f.found - f.paired, c.found - c.paired);
    } else {
      EXPECT_GE(f.right, c.right);
      EXPECT_LE(f.found - f.right, c.found - c.right);
    }
  }
  std::printf("# page written found right paired strings\n%s", table.str().c_str());
  if (const char* out = std::getenv("ORKENNA_TABLATURE_FIGURES")) std::ofstream(out) << table.str();
}
