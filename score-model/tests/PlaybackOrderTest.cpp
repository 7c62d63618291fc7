// The playback order of a part: repeats, voltas and the jump marks unrolled
// into the sequence of bars as heard, and the order's look-ups.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CMeasurePlayData.h"
#include "score-model/structure/CPlaybackOrder.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of a given number of bars whose barlines the cases mark.
class Piece {
 public:
  // The loop starts at 1 because the bench's grid already holds one bar; each new bar goes in at
  // the end, so the piece has exactly the given number of bars.
  explicit Piece(int bars) {
    for (int i = 1; i < bars; ++i) bench.Grid()->InsertNewSystem(static_cast<unsigned long>(i), 1000, 1);
  }
  CSystem* Bar(int i) const { return bench.Grid()->GetSystemRef(static_cast<unsigned long>(i)); }
  // The barline before bar i (i may be the bar count: the last barline).
  CBarlineChunk* Before(int i) const {
    // A bar count of 4 allows i from 0 to 4; only 4 takes the closing barline of bar 3.
    return i < bench.Grid()->GetNumOfSystems() ? Bar(i)->GetBarline(true) : Bar(i - 1)->GetBarline(false);
  }
  // In the cases below, style 4 opens a repeated section, 5 closes one and 6 does both at a single
  // barline.
  Piece& Style(int i, int style) {
    Before(i)->SetPropertyDirect(BARLINE_STYLE, style);
    return *this;
  }
  // The count is the total number of times the section sounds, not the extra ones: 3 gives three
  // passes. The cases set it on the section's opening barline.
  Piece& Count(int i, int count) {
    Before(i)->SetPropertyDirect(BARLINE_REPEAT_COUNT, count);
    return *this;
  }
  // Voltas with the numbers of mask start at the barline before bar i; with
  // ends, a volta ends there too.
  Piece& Volta(int i, unsigned int mask, bool ends = false) {
    // Bit n of the mask stands for pass n counted from 0, so the third ending has mask 4. Both
    // values are written on each call, so a second call for the same barline replaces the first.
    Before(i)->SetAltRepeatNumDirect(mask);
    Before(i)->SetAltRepeatEndDirect(ends);
    return *this;
  }
  // Calls add up: the coda cases put two marks at one barline, a jump and the coda it leads to.
  Piece& Jump(int i, RepeatType kind) {
    (new CJumpChunk(bench.m_Document.m_Generator.GetNewID(), kind))->InsertSelfToBarline(Before(i));
    return *this;
  }
  // The order is worked out afresh from the marks as they stand, so a case has to place its marks
  // before asking for it.
  CPlaybackOrder Order() {
    CPlaybackOrder order;
    bench.Part()->SetupPlaybackOrder(order);
    return order;
  }
  // The bar indices of the order, separated by blanks.
  std::string Sequence() {
    CPlaybackOrder order = Order();
    std::string text;
    for (int e = 0; e < order.GetSize(); ++e) {
      if (e > 0) text += " ";
      text += std::to_string(order.GetAt(e).m_nSystemIndex);
      // The index and the bar pointer of an entry must name the same bar; a mismatch is reported
      // but the text is still completed.
      EXPECT_EQ(Bar(order.GetAt(e).m_nSystemIndex), order.GetAt(e).m_pSystem);
    }
    return text;
  }

  EditBench bench;
};

// These numbers go straight into CJumpChunk, so they must stay equal to the kinds the model
// unrolls.
const RepeatType kDCalCoda = 1, kDSalCoda = 2, kDCalFine = 3, kDCalSegno = 4, kFine = 5, kSegno = 6,
                 kDSalFine = 7, kCoda = 8, kToCoda = 9, kDC = 11, kDS = 12;

