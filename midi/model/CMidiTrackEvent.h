// CMidiTrackEvent: the base of every event held in a MIDI measure. It carries
// the status (the event type: 0x80 ... 0xE0 for channel messages, 0xF0 and
// 0xF7 system exclusive, 0xFF meta), the played and the display time in ticks
// relative to the start of its measure's bar, the measure that holds it and
// the note group that generated it (automatic events only).
//
// Played times drive playback and MIDI files; display times drive the
// score-like views. Because times are bar-relative, moving a bar moves its
// events without touching them.
//
// An event enters a measure with InsertSelfToMeasure or
// CMidiMeasure::InsertEvent and leaves it with RemoveSelfFromMeasure or
// RemoveSelf; both sides keep the event's measure and the measure's list in
// step. The destructor does not take the event out of its measure; it tells
// every view rectangle that the event is gone.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "framework/foundation/CString.h"
#include "midi/model/CMidiEventStorage.h"
#include "score-base/midi-link/CMidiObject.h"

class CMidi;
class CMidiEvent;
class CMidiFileHelper;
class CMidiMeasure;
class CMidiNoteGroup;
class CMidiParam;
class CMidiPart;
class CMidiTrack;
class CScoreOperator;
class IMidiEventRect;

// Which time of an event: the played or the display time.
typedef int MidiTimeType;
const MidiTimeType MIDI_TIME_PLAYED = 0;
const MidiTimeType MIDI_TIME_DISPLAY = 1;

// An event type: the status without its channel (0x80 note end, 0x90 note,
// 0xB0 controller, 0xC0 program change, 0xFF meta ...).
typedef int MidiEventType;

class CMidiTrackEvent : public CMidiObject {
 public:
  explicit CMidiTrackEvent(unsigned int id);
  ~CMidiTrackEvent() override;
  // Copies the base marks, the status, both times, the automatic group and
  // the measure: the copy names the same measure without being in its list
  // (the note player copies a note to sound it). The view rectangles stay
  // with the event they were drawn for: a transient copy that goes away
  // must not tell the views that the original is gone.
  CMidiTrackEvent& operator=(const CMidiTrackEvent& other);

  // Every event takes its memory through the event storage: in the blocks
  // of a run while one is open on the thread (a file's read), else from the
  // allocator; deleting it gives the memory back to where it came from.
  // Both are inline wherever an event is made or deleted, even in a
  // function as long as a file's read: a lane's step is then a few
  // instructions with the event's size known, not a call.
  [[gnu::always_inline]] static void* operator new(std::size_t size) { return CMidiEventStorage::Allocate(size); }
  [[gnu::always_inline]] static void operator delete(void* memory, std::size_t size) noexcept {
    CMidiEventStorage::Release(memory, size);
  }

