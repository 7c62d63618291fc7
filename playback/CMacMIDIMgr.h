// The MIDI device manager behind the class library's midiOut and midiIn
// functions (IMidiDeviceManager): output devices are the MIDI system's
// destinations, input devices its sources, and any output id that is no
// destination (-1 among them) opens the built-in synthesiser, "Internal
// Playback". One instance (sm_manager), created when the engine loads.
//
// Results are the multimedia codes: 0 success, 1 general error, 2 bad
// device id, 5 invalid handle or failed send, 7 no memory, 8 not supported,
// 11 invalid parameter, 67 not ready, 70 a message a MIDI port cannot take.
#pragma once

#include <atomic>

#include "framework/foundation/Win32Multimedia.h"
#include "playback/CCoreMIDIClient.h"
#include "playback/CQTMIDINoteAllocator.h"

// An open output: a MIDI destination or the built-in synthesiser.
class CMacMIDIOutObject {
 public:
  virtual ~CMacMIDIOutObject() = default;
};

class CCoreMIDIOutObject : public CMacMIDIOutObject {
 public:
  explicit CCoreMIDIOutObject(CCoreMIDIDestination* destination) : m_destination(destination) {}
  ~CCoreMIDIOutObject() override { delete m_destination; }
  CCoreMIDIDestination* GetDestination() const { return m_destination; }

 private:
  CCoreMIDIDestination* m_destination;
};

class CQTMIDIOutObject : public CMacMIDIOutObject {
 public:
  explicit CQTMIDIOutObject(CQTMIDINoteAllocator* allocator) : m_allocator(allocator) {}
  CQTMIDINoteAllocator* GetAllocator() const { return m_allocator; }

 private:
  CQTMIDINoteAllocator* m_allocator;  // not owned
};

class CMacMIDIMgr : public IMidiDeviceManager {
 public:
  // Registers itself as sm_manager and as the class library's manager.
  CMacMIDIMgr();
  // Unregisters; deletes the client (with its ports) and the synthesiser.
  ~CMacMIDIMgr() override;
  CMacMIDIMgr(const CMacMIDIMgr&) = delete;
  CMacMIDIMgr& operator=(const CMacMIDIMgr&) = delete;

  // Creates the MIDI client and the built-in synthesiser with its 16
  // channels (channel 10 a drum kit). A machine without a sequencer has a
  // client without endpoints: that is no failure.
  bool Initialize();

  UINT OutGetNumDevs();
  UINT InGetNumDevs();
  MMRESULT OutGetDevCaps(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size);
  MMRESULT InGetDevCaps(UINT_PTR id, MIDIINCAPSA* caps, UINT size);
  MMRESULT OutOpen(CMacMIDIOutObject** h, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT OutClose(CMacMIDIOutObject* object);
  MMRESULT OutReset(CMacMIDIOutObject* object);
  MMRESULT OutShortMsg(CMacMIDIOutObject* object, DWORD word);
  MMRESULT OutGetVolume(CMacMIDIOutObject* object, LPDWORD volume);
  MMRESULT OutSetVolume(CMacMIDIOutObject* object, DWORD volume);
  MMRESULT InOpen(CCoreMIDISource** h, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT InStart(CCoreMIDISource* source);
  MMRESULT InStop(CCoreMIDISource* source);
  MMRESULT InClose(CCoreMIDISource* source);
  MMRESULT InReset(CCoreMIDISource* source);

  // Length of a short message by its status byte; 0 for data bytes, system
  // exclusive and undefined status bytes.
  static int GetMsgSize(BYTE status);
  // Read callback of the input port: splits each packet into messages.
  static void CoreMIDIInputProc(CCoreMIDISource* source, CCoreMIDIPacketList* packets);

  static CMacMIDIMgr* sm_manager;

  // IMidiDeviceManager
  UINT midiOutGetNumDevs() override { return OutGetNumDevs(); }
  UINT midiInGetNumDevs() override { return InGetNumDevs(); }
  MMRESULT midiOutGetDevCapsA(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) override { return OutGetDevCaps(id, caps, size); }
  MMRESULT midiInGetDevCaps(UINT_PTR id, MIDIINCAPSA* caps, UINT size) override { return InGetDevCaps(id, caps, size); }
  MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
  MMRESULT midiOutClose(HMIDIOUT h) override { return OutClose(out(h)); }
  MMRESULT midiOutShortMsg(HMIDIOUT h, DWORD message) override { return OutShortMsg(out(h), message); }
  MMRESULT midiOutReset(HMIDIOUT h) override { return OutReset(out(h)); }
  MMRESULT midiOutGetVolume(HMIDIOUT h, LPDWORD volume) override { return OutGetVolume(out(h), volume); }
  MMRESULT midiOutSetVolume(HMIDIOUT h, DWORD volume) override { return OutSetVolume(out(h), volume); }
  MMRESULT midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
  MMRESULT midiInClose(HMIDIIN h) override { return InClose(in(h)); }
  MMRESULT midiInStart(HMIDIIN h) override { return InStart(in(h)); }
  MMRESULT midiInStop(HMIDIIN h) override { return InStop(in(h)); }
  MMRESULT midiInReset(HMIDIIN h) override { return InReset(in(h)); }

 private:
  static CMacMIDIOutObject* out(HMIDIOUT h) { return reinterpret_cast<CMacMIDIOutObject*>(h); }
  static CCoreMIDISource* in(HMIDIIN h) { return reinterpret_cast<CCoreMIDISource*>(h); }
  MMRESULT SendToDestination(CCoreMIDIOutObject* object, DWORD word);
  MMRESULT PlayOnSynthesizer(CQTMIDIOutObject* object, DWORD word);
  void Deliver(CCoreMIDISource* source, DWORD message, DWORD time);

  CCoreMIDIClient* m_client = nullptr;
  CQTMIDINoteAllocator* m_allocator = nullptr;
  // Read on the receive thread while the main thread opens and closes inputs.
  std::atomic<LPMIDICALLBACK> m_inputCallback{nullptr};
  std::atomic<DWORD_PTR> m_callbackInstance{0};
  std::atomic<DWORD> m_inputStartTime{0};
};
