/*
 * Drives the MIDI timer engine through one shared object and passes the messages the engine posts
 * on to the current play state. A start lets the state prepare first, then a Send method hands the
 * engine its timing and buffers; if that fails, the state gets OnStop and Reset. The playing flag
 * is raised before the state's start callback and dropped before its OnStop, so a Stop from inside
 * the first works and one from inside the second returns at once. Auditions stay outside the
 * engine's timer: their words go out immediately, and unless held an event-loop timer ends them.
 */
#include "playback/state/CMidiPlayback.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/foundation/CMacTimer.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiDurationEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrackEvent.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/CMidiTimerDll.h"
#include "playback/IMidiTimerHost.h"
#include "playback/state/CMidiPlayState.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"
#include "playback/state/IPlaybackPeers.h"

namespace {

const DWORD kCmdEnableOutputs = 153;
// Without an instrument manager the built-in synthesiser (slot 0) plays.
const DWORD kDefaultDeviceMask = 1;
// Timer flag bits: 0 the external clock, 1 the bar click, 2 the beat click.
const WORD kFlagExternalTimer = 0x1;
const WORD kFlagBarClick = 0x2;
const WORD kFlagBeatClick = 0x4;
// The metronome never clicks during playback.
const WORD kNoClicks = 0xFFF9;
// The engine's metronome set-up words.
enum : DWORD {
  kCmdMetronomeDevice = 138,
  kCmdMetronomeChannel = 139,
  kCmdPrimaryVolume = 140,
  kCmdSecondaryVolume = 141,
  kCmdPrimaryPitch = 142,
  kCmdSecondaryPitch = 143,
  kCmdLeadIn = 144,
};

}  // namespace

CMidiPlayback* CMidiPlayback::m_pInstance = nullptr;

// Fires timer 22 of the playback on the main thread's event loop, once.
class CMidiPlayback::AuditionTimer : public CMacTimer {
 public:
  explicit AuditionTimer(CMidiPlayback* owner) : m_pOwner(owner) {}
  void PerformAction() override { m_pOwner->OnTimer(kAuditionTimer); }

 private:
  CMidiPlayback* m_pOwner;
};

CMidiPlayback::CMidiPlayback() : m_hTarget(nullptr), m_bPlaying(false), m_bRecording(false), m_pState(nullptr) {
  m_pInstance = this;
}

// Playback ends first, then the audition, then the state is detached. Clearing m_pDurationEvent
// before EndDurationEvent leaves no pointer to an event that has already been ended.
CMidiPlayback::~CMidiPlayback() {
  Stop();
  // A note still auditioned gets its note-off: it would hang on the device.
  CMidiDurationEvent* audition = m_pDurationEvent;
  m_pDurationEvent = nullptr;
  KillAuditionTimer();
  if (audition != nullptr) EndDurationEvent(audition);
  SetState(nullptr);
  if (m_pInstance == this) m_pInstance = nullptr;
}

CMidiPlayback* CMidiPlayback::GetInstance(bool create) {
  // The constructor stores the new object in m_pInstance, so the result of new needs no keeping
  // here.
  if (m_pInstance == nullptr && create) new CMidiPlayback();
  return m_pInstance;
}

bool CMidiPlayback::LoadDLL(HWND hWnd) {
  m_hTarget = hWnd;
  return CMidiTimerDll::LoadTimerLibrary(hWnd);
}

void CMidiPlayback::UnloadDll() { CMidiTimerDll::UnloadDLL(nullptr); }

bool CMidiPlayback::IsDLLLoaded() { return CMacMIDIMgr::sm_manager != nullptr; }

IMidiState* CMidiPlayback::CreateState(CMidi* midi) { return new CMidiState(midi); }

IMidiState* CMidiPlayback::GetState() const { return m_pState; }

CMidi* CMidiPlayback::GetMidi() const { return m_pState != nullptr ? m_pState->GetMidi() : nullptr; }

// Stop runs while the old state is still in place, so that state gets its OnStop. m_pState is null
// during Detach, so a call back into this object from there finds no state. The states are not
// deleted here.
void CMidiPlayback::SetState(IMidiState* state) {
  Stop();
  CMidiState* previous = m_pState;
  m_pState = nullptr;
  if (previous != nullptr) previous->Detach(this);
  m_pState = dynamic_cast<CMidiState*>(state);
  if (m_pState != nullptr) m_pState->InitMidiState();
}

