#include "platform/windows/FolderChooser.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {
namespace {

class Headless : public FolderChooser {
 public:
  bool Choose(const FolderChoiceRequest&, std::string& folder) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_script.empty()) return false;
    folder = m_script.front();
    m_script.pop_front();
    return !folder.empty();
  }
  std::mutex m_mutex;
  std::deque<std::string> m_script;
};

Headless& TheHeadless() {
  static Headless chooser;
  return chooser;
}

std::atomic<FolderChooser*> g_chooser{nullptr};

}  // namespace

void SetFolderChooser(FolderChooser* chooser) { g_chooser.store(chooser); }

bool ChooseFolder(const FolderChoiceRequest& request, std::string& folder) {
  FolderChooser* chooser = g_chooser.load();
  return (chooser ? chooser : &TheHeadless())->Choose(request, folder);
}

void HeadlessFolderChooser::QueueAnswer(const std::string& folder) {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  TheHeadless().m_script.push_back(folder);
}

void HeadlessFolderChooser::Reset() {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  TheHeadless().m_script.clear();
}

}  // namespace plat
