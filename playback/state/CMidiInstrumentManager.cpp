/*
 * Shares out the channels of the enabled MIDI output devices among a model's instruments and
 * tracks which instruments occupy them. Assignment only writes a device and channel into the
 * instruments: it counts the available channels, picks a strategy from the demand and walks the
 * channels, normally stepping past those of locked instruments. Realization then makes an address
 * live: the channel record takes the instrument's values, m_Realized counts its holders and
 * m_Channels lists the instruments on each channel, and these three have to stay in step. A live
 * change goes into the record first, after which the instruments listed on that channel read it
 * back.
 */
#include "playback/state/CMidiInstrumentManager.h"

#include <algorithm>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiPlayback.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

namespace {

const DWORD kCmdChangeDevChan = 156;
const int kChannels = 16;
// Marks a channel record as unoccupied. MIDI programs run from 0 to 127, so the mark cannot be
// mistaken for a real one.
const unsigned char kFreeProgram = 255;

// The colour settings of channels 0 to 15.
const UINT kFirstChannelColour = 1284;
// Hidden setting: velocity also sent as modulation.
const UINT kVelocityAsModulation = 1825;

// Lets the loops below run zero times for a null model or one without an instrument list. The
// empty list is static because a reference to it is returned.
const std::vector<CMidiInstrument*>& InstrumentsOf(CMidi* midi) {
  static const std::vector<CMidiInstrument*> none;
  CInstrumentList* list = midi != nullptr ? midi->GetInstrumentList() : nullptr;
  return list != nullptr ? list->GetInstruments() : none;
}

bool Used(const CMidiInstrument* i) { return i->GetUseCount() != 0; }
bool HasNotes(const CMidiInstrument* i) { return i->GetNoteUseCount() != 0; }

// Writes the address only. The percussion flag, the channel record and m_Channels stay as they
// are, so a caller moving a realized instrument has to update those itself.
void Give(CMidiInstrument* instrument, int device, int channel) {
  instrument->SetDevice(device);
  instrument->SetChannel(static_cast<unsigned char>(channel));
}

}  // namespace

CMidiInstrumentManager* CMidiInstrumentManager::m_pInstance = nullptr;

// The two mask hooks are read once, when GetInstance makes the manager, so they must be set before
// its first call.
DWORD (*CMidiInstrumentManager::s_pStoredOutputMask)() = nullptr;
DWORD (*CMidiInstrumentManager::s_pStoredInputMask)() = nullptr;
bool (*CMidiInstrumentManager::s_pRunDeviceDialog)(DeviceChoice&) = nullptr;
bool (*CMidiInstrumentManager::s_pRunInstrumentDialog)(std::vector<CMidiOutDev>&) = nullptr;
void (*CMidiInstrumentManager::s_pDevicesChanged)() = nullptr;
void (*CMidiInstrumentManager::s_pReopenConsole)() = nullptr;

CMidiInstrumentManager* CMidiInstrumentManager::GetInstance() {
  if (m_pInstance == nullptr) {
    const DWORD outputs = s_pStoredOutputMask != nullptr ? s_pStoredOutputMask() : 1;
    const DWORD inputs = s_pStoredInputMask != nullptr ? s_pStoredInputMask() : 0;
    // The result of new is not stored here because the constructor puts itself into m_pInstance.
    new CMidiInstrumentManager(CMidiOutDev::EnumerateDevices(), CMidiInpDev::EnumerateDevices(), outputs, inputs);
  }
  return m_pInstance;
}

// Deletes the manager registered in m_pInstance, which must therefore have come from new. The
// destructor clears the pointer, so the next GetInstance builds a fresh manager.
void CMidiInstrumentManager::DeleteInstance() { delete m_pInstance; }

