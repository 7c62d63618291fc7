/*
 * Settles what a playback hint refers to while the hint is built: the highlight looks up its event
 * and score note once, and the time hint keeps its own copy of the part times.
 */
#include "playback/state/CPlayHints.h"

#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiDurationEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"

CPlayHighlight::CPlayHighlight(const CMidiLocation& location, bool on)
    : CHint(HINT_PLAY_HIGHLIGHT), m_Location(location), m_pEvent(location.GetEvent()), m_pScoreNote(nullptr), m_bOn(on) {
  // An end event is replaced by the event it closes, so the on and off hints name the same one; if
  // it closes none, it stays.
  if (m_pEvent != nullptr && m_pEvent->GetStatus() == 0x80) {
    if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(m_pEvent))
      if (end->GetMainDurationEvent() != nullptr) m_pEvent = end->GetMainDurationEvent();
  }
  if (m_pEvent != nullptr)
    if (auto* note = dynamic_cast<CMidiNote*>(m_pEvent->GetMainEvent())) m_pScoreNote = note->GetCorrespondingScoreNote();
}

CPlayTimeHint::CPlayTimeHint(CMidi* midi, const std::vector<long>& partTimes, long playTime, bool playing, bool shuttle,
                             bool forward)
    : CHint(HINT_PLAY_TIME),
      m_pMidi(midi),
      m_PartTimes(partTimes),
      m_nPlayTime(playTime),
      m_bPlaying(playing),
      m_bShuttle(shuttle),
      m_bForward(forward) {}

long CPlayTimeHint::GetScoreTime(const CMidiPart* part) const {
  if (part == nullptr) return -1;
  const int index = part->GetIndex();
  // With two parts, indexes 0 and 1 pass and 2 gives -1.
  if (index < 0 || index >= static_cast<int>(m_PartTimes.size())) return -1;
  return m_PartTimes[static_cast<size_t>(index)];
}
