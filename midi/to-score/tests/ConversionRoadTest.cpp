// The whole road from a MIDI file to a new score: read, quantise, split
// voices, convert; the score played back through its own MIDI conversion
// gives the quantised notes again, its bars, meters and keys follow the
// file, and the score reloads byte for byte. Files from LilyPond and from
// abc2midi (committed with their sources) and from csvmidi (CSV written
// here).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/smf/tests/SmfTestSupport.h"
#include "midi/to-score/CMidi2Score.h"
#include "midi/to-score/tests/ToScoreTestSupport.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/CProgressInterface.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// (pitch, start, end) in ticks of division 120, one row per tie chain.
using Row = std::tuple<int, long, long>;

void SortRows(std::vector<Row>& rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(std::get<1>(a), std::get<0>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<0>(b), std::get<2>(b));
  });
}

// `to` 0 keeps the file's own ticks.
std::vector<Row> Rows(CMidi& midi, long to = 120) {
  const long division = midi.GetDivision() > 0 ? midi.GetDivision() : 120;
  const long scale = to > 0 ? to : division;
  std::vector<Row> rows;
  for (const NoteRow& r : ModelNotes(midi))
    rows.emplace_back(std::get<1>(r), std::get<2>(r) * scale / division, std::get<3>(r) * scale / division);
  SortRows(rows);
  return rows;
}

// A MIDI file quantised and converted as the document's command does it.
struct Road {
  explicit Road(const std::string& path, long gridDivisor = 4) {
    read = reader.ReadFile(path);
    if (!read) return;
    const long grid = reader.midi.GetDivision() / gridDivisor;
    CNoteSnapping snap;
    snap.m_nTolerance = grid > 2 ? grid / 3 : 1;
    snap.m_bDetectArythmicGroups = true;
    snap.SnapBeginDuration(&reader.midi, grid, grid);
    CMidi2Score::PrepareMidi(&reader.midi, false, nullptr);
    quantised = Rows(reader.midi);
    quantisedTicks = Rows(reader.midi, 0);
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    score.SetTitleDirect(CString("Untitled"));
    // The new document's road: the converter it finds fills its score as a
    // progress job (run at once here).
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CMidi2Score converter;
    converter.m_pMidi = &reader.midi;
    CMidi2Score::m_nVoiceLimit = 3;
    converted = CMidi2Score::m_pThis == &converter && converter.CreateDocument(&document) != 0;
  }
  ~Road() {
    played.ClearMidi();
    played.SetCorrespondingScoreObject(nullptr);
  }
  // The score's own MIDI rendering.
  std::vector<Row> Playback() {
    score.SetupTimePositions();
    document.m_pMidi = &played;
    score.CreateCorrespondingMidi(&played, false);
    return Rows(played);
  }
  CSystemManager* Grid() const { return score.GetPart(0)->GetSystemManager(); }

  ReaderFixture reader;
  ConversionDocument document;
  CScore score;
  CMidi played;
  bool read = false;
  bool converted = false;
  std::vector<Row> quantised;
  std::vector<Row> quantisedTicks;  // in the file's ticks
};

// The same notes, each start and end within the tolerance (the score's
// playback shapes note lengths and starts a little).
void ExpectSameWithin(const std::vector<Row>& got, const std::vector<Row>& want, long tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i])) << what << " note " << i;
    EXPECT_LE(std::abs(std::get<1>(got[i]) - std::get<1>(want[i])), tolerance) << what << " note " << i;
    EXPECT_LE(std::abs(std::get<2>(got[i]) - std::get<2>(want[i])), tolerance) << what << " note " << i;
  }
}

std::string Data(const char* name) { return std::string(ORKENNA_TEST_DATA) + "/" + name; }

// A file written by csvmidi from CSV lines (header and end added).
std::string FromCsv(const ScratchFolder& folder, const std::string& name, const std::string& body, int tracks = 2) {
  const std::string csv = folder.File(name + ".csv");
  std::ofstream(csv) << "0, 0, Header, 1, " << tracks << ", 120\n" << body << "0, 0, End_of_file\n";
  const std::string mid = folder.File(name + ".mid");
  EXPECT_EQ(plat::RunHelperProgram({"csvmidi", csv, mid}), 0);
  return mid;
}

// The most dots on any stem or rest of the score.
int MostDots(Road& road) {
  int most = 0;
  for (int s = 0; s < road.Grid()->GetNumOfStaffs(); ++s)
    for (int b = 0; b < road.Grid()->GetNumOfSystems(); ++b) {
      CMeasure* measure = road.Grid()->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s);
      for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
           c = measure->GetNextChunk(c, CVerticalEventChunk::kType))
        for (int v = 0; v < 4; ++v)
          if (CDurationChunk* stem = static_cast<CVerticalEventChunk*>(c)->GetStem(v))
            most = std::max(most, static_cast<int>(stem->GetNumDots()));
    }
  return most;
}

