/*
 * Routes each alert to the installed presenter, or to a built-in headless one while none is
 * installed. The headless presenter records the request and answers from a queue, or with the
 * default button once the queue is empty. HeadlessAlerts works on that same single instance and
 * takes the same mutex as Run, so a test may queue answers from another thread.
 */
#include "platform/windows/Alert.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {
namespace {

class HeadlessPresenter : public AlertPresenter {
 public:
  int Run(const AlertRequest& request) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back(request);
    if (m_script.empty()) return kAlertDefaultButton;
    int answer = m_script.front();
    m_script.pop_front();
    return answer;
  }

  std::mutex m_mutex;
  std::deque<int> m_script;
  std::vector<AlertRequest> m_shown;
};

HeadlessPresenter& AlertHeadless() {
  static HeadlessPresenter presenter;
  return presenter;
}

std::atomic<AlertPresenter*> g_presenter{nullptr};

}  // namespace

void SetAlertPresenter(AlertPresenter* presenter) { g_presenter.store(presenter); }

AlertPresenter* GetAlertPresenter() {
  AlertPresenter* presenter = g_presenter.load();
  return presenter ? presenter : &AlertHeadless();
}

int RunStandardAlert(const AlertRequest& request) { return GetAlertPresenter()->Run(request); }

void HeadlessAlerts::QueueAnswer(int button) {
  std::lock_guard<std::mutex> lock(AlertHeadless().m_mutex);
  AlertHeadless().m_script.push_back(button);
}

std::vector<AlertRequest> HeadlessAlerts::TakeShown() {
  std::lock_guard<std::mutex> lock(AlertHeadless().m_mutex);
  std::vector<AlertRequest> shown;
  // The swap hands over the record and empties it under one lock, so no alert is lost or reported
  // twice.
  shown.swap(AlertHeadless().m_shown);
  return shown;
}

void HeadlessAlerts::Reset() {
  std::lock_guard<std::mutex> lock(AlertHeadless().m_mutex);
  AlertHeadless().m_script.clear();
  AlertHeadless().m_shown.clear();
}

}  // namespace plat
