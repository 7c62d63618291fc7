// The staves and instruments dialog over a laid-out score of three parts:
// the first has staves A, B and C and three bars, one bar to a line, with
// notes of voices 1 and 2 on B in every bar; the other two have one staff
// each. The dialog's list, its two views and its in-place editing; each
// apply is one undoable step that undo takes back byte for byte, reaching
// as far as the apply scope says; Cancel changes nothing. The dialog is kept
// as system-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CComboBox.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"
#include "operations/CUndoManager.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-dialogs/CEMFSystemDlg.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "score-dialogs/tests/ScoreDialogsSupport.h"
#include "ui/CCheckedMessageBox.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

class TestView : public IScoreEditorView {
 public:
  explicit TestView(CScore* score) : m_pScore(score), canvas(600, 800) {}
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return &canvas.dc(); }
  CETextStyleMgr* GetEditorTextStyles() override { return &m_pScore->GetTextStyles(); }
  CDC* GetDrawingContext() override { return &canvas.dc(); }
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override { ++redraws; }
  void UpdateAllViews() override {}
  CRect GetEditorClientRect() override { return CRect(0, 0, canvas.width(), canvas.height()); }

  CScore* m_pScore;
  DrawingCanvas canvas;
  int redraws = 0;
};

class SystemDlgTest : public ::testing::Test {
 protected:
  SystemDlgTest() : view(&n.bench.m_Score) {}

  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    BuildApplicationProperties(&m_Application);
    g_Properties.SetOwner(&m_Application);
    g_Properties->SetPropertyValue_bool(539, false);  // no tip on opening
    CLaidOutFactory::Install();
    CSystemManager* grid = n.bench.Grid();
    grid->InsertNewStaff(0u, 0, 1);
    grid->InsertNewStaff(0u, 0, 2);
    for (unsigned long pos = 1; pos < 3; ++pos) grid->CreateMissingMeasures(pos);
    grid->LinkMeasuresToStaves();
    const char* names[] = {"A", "B", "C"};
    for (int s = 0; s < 3; ++s) {
      grid->GetStaffRef(s)->SetName(CString(names[s]));
      grid->GetStaffRef(s)->SetNameAbbr(CString(names[s]) + ".");
    }
    for (unsigned long bar = 0; bar < 3; ++bar) {
      grid->GetSystemRef(bar)->SetFavouriteWidth(40000);  // one bar to a line
      // Two stems on B: voices 1 and 2.
      auto* event = new CVerticalEventChunk(n.NewID());
      event->SetLogicalPos(0);
      event->InsertSelfToMeasure(Measure(bar, 1));
      n.AddStem(event, QVF_DURATION(4), {2});
      n.AddStem(event, QVF_DURATION(4), {6});
    }
    for (const char* name : {"Solo", "Bass"}) {
      CPart* part = n.bench.AddPart();
      part->GetSystemManager()->GetStaffRef(0)->SetName(CString(name));
    }
    n.bench.m_Score.RearrangePages(nullptr);
    ctx = std::make_unique<CScoreContext>(&n.bench.m_Score, &n.bench.m_Operator, &view);
    ctx->SetZoom(1.0);
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    ASSERT_EQ(ctx->GetSystem()->GetNumOfSystems(), 1) << "one bar to a line";
  }
  void TearDown() override { g_Properties.SetOwner(nullptr); }

  CMeasure* Measure(unsigned long bar, int staff) const {
    return n.bench.Grid()->GetSystemRef(bar)->GetMeasureRef(staff);
  }
  // Opens the dialog on the line of bar `line` (one bar to a line).
  std::unique_ptr<CEMFSystemDlg> Open(bool master, int line = 0) {
    CScore& score = n.bench.m_Score;
    for (int p = 0; p < score.GetNumOfPages(); ++p) {
      auto* page = static_cast<CQVFPage*>(score.GetPage(p));
      for (int l = 0; l < page->GetNumOfSystems(); ++l) {
        CSystem* first = page->GetSystem(l)->GetFirstSystem();
        if (first->GetSystemManager() == n.bench.Grid() && int(first->GetPosition()) == line)
          ctx->SetCurrentPosition(p, l, 0);
      }
    }
    EXPECT_TRUE(ctx->Validate());
    EXPECT_EQ(int(ctx->GetSystem()->GetFirstSystem()->GetPosition()), line);
    CEMFSystemDlg::stc_ForceVisMaster = master ? 1 : 0;
    auto dialog = std::make_unique<CEMFSystemDlg>();
    dialog->m_pContext = ctx.get();
    EXPECT_TRUE(dialog->Create(CEMFSystemDlg::IDD));
    return dialog;
  }
  // A click on a check box, as the user makes it, when it is not in that
  // state yet.
  void Click(CEMFSystemDlg& dialog, int box, int state) {
    if ((dialog.IsDlgButtonChecked(box) != 0) == (state != 0)) return;
    ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(box)->PlatformView())) << box;
  }
  void Press(CEMFSystemDlg& dialog, int button) {
    ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(button)->PlatformView())) << button;
  }
  void ChooseApplyScope(CEMFSystemDlg& dialog, int level) {
    static_cast<CComboBox*>(dialog.GetDlgItem(CEMFSystemDlg::IDC_APPLY_SCOPE))
        ->SetCurSel(CEMFSystemDlg::MapApplyContextIndex(level));
    dialog.OnSelChangeApplyScope();
  }
  bool Enabled(CEMFSystemDlg& dialog, int id) { return dialog.GetDlgItem(id)->PlatformView()->isEnabled(); }
  // Shown flags of a staff's measures in bars 0, 1 and 2 ("110": hidden in
  // the last bar).
  std::string Shown(int staff) {
    std::string s;
    for (unsigned long bar = 0; bar < 3; ++bar) s += Measure(bar, staff)->IsShown() ? '1' : '0';
    return s;
  }
  // Whether B holds voice 2 in bars 0, 1 and 2.
  std::string Voice2OfB() {
    std::string s;
    for (unsigned long bar = 0; bar < 3; ++bar) s += Measure(bar, 1)->ContainsVoice(1) ? '1' : '0';
    return s;
  }
  int Steps() { return n.bench.m_Undo.GetUndoStackLength(); }

  NotationBench n;
  TestView view;
  std::unique_ptr<CScoreContext> ctx;
  IPropertiesOwner m_Application;
};

}  // namespace

