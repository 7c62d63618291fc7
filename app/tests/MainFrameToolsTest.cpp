// The main frame in the running application: the voice buttons' images,
// the F1 key from any window, the start layout once the last document
// window is gone, and the status-bar panes' states; the application's guard
// around pre-translation and its recomputing of every score's time
// positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>

#include "app/AppSeams.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"
#include "platform/tests/EventPump.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CWinThread.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiView.h"

using test_support::pumpUntil;

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
// Command ids that the voice and colour buttons must report as their own ids.
enum : UINT { kCmdColorMode = 33189, kCmdVoice = 32839 };

// Records what the main frame asks of the tool boxes and passes it on.
class RecordingToolBoxes : public IToolBoxSeam {
 public:
  // The recorder does not own next. It must be a live seam, since each call is passed straight on
  // to it, so the tool boxes still react as they do in the application.
  explicit RecordingToolBoxes(IToolBoxSeam* next) : m_next(next) {}
  void ApplyLayout(const ToolBarVisibility& v, bool enabled) override { m_next->ApplyLayout(v, enabled); }
  void ResetPositions() override {
    ++resets;
    m_next->ResetPositions();
  }
  void StorePalettes() override { m_next->StorePalettes(); }
  int resets = 0;

 private:
  IToolBoxSeam* m_next;
};

class MainFrameTools : public RunningApplication {
 protected:
  // The base set-up has to run first because it provides app. The recorder then wraps whatever
  // tool-box seam is installed at that point, so a reset is counted and still carried out.
  void SetUp() override {
    RunningApplication::SetUp();
    if (app == nullptr) return;
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // Kept before the seam is replaced, both as the recorder's target and for TearDown to put
    // back.
    m_saved = AppSeams().toolBoxes;
    boxes = std::make_unique<RecordingToolBoxes>(m_saved);
    AppSeams().toolBoxes = boxes.get();
  }
  void TearDown() override {
    // Put back before the base tear-down, so that closing the application no longer goes through
    // the recorder, which dies with the fixture. If SetUp stopped early, m_saved is still null and
    // the seam is left alone.
    if (m_saved != nullptr) AppSeams().toolBoxes = m_saved;
    RunningApplication::TearDown();
  }
  // Gives null both when nothing was opened and when the opened document is of another class, so
  // callers check it before use.
  COrkenna4Doc* Open(const std::string& path) {
    return dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
  }
  static CFrameWnd* FrameOf(CDocument* doc) {
    POSITION pos = doc->GetFirstViewPosition();
    CView* view = pos != nullptr ? doc->GetNextView(pos) : nullptr;
    return view != nullptr ? dynamic_cast<CFrameWnd*>(view->GetParentFrame()) : nullptr;
  }

  CMainFrame* frame = nullptr;
  std::unique_ptr<RecordingToolBoxes> boxes;

 private:
  IToolBoxSeam* m_saved = nullptr;
};

}  // namespace

namespace {

// The button's four images: up, over, grey, down.
std::array<UINT, 4> ImagesOf(const CQZToolBoxBtn* button) {
  // A missing button gives four zeros, which match no expected row, so the comparison fails
  // instead of crashing.
  if (button == nullptr) return {0, 0, 0, 0};
  return {button->GetImage(CQZToolBoxBtn::kNormal), button->GetImage(CQZToolBoxBtn::kHover),
          button->GetImage(CQZToolBoxBtn::kDisabled), button->GetImage(CQZToolBoxBtn::kPressed)};
}

}  // namespace

