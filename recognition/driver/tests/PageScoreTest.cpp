// The page scores of the recognition run on the corpus: every page becomes
// a part with one bar per system and a measure per staff, shown where the
// system has a stave. The figures of every page (systems found, systems
// whose shown staves match the page) must not fall below the committed ones
// in PAGE-SCORES. With ORKENNA_PAGE_SCORES_PDF=<folder> the merged score of
// each page is also printed there as <page>.pdf, to be looked at beside the
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/files/Bundle.h"
#include "platform/text/Fonts.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "recognition/driver/tests/CorpusPages.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

class Document : public IScoreDocument {
 public:
  Document() { BuildDocumentProperties(&m_Properties); }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
};

// Staves per system of the ground truth, in page order.
std::vector<int> TruthSystems(const std::string& dir, const std::string& stem) {
  std::ifstream in(kCorpus + "/" + dir + "/" + stem + ".truth");
  std::vector<int> systems;
  std::string word;
  while (in >> word) {
    if (word != "stave") continue;
    int k, s;
    std::string skip;
    in >> k >> skip >> s;
    if (s >= int(systems.size())) systems.resize(size_t(s) + 1, 0);
    ++systems[size_t(s)];
  }
  return systems;
}

// Bars of the piece: the bar checks of its first staff's music in the
// source (every corpus piece fits on its one page).
int TruthBars(const std::string& stem) {
  // The piece is the longest leading part of the page's name that has a
  // source (variants may have dashes of their own).
  std::ifstream in;
  for (size_t at = stem.rfind('-'); at != std::string::npos && !in.is_open(); at = stem.rfind('-', at - 1)) {
    in.open(kCorpus + "/sources/" + stem.substr(0, at) + ".ly");
    if (at == 0) break;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t from = text.find("\\time"), to = text.find('}', from);
  if (from == std::string::npos || to == std::string::npos) return 0;
  return int(std::count(text.begin() + long(from), text.begin() + long(to), '|'));
}

// Bars of a piece of the second engraver: those of its first staff in the
// notes its script wrote beside the source ("note STAFF BAR ONSET STEP
// ALTER LENGTH"; every piece fits on its one page).
int AbcTruthBars(const std::string& stem) {
  std::ifstream in;
  for (size_t at = stem.rfind('-'); at != std::string::npos && !in.is_open(); at = stem.rfind('-', at - 1)) {
    in.open(kCorpus + "/abc/sources/" + stem.substr(0, at) + ".notes");
    if (at == 0) break;
  }
  int bars = 0;
  std::string word;
  while (in >> word) {
    int staff = 0, bar = 0;
    if (word == "note" && in >> staff >> bar && staff == 0) bars = std::max(bars, bar + 1);
    std::getline(in, word);
  }
  return bars;
}

struct Figures {
  int systems = 0;      // of the ground truth
  int made = 0;         // lines of the page score
  int staffsRight = 0;  // lines whose shown measures are as many as the system's staves
  int partStaffs = 0;   // staves of the part
  int bars = 0;         // bars of the piece
  int barsMade = 0;     // bars of the page score: its lines split at the barlines found
};

std::mutex g_lock;
std::map<std::string, std::vector<int>> g_shown;  // page path -> shown measures per line
std::map<std::string, int> g_partStaffs;
std::map<std::string, int> g_bars;  // page path -> bars of its page score
std::map<std::string, int> g_parts;  // page path -> parts its staves make when written out

// The parts a part's staves make when the score is written out: a grand
// staff (the staves a brace joins) is one part, every other staff a part.
int WrittenParts(CSystemManager* grid) {
  int parts = 0;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    const unsigned br = staff->GetBracketing();
    if (!staff->IsOssia() && (!(br & STAFF_GRAND_MEMBER) || (br & STAFF_GRAND_FIRST))) ++parts;
  }
  return parts;
}

bool RecogniseAndLook(CRecogThread& worker, RECOGNIZED_PAGE_INFO& page, CProgressInterface* progress) {
  worker.m_pRoutines->m_pCreator = worker.m_pCreator;
  const bool ok = worker.m_pRoutines->CallRecognition(&page, progress);
  worker.m_pRoutines->m_pCreator = nullptr;
  if (!ok) return false;
  std::vector<int> shown;
  for (CSystem* line : worker.m_pCreator->LineStarts()) {
    int n = 0;
    for (int k = 0; k < line->GetNumOfMeasures(); ++k) n += line->GetMeasureRef(k)->IsShown() ? 1 : 0;
    shown.push_back(n);
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_shown[page.path.GetString()] = shown;
  g_partStaffs[page.path.GetString()] = worker.m_pCreator->m_pScore->GetPart(0)->GetSystemManager()->GetNumOfStaffs();
  g_bars[page.path.GetString()] = worker.m_pCreator->m_pScore->GetPart(0)->GetSystemManager()->GetNumOfSystems();
  g_parts[page.path.GetString()] = WrittenParts(worker.m_pCreator->m_pScore->GetPart(0)->GetSystemManager());
  return true;
}

std::vector<std::string> Pages() { return CorpusPageNames(kCorpus); }

// One run of the recognition over the pages; with a folder, each page
// alone, so that each page's merged score can be printed.
void RecogniseJob(const std::string& dir, const std::vector<std::string>& stems, int workers, const char* pdfFolder) {
  Document doc;
  CScore score;
  doc.m_pScore = &score;
  score.CreateScoreEmpty(&doc);
  CRecogList list;
  list.AddTail(new CRecogItem("corpus", 0, new CRecogList));
  for (const auto& stem : stems)
    list.AddTail(new CRecogItem((kCorpus + "/" + dir + "/" + stem + ".tif").c_str(), 1, nullptr));
  CMultithreadProgressInterface progress(workers, int(stems.size()), nullptr, nullptr);
  CRecognition recognition(&score, &list, nullptr, nullptr);
  recognition.m_recognizePage = &RecogniseAndLook;
  ASSERT_TRUE(recognition.Recognize(&progress));
  // The merged score: one part over all pages, every page's bars.
  ASSERT_EQ(score.GetNumOfParts(), 1);
  int bars = 0;
  for (const auto& stem : stems) bars += g_bars[kCorpus + "/" + dir + "/" + stem + ".tif"];
  EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetNumOfSystems(), bars);
  if (pdfFolder) {
    EXPECT_TRUE(PrintScoreToPdf(score, &doc.m_Properties, std::string(pdfFolder) + "/" + stems[0] + ".pdf", false));
  }
}

