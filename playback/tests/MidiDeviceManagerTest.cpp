// The device manager over in-process endpoints and the built-in
// synthesiser, the device model on top of it, and the wrapper classes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "playback/CMacComponent.h"
#include "playback/CMidiDev.h"
#include "playback/CQTMIDINoteChannel.h"
#include "playback/tests/DeviceFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST_F(DeviceTest, EnumerationListsTheSynthesiserThenTheDestinations) {
  std::vector<CMidiOutDev> outs = CMidiOutDev::EnumerateDevices();
  // The position in the list is the id plus 1: the synthesiser is -1, the platform's own
  // destination 0, and the two added by the fixture 1 and 2.
  ASSERT_EQ(4u, outs.size());
  EXPECT_EQ(-1, outs[0].GetId());
  EXPECT_STREQ("Internal Playback", outs[0].GetName());
  EXPECT_EQ(0u, outs[0].m_caps.wTechnology);
  EXPECT_STREQ("In-process destination", outs[1].GetName());
  EXPECT_STREQ("Synth A Port 1", outs[2].GetName());  // the display name first
  EXPECT_EQ(1u, outs[2].m_caps.wTechnology);
  EXPECT_STREQ("Cable", outs[3].GetName());             // else the name
  EXPECT_EQ(2, outs[3].GetId());
  std::vector<CMidiInpDev> ins = CMidiInpDev::EnumerateDevices();
  ASSERT_EQ(2u, ins.size());
  EXPECT_STREQ("Keyboard In", ins[1].GetName());
}

TEST(MidiDev, MasksAndPercussion) {
  // The bit number is the id plus 1, modulo 32. Device -1 has bit 0 and device 0 bit 1, while 31
  // comes round to bit 0 again and so shares its mask with -1.
  EXPECT_EQ(1u, CMidiDev::GetInternalDeviceMask(-1));
  EXPECT_EQ(2u, CMidiDev::GetInternalDeviceMask(0));
  EXPECT_EQ(1u, CMidiDev::GetInternalDeviceMask(31));  // wraps at 32
  // Device 3 has bit 4, which is 0x10; 0x08 belongs to device 2.
  EXPECT_TRUE(CMidiDev::IsInInternalDeviceMask(3, 0x10));
  EXPECT_FALSE(CMidiDev::IsInInternalDeviceMask(3, 0x08));
  EXPECT_EQ(0, CMidiDev::GetInternalDeviceNumber(-1));
  CMidiOutDev internal(-1);
  // Channels count from 0 here, so 9 is MIDI channel 10.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(c == 9, internal.IsPercussionChannel(c)) << c;
  // 255 lies outside the MIDI programs 0 to 127, so it cannot be confused with one that was
  // chosen.
  EXPECT_EQ(255, internal.m_channels[0].m_program);
  EXPECT_EQ(1u, internal.m_banks.size());
  EXPECT_EQ(6u, internal.m_banks[0].m_secondChoice);
}

TEST_F(DeviceTest, SoundChangeSetsAVelocityPercentage) {
  // The louder side decides, scaled from 65535: 32768 against 16384 gives 32768 * 100 / 65535, or
  // 50 as a whole number. An average of the two sides would give 37.
  struct Case {
    uint32_t left, right;
    LONG percent;
  } cases[] = {{32768, 65535, 100}, {32768, 16384, 50}, {0, 0, 0}};
  for (const Case& c : cases) {
    CMidiOutDev dev(0);
    dev.m_volumeLeft = c.left;
    dev.m_volumeRight = c.right;
    dev.SendSoundChange();
    // DevVol is indexed by the id plus 1, so device 0 has entry 1.
    EXPECT_EQ(c.percent, DevVol[1].lVelPercent) << c.left << "/" << c.right;
  }
}