// What midicsv reads in a file: its notes with start and length each moved
// to the nearest point of the quarter / `gridDivisor` (exactly half down),
// in the file's ticks, its first meter and key, the bars those notes fill
// and the tracks that hold notes.
struct SourceReading {
  std::vector<Row> notes;
  int bars = 0, numerator = 4, denominator = 4, key = 0, tracks = 0;
};

SourceReading ReadWithMidicsv(const ScratchFolder& folder, const std::string& path, long gridDivisor) {
  SourceReading source;
  const std::string csv = folder.File("source.csv");
  EXPECT_EQ(plat::RunHelperProgram({"midicsv", path, csv}), 0) << path;
  long division = 0;
  bool meter = false, key = false;
  std::set<std::string> tracks;
  std::istringstream lines(ReadText(csv));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');)
      f.push_back(cell.substr(std::min(cell.find_first_not_of(' '), cell.size())));
    if (f.size() >= 6 && f[2] == "Header") division = std::atol(f[5].c_str());
    if (f.size() >= 3 && f[2] == "Note_on_c") tracks.insert(f[0]);
    if (f.size() >= 5 && f[2] == "Time_signature" && !meter) {
      meter = true;
      source.numerator = std::atoi(f[3].c_str());
      source.denominator = 1 << std::atoi(f[4].c_str());
    }
    if (f.size() >= 4 && f[2] == "Key_signature" && !key) {
      key = true;
      source.key = std::atoi(f[3].c_str());
    }
  }
  source.tracks = static_cast<int>(tracks.size());
  std::vector<NoteRow> notes;
  EXPECT_TRUE(MidicsvNotes(folder, path, notes)) << path;
  EXPECT_GT(division, 0) << path;
  if (division <= 0) return source;
  const long grid = division / gridDivisor;
  auto nearest = [grid](long t) { return t - t % grid + (t % grid > grid / 2 ? grid : 0); };
  long end = 0;
  for (const NoteRow& n : notes) {
    const long start = nearest(std::get<2>(n));
    source.notes.emplace_back(std::get<1>(n), start, start + nearest(std::get<3>(n) - std::get<2>(n)));
    end = std::max(end, std::get<2>(source.notes.back()));
  }
  SortRows(source.notes);
  const long bar = division * 4 * source.numerator / source.denominator;
  source.bars = static_cast<int>((end + bar - 1) / bar);
  return source;
}

const char* kMeta44 =
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n";

