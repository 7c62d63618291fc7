// The export of corpus pieces written through the model, in the three
// outputs (NIFF "6a", NIFF "6b", FFIN): every file walks cleanly as
// big-endian RIFF, holds what its score holds (every notehead once, a
// measure-start time slice per bar, lyrics, chord symbols, the part
// descriptions and INFO texts), spreads several parts over files or tags
// them, and a failed save leaves no file and says why.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RifxChecker.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "framework/foundation/AfxMessageBox.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/niff-export-XXXXXX";
    m_path = mkdtemp(name) != nullptr ? name : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

enum Mode { kNiff6a, kNiff6b, kFfin };

int Export(CScore& score, const std::string& path, Mode mode, CEMF_FIN& exporter) {
  if (mode == kFfin) return exporter.EMFtoFIN(&score, path.c_str());
  return exporter.EMFtoNIF(&score, path.c_str(), mode == kNiff6b, false, false, false);
}

// A corpus piece written to the folder, loaded and laid out.
struct LoadedPiece {
  CorpusDocument document;
  CScore score;
  CorpusPiece piece;
};

std::unique_ptr<LoadedPiece> Load(const TempFolder& folder, const std::string& name) {
  auto loaded = std::make_unique<LoadedPiece>();
  const std::string file = folder.path() + "/" + name + ".qvf";
  loaded->piece = WriteCorpusPiece(name, file);
  if (!LoadAndLayOut(file, loaded->document, loaded->score)) return nullptr;
  return loaded;
}

std::string Fixed(const RifxChunk* c, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(c->fixed.data()) + at, n);
}

// The texts of the string table by offset.
std::map<long, std::string> Strings(const RifxWalk& walk) {
  std::map<long, std::string> out;
  const std::vector<const RifxChunk*> tables = walk.All("stbl");
  if (tables.empty()) return out;
  const std::vector<unsigned char>& d = tables[0]->data;
  size_t at = 0;
  while (at < d.size()) {
    std::string s(reinterpret_cast<const char*>(&d[at]));
    out[static_cast<long>(at)] = s;
    at += s.size() + 1;
  }
  return out;
}

long Reference(const RifxChunk* c, size_t at, int width) {
  if (width == 2) return c->S16(at);
  return static_cast<int32_t>((c->fixed[at] << 24) | (c->fixed[at + 1] << 16) | (c->fixed[at + 2] << 8) |
                              c->fixed[at + 3]);
}