CMidiInstrumentManager::CMidiInstrumentManager(std::vector<CMidiOutDev> outputs, std::vector<CMidiInpDev> inputs,
                                               DWORD outputMask, DWORD inputMask)
    : m_Outputs(std::move(outputs)), m_nOutputMask(outputMask), m_Inputs(std::move(inputs)), m_nInputMask(inputMask) {
  // An empty output mask falls back to bit 0, so a new manager starts with device 0 enabled.
  if (m_nOutputMask == 0) m_nOutputMask = 1;
  // Each new manager takes over all three registrations, replacing an earlier manager without
  // deleting it.
  m_pInstance = this;
  PlaybackPeers::SetInstrumentManager(this);
  CMidiInstrument::SetOutput(this);
  CMidiTimerDll::EnableSound(m_nOutputMask);
}

CMidiInstrumentManager::~CMidiInstrumentManager() {
  // Each registration is cleared only if it still points here, so destroying an older manager does
  // not unhook a newer one.
  if (m_pInstance == this) m_pInstance = nullptr;
  if (PlaybackPeers::InstrumentManager() == this) PlaybackPeers::SetInstrumentManager(nullptr);
  if (CMidiInstrument::GetOutput() == this) CMidiInstrument::SetOutput(nullptr);
}

// ---- Devices

bool CMidiInstrumentManager::IsEnabled(int device) const {
  // The device must be in the list and have its mask bit set. The test against 32 comes before the
  // shift because shifting a 32-bit mask by 32 or more is undefined.
  return device >= 0 && device < static_cast<int>(m_Outputs.size()) && device < 32 && ((m_nOutputMask >> device) & 1);
}

// Returns null for a device or channel out of range. The mask is not consulted, so the record of a
// disabled device can still be reached. The pointer leads into m_Outputs and must not be kept
// across a replacement of that list.
CMidiChannelRecord* CMidiInstrumentManager::Record(int device, int channel) {
  if (device < 0 || device >= static_cast<int>(m_Outputs.size()) || channel < 0 || channel >= kChannels) return nullptr;
  return &m_Outputs[static_cast<size_t>(device)].m_channels[channel];
}

// The mask is kept here for the channel walks and also passed to the engine, so both work with the
// same set of devices.
void CMidiInstrumentManager::SetDeviceMask(DWORD mask) {
  m_nOutputMask = mask;
  CMidiTimerDll::EnableSound(mask);
}

// The lowest set bit wins: mask 6 has bits 1 and 2, which gives device 1. An empty mask gives -1.
// The number is not checked against the length of the device list.
int CMidiInstrumentManager::GetDefaultDevice() const {
  for (int n = 0; n < 32; ++n)
    if ((m_nOutputMask >> n) & 1) return n;
  return -1;
}

int CMidiInstrumentManager::GetDefaultInputDevice() const {
  for (int n = 0; n < 32; ++n)
    if ((m_nInputMask >> n) & 1) return n;
  return -1;
}

bool CMidiInstrumentManager::GetDefaultDrumDeviceAndChannel(int& device, int& channel) const {
  return FirstChannel(device, channel, true);
}

bool CMidiInstrumentManager::IsPercussionChannel(int device, int channel) const {
  if (device < 0 || device >= static_cast<int>(m_Outputs.size())) return false;
  return m_Outputs[static_cast<size_t>(device)].IsPercussionChannel(channel);
}

// Counts the channels of enabled devices by kind; the strategies are chosen from these totals. Two
// enabled devices with one percussion channel each give 30 melodic and 2 drum channels.
void CMidiInstrumentManager::GetPorts(int& melodic, int& drums) const {
  melodic = drums = 0;
  for (int d = 0; d < static_cast<int>(m_Outputs.size()); ++d) {
    if (!IsEnabled(d)) continue;
    for (int c = 0; c < kChannels; ++c) (IsPercussionChannel(d, c) ? drums : melodic)++;
  }
}

void CMidiInstrumentManager::SendSoundChange() {
  for (int d = 0; d < static_cast<int>(m_Outputs.size()); ++d)
    if (IsEnabled(d)) m_Outputs[static_cast<size_t>(d)].SendSoundChange();
}

