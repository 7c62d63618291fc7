// The collision measure of the printed corpus: every piece is laid out and
// printed as the printer does, and the boxes of its symbols (events with
// their heads, accidentals, dots, stems and flags; beams, slurs, dynamics,
// texts, chord names, lyric syllables, bar numbers) and of its staves' lines
// are put on their page. Two boxes of different symbols on one page that
// overlap count as one collision; a symbol's box and a box of another line
// of music (its symbols or its staff lines) less than a staff space apart
// count as crowded lines. The counts per piece may not rise above the
// figures committed in data/COLLISIONS; ORKENNA_COLLISION_FIGURES=<file>
// writes the measured figures in the same form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/structure/CMeasure.h"
#include "layout/ScorePdfPrinting.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/ILaidOutPage.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

namespace {

struct Box {
  const CChunk* symbol;
  long long left, top, right, bottom;  // layout units on the page, y downwards
  int line = 0;        // the line of music on the page
  long long space = 0;  // the staff's line distance
  // The events a beam or a slur joins: its box spans theirs by nature.
  std::vector<const CChunk*> joins;
  // The box of a staff's lines: symbols stand on it by nature; it counts
  // only against the symbols of other lines of music.
  bool staffLines = false;

  bool Joins(const CChunk* event) const { return std::find(joins.begin(), joins.end(), event) != joins.end(); }
};

// A packed staff position as a fine step (256 to a half line distance).
long long Fine(int packed) { return static_cast<long long>((packed >> 8) & 0xffff) * 256 + (packed & 0xff); }

// The symbol a box belongs to: a note, a stem or a rest is part of its
// event, which draws them together.
const CChunk* SymbolOf(CChunk* chunk) {
  if (auto* note = dynamic_cast<CNoteChunk*>(chunk))
    if (note->GetStem() != nullptr) chunk = note->GetStem();
  if (auto* part = dynamic_cast<CDurationChunk*>(chunk))
    return part->GetVerticalEvent() != nullptr ? part->GetVerticalEvent() : chunk;
  return chunk;
}

// The events a beam or a slur joins.
std::vector<const CChunk*> JoinedEvents(CChunk* chunk) {
  std::vector<const CChunk*> events;
  if (auto* beam = dynamic_cast<CBeamChunk*>(chunk)) {
    for (CDurationChunk* stem : beam->GetStems())
      if (stem != nullptr) events.push_back(SymbolOf(stem));
  } else if (auto* slur = dynamic_cast<CSlurChunk*>(chunk)) {
    if (auto* data = dynamic_cast<CSlurChunkData*>(slur->GetLongChunkData()))
      for (CStemChunk* stem : data->GetStems())
        if (stem != nullptr) events.push_back(SymbolOf(stem));
  }
  return events;
}

// The boxes of the staff's symbols and syllables on its page.
void StaffBoxes(CQVFStaff* staff, int line, std::vector<Box>& boxes) {
  CRectManager<CStaffRect>* pool = staff->GetRectPool();
  if (pool == nullptr) return;
  const long long topLine = static_cast<long long>(staff->GetHighestPos() & 0xffff) * 256;
  const long long lineDistance = staff->GetLineDistance();
  const long long top = staff->GetRect().top, left = staff->GetLeft();
  auto add = [&](const std::list<int>& indices) {
    for (int index : indices) {
      const CStaffRect* rect = pool->GetAt(index);
      if (rect == nullptr || rect->GetChunk() == nullptr || rect->GetStaff() != staff) continue;
      const CRect& r = rect->GetRect();
      // A column of no width marks an event's place for the editor; it draws nothing.
      if (std::abs(r.right - r.left) <= 2) continue;
      const long long y1 = top + (topLine - Fine(r.top)) * lineDistance / 512;
      const long long y2 = top + (topLine - Fine(r.bottom)) * lineDistance / 512;
      boxes.push_back({SymbolOf(rect->GetChunk()), left + std::min(r.left, r.right), std::min(y1, y2),
                       left + std::max(r.left, r.right), std::max(y1, y2), line, lineDistance, JoinedEvents(rect->GetChunk())});
    }
  };
  add(staff->GetObjectRects());
  add(staff->GetLyricRects());
  // The bar numbers over the line's top staff, where the drawing puts them.
  for (int index : staff->GetBarlineRects()) {
    const CStaffRect* rect = pool->GetAt(index);
    int l = 0, r = 0, base = 0, reach = 0;
    if (rect == nullptr || !staff->GetBarNumberBox(rect, l, r, base, reach)) continue;
    boxes.push_back({rect->GetChunk(), left + l, top - reach, left + r, top - base, line, lineDistance, {}});
  }
  long long width = 0;
  for (int i = 0; i < staff->GetNumMeasures(); ++i) width += staff->GetMeasureOfNum(static_cast<unsigned int>(i))->GetCurrentWidth();
  boxes.push_back({nullptr, left, top, left + width, staff->GetRect().bottom, line, lineDistance, {}, true});
}

struct Figures {
  int collisions = 0;  // overlapping boxes of different symbols
  int crowded = 0;     // boxes of two lines of music less than a staff space apart
};

// The figures of each page of the score's parts, added up.
Figures Measure(CScore& score) {
  Figures f;
  for (int p = 0; p < score.GetNumOfParts(); ++p) {
    CPart* part = score.GetPart(p);
    for (int i = 0; i < part->GetNumberOfPages(); ++i) {
      ILaidOutPage* page = part->GetPage(i);
      std::vector<Box> boxes;
      for (int n = 0; n < page->GetNumOfSystems(); ++n) {
        auto* line = dynamic_cast<CQVFSystem*>(page->GetSystem(n));
        if (line == nullptr) continue;
        for (int s = 0; s < line->GetNumOfStaffs(); ++s) StaffBoxes(line->GetStaffOfNum(s), n, boxes);
      }
      for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
          const Box& u = boxes[a];
          const Box& v = boxes[b];
          if (u.staffLines && v.staffLines) continue;
          if (u.symbol == v.symbol || u.Joins(v.symbol) || v.Joins(u.symbol)) continue;
          if (u.left >= v.right || v.left >= u.right) continue;
          const long long gap = std::max(u.top - v.bottom, v.top - u.bottom);
          if (u.line != v.line && gap < std::min(u.space, v.space)) ++f.crowded;
          if (gap < 0 && !u.staffLines && !v.staffLines) ++f.collisions;
        }
    }
  }
  return f;
}

}  // namespace

