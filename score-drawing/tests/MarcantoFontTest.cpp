// The music-font object: its font cache follows the binding, and its
// operations draw the characters the glyph table names, where the drawing
// rules put them, in the font kind they name. A device context that records
// its text output stands in for the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "score-drawing/CMarcantoFont.h"

namespace {

// One recorded text output, with the coordinates as they were passed, before any alignment is
// applied.
struct Out {
  int x, y;
  std::string text;
  LOGFONT font;
  UINT align;
};

class RecordingDC : public CDC {
 public:
  // Copies the text and the selected font's record at the moment of the call, because one drawing
  // operation may switch fonts between its outputs. Nothing is painted.
  BOOL TextOut(int x, int y, LPCSTR text, int count) override {
    outs.push_back({x, y, std::string(text, size_t(count)),
                    m_pFont != nullptr ? m_pFont->m_logFont : LOGFONT{}, m_nTextAlign});
    return TRUE;
  }
  std::vector<Out> outs;
};

// Opens the cache flags and the chord unit of the base class to the tests.
class Font : public CMarcantoFont {
 public:
  bool Created(int kind) const { return m_bCreated[kind]; }
  int ChordUnit() const { return m_nChordUnit; }
};

// Each code becomes exactly one byte, also above 127, so the result compares directly with the
// recorded text.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += char(c);
  return s;
}

}  // namespace

// Use only binds; a font is made when SelectFont asks for its kind. Binding again with the same
// whole zoom keeps it, while a changed line distance drops it.
TEST(MarcantoFont, FontsLiveUntilTheBindingChanges) {
  RecordingDC dc;
  Font font;
  font.SelectFont(0);  // unbound: nothing
  EXPECT_FALSE(font.Created(0));
  font.Use(&dc, 10, 12, 100.0);
  font.SelectFont(0);
  EXPECT_TRUE(font.Created(0));
  EXPECT_EQ(font.GetFontHeight(0), 64);
  EXPECT_EQ(dc.GetCurrentFont()->m_logFont.lfCharSet, SYMBOL_CHARSET);
  EXPECT_STREQ(dc.GetCurrentFont()->m_logFont.lfFaceName, "Marcanto11");
  // 24 is TA_BASELINE with left alignment.
  EXPECT_EQ(dc.m_nTextAlign, 24u);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  font.Use(&dc, 10, 12, 100.0);
  EXPECT_TRUE(font.Created(0));
  font.Use(&dc, 11, 12, 100.0);
  EXPECT_FALSE(font.Created(0));
  font.SelectFont(0);
  font.Use(&dc, 11, 12, 2.5);  // a fractional zoom re-creates on every call
  // Makes the font again first, so that the false below comes from the repeated Use and not from a
  // font that was never made.
  font.SelectFont(0);
  font.Use(&dc, 11, 12, 2.5);
  EXPECT_FALSE(font.Created(0));
  EXPECT_EQ(font.ChordUnit(), 16);
}

