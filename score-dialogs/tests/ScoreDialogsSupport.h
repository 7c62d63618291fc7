// What the score dialogs' tests share: the bundled sample score loaded into a
// document with its undo history and operator, a second part of one staff
// and one bar appended, every page laid out, an editing controller over a
// view that counts its redraws, and the application's settings with their
// defaults. Also a script that answers modal boxes from the main loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "file-formats/native/CQVFLoader.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/windows/CDialog.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"
#include "operations/CUndoManager.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

// Runs steps on the main loop while a modal loop holds it: each tick runs
// the next step that finds what it waits for.
class ModalScript {
 public:
  explicit ModalScript(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &ModalScript::Tick, this);
  }
  ~ModalScript() { plat::EventLoop::removeTimer(m_timer); }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<ModalScript*>(data);
    if (!self->Done() && self->m_steps[self->m_next]()) ++self->m_next;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer;
};

// The open dialog of that class with a window, or null.
template <class Dialog>
Dialog* RunningDialog() {
  for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
    if (auto* dlg = dynamic_cast<Dialog*>(d); dlg != nullptr && dlg->GetSafeHwnd() != nullptr) return dlg;
  return nullptr;
}

class CountingView : public IScoreEditorView {
 public:
  CountingView() : canvas(900, 1200) {}
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return &canvas.dc(); }
  CETextStyleMgr* GetEditorTextStyles() override { return styles; }
  CDC* GetDrawingContext() override { return &canvas.dc(); }
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override { ++invalidated; }
  void UpdateAllViews() override { ++updates; }
  DrawingCanvas canvas;
  int invalidated = 0, updates = 0;
  CETextStyleMgr* styles = nullptr;
};

class ScoreDialogTest : public ::testing::Test {
 protected:
  ScoreDialogTest() : op(&doc, &undo, &doc.m_Generator) {
    doc.m_pScore = &score;
    undo.SetDocument(&doc);
  }
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    BuildApplicationProperties(&settings);
    g_Properties.SetOwner(&settings);
    CLaidOutFactory::Install();
    const std::string path = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
    CQVFLoader loader(CString(path.c_str()), nullptr);
    ASSERT_NE(loader.LoadFromDisk(), 0);
    ASSERT_TRUE(score.CreateScore(&doc, loader));
    auto* second = new CPart(doc.m_Generator.GetNewID());
    second->CreatePart(&score);
    score.AddPart(second);
    score.RearrangePages(nullptr);
    view.styles = &score.GetTextStyles();
    ctx = new CScoreContext(&score, &op, &view);
    ctx->SetZoom(100);
    ASSERT_TRUE(ctx->Validate());
  }
  void TearDown() override {
    delete ctx;
    ctx = nullptr;
    g_Properties.SetOwner(nullptr);
  }

  // The line of the page (score indices) current.
  void GoTo(int page, int line) {
    ctx->SetCurrentPosition(page, line, 0);
    ASSERT_TRUE(ctx->Validate());
  }
  int Pages() const { return score.GetNumOfPages(); }
  int LinesOn(int page) const { return static_cast<CQVFPage*>(score.GetPage(page))->GetNumOfSystems(); }
  int Steps() { return undo.GetUndoStackLength(); }

  static bool Enabled(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->PlatformView()->isEnabled();
  }
  // A click on the dialog's button as the user makes it.
  static void Click(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(plat::clickControl(item->PlatformView())) << id;
  }
  // The dialog's picture, kept in the build folder.
  static void KeepPicture(CWnd& dialog, const std::string& name) {
    dialog.ShowWindow(SW_SHOW);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    plat::Window* window = dialog.PlatformWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, px.data(), w, h, size_t(w) * 4));
  }

  IPropertiesOwner settings;
  EditTestDocument doc;
  CUndoManager undo;
  CScoreOperator op;
  CScore score;
  CountingView view;
  CScoreContext* ctx = nullptr;
};
