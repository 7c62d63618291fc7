// The score-structure editor under the private X server: clicks on the tree
// control select as the modifiers say, a drag of a voice onto a staff whose
// voices come from another staff is refused (and said once), OK refuses a
// tree that breaks the rules, Join and Merge through their buttons, the
// button states, scrolling by pages. The opened editor is kept as
// score-structure-dialog.png in the build folder, a join as
// score-structure-joined.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CScrStrucDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

const ScrStrucColor kBlue = 0xCC0000, kGreen = 0x00CC00;

int Add(CScrStrucTree& tree, int col, int parent, int row, const char* name, ScrStrucColor color = 0) {
  CScrStrucElem e;
  e.m_nID = tree.Col(col).NewID();
  e.m_src.assign(1, e.m_nID);
  e.m_names.assign(1, CString(name));
  e.m_nParent = static_cast<int16_t>(parent);
  e.m_nRow = static_cast<int16_t>(row);
  e.m_color = color;
  tree.Col(col).m_elems.push_back(e);
  return e.m_nID;
}

// As the builder makes it from two open scores: "Song" with the part
// "Piano" (staves "Right": two voices, "Left": one) and "Duet" with the
// part "Flute" (staves "Flute": one voice, "Ossia": no voice).
CScrStrucTree TwoScores() {
  CScrStrucTree t;
  const int song = Add(t, 0, -1, 0, "Song");
  const int piano = Add(t, 1, song, 0, "Piano");
  const int right = Add(t, 2, piano, 0, "Right");
  Add(t, 3, right, 0, "Piano 1", kBlue);
  Add(t, 3, right, 1, "Piano 2", kGreen);
  const int left = Add(t, 2, piano, 4, "Left");
  Add(t, 3, left, 2, "Piano 1", kBlue);
  const int duet = Add(t, 0, -1, 8, "Duet");
  const int flute = Add(t, 1, duet, 8, "Flute");
  const int staff = Add(t, 2, flute, 8, "Flute");
  Add(t, 3, staff, 3, "Flute", kBlue);
  Add(t, 2, flute, 12, "Ossia");
  return t;
}

// Three score parts with one staff "Piano" each, one blue voice each.
CScrStrucTree ThreeParts() {
  CScrStrucTree t;
  const int doc = Add(t, 0, -1, 0, "Suite");
  for (int p = 0; p < 3; ++p) {
    const std::string name = "P" + std::to_string(p);
    const int part = Add(t, 1, doc, p * 4, name.c_str());
    const int staff = Add(t, 2, part, p * 4, "Piano");
    Add(t, 3, staff, p, "Piano", kBlue);
  }
  return t;
}

// Records the refused-drag message instead of showing the box; answers
// with the check box as told.
class RecordingDlg : public CScrStrucDlg {
 public:
  int m_nMessages = 0;
  bool m_bCheck = true;
  CString m_strInfo;
  CString m_strTyped;  // the name the information dialog answers with
 protected:
  bool ShowRefusedDragMessage() override {
    ++m_nMessages;
    return m_bCheck;
  }
  INT_PTR RunInfoDialog(CScrStrucInfoDlg& dialog) override {
    m_strInfo = dialog.m_strInfo;
    if (!m_strTyped.IsEmpty()) dialog.m_strName = m_strTyped;
    return IDOK;
  }
};

class ScrStrucDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    m_owner.InitializeProperties(false);
    m_owner.CreateItem_bool(CScrStrucDlg::kPrefRefusedDragMessage, false, true);
    g_Properties.SetOwner(&m_owner);
    plat::HeadlessAlerts::Reset();
  }
  void TearDown() override {
    g_Properties.SetOwner(nullptr);
    plat::HeadlessAlerts::Reset();
  }
  // Opens the editor (modeless, shown) over the tree.
  void Open(CScrStrucDlg& dialog, const CScrStrucTree& tree) {
    dialog.m_tree = tree;
    ASSERT_TRUE(dialog.Create(CScrStrucDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(test_support::pumpUntilShown(dialog.m_treeCtrl.PlatformView()));
  }
  // The middle of a cell's first row, in the control's coordinates.
  static plat::Point At(CScrStrucDlg& dialog, int col, int id) {
    const CScrStrucPos cell(col, dialog.m_workTree.Col(col).FindIdx(id));
    CRect r;
    EXPECT_TRUE(dialog.m_treeCtrl.GetCellRect(r, cell));
    return plat::Point{double(r.left + 20), double(r.top + CScrStrucCtrl::kRowHeight / 2)};
  }
  static void Click(CScrStrucDlg& dialog, int col, int id, uint32_t modifiers = 0) {
    plat::View* view = dialog.m_treeCtrl.PlatformView();
    const plat::Point p = At(dialog, col, id);
    ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, p, 1, modifiers));
    ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, p, 1, modifiers));
  }
  static std::vector<int> Selected(const CScrStrucDlg& dialog, int col) {
    std::vector<int> ids;
    for (const CScrStrucElem& e : dialog.m_workTree.Col(col).m_elems)
      if (e.IsSel()) ids.push_back(e.m_nID);
    return ids;
  }
  static bool Enabled(CScrStrucDlg& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

  IPropertiesOwner m_owner;
};

}  // namespace

