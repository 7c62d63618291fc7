/*
 * Turns incoming MIDI words into events of the model while a take runs. OnStart prepares the
 * operator, OnInputEvent drains the input buffer through ReadInputBuffer into ProcessEvent, and
 * OnStop drains it a last time before it closes the operation. ProcessEvent picks the track by key
 * split, finds bar and instrument, and inserts the event; a note is made only when its key is
 * released. Step takes add a position that moves by commands or by completed chords, and an undo
 * that counts the take's operations. The recording settings are static and kept in the program's
 * properties.
 */
#include "playback/state/CMidiRecState.h"

#include <algorithm>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "score-model/structure/CStaff.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CVDrumKit.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"
#include "services/CGProperties.h"

namespace {

// Keys of the hidden properties that hold the recording settings; the accessors below read and
// write them directly, so a changed setting counts from the next read.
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
// The names of a take's operation.
const unsigned int kOpRealTimeTake = 44167;
const unsigned int kOpDrumKitTake = 44168;
const unsigned int kOpStep = 44169;
// The step lengths of commands 310 to 322, as quarters num / den.
const int kStepLengths[13][2] = {{2, 3}, {2, 6}, {2, 12}, {3, 1}, {3, 2}, {3, 4}, {4, 1},
                                 {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16}};
const int kDrumChannel = 9;
// The slot of a controller: 32 to 63 carry the low byte of 0 to 31.
int ControlSlot(int controller) { return controller >= 32 && controller < 64 ? controller - 32 : controller; }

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

// Step takes and synchro start have no lead-in, whatever the stored number of bars.
int CMidiRecState::GetLeadInMeasures(RecordingType type) {
  if (type == RECORDING_STEP_TIME || IsSynchroStart()) return 0;
  return GetLeadInMeasures();
}

CMidiRecState::CMidiRecState(CMidiState* state)
    : m_pState(state),
      m_hBuffer(nullptr),
      m_type(RECORDING_REAL_TIME),
      m_lastControls{},
      m_pOperator(nullptr),
      m_bOwnOperator(false),
      m_pUndoManager(nullptr),
      m_pStepRecWnd(nullptr),
      m_nStepNum(1),
      m_nStepDen(1),
      m_bUseStepLength(true),
      m_bOperationOpen(false),
      m_nOperations(0) {
  // m_hBuffer is still null here, so this call allocates the input buffer; later calls only clear
  // it.
  Reset();
}

CStepRecWnd* (*CMidiRecState::s_pMakeStepRecWnd)() = nullptr;
void (*CMidiRecState::s_pDeleteStepRecWnd)(CStepRecWnd*) = nullptr;

// The operator goes before the undo manager it was built with. It is deleted only when OnStart
// made it; one taken from the model is left alone.
CMidiRecState::~CMidiRecState() {
  HideStepRecWindow();
  if (m_bOwnOperator) delete m_pOperator;
  delete m_pUndoManager;
  if (m_hBuffer != nullptr) CMidiTimerDll::FreeCircularBuffer(m_hBuffer);
}

void CMidiRecState::Reset() {
  if (m_hBuffer == nullptr)
    m_hBuffer = CMidiTimerDll::AllocCircularBuffer(kRecordBufferSize);
  else
    CMidiTimerDll::ClearCircularBuffer(m_hBuffer);
}

void CMidiRecState::SetRecordingTrack(CMidiTrack* track) {
  m_tracks = {track};
  // Keys end at 127, so a split of 128 sends every key to this one track.
  m_splits = {128};
  m_voices = {GetRecordingVoiceForTrack(track)};
}

// A split is the highest key of its track, inclusive: with splits 59 and 128, key 59 goes to the
// first track and key 60 to the second. Lists of unequal length are cut to the shorter one.
// m_voices gets a voice for a track with a staff and a MIDI channel for one without.
void CMidiRecState::SetRecordingTracks(const std::vector<CMidiTrack*>& tracks, const std::vector<int>& splits) {
  const size_t n = std::min(tracks.size(), splits.size());
  m_tracks.assign(tracks.begin(), tracks.begin() + static_cast<long>(n));
  m_splits.assign(splits.begin(), splits.begin() + static_cast<long>(n));
  m_voices.clear();
  for (CMidiTrack* track : m_tracks)
    m_voices.push_back(track != nullptr && track->GetCorrespondingStaff() != nullptr ? GetRecordingVoiceForTrack(track)
                                                                                     : GetRecordingChannel());
}

void CMidiRecState::SetRecordingVoiceOrChannel(CMidiTrack* track, int voiceOrChannel) {
  for (size_t i = 0; i < m_tracks.size(); ++i)
    if (m_tracks[i] == track) m_voices[i] = voiceOrChannel;
}

int CMidiRecState::GetRecordingVoiceOrChannel(CMidiTrack* track) const {
  for (size_t i = 0; i < m_tracks.size(); ++i)
    if (m_tracks[i] == track) return m_voices[i];
  return -1;
}

int CMidiRecState::GetRecordingVoiceForTrack(CMidiTrack* track) {
  CStaff* staff = track != nullptr ? track->GetCorrespondingStaff() : nullptr;
  if (staff == nullptr) return 0;
  // Takes the first voice that has no instrument or whose instrument no note of the track uses;
  // when all four are in use the result is voice 0.
  for (int voice = 0; voice < 4; ++voice) {
    CMidiInstrument* instrument = staff->GetInstrument(voice);
    if (instrument == nullptr || track->GetInstrumentNoteUsage(instrument) == 0) return voice;
  }
  return 0;
}

int CMidiRecState::GetRecordingChannel() const {
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi == nullptr || midi->GetCorrespondingScore() != nullptr) return 0;
  CInstrumentList* list = midi->GetInstrumentList();
  // Looks for the lowest channel no listed instrument uses, passing over channel 9: with 0 to 8
  // taken the result is 10. With none free it is 0.
  for (int channel = 0; channel < 16; ++channel) {
    if (channel == kDrumChannel) continue;
    bool taken = false;
    if (list != nullptr)
      for (CMidiInstrument* instrument : list->GetInstruments()) taken = taken || instrument->GetChannel() == channel;
    if (!taken) return channel;
  }
  return 0;
}