TEST_F(MainFrameTools, VoiceModeSetsTheButtonImages) {
  ASSERT_NE(frame->GetVoiceButton(), nullptr);
  ASSERT_NE(frame->GetColorModeButton(), nullptr);
  EXPECT_EQ(frame->GetVoiceButton()->GetID(), int(kCmdVoice));
  EXPECT_EQ(frame->GetColorModeButton()->GetID(), int(kCmdColorMode));
  // The voice display setting is on by default: the frame starts coloured,
  // in voice 1.
  EXPECT_TRUE(frame->IsVoiceColored());
  EXPECT_EQ(frame->GetVoiceMode(), 1);

  struct Case {
    int mode;
    bool colored;
    std::array<UINT, 4> color, voice;
  };
  // Each set is four consecutive numbers: down, up, grey, over. The coloured set starts at 644,
  // giving up 645, over 647, grey 646. For voices 1 to 4 the set starts at 628 + 4 * (mode - 1),
  // so mode 3 has down 636 and up 637.
  const std::array<UINT, 4> kColored = {645, 647, 646, 644}, kPlain = {649, 651, 650, 648};
  // The order of the rows matters: the rows for modes 0 and 5 expect the voice images left by mode
  // 4 just before them.
  const Case cases[] = {
      {1, true, kColored, {629, 631, 630, 628}}, {2, false, kPlain, {633, 635, 634, 632}},
      {3, true, kColored, {637, 639, 638, 636}}, {4, false, kPlain, {641, 643, 642, 640}},
      // Another mode changes only the colour button.
      {0, true, kColored, {641, 643, 642, 640}}, {5, false, kPlain, {641, 643, 642, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    frame->SetVoiceMode(c.mode, c.colored);
    EXPECT_EQ(ImagesOf(frame->GetColorModeButton()), c.color);
    EXPECT_EQ(ImagesOf(frame->GetVoiceButton()), c.voice);
    EXPECT_EQ(frame->IsVoiceColored(), c.colored);
  }
  // The last calls passed 0 and 5, yet the mode is still 4: a number outside 1 to 4 is not stored,
  // though its colour flag is.
  EXPECT_EQ(frame->GetVoiceMode(), 4);
}

TEST_F(MainFrameTools, F1FromAnyWindowResetsTheToolBoxes) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = doc->GetNextView(pos);
  ASSERT_NE(view, nullptr);
  // A key down as the window's key handling hands it on: through the
  // pre-translation of the window and its parents, then the main window's.
  for (CWnd* target : {static_cast<CWnd*>(frame), static_cast<CWnd*>(view)}) {
    // F2 goes first as the control: it takes the same route and must leave the count alone, so the
    // rise on F1 (0x70) is due to the key itself.
    for (WPARAM key : {WPARAM(0x71) /* F2: nothing of the kind */, WPARAM(0x70)}) {
      // Read afresh for each key, because the count keeps growing over both windows.
      const int before = boxes->resets;
      CWinMessage msg(target->m_hWnd, WM_KEYDOWN, key, 1, 0);
      CWinThread::MacProcessMessage(AfxGetThread(), msg);
      EXPECT_EQ(boxes->resets, before + (key == 0x70 ? 1 : 0)) << key;
    }
  }
}

TEST_F(MainFrameTools, TheLastDocumentWindowGoingGivesTheStartLayout) {
  COrkenna4Doc* score = Open(kSample);
  COrkenna4Doc* midi = Open(kScale);
  ASSERT_NE(score, nullptr);
  ASSERT_NE(midi, nullptr);
  // Sets a layout other than 0 whatever the two openings left, so that the change to 0 below can
  // only come from the closing.
  frame->MakeToolbarsLayout(1, 0);
  score->OnCloseDocument();
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 1) << "a document window is left";
  midi->OnCloseDocument();
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 0);
}

TEST_F(MainFrameTools, StatusPanesFollowTheActiveView) {
  const UINT panes[] = {16, 40000, 18, 21, 22};
  auto enabled = [&](UINT id) {
    CTestCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, FALSE);
    // Both flags are needed: a pane whose state no handler sets counts as not enabled, whatever
    // the initial value of m_bEnabled.
    return ui.m_bEnableChanged && ui.m_bEnabled;
  };
  for (UINT id : panes) EXPECT_FALSE(enabled(id)) << id << " without a view";
  COrkenna4Doc* score = Open(kSample);
  ASSERT_NE(score, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(1) != 0; }));
  for (UINT id : panes) EXPECT_TRUE(enabled(id)) << id << " with a score view";

  // A page image's window counts as an image view (32), a MIDI window as a
  // MIDI view (30): the size pane (18) follows score and image views, the
  // part pane (21) score and MIDI views.
  char folder[] = "/tmp/mainframetoolsXXXXXX";
  // mkdtemp writes the unique name over the X characters, so folder has to be a writable array and
  // not a pointer to a literal.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string page = std::string(folder) + "/page.tif";
  IMGSTRUCT* img = NewImgBW(100, 80);
  SetXres(img, 300);
  SetYres(img, 300);
  ASSERT_EQ(SaveMultipleImgArray(page.c_str(), img, 1, 4), IMG_OK);
  FreeImg(img);
  CDocument* image = app->OpenDocumentFile(page.c_str());
  // The file goes before its folder, as rmdir removes only an empty one. Both go before the check
  // on image, so a failed opening leaves nothing behind.
  std::remove(page.c_str());
  rmdir(folder);
  ASSERT_NE(image, nullptr);
  // IsActive answers with the bits of the mask that fit the active view. 63 is 1 + 30 + 32, thus
  // score, MIDI and image together, and the exact value 32 rules out the other two.
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(63) == 32; }));
  EXPECT_EQ(app->IsActive(1 | 30), 0);
  EXPECT_TRUE(enabled(18)) << "size with an image view";
  EXPECT_FALSE(enabled(21)) << "part with an image view";
  EXPECT_TRUE(enabled(22)) << "page with an image view";

  CMidiTrack* track = CMidiNewView::GetFirstTrack(score->GetMidi(), true);
  ASSERT_NE(track, nullptr);
  CMidiView* roll = score->NewMidiView(MIDI_VIEW_PIANO_ROLL, nullptr, track);
  ASSERT_NE(roll, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(63) == 30; }));
  // 4 is one of the bits in 30 (2 + 4 + 8 + 16), so a narrower mask gives back just that bit.
  EXPECT_EQ(app->IsActive(4), 4);
  EXPECT_EQ(app->IsActive(1 | 32), 0);
  EXPECT_FALSE(enabled(18)) << "size with a MIDI view";
  EXPECT_TRUE(enabled(21)) << "part with a MIDI view";
}