TEST_F(DeviceTest, OutputsOpenDestinationsAndFallBackToTheSynthesiser) {
  // Destinations have ids 0 to 2. An id past them still opens with result 0 but yields a
  // synthesiser object, so the result alone does not tell a caller that the id had no destination.
  struct Case {
    UINT id;
    bool destination;
  } cases[] = {{UINT(-1), false}, {0, true}, {1, true}, {2, true}, {3, false}, {77, false}};
  for (const Case& c : cases) {
    CMacMIDIOutObject* out = nullptr;
    ASSERT_EQ(0u, Mgr().OutOpen(&out, c.id, 0, 0, 0)) << c.id;
    EXPECT_EQ(c.destination, dynamic_cast<CCoreMIDIOutObject*>(out) != nullptr) << c.id;
    EXPECT_EQ(!c.destination, dynamic_cast<CQTMIDIOutObject*>(out) != nullptr) << c.id;
    EXPECT_EQ(0u, Mgr().OutClose(out));
  }
  EXPECT_EQ(MMSYSERR_NOTSUPPORTED, Mgr().OutSetVolume(nullptr, 0));
  EXPECT_EQ(MMSYSERR_ERROR, Mgr().OutShortMsg(nullptr, 0x90));
}

TEST_F(DeviceTest, DestinationGetsTheMessageBytesAndRefusesSystemExclusive) {
  HMIDIOUT h = nullptr;
  ASSERT_EQ(0u, midiOutOpen(&h, 1, 0, 0, 0));
  // The status sits in the lowest byte and the data bytes above it, so 0x00403C90 goes out as 90
  // 3C 40. A program change is cut to two bytes and a clock to one; the spare high bytes are not
  // sent.
  EXPECT_EQ(0u, midiOutShortMsg(h, 0x00403C90));
  EXPECT_EQ(0u, midiOutShortMsg(h, 0x00000AC3));
  EXPECT_EQ(0u, midiOutShortMsg(h, 0x000000F8));
  // System exclusive has no fixed length and cannot be held in one short message. It is refused
  // before anything reaches the destination, as the list of received bytes shows.
  EXPECT_EQ(MIDIERR_BADMESSAGE, midiOutShortMsg(h, 0x000000F0));
  EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x90, 0x3C, 0x40}, {0xC3, 0x0A}, {0xF8}}), midi.Received(dest0));
  // From here the endpoint fails each send, and that failure comes back to the caller as an
  // invalid handle, although the handle itself is still open and can be closed.
  midi.FailSends(true);
  EXPECT_EQ(MMSYSERR_INVALHANDLE, midiOutShortMsg(h, 0x00403C90));
  EXPECT_EQ(0u, midiOutClose(h));
}

TEST_F(DeviceTest, MessageLengthsByStatus) {
  // Length 0 marks a byte that cannot start a short message: F0, the undefined F4 and F5, and
  // plain data bytes such as 0x40. F7 by itself counts as one byte.
  struct Case {
    BYTE status;
    int length;
  } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xE0, 3}, {0xC0, 2}, {0xDF, 2}, {0xF1, 2}, {0xF3, 2},
               {0xF2, 3}, {0xF6, 1}, {0xF8, 1}, {0xFF, 1}, {0xF0, 0}, {0xF4, 0}, {0xF5, 0}, {0xF7, 1}, {0x40, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.length, CMacMIDIMgr::GetMsgSize(c.status)) << int(c.status);
}

TEST_F(DeviceTest, SynthesiserChannelsTakeProgramsAndDrumKits) {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  ASSERT_EQ(16, a->GetChannelCount());
  EXPECT_EQ(0x4001, a->GetNoteChannel(9)->GetInstrument());  // drum kit from the start
  EXPECT_EQ(1, a->GetNoteChannel(0)->GetInstrument());
  HMIDIOUT h = nullptr;
  ASSERT_EQ(0u, midiOutOpen(&h, UINT(-1), 0, 0, 0));
  // The instrument is the program plus 1, with 0x4000 added on the drum channel: 0x28C3 carries
  // program 40 and gives 41 on channel 3, and 0x09C9 gives 0x4000 + 9 + 1 = 0x400A.
  struct Case {
    DWORD word;
    int channel, instrument;
  } cases[] = {{0x00C9, 9, 0x4001}, {0x09C9, 9, 0x400A}, {0x00C0, 0, 1}, {0x28C3, 3, 41}};
  for (const Case& c : cases) {
    EXPECT_EQ(0u, midiOutShortMsg(h, c.word));
    EXPECT_EQ(c.instrument, a->GetNoteChannel(c.channel)->GetInstrument()) << std::hex << c.word;
  }
  // Messages with a known status are accepted even when they change little, such as the undefined
  // controller 3 or the clock F8. Only system exclusive and a word without a status byte return an
  // error.
  struct Answer {
    DWORD word;
    MMRESULT result;
  } answers[] = {{0x00403C90, 0}, {0x00003C90, 0}, {0x00007BB0, 0}, {0x000078B0, 0}, {0x000000A0, 0},
                 {0x00002000E0, 0}, {0x000003B0, 0}, {0x000000F8, 0}, {0x000000F0, 1}, {0x00000040, 1}};
  for (const Answer& c : answers) EXPECT_EQ(c.result, midiOutShortMsg(h, c.word)) << std::hex << c.word;
  midiOutClose(h);
}