int CMidiRecState::GetEchoDevice() const {
  if (m_type != RECORDING_DRUM_KIT) return kEchoUnchanged;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  const int device = manager != nullptr ? manager->GetDefaultDevice() : -1;
  // A missing manager also gives -1, so past this test the manager is known to exist.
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
  // The lead-in lies before time 0: two bars of 1920 start the take at -3840.
  return -(bars * first->GetMeasureBaseDurationFixed());
}

// The cached instruments and last control events are bare pointers into the model, so they must
// not live on from one take to the next.
void CMidiRecState::ClearTakeState() {
  for (int channel = 0; channel < 16; ++channel) {
    m_instruments[channel].clear();
    for (auto& pending : m_pendingNotes[channel]) pending.clear();
    std::fill(std::begin(m_lastControls[channel]), std::end(m_lastControls[channel]), nullptr);
  }
}

void CMidiRecState::OnStart(RecordingType type) {
  CMidiTimerDll::SetPending_WM_INPUTEVENT(m_hBuffer, FALSE);
  m_type = type;
  if (type == RECORDING_STEP_TIME) {
    m_nStepNum = m_nStepDen = 1;
    m_bUseStepLength = true;
    // A step take never ends by the play range.
    if (m_pState != nullptr) m_pState->SetPlayEndTime(-1);
    ShowStepRecWindow();
  }
  // Undo in a step take goes back no further than this count, so it has to start at 0.
  m_nOperations = 0;
  m_bOperationOpen = false;
  ClearTakeState();
  // A drum-kit take: the computer keyboard plays the drums into the take.
  if (type == RECORDING_DRUM_KIT) CVDrumKit::GetInstance()->Start(CVDrumKit::kRecording);
  if (m_bOwnOperator) delete m_pOperator;
  m_pOperator = nullptr;
  m_bOwnOperator = false;
  delete m_pUndoManager;
  m_pUndoManager = nullptr;
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi == nullptr) return;
  IScoreDocument* document = midi->GetDocument();
  if (midi->GetCorrespondingScore() != nullptr && document != nullptr) {
    // The score takes the take over when it ends: the notes themselves are
    // made without the document's undo. A step take keeps its steps on a
    // list of its own, so that the keypad can take single steps back.
    if (type == RECORDING_STEP_TIME) m_pUndoManager = new CUndoManager();
    m_pOperator = new CScoreOperator(document, m_pUndoManager, document->GetIDGen());
    m_bOwnOperator = true;
  } else {
    m_pOperator = midi->GetOperator();
  }
  // A real-time or drum-kit take is one operation from start to stop; a step take opens its
  // operations as they are needed, in OpenStepOperation.
  if (m_pOperator != nullptr && type != RECORDING_STEP_TIME) {
    m_pOperator->BeginOperation(type == RECORDING_DRUM_KIT ? kOpDrumKitTake : kOpRealTimeTake);
    m_bOperationOpen = true;
  }
}