// Devices are matched by internal number rather than by position, so the two lists may differ in
// order or length. Only the bank lists are taken over; a device without a match keeps its own.
void CMidiInstrumentManager::SetDevices(const std::vector<CMidiOutDev>& devices) {
  for (const CMidiOutDev& given : devices)
    for (CMidiOutDev& own : m_Outputs)
      if (own.GetInternalDeviceNumber() == given.GetInternalDeviceNumber()) own.m_banks = given.m_banks;
}

unsigned long CMidiInstrumentManager::GetChannelColor(int channel) const {
  // A negative channel keeps its sign and reads below the colours: 0.
  return g_Properties->GetPropertyValue_dword(static_cast<UINT>(static_cast<int>(kFirstChannelColour) + channel % kChannels));
}

bool CMidiInstrumentManager::OnDevicesSettings() {
  if (s_pRunDeviceDialog == nullptr) return false;
  // The dialog edits copies, so a cancel leaves the lists, the masks and the setting untouched.
  DeviceChoice choice;
  choice.outputs = m_Outputs;
  choice.inputs = m_Inputs;
  choice.outputMask = m_nOutputMask;
  choice.inputMask = m_nInputMask;
  choice.velocityAsModulation = g_Properties->GetHiddenPropertyValue_bool(kVelocityAsModulation);
  if (!s_pRunDeviceDialog(choice)) return false;
  g_Properties->SetHiddenPropertyValue_bool(kVelocityAsModulation, choice.velocityAsModulation);
  if (s_pDevicesChanged != nullptr) s_pDevicesChanged();
  m_Inputs = choice.inputs;
  m_Outputs = choice.outputs;
  CMidiPlayback* playback = CMidiPlayback::GetInstance(true);
  // The masks are changed between stopping and restarting the echo, so the echo starts again on
  // the new choice of devices.
  if (playback == nullptr || !playback->StopEcho()) return false;
  SetDevices(choice.outputs);
  SetDeviceMask(choice.outputMask);
  SetInputDeviceMask(choice.inputMask);
  if (!playback->StartEcho()) return false;
  if (s_pReopenConsole != nullptr) s_pReopenConsole();
  return true;
}

void CMidiInstrumentManager::OnInstrumentSettings() {
  if (s_pRunInstrumentDialog == nullptr) return;
  // Works on a copy so that a cancelled dialog changes nothing. On OK, SetDevices takes only the
  // bank lists from it.
  std::vector<CMidiOutDev> devices = m_Outputs;
  if (s_pRunInstrumentDialog(devices)) SetDevices(devices);
}

// ---- Channel walks

bool CMidiInstrumentManager::FirstChannel(int& device, int& channel, bool percussion) const {
  for (int d = 0; d < static_cast<int>(m_Outputs.size()); ++d) {
    if (!IsEnabled(d)) continue;
    for (int c = 0; c < kChannels; ++c)
      if (IsPercussionChannel(d, c) == percussion) {
        device = d;
        channel = c;
        return true;
      }
  }
  device = channel = 0;
  return false;
}

// Continues after the given position and then starts at channel 0 of each later enabled device. If
// channel 9 is percussion, a melodic walk goes from device 0, channel 8 to channel 10, and from
// channel 15 to the next enabled device. A negative device starts the walk at device 0, channel 0
// inclusive.
bool CMidiInstrumentManager::NextChannel(int& device, int& channel, bool percussion) const {
  for (int d = std::max(device, 0); d < static_cast<int>(m_Outputs.size()); ++d) {
    if (!IsEnabled(d)) continue;
    for (int c = d == device ? channel + 1 : 0; c < kChannels; ++c)
      if (IsPercussionChannel(d, c) == percussion) {
        device = d;
        channel = c;
        return true;
      }
  }
  device = channel = 0;
  return false;
}

// Takes the first channel of the wanted kind and steps on while a locked instrument holds it. If
// all of them are held, NextChannel has already set both numbers to 0.
bool CMidiInstrumentManager::FirstChannel(int& device, int& channel, bool percussion, const ChannelMap& locked) const {
  if (!FirstChannel(device, channel, percussion)) return false;
  while (locked.count(DevChan(device, static_cast<unsigned char>(channel))) != 0)
    if (!NextChannel(device, channel, percussion)) return false;
  return true;
}