namespace {

// A playback seam whose pre-translation fails on one message.
class ThrowingPlayback : public IPlaybackSeam {
 public:
  explicit ThrowingPlayback(bool frameworkKind) : m_frameworkKind(frameworkKind) {}
  bool PreTranslateMessage(const MSG* msg) override {
    if (msg->message != kFailing) return false;
    // Framework exceptions are thrown as pointers and standard ones by value. No single typed
    // handler catches both, hence a round for each kind.
    if (m_frameworkKind) throw new CException(TRUE);
    throw std::runtime_error("failed");
  }
  static const UINT kFailing = WM_USER + 77;

 private:
  bool m_frameworkKind;
};

}  // namespace

TEST_F(MainFrameTools, AFaultInPreTranslationIsReportedAndTheMessageDropped) {
  CString expected;
  ASSERT_TRUE(expected.LoadString(1176));
  IPlaybackSeam* saved = AppSeams().playback;
  for (bool frameworkKind : {true, false}) {
    SCOPED_TRACE(frameworkKind);
    ThrowingPlayback failing(frameworkKind);
    // failing lives only for this round, so the saved seam must be back before the loop body ends.
    // That happens ahead of the checks, where a failed ASSERT would leave the test at once.
    AppSeams().playback = &failing;
    MSG msg{};
    msg.hwnd = frame->m_hWnd;
    msg.message = ThrowingPlayback::kFailing;
    const BOOL taken = app->PreTranslateMessage(&msg);
    msg.message = ThrowingPlayback::kFailing + 1;
    // The same seam is still installed but does not throw on this message. The FALSE shows that
    // the TRUE above came from the fault.
    const BOOL other = app->PreTranslateMessage(&msg);
    AppSeams().playback = saved;
    EXPECT_TRUE(taken);
    EXPECT_FALSE(other);
    const auto shown = plat::HeadlessAlerts::TakeShown();
    // One alert per round: the second message adds none, and the first round's alert must not turn
    // up again in the second.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].informative, std::string(expected));
  }
}

TEST_F(MainFrameTools, TimePositionsOfEveryOpenScoreAreRecomputed) {
  COrkenna4Doc* doc = Open(kSample);
  ASSERT_NE(doc, nullptr);
  CScore* score = doc->GetScore();
  ASSERT_NE(score, nullptr);
  CMeasure* measure = score->GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  ASSERT_NE(measure, nullptr);
  // Each event with its time as loaded, the reference for the comparison at the end.
  std::vector<std::pair<CVerticalEventChunk*, unsigned>> events;
  for (CVerticalEventChunk* e = measure->GetNextNoGraceVEInMeasure(nullptr); e != nullptr;
       e = measure->GetNextNoGraceVEInMeasure(e))
    events.emplace_back(e, e->GetTimePos());
  // Guards against a measure with too few events, where the final loop would prove little or
  // nothing.
  ASSERT_GE(events.size(), 2u);
  // Every stored time is made wrong by the same amount, so 0 becomes 777. The saved time is
  // unchanged, and the recomputing has to arrive at it from the score itself.
  for (auto& [event, time] : events) event->SetTimePos(time + 777);
  app->SetupTimePositionsInAllDocs();
  for (auto& [event, time] : events) EXPECT_EQ(event->GetTimePos(), time);
}
