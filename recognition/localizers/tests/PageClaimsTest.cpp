// More double claims settled across the page: a key signature against the
// accidentals of notes, an inverted accent that is really a dynamic or a
// pedal mark, digits read both as fingerings and as a beam group's tuplet
// number, an 8 on an octave line taken for a tuplet, and the grace note
// found in front of a stem.
#include <gtest/gtest.h>

#include <memory>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/CTuplet.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/ocr/CSymbolClassifiers.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

// Two staves, top lines at 400 and 600, lines 20 apart, x 200 to 2200.
struct ClaimsPage : ::testing::Test {
  ClaimsPage() : descr(&pd), cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    DescribeFiveLineStaves(pd, {400, 600});
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    Reset();
  }
  void Reset() {
    page.Clear();
    page.InitStaves();
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
  }
  // A stem with its area; appended after the stave's stems (right to left).
  CLocStem& AddStem(int stave, const CRect& area) {
    CLocStem s(&page, true);
    s.m_rcStem = s.m_rcFull = area;
    CLocStave& st = *page.GetLocStave(stave);
    st.InsertStem(st.GetStemCount(), s);
    return st.GetLocStem(st.GetStemCount() - 1);
  }
  static void GiveAccidental(CLocNote& n, const CRect& r) {
    n.m_accidental = r;
    n.m_accidentalCode = 1;
  }
  // A complete beam-group tuplet on stave 0 whose number lies at r.
  void BeamTuplet(const CRect& number, int value, CTuplet::RecognitionSource source) {
    CTuplet t(&routines.m_rle, &page);
    t.SetLeftRect(CRect(number.left - 40, number.top - 5, number.left - 30, number.bottom));
    t.SetRightRect(CRect(number.right + 30, number.top - 5, number.right + 40, number.bottom));
    t.SetNumber(value);
    t.SetNumberRect(number);
    t.SetSource(source);
    page.GetArches().AddTuplet(t);
  }

  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr;
  CStaffCuts cuts;
  CLocPage page;
};

}  // namespace

