// The converter end to end: the pieces of the printing corpus (piano with
// lyrics, dynamics and slurs; string quartet; chords with accidentals; six
// staves; guitar tablature) are written through the model, saved as native
// files and converted to MusicXML. xmllint checks that every export is
// well-formed; an independent reader (musicxml2ly) reads it, and LilyPond
// plays what it read into MIDI beside the same music written directly in
// LilyPond's language by the corpus. midicsv lists both MIDI files: the
// notes (start, pitch, length), the time signatures and the lyric syllables
// must be the same. Missing tools skip the reading, never the export.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system/HelperProgram.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

extern char** environ;

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Standard output of a program started with an argument vector (standard
// error is dropped); status receives its exit status.
std::string Output(const std::vector<std::string>& args, int& status) {
  int fds[2];
  status = -1;
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (started != 0) return out;
  int raw = 0;
  waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

bool HaveProgram(const std::string& name) { return plat::IsProgramOnPath(name); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// What LilyPond's MIDI file holds of the music, from midicsv's listing.
struct Heard {
  std::multiset<std::tuple<long, int, long>> notes;  // start, key, length
  std::vector<std::string> times;                    // numerator/denominator at each change
  std::vector<std::string> lyrics;
};

Heard Listen(const std::string& midi) {
  int status = -1;
  const std::string csv = Output({"midicsv", midi}, status);
  Heard heard;
  std::map<std::pair<int, int>, std::vector<long>> sounding;  // (track, key) -> starts
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) f.push_back(field.substr(field.find_first_not_of(' ')));
    if (f.size() < 3) continue;
    const int track = std::stoi(f[0]);
    const long time = std::stol(f[1]);
    const std::string& kind = f[2];
    if ((kind == "Note_on_c" || kind == "Note_off_c") && f.size() >= 6) {
      const int key = std::stoi(f[4]);
      if (kind == "Note_on_c" && std::stoi(f[5]) > 0) {
        sounding[{track, key}].push_back(time);
      } else if (!sounding[{track, key}].empty()) {
        const long start = sounding[{track, key}].front();
        sounding[{track, key}].erase(sounding[{track, key}].begin());
        heard.notes.insert({start, key, time - start});
      }
    } else if (kind == "Time_signature" && f.size() >= 5) {
      const std::string sig = f[3] + "/" + std::to_string(1 << std::stoi(f[4]));
      if (heard.times.empty() || heard.times.back() != sig) heard.times.push_back(sig);
    } else if (kind == "Lyric_t" && f.size() >= 4) {
      std::string text = line.substr(line.find('"') + 1);
      text = text.substr(0, text.rfind('"'));
      // The readers differ in how they mark a syllable joined to the next.
      while (!text.empty() && (text.back() == '-' || text.back() == ' ')) text.pop_back();
      if (!text.empty()) heard.lyrics.push_back(text);
    }
  }
  return heard;
}

// The .ly file with a MIDI block beside its layout, written to `stem`-midi.ly.
// Chord names stay silent: a chord symbol carries no length of its own (a
// reader gives it one of its choosing), so only the notes are compared.
std::string WithMidi(const std::string& ly, const std::string& stem) {
  static const char* kMidi = "\\midi { \\context { \\ChordNames \\remove \"Note_performer\" } }";
  std::string text = ReadFile(ly);
  text = std::regex_replace(text, std::regex("\\\\layout\\s*\\{\\s*\\}"), std::string("\\layout { } ") + kMidi);
  if (text.find("\\midi") == std::string::npos) {
    // musicxml2ly writes one \score whose layout block carries settings.
    text = std::regex_replace(text, std::regex("\\\\layout\\s*\\{"), std::string(kMidi) + " \\layout {");
  }
  const std::string played = stem + "-midi.ly";
  WriteFile(played, text);
  return played;
}

// LilyPond's MIDI renderings of .ly files, each into `stem`-midi.midi, the
// LilyPond runs side by side; false when one fails.
bool Perform(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<pid_t> runs;
  for (const auto& [ly, stem] : files) {
    std::remove((stem + "-midi.midi").c_str());
    const std::string played = WithMidi(ly, stem);
    const std::string out = stem + "-midi";
    const char* argv[] = {"lilypond", "--silent", "-dno-print-pages", "-o", out.c_str(), played.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) == 0) runs.push_back(pid);
  }
  bool ok = runs.size() == files.size();
  for (pid_t pid : runs) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    ok = ok && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
  }
  for (const auto& file : files) ok = ok && std::ifstream(file.second + "-midi.midi").good();
  return ok;
}

class ConvertCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ConvertCorpus, ExportIsWellFormedAndReadsBackAsWritten) {
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/convert-corpus";
  ASSERT_EQ(plat::RunHelperProgram({"mkdir", "-p", folder}), 0);
  const std::string stem = folder + "/" + GetParam();
  const CorpusPiece piece = WriteCorpusPiece(GetParam(), stem + ".qvf");
  const std::string xml = stem + ".musicxml";
  std::remove(xml.c_str());
  ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, stem + ".qvf", xml}), 0);
  const std::string document = ReadFile(xml);
  ASSERT_FALSE(document.empty());
  EXPECT_EQ(document.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<!DOCTYPE score-partwise", 0), 0u);

  if (!HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  int status = -1;
  Output({"xmllint", "--noout", xml}, status);
  EXPECT_EQ(status, 0) << "not well-formed: " << xml;

  if (!HaveProgram("musicxml2ly") || !HaveProgram("lilypond") || !HaveProgram("midicsv"))
    GTEST_SKIP() << "musicxml2ly, lilypond or midicsv is not installed";
  const std::string read = stem + "-read.ly";
  Output({"musicxml2ly", "--no-beaming", "-o", read, xml}, status);
  ASSERT_EQ(status, 0) << "musicxml2ly refused " << xml;
  ASSERT_TRUE(Perform({{read, stem + "-read"}, {stem + ".ly", stem + "-written"}})) << read;
  const Heard heard = Listen(stem + "-read-midi.midi");
  const Heard written = Listen(stem + "-written-midi.midi");
  EXPECT_EQ(static_cast<int>(written.notes.size()), piece.noteheads);
  EXPECT_EQ(heard.notes, written.notes);
  EXPECT_EQ(heard.times, written.times);
  EXPECT_EQ(heard.lyrics, written.lyrics);
  // The reader found every slur the piece writes: an opening parenthesis
  // after a note's length, a dynamic or a chord (Scheme's parentheses follow
  // '#', '`' or ',').
  const std::regex slur("(?:[0-9.>]|\\\\[a-z]+)\\s*\\(");
  auto slurs = [&slur](const std::string& text) {
    return std::distance(std::sregex_iterator(text.begin(), text.end(), slur), std::sregex_iterator());
  };
  EXPECT_EQ(slurs(ReadFile(read)), slurs(ReadFile(stem + ".ly"))) << read;
}

// A ".nif" input is imported into a new score, saved in the native format
// with the bars and staves it was written from; a file that is not NIFF is
// refused and nothing is written.
TEST(Convert, NifInputBecomesAScore) {
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/convert-corpus";
  ASSERT_EQ(plat::RunHelperProgram({"mkdir", "-p", folder}), 0);
  const std::string stem = folder + "/niff-in-quartet";
  WriteCorpusPiece("quartet", stem + ".qvf");
  ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, stem + ".qvf", stem + ".nif"}), 0);
  ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, stem + ".nif", stem + "-back.qvf"}), 0);
  CorpusDocument written, read;
  CScore original, back;
  ASSERT_TRUE(LoadAndLayOut(stem + ".qvf", written, original));
  ASSERT_TRUE(LoadAndLayOut(stem + "-back.qvf", read, back));
  ASSERT_EQ(back.GetNumOfParts(), 1);
  EXPECT_EQ(back.GetPart(0)->GetSystemManager()->GetNumOfSystems(),
            original.GetPart(0)->GetSystemManager()->GetNumOfSystems());
  EXPECT_EQ(back.GetPart(0)->GetSystemManager()->GetNumOfStaffs(),
            original.GetPart(0)->GetSystemManager()->GetNumOfStaffs());
  std::ofstream(folder + "/not-niff.nif") << "RIFF but not really";
  std::remove((folder + "/not-niff.qvf").c_str());
  EXPECT_NE(plat::RunHelperProgram({CONVERT_TOOL, folder + "/not-niff.nif", folder + "/not-niff.qvf"}), 0);
  EXPECT_NE(access((folder + "/not-niff.qvf").c_str(), F_OK), 0) << "nothing is written";
}

