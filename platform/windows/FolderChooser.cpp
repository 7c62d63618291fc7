/*
 * Sends each folder request to the installed chooser, held in an atomic pointer, or to a scripted
 * one when the pointer is null. The script is a queue under a mutex: tests add answers at its end
 * and each dialog takes one from its front.
 */
#include "platform/windows/FolderChooser.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {
namespace {

class FolderChooserHeadless : public FolderChooser {
 public:
  bool Choose(const FolderChoiceRequest&, std::string& folder) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_script.empty()) return false;
    folder = m_script.front();
    m_script.pop_front();
    // An empty answer is used up like the others and reads as a cancel, with folder set to empty;
    // an exhausted script leaves folder untouched.
    return !folder.empty();
  }
  std::mutex m_mutex;
  std::deque<std::string> m_script;
};

FolderChooserHeadless& TheFolderChooserHeadless() {
  static FolderChooserHeadless chooser;
  return chooser;
}

std::atomic<FolderChooser*> g_folderChooser{nullptr};

}  // namespace

void SetFolderChooser(FolderChooser* chooser) { g_folderChooser.store(chooser); }

bool ChooseFolder(const FolderChoiceRequest& request, std::string& folder) {
  FolderChooser* chooser = g_folderChooser.load();
  return (chooser ? chooser : &TheFolderChooserHeadless())->Choose(request, folder);
}

void HeadlessFolderChooser::QueueAnswer(const std::string& folder) {
  std::lock_guard<std::mutex> lock(TheFolderChooserHeadless().m_mutex);
  TheFolderChooserHeadless().m_script.push_back(folder);
}

void HeadlessFolderChooser::Reset() {
  std::lock_guard<std::mutex> lock(TheFolderChooserHeadless().m_mutex);
  TheFolderChooserHeadless().m_script.clear();
}

}  // namespace plat
