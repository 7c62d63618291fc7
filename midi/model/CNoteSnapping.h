// CNoteSnapping: quantisation of the MIDI model. It moves note starts onto a
// grid of ticks (to the nearest point, exactly half rounding down), rounds
// durations or note ends to their own grid, and removes notes that shrink
// below one tick. Before a measure is snapped, runs of notes that fit a grid
// of two thirds of the snapping grid (arythmic groups such as triplets) can
// be set aside, so that they keep their times as played (a run is arythmic
// only when one of its notes was played nearer that grid than the snapping
// grid). It also equalises the lengths of chords and cuts notes that
// overlap the next start.
//
// With an operator every change is an undoable MIDI operation; without one
// the model is changed directly. All times are measure-relative ticks, all
// durations the played durations of whole tie chains; only notes that begin
// a tie chain are snapped, the rest of the chain follows.
//
// Every grid is used as at least one tick: a grid computed from a small
// division (a 128th at division 24 is 0 ticks) never divides by zero.
#pragma once

#include <list>
#include <vector>

#include "score-model/elements/CScoreUnits.h"

class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class CMidiTrackEvent;
class CScoreOperator;

class CNoteSnapping {
 public:
  // A run of notes (null entries stand for rests) with its lengths snapped
  // to the arythmic grid, its start, and the rhythm it was accepted for
  // (both 0: not accepted).
  struct ArythmicGroup {
    std::list<CMidiNote*> notes;
    std::vector<long> lengths;
    long start = 0;
    int numerator = 0;
    int denominator = 0;
  };

  CNoteSnapping() = default;

  // Ticks of a note value with dots (each dot adds half the previous
  // addition, halved as integers).
  static long GetNoteDuration(CMidi* midi, QVF_DURATION value, int dots);
  // n x GetNoteDuration / m.
  static long GetArythmicNoteDuration(CMidi* midi, int n, int m, QVF_DURATION value, int dots);

  // The length rounded to the grid by the rounding mode.
  long SnapDurationToGrid(long length, long grid) const;

  void SnapBeginDuration(CMidi* midi, long beginGrid, long durationGrid);
  void SnapBeginDuration(CMidiPart* part, long beginGrid, long durationGrid);
  void SnapBeginDuration(CMidiTrack* track, long beginGrid, long durationGrid);
  void SnapBeginDuration(CMidiMeasure* measure, long beginGrid, long durationGrid);
  void SnapBeginEnd(CMidi* midi, long beginGrid, long endGrid);
  void SnapBeginEnd(CMidiPart* part, long beginGrid, long endGrid);
  void SnapBeginEnd(CMidiTrack* track, long beginGrid, long endGrid);
  void SnapBeginEnd(CMidiMeasure* measure, long beginGrid, long endGrid);
  void CutOverlappingNotes(CMidi* midi, bool equaliseChords);
  void CutOverlappingNotes(CMidiPart* part, bool equaliseChords);
  void CutOverlappingNotes(CMidiTrack* track, bool equaliseChords);
  void CutOverlappingNotes(CMidiMeasure* measure, bool equaliseChords);

  // Takes the notes of every accepted arythmic group out of the work list
  // (nothing unless detection is on).
  void SnapArythmicBeginDurationInMeasure(CMidiMeasure* measure, long grid, std::list<CMidiTrackEvent*>& work);
  void SnapArythmicBeginEndInMeasure(CMidiMeasure* measure, long grid, std::list<CMidiTrackEvent*>& work) {
    SnapArythmicBeginDurationInMeasure(measure, grid, work);
  }
  std::vector<ArythmicGroup> DetectArythmicGroups(CMidiMeasure* measure, int n, int m, long grid);
  ArythmicGroup DetectArythmicGroup(std::vector<CMidiNote*>::const_iterator& it,
                                    std::vector<CMidiNote*>::const_iterator end, int n, int m, long base,
                                    long arythmicBase);
  // The next note after `after` (from the first without it) that begins a
  // tie chain and whose total length is on the base grid; null when none
  // or when `after` is not in the measure.
  CMidiNote* FindNoteWithBaseLength(CMidiMeasure* measure, CMidiTrackEvent* after, long base);

  // 0 down, 1 up, 2 nearest; in overlap cutting 0 shortest, 1 longest,
  // 2 average chord length.
  int m_nRoundingMode = 2;
  long m_nTolerance = 0;
  bool m_bDetectArythmicGroups = false;
  bool m_bSelectedOnly = false;
  CScoreOperator* m_pOperator = nullptr;

 private:
  void SnapBeginDurationInMeasure(CMidiMeasure* measure, long beginGrid, long durationGrid);
  void SnapBeginEndInMeasure(CMidiMeasure* measure, long beginGrid, long endGrid);
  void CutOverlappingNotesInMeasure(CMidiMeasure* measure, bool equaliseChords);
  // x mod g strictly within the tolerance either side of 0.
  bool OnGrid(long x, long g) const;
  // How far x lies from the nearest point of the grid g, either side.
  static long GridDistance(long x, long g);
  void Remove(CMidiNote* note);
  void Move(CMidiNote* note, long absTime, long length);
  void SetLength(CMidiNote* note, long length);
  template <class F>
  void ForEachMeasure(CMidiTrack* track, F f);
};
