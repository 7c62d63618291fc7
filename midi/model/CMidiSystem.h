// CMidiSystem: one bar of a MIDI part across all of the part's tracks (the
// MIDI twin of a score bar): its start tick counted from the start of the
// part, its time signature, the number of bars it stands for (a multi-bar
// rest, never below 1) and the measure of each track in it (slot i for the
// part's track i; the tracks own the measures). Slot 0 is the bar's tempo
// measure, which holds its time-signature and tempo events.
//
// A bar's length comes from its time signature; an unlocked bar with a score
// twin takes it from the score bar's content instead. A length is never
// below one tick, so that walks that append bars until a time is covered
// always end. Every change of a length recomputes the starts of this bar and
// the following ones (UpdateStartTime).
//
// Score time within a bar converts to ticks and back here: 43008 score units
// make a quarter, and the conversions serve bar-relative times only.
#pragma once

#include <vector>

#include "score-base/midi-link/CMidiObject.h"
#include "score-model/structure/IMidiBarTwin.h"
#include "midi/model/CMidiTimeSignatureData.h"
#include "midi/model/ILinkedItem.h"

class CMidiMeasure;
class CMidiMetaKeySignature;
class CMidiPart;
class CMidiTimeSignature;
class CMidiTrack;
class CScoreOperator;
class CSystem;

class CMidiSystem : public CMidiObject, public ILinkedItem, public IMidiBarTwin {
 public:
  // One empty slot per track of the part, 4/4 (clocks 120, 8 thirty-seconds),
  // start 0, one bar, locked to its signature, index -1.
  CMidiSystem(unsigned int id, CMidiPart* part);
  ~CMidiSystem() override;

  CMidiPart* GetPart() const { return m_pPart; }
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  CSystem* GetCorrespondingScoreSystem() const;
  void SetCorrespondingScoreSystem(CSystem* system);
  CMidiSystem* GetPrevSystem() const;
  CMidiSystem* GetNextSystem() const;

  // Measure slots; indices must lie within the slots.
  int GetNumMeasures() const { return static_cast<int>(m_Measures.size()); }
  CMidiMeasure* GetMeasure(unsigned int index) const { return m_Measures[index]; }
  void SetMeasure(unsigned int index, CMidiMeasure* measure) { m_Measures[index] = measure; }
  void InsertTrack(int index);
  void RemoveTrack(int index);
  int FindMeasure(const CMidiMeasure* measure) const;
  CMidiMeasure* GetMeasureByID(unsigned int id) const;
  // The measure in the slot of a track of this bar's part; null otherwise.
  CMidiMeasure* GetMeasureByTrack(const CMidiTrack* track) const;
  CMidiMeasure* GetMeasureByTrackID(unsigned int id) const;
  // The measure in the slot above (below); null at the edge or for a measure
  // that is not in this bar.
  CMidiMeasure* GetUpMeasure(const CMidiMeasure* measure) const;
  CMidiMeasure* GetDownMeasure(const CMidiMeasure* measure) const;
  CMidiMeasure* GetTempoMeasure() const { return m_Measures.empty() ? nullptr : m_Measures[0]; }

  // Lengths in ticks at the root's division.
  long GetMeasureBaseDurationFixed() const;
  long GetMeasureBaseDuration() const;
  long GetMeasureDuration() const { return GetMeasureBaseDuration() * m_nMultiRest; }
  // The length at another division (the division is about to change).
  long GetMeasureDuration(long division) const;
  long GetStartTime() const override { return m_nStartTime; }
  // The first tick after the bar.
  long GetEndTime() const;
  // (division x 4) / denominator; 0 without a root.
  long GetBeatDuration() const;
  // The beat of a bar-relative offset and, through tick, the remainder.
  int GetBeatForTime(long offset, int* tick) const;
  // Score time (43008 a quarter) to ticks, in unsigned 32-bit arithmetic.
  long GetMidiOffset(unsigned long scoreTime) const override;
  long GetMidiDuration(unsigned long scoreDuration) const override { return GetMidiOffset(scoreDuration); }
  // Ticks to score time.
  long GetScoreTimePos(long ticks) const;
  // A duration starting in this bar as bars, beats and ticks; the bar count
  // runs on through following bars of the same signature.
  void GetMeasureBeatDuration(long start, long duration, int& bars, int& beats, int* ticks) const;
  // The ticks of that many bars, beats and ticks counted from this bar.
  long GetTimeForMeasureBeatDuration(long start, int bars, int beats, int ticks) const;
  // Start of this bar and of every following one from their predecessors.
  void UpdateStartTime();