TEST(NiffExport, CorpusPiecesWalkCleanlyAndHoldTheirSymbols) {
  TempFolder folder;
  struct Case {
    const char* piece;
    int bars;
    int syllables;  // non-empty lyric syllables of the piece
    int chords;
  } cases[] = {{"piano", 16, 64, 0}, {"song", 8, 32, 16}, {"quartet", 12, 0, 0}, {"accidentals", 8, 0, 0}};
  for (const Case& c : cases) {
    std::unique_ptr<LoadedPiece> loaded = Load(folder, c.piece);
    ASSERT_NE(loaded, nullptr) << c.piece;
    for (Mode mode : {kNiff6a, kNiff6b, kFfin}) {
      SCOPED_TRACE(std::string(c.piece) + " mode " + std::to_string(mode));
      const std::string path = folder.path() + "/" + c.piece + std::to_string(mode) + ".nif";
      CEMF_FIN exporter;
      ASSERT_EQ(Export(loaded->score, path, mode, exporter), 0) << exporter.GetReason();
      const int width = mode == kNiff6b ? 4 : 2;
      RifxWalk walk = WalkRifx(ReadFileBytes(path), width);
      ASSERT_TRUE(walk.ok) << walk.error;
      // Form, setup order and version.
      EXPECT_EQ(walk.chunks[0].type, mode == kFfin ? "FFIN" : "NIFF");
      const std::vector<const RifxChunk*> setup = walk.Lists("setp");
      ASSERT_EQ(setup.size(), 1u);
      EXPECT_EQ(walk.chunks[2].id, "clt ");
      EXPECT_EQ(walk.chunks[3].id, "nnfo");
      EXPECT_EQ(Fixed(&walk.chunks[3], 0, 3), mode == kNiff6a ? std::string("6a\0", 3)
                                              : mode == kNiff6b ? std::string("6b\0", 3)
                                                                : std::string("1.0"));
      EXPECT_FALSE(walk.chunks[3].HasTag(0xA0)) << "one part: no part count";
      // Every notehead once, every bar's start once per staff.
      EXPECT_EQ(static_cast<int>(walk.All("note").size()), loaded->piece.noteheads);
      // Measure starts: whole bars of 4/4 from 0 to the end, each line's
      // opening barline repeating the time it continues from.
      std::set<double> starts;
      for (const RifxChunk* slice : walk.All("tmsl"))
        if (slice->U8(0) == 1) starts.insert(static_cast<double>(slice->S16(1)) / slice->S16(3));
      ASSERT_EQ(starts.size(), static_cast<size_t>(c.bars + 1));
      EXPECT_EQ(*starts.begin(), 0.0);
      EXPECT_EQ(*starts.rbegin(), static_cast<double>(c.bars));
      EXPECT_EQ(walk.Lists("page").size(), static_cast<size_t>(loaded->score.GetPart(0)->GetNumberOfPages()));
      // Texts reach the string table with the file's reference width.
      const std::map<long, std::string> strings = Strings(walk);
      for (const RifxChunk* lyric : walk.All("lyrc")) {
        const long ref = Reference(lyric, 0, width);
        if (ref >= 0) {
          EXPECT_TRUE(strings.count(ref)) << "lyric reference " << ref;
        }
      }
      EXPECT_EQ(walk.All("lyrc").size(), static_cast<size_t>(c.syllables));
      EXPECT_EQ(walk.All("chrd").size(), static_cast<size_t>(c.chords));
      for (const RifxChunk* chord : walk.All("chrd")) {
        ASSERT_TRUE(strings.count(Reference(chord, 0, width)));
        EXPECT_EQ(strings.at(Reference(chord, 0, width)).find('b'), std::string::npos);
      }
      // Part descriptions name their instrument in NIFF and nothing in FFIN.
      for (const RifxChunk* part : walk.All("part")) {
        const std::string name = strings.at(Reference(part, 2, width));
        EXPECT_EQ(name.empty(), mode == kFfin);
        EXPECT_EQ(part->tags.size(), mode == kFfin ? 0u : 4u);
      }
      if (std::string(c.piece) == "piano") {
        // p and f; four slurs of a start (two nodes) and an end each; the
        // bass's eighths beamed in pairs (two a bar), the first beam chunk
        // of each pair naming its two stems.
        std::vector<int> codes;
        for (const RifxChunk* d : walk.All("dynm")) codes.push_back(d->U8(0));
        EXPECT_EQ(codes, (std::vector<int>{4, 7}));
        const std::vector<const RifxChunk*> slurs = walk.All("slur");
        ASSERT_EQ(slurs.size(), 8u);
        for (size_t i = 0; i < slurs.size(); i += 2) {
          EXPECT_EQ(TagS16(slurs[i]->Tag(28), 0), 2);
          EXPECT_TRUE(slurs[i]->HasTag(6)) << "the start's control point";
          EXPECT_TRUE(slurs[i + 1]->HasTag(5)) << "the end's control point";
          EXPECT_EQ(TagS16(slurs[i]->Tag(18), 0), TagS16(slurs[i + 1]->Tag(18), 0));
        }
        int groups = 0;
        for (const RifxChunk* b : walk.All("beam"))
          if (b->HasTag(28)) {
            EXPECT_EQ(TagS16(b->Tag(28), 0), 2);
            ++groups;
          }
        EXPECT_EQ(groups, 32);
        EXPECT_EQ(walk.All("beam").size(), 64u);
        EXPECT_EQ(walk.All("stfg").size(), walk.Lists("syst").size()) << "a brace in every system";
      }
      ASSERT_EQ(walk.All("ICOP").size(), 1u);
      const std::string copyright(walk.All("ICOP")[0]->data.begin(), walk.All("ICOP")[0]->data.end());
      EXPECT_EQ(copyright.rfind(mode == kFfin ? "FFIN conversion: " : "NIFF conversion: ", 0), 0u);
      EXPECT_EQ(walk.All("ISFT").size(), 1u);
    }
  }
}

// Time runs through the part: each bar's start slice is one 4/4 bar after
// the one before, and the event slices of a bar lie inside it.
TEST(NiffExport, TimeSlicesFollowTheBars) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  const std::string path = folder.path() + "/song.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0);
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  // Measure starts never go back, and event slices lie inside their bar.
  double last = 0;
  for (const RifxChunk* slice : walk.All("tmsl")) {
    const double t = static_cast<double>(slice->S16(1)) / slice->S16(3);
    if (slice->U8(0) == 1) {
      EXPECT_GE(t, last);
      last = t;
    } else {
      EXPECT_GE(t, 0.0);
      EXPECT_LE(t, 1.0) << "an event slice past the end of the bar at " << last;
    }
  }
  EXPECT_EQ(last, 8.0);
  // The quarter notes of a bar: slices at 0, 1/4, 1/2, 3/4 and the closing barline's at 1.
  std::vector<std::pair<int, int>> firstBar;
  bool inFirst = false;
  for (const RifxChunk* slice : walk.All("tmsl")) {
    if (slice->U8(0) == 1) {
      if (inFirst) break;
      inFirst = true;
      continue;
    }
    firstBar.emplace_back(slice->S16(1), slice->S16(3));
  }
  EXPECT_EQ(firstBar, (std::vector<std::pair<int, int>>{{0, 1}, {1, 4}, {1, 2}, {3, 4}, {1, 1}}));
}

