// The drum-set dialog under the private X server: drum names dragged onto
// staff positions with the mouse (replacing, moving, refused drags, right
// clicks), OK giving the map back, the line counts a caller may pass, the
// two-line staff picture (kept as drum-set-dialog.png), and Default, Save
// Template and Load Template through their own dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/CDialog.h"
#include "framework/windows/tests/DialogSteps.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CDrumSetDlg.h"
#include "ui/CTemplateDlgs.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression runs SetApplicationFolder while this file's statics are initialized, ahead
// of the test bodies below. The bool is there only to give that call a place to run.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using Ticker = test_support::DialogSteps;

// Walks the list of dialogs and gives the first one of the asked type, or of a type derived from
// it, that has a live window. A dialog object can be on the list without a window, so the handle
// is checked too. The step conditions also read a null result as "that dialog has closed".
template <class Dialog>
Dialog* RunningDialog() {
  for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
    if (auto* dlg = dynamic_cast<Dialog*>(d); dlg != nullptr && dlg->GetSafeHwnd() != nullptr) return dlg;
  return nullptr;
}

// Null when the dialog has no such control, so callers hand the result straight to the synthetic
// input or read its state.
plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

// Copied into a std::string so that it can be compared with literals and kept after the dialog is
// gone.
std::string Text(CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.GetString();
}

// The middle of a drum name's field and of a staff position's field.
CPoint DrumAt(CDrumStatic& grid, int key) { return grid.DrumField(key)->m_rect.CenterPoint(); }
// The point goes unchanged into synthesizeMouse together with the grid's own view. It is worked
// out before the drag starts, so a drag that changes the row does not shift its own end point.
CPoint PositionAt(CDrumStatic& grid, int position) { return grid.PositionField(position)->m_rect.CenterPoint(); }

// A press at from, a move to to and a release there, with the left button.
void Drag(CDrumStatic& grid, CPoint from, CPoint to) {
  // An ASSERT here returns from this helper only, not from the test: after a failed press the move
  // and the release are skipped and the calling step goes on.
  plat::View* view = grid.PlatformView();
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, plat::Point{double(from.x), double(from.y)}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kMove, plat::Point{double(to.x), double(to.y)}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, plat::Point{double(to.x), double(to.y)}, 1));
}

// The same press and release as a drag, but with button 2 and no move between them.
void RightClick(CDrumStatic& grid, CPoint at) {
  plat::View* view = grid.PlatformView();
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, plat::Point{double(at.x), double(at.y)}, 2));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, plat::Point{double(at.x), double(at.y)}, 2));
}

// The drum-set dialog, open and drawn.
bool DrumDialogShown() {
  // Serves as the condition of a first step, so it may run before the dialog exists. The null
  // check therefore comes first, and the capture must be wider than one pixel before input is sent
  // to the grid.
  CDrumSetDlg* d = RunningDialog<CDrumSetDlg>();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  return d != nullptr && d->m_grid.PlatformView()->isVisible() && d->m_grid.PlatformView()->capture(&px, &w, &h) &&
         w > 1;
}

// Widened to int so that a failed comparison prints key numbers instead of characters. It is also
// a copy, so a row recorded after one drag is not changed by the next.
std::vector<int> Row(const unsigned char* row) { return std::vector<int>(row, row + CDrumSet::kPositions); }

// Each test gets a new fixture object, so m_settings is built before SetUp and destroyed after the
// test. The template test relies on starting without a templates file.
class DrumSetDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and the body of the test is then not run, so nothing below
    // needs its own check for a display.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    // The user folder, as the application makes it at start.
    std::filesystem::create_directories(m_settings.Home() + "/Library/Orkenna");
  }
  ScopedSettingsFolder m_settings;
};

}  // namespace

