// The document's palette state in the score stream: a valid state comes
// back field for field in its documented byte layout, a state that is not
// valid is the single byte 0, and a state with unexpected counts is read to
// its end (so the file goes on in step) but not taken as valid.
#include <gtest/gtest.h>

#include <vector>

#include "score-base/palette-state/CEMFPalettes.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

std::vector<unsigned char> Bytes(CQVFSaver& saver) {
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<unsigned char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

CPalSavedState Sample() {
  CPalSavedState state;
  state.m_bValid = true;
  state.m_nFlags = PAL_INSERT_MODE | PAL_HIDDEN_SYMBOLS;
  state.m_checked[0] = 1;
  state.m_checked[173] = 1;
  for (int i = 0; i < CPalSavedState::kCustoms; ++i) state.m_customs[i] = static_cast<uint16_t>(100 + i);
  state.m_barPos[0] = {true, -20, 300};
  state.m_barPos[6] = {true, 4000, 12};
  state.m_subPos[17] = {true, 1, 2};
  return state;
}

}  // namespace

TEST(PaletteState, AValidStateRoundTripsInItsByteLayout) {
  CQVFSaver saver{CString("")};
  Sample().Save(saver);
  saver.AddValue(0xABCD, 2);  // what follows in the file
  const std::vector<unsigned char> bytes = Bytes(saver);
  // valid, flags, 174 commands, 5 customs, 7 palettes (2 visible), 18 fly-outs (1 visible), the tail.
  EXPECT_EQ(bytes.size(), 1u + 4 + 4 + 174 + 4 + 10 + 4 + 7 + 16 + 4 + 18 + 8 + 2);
  EXPECT_EQ(bytes[0], 1);
  // The flags big-endian: 00 01 00 10.
  EXPECT_EQ(bytes[2], 0x01);
  EXPECT_EQ(bytes[4], PAL_INSERT_MODE);

  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  CPalSavedState read;
  read.Load(loader);
  EXPECT_TRUE(read.m_bValid);
  EXPECT_EQ(read.m_nFlags, PAL_INSERT_MODE | PAL_HIDDEN_SYMBOLS);
  EXPECT_EQ(read.m_checked[0], 1);
  EXPECT_EQ(read.m_checked[1], 0);
  EXPECT_EQ(read.m_checked[173], 1);
  EXPECT_EQ(read.m_customs[4], 104);
  EXPECT_TRUE(read.m_barPos[0].visible);
  EXPECT_EQ(read.m_barPos[0].left, -20);
  EXPECT_EQ(read.m_barPos[6].left, 4000);
  EXPECT_FALSE(read.m_barPos[1].visible);
  EXPECT_EQ(read.m_subPos[17].top, 2);
  EXPECT_EQ(loader.GetValue(2), 0xABCDu);
  EXPECT_FALSE(loader.HasReadPastEnd());
}

TEST(PaletteState, AStateThatIsNotValidIsOneZeroByte) {
  CQVFSaver saver{CString("")};
  CPalSavedState().Save(saver);
  EXPECT_EQ(Bytes(saver), std::vector<unsigned char>{0});
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  CPalSavedState read = Sample();
  read.Load(loader);
  EXPECT_FALSE(read.m_bValid);
  EXPECT_EQ(loader.GetPosition(), 1u);
}

TEST(PaletteState, UnexpectedCountsAreReadOverAndMarkTheStateNotValid) {
  CQVFSaver saver{CString("")};
  saver.AddValue(1, 1);
  saver.AddValue(0x10, 4);
  saver.AddValue(3, 4);  // three commands instead of 174
  for (int i = 0; i < 3; ++i) saver.AddValue(1, 1);
  saver.AddValue(1, 4);  // one custom value instead of five
  saver.AddValue(7, 2);
  saver.AddValue(2, 4);  // two palettes instead of seven, the first visible
  saver.AddValue(1, 1);
  saver.AddValue(5, 4);
  saver.AddValue(6, 4);
  saver.AddValue(0, 1);
  saver.AddValue(0, 4);  // no fly-outs
  saver.AddValue(0x5A, 1);
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  CPalSavedState read;
  read.Load(loader);
  EXPECT_FALSE(read.m_bValid);
  EXPECT_EQ(loader.GetValue(1), 0x5Au);
  EXPECT_FALSE(loader.HasReadPastEnd());
}

TEST(PaletteState, ADamagedCountStopsAtTheEndOfTheStream) {
  CQVFSaver saver{CString("")};
  saver.AddValue(1, 1);
  saver.AddValue(0, 4);
  saver.AddValue(174, 4);
  for (int i = 0; i < 174; ++i) saver.AddValue(0, 1);
  saver.AddValue(5, 4);
  for (int i = 0; i < 5; ++i) saver.AddValue(0, 2);
  saver.AddValue(0xFFFFFFF0u, 4);  // palettes: far more than the stream holds
  saver.AddValue(1, 1);
  CQVFLoader loader(&saver, nullptr);
  loader.SetPosition(0);
  CPalSavedState read;
  read.Load(loader);
  EXPECT_FALSE(read.m_bValid);
  EXPECT_TRUE(loader.HasReadPastEnd());
}

TEST(PaletteFlags, FlagsClearsThenSets) {
  CEMFPalettes palettes;
  EXPECT_EQ(palettes.GetFlags(), PAL_INSERT_MODE);
  palettes.Flags(0, PAL_HIDDEN_SYMBOLS | PAL_AUTO_BEAMS);
  palettes.Flags(PAL_TOOL_MODES, PAL_NUDGE_MODE);
  EXPECT_EQ(palettes.GetFlags(), PAL_HIDDEN_SYMBOLS | PAL_AUTO_BEAMS | PAL_NUDGE_MODE);
}
