/*
 * Keeps the playing position of one model and turns the engine's reports into position changes. A
 * position exists twice: as play time, which runs on through a part's playback order, and as score
 * time, kept per part, with part 0 standing for the whole. Reset loads the start, end and position
 * from the model; OnStart or OnStartRec then prepares the engine, OnPeriod moves the times on, and
 * OnStop closes the sub-states. Jumps stop a running engine, set the times and start it again. The
 * playback window decides which state is the active one, so a state counts as started only while
 * that window holds it.
 */
#include "playback/state/CMidiState.h"

#include <algorithm>
#include <memory>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiPlayState.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CPlayHints.h"
#include "playback/state/IPlaybackPeers.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPlaybackOrder.h"

namespace {

// Command words of the engine.
const DWORD kCmdDivision = 136;
const DWORD kCmdTransposition = 130;
const DWORD kCmdResetDevices = 152;

}  // namespace

// Reset runs here while both sub-states are still null, so it sets up just the position. Without a
// model it returns at once and the times keep the -1 given here.
CMidiState::CMidiState(CMidi* midi)
    : m_pMidi(midi),
      m_pPlayState(nullptr),
      m_pRecState(nullptr),
      m_nPlayStartTime(-1),
      m_nPlayEndTime(-1),
      m_nPlayEndPlayTime(-1),
      m_nCurrentScoreTime(-1),
      m_nCurrentPlayTime(-1),
      m_nPlayTimeOffset(0),
      m_bRewound(true),
      m_bLoop(false),
      m_bShuttle(false),
      m_bRecordMode(false),
      m_tempo(static_cast<unsigned int>(-1)),
      m_bTempoOverride(false),
      m_pCurrentSystem(nullptr),
      m_nMeasuresPastEnd(0) {
  Reset();
  if (m_pMidi != nullptr) m_pMidi->UpdateInstrumentAssignment();
}

CMidiState::~CMidiState() {
  delete m_pPlayState;
  delete m_pRecState;
}

CMidiPlayback* CMidiState::Window() const { return CMidiPlayback::GetInstance(false); }

// The window can be playing a different state, so the test includes that it holds this one.
bool CMidiState::IsStarted() const {
  CMidiPlayback* window = Window();
  return window != nullptr && window->GetMidiState() == this && window->IsPlaying();
}

bool CMidiState::IsRecording() const {
  CMidiPlayback* window = Window();
  return window != nullptr && window->GetMidiState() == this && window->IsRecording();
}

void CMidiState::CreatePlayState() {
  if (m_pPlayState == nullptr) m_pPlayState = new CMidiPlayState(this);
}

void CMidiState::CreateRecState() {
  if (m_pRecState == nullptr) m_pRecState = new CMidiRecState(this);
}

// Returns -1 for a part out of range. A stored -2 marks a part whose playback order has run out,
// see OnPeriodInternal.
long CMidiState::GetCurrentScoreTime(int part) const {
  if (part < 0 || part >= static_cast<int>(m_partTimes.size())) return -1;
  return m_partTimes[static_cast<size_t>(part)];
}

void CMidiState::SetPartTime(int part, long time) {
  if (part >= 0 && part < static_cast<int>(m_partTimes.size())) m_partTimes[static_cast<size_t>(part)] = time;
}

// The caller owns the returned order and must delete it, which the callers here leave to a
// unique_ptr. Null means that play time and score time are the same for the part; an empty order
// is deleted here and counts as none.
CPlaybackOrder* CMidiState::GetOrderInUse(int part) const {
  if (m_pMidi == nullptr || !UsesOrder() || part < 0 || part >= m_pMidi->GetNumParts()) return nullptr;
  CPlaybackOrder* order = m_pMidi->GetPart(part)->GetPlaybackOrder();
  if (order != nullptr && order->IsEmpty()) {
    delete order;
    return nullptr;
  }
  return order;
}

// The offset into the order's entry is carried over to the bar that the entry plays. If the entry
// begins at play time 3840 and its bar at score time 1920, t = 4000 gives 4000 - 3840 + 1920 =
// 2080. A time for which no entry is found gives 0.
long CMidiState::GetScoreTimeForPlayTime(int part, long t) const {
  std::unique_ptr<CPlaybackOrder> order(GetOrderInUse(part));
  if (!order) return t;
  const int index = order->FindSystemForTime(t);
  CMidiSystem* bar = order->GetMidiSystem(index);
  if (index < 0 || bar == nullptr) return 0;
  return t - order->GetTimeForSystem(index) + bar->GetStartTime();
}

