// The recognition run of a new score document, driven through the
// recognition dialog under the private X server: the chosen pages and
// parts become the new score (its parts and bars as the corpus figures
// give them), named after the first part in the last-used folder; a
// cancelled dialog makes no document; the job's page size counts only
// pages at scanner resolutions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/CImageDoc.h"
#include "app/CImageView.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "imaging/CGear.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/ILibraryPass.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "ui/CRecognitionDlg.h"
#include "ui/CSummaryAfterRecogDlg.h"

namespace fs = std::filesystem;

namespace {

const UINT kCmdRecognition = 32863;

std::string CorpusPage(const char* name) {
  return std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/pages/" + name + ".tif";
}

// Runs the steps, one a tick, on the recognition dialog while it runs.
class DialogScript {
 public:
  explicit DialogScript(std::vector<std::function<void(CRecognitionDlg&)>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &DialogScript::Tick, this);
  }
  ~DialogScript() { plat::EventLoop::removeTimer(m_timer); }
  bool Finished() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<DialogScript*>(data);
    CRecognitionDlg* running = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      // Only once the dialog has set up its controls: its window is shown
      // before the page list is attached.
      if (auto* dialog = dynamic_cast<CRecognitionDlg*>(d); dialog && !dialog->m_bEnded &&
                                                             plat::Window::isValid(PlatHandle(dialog->m_hWnd)) &&
                                                             dialog->m_ListBox.GetSafeHwnd() != nullptr)
        running = dialog;
    if (running == nullptr || self->m_next >= self->m_steps.size()) return;
    self->m_steps[self->m_next++](*running);
  }
  std::vector<std::function<void(CRecognitionDlg&)>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer = nullptr;
};

class RecognitionRunTest : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (app == nullptr) return;
    char pattern[] = "/tmp/recogrun-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    app->SetHiddenPropertyValue_string(266, m_dir.c_str());
  }
  void TearDown() override {
    RunningApplication::TearDown();
    if (!m_dir.empty()) fs::remove_all(m_dir);
  }
  std::vector<COrkenna4Doc*> ScoreDocuments() {
    std::vector<COrkenna4Doc*> docs;
    for (POSITION pos = app->m_pScoreTemplate->GetFirstDocPosition(); pos != nullptr;)
      if (auto* doc = dynamic_cast<COrkenna4Doc*>(app->m_pScoreTemplate->GetNextDoc(pos))) docs.push_back(doc);
    return docs;
  }
  static std::function<void(CRecognitionDlg&)> Add(const std::string& path) {
    return [path](CRecognitionDlg& d) {
      d.AddFileToList(path.c_str());
      d.ControlsEnable();
    };
  }
  static std::function<void(CRecognitionDlg&)> Command(int id) {
    return [id](CRecognitionDlg& d) { d.SendMessage(WM_COMMAND, WPARAM(id), 0); };
  }
  std::string m_dir;
};

TEST_F(RecognitionRunTest, ThePagesOfTheDialogBecomeTheNewScore) {
  const struct Case {
    const char* name;
    std::vector<std::string> pages;
    const char* documentName;
    std::vector<int> barsPerPart;  // the corpus's bars-made figures
    int systems;
  } cases[] = {
      {"one page", {CorpusPage("melody-small-clean")}, "melody-small-clean.qvf", {100}, 7},
      {"two pages of one piece in one part",
       {CorpusPage("melody-small-clean"), CorpusPage("melody-small-clean")},
       "melody-small-clean.qvf",
       {200},
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    thePal.Flags(0, PAL_AUTO_BEAMS | PAL_AUTO_SPACING);
    std::vector<std::function<void(CRecognitionDlg&)>> steps;
    for (const std::string& page : c.pages) steps.push_back(Add(page));
    steps.push_back(Command(IDOK));
    DialogScript script(steps);
    app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
    EXPECT_TRUE(script.Finished());
    const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
    ASSERT_EQ(docs.size(), 1u);
    COrkenna4Doc* doc = docs[0];
    EXPECT_TRUE(doc->m_bRecognized);
    EXPECT_EQ(doc->m_pRecogList, nullptr);
    EXPECT_EQ(std::string(doc->GetPathName().GetString()), m_dir + "/" + c.documentName);
    CScore* score = doc->GetScore();
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->GetNumOfParts(), int(c.barsPerPart.size()));
    for (size_t p = 0; p < c.barsPerPart.size(); ++p)
      EXPECT_EQ(score->GetPart(int(p))->GetSystemManager()->GetNumOfSystems(), c.barsPerPart[p]) << p;
    EXPECT_EQ(doc->m_recogSummary.pages, int(c.pages.size()));
    EXPECT_EQ(doc->m_recogSummary.systems, c.systems);
    EXPECT_FALSE(thePal.IsSet(PAL_AUTO_BEAMS));
    EXPECT_FALSE(thePal.IsSet(PAL_AUTO_SPACING));
    EXPECT_EQ(app->m_nRequestFlags & kRequestRecognition, 0u);
    app->CloseAllDocuments(FALSE);
  }
}

