// The Standard MIDI File writer: the header and chunks of formats 1 and 0,
// delta times, the RMID wrapper, tie chains written as one note, display
// times, a failed save; and every shared file read, saved in format 0,
// format 1 and as RMID, and read back by our reader and both decoders.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/smf/CMidiFileWriter.h"
#include "midi/smf/tests/SmfTestSupport.h"
#include "platform/tests/SaveFaults.h"
#include "playback/iterators/tests/RepeatedPart.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

Bytes FileBytes(const std::string& path) {
  std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

// A model of one part: the tempo track and two ordinary tracks over three
// 4/4 bars at division 120, each ordinary track with one note in bar 0.
struct WriterFixture : ReaderFixture {
  WriterFixture() {
    part = midi.InsertNewPart(0);
    for (int i = 0; i < 2; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int i = 0; i < 3; ++i) part->AppendNewSystem(true);
    instrument = list.MakeInstrument();
    instrument->SetChannel(2);
  }
  CMidiTrack* Track(int index) const { return part->GetTrack(static_cast<unsigned int>(index)); }
  CMidiNote* Note(int track, long time, long length, int pitch, int velocity = 100) {
    auto* note = new CMidiNote(midi.GenID(), pitch, velocity, 0, 0);
    note->SetInstrument(instrument);
    CMidiMeasure* measure = Track(track)->GetOrCreateMeasureForTime(time, false);
    long offset = time - measure->GetSystem()->GetStartTime();
    note->SetTimes(offset, offset);
    measure->InsertEvent(note);
    Track(track)->SetNoteLength(note, length);
    return note;
  }
  std::string Save(bool format1, MidiTimeType type = MIDI_TIME_PLAYED, bool rmid = false) {
    midi.SetSplitDone(format1);
    std::string path = folder.File(rmid ? "out.rmi" : "out.mid");
    CMidiFileWriter writer(&midi);
    bool ok = rmid ? writer.WriteToRMIFile(type, CString(path.c_str()))
                   : writer.WriteToMIDIFile(type, CString(path.c_str()));
    EXPECT_TRUE(ok) << writer.GetError().GetString();
    return path;
  }
  CMidiPart* part;
  CMidiInstrument* instrument;
};

TEST(MidiFileWriter, Format1WritesATrackChunkPerTrackAndFormat0MergesThem) {
  WriterFixture f;
  f.Note(1, 0, 120, 60);
  f.Note(2, 60, 120, 64);
  for (int t = 0; t < 3; ++t) f.Track(t)->SetEOT(480);

  Bytes one = FileBytes(f.Save(true));
  Bytes expected = Smf(1, 120, {Bytes{0x83, 0x60, 0xFF, 0x2F, 0x00},
                                Bytes{0x00, 0x92, 60, 100, 0x78, 0x82, 60, 100, 0x82, 0x68, 0xFF, 0x2F, 0x00},
                                Bytes{0x3C, 0x92, 64, 100, 0x78, 0x82, 64, 100, 0x82, 0x2C, 0xFF, 0x2F, 0x00}});
  EXPECT_EQ(one, expected);

  // Format 0: one chunk, the tracks merged by time, one end of track last.
  Bytes zero = FileBytes(f.Save(false));
  EXPECT_EQ(zero, Smf(0, 120, {Bytes{0x00, 0x92, 60, 100, 0x3C, 0x92, 64, 100, 0x3C, 0x82, 60, 100, 0x3C, 0x82, 64,
                                     100, 0x82, 0x2C, 0xFF, 0x2F, 0x00}}));
}

TEST(MidiFileWriter, DeltaTimesAndTheRmidWrapper) {
  WriterFixture f;
  f.Note(1, 0, 10, 60);
  f.Note(1, 0, 210, 62);
  Bytes one = FileBytes(f.Save(true));
  // The second note-on at the same tick gets delta 0; a delta of 200 is 81 48.
  Bytes track1{0x00, 0x92, 60, 100, 0x00, 0x92, 62, 100, 0x0A, 0x82, 60, 100, 0x81, 0x48, 0x82, 62, 100};
  EXPECT_EQ(one, Smf(1, 120, {Bytes{}, track1, Bytes{}}));

  Bytes rmid = FileBytes(f.Save(true, MIDI_TIME_PLAYED, true));
  long trackBytes = static_cast<long>(one.size()) - 14;
  ASSERT_EQ(rmid.size(), one.size() + 20);
  Bytes head{'R', 'I', 'F', 'F', static_cast<unsigned char>(trackBytes + 26), 0, 0, 0, 'R', 'M', 'I', 'D',
             'd', 'a', 't', 'a', static_cast<unsigned char>(trackBytes + 14), 0, 0, 0};
  EXPECT_EQ(Bytes(rmid.begin(), rmid.begin() + 20), head);
  EXPECT_EQ(Bytes(rmid.begin() + 20, rmid.end()), one);

  // An event before the chunk's last time is written with delta 0.
  CMidiFileWriter writer(&f.midi);
  f.midi.SetSplitDone(true);
  ASSERT_TRUE(writer.WriteMidi());
  CMidiTrackEvent* first = f.Track(1)->GetFirstMeasure()->GetEvents().front();
  int before = writer.GetOffset();
  ASSERT_TRUE(writer.WriteTrackEvent(1, first, 5));
  EXPECT_EQ(writer.GetData()[before], 0);
  EXPECT_FALSE(writer.WriteTrackEvent(7, first, 5));
}

TEST(MidiFileWriter, ATieChainIsWrittenAsOneNote) {
  WriterFixture f;
  CMidiNote* note = f.Note(1, 400, 200, 60);  // 80 ticks in bar 0, 120 in bar 1
  ASSERT_NE(note->GetNextTiedNote(), nullptr);
  Bytes one = FileBytes(f.Save(true));
  EXPECT_EQ(one, Smf(1, 120, {Bytes{}, Bytes{0x83, 0x10, 0x92, 60, 100, 0x81, 0x48, 0x82, 60, 100}, Bytes{}}));
}

TEST(MidiFileWriter, DisplayTimesAreWrittenAndThePlayedOrderComesBack) {
  WriterFixture f;
  CMidiNote* a = f.Note(1, 0, 10, 60);
  CMidiNote* b = f.Note(1, 20, 10, 62);
  // Displayed the other way round.
  a->SetDisplayTime(40);
  b->SetDisplayTime(0);
  CMidiMeasure* measure = f.Track(1)->GetFirstMeasure();
  auto listed = [measure] { return std::vector<CMidiTrackEvent*>(measure->GetEvents().begin(), measure->GetEvents().end()); };
  const std::vector<CMidiTrackEvent*> played = listed();
  Bytes shown = FileBytes(f.Save(true, MIDI_TIME_DISPLAY));
  EXPECT_EQ(listed(), played);
  // The second note starts first at display time.
  Bytes body(shown.begin() + 14 + 8 + 8, shown.begin() + 14 + 8 + 8 + 4);
  EXPECT_EQ(body, (Bytes{0x00, 0x92, 62, 100}));
}

TEST(MidiFileWriter, AFailedSaveIsReported) {
  WriterFixture f;
  f.Note(1, 0, 10, 60);
  std::string notAFolder = f.folder.Write("plain", Bytes{1});
  CMidiFileWriter writer(&f.midi);
  EXPECT_FALSE(writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString((notAFolder + "/out.mid").c_str())));
  CString text;
  text.LoadString(320);
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_EQ(writer.GetError(), text);
}