// The reverse of GetScoreTimeForPlayTime: score time 2080 in a bar starting at 1920, whose entry
// begins at 3840, gives 3840 + 160 = 4000. A bar can be played more than once, so the order's
// search has to settle on one entry. A negative s gives 0, which lets an unset start of -1 mean
// the beginning.
long CMidiState::GetFirstPlayTimeForScoreTime(int part, long s) const {
  if (s < 0) return 0;
  std::unique_ptr<CPlaybackOrder> order(GetOrderInUse(part));
  if (!order) return s;
  CMidiSystem* bar = m_pMidi->GetPart(part)->GetSystemForTime(s, false);
  if (bar == nullptr || bar->GetCorrespondingScoreSystem() == nullptr) return 0;
  const int index = order->FindNearestSystem(bar->GetCorrespondingScoreSystem(), true, true);
  CMidiSystem* entryBar = order->GetMidiSystem(index);
  if (index < 0 || entryBar == nullptr) return 0;
  return order->GetTimeForSystem(index) + (s - entryBar->GetStartTime());
}

long CMidiState::GetPlayEndTime(int part) const {
  if (m_pMidi == nullptr || part < 0 || part >= m_pMidi->GetNumParts()) return 0;
  std::unique_ptr<CPlaybackOrder> order(GetOrderInUse(part));
  if (order) return order->GetTotalTime();
  return m_pMidi->GetPart(part)->GetTotalTicks();
}

long CMidiState::GetMusicEndPlayTime() const {
  long end = 0;
  if (m_pMidi != nullptr)
    for (int i = 0; i < m_pMidi->GetNumParts(); ++i) end = std::max(end, GetPlayEndTime(i));
  return end;
}

// Sets the score time of each part from one play time; with no parts the score time is simply t.
// Pass resetEnds as false to keep the end times already stored.
void CMidiState::UpdateTimesFromPlayTime(long t, bool resetEnds) {
  if (m_pMidi == nullptr) return;
  const int n = m_pMidi->GetNumParts();
  if (resetEnds) m_partEndTimes.clear();
  m_partTimes.clear();
  m_nCurrentScoreTime = t;
  if (n > 0) {
    // The end is stored one tick late and compared with a strict less-than, so a part of 7680
    // ticks is stored as 7681 and marked as ended from play time 7682 on.
    if (resetEnds)
      for (int i = 0; i < n; ++i) m_partEndTimes.push_back(GetPlayEndTime(i) + 1);
    for (int i = 0; i < n; ++i) m_partTimes.push_back(GetScoreTimeForPlayTime(i, t));
    m_nCurrentScoreTime = m_partTimes[0];
  }
  m_nCurrentPlayTime = t;
}

void CMidiState::UpdateTimesFromScoreTime(long s, bool resetEnds) {
  UpdateTimesFromPlayTime(GetFirstPlayTimeForScoreTime(0, s), resetEnds);
}

// Finds the earliest start among the selected bars of tracks that have a staff, or -1 without a
// score or selection. Bars are walked in order, so the first selected one settles a track and the
// loop breaks off there.
long CMidiState::GetSelectionStart() const {
  if (m_pMidi == nullptr || m_pMidi->GetCorrespondingScore() == nullptr) return -1;
  long earliest = -1;
  for (int p = 0; p < m_pMidi->GetNumParts(); ++p) {
    CMidiPart* part = m_pMidi->GetPart(p);
    if (part->GetCorrespondingPart() == nullptr) continue;
    for (int k = 0; k < part->GetNumTracks(false); ++k) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(k));
      if (track->GetCorrespondingStaff() == nullptr) continue;
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
        CMeasure* score = m->GetCorrespondingScoreMeasure();
        if (score == nullptr || !score->IsMeasureSelected() || m->GetSystem() == nullptr) continue;
        const long start = m->GetSystem()->GetStartTime();
        if (earliest < 0 || start < earliest) earliest = start;
        break;
      }
    }
  }
  return earliest;
}

