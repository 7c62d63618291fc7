// Meta, time-signature, system-exclusive and system-common events: the
// bytes they write into a MIDI file and read back, the data they refuse,
// the engine words of tempo and meter, their names, and the text rules of
// track names, instrument names and lyrics.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrackNameText.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/elements/CVerticalEventChunk.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Bytes = std::vector<unsigned char>;

// Collects the bytes that Write puts into a helper started with no data, and copies them out
// because the helper ends with this function. The checks here and in ReadBack are EXPECT, since
// ASSERT cannot leave a function that returns a value.
Bytes WrittenBy(CMidiTrackEvent& event) {
  CMidiFileHelper buffer(0, nullptr);
  EXPECT_TRUE(event.Write(&buffer, MIDI_TIME_PLAYED));
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

Bytes Repeated(unsigned char byte, size_t count) { return Bytes(count, byte); }

Bytes Concat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Reads a whole event as the file reader does: the status (and for meta
// events the type), the length, then the event's own Read.
std::unique_ptr<CMidiTrackEvent> ReadBack(const Bytes& bytes) {
  CMidiFileHelper buffer(static_cast<int>(bytes.size()), bytes.data());
  unsigned char status = 0;
  unsigned char type = 0;
  long length = 0;
  EXPECT_TRUE(buffer.ReadByte(status));
  // Only a meta event has a type byte between its status and its length; after 0xF0 or 0xF7 the
  // length follows at once.
  if (status == 0xFF) {
    EXPECT_TRUE(buffer.ReadByte(type));
  }
  // The length has seven bits to a byte, with the top bit set on all but the last: 0x81 0x00 is 1
  // * 128 + 0 = 128.
  EXPECT_TRUE(buffer.ReadVariableLength(length));
  bool read = false;
  std::unique_ptr<CMidiTrackEvent> event;
  if (status == 0xFF) {
    CMidiMetaEvent* meta = CMidiMetaEvent::CreateMetaEvent(1, type);
    // The pointer is owned before Read runs, so a failed read does not leak the event.
    event.reset(meta);
    read = meta->Read(static_cast<int>(length), &buffer);
  } else {
    // A system-common event starts with type 0 here, because its real type is the first data byte
    // and is known only after Read.
    CMidiSysExEvent* sysex = status == 0xF0 ? new CMidiSysExEvent(1) : new CMidiSysCommon(1, 0);
    event.reset(sysex);
    read = sysex->Read(static_cast<int>(length), &buffer);
  }
  EXPECT_TRUE(read);
  // Read must use up exactly the stated length. A byte left over would be taken for the start of
  // the next event in a track.
  EXPECT_EQ(buffer.GetRemaining(), 0);
  return event;
}

// Builds a factory for events of type T. T has to be named by the caller, while Args are deduced
// from the values that follow the ID in T's constructor, such as the meta type. The lambda copies
// the setter and the arguments, so it can be called after Make has returned. Each call creates a
// new event that the caller owns.
template <class T, class... Args>
std::function<CMidiTrackEvent*()> Make(std::function<void(T*)> set, Args... args) {
  return [=] {
    auto* event = new T(1, args...);
    set(event);
    return event;
  };
}

TEST(MetaEvents, FileBytesRoundTripWithEngineWords) {
  struct Case {
    const char* what;
    std::function<CMidiTrackEvent*()> make;
    Bytes bytes;
    unsigned long word;  // the short message for index 0
  };
  // 127 is the longest data whose length fits in one byte (0x7F); 128 is the first that needs two
  // (0x81 0x00).
  Bytes data127 = Repeated(0x41, 127);
  Bytes data128 = Repeated(0x42, 128);
  // Numbers go out high byte first: tempo 500000 is 0x07A120, sequence number 258 is 0x0102. The
  // key -6 is the signed byte 0xFA. A meter stores its denominator as a power of two, so 4/4 gives
  // 04 02, and 0x78 is 120. The words of tempo and meter carry the leading data bytes below a top
  // byte: 0x8907A120 holds 07 A1 20, and 0x93040200 holds 04 02. The other events answer 0.
  const std::vector<Case> cases = {
      {"tempo 120 bpm", Make<CMidiTempo>([](CMidiTempo* t) { t->SetTempo(500000); }),
       {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0x8907A120},
      {"key of 6 flats", Make<CMidiMetaKeySignature>([](CMidiMetaKeySignature* k) { k->SetKey(-6); }),
       {0xFF, 0x59, 0x02, 0xFA, 0x00}, 0},
      {"smpte", Make<CMidiMetaSMPTE>([](CMidiMetaSMPTE* s) { s->SetOffset({1, 2, 3, 4, 5}); }),
       {0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}, 0},
      {"channel prefix", Make<CMidiMetaNumber>([](CMidiMetaNumber* n) { n->SetValue(3); }, 0x20),
       {0xFF, 0x20, 0x01, 0x03}, 0},
      {"sequence number", Make<CMidiMetaNumber>([](CMidiMetaNumber* n) { n->SetValue(258); }, 0x00),
       {0xFF, 0x00, 0x02, 0x01, 0x02}, 0},
      {"sequencer specific", Make<CMidiMetaData>([](CMidiMetaData* d) { d->SetData({0, 0, 0x41}); }, 0x7F),
       {0xFF, 0x7F, 0x03, 0x00, 0x00, 0x41}, 0},
      {"127 data bytes", Make<CMidiMetaData>([&](CMidiMetaData* d) { d->SetData(data127); }, 0x60),
       Concat({0xFF, 0x60, 0x7F}, data127), 0},
      {"128 data bytes", Make<CMidiMetaData>([&](CMidiMetaData* d) { d->SetData(data128); }, 0x60),
       Concat({0xFF, 0x60, 0x81, 0x00}, data128), 0},
      {"empty text", Make<CMidiMetaText>([](CMidiMetaText*) {}, 0x01), {0xFF, 0x01, 0x00}, 0},
      {"marker", Make<CMidiMetaText>([](CMidiMetaText* t) { t->SetText("Verse"); }, 0x06),
       {0xFF, 0x06, 0x05, 'V', 'e', 'r', 's', 'e'}, 0},
      {"copyright", Make<CMidiCopyrightText>([](CMidiCopyrightText* t) { t->SetText("(c)"); }),
       {0xFF, 0x02, 0x03, '(', 'c', ')'}, 0},
      {"lyric", Make<CMidiLyricText>([](CMidiLyricText* t) { t->SetText("Hel-"); }),
       {0xFF, 0x05, 0x04, 'H', 'e', 'l', '-'}, 0},
      {"end of track", Make<CMidiMetaEOT>([](CMidiMetaEOT*) {}), {0xFF, 0x2F, 0x00}, 0},
      {"meter without bar", Make<CMidiTimeSignature>([](CMidiTimeSignature*) {}),
       {0xFF, 0x58, 0x04, 0x04, 0x02, 0x78, 0x08}, 0x93040200},
      {"system exclusive",
       Make<CMidiSysExEvent>([](CMidiSysExEvent* s) { s->SetData({0x7E, 0x7F, 0x09, 0x01, 0xF7}); }),
       {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0},
      {"empty system exclusive", Make<CMidiSysExEvent>([](CMidiSysExEvent*) {}), {0xF0, 0x00}, 0},
      {"song select", Make<CMidiSysCommon>([](CMidiSysCommon* s) { s->SetData({0x05}); }, 0xF3),
       {0xF7, 0x02, 0xF3, 0x05}, 0},
      {"song position", Make<CMidiSysCommon>([](CMidiSysCommon* s) { s->SetData({0x00, 0x08}); }, 0xF2),
       {0xF7, 0x03, 0xF2, 0x00, 0x08}, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CMidiTrackEvent> event(c.make());
    EXPECT_EQ(WrittenBy(*event), c.bytes) << c.what;
    EXPECT_EQ(event->GetShortMessage(0), c.word) << c.what;
    // Reading starts from the expected bytes and not from the event's own output, so an error in
    // Write cannot hide an equal one in Read.
    std::unique_ptr<CMidiTrackEvent> back = ReadBack(c.bytes);
    // Compares the exact classes. A dynamic_cast would also accept a class derived from the wanted
    // one.
    EXPECT_EQ(typeid(*back), typeid(*event)) << c.what;
    // One class can serve several types, as CMidiMetaNumber does for 0x20 and 0x00, so the class
    // alone does not prove that the type was kept.
    EXPECT_EQ(back->GetEventSubType(), event->GetEventSubType()) << c.what;
    // Writing the event that was read shows that its data arrived, which class and type do not
    // tell.
    EXPECT_EQ(WrittenBy(*back), c.bytes) << c.what;
  }
}

TEST(MetaEvents, ReadingKeepsTheModelsRules) {
  // Tempo bits above 23 are not written.
  CMidiTempo big(1);
  // 0x1000000 has only bit 24 set, so the three bytes that are written are all zero.
  big.SetTempo(0x1000000);
  EXPECT_EQ(WrittenBy(big), (Bytes{0xFF, 0x51, 0x03, 0, 0, 0}));

  // A number of a type without a width of its own is 4 bytes wide (a file
  // gives such a type to raw data).
  CMidiMetaNumber other(1, 0x7E);
  other.SetValue(0x01020304);
  EXPECT_EQ(WrittenBy(other), (Bytes{0xFF, 0x7E, 0x04, 1, 2, 3, 4}));

  // Six flats read as major whatever the file says; keys beyond 7 clamp.
  auto key = ReadBack({0xFF, 0x59, 0x02, 0xFA, 0x01});
  auto* flats = dynamic_cast<CMidiMetaKeySignature*>(key.get());
  ASSERT_NE(flats, nullptr);
  // The byte 0xFA is 250 unsigned and must be taken as signed: 250 - 256 = -6.
  EXPECT_EQ(flats->GetKey(), -6);
  EXPECT_EQ(flats->GetTonality(), CMidiMetaKeySignature::kMajor);
  auto nine = ReadBack({0xFF, 0x59, 0x02, 0x09, 0x00});
  EXPECT_EQ(dynamic_cast<CMidiMetaKeySignature*>(nine.get())->GetKey(), 7);

  // A system-common event takes its type from its first byte.
  auto common = ReadBack({0xF7, 0x02, 0xF3, 0x05});
  auto* select = dynamic_cast<CMidiSysCommon*>(common.get());
  ASSERT_NE(select, nullptr);
  // Read moves the first byte, 0xF3, from the data into the type. GetData therefore returns only
  // 0x05, and GetSysExData puts the type back in front.
  EXPECT_EQ(select->GetSysExType(), 0xF3);
  EXPECT_EQ(select->GetData(), Bytes{0x05});
  EXPECT_EQ(select->GetSysExData(), (Bytes{0xF3, 0x05}));
  EXPECT_EQ(select->GetParamString(0, MIDI_TIME_PLAYED), "Song Select");
  // Each data byte is shown as two hex digits and a space, so a single byte also ends in a space.
  EXPECT_EQ(select->GetParamString(5, MIDI_TIME_PLAYED), "05 ");

  // Raw data come back through GetMetaData and go in through SetMetaData.
  CMidiTempo tempo(1);
  // A tempo that was never set is 500000, or 07 A1 20. The bytes set next, 06 1A 80, are 0x061A80
  // = 400000.
  EXPECT_EQ(tempo.GetMetaData(), (Bytes{0x07, 0xA1, 0x20}));
  tempo.SetMetaData({0x06, 0x1A, 0x80});
  EXPECT_EQ(tempo.GetTempo(), 400000);
}

TEST(MetaEvents, DataTooShortAreRefused) {
  struct Case {
    const char* what;
    std::function<bool(CMidiFileHelper*)> read;
    Bytes bytes;
  };
  // The events live outside the table because its lambdas hold them by reference, and because two
  // of them are checked after the loop for traces of the refused reads.
  CMidiTempo tempo(1);
  CMidiMetaKeySignature key(1);
  CMidiMetaSMPTE smpte(1);
  CMidiMetaNumber sequence(1, 0x00);
  CMidiMetaData data(1, 0x7F);
  CMidiMetaText text(1, 0x01);
  CMidiSysExEvent sysex(1);
  CMidiSysCommon common(1, 0);
  CMidiTimeSignature meter(1);
  // The number given to Read is the stated length, the bytes are what the buffer holds. Either can
  // be too short: a tempo with length 2 is refused although three bytes are there, and one with
  // length 3 is refused when only two are. Negative lengths are refused as well.
  const std::vector<Case> cases = {
      {"tempo of 2 bytes", [&](CMidiFileHelper* b) { return tempo.Read(2, b); }, {7, 0xA1, 0x20}},
      {"tempo cut by the end", [&](CMidiFileHelper* b) { return tempo.Read(3, b); }, {7, 0xA1}},
      {"key of 1 byte", [&](CMidiFileHelper* b) { return key.Read(1, b); }, {1, 0}},
      {"smpte of 4 bytes", [&](CMidiFileHelper* b) { return smpte.Read(4, b); }, {1, 2, 3, 4, 5}},
      {"number shorter than its width", [&](CMidiFileHelper* b) { return sequence.Read(1, b); }, {1, 2}},
      {"number cut by the end", [&](CMidiFileHelper* b) { return sequence.Read(2, b); }, {1}},
      {"data past the end", [&](CMidiFileHelper* b) { return data.Read(4, b); }, {1, 2, 3}},
      {"negative data", [&](CMidiFileHelper* b) { return data.Read(-1, b); }, {1}},
      {"negative text", [&](CMidiFileHelper* b) { return text.Read(-2, b); }, {'a'}},
      {"sysex past the end", [&](CMidiFileHelper* b) { return sysex.Read(3, b); }, {1, 2}},
      {"negative sysex", [&](CMidiFileHelper* b) { return sysex.Read(-1, b); }, {1}},
      {"system common past the end", [&](CMidiFileHelper* b) { return common.Read(3, b); }, {0xF2}},
      {"meter of 3 bytes", [&](CMidiFileHelper* b) { return meter.Read(3, b); }, {4, 2, 24, 8}},
  };
  for (const Case& c : cases) {
    // Every case has its own buffer, so no case starts where the read before it stopped.
    CMidiFileHelper buffer(static_cast<int>(c.bytes.size()), c.bytes.data());
    EXPECT_FALSE(c.read(&buffer)) << c.what;
  }
  // Two refused reads have left the default tempo in place: the bytes 07 A1 that were there did
  // not get into the value.
  EXPECT_EQ(tempo.GetTempo(), 500000);
  EXPECT_EQ(data.GetData(), Bytes{});

  // A text cut off by the end stays empty and leaves the bytes to the file
  // reader, which reports them as running past the end.
  Bytes cut{'a', 'b'};
  CMidiFileHelper buffer(2, cut.data());
  // The old text is set first to show that the cut-off read clears it and does not merely leave it
  // alone.
  text.SetText("old");
  EXPECT_TRUE(text.Read(6, &buffer));
  EXPECT_EQ(text.GetText(), "");
  EXPECT_EQ(buffer.GetRemaining(), 2);
}

// The bar's time-signature event, made when the bar has none.
CMidiTimeSignature* MeterEvent(MidiFixture& f, int bar) {
  if (CMidiTimeSignature* event = f.Bar(bar)->GetSignatureEvent()) return event;
  auto* event = new CMidiTimeSignature(f.midi.GenID());
  // The event has to be in a bar before a test calls its Read, because the meter that was read is
  // looked up through the bar's GetSignature.
  EXPECT_TRUE(event->InsertSelfToMeasure(f.Bar(bar)->GetTempoMeasure()));
  return event;
}

TEST(TimeSignatureEvent, DenominatorBytesThatGiveNoNoteValueAreRefused) {
  // The denominator byte is an exponent: 0 to 7 give the note values 1 to 128, so 3 stands for 1
  // << 3 = 8. From 8 (256) on it is refused. Each value gets a new fixture, so a refused read is
  // compared with an untouched bar.
  for (int dd = 0; dd < 32; ++dd) {
    MidiFixture f(1);
    CMidiTimeSignature* event = MeterEvent(f, 0);
    ASSERT_NE(event, nullptr);
    Bytes bytes{3, static_cast<unsigned char>(dd), 24, 8};
    CMidiFileHelper buffer(4, bytes.data());
    bool read = event->Read(4, &buffer);
    if (dd < 8) {
      EXPECT_TRUE(read) << dd;
      EXPECT_EQ(f.Bar(0)->GetSignature(), (CMidiTimeSignatureData{3, 1 << dd, 24, 8})) << dd;
      EXPECT_TRUE(buffer.GetError().IsEmpty()) << dd;
    } else {
      EXPECT_FALSE(read) << dd;
      // The bar keeps its whole default meter; the valid numerator 3 is not taken over on its own.
      EXPECT_EQ(f.Bar(0)->GetSignature(), CMidiTimeSignatureData()) << dd;
      CString expected;
      expected.LoadString(CMidiTimeSignature::kErrorBadDenominator);
      // If the message could not be loaded, the next comparison would hold for two empty strings
      // and prove nothing.
      EXPECT_FALSE(expected.IsEmpty());
      EXPECT_EQ(buffer.GetError(), expected) << dd;
    }
  }
}

TEST(TimeSignatureEvent, BelongsToTheStartOfItsBar) {
  MidiFixture f(2);
  MeterEvent(f, 0);
  f.Bar(1)->SetSignature(6, 8, 120, 8);
  CMidiTimeSignature* event = f.Bar(1)->GetSignatureEvent();
  ASSERT_NE(event, nullptr);
  // 6/8 is written as 06 03, because 8 = 2^3, and the 120 given to SetSignature comes out as 0x78.
  EXPECT_EQ(WrittenBy(*event), (Bytes{0xFF, 0x58, 0x04, 0x06, 0x03, 0x78, 0x08}));
  EXPECT_EQ(event->GetShortMessage(0), 0x93060300u);
  // Asked for the meter in force before it, it answers the first bar's.
  EXPECT_EQ(event->GetShortMessage(-1), 0x93040200u);
  // SetTime reports success, yet the event stays at time 0, the start of its bar. A caller cannot
  // conclude from true that the event has moved.
  EXPECT_TRUE(event->SetTime(480));
  EXPECT_EQ(event->GetTime(MIDI_TIME_PLAYED), 0);
  EXPECT_EQ(event->GetParamString(6, MIDI_TIME_PLAYED), "8");
  EXPECT_EQ(event->GetParamName(8), "32nds per Quarter");
}

TEST(TempoEvent, ConversionsAndTheTempoInForceBefore) {
  // Zero and negative values give 0 instead of going into a division. 7 bpm shows that the result
  // is cut off, not rounded: 60000000 / 7 = 8571428.57 becomes 8571428.
  EXPECT_EQ(CMidiTempo::BPMToMidiTempo(0), 0);
  EXPECT_EQ(CMidiTempo::MidiTempoToBPM(-5), 0);
  EXPECT_EQ(CMidiTempo::BPMToMidiTempo(7), 8571428);

  MidiFixture f(4);
  CMidiMeasure* tempoMeasure = f.part->GetTempoTrack()->GetMeasureAtPos(0);
  // This tempo keeps its default of 500000 (0x07A120), which the index -1 below answers.
  auto* first = new CMidiTempo(f.midi.GenID());
  auto* later = new CMidiTempo(f.midi.GenID());
  later->SetTempo(400000);
  // Bars have 480 ticks here, so time 960 is the start of the third bar, whose measure is at
  // position 2.
  later->SetTimes(960, 960);
  ASSERT_TRUE(first->InsertSelfToMeasure(tempoMeasure));
  // A tempo goes to its bar's tempo measure whichever measure it is given.
  ASSERT_TRUE(later->InsertSelfToMeasure(f.part->GetTempoTrack()->GetMeasureAtPos(2)));
  EXPECT_EQ(later->GetShortMessage(0), 0x89061A80u);
  // Index -1 asks for the tempo before the event. For the later one that is the first event's
  // 500000, not its own 400000 (0x061A80). The first event has none before it and answers 500000
  // too.
  EXPECT_EQ(later->GetShortMessage(-1), 0x8907A120u);
  EXPECT_EQ(first->GetShortMessage(-1), 0x8907A120u);
  // 60000000 / 400000 = 150 beats per minute.
  EXPECT_EQ(later->GetParamString(5, MIDI_TIME_PLAYED), "150");
}

TEST(MetaEvents, NamesOfTypesAndStatuses) {
  struct Case {
    int type;
    const char* name;
  };
  // A type without a name of its own, such as 0x60, gets a general name and not an empty string.
  // GetSysExName does the same below, even for 0x12, which is no system status at all.
  for (const Case& c : std::vector<Case>{{0x00, "Sequence Number"},
                                         {0x08, "Program Name"},
                                         {0x09, "Device Name"},
                                         {0x21, "Port"},
                                         {0x58, "Time Signature"},
                                         {0x7F, "Sequencer Specific"},
                                         {0x60, "Unknown Meta Event"}})
    EXPECT_EQ(CMidiMetaEvent::GetMetaEventName(c.type), c.name) << c.type;
  for (const Case& c : std::vector<Case>{{0xF0, "System Exclusive"},
                                         {0xF6, "Tune Request"},
                                         {0xF7, "System Exclusive Continuation"},
                                         {0xFE, "Active Sensing"},
                                         {0xF4, "Undefined System Message"},
                                         {0x12, "Undefined System Message"}})
    EXPECT_EQ(CMidiSysExEvent::GetSysExName(c.type), c.name) << c.type;
  CMidiMetaSMPTE smpte(1);
  EXPECT_EQ(smpte.GetParamString(0, MIDI_TIME_PLAYED), "SMPTE Offset");
  EXPECT_EQ(smpte.GetParamName(9), "Fractional Frames");
  CMidiMetaData data(1, 0x7F);
  data.SetData({0x00, 0xAB});
  EXPECT_EQ(data.GetParamString(5, MIDI_TIME_PLAYED), "00 AB ");
  EXPECT_EQ(data.GetParamName(5), "Value");
}

TEST(TextEvents, LyricConvention) {
  struct Case {
    const char* text;
    const char* clear;
    char connector;
  };
  // The last character tells how a syllable joins the next: '-' continues the word, a space ends
  // it, and both are taken off the clear text. Text with neither, such as "a", counts as
  // continued. Empty text becomes "_" with a space.
  for (const Case& c : std::vector<Case>{{"Hel-", "Hel", '-'}, {"lo ", "lo", ' '}, {"a", "a", '-'}, {"", "_", ' '}}) {
    CMidiLyricText lyric(1);
    lyric.SetText(c.text);
    EXPECT_EQ(lyric.GetClearText(), c.clear) << c.text;
    EXPECT_EQ(lyric.GetConnectorChar(), c.connector) << c.text;
    CMidiSyllabe syllable = lyric.GetSyllabe();
    EXPECT_EQ(syllable.GetText(), c.clear) << c.text;
    EXPECT_EQ(syllable.GetSeparator(), c.connector) << c.text;
    EXPECT_EQ(syllable.GetDuration(), 0) << c.text;
  }
}

TEST(TextEvents, ALinkedLyricSingsTheNotePositionsSyllable) {
  CVerticalEventChunk position(7);
  CMidiLyricText lyric(1);
  lyric.SetText("own ");
  lyric.SetCorrespondingVE(&position);
  ASSERT_EQ(lyric.GetCorrespondingVE(), &position);
  struct Case {
    const char* text;
    const char* syllable;
    char joiner;
  };
  for (const Case& c : std::vector<Case>{{"day ", "day ", ' '}, {"", "_", '-'}, {"Hel", "Hel", '-'}}) {
    // Without an operator the change takes effect at once, and it goes to the linked note
    // position. The rules differ from those of an unlinked lyric: "day " keeps its space in the
    // text, and an empty text gives "_" joined by '-' instead of a space.
    lyric.OpChangeText(nullptr, c.text);
    CLyricSyllabe sung = position.GetLyric(0);
    EXPECT_EQ(sung.GetText(), c.syllable) << c.text;
    EXPECT_EQ(sung.GetSeparator(), c.joiner) << c.text;
    // The syllable the karaoke view gets is the position's, not the text.
    EXPECT_EQ(lyric.GetSyllabe().GetText(), c.syllable) << c.text;
  }
  // The lyric's own text has not changed through all the edits, since they went to the position.
  EXPECT_EQ(lyric.GetText(), "own ");
  // The position is a local of this test, so the link is cut while both objects still exist.
  lyric.SetCorrespondingVE(nullptr);
}

TEST(TextEvents, InstrumentNameFollowsItsInstrument) {
  CMidiInstrument instrument;
  instrument.SetChannel(2);
  instrument.SetName("Oboe");
  CMidiInstrumentNameText name(1);
  // Without an instrument the event holds its own text and writes it as a plain 0x04 event.
  name.SetText("Own");
  EXPECT_EQ(WrittenBy(name), (Bytes{0xFF, 0x04, 0x03, 'O', 'w', 'n'}));
  name.SetInstrument(&instrument);
  EXPECT_EQ(name.GetText(), "Oboe");
  // With an instrument, a channel prefix (FF 20 01 02) goes first and ties the name to channel 2.
  // The 00 after it is the delta time that a track needs between two events.
  EXPECT_EQ(WrittenBy(name), (Bytes{0xFF, 0x20, 0x01, 0x02, 0x00, 0xFF, 0x04, 0x04, 'O', 'b', 'o', 'e'}));
  // With an instrument linked, SetText renames the instrument itself.
  name.SetText("Flute");
  EXPECT_EQ(instrument.GetName(), "Flute");
  std::unique_ptr<CMidiTrackEvent> copy(name.Clone());
  // A clone refers to the same instrument and does not make a copy of it.
  EXPECT_EQ(dynamic_cast<CMidiInstrumentNameText*>(copy.get())->GetInstrument(), &instrument);
}

TEST(TextEvents, OnlyTheFirstTrackNameNamesATrackWithoutStaff) {
  MidiFixture f(2);
  CMidiTrack* track = f.part->GetTempoTrack();
  auto* second = new CMidiTrackNameText(f.midi.GenID());
  // The later event goes in first, so the checks below show that the order in time decides which
  // one names the track, not the order of insertion.
  second->SetTimes(10, 10);
  second->SetText("Second");
  ASSERT_TRUE(second->InsertSelfToMeasure(track->GetMeasureAtPos(0)));
  EXPECT_EQ(track->GetName(), "Second");
  auto* first = new CMidiTrackNameText(f.midi.GenID());
  first->SetText("First");
  ASSERT_TRUE(first->InsertSelfToMeasure(track->GetMeasureAtPos(0)));
  EXPECT_EQ(track->GetName(), "First");
  // The later event keeps its new text although the track ignores it for now; it becomes the
  // track's name once the first event is gone.
  second->SetText("Renamed");
  EXPECT_EQ(track->GetName(), "First");
  first->SetText("Lead");
  EXPECT_EQ(track->GetName(), "Lead");
  // Without its first name event the track takes the next one's.
  EXPECT_TRUE(first->RemoveSelf());
  EXPECT_EQ(track->GetName(), "Renamed");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
