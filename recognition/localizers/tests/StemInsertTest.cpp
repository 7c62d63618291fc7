// A recognised stem leaving the page model: written into the page score as a
// stem chunk (duration from beams or flags, beam hooks, articulation,
// fermata, notes and stem height), and erased from the page image with its
// heads, where the staff line next to a head is kept and the ledger lines
// outside the stave can be copied back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/CLocRemover.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CScore.h"

namespace {

// One stave of five lines 20 apart from y 400, x 200 to 2200, in a page
// score of its own.
struct StemInsertion : ::testing::Test {
  StemInsertion() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400});
    BeginPageScore(*creator, pd);
    creator->SetStaveWithNumber(0, 0);
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    page.SetStaveParams(0, &pd.stave[0], &routines.m_page, 30, 32, 0);
  }
  CLocStaveParams& Params() { return page.GetLocStave(0)->GetParams(); }
  // A stem at x 1000 with heads at the staff positions (highest first).
  CLocStem MakeStem(CLocStem::TVertDirection dir, std::vector<int> steps, CRect stick) {
    CLocStem stem(&page, true);
    stem.m_eDir = dir;
    stem.m_rcStem = stick;
    for (int step : steps) {
      const int y = 480 - (step - 128) * 10;
      stem.AddNote(CRect(dir == CLocStem::kUp ? 980 : 1002, y - 8, dir == CLocStem::kUp ? 1002 : 1024, y + 8),
                   step);
    }
    return stem;
  }
  CStemChunk* Insert(CLocStem& stem, CLocStem::TVertDirection beamEnd) {
    stem.InsertToEMF(*creator, 0, Params(), 0, -1, CLocStem::kUp, beamEnd, nullptr);
    return stem.m_bInserted ? creator->CurrentStem() : nullptr;
  }

  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
};

