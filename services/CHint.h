// Update hints: the objects a document hands its views with UpdateAllViews to
// say what changed. CHint carries the kind; the MIDI model and playback derive
// their own hints from it. CSynchronizeHint asks the other MIDI views of a
// document to show the same place as the sending view.
#pragma once

#include "framework/foundation/CObject.h"

// The kinds of hint in use (the hint value passed to UpdateAllViews).
enum HINT_TYPE : int {
  HINT_PLAY_HIGHLIGHT = 1,
  HINT_PLAY_TIME = 2,
  HINT_MIDI_TRACK_REMOVED = 4,
  HINT_MIDI_TRACK_REMOVED_FLAGGED = 5,
  HINT_MIDI_TRACK_INSERTED = 6,
  HINT_MIDI_PART_REMOVED = 7,
  HINT_MIDI_PART_REMOVED_FLAGGED = 8,
  HINT_MIDI_PART_INSERTED = 9,
  HINT_SYNCHRONIZE = 11,
};

class CHint : public CObject {
 public:
  explicit CHint(HINT_TYPE kind) : m_kind(kind) {}
  ~CHint() override;

  HINT_TYPE m_kind;
};

class CSynchronizeHint : public CHint {
 public:
  // object: what the sending view shows (a part index); position: the time
  // at the sending view's left edge.
  CSynchronizeHint(int object, long position)
      : CHint(HINT_SYNCHRONIZE), m_position(position), m_object(object) {}

  long m_position;
  int m_object;
};