// DoModal does not return until the dialog closes, so the mouse work is handed over beforehand as
// a step that runs inside the modal loop. The step records what it sees in locals captured by
// reference, and the comparisons follow after DoModal.
TEST_F(DrumSetDlgTest, DraggedDrumNamesLinkToPositionsAndOKGivesTheMapBack) {
  const CDrumSet defaults;
  // The default five-line row has the acoustic snare (38) at position 6 and
  // the open hi-hat (46) at 8.
  ASSERT_EQ(defaults.m_map[4][6], 38);
  // These two checks guard the numbers used below: with another default row the expected rows
  // would be wrong for reasons that have nothing to do with dragging.
  ASSERT_EQ(defaults.m_map[4][8], 46);
  CDrumSetDlg dialog;
  // m_resultMap works both ways: the dialog starts from it, and OK writes the edited map back into
  // it.
  dialog.m_resultMap = defaults;
  dialog.m_nLines = 5;
  // Five snapshots of the row: after the move, after the replacement, after both refused drags,
  // and after each right click.
  std::vector<std::vector<int>> rows;
  std::string nameAtStart, nameAfterEdit;
  Ticker steps({{DrumDialogShown, [&] {
    CDrumSetDlg* d = RunningDialog<CDrumSetDlg>();
    CDrumStatic& grid = d->m_grid;
    // Read before the first drag, because any edit that leaves the map unlike every template
    // changes the name.
    nameAtStart = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
    // Moving a linked drum: the snare from 6 to 12.
    Drag(grid, DrumAt(grid, 38), PositionAt(grid, 12));
    rows.push_back(Row(grid.m_row));
    nameAfterEdit = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
    // Onto a position that holds another drum: 46 replaced by 81 (left
    // column, linked at 24 before), dragged from the position's side.
    Drag(grid, PositionAt(grid, 8), DrumAt(grid, 81));
    rows.push_back(Row(grid.m_row));
    // Refused drags: position onto position, drum onto drum.
    Drag(grid, PositionAt(grid, 3), PositionAt(grid, 4));
    // One snapshot serves both refused drags, since a link made by either of them would show in
    // it.
    Drag(grid, DrumAt(grid, 40), DrumAt(grid, 41));
    rows.push_back(Row(grid.m_row));
    // A right click on a drum name does nothing; on a position it clears it.
    RightClick(grid, DrumAt(grid, 49));
    rows.push_back(Row(grid.m_row));
    RightClick(grid, PositionAt(grid, 0));
    rows.push_back(Row(grid.m_row));
    // This must come last in the step: it ends DoModal, and without it the modal loop would have
    // nothing to close it.
    EXPECT_TRUE(plat::clickControl(Control(*d, IDOK)));
  }}});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Catches a step whose condition never held. The recorded values would then be empty and the
  // comparisons below would mean nothing.
  ASSERT_TRUE(steps.Done());
  // Must stop the test on failure, since rows[0] to rows[4] are indexed below.
  ASSERT_EQ(rows.size(), 5u);

  // The expected row is carried forward from snapshot to snapshot, so every later comparison also
  // proves that the earlier edits are still in place.
  std::vector<int> expected = Row(defaults.m_map[4]);
  // A moved drum leaves its old position: 38 goes from 6 to 12 and 6 becomes 0, which stands for
  // no drum.
  expected[6] = 0;
  expected[12] = 38;
  EXPECT_EQ(rows[0], expected) << "the snare moved";
  EXPECT_EQ(nameAtStart, "Default") << "a missing templates file gives the default template";
  EXPECT_EQ(nameAfterEdit, "") << "an edited map is no template";
  // Makes sure 81 really was linked elsewhere, so that the next comparison tests a move and not
  // just a first link.
  ASSERT_EQ(expected[24], 81);
  // Position 8 held 46 and now holds 81, while 24 is cleared. A drum is thus linked to one
  // position of the row at a time, and the replaced drum 46 drops out.
  expected[8] = 81;
  expected[24] = 0;
  EXPECT_EQ(rows[1], expected) << "the hi-hat replaced, the triangle moved";
  EXPECT_EQ(rows[2], expected) << "refused drags link nothing";
  EXPECT_EQ(rows[3], expected) << "a right click on a drum name";
  expected[0] = 0;
  EXPECT_EQ(rows[4], expected) << "a right click on a position";
  EXPECT_EQ(Row(dialog.m_resultMap.m_map[4]), expected) << "OK gives the row back";
  // Rows are indexed by line count less one, so the five-line edits belong in row 4 and rows 0 to
  // 3 must come back as they were given.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Row(dialog.m_resultMap.m_map[r]), Row(defaults.m_map[r])) << r;
}