void CMidiState::NotifyStateChange() const {
  IScoreDocument* document = m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr;
  PlaybackPeers::NotifyUpdate(document, PLAY_UPDATE_STATE);
  if (document != nullptr) document->UpdatePlaybackViews(PLAY_UPDATE_STATE, nullptr);
}

void CMidiState::Reset() {
  if (m_pMidi == nullptr) return;
  m_nPlayStartTime = m_pMidi->GetPlayStartTime();
  // A start at 0 is the same as no start, and both are kept as -1.
  if (m_nPlayStartTime < 1) m_nPlayStartTime = -1;
  m_nPlayEndTime = m_pMidi->GetPlayEndTime();
  if (m_pMidi->IsPlayAll()) {
    m_nPlayEndTime = -1;
    m_nPlayEndPlayTime = -1;
  } else {
    m_nPlayEndPlayTime = GetFirstPlayTimeForScoreTime(0, m_nPlayEndTime);
  }
  const long selection = GetSelectionStart();
  // A selection moves the start only to a later point. With no start set (-1), a selection at 0
  // still counts, while the -1 of a missing selection changes nothing.
  if (selection > m_nPlayStartTime) m_nPlayStartTime = selection;
  UpdateTimesFromScoreTime(m_nPlayStartTime, true);
  if (m_pPlayState != nullptr) m_pPlayState->Reset();
  if (m_pRecState != nullptr) m_pRecState->Reset();
  m_pCurrentSystem = nullptr;
  // Takes the first bar of the first part that has one, so a leading part without bars does not
  // leave the current bar null.
  for (int i = 0; i < m_pMidi->GetNumParts() && m_pCurrentSystem == nullptr; ++i)
    m_pCurrentSystem = m_pMidi->GetPart(i)->GetFirstSystem();
  m_nMeasuresPastEnd = 0;
  m_bRewound = true;
  NotifyStateChange();
}

void CMidiState::GetCurrentTimeSignature(int& numerator, int& denominator, int& clocks, int& thirtySeconds) const {
  if (m_pCurrentSystem == nullptr) {
    numerator = 4;
    denominator = 4;
    clocks = 120;
    thirtySeconds = 8;
    return;
  }
  const CMidiTimeSignatureData& s = m_pCurrentSystem->GetSignature();
  numerator = s.m_nNumerator;
  denominator = s.m_nDenominator;
  clocks = s.m_nClocks;
  thirtySeconds = s.m_nThirtySeconds;
}

// The position may lie beyond the last bar, where bars of the same length are counted on. With a
// last bar of index 7 starting at 13440, length 1920 and two bars past the end, the bar is 9 and
// its start 13440 + 3840 = 17280. The beat is then looked up from the distance to that start.
int CMidiState::GetCurrentMeasureBeatTime(int& bar, int& beat) const {
  bar = 0;
  beat = 0;
  if (m_pCurrentSystem == nullptr) return beat;
  bar = m_pCurrentSystem->GetIndex() + m_nMeasuresPastEnd;
  long start = m_pCurrentSystem->GetStartTime();
  if (m_nMeasuresPastEnd > 0) start += m_nMeasuresPastEnd * m_pCurrentSystem->GetMeasureDuration();
  beat = m_pCurrentSystem->GetBeatForTime(m_nCurrentScoreTime - start, nullptr);
  return beat;
}

// Converts to microseconds per beat: 120 gives 500000. A value below 1 becomes 0, which also
// avoids a division by zero.
void CMidiState::SetCurrentTempoBPM(long bpm) { SetCurrentTempo(bpm < 1 ? 0 : 60000000L / bpm); }

// The override set here makes ApplyPlayedTempo ignore the tempos of the music and lets the chosen
// tempo survive a start, until ResetCurrentTempo clears it.
void CMidiState::SetCurrentTempo(long microseconds) {
  m_tempo.SetTempo(microseconds);
  m_bTempoOverride = true;
  if (IsStarted()) SendTempoMsg();
}

// Goes back to the tempo the model has at the current score time, or to its default event. If it
// has neither, the old value stays, but the override is still lifted.
void CMidiState::ResetCurrentTempo() {
  if (m_pMidi == nullptr) return;
  const CMidiTempo* tempo = m_pMidi->GetLastTempoForTime(m_nCurrentScoreTime);
  if (tempo == nullptr) tempo = m_pMidi->GetDefaultTempoEvent();
  if (tempo != nullptr) m_tempo.SetTempo(tempo->GetTempo());
  m_bTempoOverride = false;
  if (IsStarted()) SendTempoMsg();
}