TEST_F(SystemDlgTest, TheListShowsEveryPartAndTheViewsPermitTheirEdits) {
  auto dialog = Open(false);
  CScrollListBox& list = dialog->m_list;
  ASSERT_EQ(list.GetCount(), 5) << "three staves, then one row for each other part";
  for (int row = 0; row < 5; ++row) EXPECT_EQ(list.IsItemEnabled(unsigned(row)) != 0, row < 3) << row;
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(CListBox::GetTabValue(text, 1), CString("B"));
  EXPECT_EQ(CListBox::GetTabValue(text, 2), CString("B."));
  EXPECT_FALSE(CListBox::GetTabValue(text, 4).IsEmpty()) << "B uses voice 2: its instrument shows";
  EXPECT_TRUE(CListBox::GetTabValue(text, 5).IsEmpty()) << "B does not use voice 3";
  list.GetText(3, text);
  EXPECT_EQ(CListBox::GetTabValue(text, 1), CString("Solo"));
  // The line view: the staves' boxes ticked, the other parts' greyed, the
  // boxes past the last row hidden; no insert or remove.
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(dialog->IsDlgButtonChecked(CEMFSystemDlg::IDC_STAFF_CHECK + k)) << k;
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + 3));
  EXPECT_FALSE(dialog->GetDlgItem(CEMFSystemDlg::IDC_STAFF_CHECK + 5)->IsWindowVisible());
  // Names are edited in the line view only where the change reaches beyond
  // the line.
  list.SetCurSel(1);
  ChooseApplyScope(*dialog, 128);
  dialog->TryToBeginListEdit(1);
  EXPECT_FALSE(dialog->IsListEditMode()) << "no name editing for the line alone";
  ChooseApplyScope(*dialog, 16);
  dialog->TryToBeginListEdit(1);
  EXPECT_TRUE(dialog->GetDlgItem(CEMFSystemDlg::IDC_NAME)->IsWindowVisible());
  dialog->OnCancel();
  dialog->TryToBeginListEdit(5);
  EXPECT_FALSE(dialog->IsListEditMode()) << "voice 3 is not used in the line";
  dialog->TryToBeginListEdit(4);
  EXPECT_TRUE(dialog->IsListEditMode()) << "voice 2's instrument";
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_APPLY)) << "an editor is open";
  dialog->OnCancel();
  EXPECT_FALSE(dialog->IsListEditMode());
  EXPECT_TRUE(dialog->GetSafeHwnd() != nullptr) << "Cancel first closes the editor";
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_ABOVE));
  dialog->DestroyWindow();

  // The master view, as the insert-staff command opens it.
  dialog = Open(true);
  dialog->m_list.SetCurSel(1);
  dialog->OnSelChangeScope();
  EXPECT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_ABOVE));
  EXPECT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_BELOW));
  EXPECT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_REMOVE));
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK)) << "visibility is edited in the line view";
  dialog->TryToBeginListEdit(1);
  EXPECT_TRUE(dialog->GetDlgItem(CEMFSystemDlg::IDC_NAME)->IsWindowVisible());
  dialog->OnCancel();
  dialog->m_list.SetCurSel(3);
  dialog->OnSelChangeScope();
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_ABOVE)) << "another part's row";

  // The dialog as drawn, kept for a look.
  dialog->m_list.SetCurSel(1);
  dialog->OnSelChangeScope();
  dialog->ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  plat::Window* window = dialog->PlatformWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 600; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/system-dialog.png", px.data(), w, h, size_t(w) * 4));
  dialog->DestroyWindow();
}