TEST(CollisionMeasure, NoPieceOfTheCorpusCollidesMoreThanItsCommittedFigure) {
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(std::string(ORKENNA_TEST_DATA) + "/COLLISIONS");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string name;
      Figures f;
      if (ls >> name >> f.collisions >> f.crowded) committed[name] = f;
    }
  }
  const char* out = std::getenv("ORKENNA_COLLISION_FIGURES");
  std::ofstream report;
  if (out != nullptr) report.open(out), report << "# piece collisions crowded\n";
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/print-corpus-collisions-";
  for (const std::string& name : CorpusPieceNames()) {
    SCOPED_TRACE(name);
    const std::string file = folder + name + ".qvf";
    WriteCorpusPiece(name, file);
    CorpusDocument document;
    CScore score;
    ASSERT_TRUE(LoadAndLayOut(file, document, score));
    // Printing lays the pages out and leaves the symbols' boxes in place.
    ASSERT_TRUE(PrintScoreToPdf(score, &document.m_Properties, folder + name + ".pdf", false));
    const Figures f = Measure(score);
    std::printf("%s: %d collisions, %d crowded\n", name.c_str(), f.collisions, f.crowded);
    if (out != nullptr) {
      report << name << ' ' << f.collisions << ' ' << f.crowded << '\n';
      continue;
    }
    ASSERT_TRUE(committed.count(name)) << name << " has no committed figures";
    EXPECT_LE(f.collisions, committed[name].collisions);
    EXPECT_LE(f.crowded, committed[name].crowded);
  }
}
