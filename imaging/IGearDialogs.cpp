#include "imaging/IGearDialogs.h"

#include <atomic>

#include "imaging/TIFFHANDLE.h"

namespace {

std::atomic<IGearDialogs*> s_dialogs{nullptr};

// The image library's threshold question, answered by the installed dialogs.
int AskInstalledDialogs(int proposed) {
  IGearDialogs* dialogs = s_dialogs.load();
  return dialogs ? dialogs->AskThreshold(proposed) : proposed;
}

}  // namespace

void SetGearDialogs(IGearDialogs* dialogs) {
  s_dialogs.store(dialogs);
  SetAskThresholdProc(dialogs ? AskInstalledDialogs : nullptr);
}

IGearDialogs* GetGearDialogs() { return s_dialogs.load(); }
