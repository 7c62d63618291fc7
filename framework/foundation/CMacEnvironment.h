// Facts about the system the application runs on.
#pragma once

#include "framework/foundation/WinTypes.h"

class CMacEnvironment {
 public:
  // The system's release as major * 100 + minor * 10 + patch (major at most
  // 99, minor and patch at most 9), computed once and then kept. Debian 12
  // gives 1200.
  static WORD GetSystemVersion();

  // The number of a dotted version text by the same rule ("10.10.2" gives
  // 1092); 0 for an empty text.
  static WORD SystemVersionFromText(LPCSTR lpszVersion);

  static WORD sm_systemVersion;  // 0 until first computed
};