DWORD CMidiPlayback::GetDeviceMask() const {
  IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager();
  return manager != nullptr ? manager->GetDeviceMask() : kDefaultDeviceMask;
}

DWORD CMidiPlayback::GetInputDeviceMask() const {
  IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager();
  return manager != nullptr ? manager->GetInputDeviceMask() : 0;
}

void CMidiPlayback::SetDeviceMask(DWORD mask) {
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SetDeviceMask(mask);
  if (m_bPlaying) ShortMessage(CMidiTimerDll::FormatMidiGeneralMessage(kCmdEnableOutputs, 0));
}

void CMidiPlayback::SetInputDeviceMask(DWORD mask) {
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SetInputDeviceMask(mask);
  if (m_bPlaying) ShortMessage(CMidiTimerDll::FormatMidiGeneralMessage(kCmdEnableOutputs, 0));
}

void CMidiPlayback::ShortMessage(DWORD word) { CMidiTimerDll::MidiMessage(word, static_cast<LONG>(GetDeviceMask())); }

// Sends the event's messages numbered from first, or from step when first is 0, up to last, or up
// to the message count when last is below 1. Positive numbers are the on messages and negative
// ones the off messages: with two messages, step 1 sends 1 and 2, and step -1 sends -1 and -2. The
// counter rises in both directions, which lets one loop test serve both.
void CMidiPlayback::ShortMessage(CMidiTrackEvent* event, int step, int first, int last) {
  if (event == nullptr || step == 0) return;
  if (last < 1) last = event->GetNumMessages();
  if (first == 0) first = step;
  for (int counter = std::abs(first), index = first; counter <= last; ++counter, index += step)
    ShortMessage(static_cast<DWORD>(event->GetShortMessage(index)));
}

DWORD CMidiPlayback::GetExternalClockStep() const {
  long tempo = m_pState != nullptr ? m_pState->GetCurrentTempo().GetTempo() : 0;
  // At 120 beats a minute a quarter is 500000 microseconds, which gives (500000 + 12000) / 24000 =
  // 21 ms a clock. A missing state or a tempo of 0 or less falls back to that rate.
  if (tempo <= 0) tempo = CMidiTempo::BPMToMidiTempo(120);
  // 24 clocks a quarter; rounded to whole milliseconds, never 0.
  return static_cast<DWORD>(std::max(1L, (tempo + 12000) / 24000));
}

void CMidiPlayback::BarTimes(DWORD& measureMs, DWORD& beatMs) const {
  measureMs = 0;
  beatMs = 0;
  CMidi* midi = GetMidi();
  CMidiSystem* bar = m_pState != nullptr ? m_pState->GetCurrentSystem() : nullptr;
  if (midi == nullptr || bar == nullptr) return;
  const long tempo = m_pState->GetCurrentTempo().GetTempo();
  measureMs = static_cast<DWORD>(std::max(0L, CMidi::GetMSTime(midi->GetDivision(), bar->GetMeasureDuration(), tempo)));
  beatMs = static_cast<DWORD>(std::max(0L, CMidi::GetMSTime(midi->GetDivision(), bar->GetBeatDuration(), tempo)));
}

void CMidiPlayback::Tell(UINT message, WPARAM wParam) {
  // The loop runs over a copy, so a change of the list while posting can't invalidate it.
  const std::vector<HWND> listeners = m_listeners;
  for (HWND listener : listeners) IMidiTimerHost::Current()->Post(listener, message, wParam, 0);
}

void CMidiPlayback::Start() {
  if (m_pState == nullptr || m_pState->GetPlayState() == nullptr) return;
  // The audition's timer would otherwise fire during playback and send its off words into it.
  if (m_pDurationEvent != nullptr) {
    EndDurationEvent(m_pDurationEvent);
    m_pDurationEvent = nullptr;
  }
  // Raised before OnStart, because Stop does nothing while the flag is down and OnStart may need
  // to stop again.
  m_bPlaying = true;
  m_pState->OnStart();
  // A stop during the first fill (nothing to play) leaves the state reset.
  if (!m_bPlaying) return;
  // The engine starts one unit before the play time, but not below 0: 1000 becomes 999 and 0 stays
  // 0.
  const long start = std::max(m_pState->GetCurrentPlayTime() - 1, 0L);
  const bool ok = m_pState->IsShuttle() ? SendStartShuttle(start) : SendStart(start);
  if (!ok) {
    m_pState->OnStop();
    m_pState->Reset();
  }
}