TEST(NiffExport, SeveralPartsGoToNumberedFilesOrOneTaggedFile) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "duet");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->score.GetNumOfParts(), 2);
  const std::string path = folder.path() + "/duet.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), true, false, false, false), 0) << exporter.GetReason();
  EXPECT_FALSE(Exists(path));
  for (const char* name : {"/duet_part1.nif", "/duet_part2.nif"}) {
    RifxWalk walk = WalkRifx(ReadFileBytes(folder.path() + name), 4);
    ASSERT_TRUE(walk.ok) << name << ": " << walk.error;
    EXPECT_EQ(walk.All("note").size(), std::string(name) == "/duet_part1.nif" ? 16u : 4u) << name;
    // NIFF: a hyphenated word's first node carries the whole word, the
    // next event a node without text; verses count from 1.
    int textless = 0;
    for (const RifxChunk* lyric : walk.All("lyrc")) {
      EXPECT_EQ(lyric->U8(4), 1);
      if (Reference(lyric, 0, 4) == -1) ++textless;
    }
    EXPECT_EQ(textless, std::string(name) == "/duet_part1.nif" ? 4 : 0) << name;
  }
  const std::string ffin = folder.path() + "/duet-all.nif";
  ASSERT_EQ(exporter.EMFtoFIN(&loaded->score, ffin.c_str()), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(ffin), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const RifxChunk* info = walk.All("nnfo").at(0);
  ASSERT_TRUE(info->HasTag(0xA0));
  EXPECT_EQ(TagS16(info->Tag(0xA0), 0), 2);
  EXPECT_EQ(walk.All("note").size(), 20u);
  // Each part's first page names its part; the later pages do not.
  std::vector<int> parts;
  for (const RifxChunk* header : walk.All("pghd"))
    if (header->HasTag(0xA1)) parts.push_back(TagS16(header->Tag(0xA1), 0));
  EXPECT_EQ(parts, (std::vector<int>{0, 1}));
  // The hyphenated words of the voice are multi-node lyrics in FFIN.
  int multiNode = 0;
  for (const RifxChunk* lyric : walk.All("lyrc"))
    if (lyric->HasTag(28)) {
      EXPECT_EQ(TagS16(lyric->Tag(28), 0), 2);
      EXPECT_EQ(lyric->U8(2), 0) << "FFIN verses count from 0";
      ++multiNode;
    }
  EXPECT_EQ(multiNode, 4);
}

// Every vertical event of the first staff of the piece's part.
std::vector<CVerticalEventChunk*> Events(CScore& score) {
  std::vector<CVerticalEventChunk*> out;
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  for (int b = 0; b < grid->GetNumOfSystems(); ++b)
    for (CMeasureChunk* chunk : grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(0)->GetChunks())
      if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) out.push_back(event);
  return out;
}

// Texts past what 16-bit string references name fail the short files with
// a message and no file; the long references of "6b" carry them. Verses
// past the eighth keep their numbers.
TEST(NiffExport, StringsPastShortReferencesAndManyVerses) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  std::vector<CVerticalEventChunk*> events = Events(loaded->score);
  ASSERT_EQ(events.size(), 32u);
  for (size_t i = 0; i < events.size(); ++i) {
    // 32 distinct syllables of 1,100 bytes: 35,232 bytes of strings.
    const std::string text = std::to_string(i) + std::string(1100, 'a');
    ASSERT_TRUE(events[i]->SetLyricLineDirect(CLyricSyllabe(CString(text.c_str()), ' ', 0), 0));
  }
  ASSERT_TRUE(events[0]->SetLyricLineDirect(CLyricSyllabe(CString("tenth"), ' ', 9), 9));
  struct Case {
    Mode mode;
    int result;
  } cases[] = {{kNiff6a, 1}, {kFfin, 1}, {kNiff6b, 0}};
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/long" + std::to_string(c.mode) + ".nif";
    CEMF_FIN exporter;
    EXPECT_EQ(Export(loaded->score, path, c.mode, exporter), c.result);
    if (c.result != 0) {
      EXPECT_FALSE(Exists(path));
      EXPECT_NE(exporter.GetReason().find("32,767"), std::string::npos) << exporter.GetReason();
      continue;
    }
    RifxWalk walk = WalkRifx(ReadFileBytes(path), 4);
    ASSERT_TRUE(walk.ok) << walk.error;
    int tenth = 0;
    for (const RifxChunk* lyric : walk.All("lyrc"))
      if (lyric->U8(4) == 10) ++tenth;
    EXPECT_EQ(tenth, 1);
  }
}

CNoteChunk* FirstNote(CVerticalEventChunk* event) {
  auto* stem = event != nullptr ? dynamic_cast<CStemChunk*>(event->GetStem(0)) : nullptr;
  return stem != nullptr ? dynamic_cast<CNoteChunk*>(stem->GetFirstNote()) : nullptr;
}

