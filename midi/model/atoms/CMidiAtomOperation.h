// CMidiAtomOperation: base of the atoms that change the MIDI model directly
// (MIDI objects without a score twin). An atom finds its objects again by
// their identifier path (part, bar, track, measure, event), so that it still
// works after the objects were deleted and re-created under the same
// identifiers; its model is the document's MIDI model, or the one it was
// made with.
#pragma once

#include "score-base/midi-link/CMidiObject.h"
#include "operations/CAtomOperation.h"

class CMidi;
class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CScoreOperator;

// Identifiers of the objects an atom works on; MIDI_NO_ID where it needs none.
struct CMidiPath {
  unsigned int m_nPart = MIDI_NO_ID;
  unsigned int m_nSystem = MIDI_NO_ID;
  unsigned int m_nTrack = MIDI_NO_ID;
  unsigned int m_nMeasure = MIDI_NO_ID;
  unsigned int m_nEvent = MIDI_NO_ID;
};

// The objects of a path, null where the path names none.
struct CMidiPointers {
  CMidiPart* m_pPart = nullptr;
  CMidiSystem* m_pSystem = nullptr;
  CMidiTrack* m_pTrack = nullptr;
  CMidiMeasure* m_pMeasure = nullptr;
  CMidiTrackEvent* m_pEvent = nullptr;
};

class CMidiAtomOperation : public CAtomOperation {
 public:
  explicit CMidiAtomOperation(CMidi* midi) : m_pMidi(midi) {}

  void SetDocument(IScoreDocument* document) override;
  CMidi* GetMidi() const { return m_pMidi; }

  // Resolves every identifier the path holds: the part in the model, the bar
  // and the track in the part, the measure in the bar (else in the track),
  // the event in the measure. A path that names bar and track but no
  // measure names the bar's measure of the track (null when it has none).
  // False when one of them is missing.
  static bool FindPointers(CMidi* midi, const CMidiPath& path, CMidiPointers& pointers);
  // The path of an object's place, as deep as the arguments go.
  static CMidiPath MakePath(const CMidiPart* part, const CMidiSystem* system = nullptr,
                            const CMidiTrack* track = nullptr, const CMidiMeasure* measure = nullptr);
  // The path of an event: its measure's part, bar, track and measure, and
  // the event's identifier.
  static CMidiPath MakeEventPath(const CMidiTrackEvent* event);
  // The model an event belongs to (null outside a model).
  static CMidi* MidiOf(const CMidiTrackEvent* event);
  // Executes the atom through the operator; an atom the operator refuses is
  // deleted. True when it was executed.
  static bool Run(CScoreOperator* op, CAtomOperation* atom);

 protected:
  // The event the path names, when it is a T; null otherwise.
  template <class T>
  T* FindEvent(const CMidiPath& path) const {
    CMidiPointers pointers;
    if (!FindPointers(m_pMidi, path, pointers)) return nullptr;
    return dynamic_cast<T*>(pointers.m_pEvent);
  }

  CMidi* m_pMidi;
};
