// The score window's Insert Staff command in the running application, on
// the bundled sample score (one part of two staves), chosen from the menu
// bar as a user would: the staves and instruments dialog opens in the
// master view, and what it does is undone byte for byte.
#include <gtest/gtest.h>

#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "operations/CUndoManager.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "score-dialogs/CEMFSystemDlg.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;

class SystemDialogCommands : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Activate();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
  }
  int NormalStaves() {
    int n = 0;
    for (int i = 0; i < grid->GetNumOfStaffs(); ++i) n += grid->GetStaffRef(i)->IsOssia() ? 0 : 1;
    return n;
  }
};

}  // namespace

// Insert Staff from the menu bar opens the staves and instruments dialog in
// the master view (after its tip, switched off here); Insert Below adds a
// hidden staff under the first at once, and OK shows it in the whole part:
// two steps, which undo takes back byte for byte.
TEST_F(SystemDialogCommands, InsertStaffAddsAStaffThroughTheStavesDialog) {
  ASSERT_EQ(NormalStaves(), 2);
  EXPECT_TRUE(Update(COrkenna4View::ID_STAFF_INSERT).enabled);
  g_Properties->SetPropertyValue_bool(539, true);
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  int view = -1;
  bool tipShown = false;
  Ticker user({[&] {
                 auto* tip = RunningDialog<CCheckedMessageBox>();
                 if (tip == nullptr) return false;
                 tipShown = true;
                 tip->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, 1);
                 tip->SendMessage(kWmCommand, IDOK, 0);
                 return true;
               },
               [&] {
                 auto* dialog = RunningDialog<CEMFSystemDlg>();
                 if (dialog == nullptr || RunningDialog<CCheckedMessageBox>() != nullptr) return false;
                 view = dialog->GetViewLevel();
                 dialog->m_list.SetCurSel(0);
                 dialog->OnSelChangeScope();
                 dialog->SendMessage(kWmCommand, CEMFSystemDlg::IDC_INSERT_BELOW, 0);
                 dialog->SendMessage(kWmCommand, IDOK, 0);
                 return true;
               }});
  ChooseFromMenuBar(COrkenna4View::ID_STAFF_INSERT);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  EXPECT_TRUE(tipShown);
  EXPECT_FALSE(g_Properties->GetPropertyValue_bool(539)) << "the tip is switched off";
  EXPECT_EQ(view, 8) << "the master view";
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 2; }));
  ASSERT_EQ(NormalStaves(), 3);
  for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
    EXPECT_TRUE(grid->GetSystemRef(bar)->GetMeasureRef(1)->IsShown()) << "bar " << bar;
  Undo();
  Undo();
  EXPECT_EQ(NormalStaves(), 2);
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
}