// A tie from the last note of the first line to the first of the second
// writes four tie chunks of one ID (the second pair across the break), and
// a triplet of the bar's last three quarters one tuplet description (3 in
// the time of 2, four nodes) with its events a third of a half note apart.
TEST(NiffExport, TieAcrossALineBreakAndATriplet) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  CScore& score = loaded->score;
  auto* page = dynamic_cast<CQVFPage*>(score.GetPart(0)->GetPage(0));
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetNumOfSystems(), 2);
  CMeasure* end = page->GetSystem(0)->GetStaffOfNum(0)->GetLastMeasure();
  CMeasure* start = page->GetSystem(1)->GetStaffOfNum(0)->GetFirstMeasure();
  CNoteChunk* from = FirstNote(dynamic_cast<CVerticalEventChunk*>(end->GetLastChunk(MakeTypeCode("vert"))));
  CNoteChunk* to = FirstNote(dynamic_cast<CVerticalEventChunk*>(start->GetFirstChunk(MakeTypeCode("vert"))));
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  auto* tie = new CTieChunkData(loaded->document.m_Generator.GetNewID());
  tie->InsertSelf(from->GetStaff());
  ASSERT_TRUE(tie->AssociateDirect(from));
  ASSERT_TRUE(tie->AssociateDirect(to));
  tie->CheckMeasures();
  std::vector<CVerticalEventChunk*> events = Events(score);
  CMeasure* first = score.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  // A triplet over the bar's second to fourth notes: its start stands at the
  // second note's own position and so begins with it.
  ASSERT_NE(CTupletChunkData::Create(nullptr, first, events[1]->GetLogicalPos(), first, events[3]->GetLogicalPos()),
            nullptr);
  score.RearrangePages(nullptr);

  const std::string path = folder.path() + "/tied.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const std::vector<const RifxChunk*> ties = walk.All("tie ");
  ASSERT_EQ(ties.size(), 4u);
  const int id = TagS16(ties[0]->Tag(18), 0);
  const int places[4] = {0, 60, -60, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TagS16(ties[i]->Tag(18), 0), id) << i;
    EXPECT_EQ(TagS16(ties[i]->Tag(1), 0), places[i]) << i;
  }
  EXPECT_EQ(TagS16(ties[0]->Tag(28), 0), 4);
  EXPECT_TRUE(ties[1]->HasTag(25));
  EXPECT_TRUE(ties[2]->HasTag(26));

  const std::vector<const RifxChunk*> tuplets = walk.All("tupl");
  ASSERT_EQ(tuplets.size(), 3u);
  const RifxTag* des = tuplets[0]->Tag(45);
  ASSERT_NE(des, nullptr);
  EXPECT_EQ(TagS16(des, 0), 3);
  EXPECT_EQ(TagS16(des, 4), 2);
  EXPECT_EQ(TagS16(tuplets[0]->Tag(28), 0), 4);
  for (const RifxChunk* t : tuplets) EXPECT_EQ(TagS16(t->Tag(18), 0), TagS16(tuplets[0]->Tag(18), 0));
  std::vector<std::pair<int, int>> firstBar;
  bool inFirst = false;
  for (const RifxChunk* slice : walk.All("tmsl")) {
    if (slice->U8(0) == 1) {
      if (inFirst) break;
      inFirst = true;
      continue;
    }
    firstBar.emplace_back(slice->S16(1), slice->S16(3));
  }
  ASSERT_GE(firstBar.size(), 4u);
  EXPECT_EQ(firstBar[1], std::make_pair(1, 4));
  EXPECT_EQ(firstBar[2], std::make_pair(5, 12));
  EXPECT_EQ(firstBar[3], std::make_pair(7, 12));
}

// A chord symbol drawn with its fret diagram writes the grid (a digit per
// string, FFIN marking muted strings) and then its name anchored to it.
TEST(NiffExport, ChordWithFretGrid) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  CMeasure* first = loaded->score.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  auto* chord = dynamic_cast<CGuitarChordChunk*>(first->GetFirstChunk(MakeTypeCode("guch")));
  ASSERT_NE(chord, nullptr);
  CGuitarChunkData data = chord->GetChord();
  data.m_gridSize = 0x64;  // six strings, four frets
  const unsigned short cells[6] = {0x13, 0x12, 0x10, 0x10, 0x13, 0x20};
  for (int i = 0; i < 6; ++i) data.m_strings[i] = cells[i];
  chord->SetChordDirect(data, 1);  // name and diagram
  loaded->score.RearrangePages(nullptr);
  struct Case {
    Mode mode;
    const char* grid;
  } cases[] = {{kNiff6a, "329930"}, {kFfin, "32993A"}};
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/grid" + std::to_string(c.mode) + ".nif";
    CEMF_FIN exporter;
    ASSERT_EQ(Export(loaded->score, path, c.mode, exporter), 0) << exporter.GetReason();
    RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
    ASSERT_TRUE(walk.ok) << walk.error;
    const std::map<long, std::string> strings = Strings(walk);
    const std::vector<const RifxChunk*> grids = walk.All("gtgr");
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->U8(0), 4);
    EXPECT_EQ(grids[0]->U8(1), 6);
    EXPECT_EQ(strings.at(grids[0]->S16(2)), c.grid);
    // The name follows the grid, anchored to it and without a place.
    bool after = false;
    for (const RifxChunk& chunk : walk.chunks) {
      if (&chunk == grids[0]) {
        after = true;
      } else if (after && chunk.id == "chrd") {
        const RifxTag* anchor = chunk.Tag(3);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(std::string(anchor->value.begin(), anchor->value.end()), "gtgr");
        EXPECT_FALSE(chunk.HasTag(1));
        break;
      }
    }
    EXPECT_EQ(walk.All("chrd").size(), 16u);
  }
}

