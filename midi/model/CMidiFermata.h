// CMidiFermata: plays a fermata on a note or rest by slowing the tempo while
// the chunk lasts. It writes two tempo events into the tempo track of the
// chunk's bar: at the chunk's start the tempo in force there scaled by the
// fermata's percentage (never below 1 BPM), at its end the tempo that is in
// force again afterwards (that of a longer, slower fermata the end falls
// into, else the tempo that the fermata interrupted, to the microsecond).
// Two fermatas that end on one tick share one event.
//
// The group acts on the MIDI twins of the chunk's notes and is registered
// with the chunk's MIDI measure and the tempo measure of its bar.
#pragma once

#include "midi/model/CMidiNoteGroup.h"

class CDurationChunk;
class CMidiTempo;
class CMidiTrack;

class CMidiFermata : public CMidiNoteGroup {
 public:
  explicit CMidiFermata(unsigned int id = MIDI_NO_ID);
  // Deletes its tempo events and leaves its chunk.
  ~CMidiFermata() override;

  CDurationChunk* GetCorrespondingScoreDurationChunk() const { return m_pChunk; }
  // A new chunk: the tempo events go, the group leaves the old chunk's
  // measures and joins the new one's. In every case the notes become the
  // twins of the chunk's notes.
  void SetCorrespondingScoreDurationChunk(CDurationChunk* chunk);
  // The twins of the notes of a stem (or tablature stem) that lie in a
  // measure; none for a rest.
  void ReassociateNotes();

  // The chunk's MIDI measure and, when another, the tempo measure of its bar.
  void GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const override;
  void Reassociate() override;
  // One of its tempo events deleted by someone else is forgotten.
  void RemoveAutomaticEvent(CMidiTrackEvent* event) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
  void MarkAllForRecalculation() override;
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;
  // Absolute ticks of the chunk's start and played end; 0 without chunk or
  // MIDI measure.
  long GetAbsStartTime() const override;
  long GetAbsEndTime() const;
  // The BPM the fermata plays; -1 when it plays none.
  long GetEffectiveBPM() const;

  // Deletes both tempo events.
  void RemoveTempos();
  // The last tempo event at `time` that no fermata wrote (with own at that
  // time: the first before own that no fermata wrote); null when none.
  static CMidiTempo* GetLastTempo(CMidiTrack* track, CMidiTempo* own, long time);
  // Of the other fermatas of the bar that holds time, the one that sounds
  // over time and ends latest; null when none.
  static CMidiFermata* GetEffectiveFermata(CMidiTrack* track, CMidiFermata* except, long time);
  // The tempo event this fermata writes at time: its own (moved there), or
  // an automatic event another group already has there (then its own goes
  // and the slot is cleared), or a new one put into the slot.
  CMidiTempo* PutTempo(CMidiTrack* track, long time, CMidiTempo*& slot, bool allowAtBarEnd);
  // Whether a fermata wrote the tempo event.
  static bool IsFromFermata(const CMidiTempo* tempo);

 private:
  // Where the fermata sounds and how fast: false when it plays nothing.
  struct Plan {
    CMidiTrack* track;
    long start;
    long end;
    CMidiTempo* before;
    CMidiTempo* after;
    long bpm;
  };
  bool MakePlan(Plan& plan) const;
  // The chunk's MIDI measure and the tempo measure of its bar (null when
  // missing).
  void GetChunkMeasures(CMidiMeasure*& own, CMidiMeasure*& tempo) const;

  CDurationChunk* m_pChunk;
  CMidiTempo* m_pStartTempo;
  CMidiTempo* m_pEndTempo;
  bool m_bRemoving;
};