bool CMidiInstrumentManager::NextChannel(int& device, int& channel, bool percussion, const ChannelMap& locked) const {
  // The step comes before the test, so the given position itself is never returned again while the
  // walk moves forward.
  do {
    if (!NextChannel(device, channel, percussion)) return false;
  } while (locked.count(DevChan(device, static_cast<unsigned char>(channel))) != 0);
  return true;
}

// Looks for an unoccupied record, whereas the walks above go by kind and locks alone. The result
// therefore depends on what is realized at the moment.
bool CMidiInstrumentManager::FindFreeChannel(int& device, int& channel, bool percussion) const {
  for (int d = 0; d < static_cast<int>(m_Outputs.size()); ++d) {
    if (!IsEnabled(d)) continue;
    for (int c = 0; c < kChannels; ++c)
      if (m_Outputs[static_cast<size_t>(d)].m_channels[c].m_program == kFreeProgram && IsPercussionChannel(d, c) == percussion) {
        device = d;
        channel = c;
        return true;
      }
  }
  device = channel = 0;
  return false;
}

// ---- Assignment

bool CMidiInstrumentManager::AssignInstrumentsForMidi(CMidi* midi) {
  int melodic, drums;
  GetPorts(melodic, drums);
  int usedM = 0, usedP = 0, notesM = 0, notesP = 0;
  for (const CMidiInstrument* i : InstrumentsOf(midi)) {
    // Locked instruments are counted too, since they occupy channels of the same totals.
    if (Used(i)) (i->GetPercussion() ? usedP : usedM)++;
    if (HasNotes(i)) (i->GetPercussion() ? notesP : notesM)++;
  }
  // Chooses by comparing channels with demand. The extra 1 is the single channel that the
  // instruments without notes share. With 15 channels and 18 used instruments, 14 with notes need
  // 14 + 1 = 15 and still fit, so the result is 1; 15 with notes need 16, so the result is 2.
  auto choose = [](int ports, int used, int notes) {
    if (ports >= used) return 0;                                  // normal
    if (ports < notes + (notes < used ? 1 : 0)) return 2;         // merge
    return 1;                                                     // with notes
  };
  bool ok;
  switch (choose(melodic, usedM, notesM)) {
    case 0: ok = AssignInstrumentsNormal(midi); break;
    case 2: ok = AssignInstrumentsMerge(midi); break;
    default: ok = AssignInstrumentsWithNotesNormal(midi); break;
  }
  // Drums are assigned even when the melodic instruments did not fit; the two results are joined
  // only at the end.
  bool drumsOk;
  switch (choose(drums, usedP, notesP)) {
    case 0: drumsOk = AssignDrumsNormal(midi); break;
    case 2: drumsOk = AssignDrumsMerge(midi); break;
    default: drumsOk = AssignDrumsWithNotesNormal(midi); break;
  }
  return ok && drumsOk;
}

// Collects the channels that locked instruments hold, and repairs their addresses on the way: a
// disabled device is replaced by the default one, and a channel of 16 or more by the first channel
// of the right kind on that device. It therefore has to run before channels are handed out.
// Several locked instruments may share one key.
CMidiInstrumentManager::ChannelMap CMidiInstrumentManager::GetLockedInstruments(CMidi* midi, bool percussion) {
  ChannelMap locked;
  for (CMidiInstrument* i : InstrumentsOf(midi)) {
    if (!Used(i) || !i->GetLock() || i->GetPercussion() != percussion) continue;
    if (!IsEnabled(i->GetDevice())) i->SetDevice(GetDefaultDevice());
    if (i->GetChannel() >= kChannels) {
      // Used if the device has no channel of the wanted kind: 9 for drums, 0 for melodic
      // instruments.
      int channel = percussion ? 9 : 0;
      for (int c = 0; c < kChannels; ++c)
        if (IsPercussionChannel(i->GetDevice(), c) == percussion) {
          channel = c;
          break;
        }
      i->SetChannel(static_cast<unsigned char>(channel));
    }
    locked.insert({DevChan(i->GetDevice(), i->GetChannel()), i});
  }
  return locked;
}

