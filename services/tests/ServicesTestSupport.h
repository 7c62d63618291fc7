// Shared set-up of the services tests: an application folder of the tests'
// own with a string table of test entries (made once for the whole test
// program, before any text is looked up), and an application object whose
// profile lives in a temporary settings folder.
#pragma once

#include <string>

#include "platform/tests/ScopedSettingsFolder.h"
#include "framework/windows/CWinApp.h"

// The application folder made for the tests (holding Resources/Strings).
const std::string& TestApplicationFolder();

// An application object with a registry key and a name, so that its profile
// functions work; its settings go to a temporary folder for the life of the
// object.
class TestProfileApp : public CWinApp {
 public:
  TestProfileApp();
  ~TestProfileApp() override;

  // The file of the application's preferences domain.
  std::string DomainFile() const;

  ScopedSettingsFolder m_settings;
};
