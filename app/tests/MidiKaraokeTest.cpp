// The karaoke window over a MIDI file with sung lyrics, under the private X
// server: one line a track with lyrics, a bar without lyrics taking 100
// pixels, the syllable being sung following the play time, the bouncing
// ball, aligned pages putting syllables of equal times at equal places, and
// the line's place between syllables. The window is kept as
// midi-karaoke.png in the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "midi-ui/CMidiKaraokeView.h"
#include "midi-ui/CMidiNewView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/state/CPlayHints.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {

using Bytes = std::vector<unsigned char>;

void PutVarLen(Bytes& out, unsigned long value) {
  unsigned char bytes[4];
  int n = 0;
  do {
    bytes[n++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

struct Sung {
  long time;
  const char* text;  // null: a note without a syllable
};

// A track of quarter notes at the given times, each with its lyric.
Bytes Track(const char* name, const std::vector<Sung>& sung) {
  Bytes body;
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x03, static_cast<unsigned char>(std::strlen(name))});
  body.insert(body.end(), name, name + std::strlen(name));
  long now = 0;
  for (const Sung& s : sung) {
    PutVarLen(body, static_cast<unsigned long>(s.time - now));
    if (s.text != nullptr) {
      body.insert(body.end(), {0xFF, 0x05, static_cast<unsigned char>(std::strlen(s.text))});
      body.insert(body.end(), s.text, s.text + std::strlen(s.text));
      PutVarLen(body, 0);
    }
    body.insert(body.end(), {0x90, 64, 90});
    PutVarLen(body, 110);
    body.insert(body.end(), {0x80, 64, 0});
    now = s.time + 110;
  }
  PutVarLen(body, 10);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  Bytes chunk = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) chunk[size_t(4 + i)] = static_cast<unsigned char>(body.size() >> (8 * (3 - i)));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// 4/4 at 120 ticks a quarter: a voice singing in bars 1 and 3 (bar 2 holds
// notes without words), a second voice singing other words at the same
// times, and a piano without words.
std::string WriteSong() {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0, 120};
  Bytes tempo = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0x00};
  file.insert(file.end(), tempo.begin(), tempo.end());
  // A lyric ends with what joins it to the next: a hyphen or a space.
  const std::vector<Sung> first = {{0, "Hel-"}, {120, "lo "}, {240, "my "}, {360, "friend "},
                                   {480, nullptr}, {960, "once "}, {1080, "more "}};
  const std::vector<Sung> second = {{0, "A "}, {120, "very "}, {240, "long "}, {360, "word "},
                                    {480, nullptr}, {960, "and "}, {1080, "done "}};
  const std::vector<Sung> piano = {{0, nullptr}, {480, nullptr}, {960, nullptr}};
  for (const Bytes& t : {Track("Voice", first), Track("Second", second), Track("Piano", piano)})
    file.insert(file.end(), t.begin(), t.end());
  const std::string path = std::string(ORKENNA_BINARY_DIR) + "/karaoke-song-" + std::to_string(::getpid()) + ".mid";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

class Karaoke : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    path = WriteSong();
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_NE(midi, nullptr);
    view = dynamic_cast<CMidiKaraokeView*>(doc->NewMidiView(MIDI_VIEW_KARAOKE, nullptr, nullptr));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0; }));
  }
  void TearDown() override {
    RunningApplication::TearDown();
    std::remove(path.c_str());
  }
  void Play(long time) {
    CPlayTimeHint hint(midi, {time}, time, true);
    doc->UpdateAllViews(nullptr, 2, &hint);
  }
  const CKaraokeLine* Line(const char* name) const {
    for (const CKaraokeLine& line : view->GetLines())
      if (line.m_pTrack != nullptr && line.m_pTrack->GetDisplayName(false).Find(name) >= 0) return &line;
    return nullptr;
  }

  std::string path;
  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiKaraokeView* view = nullptr;
};

}  // namespace

