// The notation stages in the page run: with a page notation installed, every
// page of a run hands its converted barlines to the page model and runs the
// stages once; the barlines then reach the page score through the stages
// alone (a notation that places nothing leaves every system one bar), and a
// page whose stages fail is a failed page. Without one the driver places
// the barlines itself.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/RecogPageInfo.h"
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
// g_barlines counts the barlines of the systems, g_staveBarlines the
// (stave, left x) of those of single staves.
int g_runs = 0, g_barlines = 0, g_result = 1;
std::vector<std::pair<int, int>> g_staveBarlines;

class RecordingNotation : public IPageNotation {
 public:
  int RecognizePageNotation(PageDescr* page, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override {
    ++g_runs;
    EXPECT_GT(page->staveCount, 0);
    return g_result;
  }
  void AddBarline(int stave, QZRECT* rect, bool staveOnly, int type) override {
    if (!staveOnly) {
      ++g_barlines;
      return;
    }
    EXPECT_EQ(type, 1);
    g_staveBarlines.push_back({stave, rect->left});
  }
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
    g_staveBarlines.clear();
    g_result = c.result;
    CRecogRoutines::SetPageNotationMaker(&MakeRecording);
    const bool ok = RecognisePage("piano-large-clean", &bars);
    CRecogRoutines::SetPageNotationMaker(nullptr);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(g_runs, 1);
    // The barlines inside the systems, each handed once from a system's
    // first stave: 24 bars less the last of each of the three systems.
    EXPECT_EQ(g_barlines, 21);
    // Every stave's own lines go to the page model too, the opening and
    // closing lines with them: 24 bars on three systems of two staves.
    EXPECT_GE(g_staveBarlines.size(), size_t(2 * (24 + 3)));
    if (c.ok) {
      EXPECT_EQ(bars, c.bars);
    }
  }
  CProgressInterface::sWorkSyncAndDontShowProgress = sync;
}

TEST(PageNotationRun, EachStavesBarlinesGoToThePageModelWithTheGapPiecesAtThem) {
  // Stave 1's converted barlines at 500 and 900; the pieces of the gap above
  // it, in order: one 2 units left of 500, one 2 units right of it, an
  // empty entry, and one 2 units and a pixel right of 900 (u = 4).
  CRecogRoutines::SetPageNotationMaker(&MakeRecording);
  CRecogRoutines rr;
  CRecogRoutines::SetPageNotationMaker(nullptr);
  rr.SetResolution(300);
  PageDescr page{};
  page.staveCount = 2;
  rr.m_pageDescr = &page;
  auto put = [](int16_t* row, std::initializer_list<std::pair<int, int>> entries) {
    int j = 1;
    for (const auto& [left, kind] : entries) {
      const int16_t e[5] = {int16_t(left), 100, int16_t(left + 4), 180, int16_t(kind)};
      std::copy(e, e + 5, row + 5 * j++);
    }
    row[0] = int16_t(j);
  };
  put(rr.StaveBarRow(0), {{300, 2}});
  put(rr.StaveBarRow(1), {{500, 2}, {900, 4}});
  put(rr.GapBarRow(1), {{492, 2}, {508, 2}, {700, 0}, {909, 2}});
  g_staveBarlines.clear();
  rr.AddStaveBarlinesToPageModel();
  rr.m_pageDescr = nullptr;
  EXPECT_EQ(g_staveBarlines, (std::vector<std::pair<int, int>>{{0, 300}, {1, 500}, {1, 492}, {1, 508}, {1, 900}}));
}

std::vector<UINT> g_alerts;
void RecordAlert(UINT text, UINT, UINT) { g_alerts.push_back(text); }

TEST(PageNotationRun, APageWithoutBarlinesIsBegunAndEndedAndFails) {
  // piano-large-clean on a recogniser whose barline finding cannot have its
  // work buffer: the page's three systems are made, the page is ended, and
  // the page fails with the buffer's message.
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/piano-large-clean.tif").c_str());
  ASSERT_NE(img, nullptr);
  // The run hands its pages over with paper as 1-bits.
  BYTE* bits = GetImgBitmap(img);
  for (DWORD i = 0; i < GetImgBitmapSize(img); ++i) bits[i] = BYTE(~bits[i]);
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "no barlines" : "barlines");
    Document doc;
    CScore score;
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    CLocScoreCreator creator(&score, nullptr);
    creator.BeginPart();
    CRecogRoutines rr;
    rr.m_pCreator = &creator;
    rr.m_failBarlineBuffer = fail;
    RECOGNIZED_PAGE_INFO info;
    info.path = "piano-large-clean.tif";
    info.pageNumber = 1;
    info.pageImage = img;
    g_alerts.clear();
    const RECOG_ALERT_HANDLER old = SetRecogAlertHandler(RecordAlert);
    const bool ok = rr.CallRecognition(&info, nullptr);
    SetRecogAlertHandler(old);
    rr.m_pCreator = nullptr;
    EXPECT_EQ(ok, !fail);
    EXPECT_EQ(g_alerts, fail ? std::vector<UINT>{24646u} : std::vector<UINT>{});
    EXPECT_EQ(creator.LineStarts().size(), 3u);
    EXPECT_EQ(creator.State(), 1) << "the page is ended";
  }
  FreeImg(img);
}

}  // namespace