// Recognises the pages of dir (a folder of the corpus) in one run and holds
// each page's figures to the committed file; truthBars gives a page's bars.
void HoldThePageScores(const std::string& dir, const std::vector<std::string>& pages, const std::string& figures,
                       int (*truthBars)(const std::string&)) {
  const bool sync = CProgressInterface::sWorkSyncAndDontShowProgress;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  ASSERT_FALSE(pages.empty());
  g_shown.clear();
  g_partStaffs.clear();
  g_bars.clear();
  g_parts.clear();
  const char* pdf = std::getenv("ORKENNA_PAGE_SCORES_PDF");
  if (pdf) {
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    plat::RegisterApplicationFonts();
    CLaidOutFactory::Install();
    for (const auto& stem : pages) RecogniseJob(dir, {stem}, 1, pdf);
  } else {
    RecogniseJob(dir, pages, 4, nullptr);
  }
  CProgressInterface::sWorkSyncAndDontShowProgress = sync;

  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/" + figures);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string name;
      Figures f;
      ls >> name >> f.systems >> f.made >> f.staffsRight >> f.partStaffs >> f.bars >> f.barsMade;
      committed[name] = f;
    }
  }
  // ORKENNA_PAGE_SCORES_FIGURES=<file> writes the measured figures in the same form.
  const char* out = std::getenv("ORKENNA_PAGE_SCORES_FIGURES");
  std::ofstream report;
  if (out) report.open(out), report << "# page systems lines-made lines-with-right-staves part-staves bars bars-made\n";
  int systems = 0, right = 0, barsTruth = 0, barsMissed = 0, barsFalse = 0;
  for (const auto& stem : pages) {
    const auto truth = TruthSystems(dir, stem);
    const std::string path = kCorpus + "/" + dir + "/" + stem + ".tif";
    ASSERT_TRUE(g_shown.count(path)) << stem;
    const auto& shown = g_shown[path];
    Figures f;
    f.systems = int(truth.size());
    f.made = int(shown.size());
    for (size_t i = 0; i < shown.size() && i < truth.size(); ++i) f.staffsRight += shown[i] == truth[i] ? 1 : 0;
    f.partStaffs = g_partStaffs[path];
    f.bars = truthBars(stem);
    f.barsMade = g_bars[path];
    systems += f.systems;
    right += f.staffsRight;
    barsTruth += f.bars;
    barsMissed += std::max(f.bars - f.barsMade, 0);
    barsFalse += std::max(f.barsMade - f.bars, 0);
    if (out) {
      report << stem << ' ' << f.systems << ' ' << f.made << ' ' << f.staffsRight << ' ' << f.partStaffs << ' '
             << f.bars << ' ' << f.barsMade << '\n';
      continue;
    }
    ASSERT_TRUE(committed.count(stem)) << stem << " has no committed figures";
    const Figures& c = committed[stem];
    EXPECT_EQ(f.systems, c.systems) << stem;
    EXPECT_EQ(std::abs(f.made - f.systems) <= std::abs(c.made - c.systems), true) << stem << " lines " << f.made;
    EXPECT_GE(f.staffsRight, c.staffsRight) << stem;
    EXPECT_EQ(f.partStaffs, c.partStaffs) << stem;
    EXPECT_EQ(f.bars, c.bars) << stem;
    EXPECT_LE(std::abs(f.barsMade - f.bars), std::abs(c.barsMade - c.bars)) << stem << " bars " << f.barsMade;
    // The corpus pieces brace the piano's two staves and bracket every
    // other system's staves: a piano page is one part, any other page a
    // part per staff.
    if (dir == "pages") {
      EXPECT_EQ(g_parts[path], stem.rfind("piano-", 0) == 0 ? 1 : f.partStaffs) << stem << " parts";
    }
  }
  if (out) {
    report << "# total " << right << " of " << systems << " lines with their staves\n";
    report << "# bars " << barsTruth << ", bars missing " << barsMissed << ", bars too many " << barsFalse << "\n";
  }
}

TEST(PageScores, EveryCorpusPageBecomesItsLinesAndStavesAndHoldsTheCommittedFigures) {
  HoldThePageScores("pages", Pages(), "PAGE-SCORES", &TruthBars);
}

// The pages of the second engraver (abcm2ps), held to ABC-PAGE-SCORES.
TEST(PageScores, PagesOfTheSecondEngraverHoldTheirFigures) {
  HoldThePageScores("abc", CorpusPageNames(kCorpus, "abc"), "ABC-PAGE-SCORES", &AbcTruthBars);
}

}  // namespace
