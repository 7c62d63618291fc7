// Test fixture: the application started as the program starts it (its
// preferences in a fresh settings folder, templates, main frame), on the
// test's private X server, and closed down after the test. Alerts go to the
// headless presenter, which records them.
#pragma once

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CWnd.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"

class RunningApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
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
  COrkenna4App* app = nullptr;
};