TEST_F(ScrStrucDlgTest, OpeningArrangesTheTreeAndShowsItsCells) {
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  EXPECT_EQ(dialog.IsDlgButtonChecked(CScrStrucDlg::IDC_SHOW_VOICES), 1u);
  // Arranged: the voices packed from row 0, each parent between its children.
  std::vector<int> voiceRows;
  for (const CScrStrucElem& e : dialog.m_workTree.Col(3).m_elems) voiceRows.push_back(e.m_nRow);
  EXPECT_EQ(voiceRows, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(dialog.m_workTree.Col(0)[0].m_nRow, 1);
  // Nothing is selected: only Insert can act besides the fixed ones.
  EXPECT_TRUE(Enabled(dialog, CScrStrucDlg::IDC_INSERT));
  EXPECT_FALSE(Enabled(dialog, CScrStrucDlg::IDC_DELETE));
  EXPECT_FALSE(Enabled(dialog, CScrStrucDlg::IDC_JOIN));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-structure-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  // The tree's cells are drawn: the first document's box holds its light
  // green, the background around it white.
  CRect cell;
  ASSERT_TRUE(dialog.m_treeCtrl.GetCellRect(cell, CScrStrucPos(0, 0)));
  CRect ctl;
  dialog.m_treeCtrl.GetWindowRect(&ctl);
  dialog.ScreenToClient(&ctl);
  // Colours may come back a step off from the surface's rounding.
  auto near = [&](int x, int y, std::vector<int> rgb) {
    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(px[i + c]) - rgb[c]) > 2) return false;
    return true;
  };
  EXPECT_TRUE(near(ctl.left + cell.right - 4, ctl.top + cell.top + 3, {240, 255, 240}));
  EXPECT_TRUE(near(ctl.left + cell.right + 20, ctl.top + cell.top + 3, {255, 255, 255}));
  EXPECT_FALSE(near(ctl.left + cell.left, ctl.top + cell.top + 3, {240, 255, 240})) << "the cell's frame";
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, ClicksSelectAsTheModifiersSay) {
  const uint32_t shift = plat::kShiftKey, control = plat::kControlKey;
  const struct {
    const char* what;
    std::vector<int> before;  // staff cells selected before the click
    int clicked;
    uint32_t modifiers;
    std::vector<int> after;
  } cases[] = {
      {"a plain click selects the cell alone", {0}, 2, 0, {2}},
      {"a plain click on the only selected cell unselects it", {1}, 1, 0, {}},
      {"a plain click on one of several leaves only it", {0, 1, 2}, 1, 0, {1}},
      {"control-click on a selected cell unselects it", {0, 1}, 1, control, {0}},
      {"control-click adds a cell", {0}, 2, control, {0, 2}},
      {"shift-click selects the rows between", {0}, 2, shift, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingDlg dialog;
    Open(dialog, TwoScores());
    for (int id : c.before) dialog.m_workTree.Col(2)[dialog.m_workTree.Col(2).FindIdx(id)].SetSel(true);
    Click(dialog, 2, c.clicked, c.modifiers);
    EXPECT_EQ(Selected(dialog, 2), c.after);
    EXPECT_FALSE(dialog.m_click.IsPressed());
    dialog.DestroyWindow();
  }
}

TEST_F(ScrStrucDlgTest, DraggingVoicesKeepsEachStaffsVoicesFromOneStaff) {
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  plat::View* view = dialog.m_treeCtrl.PlatformView();
  const CScrStrucTree before(dialog.m_workTree);
  // "Piano 2" of the staff "Right" dragged onto "Left", whose voice comes
  // from "Left": refused, the tree as it was, the message once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const plat::Point from = At(dialog, 3, 1);
    ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, from, 1));
    ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kMove, At(dialog, 2, 1), 1));
    ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, At(dialog, 2, 1), 1));
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < before.Col(c).GetSize(); ++i) {
        EXPECT_EQ(dialog.m_workTree.Col(c)[i].m_nParent, before.Col(c)[i].m_nParent);
        EXPECT_EQ(dialog.m_workTree.Col(c)[i].m_nRow, before.Col(c)[i].m_nRow);
      }
  }
  EXPECT_EQ(dialog.m_nMessages, 1) << "checked the first time, so not shown again";
  EXPECT_FALSE(g_Properties->GetPropertyValue_bool(CScrStrucDlg::kPrefRefusedDragMessage));
  // The flute's voice onto the staff "Ossia", which has none: taken.
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, At(dialog, 3, 3), 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kMove, At(dialog, 2, 3), 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, At(dialog, 2, 3), 1));
  EXPECT_EQ(dialog.m_workTree.Col(3)[3].m_nParent, 3);
  EXPECT_EQ(dialog.m_nMessages, 1);
  // Within its column a drag moves the selection: "Left" below "Flute".
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, At(dialog, 2, 1), 1));
  const int fluteRow = dialog.m_workTree.Col(2)[2].m_nRow;
  const plat::Point to = At(dialog, 2, 2);
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kMove, to, 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, to, 1));
  EXPECT_EQ(dialog.m_workTree.Col(2)[1].m_nRow, fluteRow);
  EXPECT_EQ(Selected(dialog, 2), std::vector<int>{1}) << "a drag keeps the selection";
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, OKRefusesATreeThatBreaksTheRules) {
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  // A duplicated staff has no parent.
  dialog.m_workTree.Col(2)[0].SetSel(true);
  dialog.GrayOut();
  ASSERT_TRUE(Enabled(dialog, CScrStrucDlg::IDC_DUPLICATE));
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_DUPLICATE)->PlatformView()));
  const int copy = dialog.m_workTree.Col(2).GetSize() - 1;
  ASSERT_EQ(copy, 4);
  const int16_t copyId = dialog.m_workTree.Col(2)[copy].m_nID;
  EXPECT_EQ(dialog.m_workTree.Col(2)[copy].m_nParent, -1);
  dialog.OnOK();
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  CString expected;
  expected.LoadString(1152);
  const std::string said = shown[0].message + "\n" + shown[0].informative;
  EXPECT_NE(said.find(expected.GetString()), std::string::npos) << said;
  EXPECT_EQ(Selected(dialog, 2), std::vector<int>{copyId});
  EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog stays open";
  EXPECT_EQ(dialog.m_tree.Col(2).GetSize(), 4) << "the handed-in tree is untouched";
  // Deleted again, the tree is accepted and handed back.
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_DELETE)->PlatformView()));
  EXPECT_EQ(dialog.m_workTree.Col(2).GetSize(), 4);
  dialog.DestroyWindow();
  struct Run {
    CScrStrucDlg dialog;
    bool refuse;
    bool done = false;
    int alerts = 0;
  };
  auto tick = [](plat::EventLoopTimerRef, void* data) {
    auto* run = static_cast<Run*>(data);
    CScrStrucDlg& d = run->dialog;
    if (run->done || d.PlatformWindow() == nullptr || !d.PlatformWindow()->isVisible()) return;
    run->done = true;
    if (run->refuse) {
      d.m_workTree.Col(0)[1].SetSel(true);
      d.OnInsert();  // a new document with its score part, which has no staff yet
    } else {
      d.m_workTree.Col(1)[0].m_names.assign(1, CString("Keys"));
    }
    d.SendMessage(WM_COMMAND, IDOK, 0);
    run->alerts = static_cast<int>(plat::HeadlessAlerts::TakeShown().size());
    if (run->alerts > 0) d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "refused" : "accepted");
    Run run;
    run.refuse = refuse;
    run.dialog.m_tree = TwoScores();
    const int16_t docs = run.dialog.m_tree.Col(0).m_nNextID;
    plat::EventLoopTimerRef timer = plat::EventLoop::main()->installTimer(0.05, 0.05, tick, &run);
    EXPECT_EQ(run.dialog.DoModal(), refuse ? IDCANCEL : IDOK);
    plat::EventLoop::removeTimer(timer);
    EXPECT_EQ(run.alerts, refuse ? 1 : 0);
    // A refused tree is not handed back; an accepted one is.
    EXPECT_EQ(run.dialog.m_tree.Col(0).m_nNextID, docs);
    EXPECT_EQ(std::string(run.dialog.m_tree.Col(1)[0].m_names[0].GetString()), refuse ? "Piano" : "Keys");
  }
}

