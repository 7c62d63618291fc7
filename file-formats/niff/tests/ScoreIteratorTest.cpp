// The walker over a laid-out corpus piece: selection by index, the records
// of one staff of one line in walk order (opening barline first, each
// measure's closing barline at the sum of the widths), the lookups past the
// last record, and layout units converted to dots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "file-formats/niff/CScoreIterator.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(ScoreIterator, WalksOneStaffOfOneLine) {
  char name[] = "/tmp/niff-walk-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string file = std::string(name) + "/piano.qvf";
  WriteCorpusPiece("piano", file);
  CorpusDocument document;
  CScore score;
  ASSERT_TRUE(LoadAndLayOut(file, document, score));
  std::system(("rm -rf '" + std::string(name) + "'").c_str());

  CScoreIterator it;
  it.Init(&score);
  EXPECT_FALSE(it.SetCurrentPart(1));
  ASSERT_TRUE(it.SetCurrentPart(0));
  EXPECT_FALSE(it.SetCurrentPage(99));
  EXPECT_EQ(it.GetCurrentPageIndex(), -1);
  EXPECT_EQ(it.GetCurrentSystemIndex(), -1);
  EXPECT_FALSE(it.SetCurrentSystem(0));
  ASSERT_TRUE(it.SetCurrentPage(0));
  ASSERT_TRUE(it.SetCurrentSystem(0));
  ASSERT_TRUE(it.SetCurrentStaff(1));
  EXPECT_EQ(it.GetMasterIndex(1), 1);
  EXPECT_EQ(it.GetMasterIndex(2), -1);
  it.CreateWalkingData();
  const int count = it.GetNumOfRecords();
  ASSERT_GT(count, 2);
  const unsigned long barline = MakeTypeCode("brln");
  EXPECT_EQ(it.GetChunkType(0), barline);
  EXPECT_EQ(it.GetRecord(0).x, 0);
  EXPECT_EQ(it.GetChunkType(count - 1), barline);
  int width = 0;
  CQVFStaff* staff = it.GetCurrentStaff();
  for (int i = 0; i < staff->GetNumMeasures(); ++i)
    width += staff->GetMeasureOfNum(static_cast<unsigned int>(i))->GetCurrentWidth();
  EXPECT_EQ(it.GetRecord(count - 1).x, width);
  // Walk order: a clef first after the barline, then the bass staff's stems
  // each followed by its beam piece (the beamed eighths) and its notes.
  EXPECT_EQ(it.GetChunkType(1), MakeTypeCode("clef"));
  const int stem = it.GetNextChunkOffset(MakeTypeCode("stem"), 0);
  ASSERT_GT(stem, 0);
  EXPECT_EQ(it.GetChunkType(stem + 1), MakeTypeCode("bea~"));
  EXPECT_EQ(it.GetChunkType(stem + 2), MakeTypeCode("note"));
  EXPECT_EQ(it.GetChunkType(count), 0u);
  EXPECT_EQ(it.SetCurrentChunkOffset(count), -1);
  EXPECT_EQ(it.SetCurrentChunkOffset(count - 1), count - 1);
  EXPECT_EQ(it.GetNextChunkOffset(), -1);
  EXPECT_EQ(it.FindChunkOffset(it.GetChunk(stem)), stem);
  // The staff lies on its page inside the margins, five lines high.
  CRect r;
  ASSERT_TRUE(it.GetStaffOriginDPI(300, 1, r));
  EXPECT_GT(r.left, 0);
  EXPECT_GT(r.top, 0);
  EXPECT_GT(r.Width(), 1000);
  EXPECT_GT(r.Height(), 10);
  CRect system;
  ASSERT_TRUE(it.GetSystemOriginDPI(300, system));
  EXPECT_LT(system.top, r.top);
  EXPECT_EQ(system.bottom, r.bottom);
}

TEST(ScoreIterator, DotsTruncateTowardZero) {
  EXPECT_EQ(CScoreIterator::ToDPI(9144, 300), 300);
  EXPECT_EQ(CScoreIterator::ToDPI(9143, 300), 299);
  EXPECT_EQ(CScoreIterator::ToDPI(-9143, 300), -299);
  EXPECT_EQ(CScoreIterator::ToDPI(2000000, 300), 65616);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