// Next Part moves the score view to the second part; the dialog reloads
// with that part's one row enabled and on top, the rows of the other two
// parts greyed; Insert acts on that part's staves and its one staff cannot
// be removed.
TEST_F(SystemDlgTest, NextPartReloadsTheListForThatPart) {
  auto dialog = Open(false);
  Press(*dialog, CEMFPrevNextDialog::IDC_NEXT_PART);
  ASSERT_EQ(ctx->GetPart(), n.bench.Part(1));
  CScrollListBox& list = dialog->m_list;
  ASSERT_EQ(list.GetCount(), 5);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(list.IsItemEnabled(unsigned(row)) != 0, row == 3) << row;
  // All five rows fit: the boxes beside them, the part's ticked.
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(Enabled(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + k), k == 3) << k;
  EXPECT_TRUE(dialog->IsDlgButtonChecked(CEMFSystemDlg::IDC_STAFF_CHECK + 3));
  EXPECT_FALSE(dialog->GetDlgItem(CEMFSystemDlg::IDC_STAFF_CHECK + 5)->IsWindowVisible());
  static_cast<CComboBox*>(dialog->GetDlgItem(CEMFSystemDlg::IDC_VIEW))->SetCurSel(1);
  list.SetCurSel(3);
  dialog->OnSelChangeScope();
  EXPECT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_BELOW));
  EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_REMOVE)) << "a part keeps one staff";
  Press(*dialog, CEMFSystemDlg::IDC_INSERT_BELOW);
  EXPECT_EQ(n.bench.Grid(1)->GetNumOfStaffs(), 2);
  EXPECT_EQ(n.bench.Grid(0)->GetNumOfStaffs(), 3);
  EXPECT_EQ(list.GetCount(), 6);
  dialog->DestroyWindow();
}