// A crescendo hairpin, an 8va line and a trill line, each over three
// events of a bar: a start with its nodes and an end with the same ID.
TEST(NiffExport, HairpinOctaveLineAndTrill) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  CSystemManager* grid = loaded->score.GetPart(0)->GetSystemManager();
  std::vector<CVerticalEventChunk*> events = Events(loaded->score);
  CMeasure* bar1 = grid->GetSystemRef(1)->GetMeasureRef(0);
  CMeasure* bar2 = grid->GetSystemRef(2)->GetMeasureRef(0);
  CMeasure* bar3 = grid->GetSystemRef(3)->GetMeasureRef(0);
  CScoreOperator op(&loaded->document, nullptr, &loaded->document.m_Generator);
  op.BeginOperation(1);
  ASSERT_NE(CHairpinChunkData::Create(&op, bar1, events[4]->GetLogicalPos(), bar1, events[7]->GetLogicalPos(),
                                      static_cast<LongChunkSubType>(1)),
            nullptr);
  ASSERT_NE(CAll8ChunkData::Create(&op, bar2, events[8]->GetLogicalPos(), bar2, events[11]->GetLogicalPos(),
                                   static_cast<LongChunkSubType>(5)),
            nullptr);
  ASSERT_NE(CTrillChunkData::Create(&op, bar3, events[12]->GetLogicalPos(), bar3, events[15]->GetLogicalPos()),
            nullptr);
  op.FinishOperation();
  loaded->score.RearrangePages(nullptr);
  const std::string path = folder.path() + "/spanners.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const std::map<long, std::string> strings = Strings(walk);
  struct Case {
    const char* id;
    int startShape;  // the first fixed byte (s16 for ornaments) of the start
  } cases[] = {{"hrpn", 2}, {"octv", 1}, {"ornm", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<const RifxChunk*> chunks = walk.All(c.id);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(std::string(c.id) == "ornm" ? chunks[0]->S16(0) : chunks[0]->U8(0), c.startShape);
    EXPECT_EQ(TagS16(chunks[0]->Tag(28), 0), 2);
    EXPECT_TRUE(chunks[0]->HasTag(48)) << "width";
    EXPECT_EQ(TagS16(chunks[0]->Tag(18), 0), TagS16(chunks[1]->Tag(18), 0));
    EXPECT_FALSE(chunks[1]->HasTag(28));
  }
  const RifxChunk* octave = walk.All("octv")[0];
  EXPECT_EQ(octave->U8(1), 1) << "above";
  EXPECT_EQ(strings.at(octave->S16(3)), "8va");
  EXPECT_EQ(walk.All("octv")[1]->S16(3), -1);
  EXPECT_EQ(walk.All("hrpn")[1]->U8(0), 0);
}