// A note of no length is written note-on first, in format 1 and format 0,
// so that it reads back as a note of no length, not as one sounding to the
// next note-off of its key.
TEST(MidiFileWriter, ANoteOfNoLengthIsWrittenOnBeforeOff) {
  WriterFixture f;
  f.Note(1, 0, 120, 60);
  f.Note(1, 60, 0, 64);
  EXPECT_EQ(FileBytes(f.Save(true)),
            Smf(1, 120, {Bytes{}, Bytes{0x00, 0x92, 60, 100, 0x3C, 0x92, 64, 100, 0x00, 0x82, 64, 100, 0x3C, 0x82, 60, 100},
                         Bytes{}}));
  EXPECT_EQ(FileBytes(f.Save(false)),
            Smf(0, 120, {Bytes{0x00, 0x92, 60, 100, 0x3C, 0x92, 64, 100, 0x00, 0x82, 64, 100, 0x3C, 0x82, 60, 100}}));
  ReaderFixture back;
  ASSERT_TRUE(back.ReadFile(f.Save(true)));
  EXPECT_EQ(ModelNotes(back.midi), (std::vector<NoteRow>{{2, 60, 0, 120, 100}, {2, 64, 60, 60, 100}}));

  // The same note read from a file and saved again.
  ReaderFixture source;
  const Bytes track{0x00, 0x92, 60, 100, 0x3C, 0x92, 64, 100, 0x00, 0x82, 64, 100, 0x3C, 0x82, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
  ASSERT_TRUE(source.Read(Smf(0, 120, {track})));
  source.midi.SetSplitDone(false);
  const std::string path = source.folder.File("again.mid");
  CMidiFileWriter writer(&source.midi);
  ASSERT_TRUE(writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(path.c_str())));
  EXPECT_EQ(FileBytes(path), Smf(0, 120, {track}));
}

