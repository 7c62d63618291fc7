// Rules of the application shell that need no document: which bars each
// layout of the main frame shows and when a layout may change, how the
// templates match files to their extension lists, how separators are tidied
// on a tool bar and how the menu holding a command is found.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "framework/windows/CMenu.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "recognition/text/CDictionary.h"
#include "framework/windows/CToolBar.h"
#include "platform/menus/Menu.h"

namespace {

// Records the layouts the main frame applies.
class RecordingToolBoxes : public IToolBoxSeam {
 public:
  // Both lists grow by one per call, so the same index in each belongs to the same call and
  // applied.size() counts the layouts that reached the seam.
  void ApplyLayout(const ToolBarVisibility& bars, bool miniConsoleEnabled) override {
    applied.push_back(bars);
    enabled.push_back(miniConsoleEnabled);
  }
  std::vector<ToolBarVisibility> applied;
  std::vector<bool> enabled;
};

// Puts a recorder in place of the application's tool box seam for one test. The frame is
// constructed before SetUp runs, so only what the test body makes it apply is sure to be recorded.
class Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old pointer must be saved before it is overwritten, since TearDown has nothing else to
    // restore from.
    previous = AppSeams().toolBoxes;
    AppSeams().toolBoxes = &bars;
  }
  // The seam outlives the fixture. Without this it would keep pointing at the destroyed recorder
  // and later tests would call into it.
  void TearDown() override { AppSeams().toolBoxes = previous; }
  RecordingToolBoxes bars;
  IToolBoxSeam* previous = nullptr;
  CMainFrame frame;
};

}  // namespace

// Walks one frame through a sequence of steps, so each row starts from the layout the row before
// it left behind. Reordering or removing a row changes what the later ones prove.
TEST_F(Layouts, EachViewKindShowsItsBarsAndPrintPreviewIsLeftOnlyWhenForced) {
  struct Step {
    const char* what;
    int kind;        // ViewActivated's kind; -1: MakeToolbarsLayout(layout, force)
    // For a direct call this is the layout asked for. For a view activation only the value 5
    // matters, which turns into the overlay flag.
    int layout;
    int force;
    int expected;    // the layout afterwards
  };
  // Layout 4 is entered without force, then holds against both a MIDI and a score view, which
  // would otherwise give 2 and 1. Only the row with force 1 gets out of it.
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
  // The last row left the frame in layout 1, so even a forced request for 1 must not reach the
  // recorder.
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
  // Case is ignored, and a partial extension or one inside a directory name does not count. In
  // ".mid;;.midi" the empty piece after ".mid" ends the list, so ".midi" is never compared and
  // song.midi is foreign.
  const Case cases[] = {
      {".mid;.midi", "/music/Song.MID", CDocTemplate::yesAttemptNative},
      {".mid;.midi", "/music/song.midi", CDocTemplate::yesAttemptNative},
      {".mid;.midi", "/music/song.mi", CDocTemplate::yesAttemptForeign},
      {".mid;.midi", "/music.mid/song", CDocTemplate::yesAttemptForeign},
      {".mid;;.midi", "/music/song.midi", CDocTemplate::yesAttemptForeign},
      {"", "/music/song.mid", CDocTemplate::yesAttemptForeign},
  };
  for (const Case& c : cases) {
    // The extension list is the fifth piece between newlines, after an empty one, two names and
    // the filter text. One template serves all rows because its string is replaced whole each
    // time.
    t.m_strDocStrings = CString("\nMIDI\nMIDI\nMIDI Files\n") + c.extensions + "\n";
    // A non-null marker that is no document and must not be dereferenced. It shows that
    // MatchDocType itself sets the pointer to null, since an untouched one would fail the check
    // below.
    CDocument* open = reinterpret_cast<CDocument*>(&t);
    EXPECT_EQ(t.MatchDocType(c.path, open), c.expected) << c.extensions << " " << c.path;
    EXPECT_EQ(open, nullptr);
  }
}

TEST(ToolBarSeparators, LeadingTrailingAndDoubledSeparatorsGoHiddenButtonsStay) {
  // A button: a command id, "|" a separator; a lower-case letter after it
  // marks the button hidden.
  struct Case {
    const char* what;
    std::vector<std::string> buttons;
    std::vector<std::string> expected;
  };
  // The row with 3h shows which separator of a run survives: the first goes and the last stays,
  // giving 1, 3h, separator, 2. The plain doubled row would look the same either way.
  const Case cases[] = {
      {"only separators", {"|", "|", "|"}, {}},
      {"leading and trailing", {"|", "1", "|", "2", "|"}, {"1", "|", "2"}},
      {"doubled", {"1", "|", "|", "|", "2"}, {"1", "|", "2"}},
      {"a hidden button between separators does not part them", {"1", "|", "3h", "|", "2"}, {"1", "3h", "|", "2"}},
      {"a hidden last button leaves the separator before it trailing", {"1", "|", "3h"}, {"1", "3h"}},
      {"a hidden first button leaves the separator after it leading", {"3h", "|", "1"}, {"3h", "1"}},
      {"a hidden separator is neither deleted nor counted", {"1", "|h", "|", "2", "|h"}, {"1", "|h", "|", "2", "|h"}},
      {"nothing to tidy", {"1", "|", "2"}, {"1", "|", "2"}},
  };
  // Expects a non-empty string, as it reads the first and last characters. For "3h" std::stoi
  // stops at the letter and gives 3.
  auto make = [](const std::string& b) {
    TBBUTTON button{};
    const bool hidden = b.back() == 'h';
    if (b[0] == '|')
      button.fsStyle = TBSTYLE_SEP;
    else
      button.idCommand = std::stoi(b);
    button.fsState = TBSTATE_ENABLED | (hidden ? TBSTATE_HIDDEN : 0);
    return button;
  };
  // The inverse of make, so the buttons left on the bar can be compared with the expected strings
  // directly.
  auto text = [](const TBBUTTON& button) {
    std::string t = (button.fsStyle & TBSTYLE_SEP) ? "|" : std::to_string(button.idCommand);
    return (button.fsState & TBSTATE_HIDDEN) ? t + "h" : t;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CToolBarCtrl bar;
    std::vector<TBBUTTON> buttons;
    for (const std::string& b : c.buttons) buttons.push_back(make(b));
    ASSERT_TRUE(bar.AddButtons(int(buttons.size()), buttons.data()));
    COrkenna4App::RemoveSepFromTB(bar);
    std::vector<std::string> left;
    // The count is read after tidying, as RemoveSepFromTB deletes buttons from the bar in place.
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
      TBBUTTON button{};
      ASSERT_TRUE(bar.GetButton(i, &button));
      left.push_back(text(button));
    }
    EXPECT_EQ(left, c.expected);
  }
}