// With a line distance of 10 the expected offsets read as tenths of it. The alignments are Win32
// sums: 24 is baseline left, 26 baseline right, 30 baseline centred, and 6 top centred.
TEST(MarcantoFont, SymbolsDrawTheirTableCharactersWhereTheRulesSay) {
  RecordingDC dc;
  CMarcantoFont font;
  const int S = 10;
  font.Use(&dc, S, S, 100.0);
  struct Case {
    const char* what;
    std::vector<Out> expected;  // x, y, text, -, align
  };
  // Clears the record before the operation and returns a copy, so each check sees the outputs of
  // one operation only.
  auto draw = [&](auto op) {
    dc.outs.clear();
    op();
    return dc.outs;
  };
  // Leaves the font out of the comparison, which is why the expected entries hold an empty record.
  // The size assertion guards the indexing below and ends only this lambda, so the later cases
  // still run.
  auto check = [](const std::vector<Out>& got, const std::vector<Out>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << what << " " << i;
      EXPECT_EQ(got[i].y, want[i].y) << what << " " << i;
      EXPECT_EQ(got[i].text, want[i].text) << what << " " << i;
      EXPECT_EQ(got[i].align, want[i].align) << what << " " << i;
    }
  };
  // Both digits of 12 go out as one string, and the 8 stands two line distances lower, at 200 +
  // 20.
  check(draw([&] { font.DrawTimeSignature(100, 200, 12, 8); }),
        {{100, 200, bytes({20, 21}), {}, 30}, {100, 220, bytes({27}), {}, 30}}, "12/8");
  check(draw([&] { font.DrawTimeSignature(100, 200, 2, 0); }), {{100, 210, bytes({78}), {}, 30}},
        "cut time");
  // The last argument shifts x, 100 + 13, and the head is right-aligned there.
  check(draw([&] { font.DrawNoteHead(100, 200, 0, true, false, 13); }),
        {{113, 206, bytes({48}), {}, 26}}, "filled head right of the stem");
  check(draw([&] { font.DrawWholeNote(100, 200, 1, false); }), {{98, 209, bytes({40}), {}, 24}},
        "breve");
  check(draw([&] { font.DrawNoteFlag(100, 200, 2, false); }), {{100, 230, bytes({42}), {}, 24}},
        "two flags up");
  // The vertical offset depends on the rest: one and a half line distances down for 4, one up for
  // 2.
  check(draw([&] { font.DrawRest(100, 200, 4); }), {{100, 215, bytes({71}), {}, 24}}, "quarter");
  check(draw([&] { font.DrawRest(100, 200, 2); }), {{100, 190, bytes({68}), {}, 24}}, "whole");
  check(draw([&] { font.DrawTremolo(100, 200, 2, false); }), {{100, 155, bytes({113}), {}, 6}},
        "two strokes above");
  check(draw([&] { font.DrawClef(10, true, 100, 200); }), {{110, 200, bytes({147}), {}, 24}},
        "small percussion clef");
  check(draw([&] { font.DrawAccidental(100, 200, 52, false); }),
        {{100, 200, bytes({132}), {}, 30}}, "double flat, wider form");
  check(draw([&] { font.DrawGraceAccidental(100, 200, 8, true); }),
        {{100, 200, bytes({138}), {}, 26}}, "grace natural");
  // An unknown sign still draws a glyph, unlike the unknown accidental, clef and dynamic at the
  // end of this test.
  check(draw([&] { font.DrawArticulationSign(100, 200, 42, true); }),
        {{100, 200, bytes({19}), {}, 30}}, "unknown sign: glyph 0");
  // Letters count from 0, so 2 is C.
  check(draw([&] { font.DrawRehearsalSymbol(100, 200, 2, true); }),
        {{100, 210, bytes({157}), {}, 24}}, "letter C");
  check(draw([&] { font.DrawPedalSymbol(100, 200, 1); }), {{100, 210, bytes({46}), {}, 24}},
        "pedal down");
  // Unknown codes draw nothing.
  check(draw([&] { font.DrawAccidental(100, 200, 7, false); }), {}, "accidental 7");
  check(draw([&] { font.DrawClef(3, false, 100, 200); }), {}, "clef 3");
  // One past the highest kind CScoreDC::DrawDynaSymbol lets through; here the font itself refuses
  // it.
  check(draw([&] { font.DrawDynaSymbol(100, 200, 16); }), {}, "dynamics 16");
}

TEST(MarcantoFont, TempoMarkDrawsNoteFlagDotsAndNumber) {
  RecordingDC dc;
  CMarcantoFont font;
  const int S = 10;
  font.Use(&dc, S, S, 100.0);
  font.DrawTempoMark(100, 200, 5, 1, 90);
  ASSERT_EQ(dc.outs.size(), 4u);
  // The number was drawn last, in a text font, so the music font must be selected again before the
  // note and dot are measured.
  font.SelectFont(0);
  const char note = 33, dot = 37;
  const int x1 = 100 + dc.GetTextExtent(&note, 1).cx;
  const int w = dc.GetTextExtent(&dot, 1).cx;
  EXPECT_EQ(dc.outs[0].text, bytes({33}));
  EXPECT_EQ(dc.outs[1].text, ")");
  EXPECT_EQ(dc.outs[1].x, x1);
  EXPECT_EQ(dc.outs[1].y, 200 - S);
  EXPECT_EQ(dc.outs[2].text, bytes({37}));
  EXPECT_EQ(dc.outs[2].x, x1 + w);
  EXPECT_EQ(dc.outs[2].y, 200 - S / 2);
  EXPECT_EQ(dc.outs[3].text, " = 90  ");
  // The number starts two dot widths after the note: one for the dot itself and one as a gap.
  EXPECT_EQ(dc.outs[3].x, x1 + 2 * w);
  EXPECT_STREQ(dc.outs[3].font.lfFaceName, "Times New Roman");
  EXPECT_EQ(dc.outs[3].font.lfHeight, S * 240 / 75);
}