TEST_F(DrumSetDlgTest, LineCountsTheirTabsAndTheTwoLineStaff) {
  // The count given is brought into the range 1 to 5: 0 opens as 1 and 7 opens as 5, while 2 and 4
  // are kept.
  const struct {
    int given, opened;
  } counts[] = {{0, 1}, {7, 5}, {2, 2}, {4, 4}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.given);
    CDrumSetDlg dialog;
    dialog.m_nLines = c.given;
    // Create opens the dialog without a modal loop, so its members can be read right here without
    // any steps.
    ASSERT_TRUE(dialog.Create(CDrumSetDlg::IDD));
    EXPECT_EQ(dialog.m_nLines, c.opened);
    EXPECT_EQ(dialog.m_grid.m_nLines, c.opened);
    // Tabs count from 0 and lines from 1: the dialog given 7 opens with 5 lines and tab 4
    // selected.
    EXPECT_EQ(dialog.m_tabs.GetCurSel(), c.opened - 1);
    dialog.DestroyWindow();
  }

  // Two lines: the three-line picture without its middle line, and five
  // wide positions (10 to 14).
  CDrumSetDlg dialog;
  // Opened with five lines so that choosing two further down is a real change, which has to reach
  // the grid.
  dialog.m_nLines = 5;
  // Row 1 is the two-line row. It is edited before Create so that the later comparison is made
  // with the map the caller gave.
  dialog.m_resultMap.m_map[1][9] = 0;
  ASSERT_TRUE(dialog.Create(CDrumSetDlg::IDD));
  dialog.ShowWindow(SW_SHOW);
  plat::View* view = dialog.m_grid.PlatformView();
  ASSERT_TRUE(test_support::pumpUntilShown(view));
  ASSERT_TRUE(plat::chooseControlValue(Control(dialog, CDrumSetDlg::IDC_NUM_LINES), 2));
  ASSERT_EQ(dialog.m_nLines, 2);
  // Wide positions start at x = 168 and the others at 208, so position 12 is expected at 168 and
  // position 9 at 208.
  for (int r = 0; r < CDrumSet::kPositions; ++r)
    EXPECT_EQ(dialog.m_grid.PositionField(r)->m_rect.left, r >= 10 && r <= 14 ? 168 : 208) << r;
  EXPECT_EQ(Row(dialog.m_grid.m_row), Row(dialog.m_resultMap.m_map[1])) << "the two-line row shows";

  dialog.m_grid.Invalidate(TRUE);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Events are pumped until the capture has at least 400 by 390 pixels, which also keeps every
  // point sampled below inside the buffer.
  ASSERT_TRUE(test_support::pumpUntil([&] { return view->capture(&px, &w, &h) && w >= 400 && h >= 390; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/drum-set-dialog.png", px.data(), w, h, size_t(w) * 4));
  // The staff's lines are 6-pixel black bars across x = 168 .. 292.
  auto black = [&](int x, int y) {
    // Pixels are four bytes each in rows without padding. With w = 400 the point (175, 170) starts
    // at byte (170 * 400 + 175) * 4 = 272700.
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    // The same limit holds for the three colour bytes, so their order does not matter, and the
    // fourth byte is ignored.
    return p[0] < 60 && p[1] < 60 && p[2] < 60;
  };
  // x = 175 lies inside the bars but left of 208, where the ordinary positions begin. A three-line
  // staff would have bars near y = 170, 200 and 230, so 200 must be empty here, and so must 140,
  // one spacing above the top line.
  EXPECT_TRUE(black(175, 170));
  EXPECT_TRUE(black(175, 230));
  EXPECT_FALSE(black(175, 200)) << "no middle line";
  EXPECT_FALSE(black(175, 140));
  // The whole dialog as the user sees it.
  std::vector<uint8_t> all;
  int aw = 0, ah = 0;
  // Taken from the window's content view, so the controls around the grid are in the picture as
  // well.
  ASSERT_TRUE(dialog.PlatformWindow()->contentView()->capture(&all, &aw, &ah));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/drum-set-dialog-window.png", all.data(), aw, ah,
                             size_t(aw) * 4));
  dialog.DestroyWindow();
}

