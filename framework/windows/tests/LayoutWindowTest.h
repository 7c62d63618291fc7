// A test fixture: window "1" of a dialog layout text, with a window object of
// the test's own class attached to it. The wrapper objects its controls got
// from GetDlgItem are freed with it. Skips without a display.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "framework/windows/CWnd.h"
#include "platform/windows/Application.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/Window.h"

template <typename Wnd>
class LayoutWindowTest : public ::testing::Test {
 protected:
  explicit LayoutWindowTest(const char* layout) : m_layout(layout) {}

  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    nib = plat::DialogNib::fromText(m_layout);
    ASSERT_TRUE(nib);
    window = nib->createWindow("1");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dlg.Attach(HandleOf(window->handle())));
  }

  void TearDown() override {
    if (!window) return;
    for (auto& c : std::map<int, CWnd*>(dlg.m_children)) {
      c.second->Detach();
      delete c.second;
    }
    dlg.m_children.clear();
    dlg.Detach();
    window->dispose();
  }

  const char* m_layout;
  std::unique_ptr<plat::DialogNib> nib;
  plat::Window* window = nullptr;
  Wnd dlg;
};
