// Test fixture: the application started as the program starts it (its
// preferences in a fresh settings folder, templates, main frame), on the
// test's private X server, and closed down after the test. Alerts go to the
// headless presenter, which records them. The settings start with the task
// window at start-up turned off (preference 67), so that no modal window
// waits before a test's first step; a fixture that wants it sets
// m_bTaskWindowAtStart before SetUp.
#pragma once

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CMacPreferences.h"
#include "framework/windows/CWnd.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"

class RunningApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    if (!m_bTaskWindowAtStart) {
      // The application's preferences domain, section and entry of
      // preference 67 (entries are named by their identifier in hex).
      CMacPreferences prefs("orkenna", "Orkenna", "Settings");
      ASSERT_TRUE(prefs.SetInt("Settings", "43", 0));
    }
    app = new COrkenna4App;
    ASSERT_TRUE(app->InitInstance());
    plat::HeadlessAlerts::TakeShown();  // start-up's own notes, if any
  }
  void TearDown() override {
    if (app == nullptr) return;
    app->CloseAllDocuments(FALSE);
    if (CWnd* main = app->m_pMainWnd) main->DestroyWindow();
    AfxGetModuleState()->m_pMainWnd = nullptr;
    delete app;
    app = nullptr;
    plat::HeadlessAlerts::Reset();
  }
  int Documents() { return app->EnumerateDocuments(kScoreTemplateMask | kMidiOverviewTemplateMask); }

  ScopedSettingsFolder m_Settings;
  bool m_bTaskWindowAtStart = false;
  COrkenna4App* app = nullptr;
};