// What the recognised score holds: notes (heads), whole notes and rests.
struct Content {
  int notes = 0, wholeNotes = 0, rests = 0;
  // Every verse's syllable of every event, lower case, staff by staff in
  // the order of the bars.
  std::vector<std::string> syllables;
};
Content CountContent(const CScore& score) {
  Content c;
  for (int p = 0; p < score.GetNumOfParts(); ++p)
    for (CSystem* bar = score.GetPart(p)->GetSystemManager()->GetFirstSystem(); bar; bar = bar->GetNextSystem())
      for (int m = 0; m < bar->GetNumOfMeasures(); ++m) {
        std::list<CVerticalEventChunk*> events;
        bar->GetMeasureRef(m)->AddVesToList(events);
        for (const CVerticalEventChunk* ve : events)
          for (int v = 0; v < ve->GetNumLyricLines(); ++v) {
            std::string text = ve->GetLyric(v).GetText().GetString();
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
            if (!text.empty()) c.syllables.push_back(text);
          }
        for (const CVerticalEventChunk* ve : events)
          for (const CDurationChunk* d = ve->GetNextStem(nullptr); d; d = ve->GetNextStem(d)) {
            if (dynamic_cast<const CRestChunk*>(d)) {
              ++c.rests;
            } else if (auto* stem = dynamic_cast<const CStemChunk*>(d)) {
              c.notes += stem->GetNumNotes();
              if (d->GetDuration() == QVF_WHOLE) c.wholeNotes += stem->GetNumNotes();
            }
          }
      }
  return c;
}