// Only the kept tempo and its listeners are updated; nothing is sent to the engine from here.
void CMidiState::ApplyPlayedTempo(long microseconds) {
  if (m_bTempoOverride) return;
  m_tempo.SetTempo(microseconds);
  PlaybackPeers::NotifyUpdate(m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr, PLAY_UPDATE_TEMPO);
}

void CMidiState::SendTempoMsg() {
  const DWORD word = static_cast<DWORD>(m_tempo.GetShortMessage(1));
  // An overriding tempo is sent with time -1, another one with the current play time. The clamp to
  // 0 keeps a negative position, as in a lead-in, from looking like an override.
  CMidiTimerDll::MidiMessage(word, m_bTempoOverride ? -1 : std::max(m_nCurrentPlayTime, 0L));
  PlaybackPeers::NotifyUpdate(m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr, PLAY_UPDATE_TEMPO);
}

// The device reset goes first, so that division, tempo and transposition are set after it. The
// division is sent as four times the model's value: 480 becomes 1920. A tempo override is
// respected here, unlike in ResetMidiState.
void CMidiState::InitMidiState() {
  CMidiPlayback* window = Window();
  if (m_pMidi == nullptr || window == nullptr) return;
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiGeneralMessage(kCmdResetDevices, 0), 0);
  window->ShortMessage(CMidiTimerDll::FormatFlagsMessage(kCmdDivision, static_cast<int>(4 * m_pMidi->GetDivision())));
  if (!m_bTempoOverride) ResetCurrentTempo();
  SendTempoMsg();
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDevChanMessage(kCmdTransposition, -1, m_pMidi->GetTransposition()), 0);
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) {
    // Instruments realized earlier are released before they are realized anew.
    manager->UnrealizeMidiInstruments(m_pMidi);
    manager->RealizeMidiInstruments(m_pMidi);
  }
}

// Brings the engine and the instruments to the state that belongs to the current score time,
// dropping a tempo override. The instrument states are computed before the device reset and
// initialized after it, once division, tempo and transposition have been sent.
void CMidiState::ResetMidiState() {
  if (m_pMidi == nullptr) return;
  ResetCurrentTempo();
  CInstrumentList* list = m_pMidi->GetInstrumentList();
  if (list != nullptr) list->ResetInstrumentStates(m_nCurrentScoreTime);
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiGeneralMessage(kCmdResetDevices, 0), 0);
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatFlagsMessage(kCmdDivision, static_cast<int>(4 * m_pMidi->GetDivision())), 0);
  SendTempoMsg();
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDevChanMessage(kCmdTransposition, -1, m_pMidi->GetTransposition()), 0);
  if (list != nullptr) list->InitInstrumentStates();
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->SendSoundChange();
}

void CMidiState::OnStart() {
  if (m_pMidi == nullptr) return;
  InitMidiState();
  m_bRewound = false;
  m_bLoop = m_pMidi->IsLoop();
  // In a take OnStartRec has already chosen the offset, so it must be left alone.
  if (!m_bRecordMode) m_nPlayTimeOffset = 0;
  UpdateTimesFromPlayTime(m_nCurrentPlayTime, true);
  if (m_pPlayState != nullptr) m_pPlayState->OnStart();
  IScoreDocument* document = m_pMidi != nullptr ? m_pMidi->GetDocument() : nullptr;
  if (document != nullptr) document->UpdatePlaybackViews(0, nullptr);
  PlaybackPeers::NotifyUpdate(document, PLAY_UPDATE_STATE);
}

void CMidiState::OnStartRec(RecordingType type) {
  if (m_pRecState == nullptr || m_pMidi == nullptr) return;
  Reset();
  // A take begins at the edit mark. When that gives 0, the record state's start is used instead,
  // which is negative with a lead-in: two bars of 1920 ticks give -3840.
  m_nPlayTimeOffset = GetFirstPlayTimeForScoreTime(0, m_pMidi->GetEditMarkTime());
  if (m_nPlayTimeOffset <= 0) m_nPlayTimeOffset = m_pRecState->GetRecordStartTime(type);
  UpdateTimesFromPlayTime(m_nPlayTimeOffset, false);
  m_nCurrentPlayTime = 0;
  // No part ends during a take.
  m_partEndTimes.assign(static_cast<size_t>(m_pMidi->GetNumParts()), -1);
  // Must be set before OnStart, which would otherwise clear the offset just computed.
  m_bRecordMode = true;
  if (type != RECORDING_STEP_TIME) OnStart();
  // OnStart copies the loop flag from the model, so it can be cleared only afterwards.
  m_bLoop = false;
  m_pRecState->OnStart(type);
}

