// CMidiNote: a note kept as one event with a duration (type 0x90) whose end
// event stands for the note-off. It has a pitch, four velocities (the
// played and the display note-on velocity, the played and the display
// note-off velocity), a voice, and two chains: the tie chain (the pieces of
// a note that crosses bar lines, or tied notes) and the chain of notes that
// an ornament added after a main note.
//
// A tie chain has one end event, held by its last note: the player and the
// file writer pair the chain's first note with that end. A note read from a
// file with velocity 0 is a note-off (type 0x80) until the reader pairs it.
#pragma once

#include <cstdint>
#include <list>

#include "midi/model/CMidiDurationEvent.h"

class CNoteBaseChunk;

class CMidiNote : public CMidiDurationEvent {
 public:
  // Type 0x90 (or 0x80 for a file's note-off); everything else zero, voice -1.
  CMidiNote(unsigned int id, MidiEventType type);
  // Type 0x90 with the four velocities = velocity, both times = time, both
  // durations = duration; values stored as given (the pitch and the
  // velocity as the data bytes they are).
  CMidiNote(unsigned int id, int pitch, int velocity, long time, long duration);
  // Copies type, pitch, velocities, times, played duration and voice; not
  // links, groups nor instrument.
  CMidiNote(unsigned int id, const CMidiNote& other);
  // Leaves both chains and releases the instrument.
  ~CMidiNote() override;

  static int ClampPitch(int pitch);
  static int ClampVelocity(int velocity);
  // Octave (pitch / 12), step (0 C .. 6 B) and sharp of a pitch.
  static void GetMusicPitch(int pitch, int& octave, int& step, int& sharp);
  // "C-5" for 60, "D#-5" for 63; the short form without the octave.
  static CString GetReadableNote(int pitch);
  static CString GetReadableNoteShort(int pitch);
  CString GetReadableNote() const { return GetReadableNote(m_nPitch); }

  int GetPitch() const { return m_nPitch; }
  void SetPitch(int pitch) { m_nPitch = ClampPitch(pitch); }
  // The pitch + the instrument's transposition, within 0 .. 127.
  int GetTransposedPitch() const;
  // The display velocity for display time, else the played one.
  int GetVelocity(MidiTimeType type) const { return type == MIDI_TIME_DISPLAY ? m_nDisplayVelocity : m_nVelocity; }
  int GetOffVelocity(MidiTimeType type) const {
    return type == MIDI_TIME_DISPLAY ? m_nDisplayOffVelocity : m_nOffVelocity;
  }
  // Each clamps to 0 .. 127; with chain the whole tie chain takes it.
  void SetVelocity(int velocity, bool chain);
  void SetDisplayVelocity(int velocity, bool chain);
  void SetOffVelocity(int velocity, bool chain);
  void SetDisplayOffVelocity(int velocity, bool chain);
  void SetVelocities(int velocity, int display, bool chain);
  void SetOffVelocities(int off, int displayOff, bool chain);
  // The score twin's voice when there is a twin, else the voice field.
  int GetVoice() const;
  void SetVoice(int voice) { m_nVoice = static_cast<std::int16_t>(voice); }
  // The score twin as a score note; null when absent or of another class.
  CNoteBaseChunk* GetCorrespondingScoreNote() const;
  // Sets the link and, for a note, takes its voice into the voice field.
  void SetCorrespondingScoreNote(CNoteBaseChunk* note);
  bool IsGraceNote() const;