// The application runs the notation stages on every page it recognises: the
// page's notes, whole notes and rests reach the new score. The page
// (leftovers.ly) writes 24 notes, 6 of them whole notes, and 17 rests; the
// figures asked are what the stages find on it (recognition/corpus/
// PAGE-RESTS and LEFTOVERS).
TEST_F(RecognitionRunTest, ARecognisedPageGetsItsNotesAndRests) {
  DialogScript script(
      {Add(std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/leftovers/leftovers-clean.tif"), Command(IDOK)});
  app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
  EXPECT_TRUE(script.Finished());
  const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_NE(docs[0]->GetScore(), nullptr);
  const Content got = CountContent(*docs[0]->GetScore());
  EXPECT_GE(got.notes, 10);
  EXPECT_GE(got.wholeNotes, 3);
  EXPECT_GE(got.rests, 15);
  EXPECT_LE(got.rests, 17);
  app->CloseAllDocuments(FALSE);
}

// The application reads the page's text in its runs: the song page's lyrics
// (58 syllables, one word each, under the voice) reach the events of the new
// score in the source's order; the headless recogniser reads 52 of them
// right on this page (recognition/corpus/PAGE-TEXT).
TEST_F(RecognitionRunTest, ARecognisedPageGetsItsLyrics) {
  std::ifstream in(std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/sources/song-voice-piano.ly");
  std::stringstream source;
  source << in.rdbuf();
  const std::string text = source.str();
  const size_t at = text.find("\\lyricsto");
  ASSERT_NE(at, std::string::npos);
  const size_t open = text.find('{', at), close = text.find('}', open);
  std::istringstream list(text.substr(open + 1, close - open - 1));
  std::vector<std::string> lyrics;
  for (std::string w; list >> w;) {
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    lyrics.push_back(w);
  }
  ASSERT_EQ(lyrics.size(), 58u);

  DialogScript script({Add(CorpusPage("song-voice-piano-clean")), Command(IDOK)});
  app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
  EXPECT_TRUE(script.Finished());
  const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
  ASSERT_EQ(docs.size(), 1u);
  ASSERT_NE(docs[0]->GetScore(), nullptr);
  const std::vector<std::string> got = CountContent(*docs[0]->GetScore()).syllables;
  // The longest run of the source's syllables, in order, among those read.
  std::vector<size_t> row(lyrics.size() + 1, 0), prev(lyrics.size() + 1, 0);
  for (size_t i = 1; i <= got.size(); ++i) {
    for (size_t j = 1; j <= lyrics.size(); ++j)
      row[j] = got[i - 1] == lyrics[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    std::swap(row, prev);
  }
  const size_t right = prev[lyrics.size()];
  // Every syllable: the dictionary keeps the syllables it cannot find.
  EXPECT_GE(right, 58u);
  EXPECT_LE(got.size() - right, 0u);
  app->CloseAllDocuments(FALSE);
}

// Every page the application recognises is made with the searches the
// headless recogniser installs with --stages: the stem, key-signature and
// time-signature searches and the leftover scan, and the library pass.
TEST_F(RecognitionRunTest, ThePagesRunTheSearchesOfTheHeadlessRecogniser) {
  CRecogRoutines routines;
  auto* notation = dynamic_cast<CPageNotation*>(routines.GetPageNotation());
  ASSERT_NE(notation, nullptr);
  const CLocPage& page = notation->GetLocPage();
  EXPECT_NE(page.GetStemRecognizers(), nullptr);
  EXPECT_NE(page.GetKeySignRecognizers(), nullptr);
  EXPECT_NE(page.GetTimeSignRecognizer(), nullptr);
  EXPECT_NE(page.GetLeftoverLocalizerMaker(), nullptr);
  EXPECT_NE(GetInstalledLibraryPass(), nullptr);
  // The library's page images and the page's flood fill from the page pair.
  EXPECT_NE(notation->m_pageImages, nullptr);
}

// The application's runs read the time and key signatures at the stave
// starts as the headless recogniser does (recognition/corpus/TIME-SIGNS):
// the first bar of every part of the new score has the page's time, not the
// 4/4 of a score without one, and every staff of it the page's key, keys of
// one sharp or one flat among them.
TEST_F(RecognitionRunTest, ARecognisedPageGetsItsTimeAndKeySignatures) {
  const struct {
    const char* page;  // under recognition/corpus/signatures/pages
    int numerator, denominator;  // denominator 0: common (4) or cut (2) time
    int key;                     // sharps, or flats below 0
  } cases[] = {
      {"keys-alto-flats-clean", 6, 8, -2},  // after an alto clef
      {"times-piano-cut-clean", 2, 0, -1},  // on piano staves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    DialogScript script(
        {Add(std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/signatures/pages/" + c.page + ".tif"),
         Command(IDOK)});
    app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
    EXPECT_TRUE(script.Finished());
    const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
    ASSERT_EQ(docs.size(), 1u);
    const CScore* score = docs[0]->GetScore();
    ASSERT_NE(score, nullptr);
    ASSERT_GE(score->GetNumOfParts(), 1);
    for (int p = 0; p < score->GetNumOfParts(); ++p) {
      const CSystem* first = score->GetPart(p)->GetSystemManager()->GetFirstSystem();
      ASSERT_NE(first, nullptr) << p;
      const CTimeSignatureChunk* time = first->GetTimeSignature();
      ASSERT_NE(time, nullptr) << p;
      EXPECT_EQ(time->GetNumerator(), c.numerator) << p;
      EXPECT_EQ(time->GetDenominator(), c.denominator) << p;
      ASSERT_GE(first->GetNumOfMeasures(), 1) << p;
      for (int m = 0; m < first->GetNumOfMeasures(); ++m) {
        const CKeySignatureChunk* key = first->GetMeasureRef(m)->GetKeySignature();
        ASSERT_NE(key, nullptr) << p << " staff " << m;
        EXPECT_EQ(key->GetMidiKey(), c.key) << p << " staff " << m;
      }
    }
    app->CloseAllDocuments(FALSE);
  }
}

// A page without staves makes the run ask the user (a worker's question,
// shown by the main thread while the progress display waits); OK leaves the
// page out and the others make the score.
TEST_F(RecognitionRunTest, APageThatFailsIsReportedAndLeftOut) {
  const std::string blank = m_dir + "/blank.tif";
  {
    CGear page;
    ASSERT_EQ(page.CreateEmpty(2480, 3508, 1), 0);
    ASSERT_EQ(page.SaveImage(blank.c_str(), 0x40028, 0), 0);
  }
  DialogScript script({Add(CorpusPage("melody-small-clean")), Add(blank), Command(IDOK)});
  app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
  EXPECT_TRUE(script.Finished());
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
  ASSERT_EQ(docs.size(), 1u);
  CScore* score = docs[0]->GetScore();
  ASSERT_NE(score, nullptr);
  ASSERT_EQ(score->GetNumOfParts(), 1);
  EXPECT_EQ(score->GetPart(0)->GetSystemManager()->GetNumOfSystems(), 100);
  app->CloseAllDocuments(FALSE);
}

// Cancelling at a failed page's question ends the run: no document is left
// of it, not even half made, and no worker of the run is still running
// (the process has no more threads than before the run).
TEST_F(RecognitionRunTest, ARunCancelledAtAFailedPageLeavesNoDocumentAndNoWorker) {
  const std::string blank = m_dir + "/blank.tif";
  {
    CGear page;
    ASSERT_EQ(page.CreateEmpty(2480, 3508, 1), 0);
    ASSERT_EQ(page.SaveImage(blank.c_str(), 0x40028, 0), 0);
  }
  const auto threads = [] {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
  };
  const auto before = threads();
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  DialogScript script({Add(blank), Add(CorpusPage("melody-small-clean")), Add(CorpusPage("melody-small-clean")),
                       Command(IDOK)});
  app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(plat::HeadlessAlerts::TakeShown().size(), 1u);
  EXPECT_TRUE(ScoreDocuments().empty());
  EXPECT_EQ(app->m_nRequestFlags & kRequestRecognition, 0u);
  EXPECT_LE(threads(), before);
}

// The whole road: the bundled sample page opens in the image window, its
// recognition command lists it in the dialog, OK recognises it, and the new
// score opens beside its page image. The score is held at the page's ground
// truth: its staves (the truth file), its bars and notes (the source's, as
// the corpus figures PAGE-SCORES and NOTES give them). Both panes go to
// road-image-pane.png and road-score-pane.png in the build folder.
TEST_F(RecognitionRunTest, TheSamplePageIsRecognisedFromItsImageWindowIntoAScoreBesideIt) {
  const std::string page = std::string(ORKENNA_SOURCE_DIR) + "/resources/samples/sample-page.tif";
  int truthStaves = 0;
  {
    std::ifstream truth(std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus/pages/melody-small-clean.truth");
    std::string word;
    while (truth >> word && word != "staves") {
    }
    truth >> truthStaves;
  }
  ASSERT_EQ(truthStaves, 7);
  auto* image = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(page.c_str()));
  ASSERT_NE(image, nullptr);
  POSITION pos = image->GetFirstViewPosition();
  auto* imageView = dynamic_cast<CImageView*>(image->GetNextView(pos));
  ASSERT_NE(imageView, nullptr);

  // After the run only the summary is shown: no unification, no Save As.
  g_Properties->SetPropertyValue_bool(530, false);
  g_Properties->SetPropertyValue_bool(8250, false);
  // The dialog, once its controls are in place: the page it lists, then OK;
  // then the summary of the run, closed with OK once it shows.
  int listed = -1;
  bool summarised = false;
  Ticker user({[&] {
    CRecognitionDlg* running = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* dialog = dynamic_cast<CRecognitionDlg*>(d); dialog && !dialog->m_bEnded && dialog->m_ListBox.GetSafeHwnd())
        running = dialog;
    if (running == nullptr) return false;
    listed = running->m_ListBox.GetCount();
    // Without the page listed OK is off: the dialog is cancelled.
    running->SendMessage(WM_COMMAND, listed >= 1 ? IDOK : IDCANCEL, 0);
    return true;
  },
               [&] {
                 for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
                   if (auto* summary = dynamic_cast<CSummaryAfterRecogDlg*>(d);
                       summary && plat::Window::isValid(PlatHandle(summary->m_hWnd))) {
                     summarised = true;
                     summary->SendMessage(WM_COMMAND, IDOK, 0);
                     return true;
                   }
                 return false;
               }});
  imageView->SendMessage(WM_COMMAND, CImageView::kRecognitionCommand, 0);
  ASSERT_EQ(listed, 1) << "the image window's page is listed";
  EXPECT_TRUE(g_ImageEditorRecogFile.IsEmpty());

  const std::vector<COrkenna4Doc*> docs = ScoreDocuments();
  ASSERT_EQ(docs.size(), 1u);
  COrkenna4Doc* doc = docs[0];
  CScore* score = doc->GetScore();
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(doc->m_recogSummary.systems, truthStaves);
  ASSERT_EQ(score->GetNumOfParts(), 1);
  EXPECT_EQ(score->GetPart(0)->GetSystemManager()->GetNumOfSystems(), 100);
  EXPECT_EQ(CountContent(*score).notes, 259);
  EXPECT_TRUE(score->HasAssociatedImages());
  // The recognised page's template is the page image's size at its
  // resolution (2479 x 3508 pixels at 300 dpi), in layout units.
  const CPageInfo recognised = score->GetPart(0)->GetPageTemplates().GetLastRecognizedPageInfo();
  EXPECT_EQ(recognised.m_nWidth, 2479 * 9144 / 300);
  EXPECT_EQ(recognised.m_nHeight, 3508 * 9144 / 300);

  // Beside its page image: an image pane and a score pane.
  COrkenna4View* imagePane = nullptr;
  COrkenna4View* scorePane = nullptr;
  for (POSITION v = doc->GetFirstViewPosition(); v != nullptr;)
    if (auto* view = dynamic_cast<COrkenna4View*>(doc->GetNextView(v)))
      (view->IsImagePane() ? imagePane : scorePane) = view;
  ASSERT_NE(imagePane, nullptr);
  ASSERT_NE(scorePane, nullptr);
  EXPECT_TRUE(test_support::pumpUntil([&] { return user.Done(); }));
  EXPECT_TRUE(summarised);
  // The image pane takes half of the window once it is laid out.
  EXPECT_TRUE(test_support::pumpUntil([&] {
    CRect image, score;
    imagePane->GetClientRect(&image);
    scorePane->GetClientRect(&score);
    return image.Height() > 100 && std::abs(image.Height() - score.Height()) < 40;
  }));
  for (auto [view, name] : {std::pair{imagePane, "road-image-pane.png"}, std::pair{scorePane, "road-score-pane.png"}}) {
    const int before = view->GetPaintedCount();
    view->Invalidate(TRUE);
    EXPECT_TRUE(test_support::pumpUntil([&] { return view->GetPaintedCount() > before; }));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, px.data(), w, h, size_t(w) * 4));
    // Something is drawn: dark pixels of notation or of the page.
    int dark = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) dark += px[i] < 80 && px[i + 1] < 80 && px[i + 2] < 80;
    EXPECT_GT(dark, 100) << name;
  }
  app->CloseAllDocuments(FALSE);
}

TEST_F(RecognitionRunTest, ACancelledDialogMakesNoDocument) {
  DialogScript script({Add(CorpusPage("melody-small-clean")), Command(IDCANCEL)});
  app->m_pMainWnd->SendMessage(WM_COMMAND, kCmdRecognition, 0);
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(ScoreDocuments().empty());
  EXPECT_EQ(app->m_nRequestFlags & (kRequestRecognition | kRequestMidiToScore | kRequestScoreStructure), 0u);
}

// The job's page size: the largest page over pages of 200 to 1200 dpi.
TEST_F(RecognitionRunTest, ThePageSizeCountsOnlyScannerResolutions) {
  const auto page = [&](const char* name, int width, int height, int dpi) {
    CGear gear;
    EXPECT_EQ(gear.CreateEmpty(width, height, 1), 0);
    gear.m_pImage->bitmapInfo->bmiHeader.biXPelsPerMeter = CGear::ConvertDPItoPPM(dpi);
    gear.m_pImage->bitmapInfo->bmiHeader.biYPelsPerMeter = CGear::ConvertDPItoPPM(dpi);
    const std::string path = m_dir + "/" + name;
    EXPECT_EQ(gear.SaveImage(path.c_str(), 0x40028, 0), 0);
    return path;
  };
  const struct {
    const char* name;
    std::vector<std::string> pages;
    double width, height;
  } cases[] = {
      {"150 dpi pages leave the size as it was", {page("a.tif", 1275, 1650, 150), page("b.tif", 1500, 2100, 150)}, 0, 0},
      {"a page at 1200 dpi counts", {page("c.tif", 2400, 3600, 1200), page("d.tif", 300, 300, 150)}, 2.0, 3.0},
      {"a page at 1201 dpi does not", {page("e.tif", 6005, 6005, 1201), page("f.tif", 900, 600, 300)}, 3.0, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::function<void(CRecognitionDlg&)>> steps;
    for (const std::string& p : c.pages) steps.push_back(Add(p));
    steps.push_back(Command(IDOK));
    DialogScript script(steps);
    COrkenna4Doc doc;
    CRecogList* list = doc.PrepareRecogList();
    ASSERT_NE(list, nullptr);
    EXPECT_NEAR(list->m_pageWidth, c.width, 0.05);  // the file keeps its resolution to about 1 dpi
    EXPECT_NEAR(list->m_pageHeight, c.height, 0.05);
    delete list;
  }
}

}  // namespace