void CMidiRecState::OnStop() {
  // The input's last words may still wait for the program to read them (a
  // key released just before stop): they belong to the take.
  ReadInputBuffer(true);
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  // Has to run while the operator still exists, and before FinishOperation so that in a take with
  // one open operation the clearing belongs to it.
  if (midi != nullptr && m_pOperator != nullptr && midi->GetInstrumentList() != nullptr)
    midi->GetInstrumentList()->OpClearUnusedInstruments(m_pOperator);
  if (m_bOperationOpen && m_pOperator != nullptr) {
    m_pOperator->FinishOperation();
    ++m_nOperations;
  }
  m_bOperationOpen = false;
  if (m_type == RECORDING_DRUM_KIT) CVDrumKit::GetInstance()->Stop();
  if (m_type == RECORDING_STEP_TIME) HideStepRecWindow();
  ClearTakeState();
  if (m_bOwnOperator) delete m_pOperator;
  m_pOperator = nullptr;
  m_bOwnOperator = false;
  delete m_pUndoManager;
  m_pUndoManager = nullptr;
  Reset();
  // The document is told last, when the operation is finished, the operator is gone and the buffer
  // is empty.
  if (midi != nullptr && midi->GetDocument() != nullptr) midi->GetDocument()->OnStopRecord();
}

// Empties the buffer record by record. A MIDI stop byte ends playback, but with stopping set it is
// skipped, since the stop is already under way and must not be started again. Times get the play
// time offset added; what still lies below 0, such as input played during the lead-in, is dropped.
void CMidiRecState::ReadInputBuffer(bool stopping) {
  if (m_hBuffer == nullptr) return;
  TIMEREVENT record;
  while (!CMidiTimerDll::IsBufEmpty(m_hBuffer) && CMidiTimerDll::GetEvent(m_hBuffer, &record)) {
    if ((record.dwMsgFwd & 0xFF) == kMidiStop) {
      if (stopping) continue;
      if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->Stop();
      continue;
    }
    const long t = record.dwTime + (m_pState != nullptr ? m_pState->GetPlayTimeOffset() : 0);
    if (t >= 0) ProcessEvent(t, record.dwMsgFwd);
  }
}

void CMidiRecState::OnInputEvent() {
  ReadInputBuffer(false);
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi != nullptr && midi->GetDocument() != nullptr) midi->GetDocument()->UpdatePlaybackViews(0, nullptr);
  CMidiTimerDll::SetPending_WM_INPUTEVENT(m_hBuffer, FALSE);
}

CMidiInstrument* CMidiRecState::ChooseInstrument(CMidiTrack* track, size_t trackIndex, int channel, int device,
                                                 long s) {
  CMidi* midi = m_pState->GetMidi();
  if (m_type == RECORDING_DRUM_KIT)
    return midi->GetInstrumentList() != nullptr ? midi->GetInstrumentList()->GetPercussionInstrument() : nullptr;
  std::vector<CMidiInstrument*>& cache = m_instruments[channel];
  if (device >= 0 && static_cast<size_t>(device) < cache.size() && cache[static_cast<size_t>(device)] != nullptr)
    return cache[static_cast<size_t>(device)];
  CMidiInstrument* instrument = nullptr;
  if (CStaff* staff = track->GetCorrespondingStaff()) {
    // The mask keeps the voice within 0 to 3, the four voices of a staff.
    instrument = staff->GetInstrument(m_voices[trackIndex] & 3);
  } else {
    IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
    const int outputDevice = output != nullptr ? output->GetDefaultDevice() : -1;
    const int trackChannel = m_voices[trackIndex];
    // Without a staff the stored number is a channel: the track is first asked for an instrument
    // on that channel at time s, and a new one is inserted only when it has none.
    instrument = track->GetLastInstrumentForTime(s, trackChannel, outputDevice);
    if (instrument == nullptr) {
      // The new instrument has to belong to the operation of the step that needs it; in other
      // takes this call does nothing.
      OpenStepOperation();
      instrument = CInstrumentList::OpInsertInstrument(m_pOperator, midi, 0, outputDevice, trackChannel, false, false);
      if (instrument != nullptr) instrument->SetTransposition(0);
    }
  }
  if (instrument != nullptr && device >= 0) {
    if (static_cast<size_t>(device) >= cache.size()) cache.resize(static_cast<size_t>(device) + 1, nullptr);
    cache[static_cast<size_t>(device)] = instrument;
  }
  return instrument;
}