// A negative time removes the end, in score time and in play time.
void CMidiState::SetPlayEndTime(long s) {
  m_nPlayEndTime = s;
  m_nPlayEndPlayTime = s < 0 ? -1 : GetFirstPlayTimeForScoreTime(0, s);
}

void CMidiState::OnInputEvent() {
  if (IsStarted() && m_pRecState != nullptr) m_pRecState->OnInputEvent();
}

void CMidiState::OnStop() {
  if (m_pMidi == nullptr) return;
  if (m_pPlayState != nullptr) m_pPlayState->OnStop();
  // The record mode is still on while the record state closes its take, and is cleared after that.
  if (m_bRecordMode && m_pRecState != nullptr) m_pRecState->OnStop();
  m_bRecordMode = false;
  if (IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager()) manager->UnrealizeMidiInstruments(m_pMidi);
  CPlayTimeHint hint(m_pMidi, m_partTimes, m_nCurrentPlayTime, false, m_bShuttle,
                     m_pPlayState == nullptr || m_pPlayState->IsShuttleForward());
  IScoreDocument* document = m_pMidi->GetDocument();
  if (document != nullptr) document->UpdatePlaybackViews(HINT_PLAY_TIME, &hint);
  PlaybackPeers::NotifyUpdate(document, PLAY_UPDATE_STATE);
}

// The engine's clock starts at 0, so the offset is added to get play time.
void CMidiState::OnPeriod(long t) {
  // A step-time take's position moves only with the entered steps and the
  // keypad's moves, never with the engine's clock.
  if (IsRecording() && m_pRecState != nullptr && m_pRecState->GetType() == RECORDING_STEP_TIME) return;
  if (m_pMidi != nullptr && IsStarted()) {
    const long p = t + m_nPlayTimeOffset;
    long score;
    if (m_bShuttle) {
      for (long& time : m_partTimes)
        if (time >= -1) time = p;
      score = p;
    } else {
      // Part times are moved by the distance since the last known play time and not looked up in
      // the order again: from 960 to 1000 a part at 1920 goes to 1960. Parts at -2 have ended and
      // stay there, except in a take.
      const long d = p - m_nCurrentPlayTime;
      for (long& time : m_partTimes)
        if (m_bRecordMode || time >= -1) time += d;
      score = m_nCurrentScoreTime + d;
    }
    m_nCurrentScoreTime = score;
    m_nCurrentPlayTime = p;
    OnPeriodInternal(score);
  }
  // Reached even when nothing is playing, but not after the early return for a step take.
  if (m_pPlayState != nullptr) CMidiTimerDll::SetPending_WM_PERIOD(m_pPlayState->GetBuffer(), 0);
}