// Marks of one stem (a tremolo, a mordent above with a sharp, an inverted
// mordent below with a flat) and symbols of one bar (a breath mark, a
// fingering, a tempo word, a metronome mark), each with the chunk and
// the values it writes.
TEST(NiffExport, StemMarksAndBarSymbols) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  std::vector<CVerticalEventChunk*> events = Events(loaded->score);
  ASSERT_GE(events.size(), 8u);
  auto* stem = dynamic_cast<CStemChunk*>(events[1]->GetStem(0));
  ASSERT_NE(stem, nullptr);
  CStemArticulation marks = stem->GetArticulation();
  marks.Set(CStemArticulation::kTremolo, 3);
  marks.Set(CStemArticulation::kMordent, -1);
  marks.Set(CStemArticulation::kUpperAccidental, 32);
  marks.Set(CStemArticulation::kInvertedMordent, 1);
  marks.Set(CStemArticulation::kLowerAccidental, static_cast<signed char>(128));
  stem->SetArticulationDirect(marks);
  CMeasure* bar = loaded->score.GetPart(0)->GetSystemManager()->GetSystemRef(1)->GetMeasureRef(0);
  CScoreOperator op(&loaded->document, nullptr, &loaded->document.m_Generator);
  op.BeginOperation(1);
  ASSERT_NE(CSimpleMeasureChunk::Create(&op, bar, CBreathChunk::kType, 0, events[5]->GetLogicalPos()), nullptr);
  ASSERT_NE(CSimpleMeasureChunk::Create(&op, bar, CRehearsalChunk::kType, 2, events[5]->GetLogicalPos()), nullptr);
  ASSERT_NE(CSimpleMeasureChunk::Create(&op, bar, CTempoSymbolChunk::kType, 4, events[6]->GetLogicalPos()), nullptr);
  CTempoMarkChunk* metronome = CTempoMarkChunk::Create(&op, bar, events[4]->GetLogicalPos(), 90001);
  ASSERT_NE(metronome, nullptr);
  op.FinishOperation();
  metronome->SetData(QVF_QUARTER, 1, 96, true);
  loaded->score.RearrangePages(nullptr);
  const std::string path = folder.path() + "/marks.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const std::map<long, std::string> strings = Strings(walk);

  const std::vector<const RifxChunk*> tremolos = walk.All("tmlo");
  ASSERT_EQ(tremolos.size(), 1u);
  EXPECT_EQ(tremolos[0]->U8(0), 3) << "strokes on the stem";
  std::vector<int> ornaments;
  for (const RifxChunk* c : walk.All("ornm")) ornaments.push_back(c->S16(0));
  EXPECT_EQ(ornaments, (std::vector<int>{1, 2}));
  // The ornaments' accidentals: small, anchored to their ornament, each on
  // its ornament's side.
  std::vector<std::pair<int, int>> accidentals;
  for (const RifxChunk* c : walk.All("acdl"))
    if (c->HasTag(38)) {
      const RifxTag* anchor = c->Tag(3);
      ASSERT_NE(anchor, nullptr);
      EXPECT_EQ(std::string(anchor->value.begin(), anchor->value.end()), "ornm");
      accidentals.emplace_back(c->U8(0), c->Tag(22) != nullptr ? c->Tag(22)->value.at(1) : -1);
    }
  EXPECT_EQ(accidentals, (std::vector<std::pair<int, int>>{{2, 1}, {4, 2}}));

  struct Case {
    const char* id;
    int count;
  } cases[] = {{"fing", 1}, {"tmpo", 2}};
  for (const Case& c : cases) EXPECT_EQ(walk.All(c.id).size(), static_cast<size_t>(c.count)) << c.id;
  int breaths = 0;
  for (const RifxChunk* rest : walk.All("rest"))
    if (rest->U8(0) == 14) ++breaths;
  EXPECT_EQ(breaths, 1);
  EXPECT_EQ(walk.All("fing")[0]->U8(0), 3);
  std::vector<std::string> tempi;
  for (const RifxChunk* t : walk.All("tmpo")) {
    const long text = t->S16(0);
    tempi.push_back(text < 0 ? "beats " + std::to_string(t->S16(6)) + " of " + std::to_string(t->S16(2)) + "/" +
                                   std::to_string(t->S16(4))
                             : strings.at(text));
  }
  EXPECT_EQ(tempi, (std::vector<std::string>{"beats 96 of 3/8", "Andante"}));
}

// A glissando between two notes (two nodes of one ID), an arpeggio on a
// chord, a pedal mark, a jump at a barline, an accelerando and a text, each
// with the chunk it writes.
TEST(NiffExport, GlissandoArpeggioPedalJumpAccelerandoAndText) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  std::vector<CVerticalEventChunk*> events = Events(loaded->score);
  ASSERT_GE(events.size(), 8u);
  CSystemManager* grid = loaded->score.GetPart(0)->GetSystemManager();
  CMeasure* bar = grid->GetSystemRef(1)->GetMeasureRef(0);
  CNoteChunk* from = FirstNote(events[0]);
  ASSERT_NE(from, nullptr);
  CScoreOperator op(&loaded->document, nullptr, &loaded->document.m_Generator);
  op.BeginOperation(1);
  ASSERT_TRUE(from->CanInsertGlissando());
  from->InsertGlissando(&op);
  CArpeggioChunk* arpeggio = CArpeggioChunk::InsertArpeggio(&op, events[2], ARPEGGIO_PLAIN);
  ASSERT_NE(arpeggio, nullptr);
  ASSERT_NE(FirstNote(events[2]), nullptr);
  arpeggio->SetPitchesDirect(FirstNote(events[2])->GetPitch() + 1, FirstNote(events[2])->GetPitch() - 1);
  ASSERT_NE(CPedalChunk::Create(&op, bar, events[4]->GetLogicalPos(), 1), nullptr);
  ASSERT_NE(CAccelerandoChunkData::Create(&op, bar, events[5]->GetLogicalPos(), bar, events[7]->GetLogicalPos(),
                                          LONG_SUBTYPE_ACCELERANDO),
            nullptr);
  CTextChunk* text = CTextChunk::Create(&op, bar, events[6]->GetLogicalPos());
  ASSERT_NE(text, nullptr);
  op.FinishOperation();
  text->SetDataDirect(CTextData(CString("dolce"), 0));
  (new CJumpChunk(90002, 6))->InsertSelfToBarline(grid->GetSystemRef(1)->GetBarline(false));
  loaded->score.RearrangePages(nullptr);
  const std::string path = folder.path() + "/free.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const std::map<long, std::string> strings = Strings(walk);

  const std::vector<const RifxChunk*> glissandi = walk.All("glis");
  ASSERT_EQ(glissandi.size(), 2u);
  EXPECT_NE(TagS16(glissandi[0]->Tag(18), 0), -99999);
  EXPECT_EQ(TagS16(glissandi[0]->Tag(18), 0), TagS16(glissandi[1]->Tag(18), 0));
  const std::vector<const RifxChunk*> arpeggios = walk.All("arpg");
  ASSERT_FALSE(arpeggios.empty());
  for (const RifxChunk* a : arpeggios) EXPECT_TRUE(a->HasTag(18)) << "ID";
  const std::vector<const RifxChunk*> pedals = walk.All("pdlp");
  ASSERT_EQ(pedals.size(), 1u);
  EXPECT_EQ(pedals[0]->U8(0), 1);
  int jumps = 0;
  for (const RifxChunk* sign : walk.All("rept"))
    if (sign->U8(2) == 6) {
      ++jumps;
      EXPECT_EQ(sign->S16(0), 1) << "the jump's sign";
    }
  EXPECT_EQ(jumps, 1);
  std::vector<std::string> tempi, texts;
  for (const RifxChunk* t : walk.All("tmpo")) tempi.push_back(t->S16(0) < 0 ? "" : strings.at(t->S16(0)));
  EXPECT_EQ(tempi, (std::vector<std::string>{"accel."}));
  for (const RifxChunk* t : walk.All("text"))
    if (!t->HasTag(41) && t->S16(0) >= 0) texts.push_back(strings.at(t->S16(0)));
  EXPECT_EQ(texts, (std::vector<std::string>{"dolce"}));
}