// Two instrument names on one channel are both kept, and the data of a
// linked name are the name, not the channel prefix written before it.
TEST(MidiFileWriter, InstrumentNamesKeepTheirTexts) {
  auto name = [](const char* text) {
    Bytes event{0x00, 0xFF, 0x04, static_cast<unsigned char>(std::strlen(text))};
    event.insert(event.end(), text, text + std::strlen(text));
    return event;
  };
  Bytes track{0x00, 0xFF, 0x20, 0x01, 0x02};  // channel prefix: channel 2
  for (const Bytes& event : {name("Flute"), name("Piccolo")}) track.insert(track.end(), event.begin(), event.end());
  Bytes end{0x00, 0x92, 60, 100, 0x10, 0x82, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  track.insert(track.end(), end.begin(), end.end());
  ReaderFixture source;
  ASSERT_TRUE(source.ReadFile(source.folder.Write("names.mid", Smf(0, 120, {track}))));
  std::vector<std::string> texts, data;
  for (CMidiTrack* t = source.midi.GetNextTrack(nullptr); t != nullptr; t = source.midi.GetNextTrack(t))
    for (CMidiTrackEvent* e = t->GetNextEvent(nullptr); e != nullptr; e = t->GetNextEvent(e))
      if (auto* text = dynamic_cast<CMidiInstrumentNameText*>(e)) {
        texts.push_back(text->GetText().GetString());
        std::vector<unsigned char> bytes = text->GetMetaData();
        data.emplace_back(bytes.begin(), bytes.end());
      }
  EXPECT_EQ(texts, (std::vector<std::string>{"Flute", "Piccolo"}));
  EXPECT_EQ(data, texts);
}

// The faults of the save-fault table, for the MIDI file writer: two models
// of many short notes.
TEST(SaveFaults, MidiFile) {
  save_faults::Writer writer;
  writer.name = "song.mid";
  writer.save = [](const std::string& path, int version) {
    WriterFixture f;
    for (int i = 0; i < (version == 0 ? 1200 : 900); ++i) f.Note(1, 30L * i, 20, 40 + i % 40 + version);
    f.midi.SetSplitDone(true);
    CMidiFileWriter out(&f.midi);
    return out.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(path.c_str()));
  };
  save_faults::RunTable(writer);
}

// Repeats are unrolled; a note tied out of a repeated bar ends at the jump
// back on the first pass and sounds on as one note on the second.
TEST(MidiFileWriter, RepeatsAreUnrolledAsThePlaybackOrderSays) {
  RepeatedPart f;
  CInstrumentList list(&f.document);
  f.document.m_pInstruments = &list;
  auto note = [&](int bar, long time, long length, int pitch) {
    auto* n = new CMidiNote(f.midi.GenID(), pitch, 90, time, 0);
    f.Measure(bar)->InsertEvent(n);
    f.track->SetNoteLength(n, length);
  };
  note(0, 0, 100, 60);
  note(1, 240, 480, 62);  // tied into bar 2
  for (bool format1 : {true, false}) {
    SCOPED_TRACE(format1 ? "format 1" : "format 0");
    f.midi.SetSplitDone(format1);
    ScratchFolder folder;
    std::string path = folder.File("repeat.mid");
    CMidiFileWriter writer(&f.midi);
    ASSERT_TRUE(writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(path.c_str())));
    std::vector<NoteRow> expected{{0, 60, 0, 100, 90}, {0, 60, 960, 1060, 90}, {0, 62, 720, 960, 90},
                                  {0, 62, 1680, 2160, 90}};
    std::vector<NoteRow> csv, mido;
    ASSERT_TRUE(MidicsvNotes(folder, path, csv));
    EXPECT_EQ(csv, expected);
    ASSERT_TRUE(MidoNotes(folder, path, mido));
    EXPECT_EQ(mido, expected);
  }
  f.midi.ClearMidi();
}

// Every shared file we read is saved in format 0, format 1 and as RMID;
// the notes read back (by us, midicsv and mido) are the ones read first.
TEST(MidiFileWriter, WhatIsWrittenReadsBackToTheSameNotes) {
  std::string folder = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi";
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".mid") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  int saved = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ReaderFixture source;
    if (!source.ReadFile(folder + "/" + name) || !source.error.IsEmpty()) continue;
    // A file of independent tracks (format 2) gives a part per track: every
    // part is written.
    std::vector<NoteRow> notes = ModelNotes(source.midi);
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(form == 0 ? "format 0" : form == 1 ? "format 1" : "RMID");
      source.midi.SetSplitDone(form != 0);
      std::string path = source.folder.File(form == 2 ? "out.rmi" : "out.mid");
      CMidiFileWriter writer(&source.midi);
      bool ok = form == 2 ? writer.WriteToRMIFile(MIDI_TIME_PLAYED, CString(path.c_str()))
                          : writer.WriteToMIDIFile(MIDI_TIME_PLAYED, CString(path.c_str()));
      ASSERT_TRUE(ok);
      ReaderFixture back;
      ASSERT_TRUE(back.ReadFile(path));
      EXPECT_EQ(ModelNotes(back.midi), notes);
      if (form == 2) continue;  // the decoders read plain files only
      std::vector<NoteRow> csv, mido;
      ASSERT_TRUE(MidicsvNotes(source.folder, path, csv));
      EXPECT_EQ(csv, notes) << "midicsv";
      ASSERT_TRUE(MidoNotes(source.folder, path, mido));
      EXPECT_EQ(mido, notes) << "mido";
    }
    ++saved;
  }
  EXPECT_GE(saved, 40);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
