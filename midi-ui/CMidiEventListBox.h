// CMidiEventListBox: the rows of one track's events in the event list. So
// far it holds what the event dialog shares with it: applying edited
// parameters to an event as one user operation, and the kind bits of its
// filter.
#pragma once

#include <vector>

#include "framework/windows/CListBox.h"

class CMidiParam;
class CMidiTrackEvent;

class CMidiEventListBox : public CListBox {
 public:
  // Kind bits of the filter, by the event's status.
  enum : unsigned {
    kKindNoteOn = 0x001,
    kKindNoteOff = 0x002,
    kKindController = 0x004,
    kKindMeta = 0x008,
    kKindSysEx = 0x010,
    kKindProgram = 0x020,
    kKindKeyPressure = 0x040,
    kKindChannelPressure = 0x080,
    kKindPitchBend = 0x100,
    kKindOther = 0x200
  };

  // The kind bit of an event's status.
  static unsigned KindBit(int status);
  static bool IsEventOfKind(const CMidiTrackEvent* event, unsigned mask);

  // Takes every editor's value into its parameter and writes each changed
  // parameter into the event on the model's operator, each its own
  // undoable change inside the caller's operation; then the model's
  // instruments are assigned again. Whether anything changed. False without
  // a model or document, and for a note of a model with a score: the
  // score's bars would have to be converted again, which is not done here,
  // so nothing is applied.
  static bool HandleUserOperation(CMidiTrackEvent* event, std::vector<CMidiParam*>& params,
                                  std::vector<CWnd*>& editors);
};