  // Chains.
  CMidiNote* GetPrevTiedNote() const { return m_pPrevTied; }
  CMidiNote* GetNextTiedNote() const { return m_pNextTied; }
  CMidiNote* GetPrevAddedNote() const { return m_pRareNote == nullptr ? nullptr : m_pRareNote->m_pPrevAdded; }
  CMidiNote* GetNextAddedNote() const { return m_pRareNote == nullptr ? nullptr : m_pRareNote->m_pNextAdded; }
  // The piece the views join to this one: the next (previous) tied note,
  // or in display time, without one, the next (previous) added note.
  CMidiNote* GetNextNoteForView(MidiTimeType type) const {
    return m_pNextTied != nullptr || type != MIDI_TIME_DISPLAY ? m_pNextTied : GetNextAddedNote();
  }
  CMidiNote* GetPrevNoteForView(MidiTimeType type) const {
    return m_pPrevTied != nullptr || type != MIDI_TIME_DISPLAY ? m_pPrevTied : GetPrevAddedNote();
  }
  // The links stay symmetric; the tie setters re-evaluate the end event.
  void SetNextTiedNote(CMidiNote* note);
  void SetPrevTiedNote(CMidiNote* note);
  // The notes a tie change touches tell their measures (NoteTouched).
  void NoteTiesTouched(CMidiNote* old, CMidiNote* note);
  void SetNextAddedNote(CMidiNote* note);
  void SetPrevAddedNote(CMidiNote* note);
  CMidiNote* GetFirstTiedNote();
  CMidiNote* GetLastTiedNote();
  // The end event of the chain's last note.
  CMidiDurationEndEvent* GetTiedEnd();
  // The durations of the whole tie chain.
  long GetTotalDuration(MidiTimeType type);
  // In a measure: whether this is its chain's last note and whether the
  // chain needs an end event (not for a score-linked chain shorter than a
  // tick); outside a measure both false.
  void ShouldHaveEnd(bool& lastOfChain, bool& needsEnd);
  // Copies pitch, velocities, times, played duration and voice, clears the
  // added-note links and takes the instrument (this note only).
  void CopyFrom(const CMidiNote& other);

  // The first and the last score note made from this note by the latest
  // MIDI-to-score conversion (working pointers of the conversion, not
  // owned; null when it made none).
  CNoteBaseChunk* GetFirstConvertedNote() const { return m_pFirstConverted; }
  CNoteBaseChunk* GetLastConvertedNote() const { return m_pLastConverted; }
  void SetConvertedNotes(CNoteBaseChunk* first, CNoteBaseChunk* last) {
    m_pFirstConverted = first;
    m_pLastConverted = last;
  }

  // Note groups, in the order they joined. The two calls complete the
  // handshake with the group's InsertNote and RemoveNote: false when the
  // note already has (has not) the group.
  const std::list<CMidiNoteGroup*>& GetGroups() const;
  bool InsertToGroup(CMidiNoteGroup* group);
  bool RemoveFromGroup(CMidiNoteGroup* group);
  bool HasNoteGroups() const { return m_pRareNote != nullptr && !m_pRareNote->m_Groups.empty(); }
  // Whether the group may act on this note (CMidiNoteGroup::ApplyGroup).
  bool ApplyGroup(CMidiNoteGroup* group);
  void MarkAllGroupsForRecalculation();
  // Rebuilds the note's track.
  void RecalculateAll();