TEST_F(ScrStrucDlgTest, JoinPlaysScorePartsOneAfterTheOther) {
  RecordingDlg dialog;
  Open(dialog, ThreeParts());
  for (int p = 0; p < 3; ++p) dialog.m_workTree.Col(1)[p].SetSel(true);
  dialog.GrayOut();
  ASSERT_TRUE(Enabled(dialog, CScrStrucDlg::IDC_JOIN));
  ASSERT_TRUE(Enabled(dialog, CScrStrucDlg::IDC_MERGE));
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_JOIN)->PlatformView()));
  const CScrStrucTree& t = dialog.m_workTree;
  ASSERT_EQ(t.Col(1).GetSize(), 1);
  EXPECT_EQ(t.Col(1)[0].m_src, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(std::string(t.Col(1)[0].JoinedNames().GetString()), "P0 / P1 / P2");
  // The second part's staff went into the first's; the third's (the name
  // now counted once) beside it, both three segments long.
  ASSERT_EQ(t.Col(2).GetSize(), 2);
  EXPECT_EQ(t.Col(2)[0].m_src, (std::vector<int16_t>{0, 1, -1}));
  EXPECT_EQ(t.Col(2)[1].m_src, (std::vector<int16_t>{-1, -1, 2}));
  EXPECT_EQ(t.Col(3).GetSize(), 2);
  CScrStrucPos bad;
  CScrStrucTree check(t);
  EXPECT_EQ(check.VerifyTree(bad), 0);
  // Kept to look at: the joined part with its padded staves, one selected.
  dialog.m_workTree.Col(2)[1].SetSel(true);
  dialog.RedrawTree();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-structure-joined.png", px.data(), w, h,
                             size_t(w) * 4));
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, MergeGathersScorePartsInTheFirstDocument) {
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  dialog.m_workTree.Col(0)[0].SetSel(true);
  dialog.m_workTree.Col(0)[1].SetSel(true);
  dialog.GrayOut();
  EXPECT_FALSE(Enabled(dialog, CScrStrucDlg::IDC_JOIN)) << "joins are for score parts";
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_MERGE)->PlatformView()));
  const CScrStrucTree& t = dialog.m_workTree;
  ASSERT_EQ(t.Col(0).GetSize(), 1);
  ASSERT_EQ(t.Col(1).GetSize(), 2);
  for (const CScrStrucElem& part : t.Col(1).m_elems) EXPECT_EQ(part.m_nParent, t.Col(0)[0].m_nID);
  EXPECT_EQ(t.Col(2).GetSize(), 4);
  EXPECT_EQ(t.Col(3).GetSize(), 4);
  // Reset brings the handed-in tree back.
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_RESET)->PlatformView()));
  EXPECT_EQ(dialog.m_workTree.Col(0).GetSize(), 2);
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, ButtonsFollowTheSelection) {
  const struct {
    int col;
    std::vector<int> ids;
    bool insert, del, duplicate, merge, join;
  } cases[] = {
      {0, {}, true, false, false, false, false},     {1, {0}, true, true, true, false, false},
      {0, {0, 1}, false, true, false, true, false},  {3, {1}, false, true, false, false, false},
      {2, {0, 1}, false, true, false, false, false},
  };
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + " x" + std::to_string(c.ids.size()));
    dialog.m_workTree.UnselectAll(-1);
    for (int id : c.ids) dialog.m_workTree.Col(c.col)[dialog.m_workTree.Col(c.col).FindIdx(id)].SetSel(true);
    dialog.GrayOut();
    EXPECT_EQ(Enabled(dialog, CScrStrucDlg::IDC_INSERT), c.insert);
    EXPECT_EQ(Enabled(dialog, CScrStrucDlg::IDC_DELETE), c.del);
    EXPECT_EQ(Enabled(dialog, CScrStrucDlg::IDC_DUPLICATE), c.duplicate);
    EXPECT_EQ(Enabled(dialog, CScrStrucDlg::IDC_MERGE), c.merge);
    EXPECT_EQ(Enabled(dialog, CScrStrucDlg::IDC_JOIN), c.join);
    EXPECT_TRUE(Enabled(dialog, CScrStrucDlg::IDC_ARRANGE));
  }
  // Hiding the voices hides their column from the selection too.
  ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(CScrStrucDlg::IDC_SHOW_VOICES)->PlatformView()));
  EXPECT_EQ(dialog.m_workTree.m_nShownCols, 3);
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, InsertingAndRenamingCells) {
  RecordingDlg dialog;
  Open(dialog, TwoScores());
  // A new staff under the part of the last staff that has one; a new
  // document comes with a score part.
  dialog.OnRangeInsert(CScrStrucDlg::ID_INSERT_FIRST + 2);
  EXPECT_EQ(dialog.m_workTree.Col(2).GetSize(), 5);
  EXPECT_EQ(dialog.m_workTree.Col(2)[4].m_nParent, 1);
  EXPECT_EQ(Selected(dialog, 2), std::vector<int>{4});
  dialog.OnRangeInsert(CScrStrucDlg::ID_INSERT_FIRST);
  EXPECT_EQ(dialog.m_workTree.Col(0).GetSize(), 3);
  ASSERT_NE(dialog.m_workTree.GetElemFromID(1, 2), nullptr);
  EXPECT_EQ(dialog.m_workTree.GetElemFromID(1, 2)->m_nParent, 2);
  // Information: an original cell, then a renamed one.
  dialog.m_workTree.UnselectAll(-1);
  const int part = dialog.m_workTree.Col(1).FindIdx(0);
  dialog.m_workTree.Col(1)[part].SetSel(true);
  dialog.m_strTyped = "Keys";
  dialog.OnItemInfo();
  CString original, placed;
  original.LoadString(1163);
  placed.Format(1161, "Piano");
  EXPECT_EQ(std::string(dialog.m_strInfo.GetString()),
            std::string(original.GetString()) + std::string(placed.GetString()));
  EXPECT_EQ(std::string(dialog.m_workTree.Col(1)[part].JoinedNames().GetString()), "Keys");
  dialog.DestroyWindow();
}

