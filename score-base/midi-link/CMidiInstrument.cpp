/*
 * Holds the playback settings of one instrument, a device and channel pair with program,
 * transposition, pan, volume, mute and solo, and sends them to the playback side. Values left at
 * their template marker are resolved through the linked staff's voice template when asked for, so
 * they follow the staff. One output, set by SetOutput, serves all instruments; without it setters
 * just store their values. The instrument list supplies the solo instrument, the values in force
 * at a time and the undoable changes, and without a list these fall back to local state or do
 * nothing.
 */
#include "score-base/midi-link/CMidiInstrument.h"

#include "score-base/midi-link/IInstrumentList.h"
#include "score-base/midi-link/IInstrumentStaff.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "services/CGProperties.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "score-base/user-libraries/CVoices.h"

namespace {

// Shared by all instruments and not owned here. Null means no playback side, so it is tested
// before use.
IMidiInstrumentOutput* g_pOutput = nullptr;

// MIDI status bytes carry the channel in the low four bits, which ChannelWord fills in.
const int STATUS_CONTROL = 0xB0;
const int STATUS_PROGRAM = 0xC0;
const int CONTROLLER_VOLUME = 7;
const int CONTROLLER_PAN = 10;
const int CONTROLLER_SUSTAIN = 64;
const int CONTROLLER_RESET_ALL = 121;
const int CONTROLLER_ALL_NOTES_OFF = 123;

// Engine commands of a device and channel.
const int ENGINE_TIMER_FLAGS = 129;
const int ENGINE_TRANSPOSITION = 130;
const int TIMER_FLAG_VOLUME = 2;
const int TIMER_FLAG_PAN = 4;
const int TIMER_FLAG_MUTE = 128;

// Settings: how voices are coloured (hidden, lowest two bits), the first
// voice colour, the first channel colour.
const unsigned int HIDDEN_VOICE_COLOURS = 160;
const unsigned int SETTING_VOICE_COLOUR = 1554;

}  // namespace

void CMidiInstrument::SetOutput(IMidiInstrumentOutput* output) { g_pOutput = output; }

IMidiInstrumentOutput* CMidiInstrument::GetOutput() { return g_pOutput; }

CMidiInstrument::CMidiInstrument() : CMidiInstrument(MIDI_NO_ID, nullptr) {}

// A new instrument has no program or transposition of its own: both start at the template marker.
// Pan 64 is the centre of the MIDI range 0 to 127.
CMidiInstrument::CMidiInstrument(unsigned int id, IInstrumentList* list)
    : CMidiObject(id),
      m_pList(list),
      m_nUseCount(0),
      m_nNoteUseCount(0),
      m_bAssignmentChanged(false),
      m_pStaff(nullptr),
      m_nVoice(-1),
      m_nBasicInstrument(kTemplateProgram),
      m_nCurrentInstrument(kTemplateProgram),
      m_nChannel(0),
      m_nDevice(0),
      m_bLock(false),
      m_bPercussion(false),
      m_nTransposition(kTemplateTransposition),
      m_nPan(64),
      m_nVolume(100),
      m_bMute(false),
      m_bSolo(false),
      m_bPanFixed(false),
      m_bVolumeFixed(false) {}

CMidiInstrument::~CMidiInstrument() {
  // The staff was handed this pointer in SetCorrespondingScoreStaff and has to drop it before the
  // object is gone.
  if (m_pStaff != nullptr) m_pStaff->ForgetVoiceInstrument(this, m_nVoice);
}

CMidiInstrument* CMidiInstrument::Clone() const {
  // The copy has neither list nor staff, so program, percussion, name and transposition are stored
  // as resolved now; a template marker would find no template there. Pan, volume, mute, solo and
  // the current program start at their defaults. The caller owns the copy.
  auto* copy = new CMidiInstrument(GetID(), nullptr);
  copy->m_nBasicInstrument = GetBasicInstrument();
  copy->m_nVoice = m_nVoice;
  copy->m_nDevice = m_nDevice;
  copy->m_nChannel = m_nChannel;
  copy->m_bLock = m_bLock;
  copy->m_bPercussion = GetPercussion();
  copy->m_strName = GetName();
  copy->m_nTransposition = GetTransposition();
  return copy;
}

void CMidiInstrument::CopyInfoFrom(const CMidiInstrument* other) {
  // Unlike Clone this takes the raw fields, so a template marker stays one and resolves through
  // this instrument's own staff. Name, voice and links are left alone.
  m_nBasicInstrument = other->m_nBasicInstrument;
  m_nChannel = other->m_nChannel;
  m_nDevice = other->m_nDevice;
  m_nTransposition = other->m_nTransposition;
  m_bLock = other->m_bLock;
  m_bPercussion = other->m_bPercussion;
}