// Two quarter grace notes before a quarter: both stems slashed and small,
// their starts a sixteenth apart (the main note's time spread over them at
// most at a quarter of their value).
TEST(NiffExport, GraceNotes) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  std::vector<CVerticalEventChunk*> events = Events(loaded->score);
  ASSERT_GE(events.size(), 4u);
  events[1]->SetGraceDirect(true);
  events[2]->SetGraceDirect(true);
  loaded->score.RearrangePages(nullptr);
  const std::string path = folder.path() + "/grace.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  std::vector<std::pair<int, int>> starts;
  for (const RifxChunk* stem : walk.All("stem"))
    if (const RifxTag* grace = stem->Tag(14)) {
      EXPECT_TRUE(stem->HasTag(37) && stem->HasTag(38)) << "slashed and small";
      starts.emplace_back(TagS16(grace, 0), TagS16(grace, 2));
    }
  EXPECT_EQ(starts, (std::vector<std::pair<int, int>>{{0, 1}, {1, 16}}));
}

// A part of more than a hundred staves: each staff is written, with its
// own measure times, as many as the part has.
TEST(NiffExport, PartOfManyStaves) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "song");
  ASSERT_NE(loaded, nullptr);
  CSystemManager* grid = loaded->score.GetPart(0)->GetSystemManager();
  CScoreOperator op(&loaded->document, nullptr, &loaded->document.m_Generator);
  op.BeginOperation(1);
  while (grid->GetNumOfStaffs() < 105)
    ASSERT_NE(grid->InsertNewStaff(&op, 0, static_cast<unsigned long>(grid->GetNumOfStaffs())), nullptr);
  op.FinishOperation();
  loaded->score.RearrangePages(nullptr);
  const std::string path = folder.path() + "/many.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  std::set<int> staves;
  for (const RifxChunk* header : walk.All("sthd")) staves.insert(TagS16(header->Tag(18), 0));
  EXPECT_EQ(staves.size(), 105u);
  EXPECT_EQ(*staves.rbegin(), 104);
}

int g_Messages = 0;

// Instrument parts: the piano's two staves play one instrument (the
// message says so once); it is described once with both staves, or with
// one staff per part as two descriptions numbered one after the other, and
// the staves of each system take those numbers in turn.
TEST(NiffExport, InstrumentParts) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "piano");
  ASSERT_NE(loaded, nullptr);
  AfxSetDoMessageBoxHandler([](LPCSTR, UINT, UINT) {
    ++g_Messages;
    return 1;
  });
  struct Case {
    bool oneStaffPerPart;
    std::vector<std::pair<int, int>> descriptions;  // id, max_staves
  } cases[] = {{false, {{0, 2}}}, {true, {{0, 1}, {1, 1}}}};
  for (const Case& c : cases) {
    g_Messages = 0;
    const std::string path = folder.path() + "/instruments.nif";
    CEMF_FIN exporter;
    ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), true, true, c.oneStaffPerPart, false), 0)
        << exporter.GetReason();
    EXPECT_EQ(g_Messages, 1);
    RifxWalk walk = WalkRifx(ReadFileBytes(path), 4);
    ASSERT_TRUE(walk.ok) << walk.error;
    std::vector<std::pair<int, int>> descriptions;
    for (const RifxChunk* part : walk.All("part")) descriptions.emplace_back(part->S16(0), part->U8(10));
    EXPECT_EQ(descriptions, c.descriptions);
    std::vector<int> staves;
    for (const RifxChunk* header : walk.All("sthd")) staves.push_back(TagS16(header->Tag(32), 0));
    ASSERT_EQ(staves.size() % 2, 0u);
    for (size_t i = 0; i < staves.size(); i += 2) EXPECT_EQ(std::make_pair(staves[i], staves[i + 1]), std::make_pair(0, 1));
  }
  AfxSetDoMessageBoxHandler(nullptr);
}