TEST_F(ScrStrucDlgTest, PagesScrollStraightToTheEndAndTheTop) {
  CScrStrucTree t;
  const int doc = Add(t, 0, -1, 0, "Big");
  for (int p = 0; p < 12; ++p) {
    const int part = Add(t, 1, doc, p, "Part");
    for (int s = 0; s < 2; ++s) {
      const int staff = Add(t, 2, part, p, "Staff");
      Add(t, 3, staff, 0, "v1", kBlue);
      Add(t, 3, staff, 0, "v2", kGreen);
    }
  }
  RecordingDlg dialog;
  Open(dialog, t);
  const int page = dialog.m_treeCtrl.m_viewRect.Height();
  const int content = 48 * CScrStrucCtrl::kRowHeight;
  ASSERT_GT(content, page);
  dialog.OnVScroll(SB_PAGEDOWN, 0, &dialog.m_scrollBar);
  EXPECT_EQ(dialog.m_treeCtrl.m_viewRect.top, content - page + 1);
  dialog.OnVScroll(SB_LINEUP, 0, &dialog.m_scrollBar);
  EXPECT_EQ(dialog.m_treeCtrl.m_viewRect.top, content - page + 1 - CScrStrucCtrl::kRowHeight);
  dialog.OnVScroll(SB_PAGEUP, 0, &dialog.m_scrollBar);
  EXPECT_EQ(dialog.m_treeCtrl.m_viewRect.top, 0);
  dialog.OnVScroll(SB_LINEUP, 0, &dialog.m_scrollBar);
  EXPECT_EQ(dialog.m_treeCtrl.m_viewRect.top, 0);
  // A cell scrolled out of the view lies above the control's top.
  dialog.OnVScroll(SB_BOTTOM, 0, &dialog.m_scrollBar);
  CRect first;
  ASSERT_TRUE(dialog.m_treeCtrl.GetCellRect(first, CScrStrucPos(3, 0)));
  EXPECT_LT(first.bottom, 0);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
