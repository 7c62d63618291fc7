// CMidiRecState: the record sub-state of a CMidiState. It owns the engine's
// record buffer, knows the kind of the take and the tracks it goes into,
// and takes the recorded input out of the buffer when the engine reports
// it (message 1289). It also keeps the recording settings (echo, external
// timer, metronome, synchro start, lead-in) as hidden application settings
// 1429 to 1441.
//
// A real-time or drum-kit take turns its input into events of the model:
// note-ons are paired with their note-offs into notes, controllers (with
// the least significant byte of a 14-bit pair), pressure, pitch bend and
// program changes are inserted, each through the take's operator as one
// operation.
//
// A step-time take enters each note at the current position with the
// chosen step length (num / den quarters) and moves the position on when a
// chord is complete; the keypad window (made by the user interface through
// s_pMakeStepRecWnd) chooses the length, moves the position and takes back
// the last step. Each entered note is one operation, on a private undo
// list when the model has a score, so that single steps can be undone.
#pragma once

#include <vector>

#include "midi/model/IMidiPlayback.h"
#include "playback/MidiTimerEngine.h"

class CMidiControlEvent;
class CMidiInstrument;
class CMidiState;
class CMidiTrack;
class CScoreOperator;
class CStepRecWnd;
class CUndoManager;

// The kinds of take.
enum : RecordingType {
  RECORDING_REAL_TIME = 0,
  RECORDING_DRUM_KIT = 1,
  RECORDING_STEP_TIME = 2,
};

class CMidiRecState {
 public:
  explicit CMidiRecState(CMidiState* state);
  ~CMidiRecState();
  CMidiRecState(const CMidiRecState&) = delete;
  CMidiRecState& operator=(const CMidiRecState&) = delete;

  // ---- The recording settings (hidden application settings).
  static bool IsEcho();
  static void SetEcho(bool on);
  static bool IsExternalTimer();
  static void SetExternalTimer(bool on);
  static bool IsMetronome();
  static void SetMetronome(bool on);
  static bool IsMetronomePrimary();
  static void SetMetronomePrimary(bool on);
  static bool IsMetronomeSecondary();
  static void SetMetronomeSecondary(bool on);
  static int GetMetronomePrimaryPitch();
  static void SetMetronomePrimaryPitch(int pitch);
  static int GetMetronomeSecondaryPitch();
  static void SetMetronomeSecondaryPitch(int pitch);
  static int GetMetronomePrimaryVolume();
  static void SetMetronomePrimaryVolume(int velocity);
  static int GetMetronomeSecondaryVolume();
  static void SetMetronomeSecondaryVolume(int velocity);
  static int GetMetronomeDevice();
  static void SetMetronomeDevice(int device);
  static int GetMetronomeChannel();
  static void SetMetronomeChannel(int channel);
  static bool IsSynchroStart();
  static void SetSynchroStart(bool on);
  // The stored lead-in bars; for a take of the given kind 0 in step time
  // and with synchro start.
  static int GetLeadInMeasures();
  static int GetLeadInMeasures(RecordingType type);
  static void SetLeadInMeasures(int bars);

  // ---- The take.
  // Allocates the record buffer (4096 records) or empties it.
  void Reset();
  LPCIRCULARBUFFER GetBuffer() const { return m_hBuffer; }
  RecordingType GetType() const { return m_type; }
  // The tracks recorded into and, per track, the highest key it takes (the
  // last track takes everything above); both cut to the shorter length.
  void SetRecordingTrack(CMidiTrack* track);
  void SetRecordingTracks(const std::vector<CMidiTrack*>& tracks, const std::vector<int>& splits);
  const std::vector<CMidiTrack*>& GetRecordingTracks() const { return m_tracks; }
  const std::vector<int>& GetSplits() const { return m_splits; }
  // Per recorded track: the staff voice (a track of a staff) or the MIDI
  // channel its input goes to; -1 for a track that is not recorded.
  void SetRecordingVoiceOrChannel(CMidiTrack* track, int voiceOrChannel);
  int GetRecordingVoiceOrChannel(CMidiTrack* track) const;
  // The first staff voice whose instrument no note of the track uses (0
  // without staff, or when all are used).
  static int GetRecordingVoiceForTrack(CMidiTrack* track);
  // 0 for a model linked to a score; else the first channel (passing over
  // the drum channel 9) on which the model has no instrument.
  int GetRecordingChannel() const;
  // Where the engine echoes input to: 255, 255 (unchanged) except in a
  // drum-kit take, which sounds on the default output device's first drum
  // channel (9 when it has none).
  int GetEchoDevice() const;
  int GetEchoChannel() const;
  // Minus the lead-in (bars of the first recorded track's first bar); 0
  // without lead-in, model or tracks.
  long GetRecordStartTime(RecordingType type) const;