// Staff B unticked (or its voice 2), staves applied at each scope: one step
// that reaches as far as the scope says and that undo takes back.
TEST_F(SystemDlgTest, EachApplyScopeReachesAsFarAsItSays) {
  const std::vector<char> before = n.bench.Bytes();
  const struct {
    const char* what;
    int level;
    int line;          // the current line (bar)
    bool voice;        // untick B's voice 2 instead of B
    int staves;        // the part's staves afterwards
    const char* shown; // B's measures shown in bars 0..2 afterwards
    const char* voice2;
  } cases[] = {
      {"the line", 128, 1, false, 3, "101", "101"},
      {"the line to the end", 4, 1, false, 3, "100", "100"},
      {"the whole part, hidden", 32, 1, false, 3, "000", "000"},
      {"voice 2 in the line", 128, 1, true, 3, "111", "101"},
      {"voice 2 in the whole part", 32, 0, true, 3, "111", "000"},
      {"the whole part, removed", 16, 1, false, 2, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int steps = Steps();
    auto dialog = Open(false, c.line);
    ChooseApplyScope(*dialog, c.level);
    if (c.voice) {
      dialog->m_list.SetCurSel(1);
      dialog->OnSelChangeScope();
      ASSERT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_VOICE_CHECK + 1));
      Click(*dialog, CEMFSystemDlg::IDC_VOICE_CHECK + 1, 0);
    } else {
      Click(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + 1, 0);
    }
    EXPECT_FALSE(Enabled(*dialog, CEMFSystemDlg::IDC_APPLY)) << "nothing to apply before 1052 is ticked";
    Click(*dialog, CEMFSystemDlg::IDC_APPLY_STAVES, 1);
    ASSERT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_APPLY));
    Press(*dialog, CEMFSystemDlg::IDC_APPLY);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(n.bench.m_Undo.GetLastOperation()->GetNameID(), 44113u);
    EXPECT_EQ(n.bench.Grid()->GetNumOfStaffs(), c.staves);
    EXPECT_EQ(dialog->m_list.GetCount(), c.staves + 2) << "the dialog shows the score as it now is";
    if (c.staves == 3) {
      EXPECT_EQ(Shown(1), c.shown);
      EXPECT_EQ(Voice2OfB(), c.voice2);
      EXPECT_EQ(Shown(0), "111");
      EXPECT_EQ(Shown(2), "111");
    } else {
      EXPECT_EQ(std::string(n.bench.Grid()->GetStaffRef(1)->GetName()), "C");
      EXPECT_EQ(dialog->m_list.GetTopIndex(), 0) << "the list starts again at the top";
    }
    dialog->DestroyWindow();
    n.bench.m_Undo.Undo();
    n.bench.m_Score.RearrangePages(nullptr);
    if (c.staves == 3) {
      EXPECT_TRUE(n.bench.Bytes() == before) << "undo gives the score back";
    } else {
      // Undoing a staff's removal gives back its place and its notes, but
      // not the same bytes (its own name does not come back): the same holds
      // for a staff removed directly, without the dialog (the removal record
      // of the score model).
      ASSERT_EQ(n.bench.Grid()->GetNumOfStaffs(), 3);
      EXPECT_EQ(Voice2OfB(), "111");
    }
  }
}

// After an apply every voice counts as kept again: applying once more on
// the next line, with staves still to be applied, leaves that line's voice
// 2 alone.
TEST_F(SystemDlgTest, AnUntickedVoiceIsRemovedOnceOnly) {
  auto dialog = Open(false, 1);
  ChooseApplyScope(*dialog, 128);
  dialog->m_list.SetCurSel(1);
  dialog->OnSelChangeScope();
  Click(*dialog, CEMFSystemDlg::IDC_VOICE_CHECK + 1, 0);
  Click(*dialog, CEMFSystemDlg::IDC_APPLY_STAVES, 1);
  Press(*dialog, CEMFSystemDlg::IDC_APPLY);
  ASSERT_EQ(Voice2OfB(), "101");
  Press(*dialog, CEMFPrevNextDialog::IDC_NEXT_SYSTEM);
  ASSERT_EQ(int(ctx->GetSystem()->GetFirstSystem()->GetPosition()), 2);
  ASSERT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_APPLY));
  Press(*dialog, CEMFSystemDlg::IDC_APPLY);
  EXPECT_EQ(Voice2OfB(), "101");
  dialog->DestroyWindow();
}