TEST_F(ClaimsPage, KeySignatureAgainstNoteAccidentals) {
  struct Case {
    const char* what;
    int accLeft, accRight;  // the note's accidental; its head spans 1030..1060
    bool strongKey;         // three accidentals found by the library searches
    int notes;              // notes on the stem
    bool keyKept, accidentalKept;
  };
  const Case cases[] = {
      {"an accidental close to its head: the key signature goes", 1005, 1020, false, 1, false, true},
      {"an accidental a head width away: it is the key's", 985, 1000, false, 1, true, false},
      {"a strong key outweighs a lone note's accidental", 1005, 1020, true, 1, true, false},
      {"a strong key against a chord's accidental goes", 1005, 1020, true, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    CLocStem& stem = AddStem(0, CRect(c.accLeft, 380, 1062, 470));
    stem.AddNote(CRect(1030, 430, 1060, 450), 132);
    GiveAccidental(stem.GetLocNote(0), CRect(c.accLeft, 420, c.accRight, 460));
    if (c.notes == 2) stem.AddNote(CRect(1030, 400, 1060, 420), 135);
    // The key signature's last accidental lies on the note's accidental.
    const int keyRight = c.accRight + 2;
    if (c.strongKey) {
      const varnok::Rect r[3] = {varnok::Rect(keyRight - 50, 400, 12, 40), varnok::Rect(keyRight - 32, 410, 12, 40),
                                 varnok::Rect(keyRight - 14, 420, 14, 40)};
      page.m_mgrKeySign.AddConditionally(0, 0, 3, r);
    } else {
      const QZRECT r[1] = {{int16_t(keyRight - 14), 420, int16_t(keyRight), 460}};
      page.m_mgrKeySign.Add(0, 0, 1, r);
    }
    ASSERT_EQ(page.m_mgrKeySign.GetSize(), 1);
    page.CorrectCollisionsKeySignAccidental();
    EXPECT_EQ(page.m_mgrKeySign.GetSize() == 1, c.keyKept);
    EXPECT_EQ(page.GetLocStem(0, 0).GetLocNote(0).HasAccidental(), c.accidentalKept);
  }
}

TEST_F(ClaimsPage, KeySignatureScanStopsAtStemsLeftOfIt) {
  // The key signature lies right of the stem's area: the stem is not asked,
  // and both survive; a key on the other stave leaves this stave's stems alone.
  CLocStem& stem = AddStem(0, CRect(1005, 380, 1062, 470));
  stem.AddNote(CRect(1030, 430, 1060, 450), 132);
  GiveAccidental(stem.GetLocNote(0), CRect(1005, 420, 1020, 460));
  const QZRECT right[1] = {{1050, 420, 1070, 460}};
  page.m_mgrKeySign.Add(0, 0, 1, right);
  const QZRECT other[1] = {{1006, 620, 1022, 660}};
  page.m_mgrKeySign.Add(1, 0, 1, other);
  page.CorrectCollisionsKeySignAccidental();
  EXPECT_EQ(page.m_mgrKeySign.GetSize(), 2);
  EXPECT_TRUE(page.GetLocStem(0, 0).GetLocNote(0).HasAccidental());
}

TEST_F(ClaimsPage, InvertedAccentUnderAStemOnADynamicOrPedalMark) {
  struct Case {
    const char* what;
    int mark;  // 0 none, 1 pp, 2 pedal press, 3 release, 4 fp
    bool kept;
  };
  const Case cases[] = {
      {"no mark", 0, true}, {"a pp", 1, false}, {"a pedal press", 2, false}, {"a release", 3, false},
      {"an fp is never asked", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    const CRect accent(990, 500, 1010, 510);
    CLocStem& stem = AddStem(0, CRect(990, 400, 1010, 480));
    stem.m_nArticulation = 128;
    stem.m_arcArticulation[7] = accent;
    const CRect at(1000, 505, 1040, 530);  // meets the accent's corner
    if (c.mark == 1) page.m_dynPP.Add(0, at);
    if (c.mark == 2) page.m_pedalPed.Add(0, at);
    if (c.mark == 3) page.m_pedalStar.Add(0, at);
    if (c.mark == 4) page.m_dynFP.Add(0, at);
    page.CorrectArticulation();
    EXPECT_EQ((page.GetLocStem(0, 0).m_nArticulation & 128) != 0, c.kept);
  }
}

TEST_F(ClaimsPage, FingeringsUnderOneBeamGroupAreNoTupletNumber) {
  struct Case {
    const char* what;
    int fingerings;  // digits under the group's stems (the first on the number)
    CTuplet::RecognitionSource source;
    bool tupletKept, firstDigitKept;
  };
  const Case cases[] = {
      {"two digits under one group: fingerings", 2, CTuplet::kBeam, false, true},
      {"one digit read as the group's number: no fingering", 1, CTuplet::kBeam, true, false},
      {"a bracket tuplet is never taken for fingerings", 2, CTuplet::kBracket, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    page.m_mgrFingering.Clear();
    page.GetArches().Clear();
    page.m_mgrBeam.Clear();
    // Three beamed stems with a head each at x 1100, 1000 and 900.
    for (int x : {1100, 1000, 900}) {
      CLocStem& s = AddStem(0, CRect(x, 380, x + 30, 470));
      s.AddNote(CRect(x, 450, x + 30, 470), 128);
    }
    CLocStem& first = page.GetLocStem(0, 0);
    CLocBeam& b = first.m_aFirstBeam[CLocStem::kUp];
    b.m_pPage = &page;
    b.m_bRecognized = 1;
    b.m_ptLeft = CPoint(900, 380);
    b.m_ptRight = CPoint(1130, 380);
    b.m_nThickness = 5;
    b.m_nBeams = 1;
    page.m_mgrBeam.AddBeam(first, page.GetLocStave(0)->GetParams(), 0, 0);
    for (int i = 1; i < 3; ++i) page.m_mgrBeam.GetBeam(0).AddStem(0, i, CLocStem::kUp);
    ASSERT_EQ(page.m_mgrBeam.GetSize(), 1);
    // Digits under the heads; the first one is the tuplet's number.
    const CRect one(1008, 480, 1022, 500), two(1108, 480, 1122, 500);
    BeamTuplet(one, 3, c.source);
    page.m_mgrFingering.Add(0, one, 3);
    if (c.fingerings == 2) page.m_mgrFingering.Add(0, two, 4);
    // Enough other fingerings of the page that the manager's own rule keeps
    // them: 1, 2 and 3 three times each, by a stem of stave 1 far from the
    // group.
    AddStem(1, CRect(450, 600, 480, 700)).AddNote(CRect(450, 680, 480, 700), 128);
    for (int i = 0; i < 9; ++i) page.m_mgrFingering.Add(1, CRect(300 + 40 * i, 720, 314 + 40 * i, 740), 1 + i % 3);
    page.ResolveTupletFingeringsCollisions();
    EXPECT_EQ(page.GetArches().GetTupletCount() == 1, c.tupletKept);
    bool firstKept = false;
    for (int i = 0; i < page.m_mgrFingering.GetSize(); ++i) firstKept |= page.m_mgrFingering.Get(i)->rect == one;
    EXPECT_EQ(firstKept, c.firstDigitKept);
  }
}

TEST_F(ClaimsPage, AnEightOnAnOctaveLineIsNoTuplet) {
  struct Case {
    const char* what;
    int number;
    bool onLine, valid;
  };
  const Case cases[] = {
      {"an 8 on an octave line", 8, true, false},
      {"an 8 elsewhere", 8, false, true},
      {"a 3 on an octave line", 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    page.GetArches().Clear();
    const CRect number(1000, 340, 1014, 360);
    BeamTuplet(number, c.number, CTuplet::kBracket);
    if (c.onLine) {
      CLocAll8 line;
      line.rect = CRect(990, 335, 1400, 362);
      page.GetOttava().GetLines().push_back(line);
    }
    EXPECT_EQ(page.GetArches().IsTupletValid(0), c.valid);
  }
}

namespace {

// A grace-note classifier whose answer is fixed: '1' or '0' whatever it sees.
struct FixedGrace : CGraceNoteRecognizer {
  static constexpr int F = CSymbolLinearRecognizer::kFeatures;
  static constexpr int K = CSymbolLinearRecognizer::kClasses;
  explicit FixedGrace(bool grace) : CGraceNoteRecognizer(Make(grace)) {}
  static Tables Make(bool grace) {
    static double zeros[F * K] = {};
    static double accept[K] = {0, -1, 0}, reject[K] = {-1, 0, 0};
    return Tables{zeros, zeros, grace ? accept : reject, zeros, "012"};
  }
};

// A drawn stave (lines at rows 100 to 180, 20 apart) on a 300 x 300 page
// with a page model whose stave 0 has it.
struct GraceFixture {
  InkPage image{300, 300};
  CRecogRoutines rr;
  PageDescr pd{};
  PageDescr* descr = &pd;
  CStaffCuts cuts{descr};
  std::vector<int16_t> store = std::vector<int16_t>(11 * 2000);
  int16_t* buffers[11];
  std::unique_ptr<CLocPage> page;

  GraceFixture() {
    pd.staveCount = 1;
    StaveDescr& s = pd.stave[0];
    s.w[StaveDescr::kSpacing] = 20;
    s.w[StaveDescr::kLineThickness] = 3;
    s.w[StaveDescr::kLeftX] = 10;
    s.w[StaveDescr::kRightX] = 290;
    s.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      s.cut[c].x = c ? 290 : 10;
      s.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) s.cut[c].y[k] = 100 + 20 * k;
    }
    for (int k = 0; k < 11; ++k) buffers[k] = &store[size_t(k) * 2000];
    image.Stave(0, 300, 100, 20, 3);
  }
  CLocStaveParams& Load() {
    EXPECT_TRUE(image.LoadImageOnly(rr));
    page = std::make_unique<CLocPage>(&rr.m_rle, &cuts, &rr);
    page->SetStaveParams(0, &pd.stave[0], &rr.m_page, 20, 20, 0);
    CLocStaveParams& params = page->GetLocStave(0)->GetParams();
    params.SetTrBufs(&buffers, 2000);
    return params;
  }
};

}  // namespace

TEST(GraceNoteInFrontOfAStem, TheNoteBeforeACloseStemIsNoGraceNote) {
  // The stem at column 150 with its head at the bottom: the note before
  // the regular stem, recognised as a stem of the stave with a head of
  // full size (20 wide) or of a grace note's size (12 wide). The head it
  // holds lies in the box, or below it (an up stem whose flag hangs into
  // the box above its head).
  struct Case {
    const char* what;
    bool recognised;  // the stem at 150 is a stem of the stave
    int headWidth, headTop;
    bool found;
  };
  const Case cases[] = {
      {"a full-size head on a recognised stem", true, 20, 150, false},
      {"a full-size head below the box on a recognised stem", true, 20, 170, false},
      {"a small head on a recognised stem", true, 12, 150, true},
      {"no recognised stem there", false, 20, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraceFixture f;
    f.image.Ellipse(139, 155, 13, 10);
    f.image.Fill(150, 120, 152, 160);
    CLocStaveParams& params = f.Load();
    if (c.recognised) {
      CLocStem before(f.page.get(), false);
      before.m_rcStem = CRect(150, 120, 152, 160);
      before.m_rcFull = CRect(152 - c.headWidth, 120, 152, 165);
      before.AddNote(CRect(152 - c.headWidth, c.headTop, 152, c.headTop + 12), 0);
      f.page->GetLocStave(0)->InsertStem(0, before);
    }
    CLocStem stem(f.page.get(), true);
    stem.m_rcStem = CRect(195, 110, 197, 170);
    stem.m_rcFull = CRect(165, 110, 200, 170);
    f.page->GetLocStave(0)->InsertStem(0, stem);
    FixedGrace classifier(true);
    EXPECT_EQ(stem.RecognizeGraceNote(f.page->m_mgrGraceNotes, params, classifier), c.found ? 1 : 0);
  }
}

TEST(GraceNoteInFrontOfAStem, TheFlagOfTheNoteBeforeIsNoGraceNote) {
  // The note before the regular stem has its stem down at columns 140 to
  // 142, left of the box in front of the regular stem (155 to 180), its
  // head at the top (140 to 160) and its flag a stroke at columns 158 to
  // 162 inside the box, which passes for a grace note's stem (the box is
  // trimmed to 148 to 168 around it). Recognised with a head of full size
  // (20 wide) it is that regular note, whether its head reaches into the
  // box or is held left of its stem (an up stem's head, its flag hanging
  // into the box); a head of a grace note's size (12 wide) or no
  // recognised stem there leaves the candidate to the classifier.
  struct Case {
    const char* what;
    bool recognised;
    int headLeft, headWidth;
    bool found;
  };
  const Case cases[] = {
      {"a full-size head reaching into the box", true, 140, 20, false},
      {"a full-size head left of the stem beside the box", true, 120, 20, false},
      {"a small head reaching into the box", true, 140, 12, true},
      {"no recognised stem there", false, 140, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraceFixture f;
    f.image.Ellipse(140, 93, 20, 14);
    f.image.Fill(140, 100, 142, 150);
    f.image.Fill(158, 105, 162, 145);
    CLocStaveParams& params = f.Load();
    if (c.recognised) {
      CLocStem before(f.page.get(), false);
      before.m_rcStem = CRect(140, 100, 142, 150);
      before.m_rcFull = CRect(std::min(140, c.headLeft), 93, std::max(142, c.headLeft + c.headWidth), 150);
      before.AddNote(CRect(c.headLeft, 93, c.headLeft + c.headWidth, 107), 0);
      f.page->GetLocStave(0)->InsertStem(0, before);
    }
    CLocStem stem(f.page.get(), true);
    stem.m_rcStem = CRect(215, 110, 217, 170);
    stem.m_rcFull = CRect(185, 110, 220, 170);
    f.page->GetLocStave(0)->InsertStem(0, stem);
    FixedGrace classifier(true);
    EXPECT_EQ(stem.RecognizeGraceNote(f.page->m_mgrGraceNotes, params, classifier), c.found ? 1 : 0);
  }
}

TEST(GraceNoteInFrontOfAStem, FoundByItsStemAndTheClassifier) {
  struct Case {
    const char* what;
    bool drawn;   // a small note: a head and a stem of two line distances at column 150
    bool answer;  // the classifier's answer
    bool found;
  };
  const Case cases[] = {
      {"a grace note the classifier accepts", true, true, true},
      {"the classifier says no", true, false, false},
      {"no ink in front of the stem", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraceFixture f;
    if (c.drawn) {
      f.image.Ellipse(139, 155, 13, 10);
      f.image.Fill(150, 120, 152, 160);
    }
    CLocStaveParams& params = f.Load();
    // The regular stem's notes start at column 165: the box in front runs
    // from 165 - 30 to 160 (heads 20 wide).
    CLocStem stem(f.page.get(), true);
    stem.m_rcStem = CRect(195, 110, 197, 170);
    stem.m_rcFull = CRect(165, 110, 200, 170);
    FixedGrace classifier(c.answer);
    EXPECT_EQ(stem.RecognizeGraceNote(f.page->m_mgrGraceNotes, params, classifier), c.found ? 1 : 0);
    ASSERT_EQ(f.page->m_mgrGraceNotes.GetSize(), c.found ? 1 : 0);
    if (!c.found) continue;
    auto* group = f.page->m_mgrGraceNotes.Get(0);
    EXPECT_EQ(group->stave, 0);
    EXPECT_EQ(group->rect.left, 150 - 10);
    EXPECT_EQ(group->rect.top, 120);
    ASSERT_EQ(group->stems.size(), 1u);
    ASSERT_EQ(group->stems[0].GetNoteCount(), 1);
    // The head is taken at the box's bottom (row ~160: the bottom line's
    // space above it, step 129).
    const CLocNote& head = group->stems[0].GetLocNote(0);
    EXPECT_EQ(head.m_notehead, group->rect);
    EXPECT_EQ(head.m_step, CLocStem::CalculatePitch(params, CRect(group->rect.left, group->rect.bottom - 10,
                                                                      group->rect.right, group->rect.bottom)));
    EXPECT_FALSE(head.HasAccidental());
  }
}