// A line a track with words, the piano's without height; the bar without
// words takes 100 pixels; the syllable being sung follows the play time
// (before, on and after the syllables), and the ball rests at the bottom on
// the beat and rises between.
TEST_F(Karaoke, SyllablesFollowThePlayTime) {
  const CKaraokeLine* voice = Line("Voice");
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(Line("Piano"), nullptr);
  EXPECT_EQ(Line("Piano")->m_nHeight, 0);
  EXPECT_GT(voice->m_nHeight, 0);
  ASSERT_EQ(voice->m_positions.size(), 7u);
  const CKaraokePos& empty = voice->m_positions[4];
  EXPECT_TRUE(empty.GetText().IsEmpty());
  EXPECT_EQ(empty.GetStart(), 480);
  EXPECT_EQ(empty.m_nRight - empty.m_nLeft, 100);
  // The hyphenated syllable is measured without a space, a word with one.
  EXPECT_EQ(std::string(voice->m_positions[0].GetText().GetString()), "Hel");
  EXPECT_EQ(std::string(voice->m_positions[1].GetText().GetString()), "lo ");

  struct Case {
    long time;
    int current;
  } cases[] = {{0, 0}, {130, 1}, {700, 4}, {1100, 6}, {400, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Play(c.time);
    EXPECT_EQ(view->GetCurrentTime(), c.time);
    EXPECT_EQ(Line("Voice")->m_nCurrent, c.current);
  }
  // Every second beat the ball sits on the bottom of its band; a beat later
  // it is at the top.
  CRect client;
  view->GetClientRect(&client);
  Play(480);
  const int bottom = view->GetLastBallPos().y;
  EXPECT_EQ(bottom, client.Height() / 3 - CMidiKaraokeView::kBallSize);
  Play(600);
  EXPECT_EQ(view->GetLastBallPos().y, 0);

  Play(130);
  view->Invalidate();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pumpUntil([&] { return view->GetParentFrame()->PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-karaoke.png", px.data(), w, h, size_t(w) * 4));
}

// Between two syllables the line's place moves evenly from one to the
// next; before the first it runs one pixel a tick towards it; past the
// last one's end it goes on at the last one's pace.
TEST(KaraokeLine, PlaceBetweenSyllables) {
  CKaraokeLine line;
  line.m_positions.emplace_back(CMidiSyllabe(100, 0, "a", ' ', 0), 0, 40);
  line.m_positions.emplace_back(CMidiSyllabe(200, 0, "b", ' ', 0), 40, 100);
  line.m_positions.emplace_back(CMidiSyllabe(300, 50, "c", ' ', 0), 100, 120);
  struct Case {
    long time;
    int x, current;
  } cases[] = {{40, -60, -1}, {100, 0, 0}, {150, 20, 0}, {250, 70, 1}, {325, 110, 2}, {350, 120, 3}, {400, 140, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(line.FindPosForTime(c.time, true), c.x) << c.time;
    EXPECT_EQ(line.m_nCurrent, c.current) << c.time;
  }
}

// In aligned pages the two voices' syllables of equal times stand at equal
// places, however long each one's words are.
TEST_F(Karaoke, AlignedPagesPutEqualTimesAtEqualPlaces) {
  view->SendMessage(WM_COMMAND, CMidiKaraokeView::ID_SCROLL_PAGES, 0);
  EXPECT_TRUE(view->IsAlignedPages());
  const CKaraokeLine* first = Line("Voice");
  const CKaraokeLine* second = Line("Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->m_positions.size(), second->m_positions.size());
  for (size_t i = 1; i < first->m_positions.size(); ++i) {
    ASSERT_EQ(first->m_positions[i].GetStart(), second->m_positions[i].GetStart());
    EXPECT_EQ(first->m_positions[i].m_nLeft, second->m_positions[i].m_nLeft) << i;
  }
  view->SendMessage(WM_COMMAND, CMidiKaraokeView::ID_SCROLL_CONTINUOUS, 0);
  EXPECT_FALSE(view->IsAlignedPages());
  EXPECT_EQ(g_Properties->GetPropertyValue_int(1449), 0);
}