TEST(PlaybackOrder, UnrollsRepeatsVoltasAndJumps) {
  // In the D.S. al Coda case bars 0 to 7 play, the jump goes back to the segno at 2, and on that
  // replay the coda mark before 5 leads on to the one before 8: 2 3 4, then 8 9. A replay that
  // starts at a section's first bar plays the section once, while one that starts before the
  // section repeats it again, as the last case shows.
  struct Case {
    const char* what;
    int bars;
    std::function<void(Piece&)> mark;
    const char* expected;
  } cases[] = {
      {"no repeats or jumps", 4, [](Piece&) {}, "0 1 2 3"},
      {"a repeated section", 4, [](Piece& p) { p.Style(0, 4).Style(4, 5); }, "0 1 2 3 0 1 2 3"},
      {"a section played three times", 4, [](Piece& p) { p.Style(0, 4).Count(0, 3).Style(4, 5); },
       "0 1 2 3 0 1 2 3 0 1 2 3"},
      {"a repeat end without a start repeats from the first bar", 4, [](Piece& p) { p.Style(4, 5); },
       "0 1 2 3 0 1 2 3"},
      {"a repeat in the middle", 5, [](Piece& p) { p.Style(1, 4).Style(3, 5); }, "0 1 2 1 2 3 4"},
      {"end-and-start repeat joins two sections", 4, [](Piece& p) { p.Style(0, 4).Style(2, 6).Style(4, 5); },
       "0 1 0 1 2 3 2 3"},
      {"first and second endings", 5, [](Piece& p) { p.Volta(3, 1).Style(4, 5).Volta(4, 2, true); },
       "0 1 2 3 0 1 2 4"},
      {"three endings", 5,
       [](Piece& p) { p.Style(0, 4).Volta(2, 1).Style(3, 5).Volta(3, 2, true).Style(4, 5).Volta(4, 4, true); },
       "0 1 2 0 1 3 0 1 4"},
      {"D.C. al Fine", 6, [](Piece& p) { p.Jump(3, kFine).Jump(6, kDCalFine); }, "0 1 2 3 4 5 0 1 2"},
      {"D.S. al Fine", 6, [](Piece& p) { p.Jump(1, kSegno).Jump(3, kFine).Jump(5, kDSalFine); },
       "0 1 2 3 4 1 2"},
      {"D.S. al Coda continues at the coda", 10,
       [](Piece& p) { p.Jump(2, kSegno).Jump(5, kCoda).Jump(8, kDSalCoda).Jump(8, kCoda); },
       "0 1 2 3 4 5 6 7 2 3 4 8 9"},
      {"To Coda waits for the D.C. al Coda", 6,
       [](Piece& p) { p.Jump(2, kToCoda).Jump(2, kCoda).Jump(4, kDCalCoda).Jump(4, kCoda); }, "0 1 2 3 0 1 4 5"},
      {"D.C. al Segno", 5, [](Piece& p) { p.Jump(2, kSegno).Jump(4, kDCalSegno); }, "0 1 2 3 0 1 4"},
      {"plain D.C. ends where it stands", 8, [](Piece& p) { p.Jump(6, kDC); }, "0 1 2 3 4 5 0 1 2 3 4 5"},
      {"plain D.S. plays on to the end", 5, [](Piece& p) { p.Jump(1, kSegno).Jump(4, kDS); },
       "0 1 2 3 1 2 3 4"},
      {"D.C. al Fine after a repeat replays the section once", 5,
       [](Piece& p) { p.Style(0, 4).Style(2, 5).Jump(2, kFine).Jump(4, kDCalFine); }, "0 1 0 1 2 3 0 1"},
      {"a To Coda inside a section that jumps to the section's first bar", 5,
       [](Piece& p) { p.Style(1, 4).Jump(1, kCoda).Jump(3, kToCoda).Style(4, 5); }, "0 1 2 1 2 3 1 2 3 4"},
      {"a jump whose target lies before its section", 6,
       [](Piece& p) { p.Jump(1, kSegno).Style(2, 4).Style(4, 5).Jump(4, kDS); }, "0 1 2 3 2 3 1 2 3 2 3 4 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a piece of its own, so marks cannot carry over into the next one.
    Piece piece(c.bars);
    c.mark(piece);
    EXPECT_EQ(c.expected, piece.Sequence());
  }
}

TEST(PlaybackOrder, EachEntryCountsTheBarsEarlierPasses) {
  Piece piece(2);
  piece.Style(0, 4).Count(0, 3).Style(2, 5);
  CPlaybackOrder order = piece.Order();
  // The loop below reads six entries, so a shorter order has to stop the test here.
  ASSERT_EQ(6, order.GetSize());
  // Two bars played three times give 0 1 0 1 0 1, with passes 0 0 1 1 2 2, which is e / 2 in whole
  // numbers.
  for (int e = 0; e < 6; ++e) EXPECT_EQ(e / 2, order.GetAt(e).m_nPass) << "entry " << e;
}

TEST(PlaybackOrder, LookUpsByBar) {
  Piece piece(6);
  CPlaybackOrder order;
  // Filled by hand, without marks, so that bar 2 stands at entries 0 and 2; a look-up must answer
  // the first of them.
  for (int i : {2, 3, 2}) order.Add(PlaybackOrderData{i, piece.Bar(i), 0});
  EXPECT_EQ(0, order.FindSystem(piece.Bar(2)));
  EXPECT_EQ(-1, order.FindSystem(piece.Bar(0)));
  // The first flag allows a later bar as the answer, the second an earlier one. A bar that is in
  // the order is found itself.
  EXPECT_EQ(1, order.FindNearestSystem(piece.Bar(3), true, true));
  EXPECT_EQ(1, order.FindNearestSystem(piece.Bar(5), true, true)) << "the nearest earlier bar";
  EXPECT_EQ(0, order.FindNearestSystem(piece.Bar(0), true, true)) << "the nearest later bar";
  EXPECT_EQ(-1, order.FindNearestSystem(piece.Bar(0), false, true)) << "no earlier bar";
  EXPECT_EQ(-1, order.FindNearestSystem(piece.Bar(5), true, false)) << "no later bar";
  CPlaybackOrder empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(-1, empty.FindNearestSystem(piece.Bar(1), true, true));
}

TEST(MeasurePlayData, CommitDuplicateMakesRoomForNestedRepeats) {
  CMeasurePlayData plain;
  plain.CommitDuplicate(0, 3);
  EXPECT_EQ(0x7u, plain.m_nPassMask) << "the low three bits kept, the others cleared";

  CMeasurePlayData outside;
  // The outer section has two passes and the first argument, 0x1, says that pass 0 holds the
  // nested repeat. Pass 0 therefore widens to three bits, all clear as the nested mask is empty,
  // and pass 1 moves from bit 1 to bit 3: 0x8.
  outside.m_nPassMask = 0x2;
  outside.m_nNestedCount = 3;
  outside.CommitDuplicate(0x1, 2);
  EXPECT_EQ(0x8u, outside.m_nPassMask) << "pass 1's bit above pass 0's empty block of three";

  CMeasurePlayData inside;
  // Pass 0 widens to two bits, both set through the nested mask, and pass 1 stays clear at bit 2:
  // 0x3.
  inside.m_nPassMask = 0x1;
  inside.m_nNestedMask = 0x1;
  inside.m_nNestedCount = 2;
  inside.CommitDuplicate(0x1, 2);
  EXPECT_EQ(0x3u, inside.m_nPassMask) << "a bar inside the nested repeat sounds in both repetitions";
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