// Names typed in place (the master view), applied with names and templates
// only: one step; "Drum" makes a percussion staff, "drum" does not; a name
// equal to another staff's takes that staff's data; a long name's
// abbreviation is cut.
TEST_F(SystemDlgTest, NamesTypedInPlaceAreAppliedAsOneStep) {
  // No template named like a drum, so that the typed text is the name.
  CVoices& templates = n.bench.m_Score.GetVoices();
  const int drum = templates.FindByName("Drum");
  if (drum >= 0) templates.SetName(drum, "Kit");
  ASSERT_GT(templates.GetCount(), 2);
  const int t = 1;
  const std::string templateName = templates.m_voices[t].name;
  const struct {
    const char* typed;
    std::string name, abbr;
    bool percussion;
    int templ;  // -1: not checked
  } cases[] = {
      {"Drum", "Drum", "Drum", true, -1},
      {"drum", "drum", "drum", false, -1},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", "abcdefghijklmn.", false, -1},
      {"c", "C", "C.", false, -1},
      {templateName.c_str(), templateName, templates.m_voices[t].abbr, false, t},
  };
  const std::vector<char> before = n.bench.Bytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const int steps = Steps();
    auto dialog = Open(true);
    dialog->m_list.SetCurSel(0);
    dialog->TryToBeginListEdit(1);
    ASSERT_TRUE(dialog->GetDlgItem(CEMFSystemDlg::IDC_NAME)->IsWindowVisible());
    dialog->GetDlgItem(CEMFSystemDlg::IDC_NAME)->SetWindowText(c.typed);
    dialog->OnOK();  // commits the edit; the dialog stays
    ASSERT_FALSE(dialog->IsListEditMode());
    EXPECT_TRUE(dialog->IsDlgButtonChecked(CEMFSystemDlg::IDC_APPLY_NAMES));
    Click(*dialog, CEMFSystemDlg::IDC_APPLY_INSTR, 0);
    EXPECT_EQ(Steps(), steps) << "nothing reaches the score before Apply";
    Press(*dialog, CEMFSystemDlg::IDC_APPLY);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(n.bench.m_Undo.GetLastOperation()->GetNameID(), 44113u);
    CStaff* a = n.bench.Grid()->GetStaffRef(0);
    EXPECT_EQ(std::string(a->GetName()), c.name);
    EXPECT_EQ(std::string(a->GetNameAbbr()), c.abbr);
    EXPECT_EQ(a->IsPercussionStaff(), c.percussion);
    if (c.templ >= 0) {
      EXPECT_EQ(a->GetTemplateIndex(), c.templ);
    }
    dialog->DestroyWindow();
    n.bench.m_Undo.Undo();
    n.bench.m_Score.RearrangePages(nullptr);
    EXPECT_TRUE(n.bench.Bytes() == before) << "undo gives the score back";
  }
}

// Every staff of the current part unticked: applying is refused with the
// stop message, although the other parts' rows count as shown; nothing
// changes.
TEST_F(SystemDlgTest, ApplyingWithNoStaffOfThePartShownIsRefused) {
  static std::vector<UINT> messages;
  messages.clear();
  AfxSetDoMessageBoxHandler([](LPCSTR, UINT type, UINT id) {
    messages.push_back(id);
    EXPECT_EQ(type & MB_ICONSTOP, UINT(MB_ICONSTOP));
    return IDOK;
  });
  const std::vector<char> before = n.bench.Bytes();
  auto dialog = Open(false);
  for (int k = 0; k < 3; ++k) Click(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + k, 0);
  Click(*dialog, CEMFSystemDlg::IDC_APPLY_STAVES, 1);
  Press(*dialog, CEMFSystemDlg::IDC_APPLY);
  AfxSetDoMessageBoxHandler(nullptr);
  EXPECT_EQ(messages, std::vector<UINT>{167});
  EXPECT_EQ(Steps(), 0);
  EXPECT_TRUE(n.bench.Bytes() == before);
  dialog->DestroyWindow();
}

TEST_F(SystemDlgTest, CancelChangesNothing) {
  const std::vector<char> before = n.bench.Bytes();
  auto dialog = Open(false);
  ChooseApplyScope(*dialog, 16);
  Click(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + 2, 0);
  Click(*dialog, CEMFSystemDlg::IDC_APPLY_STAVES, 1);
  dialog->m_list.SetCurSel(1);
  dialog->TryToBeginListEdit(3);
  ASSERT_TRUE(dialog->IsListEditMode()) << "B's voice 1 instrument";
  dialog->m_nDialogResult = 0;
  dialog->OnCancel();
  EXPECT_FALSE(dialog->IsListEditMode());
  EXPECT_EQ(dialog->m_nDialogResult, 0) << "the first Cancel closes the editor only";
  dialog->OnCancel();
  EXPECT_EQ(dialog->m_nDialogResult, IDCANCEL);
  EXPECT_EQ(Steps(), 0);
  EXPECT_TRUE(n.bench.Bytes() == before);
}

