/*
 * Reads the channel messages of a MIDI file into a list timed in seconds, plays that list through
 * an offline synthesiser and writes the samples as a WAVE file. ReadMidiEvents gathers the events
 * of the tracks in ticks, sorts them together and only then turns ticks into seconds, because a
 * tempo change in one track governs the others too. Convert maps the seconds to frame numbers and
 * renders up to each event in turn. Samples and file image are built in memory, and the
 * destination is opened last.
 */
#include "playback/CAiffConverter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/audio/Synthesizer.h"

namespace {

constexpr int kRate = 44100;
// The sound rendered after the last event: the release of the last notes.
constexpr double kTailSeconds = 2.0;
// Past this the source is taken as damaged, not as a score (six hours).
constexpr double kMostSeconds = 6 * 3600.0;

// Takes n from 1 to 4; the caller makes sure the bytes are there. The bytes 01 E0 give 480.
uint32_t BigEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// A variable-length quantity; false past the end.
bool ReadVarLen(const std::vector<uint8_t>& b, size_t& at, size_t end, uint32_t& value) {
  // Seven bits a byte, the high bit set while more follow: 81 48 gives (1 << 7) | 72 = 200. A
  // fourth byte that still asks for more fails.
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return false;
    const uint8_t c = b[at++];
    value = (value << 7) | (c & 0x7F);
    if ((c & 0x80) == 0) return true;
  }
  return false;
}

// A tempo change or a channel message; a nonzero tempo tells the two apart, so both can lie in one
// sorted list.
struct TickEvent {
  uint64_t tick;
  size_t order;    // reading order, for equal ticks
  uint32_t tempo;  // microseconds per quarter for a tempo change; 0 otherwise
  uint8_t status, data1, data2;
};

void PutLE(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

CAiffConverter::CAiffConverter(const CString& source) : m_source(source) {}

bool CAiffConverter::ReadMidiEvents(const std::string& path, std::vector<Event>& events) {
  events.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return false;
  const uint32_t headerLength = BigEndian(&b[4], 4);
  const uint32_t format = BigEndian(&b[8], 2);
  const uint32_t division = BigEndian(&b[12], 2);
  // Ticks per quarter only (time-code divisions are not scores' files).
  if (format > 1 || (division & 0x8000) != 0 || division == 0 || headerLength < 6) return false;
  std::vector<TickEvent> all;
  size_t at = 8 + size_t(headerLength);
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
    const size_t length = BigEndian(&b[at + 4], 4);
    at += 8;
    const size_t end = std::min(b.size(), at + length);
    if (id == "MTrk") {
      uint64_t tick = 0;
      uint8_t running = 0;
      size_t p = at;
      while (p < end) {
        uint32_t delta = 0;
        if (!ReadVarLen(b, p, end, delta) || p >= end) break;
        tick += delta;
        uint8_t status = b[p];
        // A data byte here means the last channel status holds again; p stays put so that the byte
        // is read as data1 below.
        if (status & 0x80)
          ++p;
        else if (running != 0)
          status = running;
        else
          break;  // data without a status: the track is damaged here
        if (status == 0xFF) {
          if (p >= end) break;
          const uint8_t type = b[p++];
          uint32_t n = 0;
          if (!ReadVarLen(b, p, end, n) || p + n > end) break;
          if (type == 0x2F) break;
          // A tempo of 0 is dropped, since 0 marks a channel message in TickEvent.
          if (type == 0x51 && n == 3 && BigEndian(&b[p], 3) != 0)
            all.push_back({tick, all.size(), BigEndian(&b[p], 3), 0, 0, 0});
          p += n;
        } else if (status == 0xF0 || status == 0xF7) {
          uint32_t n = 0;
          if (!ReadVarLen(b, p, end, n) || p + n > end) break;
          p += n;
        } else if (status >= 0xF0) {
          break;  // no other system message belongs in a file
        } else {
          running = status;
          // 0xC0 and 0xD0 both mask to 0xC0 and carry one data byte; the other channel messages
          // carry two.
          const int dataBytes = (status & 0xE0) == 0xC0 ? 1 : 2;
          if (p + size_t(dataBytes) > end) break;
          const uint8_t d1 = b[p] & 0x7F, d2 = dataBytes == 2 ? (b[p + 1] & 0x7F) : 0;
          p += size_t(dataBytes);
          all.push_back({tick, all.size(), 0, status, d1, d2});
        }
      }
    }
    // Steps by the stated length, so a track given up halfway does not lose the next one.
    at += length;
  }
  // Stable, so messages on the same tick keep their reading order, such as a program change before
  // its note.
  std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& c) { return a.tick < c.tick; });
  double seconds = 0;
  uint64_t lastTick = 0;
  uint32_t tempo = 500000;
  for (const TickEvent& e : all) {
    // Uses the tempo in force up to this event: with division 480 and tempo 500000, 960 ticks last
    // 1 second.
    seconds += double(e.tick - lastTick) * tempo / 1e6 / division;
    lastTick = e.tick;
    if (seconds > kMostSeconds) return false;
    if (e.tempo != 0)
      tempo = e.tempo;
    else
      events.push_back({seconds, e.status, e.data1, e.data2});
  }
  return true;
}