CMidi* CMidiInstrument::GetMidi() const { return m_pList == nullptr ? nullptr : m_pList->GetMidi(); }

// Staff link.

CStaff* CMidiInstrument::GetCorrespondingScoreStaff(int* voice) const {
  // The voice is reported even when there is no staff.
  if (voice != nullptr) *voice = m_nVoice;
  return m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentStaff();
}

void CMidiInstrument::SetCorrespondingScoreStaff(IInstrumentStaff* staff, int voice) {
  // The fields are set before the staff is told, so a call back from it with the same pair would
  // end here. A null staff just drops the link.
  if (staff == m_pStaff && voice == m_nVoice) return;
  m_pStaff = staff;
  m_nVoice = voice;
  if (staff != nullptr) staff->SetVoiceInstrument(this, voice);
}

int CMidiInstrument::GetVoiceOrChannel() const { return m_pStaff != nullptr ? m_nVoice : m_nChannel; }

bool CMidiInstrument::HasSpecialName() const { return m_pStaff == nullptr || !m_pStaff->GetOwnStaffName().IsEmpty(); }

// Resolved values.

unsigned char CMidiInstrument::GetBasicInstrument() const {
  // An own program wins, then the low seven bits of the template's program, then 0. A template
  // value of 168 gives 168 & 0x7F = 40.
  if (m_nBasicInstrument < kTemplateProgram) return m_nBasicInstrument;
  const VOICE_TEMPLATE* voice = m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentTemplate();
  return voice == nullptr ? 0 : static_cast<unsigned char>(voice->instrument & 0x7F);
}

unsigned char CMidiInstrument::GetCurrentInstrument() const {
  // A program set during playback goes before the basic one; the marker means there is none.
  return m_nCurrentInstrument < kTemplateProgram ? m_nCurrentInstrument : GetBasicInstrument();
}

int CMidiInstrument::GetTransposition() const {
  if (m_nTransposition != kTemplateTransposition) return m_nTransposition;
  const VOICE_TEMPLATE* voice = m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentTemplate();
  return voice == nullptr ? 0 : voice->transposition;
}

bool CMidiInstrument::GetPercussion() const {
  // With a staff its template alone decides and m_bPercussion is ignored; a staff without a
  // template is not percussion.
  if (m_pStaff == nullptr) return m_bPercussion;
  const VOICE_TEMPLATE* voice = m_pStaff->GetInstrumentTemplate();
  return voice != nullptr && voice->percussion != 0;
}

CString CMidiInstrument::GetName() const { return m_pStaff != nullptr ? m_pStaff->GetInstrumentStaffName() : m_strName; }

void CMidiInstrument::SetName(const CString& name) {
  m_strName = name;
  // GetName prefers the staff's name, so a new name has to reach the staff as well or it would not
  // show. An equal name is not written again.
  if (m_pStaff != nullptr && m_pStaff->GetInstrumentStaffName() != name) m_pStaff->SetStaffNameDirect(name);
}

CString CMidiInstrument::GetMidiInstrumentName() const {
  if (GetPercussion() || m_pList == nullptr) return CString();
  return CMidiInstruments::GetInstrName(GetCurrentInstrument(), static_cast<INSTR_IDENT>(m_pList->GetInstrumentSet()));
}

unsigned long CMidiInstrument::GetColor() const {
  const VOICE_TEMPLATE* voice = m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentTemplate();
  if (voice != nullptr) {
    // The low two bits choose the source: 1 takes the user's colour for the voice, so voice 2
    // reads setting 1554 + 2 = 1556, 2 takes the template's colour, and 0 and 3 give 0. Without a
    // template the channel colour is used instead.
    switch (g_Properties->GetHiddenPropertyValue_dword(HIDDEN_VOICE_COLOURS) & 3) {
      case 1: return static_cast<unsigned long>(g_Properties->GetPropertyValue_int(SETTING_VOICE_COLOUR + m_nVoice));
      case 2: return voice->colour;
      default: return 0;
    }
  }
  return g_pOutput == nullptr ? 0 : g_pOutput->GetChannelColor(m_nChannel);
}

// Values that reach the playback side.