// Gives each used, unlocked instrument of the kind the next channel in list order. It does not
// check that the channels suffice; AssignInstrumentsForMidi chooses it when they cover the used
// instruments.
bool CMidiInstrumentManager::AssignNormal(CMidi* midi, bool percussion) {
  const ChannelMap locked = GetLockedInstruments(midi, percussion);
  int device, channel;
  FirstChannel(device, channel, percussion, locked);
  for (CMidiInstrument* i : InstrumentsOf(midi)) {
    if (!Used(i) || i->GetLock() || i->GetPercussion() != percussion) continue;
    Give(i, device, channel);
    NextChannel(device, channel, percussion, locked);
  }
  return true;
}

bool CMidiInstrumentManager::AssignWithNotes(CMidi* midi, bool percussion) {
  const ChannelMap locked = GetLockedInstruments(midi, percussion);
  int device, channel;
  FirstChannel(device, channel, percussion, locked);
  for (CMidiInstrument* i : InstrumentsOf(midi)) {
    if (!HasNotes(i) || i->GetLock() || i->GetPercussion() != percussion) continue;
    Give(i, device, channel);
    NextChannel(device, channel, percussion, locked);
  }
  // The walk now stands on the channel after the last one handed out, and all instruments without
  // notes share it. With channel 9 as percussion, 12 instruments with notes take 0 to 8 and 10 to
  // 12, and the silent ones go to 13.
  for (CMidiInstrument* i : InstrumentsOf(midi))
    if (Used(i) && !HasNotes(i) && !i->GetLock() && i->GetPercussion() == percussion) Give(i, device, channel);
  return true;
}

// Puts several instruments on one channel by grouping them under a key, one channel for each
// distinct key. It tries finer groupings before coarser ones and returns false if even the last
// needs more channels than remain.
bool CMidiInstrumentManager::AssignInstrumentsMerge(CMidi* midi) {
  int melodic, drums;
  GetPorts(melodic, drums);
  const ChannelMap locked = GetLockedInstruments(midi, false);
  // Channels left for the groups. Each locked instrument takes one off, even where two of them
  // share a channel.
  const int budget = melodic - static_cast<int>(locked.size());
  std::vector<CMidiInstrument*> candidates;
  for (CMidiInstrument* i : InstrumentsOf(midi))
    if (HasNotes(i) && !i->GetLock() && !i->GetPercussion()) candidates.push_back(i);
  using Plan = std::multimap<std::pair<int, int>, CMidiInstrument*>;
  auto plan = [&](auto key) {
    Plan p;
    for (CMidiInstrument* i : candidates) p.insert({key(i), i});
    return p;
  };
  // Instruments without a numbered staff are keyed by their negated program, so those with the
  // same program still fall together.
  auto staffKey = [](const CMidiInstrument* i) {
    CStaff* staff = i->GetCorrespondingScoreStaff();
    const int number = staff != nullptr ? staff->GetNumberNoOssia() : -1;
    return number >= 0 ? number : -static_cast<int>(i->GetBasicInstrument());
  };
  Plan chosen;
  bool decided = false;
  // With a score, grouping goes by staff and program first, then by staff alone. Keys (0,0),
  // (0,40), (1,0), (1,0), (2,0) make 4 groups; with a budget of 3 the programs are dropped and
  // staves 0, 1 and 2 fit.
  if (midi != nullptr && midi->GetCorrespondingScore() != nullptr) {
    chosen = plan([&](const CMidiInstrument* i) { return std::make_pair(staffKey(i), int(i->GetBasicInstrument())); });
    if (CountDistinct(chosen) > budget) chosen = plan([&](const CMidiInstrument* i) { return std::make_pair(staffKey(i), 0); });
    decided = CountDistinct(chosen) <= budget;
  }
  // Without a score, or with too many staves, grouping goes by program and transposition, then by
  // program alone. This last plan is kept even if it does not fit.
  if (!decided) {
    chosen = plan([](const CMidiInstrument* i) { return std::make_pair(int(i->GetBasicInstrument()), i->GetTransposition()); });
    if (CountDistinct(chosen) > budget)
      chosen = plan([](const CMidiInstrument* i) { return std::make_pair(int(i->GetBasicInstrument()), 0); });
  }
  bool fits = CountDistinct(chosen) <= budget;
  int device, channel;
  FirstChannel(device, channel, false, locked);
  // The multimap is sorted, so instruments with equal keys are neighbours. The channel advances
  // only where the key changes.
  for (auto it = chosen.begin(); it != chosen.end(); ++it) {
    auto next = std::next(it);
    if (next == chosen.end()) {
      // If the groups do not fit, the last instrument in the plan keeps the address it had.
      if (fits) Give(it->second, device, channel);
      break;
    }
    Give(it->second, device, channel);
    if (next->first != it->first && !NextChannel(device, channel, false, locked)) {
      fits = false;
      break;
    }
  }
  // Steps past the last group's channel so that the instruments without notes get one of their own
  // where another is left.
  NextChannel(device, channel, false, locked);
  for (CMidiInstrument* i : InstrumentsOf(midi))
    if (Used(i) && !HasNotes(i) && !i->GetLock() && !i->GetPercussion()) Give(i, device, channel);
  return fits;
}