  int GetMultiRest() const { return m_nMultiRest; }
  void SetMultiRest(int count);
  bool HasScoreMultiRest() const;
  // The score bar's multi-rest count, undoably; nothing without a score bar.
  void OpChangeMultiMeasureRest(CScoreOperator* op, int count);
  // The score bar becomes an ordinary bar when it stands for a rest.
  void OpRemoveMultiMeasureRest(CScoreOperator* op);
  bool IsLockedToTimeSignature() const { return m_bLocked; }
  void SetLockToTimeSignature(bool locked) override;
  // The tempo measure's events without score twin, other than the end of
  // track, the bar's time signatures and the document's default tempo, are
  // removed undoably; each is recorded by bar and track rather than by
  // measure, since the tempo measure of a bar made anew is a new measure.
  void RemoveMidiOnlyTempoEventsForScore(CScoreOperator* op) override;
  // Marks every measure of the bar and has the part rebuild.
  void SetupTimePosFromScore();

  // Signature: written into this bar and the following ones up to the next
  // bar with its own signature event; an event is made where the meter
  // changes against the previous bar. Numerator and denominator below 1 are
  // taken as 1.
  void SetSignature(int numerator, int denominator, int clocks, int thirtySeconds);
  void SetSignature(const CMidiTimeSignatureData& data);
  const CMidiTimeSignatureData& GetSignature() const { return m_Signature; }
  int GetNumerator() const { return m_Signature.m_nNumerator; }
  int GetDenominator() const { return m_Signature.m_nDenominator; }
  // The time-signature event of the tempo measure, or null.
  CMidiTimeSignature* GetSignatureEvent() const;
  // The meter as an undoable step; nothing when the bar already has these
  // values and its own event. Answers the bar's signature event afterwards.
  // The meter of a bar with a score twin is the score bar's: the score bar
  // takes the numerator and denominator, and the conversion brings them
  // back to this bar.
  CMidiTimeSignature* OpChangeTimeSignature(CScoreOperator* op, const CMidiTimeSignatureData& data);
  // The same keeping the bar's clocks and thirty-seconds.
  CMidiTimeSignature* OpChangeTimeSignature(CScoreOperator* op, int numerator, int denominator);

  // Key signatures, per track of the part. The one in force on the track at
  // the end of this bar (else the first in this bar's measure); null when
  // none or no such track.
  CMidiMetaKeySignature* GetKeySignature(int track) const;
  // The key signature of the first track that has one.
  CMidiMetaKeySignature* GetKeySignature() const;
  // Gives the track the key from this bar on: nothing when it is in force
  // already; a key signature of this bar that repeats the previous bar's
  // key goes; else this bar's event (made when missing) takes the key.
  void SetKeySignature(int track, int key, int tonality);
  // Removes the track's key signature when it lies in this bar.
  void RemoveKeySignature(int track);
  // The key change of every measure of the bar (undoable).
  void OpChangeKeySignature(CScoreOperator* op, int key, int tonality);
  // The tempo (microseconds a quarter) in force at the bar's start becomes
  // tempo: the last tempo event up to the start is changed, even in an
  // earlier bar; without one a tempo event goes to time 0 of the bar's
  // tempo measure. Undoable.
  void OpChangeTempoOnMeasureStart(CScoreOperator* op, long tempo);

  // A new bar at index of a part without a score part, as one undoable
  // step: the bar, the meter of the bar before it and a measure on every
  // track. Null for a part with a score part, whose bars the score's bar
  // editing makes.
  static CMidiSystem* OpInsert(CScoreOperator* op, CMidiPart* part, int index);
  // Removes the bar as one undoable step: a score bar from the score;
  // otherwise every measure with its events, then the bar, so that undo
  // brings back the bar with its meter before its measures.
  void OpRemove(CScoreOperator* op);

  // Moves every event of this bar's tempo measure into other's.
  void MergeTempoTrack(CMidiSystem* other);
  // Whether any measure holds events marked for copying and, when both
  // pointers are given, the first and last marked track other than the
  // tempo track.
  bool HasToCopy(int* first, int* last) const;

 private:
  CMidiSystem(const CMidiSystem&) = delete;
  CMidiSystem& operator=(const CMidiSystem&) = delete;

  long GetDivision() const;
  long BarLength() const { return GetMeasureBaseDuration() * m_nMultiRest; }
  bool HasOwnSignatureEvent() const { return GetSignatureEvent() != nullptr; }

  CMidiPart* m_pPart;
  std::vector<CMidiMeasure*> m_Measures;  // not owned
  long m_nStartTime;
  CMidiTimeSignatureData m_Signature;
  int m_nMultiRest;
  bool m_bLocked;
  int m_nIndex;
};