// The duration comes from the beams at the end asked for (the larger side
// count), else from the flags; the hooks point to the side with fewer beams.
TEST_F(StemInsertion, DurationAndBeamHooksFromTheBeamEnd) {
  struct Case {
    const char* name;
    int solid, whole, flags;
    int left, right;  // beams at the up end
    CLocStem::TVertDirection end;
    int duration;
    int hooks;  // stem parameter 5; -1 left unset
  } cases[] = {
      {"two beams right, one flag", 1, 0, 1, 0, 2, CLocStem::kUp, 6, 1},
      {"more beams left", 1, 0, 0, 3, 1, CLocStem::kUp, 7, 0},
      {"equal beams", 1, 0, 0, 1, 1, CLocStem::kUp, 5, -1},
      {"beams at the other end only", 1, 0, 2, 0, 2, CLocStem::kDown, 6, -1},
      {"flags only", 1, 0, 3, 0, 0, CLocStem::kUp, 7, -1},
      {"open head", 0, 0, 1, 0, 2, CLocStem::kUp, 3, 1},
      {"whole note", 0, 1, 0, 0, 0, CLocStem::kUp, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLocStem stem = MakeStem(CLocStem::kUp, {130}, CRect(1000, 380, 1002, 460));
    stem.m_bSolid = c.solid;
    stem.m_bWhole = c.whole != 0;
    stem.m_nFlags = c.flags;
    stem.m_aBeamInfo[CLocStem::kUp].m_nLeft = c.left;
    stem.m_aBeamInfo[CLocStem::kUp].m_nRight = c.right;
    CStemChunk* chunk = Insert(stem, c.end);
    ASSERT_NE(nullptr, chunk);
    EXPECT_EQ(c.duration, chunk->GetDuration());
    const int unset = CStemChunk(1, QVF_QUARTER, 0).GetParam(5);
    EXPECT_EQ(c.hooks < 0 ? unset : c.hooks, chunk->GetParam(5));
  }
}

// The articulation bits become bytes: -1 above, +1 below (below wins), the
// bowing pair and the fermata pair with the later bit winning.
TEST_F(StemInsertion, ArticulationAndFermataBytes) {
  struct Case {
    const char* name;
    int bits;
    int byte;
    int value;
    int fermata;  // 0 none
  } cases[] = {
      {"staccato both sides", 0x400 | 0x800, CStemArticulation::kStaccato, 1, 0},
      {"staccato above", 0x400, CStemArticulation::kStaccato, -1, 0},
      {"accent below", 0x20, CStemArticulation::kAccent, 1, 0},
      {"inverted accent above", 0x40, CStemArticulation::kStrongAccent, -1, 0},
      {"portato below", 0x200, CStemArticulation::kTenuto, 1, 0},
      {"mordent above", 0x1000, CStemArticulation::kMordent, -1, 0},
      {"inverted mordent below", 0x8000, CStemArticulation::kInvertedMordent, 1, 0},
      {"bowing 0x1", 0x1, CStemArticulation::kBowing, -2, 0},
      {"bowing both", 0x1 | 0x2, CStemArticulation::kBowing, -1, 0},
      {"fermata above", 0x4, CStemArticulation::kTurn, 0, -1},
      {"fermata both", 0x4 | 0x8, CStemArticulation::kTurn, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLocStem stem = MakeStem(CLocStem::kUp, {130}, CRect(1000, 380, 1002, 460));
    stem.m_nArticulation = c.bits;
    CStemChunk* chunk = Insert(stem, CLocStem::kUp);
    ASSERT_NE(nullptr, chunk);
    EXPECT_EQ(c.value, chunk->GetArticulation().Get(c.byte));
    for (int b = 0; b < CStemArticulation::kTremolo; ++b) {
      if (b == c.byte) continue;
      EXPECT_EQ(0, chunk->GetArticulation().Get(b)) << "byte " << b;
    }
    EXPECT_EQ(c.fermata & 0xFF, chunk->GetFermata());
  }
}

// The height runs from the head nearest the free end (its centre) to the
// free end of the stick; every head becomes a note, highest first.
TEST_F(StemInsertion, StemHeightFromTheNearestHeadToTheFreeEnd) {
  const CRecogStaff* staff = creator->GetCurrentStaff(0);
  ASSERT_NE(nullptr, staff);
  struct Case {
    CLocStem::TVertDirection dir;
    CRect stick;
    int from, to;  // rows of the expected extent
  } cases[] = {
      {CLocStem::kDown, CRect(1002, 415, 1004, 530), 460, 530},
      {CLocStem::kUp, CRect(1000, 350, 1002, 465), 350, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    CLocStem stem = MakeStem(c.dir, {134, 130}, c.stick);
    CStemChunk* chunk = Insert(stem, c.dir);
    ASSERT_NE(nullptr, chunk);
    EXPECT_TRUE(stem.m_bInserted);
    EXPECT_EQ(2, chunk->GetNumNotes());
    const int h = std::abs(staff->GetPitchExForY(c.from) - staff->GetPitchExForY(c.to));
    EXPECT_EQ(c.dir == CLocStem::kUp ? h : -h, chunk->GetHeightField());
  }
}

// Through a context without a stave the stem gets no chunk, no note and
// stays uninserted.
TEST_F(StemInsertion, NoMeasureNoChunk) {
  CLocStem stem = MakeStem(CLocStem::kUp, {130}, CRect(1000, 380, 1002, 460));
  stem.InsertToEMF(*creator, 2, Params(), 0, -1, CLocStem::kUp, CLocStem::kUp, nullptr);
  EXPECT_FALSE(stem.m_bInserted);
  EXPECT_EQ(nullptr, creator->CurrentStem());
}

// Groups go into the score before the other stems: a group of two gives a
// score beam holding both stems as eighths; a group left with one beamed
// stem gives none, its stem loses the beam and goes in on its own.
TEST_F(StemInsertion, GroupsGoInWithTheirStems) {
  CLocStave* stave = page.GetLocStave(0);
  for (int x : {1000, 1100, 1300, 1500}) stave->InsertStem(CRect(x, 380, x + 2, 460));
  // Stem numbers right to left: 0 at 1500 ... 3 at 1000.
  for (int n = 0; n < 4; ++n) {
    CLocStem& stem = stave->GetLocStem(n);
    stem.m_eDir = CLocStem::kUp;
    stem.AddNote(CRect(stem.m_rcStem.left - 22, 452, stem.m_rcStem.left + 2, 468), 130);
    CLocStem::TBeamInfo& bi = stem.m_aBeamInfo[CLocStem::kUp];
    bi.m_nLeft = n == 2 || n == 0 ? 1 : 0;
    bi.m_nRight = n == 3 || n == 1 ? 1 : 0;
  }
  stave->GetLocStem(1).m_aBeamInfo[CLocStem::kUp] = CLocStem::TBeamInfo();  // lost its beam
  CLocStem first(&page, true);
  first.m_rcStem = CRect(1000, 380, 1002, 460);
  CLocBeam& fb = first.m_aFirstBeam[CLocStem::kUp];
  fb.m_pPage = &page;
  fb.m_bRecognized = 1;
  fb.m_ptLeft = CPoint(1000, 380);
  fb.m_ptRight = CPoint(1102, 380);
  fb.m_nThickness = 6;
  page.m_mgrBeam.AddBeam(first, Params(), 0, 3);
  page.m_mgrBeam.GetBeam(0).AddStem(0, 2, CLocStem::kUp);
  first.m_rcStem = CRect(1300, 380, 1302, 460);
  fb.m_ptLeft = CPoint(1300, 380);
  fb.m_ptRight = CPoint(1502, 380);
  page.m_mgrBeam.AddBeam(first, Params(), 0, 1);
  page.m_mgrBeam.GetBeam(1).AddStem(0, 0, CLocStem::kUp);

  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(1, page.m_mgrBeam.GetSize());
  const CBeamChunkData* beam = page.m_mgrBeam.GetBeam(0).m_pScoreBeam;
  ASSERT_NE(nullptr, beam);
  ASSERT_EQ(2, beam->GetNumStems());
  for (const CDurationChunk* d : beam->GetStems()) EXPECT_EQ(QVF_EIGHTH, d->GetDuration());
  for (int n = 0; n < 4; ++n) EXPECT_TRUE(stave->GetLocStem(n).m_bInserted) << n;
  EXPECT_FALSE(stave->GetLocStem(0).IsAnyBeamRecognized());
  EXPECT_EQ(QVF_QUARTER, creator->CurrentStem()->GetDuration());  // the stems left alone, inserted last
  EXPECT_EQ(nullptr, creator->CurrentStem()->GetBeam());
}

// A 1-bit page (1 bits paper, rows bottom-up) with a stave of five lines 12
// apart from row 60, a ledger line at row 120 under it, an up stem whose
// head sits on the ledger line, and a head just above the top line.
struct StemErasing : ::testing::Test {
  static constexpr int W = 200, H = 200;
  StemErasing()
      : rowBytes(((W + 31) >> 5) * 4), block(48 + size_t(rowBytes) * H), cuts(descrPtr),
        page(&routines.m_rle, &cuts, &routines), remover(&routines.m_rle) {
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    hdr->biSize = 40;
    hdr->biWidth = W;
    hdr->biHeight = H;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
    std::memset(block.data() + 48, 0xFF, size_t(rowBytes) * H);
    img.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
    img.bits = block.data() + 48;
    img.rowSize = rowBytes;
    img.topLine = block.data() + 48 + size_t(H - 1) * rowBytes;
    info.pageImage = &img;

    descr.staveCount = 1;
    StaveDescr& s = descr.stave[0];
    s.w[StaveDescr::kSpacing] = 12;
    s.w[StaveDescr::kLeftX] = 0;
    s.w[StaveDescr::kRightX] = W - 1;
    s.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      s.cut[c].x = c == 0 ? 0 : W - 1;
      s.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) s.cut[c].y[k] = 60 + 12 * k;
    }
    for (int k = 0; k < 5; ++k) Fill(0, 60 + 12 * k, W, 61 + 12 * k);
    Fill(80, 120, 115, 121);  // ledger line
    Fill(90, 115, 102, 126);  // head on it
    Fill(100, 40, 102, 120);  // stick
    Fill(70, 110, 76, 128);   // accidental
    Fill(30, 50, 42, 59);     // head 1 pixel above the top line
    routines.m_page.width = W;
    routines.m_page.height = H;
    page.SetStaveParams(0, &descr.stave[0], &routines.m_page, 12, 12, 0);

    stem = CLocStem(&page, true);
    stem.m_rcStem = CRect(100, 40, 102, 120);
    CLocNote& low = stem.AddNote(CRect(90, 115, 102, 126), 124);
    low.m_accidentalCode = 8;
    low.m_accidental = CRect(70, 110, 76, 128);
    stem.AddNote(CRect(30, 50, 42, 59), 138);
  }
  BYTE* Row(int y) { return img.topLine - ptrdiff_t(y) * rowBytes; }
  bool Ink(int x, int y) { return !(Row(y)[x >> 3] & (0x80 >> (x & 7))); }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Row(y)[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
  }
  const CLocStaveParams& Params() { return page.GetLocStave(0)->GetParams(); }

  int rowBytes;
  std::vector<BYTE> block;
  IMGSTRUCT img{};
  RECOGNIZED_PAGE_INFO info;
  PageDescr descr{};
  PageDescr* descrPtr = &descr;
  CRecogRoutines routines;
  CStaffCuts cuts;
  CLocPage page;
  CLocRemover remover;
  CLocStem stem;
};

TEST_F(StemErasing, BoxesStopAtALineTheyBarelyCross) {
  struct Case {
    CRect head;
    int top, bottom;
  } cases[] = {
      {CRect(30, 50, 42, 59), 48, 60},    // ends 1 pixel past the top line: stops on it
      {CRect(30, 50, 42, 60), 48, 60},    // ends 2 pixels past the top line (d 12): stops on it
      {CRect(30, 49, 42, 57), 47, 59},    // short of the line: as lengthened
      {CRect(30, 100, 42, 109), 98, 111},  // ends 3 pixels (d / 4) past the bottom line: kept
      {CRect(30, 109, 42, 117), 108, 119},  // starts 1 pixel above the bottom line: moves down onto it
  };
  for (const Case& c : cases) {
    const CRect box = ExpandNotehead(c.head, Params());
    EXPECT_EQ(c.top, box.top) << c.head.top;
    EXPECT_EQ(c.bottom, box.bottom) << c.head.top;
  }
  EXPECT_EQ(CRect(98, 37, 104, 123), ExpandVerticalStick(CRect(100, 40, 102, 120), Params()));
  EXPECT_EQ(CRect(90, 37, 95, 123), ExpandVerticalStick(CRect(92, 40, 93, 120), Params()));
}

TEST_F(StemErasing, StemHeadsAndAccidentalsGoLedgerLinesComeBack) {
  remover.Init(&info, &descr, 3);
  BITMAPINFO* stored = remover.CloneBitmap();
  ASSERT_NE(nullptr, stored);
  remover.RemoveStaves(true);

  // Only accidentals found again go in the accidentals-only pass.
  stem.RemoveFromImage(remover, 1, Params());
  EXPECT_TRUE(Ink(72, 112));
  stem.GetLocNote(0).m_accidentalFlag = 1;
  stem.RemoveFromImage(remover, 1, Params());
  EXPECT_FALSE(Ink(72, 112));
  EXPECT_TRUE(Ink(101, 50));

  stem.RemoveFromImage(remover, 0, Params());
  EXPECT_FALSE(Ink(101, 50));   // stick
  EXPECT_FALSE(Ink(95, 118));   // head
  EXPECT_FALSE(Ink(95, 120));   // ledger line under the head
  EXPECT_FALSE(Ink(101, 72));   // staff line under the stick
  EXPECT_FALSE(Ink(35, 55));    // upper head
  EXPECT_TRUE(Ink(35, 60));     // the top line under the upper head is kept
  EXPECT_TRUE(Ink(82, 120));    // ledger line outside every box

  stem.RedrawLedgerLines(remover, stored, Params());
  EXPECT_TRUE(Ink(95, 120));   // ledger line below the stave is back
  EXPECT_TRUE(Ink(101, 50));   // and so is what lies above the stave
  EXPECT_FALSE(Ink(101, 72));  // inside the stave nothing comes back
  EXPECT_FALSE(Ink(101, 100));
  delete[] reinterpret_cast<BYTE*>(stored);
}

// The page's clean-up erases its stems through its own remover, keeps the
// untouched bitmap and redraws the staff lines.
TEST_F(StemErasing, PageErasesItsStemsAndKeepsTheUntouchedBitmap) {
  page.GetLocStave(0)->InsertStem(0, stem);
  page.RemoveFromImage(&info, &descr);
  EXPECT_FALSE(Ink(101, 50));
  EXPECT_FALSE(Ink(95, 118));
  EXPECT_TRUE(Ink(101, 72));  // the line redrawn through the stick
  EXPECT_TRUE(Ink(36, 60));
  const BITMAPINFO* stored = page.GetStoredBitmap();
  ASSERT_NE(nullptr, stored);
  const BYTE* storedTop = reinterpret_cast<const BYTE*>(stored) + 48 + size_t(H - 1) * rowBytes;
  EXPECT_FALSE(storedTop[-50 * rowBytes + 101 / 8] & (0x80 >> (101 & 7)));  // the stick is in the copy
}

// The barlines go with the page's clean-up: each stick of a gathered barline
// and each record's rectangle are erased and the staff lines drawn back
// through them; a stick that joined no barline stays.
TEST_F(StemErasing, BarlinesAndTheirRecordsGoAStrayStickStays) {
  Fill(150, 60, 153, 109);  // a barline through the stave
  Fill(20, 10, 23, 40);     // a stick above the stave, beside no barline
  Fill(170, 66, 173, 100);  // a record's barline
  CLocMgrBarline& m = page.m_mgrBarline;
  m.AddStick(varnok::Rect(150, 60, 3, 49));
  m.AddStick(varnok::Rect(20, 10, 3, 30));
  CRect record(170, 66, 173, 100);
  m.Add(0, record, false, 1);
  m.GatherSticks();
  ASSERT_EQ(1u, m.GetBarlines().size());
  page.RemoveFromImage(&info, &descr);
  for (int y : {61, 80, 107}) EXPECT_FALSE(Ink(151, y)) << y;
  EXPECT_FALSE(Ink(152, 90));
  EXPECT_TRUE(Ink(151, 72));   // the line drawn back through the barline
  EXPECT_FALSE(Ink(171, 90));  // the record's rectangle
  EXPECT_TRUE(Ink(171, 84));
  EXPECT_TRUE(Ink(21, 20));    // the stray stick
}

}  // namespace