// Finds the current bar for s, updates views and listeners, and stops at the play end.
// JumpToPlayTime uses it as well, so it must also work while the engine is stopped.
void CMidiState::OnPeriodInternal(long s) {
  m_nCurrentScoreTime = s;
  m_nMeasuresPastEnd = 0;
  if (m_pMidi == nullptr) return;
  if (m_pMidi->GetNumParts() > 0) {
    CMidiPart* part = m_pMidi->GetPart(0);
    // The search starts from the current bar. If it finds none, the old bar is kept.
    CMidiSystem* bar = part->GetSystemForTimeProgressive(m_pCurrentSystem, s, false);
    if (bar != nullptr) {
      const long length = bar->GetMeasureDuration();
      const long end = bar->GetStartTime() + length;
      // Counts the bars beyond the last one. With its end at 15360 and a length of 1920, s = 15360
      // is still inside, 15361 gives 1 and 17280 gives 1920 / 1920 + 1 = 2. The length test
      // prevents a division by zero.
      if (bar->GetNextSystem() == nullptr && s > end && length > 0)
        m_nMeasuresPastEnd = static_cast<int>((s - end) / length + 1);
      m_pCurrentSystem = bar;
    }
  }
  if (UsesOrder()) {
    // An end of -1 means that the part does not end. The -2 written here is what keeps OnPeriod
    // from moving the part further.
    for (size_t i = 0; i < m_partEndTimes.size() && i < m_partTimes.size(); ++i)
      if (m_partEndTimes[i] >= 0 && m_partEndTimes[i] < m_nCurrentPlayTime) m_partTimes[i] = -2;
  }
  PlaybackPeers::NotifyPeriod(m_pMidi);
  CPlayTimeHint hint(m_pMidi, m_partTimes, m_nCurrentPlayTime, true, m_bShuttle,
                     m_pPlayState == nullptr || m_pPlayState->IsShuttleForward());
  if (IScoreDocument* document = m_pMidi->GetDocument()) document->UpdateMidiViews(nullptr, HINT_PLAY_TIME, &hint);
  // The comparison is in score time and strict, so a position exactly on the end still plays.
  // Reset comes after Stop and puts the position back to the start.
  if (m_nPlayEndTime >= 0 && s > m_nPlayEndTime) {
    m_bRewound = true;
    if (CMidiPlayback* window = Window()) window->Stop();
    Reset();
  }
}

void CMidiState::OnEventPlayed(long t, DWORD handle) {
  if (!IsStarted() || handle == 0 || t < 0 || m_pPlayState == nullptr) return;
  // The play time is set first, so it already matches the event when the play state handles it.
  m_nCurrentPlayTime = t + m_nPlayTimeOffset;
  m_pPlayState->OnEventPlayed(handle);
}

// When the play state has nothing left to supply, the music is over: playback stops and rewinds. A
// take goes on past the end of the music, and shuttling has its own position. Without a play state
// nothing counts as over.
void CMidiState::OnBufferEmpty() {
  bool refilled = true;
  if (m_pPlayState != nullptr) {
    refilled = m_pPlayState->OnBufferEmpty();
    if (!refilled && !m_bRecordMode && !m_bShuttle) {
      m_bRewound = true;
      if (CMidiPlayback* window = Window()) window->Stop();
      Reset();
      return;
    }
  }
  // While shuttling, each refill is followed by sending the engine to the shuttle position.
  if (m_bShuttle && refilled) {
    if (CMidiPlayback* window = Window())
      window->GoToTime(m_pPlayState != nullptr ? m_pPlayState->GetShuttlePos() : m_nCurrentPlayTime);
  }
}

void CMidiState::ShuttleTo(long t) {
  if (!IsStarted() || !m_bShuttle || m_pPlayState == nullptr) return;
  t = std::max(t, 0L);
  // The play state gets the new position before the engine is sent there.
  m_pPlayState->ShuttleTo(t);
  if (CMidiPlayback* window = Window()) window->GoToTime(t);
}

// Moves the position, restarting the engine when it was running. Stopping and resetting lose the
// record mode, so it is saved beforehand, together with the tempo and its override.
void CMidiState::JumpToPlayTime(long t) {
  if (m_pMidi == nullptr) return;
  t = std::max(t, 0L);
  const bool recordMode = m_bRecordMode;
  // A step-time take only moves its position; the engine goes on.
  const bool step = IsRecording() && m_pRecState != nullptr && m_pRecState->GetType() == RECORDING_STEP_TIME;
  const bool restart = IsStarted() && !step;
  const long tempo = m_tempo.GetTempo();
  const bool overridden = m_bTempoOverride;
  CMidiPlayback* window = Window();
  if (restart) {
    // The window is not null here, because IsStarted is true only with one.
    window->Stop();
    Reset();
  }
  // Has to follow Reset, which would put the position back to the start. The call after it finds
  // the bar and updates the views; as it also tests the play end, a target beyond a set end goes
  // back to the start.
  UpdateTimesFromPlayTime(t, false);
  OnPeriodInternal(m_nCurrentScoreTime);
  if (restart) {
    // The override must be back before the start, since InitMidiState would otherwise replace the
    // tempo with that of the model.
    if (overridden) m_tempo.SetTempo(tempo);
    m_bTempoOverride = overridden;
    if (recordMode && m_pRecState != nullptr)
      window->StartRec(m_pRecState->GetType());
    else
      window->Start();
  }
}

