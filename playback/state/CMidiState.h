// CMidiState: the playback and recording state of one MIDI model. It keeps
// where playback is in play time (ticks along the playback order, repeats
// and jumps unrolled) and in score time (ticks of the model, per part), the
// play range, the tempo in force, the current bar and the shuttle and record
// modes. It owns the play sub-state that feeds the engine's play buffer;
// the playback window drives it with the engine's messages, and it tells
// the document's views where playback is through update hints.
//
// The playback order is used only outside shuttle and record modes; there,
// and for a part without an order, play time equals score time.
//
// A recording take also keeps a record sub-state, which owns the engine's
// record buffer; during a take play time starts at the take's start (the
// edit mark or minus the lead-in) and no part ends.
#pragma once

#include <vector>

#include "midi/model/CMidiTempo.h"
#include "midi/model/IMidiPlayback.h"

class CMidi;
class CMidiPart;
class CMidiPlayState;
class CMidiRecState;
class CMidiSystem;
class CMidiLocation;
class CMidiPlayback;
class CPlaybackOrder;

class CMidiState : public IMidiState {
 public:
  explicit CMidiState(CMidi* midi);
  ~CMidiState() override;
  CMidiState(const CMidiState&) = delete;
  CMidiState& operator=(const CMidiState&) = delete;

  // ---- IMidiState
  bool IsStarted() const override;
  bool IsAtStart() const override { return m_bRewound; }
  bool IsShuttle() const override { return m_bShuttle; }
  void SetShuttle(bool shuttle) override { m_bShuttle = shuttle; }
  void Reset() override;
  void CreatePlayState() override;
  void CreateRecState() override;
  void TrackInserted(CMidiTrack* track) override;
  void TrackRemoved(CMidiTrack* track) override;
  void EventRemoved(CMidiTrackEvent* event) override;
  void Detach(CMidi* midi) override;
  // The window lets go of the state: deletes it when its model has gone.
  void Detach(CMidiPlayback* window);

  bool IsRecording() const;
  CMidi* GetMidi() const { return m_pMidi; }
  CMidiPlayState* GetPlayState() const { return m_pPlayState; }
  bool HasRecState() const { return m_pRecState != nullptr; }
  CMidiRecState* GetRecState() const { return m_pRecState; }
  bool IsRecordMode() const { return m_bRecordMode; }
  bool IsLoop() const { return m_bLoop; }

  // Positions.
  long GetCurrentScoreTime() const { return m_nCurrentScoreTime; }
  long GetCurrentScoreTime(int part) const;
  long GetCurrentPlayTime() const { return m_nCurrentPlayTime; }
  long GetPlayTimeOffset() const { return m_nPlayTimeOffset; }
  long GetPlayStartTime() const { return m_nPlayStartTime; }
  long GetPlayEndTime() const { return m_nPlayEndTime; }
  // The range's end in score time; -1: playback runs on without end.
  void SetPlayEndTime(long s);
  long GetPlayEndPlayTime() const { return m_nPlayEndPlayTime; }
  const std::vector<long>& GetPartTimes() const { return m_partTimes; }
  void SetPartTime(int part, long time);
  void SetCurrentScoreTimeDirect(long time) { m_nCurrentScoreTime = time; }
  CMidiSystem* GetCurrentSystem() const { return m_pCurrentSystem; }
  int GetMeasuresPastEnd() const { return m_nMeasuresPastEnd; }
  // Numerator, denominator and the bar's two further values; 4, 4, 120, 8
  // without a current bar.
  void GetCurrentTimeSignature(int& numerator, int& denominator, int& clocks, int& thirtySeconds) const;
  // Bar number (past the end counted on) and the beat; returns the beat.
  int GetCurrentMeasureBeatTime(int& bar, int& beat) const;
  // Earliest start tick of a selected score bar; -1 without.
  long GetSelectionStart() const;

  // Play time and score time.
  long GetScoreTimeForPlayTime(int part, long t) const;
  long GetFirstPlayTimeForScoreTime(int part, long s) const;
  long GetPlayEndTime(int part) const;
  // The end of the music in play time: the longest part's.
  long GetMusicEndPlayTime() const;
  void UpdateTimesFromPlayTime(long t, bool resetEnds);
  void UpdateTimesFromScoreTime(long s, bool resetEnds);

  // Tempo.
  const CMidiTempo& GetCurrentTempo() const { return m_tempo; }
  bool IsTempoOverride() const { return m_bTempoOverride; }
  void SetCurrentTempoBPM(long bpm);
  void SetCurrentTempo(long microseconds);
  void ResetCurrentTempo();
  // A tempo event of the music took effect (not while overridden).
  void ApplyPlayedTempo(long microseconds);
  void SendTempoMsg();

  // Engine set-up.
  void InitMidiState();
  void ResetMidiState();

  // Start and stop.
  void OnStart();
  void OnStartRec(RecordingType type);
  void OnStop();

  // Engine messages.
  void OnPeriod(long t);
  void OnEventPlayed(long t, DWORD handle);
  void OnBufferEmpty();
  void OnInputEvent();

  // Jumps.
  void ShuttleTo(long t);
  void JumpToPlayTime(long t);
  void JumpToScoreTime(long s);
  void JumpMeasures(int n);

  // The play order of a part when the order is used now (owned by the
  // caller); null otherwise.
  CPlaybackOrder* GetOrderInUse(int part) const;

 private:
  void OnPeriodInternal(long s);
  bool UsesOrder() const { return !m_bShuttle && !m_bRecordMode; }
  CMidiPlayback* Window() const;
  void NotifyStateChange() const;

  CMidi* m_pMidi;
  CMidiPlayState* m_pPlayState;
  CMidiRecState* m_pRecState;
  long m_nPlayStartTime;
  long m_nPlayEndTime;
  long m_nPlayEndPlayTime;
  long m_nCurrentScoreTime;
  std::vector<long> m_partTimes;
  std::vector<long> m_partEndTimes;
  long m_nCurrentPlayTime;
  long m_nPlayTimeOffset;
  bool m_bRewound;
  bool m_bLoop;
  bool m_bShuttle;
  bool m_bRecordMode;
  CMidiTempo m_tempo;
  bool m_bTempoOverride;
  CMidiSystem* m_pCurrentSystem;
  int m_nMeasuresPastEnd;
};