TEST(Menus, TheMenuDirectlyHoldingACommandIsFoundDepthFirst) {
  // File (10, 11) with Recent (12, and More with 13); Edit (20, and 12
  // again, which File's submenu holds first); Quit (99) after them, and 10
  // again at the end of the bar, after File, which holds it first.
  plat::Menu* root = plat::Menu::create(1, "");
  // The item that opens a submenu is appended with command 0, and a menu's own commands come
  // before any submenu added to it later.
  auto submenu = [](plat::Menu* parent, const char* title, std::vector<uint32_t> commands) {
    plat::Menu* m = plat::Menu::create(0, title);
    for (uint32_t c : commands) m->appendItem("item", c);
    parent->setSubmenu(parent->appendItem(title, 0), m);
    return m;
  };
  plat::Menu* file = submenu(root, "File", {10, 11});
  plat::Menu* recent = submenu(file, "Recent", {12});
  plat::Menu* more = submenu(recent, "More", {13});
  plat::Menu* edit = submenu(root, "Edit", {20, 12});
  root->appendItem("Quit", 99);
  root->appendItem("Again", 10);
  CMenu bar(root, true);
  COrkenna4App app;
  // 99 sits on the bar itself, so the answer is the very object passed in.
  EXPECT_EQ(app.FindSubMenu(&bar, 99), &bar);
  struct Case {
    UINT id;
    plat::Menu* expected;
  };
  // 10 gives File although the bar holds 10 too: items are taken in order and a submenu is
  // searched when it is reached, not after the rest of its level. In the same way 12 is found in
  // Recent before Edit is entered.
  for (const Case& c : {Case{10, file}, Case{11, file}, Case{12, recent}, Case{13, more}, Case{20, edit}}) {
    CMenu* found = app.FindSubMenu(&bar, c.id);
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_EQ(found->GetMacMenu(), c.expected) << c.id;
  }
  // The same submenu is answered by the same wrapper.
  EXPECT_EQ(app.FindSubMenu(&bar, 10), app.FindSubMenu(&bar, 11));
  EXPECT_EQ(app.FindSubMenu(&bar, 42), nullptr);
  // The items that open submenus carry 0, yet a search for 0 must not match them.
  EXPECT_EQ(app.FindSubMenu(&bar, 0), nullptr);
  EXPECT_EQ(app.FindSubMenu(nullptr, 10), nullptr);
}

TEST(Dictionaries, EachLanguageIsMadeOnceAndLoadedFromTheResources) {
  COrkenna4App app;
  CDictionary* english = app.GetDictionary(0);
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(english->IsLoaded());
  // A second request must return the same object, not load another.
  EXPECT_EQ(app.GetDictionary(0), english);
  CDictionary* german = app.GetDictionary(1);
  ASSERT_NE(german, nullptr);
  EXPECT_NE(german, english);
  EXPECT_TRUE(german->IsLoaded());
  // 2 and -1 lie just outside the two languages, 0 and 1, and give null.
  EXPECT_EQ(app.GetDictionary(2), nullptr);
  EXPECT_EQ(app.GetDictionary(-1), nullptr);
}

TEST(Clipboards, TheMidiWindowsUseTheApplicationsMidiClipboardWhileItLives) {
  // Kept outside the inner scope so the address can be compared after the application is
  // destroyed. It dangles by then and must not be dereferenced.
  CMidiClipboard* own = nullptr;
  {
    COrkenna4App app;
    ASSERT_NE(app.m_pMidiClipboard, nullptr);
    ASSERT_NE(app.m_pClipboard, nullptr);
    EXPECT_EQ(CMidiPianoRoll::GetClipboard(), app.m_pMidiClipboard);
    own = app.m_pMidiClipboard;
  }
  // Gone with the application: the MIDI windows fall back on their own.
  EXPECT_NE(CMidiPianoRoll::GetClipboard(), own);
  EXPECT_NE(CMidiPianoRoll::GetClipboard(), nullptr);
}