void CMidiInstrument::SetPan(int pan) {
  // Marks the value as set by hand. SetTimerFlags reports the mark to the engine until ResetPan
  // clears it.
  m_bPanFixed = true;
  m_nPan = pan;
  if (g_pOutput != nullptr) g_pOutput->UpdatePan(pan, this);
}

void CMidiInstrument::SetVolume(int volume) {
  m_bVolumeFixed = true;
  m_nVolume = volume;
  if (g_pOutput != nullptr) g_pOutput->UpdateVolume(volume, this);
}

void CMidiInstrument::SetTransposition(int transposition) {
  const VOICE_TEMPLATE* voice = m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentTemplate();
  // A value equal to the template's is stored as the marker, so the instrument keeps following the
  // staff if its template changes later.
  m_nTransposition = voice != nullptr && voice->transposition == transposition ? kTemplateTransposition : transposition;
  if (g_pOutput != nullptr) g_pOutput->UpdateTransposition(m_nTransposition, this);
}

void CMidiInstrument::SetCurrentInstrument(unsigned char program) {
  m_nCurrentInstrument = program;
  // 255 is no program number, so the output gets the basic program in its place.
  if (g_pOutput != nullptr) g_pOutput->UpdateInstrument(program > 254 ? GetBasicInstrument() : program, this);
}

void CMidiInstrument::UpdateFromDevice() {
  MidiChannelState state;
  // If the channel state cannot be had, the stored values stay as they are.
  if (g_pOutput == nullptr || !g_pOutput->GetChannelState(m_nDevice, m_nChannel, state)) return;
  m_nCurrentInstrument = static_cast<unsigned char>(state.program);
  m_nPan = state.pan;
  m_nVolume = state.volume;
  const VOICE_TEMPLATE* voice = m_pStaff == nullptr ? nullptr : m_pStaff->GetInstrumentTemplate();
  // Same rule as in SetTransposition: a device value that matches the template goes back to the
  // marker.
  bool templateValue = m_pStaff != nullptr && voice != nullptr && voice->transposition == state.transposition;
  m_nTransposition = templateValue ? kTemplateTransposition : state.transposition;
}

unsigned long CMidiInstrument::ChannelWord(int status, int data1, int data2) const {
  // Packs status, two data bytes and device from the lowest byte up. Volume 100 for channel 2 of
  // device 1 gives 0x016407B2: status 0xB2, controller 7, value 0x64, device 1. The masks keep an
  // oversized value from spilling into the next byte.
  return static_cast<unsigned long>((status | (m_nChannel & 0x0F)) | ((data1 & 0x7F) << 8) | ((data2 & 0x7F) << 16)) |
         (static_cast<unsigned long>(m_nDevice & 0xFF) << 24);
}

void CMidiInstrument::SetTimerFlags() {
  if (g_pOutput == nullptr) return;
  // The flags add up: a pan set by hand on a muted channel gives 4 + 128 = 132. GetMute also
  // covers channels silenced by another's solo.
  int flags = (m_bPanFixed ? TIMER_FLAG_PAN : 0) | (m_bVolumeFixed ? TIMER_FLAG_VOLUME : 0) |
              (GetMute() ? TIMER_FLAG_MUTE : 0);
  g_pOutput->EngineMessage(ENGINE_TIMER_FLAGS, m_nDevice, m_nChannel, flags);
}

void CMidiInstrument::InitInstrumentState() {
  if (g_pOutput == nullptr || !g_pOutput->HasPlayback()) return;
  // The reset goes first, so that it cannot undo the pan and volume sent after it.
  g_pOutput->ShortMessage(ChannelWord(STATUS_CONTROL, CONTROLLER_RESET_ALL, 0));
  g_pOutput->ShortMessage(ChannelWord(STATUS_PROGRAM, GetCurrentInstrument(), 0));
  g_pOutput->EngineMessage(ENGINE_TRANSPOSITION, m_nDevice, m_nChannel, GetTransposition());
  g_pOutput->ShortMessage(ChannelWord(STATUS_CONTROL, CONTROLLER_PAN, m_nPan));
  g_pOutput->ShortMessage(ChannelWord(STATUS_CONTROL, CONTROLLER_VOLUME, m_nVolume));
  SetTimerFlags();
}

void CMidiInstrument::AllNotesOff() {
  if (g_pOutput != nullptr && g_pOutput->HasPlayback())
    g_pOutput->ShortMessage(ChannelWord(STATUS_CONTROL, CONTROLLER_ALL_NOTES_OFF, 0));
}