// Each channel was made from a request for its instrument's tone as the
// synthesiser plays it, with a polyphony of 256, typically 1.0.
TEST_F(DeviceTest, ChannelsAreMadeFromRequestsForTheirTones) {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  // The names are counted strings: byte 0 holds the length and the characters follow, so the
  // length must be taken from there and not from a terminating zero.
  auto text = [](const uint8_t (&counted)[32]) { return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]); };
  struct Case {
    int channel, gmNumber, program;
    bool drums;
  } cases[] = {{0, 1, 0, false}, {9, 0x4000, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const NoteRequest& r = a->GetNoteChannel(c.channel)->GetNoteRequest();
    EXPECT_EQ(1u, r.flags);
    EXPECT_EQ(0, r.channelAssignment);
    // Both numbers are stored with the high byte first. 01 00 is 256, and 00 01 00 00 is 0x10000,
    // which is 1.0 in 16.16 fixed point.
    EXPECT_EQ((std::vector<uint8_t>{0x01, 0x00}), std::vector<uint8_t>(r.polyphony, r.polyphony + 2));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00}),
              std::vector<uint8_t>(r.typicalPolyphony, r.typicalPolyphony + 4));
    EXPECT_EQ(256, r.Polyphony());
    EXPECT_DOUBLE_EQ(1.0, r.TypicalPolyphony());
    EXPECT_EQ(c.gmNumber, r.tone.gmNumber);
    EXPECT_EQ(c.gmNumber, r.tone.instrumentNumber);
    EXPECT_EQ(a->GetSubType(), r.tone.synthesizerType);
    EXPECT_EQ(Synth()->Name(), text(r.tone.synthesizerName));
    EXPECT_FALSE(text(r.tone.synthesizerName).empty());
    EXPECT_EQ(Synth()->InstrumentName(c.program, c.drums), text(r.tone.instrumentName));
    EXPECT_FALSE(text(r.tone.instrumentName).empty());
  }
  // The numbers that name no instrument describe no tone; a request
  // without polyphony or for another synthesiser gets no channel.
  ToneDescription tone;
  // Each number lies just outside a range: 0 and 129 on either side of the instruments 1 to 128,
  // 0x3FFF and 0x4081 around the drum kits.
  for (int number : {0, 129, 0x3FFF, 0x4081}) EXPECT_FALSE(a->StuffToneDescription(number, &tone)) << number;
  delete a->GetNoteChannel(4);  // synthesiser channel 4 is free again
  NoteRequest request;
  ASSERT_TRUE(a->StuffToneDescription(5, &request.tone));
  // A new request has a polyphony of zero, and this alone makes the allocation fail, since its
  // tone was filled in for this very synthesiser.
  EXPECT_EQ(-1, a->AllocateSynthChannel(request));
  // Sets the high byte, so the polyphony becomes 256 and the next refusal can only come from the
  // synthesiser type.
  request.polyphony[0] = 1;
  request.tone.synthesizerType = a->GetSubType() + 1;
  EXPECT_EQ(-1, a->AllocateSynthChannel(request));
  request.tone.synthesizerType = 0;  // any synthesiser
  EXPECT_EQ(4, a->AllocateSynthChannel(request));
  // This channel was taken straight from the allocator, with no channel object to give it back, so
  // the test must release it.
  a->ReleaseSynthChannel(4);
}

