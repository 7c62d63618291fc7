// The update hints of playback. CPlayHighlight says that a played event
// starts (on) or stops sounding, so that views show the notes being played;
// CPlayTimeHint carries the play position: each part's score time, the play
// time, whether playback runs and in which direction.
#pragma once

#include <vector>

#include "playback/iterators/CMidiLocation.h"
#include "services/CHint.h"

class CMidi;
class CMidiPart;
class CMidiTrackEvent;
class CNoteBaseChunk;

class CPlayHighlight : public CHint {
 public:
  CPlayHighlight(const CMidiLocation& location, bool on);

  CMidiLocation m_Location;
  // The event shown: the location's, or the note an end event closes.
  CMidiTrackEvent* m_pEvent;
  // The score note of the shown event's main event when that is a note.
  CNoteBaseChunk* m_pScoreNote;
  bool m_bOn;
};

class CPlayTimeHint : public CHint {
 public:
  CPlayTimeHint(CMidi* midi, const std::vector<long>& partTimes, long playTime, bool playing, bool shuttle = false,
                bool forward = true);

  // The score time of the part; -1 for no part or a part outside the times.
  long GetScoreTime(const CMidiPart* part) const;

  CMidi* m_pMidi;
  std::vector<long> m_PartTimes;
  long m_nPlayTime;
  bool m_bPlaying;
  bool m_bShuttle;
  bool m_bForward;
};