// A take raises both flags before OnStartRec. The metronome, clock flag and echo settings reach
// the engine before SendStartRec starts it; when that fails, the state is stopped and reset as in
// Start.
void CMidiPlayback::StartRec(RecordingType type) {
  if (m_pState == nullptr || !m_pState->HasRecState()) return;
  m_bRecording = true;
  m_bPlaying = true;
  m_pState->OnStartRec(type);
  SetupMetronome();
  CMidiTimerDll::ChangeTimerFlags(kFlagExternalTimer, GetTimerFlags());
  CMidiRecState* rec = m_pState->GetRecState();
  CMidiTimerDll::ChangeEchoDevChan(rec->GetEchoDevice(), rec->GetEchoChannel());
  const long start = std::max(m_pState->GetCurrentPlayTime() - 1, 0L);
  if (!SendStartRec(start, m_pState->GetPlayEndTime(), CMidiRecState::IsSynchroStart(), type)) {
    m_pState->OnStop();
    m_pState->Reset();
  }
}

bool CMidiPlayback::SendStartRec(long start, long end, bool synchro, RecordingType type) {
  CMidiTimerDll::EnableSound(GetDeviceMask());
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SendSoundChange();
  const bool step = type == RECORDING_STEP_TIME;
  WORD flags = GetTimerFlags();
  if (step) flags &= kNoClicks;
  DWORD measureMs, beatMs;
  BarTimes(measureMs, beatMs);
  // A step take advances only when a note is entered: no period.
  const DWORD period = step ? 0 : 1;
  LPCIRCULARBUFFER playBuffer = m_pState->GetPlayState() != nullptr ? m_pState->GetPlayState()->GetBuffer() : nullptr;
  CMidiTimerDll::SetTimerData(period, measureMs, beatMs, GetExternalClockStep(), static_cast<LONG>(start), m_hTarget,
                              playBuffer, flags, GetDeviceMask());
  // Bit k of the engine's input mask is input device k; the drum kit puts
  // its notes in itself and listens to no device.
  const DWORD inputs = type == RECORDING_DRUM_KIT ? 0 : GetInputDeviceMask() >> 1;
  // The shift drops bit 0 of the manager's mask: 6 becomes 3, which is input devices 0 and 1,
  // while 1 becomes 0. With no device left, a take that depends on one is refused before the
  // engine starts recording.
  if (inputs == 0 && type != RECORDING_DRUM_KIT) {
    m_bPlaying = m_bRecording = false;
    return false;
  }
  const bool ok = CMidiTimerDll::StartRecord(period, m_hTarget, playBuffer, m_pState->GetRecState()->GetBuffer(),
                                             static_cast<LONG>(start), static_cast<LONG>(end), synchro ? TRUE : FALSE,
                                             inputs) != FALSE;
  m_bPlaying = m_bRecording = ok;
  if (!ok) {
    CMidiTimerDll::StopRecord();
    m_bRecording = false;
    SendStop();
  }
  return m_bRecording;
}

void CMidiPlayback::SendStopRec() {
  CMidiTimerDll::StopRecord();
  m_bRecording = false;
}

bool CMidiPlayback::StartEcho() {
  IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager();
  if (manager == nullptr) return false;
  return SendStartEcho(manager->GetInputDeviceMask(), manager->GetDeviceMask());
}

bool CMidiPlayback::SendStartEcho(DWORD inputMask, DWORD outputMask) {
  // With echo switched off there is nothing to start, and that counts as success.
  if (!CMidiRecState::IsEcho()) return true;
  return CMidiTimerDll::StartEcho(inputMask, outputMask);
}

bool CMidiPlayback::StopEcho() { return SendStopEcho(); }

bool CMidiPlayback::SendStopEcho() { return CMidiTimerDll::StopEcho(); }

// The two click settings count only while the metronome is on. External clock plus a bar click
// gives 1 | 2 = 3; with the metronome off the same settings give 1.
WORD CMidiPlayback::GetTimerFlags() const {
  WORD flags = CMidiRecState::IsExternalTimer() ? kFlagExternalTimer : 0;
  if (CMidiRecState::IsMetronome()) {
    if (CMidiRecState::IsMetronomePrimary()) flags |= kFlagBarClick;
    if (CMidiRecState::IsMetronomeSecondary()) flags |= kFlagBeatClick;
  }
  return flags;
}

