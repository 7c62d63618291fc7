#include "playback/state/CMidiRecState.h"

#include <algorithm>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"
#include "services/CGProperties.h"

namespace {

enum : UINT {
  kSettingEcho = 1429,
  kSettingExternalTimer = 1430,
  kSettingMetronome = 1431,
  kSettingPrimaryClick = 1432,
  kSettingSecondaryClick = 1433,
  kSettingPrimaryPitch = 1434,
  kSettingSecondaryPitch = 1435,
  kSettingPrimaryVelocity = 1436,
  kSettingSecondaryVelocity = 1437,
  kSettingMetronomeDevice = 1438,
  kSettingMetronomeChannel = 1439,
  kSettingSynchroStart = 1440,
  kSettingLeadIn = 1441,
};

const DWORD kRecordBufferSize = 4096;
// Echo device and channel words that leave the engine's echo as it is.
const int kEchoUnchanged = 255;
const int kDefaultDrumChannel = 9;
const DWORD kMidiStop = 0xFC;

bool GetBool(UINT id) { return g_Properties->GetHiddenPropertyValue_bool(id); }
int GetInt(UINT id) { return g_Properties->GetHiddenPropertyValue_int(id); }
void SetBool(UINT id, bool value) { g_Properties->SetHiddenPropertyValue_bool(id, value); }
void SetInt(UINT id, int value) { g_Properties->SetHiddenPropertyValue_int(id, value); }

}  // namespace

bool CMidiRecState::IsEcho() { return GetBool(kSettingEcho); }
void CMidiRecState::SetEcho(bool on) { SetBool(kSettingEcho, on); }
bool CMidiRecState::IsExternalTimer() { return GetBool(kSettingExternalTimer); }
void CMidiRecState::SetExternalTimer(bool on) { SetBool(kSettingExternalTimer, on); }
bool CMidiRecState::IsMetronome() { return GetBool(kSettingMetronome); }
void CMidiRecState::SetMetronome(bool on) { SetBool(kSettingMetronome, on); }
bool CMidiRecState::IsMetronomePrimary() { return GetBool(kSettingPrimaryClick); }
void CMidiRecState::SetMetronomePrimary(bool on) { SetBool(kSettingPrimaryClick, on); }
bool CMidiRecState::IsMetronomeSecondary() { return GetBool(kSettingSecondaryClick); }
void CMidiRecState::SetMetronomeSecondary(bool on) { SetBool(kSettingSecondaryClick, on); }
int CMidiRecState::GetMetronomePrimaryPitch() { return GetInt(kSettingPrimaryPitch); }
void CMidiRecState::SetMetronomePrimaryPitch(int pitch) { SetInt(kSettingPrimaryPitch, pitch); }
int CMidiRecState::GetMetronomeSecondaryPitch() { return GetInt(kSettingSecondaryPitch); }
void CMidiRecState::SetMetronomeSecondaryPitch(int pitch) { SetInt(kSettingSecondaryPitch, pitch); }
int CMidiRecState::GetMetronomePrimaryVolume() { return GetInt(kSettingPrimaryVelocity); }
void CMidiRecState::SetMetronomePrimaryVolume(int velocity) { SetInt(kSettingPrimaryVelocity, velocity); }
int CMidiRecState::GetMetronomeSecondaryVolume() { return GetInt(kSettingSecondaryVelocity); }
void CMidiRecState::SetMetronomeSecondaryVolume(int velocity) { SetInt(kSettingSecondaryVelocity, velocity); }
int CMidiRecState::GetMetronomeDevice() { return GetInt(kSettingMetronomeDevice); }
void CMidiRecState::SetMetronomeDevice(int device) { SetInt(kSettingMetronomeDevice, device); }
int CMidiRecState::GetMetronomeChannel() { return GetInt(kSettingMetronomeChannel); }
void CMidiRecState::SetMetronomeChannel(int channel) { SetInt(kSettingMetronomeChannel, channel); }
bool CMidiRecState::IsSynchroStart() { return GetBool(kSettingSynchroStart); }
void CMidiRecState::SetSynchroStart(bool on) { SetBool(kSettingSynchroStart, on); }
int CMidiRecState::GetLeadInMeasures() { return GetInt(kSettingLeadIn); }
void CMidiRecState::SetLeadInMeasures(int bars) { SetInt(kSettingLeadIn, bars); }

