// IControlChange: a score object that MIDI controller events render (a
// controller chunk, a pedal mark, a long-pedal step); one object may carry
// several controllers, addressed by index. The MIDI side reads and edits
// the controllers through it.
//
// It also keeps the MIDI controller events that currently render it. The
// MIDI model lies above the score model, so the events are held through the
// interface they implement for this link (IMidiControlTwin); the event's
// SetCorrespondingScoreControl and the two members here keep both sides in
// step.
#pragma once

#include <vector>

class CMidiSystem;
class CScoreOperator;
class IControlChange;

// A MIDI controller event as the score model sees it.
class IMidiControlTwin {
 public:
  virtual ~IMidiControlTwin() = default;
  // Links the event to the score object and its controller index (null and
  // -1 unlink); the event calls back Add/RemoveCorrespondingMidiControl.
  virtual void SetCorrespondingScoreControl(IControlChange* twin, int index) = 0;
  // The score object's controller changed: the event takes it again.
  virtual void RefreshFromScore() = 0;
};

class IControlChange {
 public:
  IControlChange() = default;
  // Unlinks every event, first one first.
  virtual ~IControlChange();
  IControlChange(const IControlChange&) = delete;
  IControlChange& operator=(const IControlChange&) = delete;

  virtual int GetEventCount() = 0;
  virtual int GetControllerVoice(int index) = 0;
  virtual int GetControllerNumber(int index) = 0;
  virtual int GetValue(int index) = 0;
  // Undoable value change of controller index.
  virtual void OpSetValue(CScoreOperator* op, int index, int value) = 0;
  // The score time of controller index inside its measure.
  virtual unsigned long GetMidiTimePos(int index) = 0;
  // Undoable move of controller index to a bar and time of the MIDI model.
  virtual void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) = 0;

  // When the event is not listed yet: appends it and links it with index.
  void AddCorrespondingMidiControl(IMidiControlTwin* event, int index);
  // When the event is listed: takes it out and unlinks it.
  void RemoveCorrespondingMidiControl(IMidiControlTwin* event);
  const std::vector<IMidiControlTwin*>& GetCorrespondingMidiControls() const { return m_Controls; }

 protected:
  std::vector<IMidiControlTwin*> m_Controls;
};
