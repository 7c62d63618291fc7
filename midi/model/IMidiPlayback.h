// The playback subsystem as the MIDI root sees it. The playback state of one
// MIDI model and the playback window that runs a state live above the MIDI
// model; the root reaches them only through these interfaces, which the
// playback subsystem implements and hands over once with
// CMidi::SetPlayback. Until then there is no state: nothing plays, and the
// root's playback requests do nothing.
#pragma once

class CMidi;
class CMidiNote;
class CMidiTrack;
class CMidiTrackEvent;

// How a recording runs (the playback window's recording modes).
typedef int RecordingType;

// The playback (and recording) state of one MIDI model.
class IMidiState {
 public:
  virtual ~IMidiState() = default;

  virtual bool IsStarted() const = 0;
  // Stopped at its start position, not in the middle.
  virtual bool IsAtStart() const = 0;
  virtual bool IsShuttle() const = 0;
  virtual void SetShuttle(bool shuttle) = 0;
  // Back to the start position.
  virtual void Reset() = 0;
  // The play state and the record state, each made when missing.
  virtual void CreatePlayState() = 0;
  virtual void CreateRecState() = 0;
  virtual void TrackInserted(CMidiTrack* track) = 0;
  virtual void TrackRemoved(CMidiTrack* track) = 0;
  // The event leaves the model: a play position must not keep it.
  virtual void EventRemoved(CMidiTrackEvent*) {}
  // Forgets the model and deletes the state unless the playback window
  // holds it.
  virtual void Detach(CMidi* midi) = 0;
};

// The states' maker and the playback window.
class IMidiPlayback {
 public:
  virtual ~IMidiPlayback() = default;

  virtual IMidiState* CreateState(CMidi* midi) = 0;
  // The state the window holds, or null.
  virtual IMidiState* GetState() const = 0;
  virtual void SetState(IMidiState* state) = 0;
  virtual void Start() = 0;
  virtual void StartRec(RecordingType type) = 0;
  virtual void Stop() = 0;
  // The window records with the state it holds.
  virtual bool IsRecording() const = 0;
};

// The note player, which sounds one auditioned note outside playback (a
// clicked note head, a key of the piano roll), as the MIDI root sees it. A
// model that goes away must not leave that note sounding on one of its
// instruments; the playback subsystem implements this and hands it over
// once with CMidi::SetNotePlayer.
class IMidiNotePlayer {
 public:
  virtual ~IMidiNotePlayer() = default;

  // Stops the auditioned note when its instrument belongs to midi.
  virtual void OnCloseMidi(CMidi* midi) = 0;
  // The playback window ended the audition of this note (its timer, the
  // next audition or a start): the player lets go of what it took for it.
  virtual void OnStopNote(CMidiNote* /*note*/) {}
};