bool CAiffConverter::Convert(const CString& destination, ConvType kind) {
  if (kind != kConvWave) return false;
  std::vector<Event> events;
  if (!ReadMidiEvents(std::string(LPCSTR(m_source)), events)) return false;
  std::unique_ptr<plat::Synthesizer> synth(plat::Synthesizer::CreateOffline());
  // Event frames and the WAVE header both count on kRate, so a synthesiser at another rate would
  // not fit them.
  if (!synth || synth->SampleRate() != kRate) return false;

  // With no events this is the tail alone, 88200 frames.
  const double length = (events.empty() ? 0.0 : events.back().seconds) + kTailSeconds;
  const uint64_t frames = uint64_t(length * kRate);
  std::vector<int16_t> samples;
  samples.reserve(size_t(frames) * 2);
  uint64_t done = 0;
  size_t next = 0;
  while (done < frames) {
    // Every event due by now, then the frames up to the next one.
    while (next < events.size() && uint64_t(events[next].seconds * kRate) <= done) {
      const Event& e = events[next++];
      const int channel = e.status & 0x0F;
      switch (e.status & 0xF0) {
        case 0x90:
          synth->NoteOn(channel, e.data1, e.data2);
          break;
        case 0x80:
          synth->NoteOff(channel, e.data1);
          break;
        case 0xB0:
          synth->Controller(channel, e.data1, e.data2);
          break;
        case 0xC0:
          synth->Program(channel, e.data1);
          break;
        default:
          break;  // pressure and pitch wheel: not played by the synthesiser
      }
    }
    // An event at 0.5 s is due at frame 22050: from frame 0, five blocks of 4096 and one of 1570
    // lead up to it.
    uint64_t until = next < events.size() ? std::min<uint64_t>(frames, uint64_t(events[next].seconds * kRate)) : frames;
    if (until <= done) until = done + 1;
    const int n = int(std::min<uint64_t>(until - done, 4096));
    const size_t at = samples.size();
    samples.resize(at + size_t(n) * 2);
    if (!synth->Render(samples.data() + at, n)) return false;
    done += uint64_t(n);
  }

  // RIFF WAVE, 16-bit little-endian PCM, two channels.
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  // Counts the bytes after this field. The six-hour limit keeps it within 32 bits: 21602 s at
  // 176400 bytes a second is 3810592800.
  PutLE(out, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 2, 2);
  PutLE(out, kRate, 4);
  PutLE(out, kRate * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  PutLE(out, dataBytes, 4);
  for (int16_t s : samples) PutLE(out, uint16_t(s), 2);

  const std::string path = static_cast<LPCSTR>(destination);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  file.close();
  // Checked after close, which flushes what is still buffered and may fail on a full disk.
  if (!file) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}