  CMidiTrackEvent* GetMainEvent() override;
  bool IsHighlighted() const override;
  bool IsSelected() const override;
  CMidiTrackEvent* Clone() const override;
  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  // A note just read (in no measure, alone in its tie chain, without note
  // groups or score twin) enters the measure at the time with its end event
  // behind it: what SetTimes and the measure's InsertEvent do for such a
  // note, in one step. False, and nothing done, for any other note. The
  // end's identifier comes from model, the measure's own model, when the
  // caller holds it (see CreateEnd).
  bool EnterMeasureAsRead(CMidiMeasure* measure, long time, CMidi* model = nullptr);
  // The next piece of a read note that sounds on past its bar: a copy of
  // this note (the last of its chain, without an end event) with the
  // identifier, at time 0 of measure, listed and counted there and tied
  // behind this one, itself without an end event. Answers the piece.
  CMidiNote* ContinueInMeasureAsRead(CMidiMeasure* measure, unsigned int id);
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  using CMidiEvent::GetStatus;
  // The note-on status for a positive index, the note-off for 0 or less.
  int GetStatus(int index) const override;
  // Status, pitch and the velocity (the off velocity for a negative index).
  unsigned long GetShortMessage(int index) override;
  CString GetEventDescription() const override { return GetReadableNote(); }
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // The note-off carries the note-on velocity of the time type.
  bool WriteEnd(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool Read(CMidiFileHelper* buffer) override;
  bool IsEventVisible(MidiTimeType type) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamName(int index) const override;
  CString GetParamString(int index, MidiTimeType type) const override;
  // The whole chain takes the instrument.
  void SetInstrument(CMidiInstrument* instrument) override;
  void UpdateEndEvent() override;

  // Undoable changes; the caller keeps an operation open.
  void OpChangeNote(CScoreOperator* op, int pitch, int velocity);
  void OpChangePitch(CScoreOperator* op, int pitch) { OpChangeNote(op, pitch, m_nVelocity); }
  void OpChangeVelocity(CScoreOperator* op, int velocity) { OpChangeNote(op, m_nPitch, velocity); }
  // The total length of the tie chain (its end made to land in a bar).
  void OpChangeDuration(CScoreOperator* op, long duration);
  void OpChangeTimeAndDuration(CScoreOperator* op, long absTime, long duration);
  // Moves the note and its chain, keeping the total length.
  void OpChangeTime(CScoreOperator* op, long absTime) override;
  // Moves the score twin's notehead to the voice: onto the voice's stem of
  // its vertical event, or onto a new stem of that voice; a stem holding
  // only this note changes voice itself. Then the score measure reorders
  // its voices. Nothing unless the twin is a staff note on a stem in a
  // vertical event, in another voice.
  void OpChangeVoice(CScoreOperator* op, int voice) override;
  bool OpRemove(CScoreOperator* op) override;
  static CMidiNote* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                             long duration, int pitch, int velocity);
  CMidiNote* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time, long duration);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

 private:
  // Calls f on every note of the tie chain but this one, backwards then
  // forwards.
  template <class F>
  void ForEachTied(F f);
  // Calls f on this note and every note of both chains: backwards (tied,
  // else added), then forwards; stops at the first true.
  template <class F>
  bool AnyOfChain(F f) const;

  // The pitch and the velocities are data bytes of the note's messages
  // (the setters clamp them to 0 .. 127, and every caller of the
  // constructors gives such bytes), the voice a small number (-1 .. 3 from
  // the score): in a byte each, and the voice in two, they fill the room
  // the duration event's members leave before the next 8 bytes.
  std::uint8_t m_nPitch;
  std::uint8_t m_nVelocity;
  std::uint8_t m_nDisplayVelocity;
  std::uint8_t m_nOffVelocity;
  std::uint8_t m_nDisplayOffVelocity;
  std::int16_t m_nVoice;
  CMidiNote* m_pPrevTied;
  CMidiNote* m_pNextTied;
  // What few notes carry, made when first needed: the links of the chain of
  // added notes and the note groups (not owned). The notes of a long file
  // are seldom in either, and a note is then 32 bytes smaller, in the
  // allocator's next smaller size.
  struct CRareNoteParts {
    CMidiNote* m_pPrevAdded = nullptr;
    CMidiNote* m_pNextAdded = nullptr;
    std::list<CMidiNoteGroup*> m_Groups;
  };
  CRareNoteParts& RareNoteParts();
  // The rare parts are owned: a note is not copied whole.
  CMidiNote& operator=(const CMidiNote&) = delete;
  // Sets one link of the added chain, making the rare parts only for a note.
  void LinkPrevAdded(CMidiNote* note);
  void LinkNextAdded(CMidiNote* note);
  CRareNoteParts* m_pRareNote = nullptr;  // owned
  // A measure that goes with its whole track lets a note with no rare parts
  // go without its destructors, doing their work on the tie links itself.
  friend class CMidiMeasure;
  CNoteBaseChunk* m_pFirstConverted = nullptr;
  CNoteBaseChunk* m_pLastConverted = nullptr;
};