void CMidiPlayback::SetupMetronome() {
  CMidiTimerDll::ChangeTimerFlags(kFlagBarClick | kFlagBeatClick, GetTimerFlags());
  // The lead-in is asked for as a real-time take, so synchro start makes it 0 here as well.
  const std::pair<DWORD, int> words[] = {
      {kCmdMetronomeDevice, CMidiRecState::GetMetronomeDevice()},
      {kCmdMetronomeChannel, CMidiRecState::GetMetronomeChannel()},
      {kCmdPrimaryPitch, CMidiRecState::GetMetronomePrimaryPitch()},
      {kCmdPrimaryVolume, CMidiRecState::GetMetronomePrimaryVolume()},
      {kCmdSecondaryPitch, CMidiRecState::GetMetronomeSecondaryPitch()},
      {kCmdSecondaryVolume, CMidiRecState::GetMetronomeSecondaryVolume()},
      {kCmdLeadIn, CMidiRecState::GetLeadInMeasures(RECORDING_REAL_TIME)},
  };
  for (const auto& [code, value] : words) CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatFlagsMessage(code, value), 0);
}

// Listeners get the started message even on failure, with wParam 0, followed by the stopped
// message from SendStop. The mask 0xFFF9 clears bits 1 and 2, so flags of 7 reach the engine as 1.
bool CMidiPlayback::SendStart(long start) {
  CMidiTimerDll::EnableSound(GetDeviceMask());
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SendSoundChange();
  DWORD measureMs, beatMs;
  BarTimes(measureMs, beatMs);
  m_bPlaying = CMidiTimerDll::StartTimer(1, measureMs, beatMs, GetExternalClockStep(), static_cast<LONG>(start), m_hTarget,
                                         m_pState->GetPlayState()->GetBuffer(), GetTimerFlags() & kNoClicks,
                                         GetDeviceMask()) != FALSE;
  Tell(WM_PLAYBACK_STARTED, m_bPlaying ? 1 : 0);
  if (!m_bPlaying) SendStop();
  return m_bPlaying;
}

// Works like SendStart but hands the same values over through SetTimerData, without a StartTimer
// call.
bool CMidiPlayback::SendStartShuttle(long start) {
  CMidiTimerDll::EnableSound(GetDeviceMask());
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SendSoundChange();
  DWORD measureMs, beatMs;
  BarTimes(measureMs, beatMs);
  m_bPlaying = CMidiTimerDll::SetTimerData(1, measureMs, beatMs, GetExternalClockStep(), static_cast<LONG>(start),
                                           m_hTarget, m_pState->GetPlayState()->GetBuffer(), GetTimerFlags() & kNoClicks,
                                           GetDeviceMask()) != FALSE;
  if (!m_bPlaying) SendStop();
  return m_bPlaying;
}

// Because of the test on m_bPlaying a second Stop has no effect. SendStop drops the flag before
// the state's OnStop runs, so that callback can't start a second pass.
void CMidiPlayback::Stop() {
  if (!m_bPlaying) return;
  CMidiTimerDll::StopRecord();
  m_bRecording = false;
  SendStop();
  if (m_pState != nullptr) m_pState->OnStop();
}

void CMidiPlayback::SendStop() {
  CMidiTimerDll::StopTimer();
  // The timer stops first; otherwise it could sound new notes after this call has silenced the
  // device.
  CMidiTimerDll::AllNotesOff();
  m_bPlaying = false;
  Tell(WM_PLAYBACK_STOPPED, 0);
}

void CMidiPlayback::GoToTime(long t) {
  if (!m_bPlaying || m_pState == nullptr || m_pState->GetPlayState() == nullptr) return;
  CMidiTimerDll::GoToTime(static_cast<LONG>(t), m_hTarget, m_pState->GetPlayState()->GetBuffer(), FALSE);
}

void CMidiPlayback::RegisterPlaybackListener(HWND listener) { m_listeners.push_back(listener); }