void CMidiRecState::ProcessEvent(long t, DWORD word) {
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi == nullptr || m_pOperator == nullptr || m_tracks.empty()) return;
  // The word packs status, two data bytes and the device from the low byte up: 0x01643C90 is a
  // note-on on channel 0, key 60, velocity 100, from device 1.
  const int status = static_cast<int>(word & 0xFF);
  const int kind = status & 0xF0;
  const int channel = status & 0x0F;
  const int data1 = static_cast<int>((word >> 8) & 0x7F);
  const int data2 = static_cast<int>((word >> 16) & 0x7F);
  const int device = static_cast<int>((word >> 24) & 0xFF);
  const int key = std::clamp(data1, 0, 127);
  // Words without a status byte and system messages carry nothing for a track.
  if (kind < 0x80 || kind == 0xF0) return;
  const bool step = m_type == RECORDING_STEP_TIME;
  if ((step || m_type == RECORDING_DRUM_KIT) && kind != 0x90 && kind != 0x80) return;

  // The last track is the default, so a key above every split still finds one.
  size_t index = m_tracks.size() - 1;
  for (size_t i = 0; i < m_tracks.size(); ++i)
    if (key <= m_splits[i]) {
      index = i;
      break;
    }
  CMidiTrack* track = m_tracks[index];
  if (track == nullptr || track->GetPart() == nullptr) return;
  // In a step take the word's own time is ignored: the position stands still until a command or a
  // completed chord moves it.
  const long s = step ? m_pState->GetCurrentScoreTime()
                      : m_pState->GetScoreTimeForPlayTime(track->GetPart()->GetIndex(), t);
  // A bar made for a step belongs to that step's operation.
  if (step && track->GetMeasureForTime(s, false) == nullptr) OpenStepOperation();
  CMidiMeasure* measure = track->OpCreateMeasureForTime(m_pOperator, s, false);
  if (measure == nullptr || measure->GetSystem() == nullptr) return;
  CMidiInstrument* instrument = ChooseInstrument(track, index, channel, device, s);
  if (instrument == nullptr) return;
  const long position = s - measure->GetSystem()->GetStartTime();

  switch (kind) {
    case 0xB0: {
      const int controller = data1;
      // A 14-bit controller comes as two words. Controller 7 with 100 is inserted as 100 << 7 =
      // 12800 and remembered in slot 7; controller 39 maps to the same slot, and if it arrives at
      // the same time its byte becomes the low half of that event. The slot is then cleared, so a
      // further low byte makes an event of its own.
      CMidiControlEvent*& slot = m_lastControls[channel][ControlSlot(controller)];
      if (controller >= 32 && controller < 64 && slot != nullptr && slot->IsMSB() && slot->GetAbsTime() == s) {
        slot->SetLSBValue(static_cast<unsigned char>(data2));
        slot = nullptr;
        break;
      }
      // The 14-bit controllers hold their byte as the high half; every
      // other controller holds the byte as it came.
      const int value = controller < 32 ? data2 << 7 : data2;
      slot = CMidiControlEvent::OpInsert(m_pOperator, measure, instrument, position, controller, value);
      break;
    }
    case 0x90:
      if (data2 > 0) {
        // The note waits here for its note-off, since its length isn't known yet.
        m_pendingNotes[channel][key].push_back({s, data2});
        m_bUseStepLength = true;
        break;
      }
      // A note-on with velocity 0 is a note-off by the MIDI standard.
      [[fallthrough]];
    case 0x80: {
      std::vector<MidiNoteDescription>& pending = m_pendingNotes[channel][key];
      if (pending.empty()) break;
      const MidiNoteDescription note = pending.back();
      long length = s - note.time;
      // Notes still held, this one included; counted when the step length
      // applies (a chord is complete when its last key is released).
      size_t held = SIZE_MAX;
      // A key pressed and released at the same position gets one step as its length. After a
      // forward move the length is the distance moved: pressed at 0, moved to 480, released, the
      // note lasts 480, and held stays SIZE_MAX, which keeps the position from jumping below.
      if (step && (m_bUseStepLength || length <= 0)) {
        length += StepTicks();
        held = 0;
        for (const auto& perChannel : m_pendingNotes)
          for (const auto& perKey : perChannel) held += perKey.size();
      }
      // A length that stays at 0 or below, as after a long move back, makes no note, but the
      // pending entry is removed all the same.
      if (length > 0) {
        if (step) OpenStepOperation();
        CMidiMeasure* startMeasure = track->GetMeasureForTime(note.time, false);
        if (startMeasure == nullptr && step) startMeasure = track->OpCreateMeasureForTime(m_pOperator, note.time, false);
        if (startMeasure != nullptr && startMeasure->GetSystem() != nullptr) {
          CMidiNote* made = CMidiNote::OpInsert(m_pOperator, startMeasure, instrument,
                                                note.time - startMeasure->GetSystem()->GetStartTime(), length, key,
                                                note.velocity);
          // A note can come back as a chain of tied notes, so the voice is set on each of them.
          for (CMidiNote* n = made; n != nullptr; n = n->GetNextTiedNote()) n->SetVoice(m_voices[index]);
        }
        // Each released key closes an operation of its own, so a chord of two notes counts as two.
        if (step) FinishStepOperation();
      }
      // The count above included this note: of two held keys the first release sees 2 and leaves
      // the position, the second sees 1 and moves it.
      pending.pop_back();
      // The chord is complete: the position moves past it.
      if (step && held <= 1) m_pState->JumpToScoreTime(note.time + length);
      break;
    }
    case 0xA0:
      CMidiKeyPressure::OpInsert(m_pOperator, measure, instrument, static_cast<int>(position), data2, key);
      break;
    case 0xD0:
      CMidiChannelPressure::OpInsert(m_pOperator, measure, instrument, position, data1);
      break;
    case 0xE0:
      // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre of the wheel.
      CMidiPitchBend::OpInsert(m_pOperator, measure, instrument, position, data1 + data2 * 128);
      break;
    case 0xC0:
      instrument->OpChangeInstrument(m_pOperator, data1);
      // Only a track without a staff also gets a program change event; with a staff the instrument
      // alone is changed.
      if (track->GetCorrespondingStaff() == nullptr)
        CMidiProgramChange::OpInsert(m_pOperator, measure, instrument, position, false,
                                     static_cast<unsigned char>(data1));
      break;
    default:
      break;
  }
  midi->UpdateInstrumentAssignment();
}