int CMidiRecState::GetLeadInMeasures(RecordingType type) {
  if (type == RECORDING_STEP_TIME || IsSynchroStart()) return 0;
  return GetLeadInMeasures();
}

CMidiRecState::CMidiRecState(CMidiState* state) : m_pState(state), m_hBuffer(nullptr), m_type(RECORDING_REAL_TIME) {
  Reset();
}

CMidiRecState::~CMidiRecState() {
  if (m_hBuffer != nullptr) CMidiTimerDll::FreeCircularBuffer(m_hBuffer);
}

void CMidiRecState::Reset() {
  if (m_hBuffer == nullptr)
    m_hBuffer = CMidiTimerDll::AllocCircularBuffer(kRecordBufferSize);
  else
    CMidiTimerDll::ClearCircularBuffer(m_hBuffer);
}

void CMidiRecState::SetRecordingTrack(CMidiTrack* track) { SetRecordingTracks({track}, {128}); }

void CMidiRecState::SetRecordingTracks(const std::vector<CMidiTrack*>& tracks, const std::vector<int>& splits) {
  const size_t n = std::min(tracks.size(), splits.size());
  m_tracks.assign(tracks.begin(), tracks.begin() + static_cast<long>(n));
  m_splits.assign(splits.begin(), splits.begin() + static_cast<long>(n));
}

int CMidiRecState::GetEchoDevice() const {
  if (m_type != RECORDING_DRUM_KIT) return kEchoUnchanged;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  const int device = manager != nullptr ? manager->GetDefaultDevice() : -1;
  if (device < 0) return 0;
  return manager->GetOutputDevices()[static_cast<size_t>(device)].GetInternalDeviceNumber();
}

int CMidiRecState::GetEchoChannel() const {
  if (m_type != RECORDING_DRUM_KIT) return kEchoUnchanged;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  const int device = manager != nullptr ? manager->GetDefaultDevice() : -1;
  if (device < 0) return kDefaultDrumChannel;
  for (int channel = 0; channel < 16; ++channel)
    if (manager->IsPercussionChannel(device, channel)) return channel;
  return kDefaultDrumChannel;
}

long CMidiRecState::GetRecordStartTime(RecordingType type) const {
  const int bars = GetLeadInMeasures(type);
  if (bars <= 0 || m_pState == nullptr || m_pState->GetMidi() == nullptr || m_tracks.empty() || m_tracks[0] == nullptr)
    return 0;
  CMidiPart* part = m_tracks[0]->GetPart();
  CMidiSystem* first = part != nullptr ? part->GetFirstSystem() : nullptr;
  if (first == nullptr) return 0;
  return -(bars * first->GetMeasureBaseDurationFixed());
}

void CMidiRecState::OnStart(RecordingType type) {
  CMidiTimerDll::SetPending_WM_INPUTEVENT(m_hBuffer, FALSE);
  m_type = type;
}

void CMidiRecState::OnInputEvent() {
  TIMEREVENT record;
  while (!CMidiTimerDll::IsBufEmpty(m_hBuffer) && CMidiTimerDll::GetEvent(m_hBuffer, &record)) {
    if ((record.dwMsgFwd & 0xFF) == kMidiStop) {
      if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->Stop();
      continue;
    }
    const long t = record.dwTime + (m_pState != nullptr ? m_pState->GetPlayTimeOffset() : 0);
    if (t >= 0) ProcessEvent(t, record.dwMsgFwd);
  }
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi != nullptr && midi->GetDocument() != nullptr) midi->GetDocument()->UpdatePlaybackViews(0, nullptr);
  CMidiTimerDll::SetPending_WM_INPUTEVENT(m_hBuffer, FALSE);
}

void CMidiRecState::ProcessEvent(long, DWORD) {
  // Making notes and controllers of the input is still to come.
}

void CMidiRecState::TrackRemoved(CMidiTrack* track) {
  for (size_t i = m_tracks.size(); i-- > 0;)
    if (m_tracks[i] == track) {
      m_tracks.erase(m_tracks.begin() + static_cast<long>(i));
      m_splits.erase(m_splits.begin() + static_cast<long>(i));
    }
  if (m_tracks.empty() && m_pState != nullptr && m_pState->IsRecording())
    if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->Stop();
}