void CMidiState::JumpToScoreTime(long s) {
  if (m_pMidi == nullptr) return;
  // A target ahead of the play start is moved up to it. With no start set, a negative target still
  // becomes 0 in the conversion.
  JumpToPlayTime(GetFirstPlayTimeForScoreTime(0, std::max(s, m_nPlayStartTime)));
}

// Moves by n bars, backwards when n is negative. With a playback order the steps go through its
// entries, so repeated bars count each time, and stop at its ends. Without one they go through the
// bars themselves, and extra counts the bars beyond the last, where moving forward has no limit.
void CMidiState::JumpMeasures(int n) {
  if (m_pMidi == nullptr || m_pMidi->GetNumParts() == 0 || n == 0) return;
  std::unique_ptr<CPlaybackOrder> order(GetOrderInUse(0));
  int index = 0;
  int extra = 0;
  CMidiSystem* bar;
  if (order) {
    index = order->FindSystemForTime(m_nCurrentPlayTime);
    bar = order->GetMidiSystem(index);
  } else {
    bar = m_pCurrentSystem;
    extra = m_nMeasuresPastEnd;
  }
  if (bar == nullptr) return;
  bool moved = false;
  for (int step = 0; step < std::abs(n); ++step) {
    if (n > 0) {
      if (order) {
        if (index + 1 >= order->GetSize() || order->GetMidiSystem(index + 1) == nullptr) break;
        ++index;
        bar = order->GetMidiSystem(index);
      } else if (bar->GetNextSystem() != nullptr) {
        bar = bar->GetNextSystem();
      } else {
        ++extra;
      }
    } else {
      if (order) {
        if (index - 1 < 0 || order->GetMidiSystem(index - 1) == nullptr) break;
        --index;
        bar = order->GetMidiSystem(index);
      } else if (--extra < 0) {
        if (bar->GetPrevSystem() == nullptr) break;
        bar = bar->GetPrevSystem();
        extra = 0;
      }
    }
    moved = true;
  }
  // Nothing is restarted when the first step was already impossible.
  if (!moved || bar == nullptr) return;
  // Running off the front after at least one step leaves extra at -1. With a first bar at 0 and
  // 1920 ticks long the target is then -1920, which JumpToPlayTime raises to 0.
  const long target = order ? order->GetTimeForSystem(index) : bar->GetStartTime() + bar->GetMeasureDuration() * extra;
  order.reset();
  JumpToPlayTime(target);
}

void CMidiState::TrackInserted(CMidiTrack* track) {
  if (m_pMidi != nullptr && m_pPlayState != nullptr) m_pPlayState->TrackInserted(track);
}

void CMidiState::TrackRemoved(CMidiTrack* track) {
  if (m_pMidi == nullptr) return;
  if (m_pPlayState != nullptr) m_pPlayState->TrackRemoved(track);
  // The record state holds pointers to the tracks it records into, so it has to hear of the
  // removal too.
  if (m_pRecState != nullptr) m_pRecState->TrackRemoved(track);
}

void CMidiState::EventRemoved(CMidiTrackEvent* event) {
  if (m_pMidi != nullptr && m_pPlayState != nullptr) m_pPlayState->EventRemoved(event);
}

// Called when the model lets go of its state; another model is ignored. Both branches can end in
// the deletion of this object, so no member may be touched after them.
void CMidiState::Detach(CMidi* midi) {
  if (midi == nullptr || midi != m_pMidi) return;
  if (m_pPlayState != nullptr) m_pPlayState->Detach(midi);
  m_pMidi = nullptr;
  midi->RemoveState();
  CMidiPlayback* window = Window();
  if (window != nullptr && window->GetMidiState() == this) {
    // OnStop does nothing without a model, so the pointer is put back while the window stops. It
    // must be null again before SetState, because Detach for the window deletes the state only
    // then.
    m_pMidi = midi;
    window->Stop();
    m_pMidi = nullptr;
    window->SetState(nullptr);  // deletes this state through Detach(window)
  } else {
    delete this;
  }
}

// A state that still has its model outlives the window's release and is deleted later, when the
// model detaches.
void CMidiState::Detach(CMidiPlayback*) {
  if (m_pMidi == nullptr) delete this;
}