void CMidiRecState::TrackRemoved(CMidiTrack* track) {
  for (size_t i = m_tracks.size(); i-- > 0;)
    if (m_tracks[i] == track) {
      m_tracks.erase(m_tracks.begin() + static_cast<long>(i));
      m_splits.erase(m_splits.begin() + static_cast<long>(i));
    }
  // With its last track gone the take has nowhere to put notes, so recording ends.
  if (m_tracks.empty() && m_pState != nullptr && m_pState->IsRecording())
    if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->Stop();
}

// ---- Step time

long CMidiRecState::StepTicks() const {
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (midi == nullptr || m_nStepNum <= 0 || m_nStepDen <= 0) return 0;
  // Multiplied before dividing, to lose less: at 480 ticks a quarter, 2 / 3 gives 320. The result
  // is cut down to whole ticks, so 1 / 16 of 120 is 7.
  return m_nStepNum * midi->GetDivision() / m_nStepDen;
}

// May be called more than once in a step: an open operation is kept, so bar, instrument and note
// end up in the same one.
void CMidiRecState::OpenStepOperation() {
  if (m_type != RECORDING_STEP_TIME || m_bOperationOpen || m_pOperator == nullptr) return;
  m_pOperator->BeginOperation(kOpStep);
  m_bOperationOpen = true;
}

void CMidiRecState::FinishStepOperation() {
  if (!m_bOperationOpen || m_pOperator == nullptr) return;
  m_pOperator->FinishOperation();
  m_bOperationOpen = false;
  ++m_nOperations;
}

void CMidiRecState::ShowStepRecWindow() {
  if (m_pStepRecWnd == nullptr && s_pMakeStepRecWnd != nullptr) m_pStepRecWnd = s_pMakeStepRecWnd();
}