TEST(MidiToScoreRoad, FilesBecomeScoresThatPlayTheQuantisedNotes) {
  ScratchFolder folder;
  // Swung eighths (2:1) snap to straight ones; a held bass under a legato
  // melody makes a second voice.
  const std::string swing = FromCsv(folder, "swing",
                                    std::string(kMeta44) +
                                        "2, 0, Note_on_c, 0, 60, 90\n2, 78, Note_off_c, 0, 60, 0\n"
                                        "2, 80, Note_on_c, 0, 62, 90\n2, 118, Note_off_c, 0, 62, 0\n"
                                        "2, 120, Note_on_c, 0, 64, 90\n2, 198, Note_off_c, 0, 64, 0\n"
                                        "2, 200, Note_on_c, 0, 65, 90\n2, 238, Note_off_c, 0, 65, 0\n"
                                        "2, 240, Note_on_c, 0, 67, 90\n2, 478, Note_off_c, 0, 67, 0\n"
                                        "2, 480, End_track\n");
  const std::string voices = FromCsv(folder, "voices",
                                     std::string(kMeta44) +
                                         "2, 0, Note_on_c, 0, 48, 80\n"
                                         "2, 0, Note_on_c, 0, 72, 90\n2, 120, Note_on_c, 0, 74, 90\n"
                                         "2, 125, Note_off_c, 0, 72, 0\n2, 240, Note_on_c, 0, 76, 90\n"
                                         "2, 245, Note_off_c, 0, 74, 0\n2, 360, Note_on_c, 0, 77, 90\n"
                                         "2, 365, Note_off_c, 0, 76, 0\n2, 480, Note_off_c, 0, 77, 0\n"
                                         "2, 480, Note_off_c, 0, 48, 0\n2, 480, End_track\n");
  struct Case {
    std::string path;
    long gridDivisor;  // the grid is the quarter divided by it
    int bars, numerator, denominator, key;
    std::vector<Row> expected;  // empty: the quantised notes are not written out
    std::vector<Row> expectedTicks = {};  // the same in the file's ticks
    int staves = 0;                       // 0: not counted
  };
  std::vector<Case> cases = {
      {swing, 2, 1, 4, 4, 0, {{60, 0, 60}, {62, 60, 120}, {64, 120, 180}, {65, 180, 240}, {67, 240, 480}}},
      {voices, 4, 1, 4, 4, 0, {{48, 0, 480}, {72, 0, 120}, {74, 120, 240}, {76, 240, 360}, {77, 360, 480}}},
      {Data("two-voices.mid"), 4, 4, 3, 4, 2, {}},
      {Data("pickup.mid"), 4, 4, 4, 4, -1, {}},
  };
  // Files abc2midi made from the .abc sources beside them (abc/make-midi.sh).
  // They should become what midicsv reads in them, snapped to the grid:
  // abc2midi starts every note a tick late. So none is spared as arythmic:
  //  - straight: 3/4 in G, eighths, a rest, a tie over a bar line; at an
  //    eighth grid too, where eighths a tick short once passed for triplet
  //    quarters and kept their times (notated as sixteenths with five dots);
  //  - triplets: 2/4 in B flat; triplet eighths a tick short lie a tick
  //    below the triplet grid, which the quantiser's on-grid test (the
  //    remainder below the tolerance) does not take for on it, so they snap
  //    to sixteenths like other notes;
  //  - broken: dotted eighth and sixteenth both ways, 4/4 in D; these too
  //    once passed for triplets and kept their times;
  //  - swing: the broken rhythm played two to one, in E flat: at an eighth
  //    grid swing is notated straight;
  //  - pickup: the quarter pickup is the file's first beat (MIDI has no
  //    pickups), so its bars begin there, in F;
  //  - voices: two overlapping voices (one track each) in 6/8 in A become two
  //    staves of one part, the lower with a tie over a bar line.
  for (auto [name, divisor] : std::vector<std::pair<const char*, long>>{{"abc/straight.mid", 4},
                                                                        {"abc/straight.mid", 2},
                                                                        {"abc/triplets.mid", 4},
                                                                        {"abc/broken.mid", 4},
                                                                        {"abc/swing.mid", 2},
                                                                        {"abc/pickup.mid", 4},
                                                                        {"abc/voices.mid", 4}}) {
    const SourceReading source = ReadWithMidicsv(folder, Data(name), divisor);
    cases.push_back(
        {Data(name), divisor, source.bars, source.numerator, source.denominator, source.key, {}, source.notes, source.tracks});
  }
  for (const Case& c : cases) {
    const std::string what = c.path + " at a quarter / " + std::to_string(c.gridDivisor);
    Road road(c.path, c.gridDivisor);
    ASSERT_TRUE(road.read) << what;
    ASSERT_TRUE(road.converted) << what;
    if (!c.expected.empty()) {
      EXPECT_EQ(road.quantised, c.expected) << what;
    }
    if (!c.expectedTicks.empty()) {
      EXPECT_EQ(road.quantisedTicks, c.expectedTicks) << what;
    }
    ASSERT_EQ(road.score.GetNumOfParts(), 1) << what;
    EXPECT_EQ(road.Grid()->GetNumOfSystems(), c.bars) << what;
    if (c.staves > 0) {
      EXPECT_EQ(road.Grid()->GetNumOfStaffs(), c.staves) << what;
    }
    CTimeSignatureChunk* meter = road.Grid()->GetSystemRef(0)->GetTimeSignature();
    ASSERT_NE(meter, nullptr) << what;
    EXPECT_EQ(meter->GetNumerator(), c.numerator) << what;
    EXPECT_EQ(meter->GetDenominator(), c.denominator) << what;
    CKeySignatureChunk* key = road.Grid()->GetSystemRef(0)->GetMeasureRef(0)->GetKeySignature();
    const int count = key == nullptr ? 0 : key->GetCount() * (key->GetKind() == 32 ? -1 : 1);
    EXPECT_EQ(count, c.key) << what;
    EXPECT_STREQ(road.score.GetTitle().GetString(), "") << what;
    // No source has a value with two dots: a length a tick short of a value
    // must not be notated as a shorter value with many dots.
    EXPECT_LE(MostDots(road), 1) << what;
    ExpectSameWithin(road.Playback(), road.quantised, 120 / c.gridDivisor / 2, what);
    ConversionDocument second;
    CScore loaded;
    second.m_pScore = &loaded;
    ExpectReloadsByteForByte(road.score, loaded, second);
  }
}

// The key of each bar of each staff: sharps positive, flats negative.
std::vector<std::vector<int>> Keys(Road& road) {
  std::vector<std::vector<int>> staves;
  for (int s = 0; s < road.Grid()->GetNumOfStaffs(); ++s) {
    std::vector<int> bars;
    for (int b = 0; b < road.Grid()->GetNumOfSystems(); ++b) {
      CKeySignatureChunk* key = road.Grid()->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s)->GetKeySignature();
      bars.push_back(key == nullptr ? 0 : key->GetCount() * (key->GetKind() == 32 ? -1 : 1));
    }
    staves.push_back(bars);
  }
  return staves;
}