// Five steps lead through three dialogs. The click that opens or finally closes a nested dialog
// ends its step, and the next step waits until that dialog has appeared or gone, so no step
// touches a window that is not there yet.
TEST_F(DrumSetDlgTest, TemplatesAreSavedLoadedAndNamed) {
  CDrumSetDlg dialog;
  dialog.m_nLines = 5;
  // Zero means no drum, so this clears all five rows. The map then matches no template, and the
  // name shown at the start is empty.
  std::memset(dialog.m_resultMap.m_map, 0, sizeof dialog.m_resultMap.m_map);
  std::string nameAtStart, nameAfterSave, nameAfterDefault, nameAfterLoad;
  bool blankRefused = false;
  std::vector<int> rowAfterLoad, rowAfterDefault;
  std::vector<std::string> listed, offeredToOverwrite;
  Ticker steps({
      {DrumDialogShown,
       [&] {
         CDrumSetDlg* d = RunningDialog<CDrumSetDlg>();
         nameAtStart = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
         // The map saved below holds this single link, key 42 at position 12, which is easy to
         // tell from the default map.
         Drag(d->m_grid, DrumAt(d->m_grid, 42), PositionAt(d->m_grid, 12));
         EXPECT_TRUE(plat::clickControl(Control(*d, CDrumSetDlg::IDC_SAVE_TEMPLATE)));
       }},
      {[] { return RunningDialog<CDrumSetSaveTemplateDlg>() != nullptr; },
       [&] {
         CDrumSetSaveTemplateDlg* namer = RunningDialog<CDrumSetSaveTemplateDlg>();
         for (int i = 0; i < namer->m_combo.GetCount(); ++i) {
           CString text;
           namer->m_combo.GetLBText(i, text);
           offeredToOverwrite.push_back(text.GetString());
         }
         namer->SetDlgItemText(CSaveTemplateDlg::IDC_NAME, "   ");
         EXPECT_TRUE(plat::clickControl(Control(*namer, IDOK)));
         // Read in the same step, directly after the click: a refused name must leave this dialog
         // running so that a second name can be entered.
         blankRefused = RunningDialog<CDrumSetSaveTemplateDlg>() != nullptr;
         // The spaces at both ends are dropped and those inside are kept, which gives "Hi hat
         // only".
         namer->SetDlgItemText(CSaveTemplateDlg::IDC_NAME, "  Hi hat only ");
         EXPECT_TRUE(plat::clickControl(Control(*namer, IDOK)));

       }},
      {[] { return RunningDialog<CDrumSetSaveTemplateDlg>() == nullptr; },
       [&] {
         CDrumSetDlg* d = RunningDialog<CDrumSetDlg>();
         nameAfterSave = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
         // Puts the default map in place of the saved one, so that the load further down has a
         // visible change to make.
         EXPECT_TRUE(plat::clickControl(Control(*d, CDrumSetDlg::IDC_DEFAULT)));
         nameAfterDefault = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
         rowAfterDefault = Row(d->m_grid.m_row);
         EXPECT_TRUE(plat::clickControl(Control(*d, CDrumSetDlg::IDC_LOAD_TEMPLATE)));
       }},
      {[] { return RunningDialog<CDrumSetLoadTemplateDlg>() != nullptr; },
       [&] {
         CDrumSetLoadTemplateDlg* chooser = RunningDialog<CDrumSetLoadTemplateDlg>();
         for (int i = 0; i < chooser->m_combo.GetCount(); ++i) {
           CString text;
           chooser->m_combo.GetLBText(i, text);
           listed.push_back(text.GetString());
         }
         // The list is in name order, with "Default" at 0 and the template just saved at 1.
         chooser->m_combo.SetCurSel(1);
         EXPECT_TRUE(plat::clickControl(Control(*chooser, IDOK)));
       }},
      {[] { return RunningDialog<CDrumSetLoadTemplateDlg>() == nullptr; },
       [&] {
         CDrumSetDlg* d = RunningDialog<CDrumSetDlg>();
         nameAfterLoad = Text(*d, CDrumSetDlg::IDC_TEMPLATE_NAME);
         rowAfterLoad = Row(d->m_grid.m_row);
         // Cancelled with a loaded map on show, to prove that m_resultMap stays as it was given.
         EXPECT_TRUE(plat::clickControl(Control(*d, IDCANCEL)));
       }},
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_TRUE(steps.Done());

  EXPECT_EQ(nameAtStart, "") << "an empty map is no template";
  EXPECT_EQ(offeredToOverwrite, std::vector<std::string>{"Default"}) << "no templates file yet: the default one";
  EXPECT_TRUE(blankRefused) << "a name of spaces keeps the namer open";
  EXPECT_EQ(nameAfterSave, "Hi hat only");
  EXPECT_EQ(nameAfterDefault, "Default");
  EXPECT_EQ(rowAfterDefault, Row(CDrumSet().m_map[4]));
  EXPECT_EQ(listed, (std::vector<std::string>{"Default", "Hi hat only"}));
  EXPECT_EQ(nameAfterLoad, "Hi hat only");
  std::vector<int> hiHat(CDrumSet::kPositions, 0);
  hiHat[12] = 42;
  EXPECT_EQ(rowAfterLoad, hiHat);

  // A new object reads the file from disk. The saved template must be there although the dialog
  // was cancelled, because Save Template writes at once and does not wait for OK.
  CDrumSetTemplates stored;
  ASSERT_EQ(stored.Load(), CDrumSetTemplates::kRead);
  // Counted before the subscript below, which would itself add an empty entry for a name that is
  // not there.
  ASSERT_EQ(stored.m_map.count("Hi hat only"), 1u);
  // The map is keyed by the name as shown, while the template keeps the stored form with
  // underscores.
  EXPECT_EQ(stored.m_map["Hi hat only"].m_strName, "Hi_hat_only");
  EXPECT_EQ(Row(dialog.m_resultMap.m_map[4]), std::vector<int>(CDrumSet::kPositions, 0)) << "Cancel gives nothing back";
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