void CMidiRecState::HideStepRecWindow() {
  // Cleared before the delete call, so nothing reached from there finds the old window.
  CStepRecWnd* window = m_pStepRecWnd;
  m_pStepRecWnd = nullptr;
  if (window != nullptr && s_pDeleteStepRecWnd != nullptr) s_pDeleteStepRecWnd(window);
}

// The position a move command goes to: by beats of the current bar and bars
// of the part, counting on past the last bar with the last bar's length.
long CMidiRecState::StepTarget(UINT command) const {
  CMidiSystem* bar = m_pState->GetCurrentSystem();
  long past = m_pState->GetMeasuresPastEnd();
  const long c = m_pState->GetCurrentScoreTime();
  const long length = bar->GetMeasureDuration();
  const long beatLength = std::max(1L, bar->GetBeatDuration());
  long start = bar->GetStartTime() + past * length;
  const long beats = std::max(1, bar->GetNumerator());
  CMidiSystem* prev = bar->GetPrevSystem();
  CMidiSystem* next = bar->GetNextSystem();
  // At the end of the last bar (or of a bar counted past it) the position
  // opens the next bar past the end.
  if (length > 0 && c >= start + length && (past > 0 || next == nullptr)) {
    // In a last bar from 1920 with length 1920, position 3840 gives extra 1, so start becomes 3840
    // and the beat counts from there.
    const long extra = (c - start) / length;
    start += extra * length;
    past += extra;
  }
  const long beat = (c - start) / beatLength;
  switch (command) {
    case kStepPrevBeat:
      if (beat - 1 >= 0) return start + (beat - 1) * beatLength;
      // From the first beat the move goes to the last beat of the bar before. Past the end that
      // bar has the same length: start 3840 with four beats of 480 gives 3840 - 1920 + 1440 =
      // 3360.
      if (past > 0) return start - length + (beats - 1) * beatLength;
      if (prev == nullptr) return 0;
      return prev->GetStartTime() + (std::max(1, prev->GetNumerator()) - 1) * std::max(1L, prev->GetBeatDuration());
    case kStepNextBeat:
      if (beat + 1 < beats) return start + (beat + 1) * beatLength;
      if (past == 0 && next != nullptr) return next->GetStartTime();
      return start + length;
    case kStepPrevBar:
      if (past > 0) return start - length;
      return prev != nullptr ? prev->GetStartTime() : 0;
    case kStepNextBar:
      if (past == 0 && next != nullptr) return next->GetStartTime();
      return start + length;
    default:
      return c;
  }
}

void CMidiRecState::OnStepRecordingCmd(UINT command) {
  CMidi* midi = m_pState != nullptr ? m_pState->GetMidi() : nullptr;
  if (m_type != RECORDING_STEP_TIME || midi == nullptr || m_pState->GetCurrentSystem() == nullptr) return;
  if (command >= kStepFirstLength && command <= kStepLastLength) {
    m_nStepNum = kStepLengths[command - kStepFirstLength][0];
    m_nStepDen = kStepLengths[command - kStepFirstLength][1];
    return;
  }
  if (command == kStepUndo) {
    // An open operation is still unfinished, for example a bar made for a key that is still down;
    // it is cancelled, not undone, and the position stays.
    if (m_bOperationOpen && m_pOperator != nullptr) {
      m_pOperator->CancelOperation();
      m_bOperationOpen = false;
    } else if (m_nOperations > 0 && m_pOperator != nullptr && m_pOperator->GetUndoManager() != nullptr) {
      // Without a score the take's steps sit on the document's own list.
      if (m_pOperator->GetUndoManager()->Undo()) {
        --m_nOperations;
        m_pState->JumpToScoreTime(std::max(0L, m_pState->GetCurrentScoreTime() - StepTicks()));
      }
    }
    if (midi->GetDocument() != nullptr) midi->GetDocument()->UpdatePlaybackViews(0, nullptr);
    return;
  }
  if (command < kStepPrevBeat || command > kStepNextBar) return;
  const long target = std::max(0L, StepTarget(command));
  if (target == m_pState->GetCurrentScoreTime()) return;
  // A key held across the move now gets the distance as its length. A move that changes nothing
  // has returned above and leaves the flag as it was.
  m_bUseStepLength = false;
  m_pState->JumpToScoreTime(target);
}