// Puts all unlocked drums on a single channel. That is the lowest device and channel held by a
// locked drum instrument, or else the first percussion channel of the enabled devices; with
// neither, nothing is changed and the result is false.
bool CMidiInstrumentManager::AssignDrumsMerge(CMidi* midi) {
  const ChannelMap locked = GetLockedInstruments(midi, true);
  int device, channel;
  if (!locked.empty()) {
    device = locked.begin()->first.first;
    channel = locked.begin()->first.second;
  } else if (!FirstChannel(device, channel, true)) {
    return false;
  }
  for (CMidiInstrument* i : InstrumentsOf(midi))
    if (Used(i) && !i->GetLock() && i->GetPercussion()) Give(i, device, channel);
  return true;
}

// Moves one instrument to a given address, which must be in range but need not be on an enabled
// device. The target channel decides whether the instrument counts as percussion afterwards. Only
// a realized instrument involves the engine and the channel table.
bool CMidiInstrumentManager::ChangeInstrumentDevChan(CMidiInstrument* instrument, int device, int channel) {
  if (instrument == nullptr || device < 0 || device >= static_cast<int>(m_Outputs.size()) || channel < 0 ||
      channel > 15)
    return false;
  const bool percussion = IsPercussionChannel(device, channel);
  const bool realized = IsInstrumentRealized(instrument);
  if (realized) {
    const int oldCode = static_cast<int>(CMidiTimerDll::FormatDevChan(instrument->GetDevice(), instrument->GetChannel()));
    const int newCode = static_cast<int>(CMidiTimerDll::FormatDevChan(device, channel));
    if (oldCode != newCode)
      CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDevChanMessage(kCmdChangeDevChan, oldCode, newCode), 0);
    // Must come before Give, while the instrument still carries the old device and channel.
    instrument->AllNotesOff();
    const DevChan old(instrument->GetDevice(), instrument->GetChannel());
    // Other instruments may be listed under the same key, so the entry is found by its pointer.
    // The loop has to end after the erase because the iterator is no longer valid.
    for (auto range = m_Channels.equal_range(old); range.first != range.second; ++range.first)
      if (range.first->second == instrument) {
        m_Channels.erase(range.first);
        break;
      }
    m_Channels.insert({DevChan(device, static_cast<unsigned char>(channel)), instrument});
  }
  instrument->SetPercussion(percussion);
  Give(instrument, device, channel);
  // Comes last so that the state is set up at the new address.
  if (realized) instrument->InitInstrumentState();
  return true;
}