// One staff per part: a line that hides the piano's bass staff still
// writes a staff for it, empty but for its barlines, under the shown one,
// and the page grows by the room it takes.
TEST(NiffExport, OneStaffPerPartKeepsHiddenStaves) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "piano");
  ASSERT_NE(loaded, nullptr);
  AfxSetDoMessageBoxHandler([](LPCSTR, UINT, UINT) { return 1; });
  auto* page = dynamic_cast<CQVFPage*>(loaded->score.GetPart(0)->GetPage(0));
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetNumOfSystems(), 2);
  CScoreOperator op(&loaded->document, nullptr, &loaded->document.m_Generator);
  op.BeginOperation(1);
  page->GetSystem(1)->HideStaff(&op, 1, false);
  op.FinishOperation();
  loaded->score.RearrangePages(nullptr);
  page = dynamic_cast<CQVFPage*>(loaded->score.GetPart(0)->GetPage(0));
  ASSERT_EQ(page->GetSystem(1)->GetNumOfStaffs(), 1) << "the line hides its bass staff";
  const std::string path = folder.path() + "/one-staff.nif";
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&loaded->score, path.c_str(), true, true, true, false), 0) << exporter.GetReason();
  AfxSetDoMessageBoxHandler(nullptr);
  RifxWalk walk = WalkRifx(ReadFileBytes(path), 4);
  ASSERT_TRUE(walk.ok) << walk.error;
  EXPECT_EQ(walk.Lists("staf").size(), 2 * walk.Lists("syst").size());
  // The second line's second staff: part 1, staff 1, barlines and no notes.
  std::vector<const RifxChunk*> headers = walk.All("sthd");
  ASSERT_GE(headers.size(), 4u);
  EXPECT_EQ(TagS16(headers[3]->Tag(32), 0), 1);
  EXPECT_EQ(TagS16(headers[3]->Tag(18), 0), 1);
  // Its place's vertical half (the second two bytes): under the shown
  // staff and clear of its lines, a staff's height taken.
  EXPECT_GE(TagS16(headers[3]->Tag(1), 2), TagS16(headers[2]->Tag(1), 2) + TagS16(headers[2]->Tag(17), 0));
  int notes = 0, barlines = 0;
  bool inEmpty = false;
  for (const RifxChunk& c : walk.chunks) {
    if (&c == headers[3]) inEmpty = true;
    else if (inEmpty && c.id == "sthd") break;
    else if (inEmpty && c.id == "note") ++notes;
    else if (inEmpty && c.id == "barl") ++barlines;
  }
  EXPECT_EQ(notes, 0);
  EXPECT_GT(barlines, 1);
  int width = 0, height = 0;
  page->GetDimensions(width, height);
  EXPECT_GT(TagS16(walk.All("pghd")[0]->Tag(17), 0), height * 300 / 9144) << "the page grows by the empty staff";
}

TEST(NiffExport, PartFileNamesAreDecimal) {
  struct Case {
    int part;
    const char* expected;
  } cases[] = {{0, "a/song_part1.nif"}, {8, "a/song_part9.nif"}, {9, "a/song_part10.nif"}, {11, "a/song_part12.nif"}};
  for (const Case& c : cases) {
    CString out;
    CEMF_FIN::ConstructNifFilePath("a/song.nif", c.part, out);
    EXPECT_STREQ(static_cast<const char*>(out), c.expected);
  }
}

// The save fails where the folder does not exist and where the disk is
// full (a file size limit in a child process): no file is left, the result
// is 2 and the message says why.
TEST(NiffExport, AFailedSaveLeavesNoFile) {
  TempFolder folder;
  std::unique_ptr<LoadedPiece> loaded = Load(folder, "piano");
  ASSERT_NE(loaded, nullptr);
  CEMF_FIN exporter;
  const std::string missing = folder.path() + "/no/such/folder/piano.nif";
  EXPECT_EQ(exporter.EMFtoNIF(&loaded->score, missing.c_str(), false, false, false, false), 2);
  EXPECT_FALSE(Exists(missing));
  EXPECT_NE(std::string(exporter.GetErrorText(2)).find("cannot be created"), std::string::npos);

  const std::string full = folder.path() + "/full.nif";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit room = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &room);
    CEMF_FIN child;
    _exit(child.EMFtoNIF(&loaded->score, full.c_str(), false, false, false, false));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_FALSE(Exists(full)) << "a partly written file was left";
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
