// Test helpers for the score window: a score's native bytes (to compare a
// score before an edit and after its undo), the score view of a document
// (its first view that is not the page-image pane), and a running
// application with the bundled sample score open in a painted window, with
// the steps the command tests take on it (the window's undo, its commands'
// menu states, a command chosen from the menu bar).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "editing/CScoreContext.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "operations/CUndoManager.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"

inline std::vector<char> ScoreBytes(CScore* score) {
  CQVFSaver saver{CString("")};
  score->Save(saver, false);
  char* data = nullptr;
  const int n = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (n > 0 ? n : 0));
  delete[] data;
  return bytes;
}

inline COrkenna4View* ScoreViewOf(COrkenna4Doc* doc) {
  POSITION pos = doc->GetFirstViewPosition();
  while (pos != nullptr) {
    auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
    if (v != nullptr && !v->IsImagePane()) return v;
  }
  return nullptr;
}

// The bundled sample score the window tests open.
inline const std::string& SampleScorePath() {
  static const std::string path = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  return path;
}

// What a command's update handler tells its menu item.
struct CommandState : CCmdUI {
  explicit CommandState(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on != 0; }
  void SetCheck(int check) override { checked = check != 0; }
  void SetRadio(BOOL on) override { checked = on != 0; }
  void SetText(LPCSTR) override {}
  bool enabled = true, checked = false;
};

// The running application with the sample score open in insert mode, its
// score view painted once and scrolled to the top; the palette's flags are
// given back after the test.
class SampleScoreWindow : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_savedFlags = thePal.GetFlags();
    thePal.UncheckAll(true);
    thePal.Flags(~0u, PAL_INSERT_MODE);
    OpenPainted(SampleScorePath(), doc, view);
    if (HasFatalFailure()) return;
    view->SetScrollPosition(CPoint(0, 0));
    ctx = view->GetContext();
    score = doc->GetScore();
    grid = ctx->GetPart()->GetSystemManager();
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override {
    thePal.UncheckAll(true);
    thePal.Flags(~0u, m_savedFlags);
    RunningApplication::TearDown();
  }
  // The score window active: its menu bar is the application's.
  void Activate() { view->GetParentFrame()->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0); }
  // The steps on the document's undo stack.
  int Steps() { return doc->GetUndoManager()->GetUndoStackLength(); }
  // The window's undo, as the Edit menu's item.
  void Undo() { view->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0); }
  // The state the view gives the command's menu item.
  CommandState Update(UINT id) {
    CommandState state(id);
    view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state;
  }
  // Chooses the command's item of the menu bar, as the user does.
  void ChooseFromMenuBar(UINT id) {
    plat::Menu* root = plat::Menu::rootMenu();
    ASSERT_NE(root, nullptr);
    plat::Menu* menu = nullptr;
    uint16_t index = 0;
    ASSERT_TRUE(root->findCommand(id, &menu, &index)) << "the menu bar holds command " << id;
    view->SetFocus();
    ASSERT_TRUE(menu->chooseItem(index));
  }
  // Runs the messages posted so far (the accelerator commands are posted).
  void Settle() {
    bool done = false;
    view->PostMessage(WM_COMMAND, 0, 0);
    test_support::pumpUntil([&] {
      const bool was = done;
      done = true;
      return was;
    });
  }
  // The sample score closed and opened anew, painted.
  void ReopenSample() {
    doc->OnCloseDocument();
    OpenPainted(SampleScorePath(), doc, view);
    if (HasFatalFailure()) return;
    ctx = view->GetContext();
    score = doc->GetScore();
    grid = ctx->GetPart()->GetSystemManager();
  }
  // Opens a score file and waits for its view's first paint.
  void OpenPainted(const std::string& path, COrkenna4Doc*& d, COrkenna4View*& v) {
    d = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(d, nullptr);
    v = ScoreViewOf(d);
    ASSERT_NE(v, nullptr);
    COrkenna4View* const shown = v;
    ASSERT_TRUE(test_support::pumpUntil(
        [&] { return shown->GetPaintedCount() > 0 && shown->GetContext() != nullptr; }));
  }

  COrkenna4Doc* doc = nullptr;
  COrkenna4View* view = nullptr;
  CScoreContext* ctx = nullptr;
  CScore* score = nullptr;
  CSystemManager* grid = nullptr;
  uint32_t m_savedFlags = 0;
};

// The running application with the sample score open in its window of two
// panes (the page images over the score), the score pane painted once.
class SplitSampleWindow : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(SampleScorePath().c_str()));
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    auto* first = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
    ASSERT_NE(first, nullptr);
    frame = dynamic_cast<CEMFFrame*>(first->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CEMFSplitter& s = frame->GetSplitter();
    ASSERT_EQ(s.GetCount(), 2);
    image = dynamic_cast<COrkenna4View*>(s.GetPane(0));
    score = dynamic_cast<COrkenna4View*>(s.GetPane(1));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(score, nullptr);
    COrkenna4View* const shown = score;
    ASSERT_TRUE(test_support::pumpUntil([&] { return shown->GetPaintedCount() > 0; }));
  }

  COrkenna4Doc* doc = nullptr;
  CEMFFrame* frame = nullptr;
  COrkenna4View* image = nullptr;
  COrkenna4View* score = nullptr;
};