TEST_F(DeviceTest, DeletedChannelLeavesTheAllocatorTable) {
  CQTMIDINoteAllocator* a = CQTMIDINoteAllocator::sm_allocator;
  // Deleting the object also clears its slot, so a message for that channel finds a null entry and
  // is refused instead of reaching a deleted object.
  delete a->GetNoteChannel(4);
  EXPECT_EQ(nullptr, a->GetNoteChannel(4));
  CMacMIDIOutObject* out = nullptr;
  Mgr().OutOpen(&out, UINT(-1), 0, 0, 0);
  // The low half of status 0x94 names channel 4, the one just deleted.
  EXPECT_EQ(MMSYSERR_INVALHANDLE, Mgr().OutShortMsg(out, 0x00403C94));
  EXPECT_FALSE(a->SetNoteChannel(16, nullptr));
  Mgr().OutClose(out);
}

namespace {
// The input callback is a plain function and cannot carry a fixture pointer, so its results are
// gathered in this global. It outlives a test, so a test that reads it must reset it first.
struct InputLog {
  std::vector<std::pair<UINT, DWORD>> calls;  // message, param1
  std::vector<DWORD> times;
  DWORD_PTR instance = 0;
} g_input;

// For MIM_DATA, p1 is the packed message and p2 the time in milliseconds since the input was
// started.
void Collect(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2) {
  g_input.calls.emplace_back(msg, DWORD(p1));
  g_input.times.push_back(DWORD(p2));
  g_input.instance = instance;
}
}  // namespace

