/*
 * Turns the system's dotted version text into one comparable number and caches it. Zero doubles as
 * the not-yet-computed mark, so a version that comes out as 0 is looked up again on the next call.
 */
#include "framework/foundation/CMacEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/SystemInfo.h"

WORD CMacEnvironment::sm_systemVersion = 0;

WORD CMacEnvironment::SystemVersionFromText(LPCSTR lpszVersion) {
  if (!lpszVersion || !*lpszVersion) return 0;
  int parts[3] = {0, 0, 0};
  const int limits[3] = {99, 9, 9};
  const char* p = lpszVersion;
  for (int i = 0; i < 3 && p; ++i) {
    int value = std::atoi(p);
    parts[i] = value < 0 ? 0 : value > limits[i] ? limits[i] : value;
    const char* dot = std::strchr(p, '.');
    // Without another dot the loop ends and the remaining parts stay 0, so "12" gives 1200.
    p = dot ? dot + 1 : nullptr;
  }
  return static_cast<WORD>(parts[0] * 100 + parts[1] * 10 + parts[2]);
}

WORD CMacEnvironment::GetSystemVersion() {
  if (sm_systemVersion != 0) return sm_systemVersion;
  std::string version = plat::SystemProductVersion();
  sm_systemVersion = SystemVersionFromText(version.c_str());
  return sm_systemVersion;
}
