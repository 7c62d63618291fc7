/*
 * Changes the list first and tells the event second, so the event's call back into these members
 * finds the work done and returns.
 */
#include "score-model/elements/IControlChange.h"

#include <algorithm>

// Each removal shortens the list, which ends the loop.
IControlChange::~IControlChange() {
  while (!m_Controls.empty()) RemoveCorrespondingMidiControl(m_Controls.front());
}

void IControlChange::AddCorrespondingMidiControl(IMidiControlTwin* event, int index) {
  if (event == nullptr || std::find(m_Controls.begin(), m_Controls.end(), event) != m_Controls.end()) return;
  m_Controls.push_back(event);
  event->SetCorrespondingScoreControl(this, index);
}

void IControlChange::RemoveCorrespondingMidiControl(IMidiControlTwin* event) {
  auto it = std::find(m_Controls.begin(), m_Controls.end(), event);
  if (it == m_Controls.end()) return;
  // Erasing after the callback would recurse.
  m_Controls.erase(it);
  event->SetCorrespondingScoreControl(nullptr, -1);
}