void CMidiInstrument::AllPedalsOff() {
  // Notes held by the sustain pedal may ring on after AllNotesOff, so silencing a channel can need
  // both calls.
  if (g_pOutput != nullptr && g_pOutput->HasPlayback())
    g_pOutput->ShortMessage(ChannelWord(STATUS_CONTROL, CONTROLLER_SUSTAIN, 0));
}

// Mute and solo.

bool CMidiInstrument::GetMute() const {
  CMidiInstrument* solo = m_pList == nullptr ? nullptr : m_pList->GetSoloInstrument();
  // A solo overrides the mute flags: with a solo on device 0, channel 3, instruments on that pair
  // sound even if muted, and the others are silent.
  if (solo != nullptr) return !IsSameDevChan(solo);
  return m_bMute;
}

void CMidiInstrument::SetMute(bool mute) {
  m_bMute = mute;
  if (m_pList == nullptr) return;
  // Instruments on the same device and channel share one sound channel, so their mute flags are
  // kept equal.
  for (int i = 0; i < m_pList->GetNumInstruments(); ++i) {
    CMidiInstrument* other = m_pList->GetInstrumentAt(i);
    if (other != this && IsSameDevChan(other)) other->m_bMute = mute;
  }
}

bool CMidiInstrument::GetSolo() const {
  if (m_pList == nullptr) return m_bSolo;
  CMidiInstrument* solo = m_pList->GetSoloInstrument();
  return solo != nullptr && IsSameDevChan(solo);
}

void CMidiInstrument::SetSolo(bool solo) {
  if (m_pList == nullptr) {
    m_bSolo = solo;
    return;
  }
  // In a list the list's solo pointer is the one truth, so the own flag stays false. Switching off
  // clears that pointer only if it is this instrument; a solo held by another stays.
  m_bSolo = false;
  if (solo)
    m_pList->SetSoloInstrument(this);
  else if (m_pList->GetSoloInstrument() == this)
    m_pList->SetSoloInstrument(nullptr);
}

bool CMidiInstrument::IsSameDevChan(const CMidiInstrument* other) const {
  // A null instrument counts as the same channel, so GetMute and GetSolo test for null before they
  // ask.
  return other == nullptr || (other->m_nChannel == m_nChannel && other->m_nDevice == m_nDevice);
}

// State at a playback start.

void CMidiInstrument::ResetCurrentInstrument(CMidiTrack* track, long time) {
  // If no program change is in force at the time, the marker stays and GetCurrentInstrument falls
  // back to the basic program.
  m_nCurrentInstrument = kTemplateProgram;
  int program = 0;
  if (track != nullptr && m_pList != nullptr && m_pList->FindValueInForce(this, track, time, STATUS_PROGRAM, 0, program))
    m_nCurrentInstrument = static_cast<unsigned char>(program & 0x7F);
}

void CMidiInstrument::ResetVolume(CMidiTrack* track, long time) {
  m_nVolume = 100;
  int value = 0;
  if (track != nullptr && m_pList != nullptr &&
      m_pList->FindValueInForce(this, track, time, STATUS_CONTROL, CONTROLLER_VOLUME, value))
    m_nVolume = (value >> 7) & 0x7F;
  m_bVolumeFixed = false;
  if (g_pOutput != nullptr) g_pOutput->UpdateVolume(m_nVolume, this);
}

void CMidiInstrument::ResetPan(CMidiTrack* track, long time) {
  m_nPan = 64;
  int value = 0;
  if (track != nullptr && m_pList != nullptr &&
      m_pList->FindValueInForce(this, track, time, STATUS_CONTROL, CONTROLLER_PAN, value))
    m_nPan = (value >> 7) & 0x7F;
  // Sent even when no pan event was found, so that the playback side returns to the centre.
  if (g_pOutput != nullptr) g_pOutput->UpdatePan(m_nPan, this);
  m_bPanFixed = false;
}

// Undoable changes.

void CMidiInstrument::OpRemove(CScoreOperator* op) {
  if (m_pList != nullptr) m_pList->OpRemoveInstrument(op, this);
}

void CMidiInstrument::OpChangeInstrument(CScoreOperator* op, int program) {
  // Compares with the resolved program, so choosing the one already in effect, even one from the
  // template, makes no undoable change.
  if (GetBasicInstrument() == program || m_pList == nullptr) return;
  m_pList->OpChangeProgram(op, this, program);
}

void CMidiInstrument::OpSetControlAtTime(CScoreOperator* op, long time, int controller, int value) {
  if (m_pList != nullptr) m_pList->OpSetControlAtTime(op, this, time, controller, value);
}
