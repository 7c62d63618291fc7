#pragma once

#include "framework/windows/CWinApp.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

// The application's settings as the application reads them at start-up, for
// a program without a window (the converter, the score printer, the headless
// recogniser): its profile under the application's registry key and title,
// with the defaults of what is not stored. The defaults of new symbols, the
// dynamics' velocities and the printing colours come from them.
class CStandaloneSettings {
 public:
  CStandaloneSettings() : m_App(Title()) {
    m_App.SetRegistryKey(kIdRegistryKey);
    g_Properties.SetOwner(&m_Properties);
    BuildApplicationProperties(&m_Properties);
    BuildApplicationHiddenProperties(&m_Properties, CString());
  }
  ~CStandaloneSettings() { g_Properties.SetOwner(nullptr); }
  CStandaloneSettings(const CStandaloneSettings&) = delete;
  CStandaloneSettings& operator=(const CStandaloneSettings&) = delete;

 private:
  // String-table identifiers of the application's registry key and title.
  static const UINT kIdRegistryKey = 75;
  static const UINT kIdProgramTitle = 128;
  static CString Title() {
    CString title;
    title.LoadString(kIdProgramTitle);
    return title;
  }
  CWinApp m_App;
  IPropertiesOwner m_Properties;
};
