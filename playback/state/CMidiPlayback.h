// CMidiPlayback: the single playback target through which every start and
// stop of playback reaches the MIDI timer engine, and through which the
// engine's messages come back to the main thread. It holds the current play
// state (owned by its MIDI model), starts and stops the engine, hands the
// engine's messages 1286 to 1289 to the state, tells registered listener
// windows of each start (1024) and stop (1025), and sends single MIDI words
// at once.
//
// The engine posts to the window handle given at LoadDLL (the main window
// of the program); the program's pre-translation passes 1286 to 1289 and
// 1291 to PreTranslateMessage here before normal dispatch.
#pragma once

#include <memory>
#include <vector>

#include "framework/foundation/WinMessage.h"
#include "framework/foundation/WinTypes.h"
#include "midi/model/IMidiPlayback.h"
#include "playback/MidiTimerEngine.h"

class CMidi;
class CMidiDurationEvent;
class CMidiState;
class CMidiTrackEvent;

// Messages to the playback listeners.
enum : UINT {
  WM_PLAYBACK_STARTED = 1024,  // wParam: whether the engine started
  WM_PLAYBACK_STOPPED = 1025,
};

class CMidiPlayback : public IMidiPlayback {
 public:
  CMidiPlayback();
  ~CMidiPlayback() override;
  CMidiPlayback(const CMidiPlayback&) = delete;
  CMidiPlayback& operator=(const CMidiPlayback&) = delete;

  // The single instance; made when missing and create is set.
  static CMidiPlayback* GetInstance(bool create);

  // Loads the engine with hWnd as its message target.
  bool LoadDLL(HWND hWnd);
  void UnloadDll();
  // The engine's MIDI manager exists.
  static bool IsDLLLoaded();
  // The window the engine posts to: set by LoadDLL, or given here when the
  // engine was loaded for that window already.
  HWND GetMessageTarget() const { return m_hTarget; }
  void SetMessageTarget(HWND hWnd) { m_hTarget = hWnd; }

  // ---- IMidiPlayback
  IMidiState* CreateState(CMidi* midi) override;
  IMidiState* GetState() const override;
  void SetState(IMidiState* state) override;
  void Start() override;
  void StartRec(RecordingType type) override;
  void Stop() override;
  bool IsRecording() const override { return m_bRecording; }
  bool IsPlaying() const { return m_bPlaying; }

  CMidiState* GetMidiState() const { return m_pState; }
  CMidi* GetMidi() const;

  // Device masks: the instrument manager's, else the built-in synthesiser.
  DWORD GetDeviceMask() const;
  DWORD GetInputDeviceMask() const;
  void SetDeviceMask(DWORD mask);
  void SetInputDeviceMask(DWORD mask);

  // Immediate words.
  void ShortMessage(DWORD word);
  void ShortMessage(CMidiTrackEvent* event, int step, int first, int last);

  // Echo of the input devices to the output devices (MIDI thru) while the
  // recording settings ask for it.
  bool StartEcho();
  bool SendStartEcho(DWORD inputMask, DWORD outputMask);
  bool StopEcho();
  bool SendStopEcho();
  // The engine's timer flags from the recording settings: bit 0 external
  // timer; with the metronome on, bit 1 the bar click and bit 2 the beat
  // click.
  WORD GetTimerFlags() const;
  // Hands the metronome's clicks, sounds and lead-in to the engine.
  void SetupMetronome();
  // The milliseconds one MIDI clock (a 24th of a quarter) lasts at the
  // state's tempo in force; the engine adds them per external clock.
  DWORD GetExternalClockStep() const;

  bool SendStart(long start);
  bool SendStartShuttle(long start);
  bool SendStartRec(long start, long end, bool synchro, RecordingType type);
  void SendStopRec();
  void SendStop();
  void GoToTime(long t);

  // Audition of one note or other duration event outside playback: the
  // event's on messages go out now and, unless held, timer 22 ends it after
  // its duration (at the current model's tempo, else 120 ticks a quarter at
  // 120 beats a minute). The next audition, a start or OnTimer(22) ends it:
  // its end event's messages, or its own off messages.
  enum : UINT_PTR { kAuditionTimer = 22 };
  void PlayDurationEvent(CMidiDurationEvent* event, bool hold);
  void EndDurationEvent(CMidiDurationEvent* event);
  CMidiDurationEvent* GetDurationEvent() const { return m_pDurationEvent; }
  // The audition's timer in milliseconds while it runs, else 0.
  long GetAuditionTimerMs() const { return m_nAuditionMs; }
  void OnTimer(UINT_PTR id);

  void RegisterPlaybackListener(HWND listener);
  void UnregisterPlaybackListener(HWND listener);

  // Engine messages; each returns 1.
  LRESULT OnPeriod(WPARAM wParam, LPARAM lParam);
  LRESULT OnTakenEvent(WPARAM wParam, LPARAM lParam);
  LRESULT OnBufferEmpty(WPARAM wParam, LPARAM lParam);
  LRESULT OnInputEvent(WPARAM wParam, LPARAM lParam);
  // The engine reports the time and the value of each tempo and
  // time-signature word it plays; playback reads both from the model, so
  // the reports are taken and dropped.
  LRESULT OnEventTime(WPARAM wParam, LPARAM lParam);
  LRESULT OnEventData(WPARAM wParam, LPARAM lParam);
  // 1286 to 1289 and 1291 are handled here (true); anything else is not.
  bool PreTranslateMessage(const MSG* msg);

 private:
  // Measure and beat lengths in ms at the state's current bar.
  void BarTimes(DWORD& measureMs, DWORD& beatMs) const;
  void Tell(UINT message, WPARAM wParam);
  void KillAuditionTimer();

  static CMidiPlayback* m_pInstance;
  HWND m_hTarget;
  bool m_bPlaying;
  bool m_bRecording;
  CMidiState* m_pState;
  std::vector<HWND> m_listeners;
  CMidiDurationEvent* m_pDurationEvent = nullptr;
  long m_nAuditionMs = 0;
  // The event-loop timer behind timer 22.
  class AuditionTimer;
  std::unique_ptr<AuditionTimer> m_pAuditionTimer;
};