TEST(MidiToScoreRoad, EveryBarTakesTheKeyInForceAtItsEnd) {
  ScratchFolder folder;
  // A whole note a bar over four bars; `keys` come while the note of their bar sounds.
  auto track = [](int track, const std::vector<std::string>& keys) {
    const std::string t = std::to_string(track);
    std::string lines = t + ", 0, Start_track\n";
    for (int bar = 0; bar < 4; ++bar) {
      lines += t + ", " + std::to_string(bar * 480) + ", Note_on_c, 0, 64, 90\n";
      if (bar < static_cast<int>(keys.size())) lines += keys[bar];
      lines += t + ", " + std::to_string(bar * 480 + 470) + ", Note_off_c, 0, 64, 0\n";
    }
    return lines + t + ", 1920, End_track\n";
  };
  const std::string conductor = "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n";
  // The conductor's keys hold for a track without its own: two sharps, four
  // from bar 3. The first track turns to three flats in the middle of bar 2
  // (after that bar's note starts) and to none at bar 4.
  const std::string changes =
      FromCsv(folder, "changes",
              conductor + "1, 0, Key_signature, 2, \"major\"\n1, 960, Key_signature, 4, \"major\"\n1, 1920, End_track\n" +
                  track(2, {"", "2, 720, Key_signature, -3, \"major\"\n", "", "2, 1440, Key_signature, 0, \"major\"\n"}) + track(3, {}),
              3);
  const std::string none =
      FromCsv(folder, "none", conductor + "1, 1920, End_track\n" + track(2, {}) + track(3, {}), 3);
  struct Case {
    std::string path;
    std::vector<std::vector<int>> keys;  // per staff, per bar
  } const cases[] = {
      {changes, {{2, -3, -3, 0}, {2, 2, 4, 4}}},
      {none, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Road road(c.path);
    ASSERT_TRUE(road.converted) << c.path;
    EXPECT_EQ(Keys(road), c.keys) << c.path;
  }
}

TEST(MidiToScoreRoad, ANoteOverTheBarLineIsTiedAndTheScoreReloadsByteForByte) {
  Road road(Data("pickup.mid"));
  ASSERT_TRUE(road.converted);
  // The last f' runs from beat 2 of bar 3 into bar 4.
  CMeasure* third = road.Grid()->GetSystemRef(2)->GetMeasureRef(0);
  EXPECT_EQ(DescribeMeasure(third), "0@0:4.0 0@8192:3.1~");
  EXPECT_EQ(DescribeMeasure(road.Grid()->GetSystemRef(3)->GetMeasureRef(0)), "0@0:4.0 0@8192:3.1r");
  ConversionDocument second;
  CScore loaded;
  second.m_pScore = &loaded;
  ExpectReloadsByteForByte(road.score, loaded, second);
}

TEST(MidiToScoreRoad, TripletsAreSparedAndPlayCloseToTheirTimes) {
  // Notation has no tuplets here: a triplet eighth becomes the nearest
  // values (tied), so each input note is heard within a sixteenth of its
  // time, with its pitch.
  Road road(Data("triplets.mid"));
  ASSERT_TRUE(road.converted);
  EXPECT_EQ(road.Grid()->GetNumOfSystems(), 5);
  // The triplet lengths survived quantisation: 40 ticks at division 120.
  EXPECT_EQ(std::get<2>(road.quantised[0]) - std::get<1>(road.quantised[0]), 40);
  const std::vector<Row> played = road.Playback();
  for (const Row& in : road.quantised) {
    bool heard = false;
    for (const Row& out : played)
      heard |= std::get<0>(out) == std::get<0>(in) && std::abs(std::get<1>(out) - std::get<1>(in)) <= 15;
    EXPECT_TRUE(heard) << std::get<0>(in) << " at " << std::get<1>(in);
  }
}

TEST(MidiToScoreRoad, AnEmptyModelGivesAnEmptyScore) {
  ReaderFixture reader;
  ConversionDocument document;
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  CMidi2Score converter;
  converter.m_pMidi = &reader.midi;
  converter.m_pScore = &score;
  EXPECT_EQ(converter.ConvertProc(nullptr), 1);
  EXPECT_EQ(score.GetNumOfParts(), 0);
  // A new document without a score, or none, gets nothing.
  ConversionDocument empty;
  EXPECT_EQ(converter.CreateDocument(&empty), 0);
  EXPECT_EQ(converter.CreateDocument(nullptr), 0);
}


}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
