// The headless recogniser end to end, started with an argument vector: the
// corpus pages become one score that is saved, loaded back as a native score
// and checked bar by bar; the MusicXML output is well-formed and holds the
// bars the run reported; bad command lines and unusable pages (unreadable,
// empty, blank, 1 x 1, 20,000 x 20,000) get a clear message and the exit
// status the usage names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <map>
#include <cstdlib>
#include <sstream>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "framework/foundation/tests/TempFolder.h"
#include "imaging/CGear.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "standalone-document/CStandaloneDocument.h"
#include "tools/recognise/tests/SpawnTool.h"


namespace {

const std::string kCorpus = ORKENNA_CORPUS;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A program started with an argument vector; its standard output and error
// are collected through files in the folder.
Outcome Start(const TempFolder& folder, std::vector<std::string> all) {
  const std::string out = folder / "stdout", err = folder / "stderr";
  Outcome run;
  const pid_t pid = SpawnTool(std::move(all), out, err);
  if (pid < 0) return run;
  run.status = WaitForTool(pid);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

Outcome Recognise(const TempFolder& folder, const std::vector<std::string>& args) {
  std::vector<std::string> all{RECOGNISE_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  return Start(folder, all);
}

// A white 1-bit page of the size saved as a Group 4 TIFF.
void WhitePage(const std::string& path, int width, int height, int dpi) {
  IMGSTRUCT* img = NewImgBW(height, width);
  ASSERT_NE(img, nullptr);
  SetXres(img, dpi);
  SetYres(img, dpi);
  ASSERT_GE(SaveImg(path.c_str(), img, 4), 0);
  FreeImg(img);
}

std::vector<std::string> CorpusPages() {
  std::vector<std::string> out;
  if (DIR* d = opendir((kCorpus + "/pages").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The bars each finished page reported: "[k/N] NAME.tif: S systems, B bars".
std::map<std::string, int> ReportedBars(const std::string& out) {
  std::map<std::string, int> bars;
  const std::regex line(R"(\[\d+/\d+\] (\S+)\.tif: \d+ systems, (\d+) bars)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    bars[(*it)[1]] = std::stoi((*it)[2]);
  return bars;
}

struct Loaded {
  CStandaloneDocument document;
  CScore score;
  bool ok = false;
};

void Load(const std::string& path, Loaded& loaded) {
  loaded.document.m_pScore = &loaded.score;
  CQVFLoader loader(CString(path.c_str()), nullptr);
  ASSERT_NE(loader.LoadFromDisk(), 0) << path;
  ASSERT_TRUE(loaded.score.CreateScore(&loaded.document, loader)) << path;
  loaded.ok = true;
}

int Bars(const CScore& score) {
  int bars = 0;
  for (int p = 0; p < score.GetNumOfParts(); ++p) bars += score.GetPart(p)->GetSystemManager()->GetNumOfSystems();
  return bars;
}

// The corpus pages (every other one, in two halves that run side by side)
// recognised on four workers into one score, saved, loaded back: one bar per
// bar each page reported, and every measure either fills its bar's time
// signature (a measure without notes or rests has nothing to fill) or
// carries the error mark.
class CorpusHalf : public ::testing::TestWithParam<int> {};

TEST_P(CorpusHalf, PagesSaveAsANativeScoreWhoseBarsFillTheirTimeSignatures) {
  TempFolder folder;
  std::vector<std::string> pages;
  const auto all = CorpusPages();
  for (size_t i = size_t(GetParam()); i < all.size(); i += 2) pages.push_back(all[i]);
  ASSERT_FALSE(pages.empty());
  std::vector<std::string> args{"-j", "4", "-o", folder / "corpus.qvf"};
  for (const auto& stem : pages) args.push_back(kCorpus + "/pages/" + stem + ".tif");
  const Outcome run = Recognise(folder, args);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto reported = ReportedBars(run.out);
  int bars = 0;
  for (const auto& stem : pages) {
    ASSERT_TRUE(reported.count(stem)) << stem << " was not reported:\n" << run.out;
    EXPECT_GT(reported.at(stem), 0) << stem;
    bars += reported.at(stem);
  }
  EXPECT_NE(run.out.find(std::to_string(pages.size()) + " of " + std::to_string(pages.size()) + " pages recognised"),
            std::string::npos)
      << run.out;

  Loaded loaded;
  Load(folder / "corpus.qvf", loaded);
  ASSERT_TRUE(loaded.ok);
  const CScore& score = loaded.score;
  ASSERT_EQ(score.GetNumOfParts(), 1);
  EXPECT_EQ(Bars(score), bars);
  int measures = 0, wrong = 0;
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
    const CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
    // A bar without a time signature (none was recognised) is held to its
    // own length, the longest of its measures.
    const CTimeSignatureChunk* signature = bar->GetTimeSignature();
    const unsigned expected = signature ? signature->GetTimeDuration() : bar->GetFullTime();
    for (int m = 0; m < bar->GetNumOfMeasures(); ++m) {
      const CMeasure* measure = bar->GetMeasureRef(m);
      if (!measure) continue;
      ++measures;
      const unsigned length = measure->GetTimeLength();
      if (length != 0 && length != expected && !measure->IsError()) {
        ++wrong;
        ADD_FAILURE() << "bar " << b << " measure " << m << " lasts " << length << " of " << expected
                      << " without the error mark";
      }
    }
  }
  EXPECT_GE(measures, bars);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Recognise, CorpusHalf, ::testing::Values(0, 1));

// A piano page of three systems whose source changes no clef: each staff
// keeps the clef found at its first system start, at the start of its first
// bar, and no later system start leaves a clef change behind (the first
// measure of a system was searched from the opening barline, so its stave
// start clef was read again as a change inside the measure).
TEST(Recognise, StaveStartClefsAreNotReadAgainAsChanges) {
  TempFolder folder;
  const Outcome run =
      Recognise(folder, {"--stages", "-o", folder / "march.qvf", kCorpus + "/pages/piano-march-clean.tif"});
  ASSERT_EQ(run.status, 0) << run.err;
  Loaded loaded;
  Load(folder / "march.qvf", loaded);
  ASSERT_TRUE(loaded.ok);
  CSystemManager* grid = loaded.score.GetPart(0)->GetSystemManager();
  ASSERT_GT(grid->GetNumOfSystems(), 20);
  const CSystem* first = grid->GetSystemRef(0);
  ASSERT_EQ(first->GetNumOfMeasures(), 2);
  const int kinds[] = {1, 2};  // treble, bass
  for (int staff = 0; staff < 2; ++staff) {
    SCOPED_TRACE(staff);
    std::vector<std::pair<int, int>> clefs;  // (bar, logical position)
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      const CMeasure* m = grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(staff);
      if (!m) continue;
      for (const CMeasureChunk* c : m->GetChunks())
        if (c->GetType() == MakeTypeCode("clef")) clefs.push_back({b, c->GetLogicalPos()});
    }
    ASSERT_EQ(clefs.size(), 1u) << "clef at bar " << clefs.back().first << " position " << clefs.back().second;
    EXPECT_EQ(clefs[0], std::make_pair(0, 0));
    const CClefChunk* clef = first->GetMeasureRef(staff)->GetBeginingClef();
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(int(clef->GetClefType()), kinds[staff]);
  }
}

// MusicXML by the output's extension: a well-formed partwise document with a
// measure for every bar the page reported, the same on one worker as on four.
TEST(Recognise, MusicXmlOutputHoldsTheReportedBars) {
  TempFolder folder;
  const std::string page = kCorpus + "/pages/melody-small-clean.tif";
  std::map<std::string, int> reported;
  for (const char* workers : {"1", "4"}) {
    SCOPED_TRACE(workers);
    const std::string out = folder / (std::string("melody-") + workers + ".musicxml");
    const Outcome run = Recognise(folder, {"-j", workers, "-o", out, page});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto bars = ReportedBars(run.out);
    ASSERT_EQ(bars.count("melody-small-clean"), 1u) << run.out;
    if (!reported.empty()) {
      EXPECT_EQ(bars, reported);
    }
    reported = bars;
    const std::string xml = ReadText(out);
    EXPECT_NE(xml.find("<score-partwise"), std::string::npos);
    std::ptrdiff_t measures = 0;
    for (size_t at = xml.find("<measure "); at != std::string::npos; at = xml.find("<measure ", at + 1)) ++measures;
    EXPECT_EQ(measures, bars.at("melody-small-clean"));
    if (access("/usr/bin/xmllint", X_OK) == 0) {
      const Outcome lint = Start(folder, {"/usr/bin/xmllint", "--noout", out});
      EXPECT_EQ(lint.status, 0) << out << " is not well-formed: " << lint.err;
    }
  }
}

// The notation stages on a four-page job: endings, hairpins, rests and octave
// lines, dynamics and pedals, tuplets and a piano page. Four workers and one
// worker write the same score, byte for byte, and report the same pages. The score
// holds per kind what the committed figures say (recognition/corpus/
// PAGE-STAGES: what the pages' sources write against what the score holds);
// for no kind may the distance between the two grow.
// ORKENNA_PAGE_STAGE_FIGURES=<file> writes the figures measured.
TEST(Recognise, FourPagesWithTheStagesGiveTheSameScoreOnOneAndOnFourWorkers) {
  TempFolder folder;
  const std::vector<std::string> pages{kCorpus + "/spanners/spanners-clean.tif",
                                       kCorpus + "/dynamics/dynamics-and-pedals-clean.tif",
                                       kCorpus + "/tuplets/triplets-clean.tif", kCorpus + "/pages/piano-waltz-clean.tif"};
  std::string first, firstReport;
  for (const char* workers : {"4", "1"}) {
    SCOPED_TRACE(workers);
    const std::string out = folder / (std::string("four-") + workers + ".musicxml");
    std::vector<std::string> args{"-j", workers, "--stages", "-o", out};
    args.insert(args.end(), pages.begin(), pages.end());
    const Outcome run = Recognise(folder, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string xml = ReadText(out);
    ASSERT_NE(xml.find("<score-partwise"), std::string::npos);
    if (first.empty()) {
      first = xml;
      firstReport = run.out;
    } else {
      EXPECT_TRUE(xml == first) << "the score differs between one and four workers";
      // The report's page lines come in the order the pages finish.
      const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(']') + 1));
        std::sort(out.begin(), out.end());
        return out;
      };
      EXPECT_EQ(lines(run.out), lines(firstReport));
    }
  }
  // What the sources write: spanners.ly 4 endings, 4 crescendos, 4
  // decrescendos, 2 multi-measure rests and 2 octave lines;
  // dynamics-and-pedals.ly 3 pedal marks and its dynamic marks (p 3, pp 3,
  // mp 2, mf 3, f 3, ff 3, fp 2, sf 1, sfz 1, fff 1); the other two pages
  // none of these.
  struct Kind {
    const char* name;
    const char* pattern;
    int written;
  };
  const Kind kinds[] = {
      {"endings", R"re(<ending [^>]*type="start")re", 4},
      {"crescendos", R"re(<wedge [^>]*type="crescendo")re", 4},
      {"diminuendos", R"re(<wedge [^>]*type="diminuendo")re", 4},
      // A part of two staves styles each staff's measure: a rest counts once, by its first.
      {"rests", R"re(<measure-style(?: number="1")?>\s*<multiple-rest>)re", 2},
      {"octaves", R"re(<octave-shift [^>]*type="(up|down)")re", 2},
      {"pedals", R"re(<pedal [^>]*type="start")re", 3},
      {"segno", R"re(<segno)re", 0},
      {"coda", R"re(<coda)re", 0},
      {"dynamic-p", R"re(<dynamics>\s*<p/>)re", 3},
      {"dynamic-pp", R"re(<dynamics>\s*<pp/>)re", 3},
      {"dynamic-mp", R"re(<dynamics>\s*<mp/>)re", 2},
      {"dynamic-mf", R"re(<dynamics>\s*<mf/>)re", 3},
      {"dynamic-f", R"re(<dynamics>\s*<f/>)re", 3},
      {"dynamic-ff", R"re(<dynamics>\s*<ff/>)re", 3},
      {"dynamic-fp", R"re(<dynamics>\s*<fp/>)re", 2},
      {"dynamic-sf", R"re(<dynamics>\s*<sf/>)re", 1},
      {"dynamic-sfz", R"re(<dynamics>\s*<sfz/>)re", 1},
      {"dynamic-fff", R"re(<dynamics>\s*<fff/>)re", 1},
  };
  // The measure counts of the two rests (12 and 7), by the first staff's
  // measure: bold digits the text reader cuts into parts are read whole.
  std::vector<int> counts;
  const std::regex countRe(R"re(<measure-style(?: number="1")?>\s*<multiple-rest>(\d+)</multiple-rest>)re");
  for (auto it = std::sregex_iterator(first.begin(), first.end(), countRe); it != std::sregex_iterator(); ++it)
    counts.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(counts, (std::vector<int>{12, 7}));
  // The octave lines in order: an 8va over the second system (the notes
  // written an octave low: "down"), nearer the first system's stave than its
  // own but hooked down, and an 8vb under the last ("up").
  std::vector<std::string> octaves;
  const std::regex octaveRe(R"re(<octave-shift type="(up|down)")re");
  for (auto it = std::sregex_iterator(first.begin(), first.end(), octaveRe); it != std::sregex_iterator(); ++it)
    octaves.push_back((*it)[1]);
  EXPECT_EQ(octaves, (std::vector<std::string>{"down", "up"}));
  std::map<std::string, std::pair<int, int>> measured;
  for (const Kind& k : kinds) {
    const std::regex re(k.pattern);
    measured[k.name] = {k.written, int(std::distance(std::sregex_iterator(first.begin(), first.end(), re),
                                                     std::sregex_iterator()))};
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_STAGE_FIGURES")) {
    std::ofstream f(path);
    f << "# What the notation stages put into the score of a four-page job (spanners-clean,\n"
         "# dynamics-and-pedals-clean, triplets-clean, piano-waltz-clean; MusicXML of orkenna_recognise --stages)\n"
         "# against what the pages' sources write, per kind.\n"
         "# Written by recognise_tests (Recognise.FourPagesWithTheStages...) with ORKENNA_PAGE_STAGE_FIGURES=<file>;\n"
         "# the test fails when for a kind the distance between written and found grows.\n"
         "# kind written found\n";
    for (const auto& [kind, wf] : measured) f << kind << ' ' << wf.first << ' ' << wf.second << '\n';
  }
  std::map<std::string, std::pair<int, int>> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-STAGES"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    int written = 0, found = 0;
    if (line.empty() || line[0] == '#' || !(words >> kind >> written >> found)) continue;
    committed[kind] = {written, found};
  }
  for (const auto& [kind, wf] : measured) {
    ASSERT_EQ(committed.count(kind), 1u) << kind;
    const auto& c = committed.at(kind);
    EXPECT_LE(std::abs(wf.first - wf.second), std::abs(c.first - c.second))
        << kind << ": written " << wf.first << ", found " << wf.second << ", committed " << c.second;
  }
}

// A page of light ink on a dark ground, as a 1-bit and as a grey page, reads
// with the stages as the page of dark ink on light paper reads: the same
// score, note for note.
TEST(Recognise, APageOfLightInkOnADarkGroundReadsAsThePlainPage) {
  TempFolder folder;
  const std::string plain = kCorpus + "/pages/cello-study-clean.tif";
  IMGSTRUCT* bilevel = LoadImg(plain.c_str());
  ASSERT_NE(bilevel, nullptr);
  ASSERT_EQ(GetBitCount(bilevel), 1);
  IMGSTRUCT* grey = CreateImg();
  ASSERT_NE(grey, nullptr);
  ASSERT_EQ(CopyImgstruct(grey, bilevel), 0);
  ASSERT_EQ(CGear::ConvertToGray(&grey), 0);
  ASSERT_EQ(GetBitCount(grey), 8);
  ASSERT_EQ(GetType(grey), IMG_GRAY);
  Invert(bilevel);
  Invert(grey);
  // The grey page has its light ink on a dark ground: most of it is dark.
  long dark = 0, all = 0;
  for (int y = 0; y < GetHeight(grey); y += 7)
    for (int x = 0; x < GetWidth(grey); x += 7, ++all) dark += GetImgLine(grey, y)[x] < 128;
  EXPECT_GT(dark * 10, all * 9);
  const std::string negative = folder / "negative.tif", greyNegative = folder / "grey-negative.tif";
  ASSERT_GE(SaveImg(negative.c_str(), bilevel, 4), 0);
  ASSERT_GE(SaveImg(greyNegative.c_str(), grey, 40), 0);
  FreeImg(bilevel);
  FreeImg(grey);

  std::map<std::string, std::string> scores;
  for (const std::string& page : {plain, negative, greyNegative}) {
    const std::string out = folder / "score.musicxml";
    const Outcome run = Recognise(folder, {"--stages", "-o", out, page});
    ASSERT_EQ(run.status, 0) << page << ": " << run.err;
    scores[page] = ReadText(out);
  }
  ASSERT_NE(scores[plain].find("<note"), std::string::npos);
  EXPECT_TRUE(scores[negative] == scores[plain]) << "the 1-bit page of light ink reads otherwise";
  EXPECT_TRUE(scores[greyNegative] == scores[plain]) << "the grey page of light ink reads otherwise";
}

// Wrong command lines: the exit status 1 and a message that names the
// trouble, before any page is looked at; --help shows the usage.
TEST(Recognise, WrongCommandLinesAreRefused) {
  TempFolder folder;
  const std::string good = kCorpus + "/pages/viola-air-clean.tif";
  const std::string out = folder / "out.qvf";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;  // in standard error (standard output for --help)
  };
  const Case cases[] = {
      {"help", {"--help"}, 0, "usage: orkenna_recognise"},
      {"no pages", {"-o", out}, 1, "no page images given"},
      {"no workers", {"-j", "0", good}, 1, "-j takes a number of workers from 1 to 64"},
      {"workers not a number", {"-j", "4x", good}, 1, "-j takes"},
      {"-o without a file", {good, "-o"}, 1, "-o needs a value"},
      {"unknown option", {"--fast", good}, 1, "unknown option --fast"},
      {"ossias without the stages", {"--ossias", "-o", out, good}, 1, "--ossias needs --stages"},
      {"unknown output", {"-o", folder / "out.pdf", good}, 1, "written as .qvf, .musicxml or .xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Recognise(folder, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& text = c.status == 0 ? run.out : run.err;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "a score was written";
  }
}

// Pages that cannot be used (unreadable, empty, not an image, blank, 1 x 1,
// 20,000 x 20,000): each is named with the trouble, and with no page
// recognised nothing is written and the status is 1.
TEST(Recognise, UnusablePagesGetAClearMessage) {
  TempFolder folder;
  WriteText(folder / "empty.tif", "");
  WriteText(folder / "notes.tif", "these are not pixels\n");
  WhitePage(folder / "blank.tif", 2479, 3508, 300);
  WhitePage(folder / "dot.tif", 1, 1, 300);
  WhitePage(folder / "huge.tif", 20000, 20000, 300);
  const std::string out = folder / "out.qvf";
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"missing.tif", "missing.tif: the file cannot be read"},
      {"empty.tif", "empty.tif: the file is empty"},
      {"notes.tif", "notes.tif: not an image the recogniser reads"},
      {"blank.tif", "blank.tif: no staves were recognised on the page"},
      {"dot.tif", "dot.tif: the page of 1 x 1 pixels is too small to hold a stave"},
      {"huge.tif", "huge.tif: the page of 20000 x 20000 pixels is too large to recognise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome run = Recognise(folder, {"-o", out, folder / c.file});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(access(out.c_str(), F_OK), 0) << "a score was written";
  }
  const Outcome none = Recognise(folder, {"-o", out, folder / "blank.tif"});
  EXPECT_NE(none.err.find("no page was recognised; nothing is written"), std::string::npos) << none.err;
}

// A good page (given twice: two pages of the job) among bad ones: the bad
// are named and left out, the score of the good ones is written, and the
// status 2 tells that pages were left out.
TEST(Recognise, GoodPagesAmongBadOnesAreWrittenWithStatus2) {
  TempFolder folder;
  const std::string good = kCorpus + "/pages/viola-air-clean.tif";
  WhitePage(folder / "blank.tif", 2479, 3508, 300);
  const std::string out = folder / "out.qvf";
  const Outcome mixed =
      Recognise(folder, {"-j", "2", "-o", out, folder / "missing.tif", good, folder / "blank.tif", good});
  EXPECT_EQ(mixed.status, 2) << mixed.err;
  EXPECT_NE(mixed.err.find("missing.tif"), std::string::npos) << mixed.err;
  EXPECT_NE(mixed.err.find("blank.tif: no staves"), std::string::npos) << mixed.err;
  EXPECT_NE(mixed.out.find("2 of 3 pages recognised"), std::string::npos) << mixed.out;
  const auto bars = ReportedBars(mixed.out);
  ASSERT_EQ(bars.count("viola-air-clean"), 1u) << mixed.out;
  Loaded loaded;
  Load(out, loaded);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(Bars(loaded.score), 2 * bars.at("viola-air-clean"));
}

}  // namespace