// The name splits into five outputs, text and signs in turn, and each starts where the one before
// it ends.
TEST(MarcantoFont, ChordNamesDrawFlatsAndSharpsAsRaisedGlyphsCentredOnX) {
  RecordingDC dc;
  CMarcantoFont font;
  font.Use(&dc, 10, 10, 3.0);  // C = 20
  font.DrawGuchLabel(300, 200, CString("Bb7#5"), false);
  ASSERT_EQ(dc.outs.size(), 5u);
  const std::string texts[5] = {"B", bytes({87}), "7", bytes({85}), "5"};
  const bool sign[5] = {false, true, false, true, false};
  int total = 0;
  std::vector<int> widths;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(dc.outs[i].text, texts[i]);
    EXPECT_EQ(dc.outs[i].font.lfCharSet, sign[i] ? SYMBOL_CHARSET : DEFAULT_CHARSET) << i;
    // Measures every piece in a font rebuilt from its own record, since text and signs differ in
    // font and the centring needs the total width.
    CFont f;
    f.CreateFontIndirect(&dc.outs[i].font);
    widths.push_back(f.MeasureText(nullptr, texts[i].c_str(), int(texts[i].size())));
    total += widths.back();
  }
  // In integers 20 x 408 / 75 is 108, so the flat is raised by 10 to y 190 and the sharp by 18 to
  // y 182.
  const int h = 100 * (20 * 408 / 75) / 100;  // the sign kind's height
  EXPECT_EQ(dc.outs[0].x, 300 - total / 2);
  EXPECT_EQ(dc.outs[1].y, 200 - h / 10);
  EXPECT_EQ(dc.outs[3].y, 200 - h / 6);
  EXPECT_EQ(dc.outs[4].x, 300 - total / 2 + widths[0] + widths[1] + widths[2] + widths[3]);
}

TEST(MarcantoFont, WithoutADocumentTheDocumentKindsFallBackToBoldItalicTimes) {
  RecordingDC dc;
  CMarcantoFont font;
  font.Use(&dc, 15, 15, 100.0);
  font.DrawToCoda(100, 200);  // kind 10, then the coda sign in kind 1
  ASSERT_EQ(dc.outs.size(), 2u);
  EXPECT_EQ(dc.outs[0].text, "To Coda");
  EXPECT_STREQ(dc.outs[0].font.lfFaceName, "Times New Roman");
  EXPECT_EQ(dc.outs[0].font.lfWeight, FW_BOLD);
  EXPECT_EQ(dc.outs[0].font.lfItalic, 1);
  // 15 x 160 / 75 gives 32, and the sign's 15 x 576 / 75 is cut to 115.
  EXPECT_EQ(dc.outs[0].font.lfHeight, 15 * 160 / 75);
  EXPECT_EQ(dc.outs[0].align, 26u);
  // The words are right-aligned and end at x 100; the sign is placed one line distance further
  // right, 100 + 15.
  EXPECT_EQ(dc.outs[1].x, 115);
  EXPECT_EQ(dc.outs[1].font.lfHeight, 15 * 576 / 75);
}

TEST(MarcantoFont, ChordSignsAskedBoldOrItalicDrawInTheMusicFontsOneFace) {
  // The chord-name sign kinds take bold and italic from the preferences; the
  // music font has one face, which must serve them rather than a stand-in.
  const plat::FontFace face = CFont::TrySelectFont("Marcanto11", true, true, true);
  // Bold and italic were requested, yet the family must stay the same and the face must report
  // itself as plain.
  EXPECT_EQ(face.family, "Marcanto11");
  EXPECT_FALSE(face.bold);
  EXPECT_FALSE(face.italic);
}
