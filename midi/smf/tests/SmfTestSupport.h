// What the MIDI file tests share: Standard MIDI File images built from track
// bytes, a MIDI model bound to a document with an instrument list, the notes
// of a model as rows (channel, key, start, end, velocity), and the two
// independent decoders run on a file (midicsv, and mido through a small
// script in tests/data).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "midi/smf/CMidiFileReader.h"
#include "platform/system/HelperProgram.h"

using Bytes = std::vector<unsigned char>;

inline void AppendBE(Bytes& out, unsigned long value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline Bytes Chunk(const char* id, const Bytes& data) {
  Bytes out(id, id + 4);
  AppendBE(out, data.size(), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// "MThd" with format, track count and division, then one "MTrk" per body.
inline Bytes Smf(int format, int division, const std::vector<Bytes>& tracks) {
  Bytes header;
  AppendBE(header, static_cast<unsigned long>(format), 2);
  AppendBE(header, tracks.size(), 2);
  AppendBE(header, static_cast<unsigned long>(division), 2);
  Bytes out = Chunk("MThd", header);
  for (const Bytes& t : tracks) {
    Bytes c = Chunk("MTrk", t);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// One note row: channel, key, start tick, end tick, velocity.
using NoteRow = std::tuple<int, int, long, long, int>;

// The notes of a model, one row per tie chain, sorted.
inline std::vector<NoteRow> ModelNotes(CMidi& midi) {
  std::vector<NoteRow> rows;
  for (int p = 0; p < midi.GetNumParts(); ++p) {
    CMidiPart* part = midi.GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
        for (CMidiTrackEvent* e : m->GetEvents()) {
          auto* note = dynamic_cast<CMidiNote*>(e);
          if (note == nullptr || note->GetPrevTiedNote() != nullptr) continue;
          int channel = note->GetInstrument() == nullptr ? -1 : note->GetInstrument()->GetChannel();
          long start = note->GetAbsTime();
          rows.emplace_back(channel, note->GetPitch(), start, start + note->GetTotalDuration(MIDI_TIME_PLAYED),
                            note->GetVelocity(MIDI_TIME_PLAYED));
        }
      }
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A folder of its own for the files a test writes, removed with everything
// in it. It is made when the test first names a file in it, so that a
// fixture made in a child process that is killed before it writes anything
// (as the save-fault rows kill their savers) leaves no folder behind.
class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (m_Owned) std::filesystem::remove_all(m_Path, ignored);
  }
  std::string File(const std::string& name) const { return Path() + "/" + name; }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  const std::string& Path() const {
    if (m_Path.empty()) {
      char pattern[] = "/tmp/orkenna-smf-XXXXXX";
      const char* made = mkdtemp(pattern);
      m_Owned = made != nullptr;
      m_Path = m_Owned ? std::string(made) : std::string("/tmp");
    }
    return m_Path;
  }
  mutable std::string m_Path;
  mutable bool m_Owned = false;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pairs note-ons with note-offs per track, channel and key, last in first
// out; notes open at a track's end end there.
class NotePairer {
 public:
  void On(int track, int channel, int key, long time, int velocity) {
    m_Open[{track, channel, key}].push_back({time, velocity});
  }
  void Off(int track, int channel, int key, long time) {
    // The pairing goes by channel and key whatever the track, as the reader
    // pairs them.
    (void)track;
    auto& open = OpenFor(channel, key);
    if (open.empty()) return;
    auto [start, velocity] = open.back();
    open.pop_back();
    m_Rows.emplace_back(channel, key, start, time, velocity);
  }
  void EndTrack(int track, long time) {
    for (auto& [key, open] : m_Open) {
      if (std::get<0>(key) != track) continue;
      for (auto& [start, velocity] : open) m_Rows.emplace_back(std::get<1>(key), std::get<2>(key), start, time, velocity);
      open.clear();
    }
  }
  std::vector<NoteRow> Rows() {
    std::sort(m_Rows.begin(), m_Rows.end());
    return m_Rows;
  }

 private:
  // The most recent open note of that channel and key over all tracks.
  std::vector<std::pair<long, int>>& OpenFor(int channel, int key) {
    std::vector<std::pair<long, int>>* best = &m_Empty;
    long bestTime = -1;
    for (auto& [k, open] : m_Open) {
      if (std::get<1>(k) != channel || std::get<2>(k) != key || open.empty()) continue;
      if (open.back().first >= bestTime) {
        bestTime = open.back().first;
        best = &open;
      }
    }
    return *best;
  }
  std::map<std::tuple<int, int, int>, std::vector<std::pair<long, int>>> m_Open;
  std::vector<std::pair<long, int>> m_Empty;
  std::vector<NoteRow> m_Rows;
};

// midicsv's decoding of a file as note rows; false when it refused the
// file.
inline bool MidicsvNotes(const ScratchFolder& folder, const std::string& file, std::vector<NoteRow>& rows) {
  std::string csv = folder.File("midicsv.csv");
  std::remove(csv.c_str());
  if (plat::RunHelperProgram({"midicsv", file, csv}) != 0) return false;
  NotePairer pairer;
  std::istringstream lines(ReadText(csv));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) {
      size_t b = cell.find_first_not_of(' ');
      f.push_back(b == std::string::npos ? std::string() : cell.substr(b));
    }
    if (f.size() < 3) continue;
    int track = std::atoi(f[0].c_str());
    long time = std::atol(f[1].c_str());
    if (f[2] == "Note_on_c" && f.size() >= 6) {
      int channel = std::atoi(f[3].c_str()), key = std::atoi(f[4].c_str()), velocity = std::atoi(f[5].c_str());
      if (velocity == 0)
        pairer.Off(track, channel, key, time);
      else
        pairer.On(track, channel, key, time, velocity);
    } else if (f[2] == "Note_off_c" && f.size() >= 6) {
      pairer.Off(track, std::atoi(f[3].c_str()), std::atoi(f[4].c_str()), time);
    } else if (f[2] == "End_track") {
      pairer.EndTrack(track, time);
    }
  }
  rows = pairer.Rows();
  return true;
}

// mido's decoding, through tests/data/mido_notes.py; false when it refused
// the file.
inline bool MidoNotes(const ScratchFolder& folder, const std::string& file, std::vector<NoteRow>& rows) {
  std::string out = folder.File("mido.txt");
  std::remove(out.c_str());
  std::string script = std::string(ORKENNA_TEST_DATA) + "/mido_notes.py";
  if (plat::RunHelperProgram({"/usr/bin/python3", script, file, out}) != 0) return false;
  rows.clear();
  std::istringstream lines(ReadText(out));
  int c, k, v;
  long s, e;
  while (lines >> c >> k >> s >> e >> v) rows.emplace_back(c, k, s, e, v);
  std::sort(rows.begin(), rows.end());
  return true;
}

// A MIDI model bound to a document with an instrument list, read from
// bytes or a file.
struct ReaderFixture {
  ReaderFixture() : list(&document) {
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    midi.CreateMidi(&document);
  }
  ~ReaderFixture() { midi.ClearMidi(); }

  bool ReadFile(const std::string& path) {
    CMidiFileReader reader(CString(path.c_str()));
    bool ok = reader.ReadFromDisk(&midi);
    error = reader.GetError();
    offset = reader.GetOffset();
    return ok;
  }
  bool Read(const Bytes& bytes) { return ReadFile(folder.Write("in.mid", bytes)); }
  CMidiTrack* Track(int part, int track) const {
    return midi.GetPart(part)->GetTrack(static_cast<unsigned int>(track));
  }

  TestMidiDocument document;
  CMidi midi;
  CInstrumentList list;
  ScratchFolder folder;
  CString error;
  int offset = 0;
};