// An output named ".nif" is a NIFF file (one per part for several parts):
// a big-endian RIFF root whose size is the file's length minus 8.
TEST(Convert, NifOutputIsNiff) {
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/convert-corpus";
  ASSERT_EQ(plat::RunHelperProgram({"mkdir", "-p", folder}), 0);
  struct Case {
    const char* piece;
    std::vector<std::string> files;
  } cases[] = {{"song", {"song.nif"}}, {"duet", {"duet_part1.nif", "duet_part2.nif"}}};
  for (const Case& c : cases) {
    const std::string stem = folder + "/" + c.piece;
    WriteCorpusPiece(c.piece, stem + ".qvf");
    for (const std::string& file : c.files) std::remove((folder + "/" + file).c_str());
    ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, stem + ".qvf", stem + ".nif"}), 0) << c.piece;
    for (const std::string& file : c.files) {
      const std::string bytes = ReadFile(folder + "/" + file);
      ASSERT_GT(bytes.size(), 12u) << file;
      EXPECT_EQ(bytes.substr(0, 4), "RIFX");
      EXPECT_EQ(bytes.substr(8, 4), "NIFF");
      const uint32_t size = (static_cast<uint32_t>(static_cast<unsigned char>(bytes[4])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[5])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(bytes[6])) << 8) |
                            static_cast<unsigned char>(bytes[7]);
      EXPECT_EQ(size, bytes.size() - 8) << file;
    }
  }
  // Python's own RIFF chunk reader, big-endian and padded, walks every list
  // down to its chunks and finds their lengths filling each list exactly.
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  int found = -1;
  Output({"python3", "-W", "ignore", "-c", "import chunk"}, found);
  if (found != 0) GTEST_SKIP() << "this python3 has no chunk module";
  const std::string script = folder + "/walk-rifx.py";
  std::ofstream(script) << "import chunk, io, sys\n"
                           "def walk(data):\n"
                           "    f = io.BytesIO(data)\n"
                           "    while f.tell() < len(data):\n"
                           "        c = chunk.Chunk(f, bigendian=True, align=True)\n"
                           "        body = c.read()\n"
                           "        assert len(body) == c.getsize(), 'short chunk'\n"
                           "        if c.getname() in (b'RIFX', b'LIST'):\n"
                           "            walk(body[4:])\n"
                           "        c.close()\n"
                           "    assert f.tell() == len(data), 'children do not fill their list'\n"
                           "for name in sys.argv[1:]:\n"
                           "    data = open(name, 'rb').read()\n"
                           "    walk(data)\n"
                           "    assert int.from_bytes(data[4:8], 'big') == len(data) - 8\n";
  std::vector<std::string> command = {"python3", "-W", "ignore", script};
  for (const Case& c : cases)
    for (const std::string& file : c.files) command.push_back(folder + "/" + file);
  int status = -1;
  const std::string said = Output(command, status);
  EXPECT_EQ(status, 0) << said;
}

