// The chord editor's clipboard: it holds a fretboard only after a copy, and
// copies, pastes and clears just the fretboard part of a chord record.
#include <gtest/gtest.h>

#include "ui/CGuchClipboard.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(GuchClipboard, CopiesPastesAndClearsOnlyTheFretboard) {
  CGuchClipboard clipboard;
  EXPECT_FALSE(clipboard.HasMatrix());
  EXPECT_FALSE(clipboard.CopyMatrix(nullptr));
  EXPECT_FALSE(clipboard.PasteMatrix(nullptr));
  EXPECT_FALSE(CGuchClipboard::ClearMatrix(nullptr));

  CGuitarChordChunk source;
  source.SetChordData(5, 0, "maj", "7", "");
  source.MxSetDefault();
  source.MxSetShape(0, 3, 0);
  source.MxSetShape(5, 3, 0x10);
  ASSERT_TRUE(clipboard.CopyMatrix(&source));
  EXPECT_TRUE(clipboard.HasMatrix());
  EXPECT_EQ(clipboard.GetChord().m_root, 0);  // the name stays behind

  CGuitarChordChunk target;
  target.SetChordData(2, 0, "min", "", "");
  target.GetChord().m_gridSize = 0x44;
  ASSERT_TRUE(clipboard.PasteMatrix(&target));
  EXPECT_EQ(target.GetChord().m_root, 2);
  EXPECT_EQ(target.GetChord().m_gridSize, 0x65);
  EXPECT_EQ(target.GetChord().m_gridPosition, 1);
  EXPECT_EQ(target.GetChord().m_strings[5], 0x13);

  ASSERT_TRUE(CGuchClipboard::ClearMatrix(&target));
  EXPECT_EQ(target.GetChord().m_gridSize, 0x65);
  EXPECT_EQ(target.GetChord().m_gridPosition, 1);
  for (unsigned short cell : target.GetChord().m_strings) EXPECT_EQ(cell, 0);
  EXPECT_FALSE(theGuchClipboard.HasMatrix());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