void CMidiPlayback::UnregisterPlaybackListener(HWND listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

LRESULT CMidiPlayback::OnPeriod(WPARAM, LPARAM lParam) {
  if (m_pState != nullptr) m_pState->OnPeriod(static_cast<long>(lParam));
  return 1;
}

LRESULT CMidiPlayback::OnTakenEvent(WPARAM wParam, LPARAM lParam) {
  // Both words travel as 32-bit values: the event's time (signed) and its
  // notification handle.
  if (m_pState != nullptr)
    m_pState->OnEventPlayed(static_cast<LONG>(static_cast<DWORD>(wParam)), static_cast<DWORD>(lParam));
  return 1;
}

LRESULT CMidiPlayback::OnBufferEmpty(WPARAM, LPARAM) {
  // Without a state nothing could refill the buffer, so playback ends.
  if (m_pState != nullptr)
    m_pState->OnBufferEmpty();
  else
    Stop();
  return 1;
}

LRESULT CMidiPlayback::OnInputEvent(WPARAM, LPARAM) {
  if (m_pState != nullptr) m_pState->OnInputEvent();
  return 1;
}

LRESULT CMidiPlayback::OnEventTime(WPARAM, LPARAM) { return 1; }

LRESULT CMidiPlayback::OnEventData(WPARAM, LPARAM) { return 1; }

// True tells the caller that the message is used up and must not be dispatched again; WM_EVENTDATA
// is used up too, although its handler does nothing with it.
bool CMidiPlayback::PreTranslateMessage(const MSG* msg) {
  if (msg == nullptr) return false;
  switch (msg->message) {
    case WM_PERIOD:
      OnPeriod(msg->wParam, msg->lParam);
      return true;
    case WM_TAKENEVENT:
      OnTakenEvent(msg->wParam, msg->lParam);
      return true;
    case WM_BUFFEREMPTY:
      OnBufferEmpty(msg->wParam, msg->lParam);
      return true;
    case WM_INPUTEVENT:
      OnInputEvent(msg->wParam, msg->lParam);
      return true;
    case WM_EVENTDATA:
      OnEventData(msg->wParam, msg->lParam);
      return true;
    default:
      return false;
  }
}

// The event is borrowed, not owned: it has to live until EndDurationEvent has run for it. A
// running audition is ended first, so at most one sounds, and a null event just ends the current
// one. With hold set no timer is installed.
void CMidiPlayback::PlayDurationEvent(CMidiDurationEvent* event, bool hold) {
  if (m_pDurationEvent != nullptr) EndDurationEvent(m_pDurationEvent);
  m_pDurationEvent = event;
  if (event == nullptr) return;
  if (!hold) {
    const long ticks = event->GetDuration(MIDI_TIME_PLAYED);
    CMidi* midi = GetMidi();
    // Without a model 60 ticks are half a quarter at 120 ticks each, so 250 ms and a timer
    // interval of 0.25 s.
    const long ms = midi != nullptr ? midi->GetMSTime(ticks)
                                    : CMidi::GetMSTime(120, ticks, CMidiTempo::BPMToMidiTempo(120));
    m_nAuditionMs = std::max(ms, 1L);
    if (!m_pAuditionTimer) m_pAuditionTimer = std::make_unique<AuditionTimer>(this);
    m_pAuditionTimer->RemoveTimer();
    m_pAuditionTimer->InstallTimer(double(m_nAuditionMs) / 1000.0, -1);
  }
  ShortMessage(event, 1, 0, -1);
}

// Ends the sound but leaves m_pDurationEvent alone; the callers here clear or replace it. An event
// with an end event sends that event's messages, while one without sends its own messages -1, -2
// and so on.
void CMidiPlayback::EndDurationEvent(CMidiDurationEvent* event) {
  KillAuditionTimer();
  if (event == nullptr) return;
  if (CMidiDurationEndEvent* end = event->GetEnd())
    ShortMessage(end, 1, 0, -1);
  else
    ShortMessage(event, -1, 0, -1);
  // A note's player releases the instrument it realized for it.
  if (IMidiNotePlayer* player = CMidi::GetNotePlayer(); player != nullptr && (event->GetStatus() & 0xF0) == 0x90)
    if (auto* note = dynamic_cast<CMidiNote*>(event)) player->OnStopNote(note);
}

void CMidiPlayback::OnTimer(UINT_PTR id) {
  if (id != kAuditionTimer) return;
  CMidiDurationEvent* event = m_pDurationEvent;
  m_pDurationEvent = nullptr;
  EndDurationEvent(event);
}

void CMidiPlayback::KillAuditionTimer() {
  if (m_pAuditionTimer) m_pAuditionTimer->RemoveTimer();
  m_nAuditionMs = 0;
}