TEST_F(DeviceTest, InputSplitsPacketsIntoMessages) {
  g_input = {};
  HMIDIIN h = nullptr;
  // An open without CALLBACK_FUNCTION is refused, and so is an id past the two sources. Neither
  // refusal may call back: the log must hold exactly one entry, MIM_OPEN, after the open that
  // succeeds.
  EXPECT_EQ(MMSYSERR_INVALPARAM, midiInOpen(&h, 0, reinterpret_cast<DWORD_PTR>(&Collect), 5, 0));
  EXPECT_EQ(MMSYSERR_BADDEVICEID, midiInOpen(&h, 3, reinterpret_cast<DWORD_PTR>(&Collect), 5, CALLBACK_FUNCTION));
  ASSERT_EQ(0u, midiInOpen(&h, 1, reinterpret_cast<DWORD_PTR>(&Collect), 5, CALLBACK_FUNCTION));
  ASSERT_EQ(1u, g_input.calls.size());
  EXPECT_EQ(MIM_OPEN, g_input.calls[0].first);
  EXPECT_EQ(5u, g_input.instance);
  ASSERT_EQ(0u, midiInStart(h));
  // Read just after midiInStart returns, so it may be slightly later than the start time the
  // manager holds. The checks below therefore accept 6 to 8 ms, not exactly 7.
  const DWORD started = timeGetTime();  // the manager's start time, within a millisecond
  // Each case is one packet. Running status ends with its packet: the first case closes with
  // status 80, yet the lone 3C 40 that follows gives no message. Within a packet, 3E 41 after a
  // note on reuses 90 and becomes 0x413E90, and a real-time byte in between is delivered by itself
  // without ending the running status.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<DWORD> messages;
  } cases[] = {
      {"note on and note off", {0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00}, {0x403C90, 0x003C80}},
      {"a leading data byte", {0x3C, 0x40}, {}},
      {"program change", {0xC2, 0x05}, {0x05C2}},
      // Mended: running status goes on, system exclusive is skipped.
      {"running status", {0x90, 0x3C, 0x40, 0x3E, 0x41}, {0x403C90, 0x413E90}},
      {"system exclusive then a note", {0xF0, 0x7E, 0x01, 0xF7, 0x90, 0x3C, 0x40}, {0x403C90}},
      {"real-time inside running status", {0x90, 0x3C, 0x40, 0xF8, 0x3E, 0x41}, {0x403C90, 0xF8, 0x413E90}},
      {"undefined status", {0xF4, 0x90, 0x3C, 0x40}, {0x403C90}},
      {"truncated message", {0x90, 0x3C}, {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the messages and times compared below come from one packet.
    g_input = {};
    // Stamped on the host clock 7 ms after the input started.
    const int64_t ageMs = int64_t(timeGetTime()) - int64_t(started) - 7;
    // The host clock counts nanoseconds, hence the factor of 1000000. If 20 ms have passed since
    // the start, the age is 13 and the stamp lies 13 ms back, at 7 ms after the start. In the
    // first 7 ms the age is negative and the stamp lies ahead, so the sum is done signed before it
    // is converted.
    const uint64_t stamp = uint64_t(int64_t(plat::MidiHostTimeNow()) - ageMs * 1000000);
    midi.Play(source0, c.bytes, stamp);
    std::vector<DWORD> got;
    for (auto& [msg, p1] : g_input.calls) {
      EXPECT_EQ(MIM_DATA, msg);
      got.push_back(p1);
    }
    EXPECT_EQ(c.messages, got) << c.what;
    for (DWORD t : g_input.times) {
      EXPECT_GE(t, 6u) << c.what;
      EXPECT_LE(t, 8u) << c.what;
      EXPECT_EQ(g_input.times.front(), t) << c.what;  // one packet, one time
    }
  }
  EXPECT_EQ(0u, midiInStop(h));
  // Empties the log first, so an empty list afterwards proves that the stopped input passed
  // nothing on.
  g_input = {};
  midi.Play(source0, {0x90, 0x3C, 0x40});
  EXPECT_TRUE(g_input.calls.empty());
  EXPECT_EQ(0u, midiInClose(h));
  EXPECT_EQ(MMSYSERR_INVALPARAM, midiInStart(nullptr));
}

TEST_F(DeviceTest, CapabilityRecords) {
  MIDIOUTCAPSA caps;
  EXPECT_EQ(MMSYSERR_INVALPARAM, Mgr().OutGetDevCaps(0, nullptr, sizeof caps));
  EXPECT_EQ(MMSYSERR_INVALPARAM, Mgr().OutGetDevCaps(0, &caps, sizeof caps + 1));
  // The size is looked at before the id: a request for 0 bytes succeeds even for device 99, while
  // device 3 with the full size is refused.
  EXPECT_EQ(0u, Mgr().OutGetDevCaps(99, &caps, 0));
  EXPECT_EQ(MMSYSERR_BADDEVICEID, Mgr().OutGetDevCaps(3, &caps, sizeof caps));
  // The filler shows which bytes the call leaves alone: after a request for 8 bytes, the ninth
  // character of the name must still be 0xEE.
  std::memset(&caps, 0xEE, sizeof caps);
  EXPECT_EQ(0u, Mgr().OutGetDevCaps(1, &caps, 8));  // only the first 8 bytes
  EXPECT_EQ(0, std::memcmp(caps.szPname, "Synth A ", 8));
  EXPECT_EQ(char(0xEE), caps.szPname[8]);
  MIDIINCAPSA in;
  EXPECT_EQ(MMSYSERR_INVALPARAM, Mgr().InGetDevCaps(0, &in, sizeof in + 1));
  EXPECT_EQ(0u, Mgr().InGetDevCaps(1, &in, sizeof in));
  EXPECT_STREQ("Keyboard In", in.szPname);
}

TEST_F(DeviceTest, ClientOwnsOnePortOfEachKind) {
  CCoreMIDIClient* client = CCoreMIDIClient::sm_client;
  ASSERT_NE(nullptr, client);
  HMIDIOUT h = nullptr;
  // The output port is made by the first open, not by loading the manager, so the check on the
  // next line needs this call.
  midiOutOpen(&h, 0, 0, 0, 0);  // makes the output port
  ASSERT_NE(nullptr, client->GetOutputPort());
  CCoreMIDIOutputPort second;
  // The client already holds an output port, so another cannot be created. The input port below
  // follows the same rule.
  EXPECT_FALSE(second.Create("another"));
  midiOutClose(h);
  HMIDIIN in = nullptr;
  midiInOpen(&in, 0, reinterpret_cast<DWORD_PTR>(&Collect), 0, CALLBACK_FUNCTION);
  CCoreMIDIInputPort secondIn;
  EXPECT_FALSE(secondIn.Create("another", nullptr));
  midiInClose(in);
  // Both handles are closed by now, yet the ports remain: they belong to the client and are shared
  // by later opens.
  EXPECT_EQ(2u, midi.PortCount());
  // TearDown deletes sm_manager too, so this relies on the manager's destructor having cleared
  // that pointer.
  delete CMacMIDIMgr::sm_manager;  // deleting the client deletes both ports
  EXPECT_EQ(0u, midi.PortCount());
  EXPECT_EQ(nullptr, CCoreMIDIClient::sm_client);
}

TEST(CoreMIDIPackets, ListsAndPackets) {
  // The buffer is read as a packet list whose packets hold 64-bit time stamps, hence the
  // alignment.
  alignas(8) uint8_t buffer[600];
  auto* list = reinterpret_cast<plat::MidiPacketList*>(buffer);
  plat::MidiPacket* p = plat::MidiPacketListInit(list);
  const uint8_t a[] = {0x90, 1, 2}, b[] = {0xC0, 3}, c[] = {0xF8};
  // Each call continues from the packet the previous one returned. A null return means the packet
  // did not fit in the buffer.
  p = plat::MidiPacketListAdd(list, sizeof buffer, p, 1, 3, a);
  p = plat::MidiPacketListAdd(list, sizeof buffer, p, 2, 2, b);
  p = plat::MidiPacketListAdd(list, sizeof buffer, p, 3, 1, c);
  ASSERT_NE(nullptr, p);
  CCoreMIDIPacketList wrapper(list);
  // The packet objects must be made before the loop can walk them with GetFirstPacket and GetNext.
  wrapper.CreatePackets();
  std::vector<int> lengths;
  for (CCoreMIDIPacket* w = wrapper.GetFirstPacket(); w; w = w->GetNext()) lengths.push_back(w->GetLength());
  EXPECT_EQ((std::vector<int>{3, 2, 1}), lengths);

  CCoreMIDIPacketList own;
  ASSERT_TRUE(own.Init());
  EXPECT_EQ(plat::kMidiPacketListSize, 272u);
  CCoreMIDIPacket* first = own.GetFirstPacket();
  first->SetData(a, 3);
  uint8_t big[257] = {};
  // A packet holds 1 to 256 bytes. Lengths 0 and 257 are ignored and leave the contents as they
  // were, so the three bytes set first are still read back.
  first->SetData(big, 0);
  first->SetData(big, 257);
  uint8_t out[8];
  EXPECT_EQ(3, first->GetData(out, sizeof out));
  EXPECT_EQ(0x90, out[0]);
  // The result is the number of bytes copied, limited by the room given: 2 of the 3 here, and 0
  // when there is no destination.
  EXPECT_EQ(2, first->GetData(out, 2));
  EXPECT_EQ(0, first->GetData(nullptr, 2));
}

TEST(MacComponent, FindsTheNthMatch) {
  const plat::FourCC type = plat::fourCC("tst1");
  plat::ComponentDescription d;
  d.type = type;
  auto open = []() -> void* { return new int(5); };
  auto close = [](void* p) { delete static_cast<int*>(p); };
  // Registrations last for the whole process. Without the flag, running the test again in the same
  // process would register both a second time and the count would be 4, not 2.
  static bool registered = false;
  if (!registered) {
    d.subType = plat::fourCC("aaaa");
    plat::RegisterComponent(d, "first", open, close);
    d.subType = plat::fourCC("bbbb");
    plat::RegisterComponent(d, "second", open, close);
    registered = true;
  }
  // A 0 in the other fields matches any value, so both components of this type are counted.
  EXPECT_EQ(2, CMacComponent::Count(type, 0, 0, 0, 0));
  // The first argument picks among the matches, counting from 0. Index 2 has no match, and such an
  // object can still be used: its component is null and its name empty.
  CMacComponent first(0, type, 0, 0, 0, 0), second(1, type, 0, 0, 0, 0), third(2, type, 0, 0, 0, 0);
  EXPECT_EQ("first", first.GetName());
  EXPECT_EQ(plat::fourCC("bbbb"), second.GetSubType());
  EXPECT_EQ(nullptr, third.GetComponent());
  EXPECT_EQ("", third.GetName());
  ASSERT_NE(nullptr, second.Open());
  EXPECT_EQ(5, *static_cast<int*>(plat::ComponentObject(second.GetInstance())));
  second.Close();
  EXPECT_EQ(nullptr, second.GetInstance());
  EXPECT_EQ(1, CMacComponent::Count(plat::kNoteAllocatorComponentType, 0, 0, 0, 0));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
