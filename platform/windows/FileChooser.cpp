#include "platform/windows/FileChooser.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {
namespace {

class Headless : public FileChooser {
 public:
  bool Choose(const FileChoiceRequest& request, std::string& path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last = request;
    ++m_count;
    if (m_script.empty()) return false;
    path = m_script.front();
    m_script.pop_front();
    return !path.empty();
  }
  std::mutex m_mutex;
  std::deque<std::string> m_script;
  FileChoiceRequest m_last;
  int m_count = 0;
};

Headless& TheHeadless() {
  static Headless chooser;
  return chooser;
}

std::atomic<FileChooser*> g_chooser{nullptr};

}  // namespace

void SetFileChooser(FileChooser* chooser) { g_chooser.store(chooser); }

bool ChooseFile(const FileChoiceRequest& request, std::string& path) {
  FileChooser* chooser = g_chooser.load();
  return (chooser ? chooser : &TheHeadless())->Choose(request, path);
}

void HeadlessFileChooser::QueueAnswer(const std::string& path) {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  TheHeadless().m_script.push_back(path);
}

void HeadlessFileChooser::Reset() {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  TheHeadless().m_script.clear();
  TheHeadless().m_last = FileChoiceRequest{};
  TheHeadless().m_count = 0;
}

FileChoiceRequest HeadlessFileChooser::LastRequest() {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  return TheHeadless().m_last;
}

int HeadlessFileChooser::RequestCount() {
  std::lock_guard<std::mutex> lock(TheHeadless().m_mutex);
  return TheHeadless().m_count;
}

}  // namespace plat