  // A new event with the same content, in no measure; null when the event
  // cannot be copied.
  virtual CMidiTrackEvent* Clone() const { return nullptr; }
  virtual int GetEventSubType() const { return 0; }
  virtual bool IsDurationEvent() const { return false; }
  // The event that owns this one (a note for its end event).
  virtual CMidiTrackEvent* GetMainEvent() { return this; }
  // The event as a channel event (a note, controller, program change,
  // pressure or pitch bend); null for meta, system exclusive and end
  // events. The containers ask it for every event they count, where a
  // cast through the class hierarchy would cost a search of the type
  // information each time.
  virtual const CMidiEvent* GetChannelEvent() const { return nullptr; }
  // Both setters hold the time to the 32 bits an event keeps. They are
  // defined here so that a call that names this class's setter (for an end
  // event, or a read event of a known class) is a held store in its caller,
  // not a call.
  virtual bool SetTime(long time) {
    m_nTime = HeldTime(time);
    return true;
  }
  virtual bool SetDisplayTime(long time) {
    m_nDisplayTime = HeldTime(time);
    return true;
  }
  // False when the event already names measure; otherwise records it and has
  // the measure insert the event.
  virtual bool InsertSelfToMeasure(CMidiMeasure* measure);
  // False when the event is not in measure; otherwise leaves it and, when
  // deleteSelf, deletes itself.
  virtual bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf);
  virtual int GetNumMessages() const { return 1; }
  virtual int GetStatus(int index) const;
  // The packed short message `index` for the output devices: bits 0-7 the
  // status, 8-15 and 16-23 the data bytes, 24-31 the output device.
  virtual unsigned long GetShortMessage(int index) = 0;
  virtual CString GetEventDescription() const { return CString(); }
  // Always visible in played time; in display time only when no note group
  // generated it.
  virtual bool IsEventVisible(MidiTimeType type) const;
  // The event-list columns: 0 name, 1 voice or channel, 2 time, 3 duration,
  // 4 pitch or key, 5 to 9 the values.
  virtual int GetParamCount() const { return 6; }
  // A new parameter for editing a column, owned by the caller; null when
  // the column cannot be edited. Base: the time (column 2) of an event in
  // a measure.
  virtual CMidiParam* GetParam(int index);
  // Applies an edited parameter as one undoable change (the operator's own
  // operation); false when the parameter does not fit or nothing applied.
  // Base: the time column moves the event.
  virtual bool SetParam(CScoreOperator* op, CMidiParam* param);
  virtual CString GetParamName(int index) const;
  virtual CString GetParamString(int index, MidiTimeType type) const;
  // Fixes the instruments of the event after it moved; events without an
  // instrument have nothing to fix.
  virtual void RepairInstrumentsAfterMove(CScoreOperator*) {}
  // Inserts a copy at a bar-relative time of measure as an undoable step
  // and answers it; null for an event that cannot be copied.
  virtual CMidiTrackEvent* OpInsertCopy(CScoreOperator*, CMidiMeasure*, long) { return nullptr; }
  // Appends the event's bytes (after the delta time the file writer wrote)
  // to a MIDI file buffer; false when the buffer cannot grow or the event
  // has no file form.
  virtual bool Write(CMidiFileHelper*, MidiTimeType) { return false; }
  // Deletes the event from its measure as an undoable step (the caller
  // keeps an operation open), then lets the track re-place its end of
  // track; false when it was not removed.
  virtual bool OpRemove(CScoreOperator* op);
  // Moves the event within its track to an absolute played time as an
  // undoable step (nothing at the time it has), then lets the track
  // re-place its end of track.
  virtual void OpChangeTime(CScoreOperator* op, long absTime);

  // The name of an event type (the status without its channel); empty for
  // any other value.
  static CString GetEventName(int status);

  int GetStatus() const { return m_nStatus; }
  long GetTime(MidiTimeType type) const { return type == MIDI_TIME_DISPLAY ? m_nDisplayTime : m_nTime; }
  // Calls the virtual setters, so that subclasses move their end events.
  bool SetTimes(long time, long displayTime) {
    SetTime(time);
    SetDisplayTime(displayTime);
    return true;
  }
  // The measure's bar start + the played time (callers ask it of events in
  // a measure of a bar; otherwise it is the played time alone).
  long GetAbsTime() const;
  // The bar start + the display time; 0 without a measure.
  long GetAbsDisplayTime() const;
  long GetAbsTime(MidiTimeType type) const;

  CMidiMeasure* GetMeasure() const { return m_pMeasure; }
  // Only the measure's own bookkeeping sets this.
  void SetMeasure(CMidiMeasure* measure) { m_pMeasure = measure; }
  CMidiTrack* GetTrack() const;
  CMidiPart* GetPart() const;
  // The root reached through measure, track and part; null when a link is
  // missing.
  CMidi* GetMidi() const;
  CMidiNoteGroup* GetAutomaticGroup() const { return m_pRare == nullptr ? nullptr : m_pRare->m_pAutomaticGroup; }
  void SetAutomaticGroup(CMidiNoteGroup* group);

  // The rectangle each MIDI view drew for the event (the views own them).
  void SetViewRect(void* view, IMidiEventRect* rect);
  IMidiEventRect* GetViewRect(void* view) const;
  void RemoveViewRect(void* view, IMidiEventRect* rect);
  // Tells every rectangle that its event is gone and forgets them all.
  void ClearViewRects();

  // Leaves the measure and deletes the event; answers RemoveSelfFromMeasure.
  bool RemoveSelf();
  // Tells the measure that lists the event of a change a whole model's
  // going must see (CMidiMeasure::NoteEventChanged).
  void NoteChanged();
  // Lays out the score part's pages again after an edit; nothing when a link
  // is missing.
  void RearrangeScorePages();
  // The score measure of the event's measure puts its voices in order
  // again; nothing without a measure.
  void ReorderScoreVoices(CScoreOperator* op);

 protected:
  // A status byte (0x80 to 0xFF).
  void SetStatus(int status) { m_nStatus = static_cast<unsigned char>(status); }
  // Writes one byte after asking the buffer for room.
  static bool WriteByte(CMidiFileHelper* buffer, unsigned long byte);
  // A variable-length quantity (the buffer makes its own room).
  static bool WriteVariableLength(CMidiFileHelper* buffer, long value);
  void ScoreLinkMade() override { NoteChanged(); }

 private:
  CMidiTrackEvent(const CMidiTrackEvent&) = delete;

  // A time held to the 32 bits an event keeps.
  static std::int32_t HeldTime(long time) {
    return static_cast<std::int32_t>(time < INT32_MIN ? INT32_MIN : time > INT32_MAX ? INT32_MAX : time);
  }

  // One byte, which takes the room left after the base's flags: every
  // event is 8 bytes smaller, and the most common ones (pitch bends,
  // notes) then fit the allocator's next smaller size.
  unsigned char m_nStatus;
  // The played and display times in ticks (from the bar's start once in a
  // measure), in 32 bits: a file's times stay below 2^31 ticks, and the
  // setters hold a time to that range. Every event is then 8 bytes smaller.
  std::int32_t m_nTime;
  std::int32_t m_nDisplayTime;
  CMidiMeasure* m_pMeasure;
  // What few events carry, made when first needed: the automatic group that
  // the event is shown through and the rectangle each MIDI view drew for it
  // (the views own the rectangles). Most events of a long file are never
  // grouped nor drawn, and both then take one word in each.
  struct CRareParts {
    CMidiNoteGroup* m_pAutomaticGroup = nullptr;
    std::map<void*, IMidiEventRect*> m_ViewRects;
  };
  CRareParts* RareParts();
  // Lets the rare parts go once they hold nothing.
  void DropEmptyRareParts();
  CRareParts* m_pRare = nullptr;  // owned
  // The measure whose event list holds the event, and its neighbours there:
  // kept by that measure and its list (CMidiEventChain), so that it finds,
  // moves and removes the event without searching its list, and lists it
  // without a list cell of its own.
  friend class CMidiMeasure;
  friend class CMidiEventChain;
  CMidiMeasure* m_pListedIn = nullptr;
  CMidiTrackEvent* m_pPrevListed = nullptr;
  CMidiTrackEvent* m_pNextListed = nullptr;
};
