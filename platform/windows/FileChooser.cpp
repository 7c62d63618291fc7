/*
 * Sends each file-choice request to the installed chooser or, when none is installed, to a
 * headless one that replies from a queue of scripted answers. Answers are used first in, first
 * out, one per request, and an empty queue makes the request fail like a cancelled dialog. The
 * request's callbacks run on the scripted answer and can rename its file before the paths reach
 * the caller. One mutex guards the queue, the last request and the count, while the installed
 * chooser is an atomic pointer.
 */
#include "platform/windows/FileChooser.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {
namespace {

struct Answer {
  std::vector<std::string> paths;
  int filterIndex = -1;
};

// The scripted dialog's course: the answer's name is what the user typed,
// its filter the type chosen.
class HeadlessSession : public FileDialogSession {
 public:
  HeadlessSession(std::string& path, int filter) : m_path(path), m_filter(filter) {}
  std::string saveName() const override { return m_path.substr(folderEnd()); }
  void setSaveName(const std::string& name) override { m_path = m_path.substr(0, folderEnd()) + name; }
  int chosenFilter() const override { return m_filter; }

 private:
  // Index just past the last slash: 5 for "/tmp/a.txt", and 0 for a bare name, which is then all
  // file name.
  size_t folderEnd() const {
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
  }
  // Refers to the answer's own string, so a new save name changes the path returned; the string
  // must outlive the session.
  std::string& m_path;
  int m_filter;
};

class FileChooserHeadless : public FileChooser {
 public:
  bool Choose(const FileChoiceRequest& request, std::string& path) override {
    std::vector<std::string> paths;
    int filter = -1;
    if (!ChooseFiles(request, paths, filter)) return false;
    // Success guarantees at least one path, but correctName can still leave a bare name empty,
    // hence the check below.
    path = paths.front();
    return !path.empty();
  }
  bool ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex) override {
    Answer answer;
    {
      // Released before the callbacks run, so a callback can queue answers or make another request
      // without deadlock.
      std::lock_guard<std::mutex> lock(m_mutex);
      // Recorded before the queue is checked, so unanswered requests count too.
      m_last = request;
      ++m_count;
      if (m_script.empty()) return false;
      answer = m_script.front();
      m_script.pop_front();
    }
    std::string none;
    HeadlessSession session(answer.paths.empty() ? none : answer.paths.front(), answer.filterIndex);
    if (request.onEvent) {
      request.onEvent(kFileDialogCustomize, session);
      request.onEvent(kFileDialogStart, session);
      if (!answer.paths.empty() && !answer.paths.front().empty()) request.onEvent(kFileDialogEvent, session);
      request.onEvent(kFileDialogTerminate, session);
    }
    // Tested after the callbacks, since one may have filled in or cleared the name.
    if (answer.paths.empty() || answer.paths.front().empty()) return false;
    if (!request.open && request.correctName) {
      std::string& p = answer.paths.front();
      size_t slash = p.rfind('/');
      std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
      // Only the first path is corrected, and its folder is kept.
      p = folder + request.correctName(p.substr(folder.size()), answer.filterIndex);
    }
    paths = answer.paths;
    filterIndex = answer.filterIndex;
    return true;
  }
  std::mutex m_mutex;
  std::deque<Answer> m_script;
  FileChoiceRequest m_last;
  int m_count = 0;
};

FileChooserHeadless& TheFileChooserHeadless() {
  static FileChooserHeadless chooser;
  return chooser;
}

std::atomic<FileChooser*> g_fileChooser{nullptr};

}  // namespace

// The pointer is not owned; null brings back the headless chooser.
void SetFileChooser(FileChooser* chooser) { g_fileChooser.store(chooser); }

// Fallback for choosers that implement only Choose: one path, with the request's preselected
// filter reported back.
bool FileChooser::ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex) {
  std::string path;
  if (!Choose(request, path)) return false;
  paths = {path};
  filterIndex = request.selectedFilter;
  return true;
}

bool ChooseFile(const FileChoiceRequest& request, std::string& path) {
  FileChooser* chooser = g_fileChooser.load();
  return (chooser ? chooser : &TheFileChooserHeadless())->Choose(request, path);
}

bool ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths, int& filterIndex) {
  FileChooser* chooser = g_fileChooser.load();
  return (chooser ? chooser : &TheFileChooserHeadless())->ChooseFiles(request, paths, filterIndex);
}

void HeadlessFileChooser::QueueAnswer(const std::string& path) {
  std::lock_guard<std::mutex> lock(TheFileChooserHeadless().m_mutex);
  TheFileChooserHeadless().m_script.push_back(Answer{{path}, -1});
}

void HeadlessFileChooser::QueueAnswers(const std::vector<std::string>& paths, int filterIndex) {
  std::lock_guard<std::mutex> lock(TheFileChooserHeadless().m_mutex);
  TheFileChooserHeadless().m_script.push_back(Answer{paths, filterIndex});
}

void HeadlessFileChooser::Reset() {
  std::lock_guard<std::mutex> lock(TheFileChooserHeadless().m_mutex);
  TheFileChooserHeadless().m_script.clear();
  TheFileChooserHeadless().m_last = FileChoiceRequest{};
  TheFileChooserHeadless().m_count = 0;
}

FileChoiceRequest HeadlessFileChooser::LastRequest() {
  std::lock_guard<std::mutex> lock(TheFileChooserHeadless().m_mutex);
  return TheFileChooserHeadless().m_last;
}

int HeadlessFileChooser::RequestCount() {
  std::lock_guard<std::mutex> lock(TheFileChooserHeadless().m_mutex);
  return TheFileChooserHeadless().m_count;
}

}  // namespace plat