  // Opens the take: clears what the last one left, chooses the operator
  // (a private one without undo list for a model linked to a score, the
  // document's otherwise) and opens the take's operation.
  void OnStart(RecordingType type);
  // Takes in what the input delivered and the program has not read yet,
  // closes the take's operation, drops the instruments nothing uses, and
  // has the document fold the take in.
  void OnStop();
  // Takes every recorded record out of the buffer: a MIDI Stop byte stops
  // the take; input before the take's start (the lead-in) is dropped.
  void OnInputEvent();
  // One input word (status, data 1 << 8, data 2 << 16, input device << 24)
  // at play time t.
  void ProcessEvent(long time, DWORD word);
  void TrackRemoved(CMidiTrack* track);
  CScoreOperator* GetOperator() const { return m_pOperator; }

  // ---- Step time.
  // Step-record commands of the keypad.
  enum : UINT {
    kStepFirstLength = 310,  // 310 to 322 choose the step length
    kStepLastLength = 322,
    kStepUndo = 323,
    kStepPrevBeat = 324,
    kStepNextBeat = 325,
    kStepPrevBar = 326,
    kStepNextBar = 327,
  };
  // Carries out a keypad command during a step take: a length, taking the
  // last step back, or a move by a beat or a bar.
  void OnStepRecordingCmd(UINT command);
  // Makes and shows the keypad window when there is none / saves, destroys
  // and deletes it when there is one.
  void ShowStepRecWindow();
  void HideStepRecWindow();
  CStepRecWnd* GetStepRecWnd() const { return m_pStepRecWnd; }
  int GetStepNum() const { return m_nStepNum; }
  int GetStepDen() const { return m_nStepDen; }
  bool IsUseStepLength() const { return m_bUseStepLength; }
  int GetOperationCount() const { return m_nOperations; }
  // The user interface makes the keypad window (shown) and takes it down;
  // without them a step take has no window.
  static CStepRecWnd* (*s_pMakeStepRecWnd)();
  static void (*s_pDeleteStepRecWnd)(CStepRecWnd* window);

 private:
  // A note-on waiting for its note-off.
  struct MidiNoteDescription {
    long time;  // score ticks
    int velocity;
  };
  void ClearTakeState();
  // Reads every record waiting in the input buffer into the take. A MIDI
  // Stop byte stops the take unless it is already stopping.
  void ReadInputBuffer(bool stopping);
  // The step length in ticks of the model.
  long StepTicks() const;
  // Opens the step operation of a step take when none is open.
  void OpenStepOperation();
  void FinishStepOperation();
  long StepTarget(UINT command) const;
  CMidiInstrument* ChooseInstrument(CMidiTrack* track, size_t trackIndex, int channel, int device, long s);

  CMidiState* m_pState;
  LPCIRCULARBUFFER m_hBuffer;
  RecordingType m_type;
  std::vector<CMidiTrack*> m_tracks;
  std::vector<int> m_splits;
  std::vector<int> m_voices;
  // Per input channel, per input device: the instrument its input plays.
  std::vector<CMidiInstrument*> m_instruments[16];
  std::vector<MidiNoteDescription> m_pendingNotes[16][128];
  // Per channel and controller (32 to 63 share the slot of their partner):
  // the last controller event recorded.
  CMidiControlEvent* m_lastControls[16][128];
  CScoreOperator* m_pOperator;
  bool m_bOwnOperator;
  CUndoManager* m_pUndoManager;  // a step take's private undo list
  CStepRecWnd* m_pStepRecWnd;
  int m_nStepNum;
  int m_nStepDen;
  bool m_bUseStepLength;
  bool m_bOperationOpen;
  int m_nOperations;
};