// ---- Realization

bool CMidiInstrumentManager::IsInstrumentRealized(const CMidiInstrument* instrument) const {
  return instrument != nullptr && m_Realized.count(instrument) != 0;
}

// A null instrument frees the channel by marking its record. Otherwise the instrument moves to the
// channel, its values fill the record and it counts as realized once. Calling this for an
// instrument already realized would reset its count and add a second table entry, so both callers
// that pass an instrument check first.
bool CMidiInstrumentManager::SetChannelInstrument(int device, int channel, CMidiInstrument* instrument) {
  CMidiChannelRecord* record = Record(device, channel);
  if (instrument == nullptr) {
    if (record != nullptr) record->m_program = kFreeProgram;
    return true;
  }
  Give(instrument, device, channel);
  if (record != nullptr) {
    record->m_program = instrument->GetBasicInstrument();
    record->m_transposition = static_cast<int8_t>(instrument->GetTransposition());
    record->m_pan = static_cast<uint32_t>(instrument->GetPan());
    record->m_volume = static_cast<uint32_t>(instrument->GetVolume());
  }
  instrument->InitInstrumentState();
  m_Realized[instrument] = 1;
  m_Channels.insert({DevChan(device, static_cast<unsigned char>(channel)), instrument});
  return true;
}

// Counts its holders: a second call for the same instrument only raises the count, and each call
// needs its own UnrealizeInstrument. A locked instrument keeps its address; another one gets a
// free channel of its kind, or device 0, channel 0 if none is free.
bool CMidiInstrumentManager::RealizeInstrument(CMidiInstrument* instrument) {
  if (instrument == nullptr) return false;
  auto it = m_Realized.find(instrument);
  if (it != m_Realized.end()) {
    ++it->second;
    return true;
  }
  int device = instrument->GetDevice(), channel = instrument->GetChannel();
  if (!instrument->GetLock()) FindFreeChannel(device, channel, instrument->GetPercussion());
  return SetChannelInstrument(device, channel, instrument);
}

void CMidiInstrumentManager::RealizeMidiInstruments(CMidi* midi) {
  if (midi == nullptr) return;
  // The assignment is brought up to date first because the loop below realizes the instruments at
  // the addresses they carry. Instruments already realized keep their count.
  midi->UpdateInstrumentAssignment();
  for (CMidiInstrument* i : InstrumentsOf(midi))
    if (Used(i) && !IsInstrumentRealized(i)) SetChannelInstrument(i->GetDevice(), i->GetChannel(), i);
}

// Gives back one hold and does nothing while others remain. The table entry is looked up under the
// instrument's present address, which is why ChangeInstrumentDevChan moves the entry along with
// the instrument.
void CMidiInstrumentManager::UnrealizeInstrument(CMidiInstrument* instrument) {
  auto it = m_Realized.find(instrument);
  if (it == m_Realized.end()) return;
  if (--it->second >= 1) return;
  m_Realized.erase(it);
  const DevChan at(instrument->GetDevice(), instrument->GetChannel());
  for (auto range = m_Channels.equal_range(at); range.first != range.second; ++range.first)
    if (range.first->second == instrument) {
      m_Channels.erase(range.first);
      break;
    }
  // A shared channel is freed only by its last instrument. With two instruments on device 0,
  // channel 3, the first to leave keeps the record occupied and the second sets it to 255.
  if (m_Channels.count(at) == 0) SetChannelInstrument(at.first, at.second, nullptr);
}

void CMidiInstrumentManager::UnrealizeMidiInstruments(CMidi* midi) {
  for (CMidiInstrument* i : InstrumentsOf(midi)) UnrealizeInstrument(i);
}

void CMidiInstrumentManager::UpdateInstrumentsOnDevChan(int device, int channel) {
  auto range = m_Channels.equal_range(DevChan(device, static_cast<unsigned char>(channel)));
  for (auto it = range.first; it != range.second; ++it) it->second->UpdateFromDevice();
}

