// The notation stages in the page run: with a page notation installed, every
// page of a run hands its converted barlines to the page model and runs the
// stages once; the barlines then reach the page score through the stages
// alone (a notation that places nothing leaves every system one bar), and a
// page whose stages fail is a failed page. Without one the driver places
// the barlines itself.
#include <gtest/gtest.h>

#include <string>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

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

// What the stages of a run were handed; the stages answer g_result.
int g_runs = 0, g_barlines = 0, g_result = 1;

class RecordingNotation : public IPageNotation {
 public:
  int RecognizePageNotation(PageDescr* page, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override {
    ++g_runs;
    EXPECT_GT(page->staveCount, 0);
    return g_result;
  }
  void AddBarline(int, QZRECT*, bool, int) override { ++g_barlines; }
  void AddClef(int, const QZRECT&, int) override {}
};
IPageNotation* MakeRecording(CRecogRoutines&) { return new RecordingNotation; }

// One corpus page recognised on one worker into a score; the run's result
// and the bars of the merged score.
bool RecognisePage(const std::string& stem, int* bars) {
  Document doc;
  CScore score;
  doc.m_pScore = &score;
  score.CreateScoreEmpty(&doc);
  CRecogList list;
  list.AddTail(new CRecogItem("corpus", 0, new CRecogList));
  list.AddTail(new CRecogItem((kCorpus + "/pages/" + stem + ".tif").c_str(), 1, nullptr));
  CMultithreadProgressInterface progress(1, 1, nullptr, nullptr);
  CRecognition recognition(&score, &list, nullptr, nullptr);
  const bool ok = recognition.Recognize(&progress);
  *bars = score.GetNumOfParts() > 0 ? score.GetPart(0)->GetSystemManager()->GetNumOfSystems() : 0;
  return ok;
}

TEST(PageNotationRun, TheStagesRunOncePerPageAndAloneBringTheBarlines) {
  const bool sync = CProgressInterface::sWorkSyncAndDontShowProgress;
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  // piano-large-clean: 3 systems, 24 bars.
  int bars = 0;
  ASSERT_TRUE(RecognisePage("piano-large-clean", &bars));
  EXPECT_EQ(bars, 24) << "without stages the driver places the barlines";

  struct Case {
    const char* what;
    int result;
    bool ok;
    int bars;
  } cases[] = {
      {"stages that place nothing: one bar per system", 1, true, 3},
      {"stages that fail: the page fails", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_runs = g_barlines = 0;
    g_result = c.result;
    CRecogRoutines::SetPageNotationMaker(&MakeRecording);
    const bool ok = RecognisePage("piano-large-clean", &bars);
    CRecogRoutines::SetPageNotationMaker(nullptr);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(g_runs, 1);
    // The barlines inside the systems, each handed once from a system's
    // first stave: 24 bars less the last of each of the three systems.
    EXPECT_EQ(g_barlines, 21);
    if (c.ok) {
      EXPECT_EQ(bars, c.bars);
    }
  }
  CProgressInterface::sWorkSyncAndDontShowProgress = sync;
}

}  // namespace