INSTANTIATE_TEST_SUITE_P(Pieces, ConvertCorpus, testing::ValuesIn(CorpusPieceNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Files of the independent MusicXML suite go in through the converter (a
// native score) and out again (MusicXML). An independent reader
// (musicxml2ly) reads the suite's file and our export, and LilyPond plays
// both: the notes (start, key, length), the time signatures and the lyric
// syllables must be the same. The imported score is also printed
// (orkenna_score_pdf) and LilyPond engraves the suite's file beside it:
// build/test/import-corpus/<file>-ours-1.png and <file>-lilypond.png.
// The same holds for files of a second independent writer (the notation
// editor's exports of its demonstration scores, and its exports of the
// corpus pieces and of the bundled sample score as it read them from our
// MusicXML).
class ImportCorpus : public testing::TestWithParam<const char*> {};

TEST_P(ImportCorpus, ReadsBackAsTheIndependentReaderHearsTheFile) {
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/import-corpus";
  ASSERT_EQ(plat::RunHelperProgram({"mkdir", "-p", folder}), 0);
  // A suite file by its name, or a second writer's file as "writer/<name>".
  std::string name = GetParam();
  std::string source = std::string(ORKENNA_SHARED_TESTDATA) + "/musicxml/" + name + ".xml";
  if (name.rfind("writer/", 0) == 0) {
    name = name.substr(7);
    source = std::string(ORKENNA_SOURCE_DIR) + "/tools/convert/tests/second-writer/" + name + ".musicxml";
  }
  const std::string stem = folder + "/" + name;
  std::remove((stem + ".qvf").c_str());
  std::remove((stem + ".musicxml").c_str());
  ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, source, stem + ".qvf"}), 0) << source;
  ASSERT_EQ(plat::RunHelperProgram({CONVERT_TOOL, stem + ".qvf", stem + ".musicxml"}), 0) << stem;

  if (!HaveProgram("musicxml2ly") || !HaveProgram("lilypond") || !HaveProgram("midicsv"))
    GTEST_SKIP() << "musicxml2ly, lilypond or midicsv is not installed";
  int status = -1;
  Output({"musicxml2ly", "--no-beaming", "-o", stem + "-file.ly", source}, status);
  ASSERT_EQ(status, 0) << "musicxml2ly refused " << source;
  // The reader stops on a part whose name it takes for a placeholder
  // ("MusicXML Part", the suite's) when the part has an abbreviation, which
  // our export writes from the staff's template: it reads a copy without it.
  const std::string readable = std::regex_replace(ReadFile(stem + ".musicxml"),
                                              std::regex("<part-abbreviation>[^<]*</part-abbreviation>"), "");
  WriteFile(stem + "-reader.musicxml", readable);
  Output({"musicxml2ly", "--no-beaming", "-o", stem + "-ours.ly", stem + "-reader.musicxml"}, status);
  ASSERT_EQ(status, 0) << "musicxml2ly refused " << stem << ".musicxml";
  ASSERT_TRUE(Perform({{stem + "-file.ly", stem + "-file"}, {stem + "-ours.ly", stem + "-ours"}})) << stem;
  const Heard file = Listen(stem + "-file-midi.midi");
  const Heard ours = Listen(stem + "-ours-midi.midi");
  EXPECT_FALSE(file.notes.empty());
  EXPECT_EQ(ours.notes, file.notes);
  EXPECT_EQ(ours.times, file.times);
  EXPECT_EQ(ours.lyrics, file.lyrics);
  // Our export numbers the bars of the first part as the file does (a
  // pick-up bar 0 stays 0 through the native file).
  const auto barNumbers = [](const std::string& text) {
    const size_t from = text.find("<part id=");
    const std::string part = text.substr(from, text.find("</part>", from) - from);
    const std::regex number("<measure\\b[^>]*\\bnumber=\"([^\"]*)\"");
    std::vector<std::string> numbers;
    for (auto it = std::sregex_iterator(part.begin(), part.end(), number); it != std::sregex_iterator(); ++it)
      numbers.push_back((*it)[1]);
    return numbers;
  };
  EXPECT_EQ(barNumbers(ReadFile(stem + ".musicxml")), barNumbers(ReadFile(source)));

  // The pictures to look at side by side.
  const std::string printer = std::string(ORKENNA_APP_DIR) + "/orkenna_score_pdf";
  if (plat::RunHelperProgram({printer, stem + ".qvf", stem + "-ours.pdf"}) == 0 && HaveProgram("pdftoppm"))
    plat::RunHelperProgram({"pdftoppm", "-r", "80", "-png", stem + "-ours.pdf", stem + "-ours"});
  Output({"lilypond", "--silent", "--png", "-dresolution=80", "-o", stem + "-lilypond", stem + "-file.ly"}, status);
}

INSTANTIATE_TEST_SUITE_P(
    Suite, ImportCorpus,
    testing::Values("01a-Pitches-Pitches", "01b-Pitches-Intervals", "11a-TimeSignatures", "12a-Clefs",
                    "21a-Chord-Basic", "33b-Spanners-Tie", "41a-MultiParts-Partorder", "43a-PianoStaff",
                    "61a-Lyrics", "71a-Chordnames"),
    [](const testing::TestParamInfo<const char*>& info) {
      std::string name = info.param;
      return name.substr(0, name.find('-'));
    });

INSTANTIATE_TEST_SUITE_P(SecondWriter, ImportCorpus,
                         testing::Values("writer/Brassed_Up", "writer/Dynamic_Strings", "writer/Fugue_1", "writer/Reunion",
                                         "writer/Unclaimed_Gift", "writer/Ours_piano", "writer/Ours_quartet",
                                         "writer/Ours_accidentals", "writer/Ours_orchestra", "writer/Ours_tablature",
                                         "writer/Ours_song", "writer/Ours_sample"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(7);
                         });

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