// The caller must have written the record already, since the instruments on the channel now update
// from the device. The console is notified afterwards.
void CMidiInstrumentManager::AfterLiveChange(CMidiInstrument* instrument, long code) {
  UpdateInstrumentsOnDevChan(instrument->GetDevice(), instrument->GetChannel());
  CMidi* midi = instrument->GetMidi();
  PlaybackPeers::NotifyUpdate(midi != nullptr ? midi->GetDocument() : nullptr, code);
}

// Like the pan and transposition updates below, this does nothing unless the instrument is
// realized, because only then does its address stand for a channel it occupies.
void CMidiInstrumentManager::UpdateVolume(int volume, CMidiInstrument* instrument) {
  if (!IsInstrumentRealized(instrument)) return;
  if (CMidiChannelRecord* r = Record(instrument->GetDevice(), instrument->GetChannel())) r->m_volume = uint32_t(volume);
  AfterLiveChange(instrument, INSTRUMENT_UPDATE_VOLUME);
}

void CMidiInstrumentManager::UpdatePan(int pan, CMidiInstrument* instrument) {
  if (!IsInstrumentRealized(instrument)) return;
  if (CMidiChannelRecord* r = Record(instrument->GetDevice(), instrument->GetChannel())) r->m_pan = uint32_t(pan);
  AfterLiveChange(instrument, INSTRUMENT_UPDATE_PAN);
}

void CMidiInstrumentManager::UpdateTransposition(int semitones, CMidiInstrument* instrument) {
  if (!IsInstrumentRealized(instrument)) return;
  if (CMidiChannelRecord* r = Record(instrument->GetDevice(), instrument->GetChannel()))
    r->m_transposition = static_cast<int8_t>(semitones);
  AfterLiveChange(instrument, INSTRUMENT_UPDATE_TRANSPOSITION);
}

void CMidiInstrumentManager::UpdateInstrument(int program, CMidiInstrument* instrument) {
  if (instrument == nullptr) return;
  if (IsInstrumentRealized(instrument)) {
    if (CMidiChannelRecord* r = Record(instrument->GetDevice(), instrument->GetChannel()))
      r->m_program = static_cast<uint8_t>(program);
    AfterLiveChange(instrument, INSTRUMENT_UPDATE_PROGRAM);
    return;
  }
  CMidi* midi = instrument->GetMidi();
  // An instrument that is not realized has no live record. Its program can still change the merge
  // groups, so the whole model is assigned anew. The assignment reads the program from the
  // instrument, not from the argument.
  if (midi != nullptr) AssignInstrumentsForMidi(midi);
  PlaybackPeers::NotifyUpdate(midi != nullptr ? midi->GetDocument() : nullptr, INSTRUMENT_UPDATE_PROGRAM);
}

// ---- The instruments' playback side

bool CMidiInstrumentManager::GetChannelState(int device, int channel, MidiChannelState& state) const {
  if (device < 0 || device >= static_cast<int>(m_Outputs.size()) || channel < 0 || channel >= kChannels) return false;
  const CMidiChannelRecord& r = m_Outputs[static_cast<size_t>(device)].m_channels[channel];
  state.program = r.m_program;
  state.pan = static_cast<int>(r.m_pan);
  state.volume = static_cast<int>(r.m_volume);
  state.transposition = r.m_transposition;
  return true;
}

bool CMidiInstrumentManager::HasPlayback() const { return CMidiPlayback::GetInstance(false) != nullptr; }

// The message is dropped when there is no playback object.
void CMidiInstrumentManager::ShortMessage(unsigned long word) {
  if (CMidiPlayback* playback = CMidiPlayback::GetInstance(false)) playback->ShortMessage(static_cast<DWORD>(word));
}

void CMidiInstrumentManager::EngineMessage(int code, int device, int channel, int value) {
  CMidiTimerDll::MidiMessage(
      CMidiTimerDll::FormatMidiMessage(static_cast<DWORD>(code), device, channel, value), 0);
}