// Insert below the first staff: its own step at once; the dialog shows the
// line view with the new staff ticked and staves to apply; OK applies that
// (the new staff shown in the whole part) as a second step.
TEST_F(SystemDlgTest, InsertingAStaffActsAtOnceAndOkShowsIt) {
  auto dialog = Open(true);
  dialog->m_list.SetCurSel(0);
  dialog->OnSelChangeScope();
  ASSERT_TRUE(Enabled(*dialog, CEMFSystemDlg::IDC_INSERT_BELOW));
  Press(*dialog, CEMFSystemDlg::IDC_INSERT_BELOW);
  ASSERT_EQ(n.bench.Grid()->GetNumOfStaffs(), 4);
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(n.bench.m_Undo.GetLastOperation()->GetNameID(), 44112u);
  EXPECT_EQ(Shown(1), "000") << "a new staff starts hidden";
  EXPECT_EQ(dialog->GetViewLevel(), 128);
  EXPECT_TRUE(dialog->IsDlgButtonChecked(CEMFSystemDlg::IDC_STAFF_CHECK + 1));
  EXPECT_TRUE(dialog->IsDlgButtonChecked(CEMFSystemDlg::IDC_APPLY_STAVES));
  EXPECT_TRUE(Enabled(*dialog, IDOK));
  Press(*dialog, IDOK);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(Shown(1), "111");
  EXPECT_EQ(n.bench.Grid()->GetNumOfStaffs(), 4);
  if (dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
}

// OK with a staff to be hidden asks first (preference 770). The first
// button leaves this score alone and closes for a new score, to which the
// dialog's choices then apply (B gone, no history); the second applies here
// and closes with OK; the check box stops the question.
TEST_F(SystemDlgTest, OkAsksBeforeHidingAndCanMakeANewScoreInstead) {
  const std::vector<char> before = n.bench.Bytes();
  for (const int button : {IDOK, IDCANCEL}) {  // the box's first and second buttons
    SCOPED_TRACE(button);
    g_Properties->SetPropertyValue_bool(770, true);
    auto dialog = Open(false);
    Click(*dialog, CEMFSystemDlg::IDC_STAFF_CHECK + 1, 0);
    Click(*dialog, CEMFSystemDlg::IDC_APPLY_STAVES, 1);
    bool asked = false;
    ModalScript user({[&] {
      auto* box = RunningDialog<CCheckedMessageBox>();
      if (box == nullptr) return false;
      asked = true;
      box->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, button == IDCANCEL);
      box->SendMessage(WM_COMMAND, WPARAM(button), 0);
      return true;
    }});
    dialog->OnOK();
    EXPECT_TRUE(asked);
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(770), button == IDOK) << "the check box stops the question";
    if (button == IDOK) {
      EXPECT_EQ(Steps(), 0);
      EXPECT_TRUE(n.bench.Bytes() == before) << "this score is left alone";
      ReloadedScore copy(before);
      ASSERT_TRUE(copy.ok);
      CScoreOperator op(&copy.doc, nullptr, &copy.doc.m_Generator);
      dialog->ApplyToPart(&op, copy.score.GetPart(0));
      CSystemManager* grid = copy.score.GetPart(0)->GetSystemManager();
      ASSERT_EQ(grid->GetNumOfStaffs(), 2);
      EXPECT_EQ(std::string(grid->GetStaffRef(1)->GetName()), "C");
    } else {
      EXPECT_EQ(Steps(), 1);
      EXPECT_EQ(n.bench.Grid()->GetNumOfStaffs(), 2) << "the default scope removes unticked staves";
      n.bench.m_Undo.Undo();
    }
    if (dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
