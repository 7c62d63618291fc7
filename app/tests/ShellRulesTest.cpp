// Rules of the application shell that need no document: which bars each
// layout of the main frame shows and when a layout may change, and how the
// templates match files to their extension lists.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"

namespace {

// Records the layouts the main frame applies.
class RecordingToolBoxes : public IToolBoxSeam {
 public:
  void ApplyLayout(const ToolBarVisibility& bars, bool miniConsoleEnabled) override {
    applied.push_back(bars);
    enabled.push_back(miniConsoleEnabled);
  }
  std::vector<ToolBarVisibility> applied;
  std::vector<bool> enabled;
};

class Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = AppSeams().toolBoxes;
    AppSeams().toolBoxes = &bars;
  }
  void TearDown() override { AppSeams().toolBoxes = previous; }
  RecordingToolBoxes bars;
  IToolBoxSeam* previous = nullptr;
  CMainFrame frame;
};

}  // namespace

TEST_F(Layouts, EachViewKindShowsItsBarsAndPrintPreviewIsLeftOnlyWhenForced) {
  struct Step {
    const char* what;
    int kind;        // ViewActivated's kind; -1: MakeToolbarsLayout(layout, force)
    int layout;
    int force;
    int expected;    // the layout afterwards
  };
  const Step steps[] = {
      {"start", -1, 0, 0, 0},
      {"a score view", 1, 0, 0, 1},
      {"a score view in overlay mode", 1, 5, 0, 5},
      {"a MIDI view", 30, 0, 0, 2},
      {"an image view", 32, 0, 0, 3},
      {"print preview", -1, 4, 0, 4},
      {"a MIDI view during print preview", 30, 0, 0, 4},
      {"a score view during print preview", 1, 0, 0, 4},
      {"the return from print preview", -1, 1, 1, 1},
      {"no view", 0, 0, 0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.kind < 0)
      frame.MakeToolbarsLayout(s.layout, s.force);
    else
      frame.ViewActivated(s.kind, s.layout == 5);
    EXPECT_EQ(frame.GetToolbarsLayoutType(), s.expected);
  }
  // The bars of the score layout and of print preview.
  const ToolBarVisibility score = CMainFrame::LayoutOf(1);
  EXPECT_TRUE(score.main && score.navigator && score.score && score.miniConsole);
  EXPECT_FALSE(score.image || score.midi || score.printPreview || score.opacity);
  const ToolBarVisibility preview = CMainFrame::LayoutOf(4);
  EXPECT_TRUE(preview.printPreview);
  EXPECT_FALSE(preview.main || preview.navigator || preview.score || preview.miniConsole);
  EXPECT_TRUE(CMainFrame::LayoutOf(5).opacity);
  // A layout already in place is not applied again.
  const size_t applied = bars.applied.size();
  frame.MakeToolbarsLayout(1, 1);
  EXPECT_EQ(bars.applied.size(), applied);
}

TEST(Templates, FilesMatchTheExtensionListUpToItsFirstEmptyPiece) {
  CMultiExtDocTemplate t(59991, RUNTIME_CLASS(COrkenna4Doc), RUNTIME_CLASS(CChildFrame),
                         RUNTIME_CLASS(COrkenna4View));
  struct Case {
    const char* extensions;
    const char* path;
    CDocTemplate::Confidence expected;
  };
  const Case cases[] = {
      {".mid;.midi", "/music/Song.MID", CDocTemplate::yesAttemptNative},
      {".mid;.midi", "/music/song.midi", CDocTemplate::yesAttemptNative},
      {".mid;.midi", "/music/song.mi", CDocTemplate::yesAttemptForeign},
      {".mid;.midi", "/music.mid/song", CDocTemplate::yesAttemptForeign},
      {".mid;;.midi", "/music/song.midi", CDocTemplate::yesAttemptForeign},
      {"", "/music/song.mid", CDocTemplate::yesAttemptForeign},
  };
  for (const Case& c : cases) {
    t.m_strDocStrings = CString("\nMIDI\nMIDI\nMIDI Files\n") + c.extensions + "\n";
    CDocument* open = reinterpret_cast<CDocument*>(&t);
    EXPECT_EQ(t.MatchDocType(c.path, open), c.expected) << c.extensions << " " << c.path;
    EXPECT_EQ(open, nullptr);
  }
}
