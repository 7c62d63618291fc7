// The error marks of loaded bars whose time signature is carried forward
// from an earlier bar. The part gives its bars the carried signature when
// it finishes loading, and a locked bar's measures are checked against it:
// in a file as saved the part finishes before its measures (which mark
// themselves afresh as they are set up), in a file whose part record comes
// last it finishes after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

// The file with the part's record moved to its end.
std::vector<char> PartLast(const std::vector<char>& bytes) {
  std::string part;
  for (int shift = 24; shift >= 0; shift -= 8) part += static_cast<char>((CPart::kType >> shift) & 0xFF);
  std::vector<char> out(bytes.begin(), bytes.begin() + 6);
  std::vector<char> moved;
  for (const RecordSpan& record : Records(bytes)) {
    std::vector<char>& to = record.type == part ? moved : out;
    to.insert(to.end(), bytes.begin() + static_cast<long>(record.start),
              bytes.begin() + static_cast<long>(record.start + record.length));
  }
  EXPECT_FALSE(moved.empty());
  out.insert(out.end(), moved.begin(), moved.end());
  EXPECT_EQ(out.size(), bytes.size());
  return out;
}

// Two staves of three bars with a 3/4 signature set in the first; each bar
// of each staff holds the given count of quarters (none for 0). Reloaded,
// the error marks bar by bar, staff by staff ("." fine, "E" wrong).
std::string LoadedMarks(const std::vector<std::vector<int>>& quarters, bool lockSecondBar, bool partLast) {
  NotationBench n;
  CSystemManager* grid = n.bench.Grid();
  grid->InsertNewStaff(n.NewID(), STAFF_TYPE(0), 1);
  grid->CreateMissingMeasures(1);
  n.bench.Do([&](CScoreOperator& op) { grid->GetSystemRef(0)->SetTimeSignature(&op, 3, 4); });
  if (!lockSecondBar) grid->GetSystemRef(1)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
  for (int bar = 0; bar < 3; ++bar)
    for (int staff = 0; staff < 2; ++staff)
      for (int q = 0; q < quarters[static_cast<size_t>(bar)][static_cast<size_t>(staff)]; ++q) {
        auto* event = new CVerticalEventChunk(n.NewID());
        event->SetLogicalPos(1000 + 7000 * q);
        event->InsertSelfToMeasure(grid->GetSystemRef(bar)->GetMeasureRef(staff));
        n.AddStem(event, QVF_QUARTER, {0x8004});
      }
  GiveStavesTheirNameChunks(n.bench.m_Score);
  const std::vector<char> saved = ScoreFileBytes(n.bench.m_Score);
  ReloadedScore copy(partLast ? PartLast(saved) : saved);
  EXPECT_TRUE(copy.ok);
  if (!copy.ok) return "";
  CSystemManager* loaded = copy.score.GetPart(0)->GetSystemManager();
  std::string marks;
  for (int bar = 0; bar < 3; ++bar) {
    CSystem* system = loaded->GetSystemRef(bar);
    EXPECT_NE(system->GetTimeSignature(), nullptr);
    if (bar > 0) marks += ' ';
    for (int staff = 0; staff < 2; ++staff) marks += system->GetMeasureRef(staff)->IsError() ? 'E' : '.';
  }
  return marks;
}

TEST(CarriedTimeSignatureLoad, LockedBarsAreMarkedAgainstTheCarriedSignature) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> quarters;
    bool lockSecondBar;
    const char* marks;
  } cases[] = {
      {"every bar full", {{3, 3}, {3, 3}, {3, 3}}, true, ".. .. .."},
      // Both staves agree with each other: only the carried signature
      // shows that the bar is too long or too short.
      {"a carried bar too long on both staves", {{3, 3}, {4, 4}, {3, 3}}, true, ".. EE .."},
      {"a carried bar too short on both staves", {{3, 3}, {2, 2}, {3, 3}}, true, ".. EE .."},
      {"a carried bar too long on one staff", {{3, 3}, {3, 4}, {3, 3}}, true, ".. .E .."},
      {"the last carried bar too short", {{3, 3}, {3, 3}, {2, 2}}, true, ".. .. EE"},
      {"an empty carried bar", {{3, 3}, {0, 0}, {3, 3}}, true, ".. .. .."},
      // Unlocked, the bar is only checked for staves that disagree.
      {"an unlocked carried bar too long on both staves", {{3, 3}, {4, 4}, {3, 3}}, false, ".. .. .."},
  };
  for (const Case& c : cases)
    for (bool partLast : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (partLast ? ", the part's record last" : ""));
      EXPECT_EQ(LoadedMarks(c.quarters, c.lockSecondBar, partLast), c.marks);
    }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
