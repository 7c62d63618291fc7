/*
 * Draws music symbols and texts into one device context, with fonts made on demand for numbered
 * kinds. Use has to come first: it binds the context and the unit sizes, and drops the cached
 * fonts when any of them changes. A drawing method then picks a kind through SelectFont, which
 * makes the font on first use, mostly sets the anchor through SetAlign, and writes through
 * DrawGlyph or DrawString, with offsets taken from the staff space. While no context is bound
 * nothing is drawn.
 */
#include "score-drawing/CMarcantoFont.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "platform/text/Fonts.h"
#include "services/IPropertiesOwner.h"

namespace {

// The music font's character code of each glyph index (a zero block follows).
const unsigned char kGlyphTable[CMarcantoFont::kGlyphs + 4] = {
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  40,  39,  50,  48,  41,  42,   // 0-15
    43,  44,  45,  55,  56,  57,  58,  59,  82,  83,  84,  79,  80,  81,  4,   85,   // 16-31
    129, 86,  130, 87,  131, 88,  132, 89,  133, 77,  78,  69,  68,  70,  71,  72,   // 32-47
    73,  74,  75,  76,  37,  51,  52,  53,  54,  90,  91,  116, 117, 118, 119, 120,  // 48-63
    121, 122, 123, 97,  95,  93,  124, 125, 126, 127, 112, 113, 114, 115, 9,   10,   // 64-79
    11,  12,  13,  14,  15,  16,  17,  18,  62,  29,  30,  94,  7,   8,   65,  134,  // 80-95
    135, 136, 137, 138, 139, 140, 141, 142, 143, 98,  99,  100, 101, 102, 103, 104,  // 96-111
    105, 106, 107, 46,  60,  96,  108, 148, 92,  146, 147, 4,   149, 150, 151, 152,  // 112-127
    67,  155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169,  // 128-143
    0,   0,   0,   0};

const char kMusicFace[] = "Marcanto11";

// Glyph indices of the accidental codes: normal and grace forms; -1 none.
void accidentalGlyphs(int code, int* normal, int* grace) {
  // The second and third numbers are glyph indices, which still have to go through Glyph. A code
  // without a row leaves both results at -1, on which the callers draw nothing.
  static const struct {
    int code, normal, grace;
  } kAccidentals[] = {{128, 31, 95}, {132, 32, 100}, {192, 33, 96}, {196, 34, 101},
                      {32, 35, 97},  {36, 36, 102},  {48, 37, 98},  {52, 38, 103},
                      {8, 39, 99},   {12, 40, 104}};
  *normal = *grace = -1;
  for (const auto& a : kAccidentals) {
    if (a.code == code) {
      *normal = a.normal;
      *grace = a.grace;
    }
  }
}

// Combinations of the Windows TA_ flags: 24 is the baseline, 8 the bottom, 6 the centre and 2 the
// right edge, so 26 is 24 + 2 and 14 is 8 + 6.
enum Align : unsigned int {
  kBaseLeft = 24,
  kBaseRight = 26,
  kBaseCentre = 30,
  kTopCentre = 6,
  kBottomCentre = 14,
  kTopLeft = 0
};

}  // namespace

// No fonts are made here; with a null context and sizes of -1, the first Use on a real context
// finds a difference and records its values.
CMarcantoFont::CMarcantoFont()
    : m_nStaffSpace(-1),
      m_nTextUnit(0),
      m_nChordUnit(-1),
      m_nZoom(-1),
      m_pFontDC(nullptr),
      m_pDocProps(nullptr) {
  for (int k = 0; k < kKinds; ++k) {
    m_bCreated[k] = false;
    m_nHeights[k] = 0;
  }
}

CMarcantoFont::~CMarcantoFont() {
  // A device context still alive must not keep pointing at our fonts.
  if (m_pFontDC != nullptr && CDC::sm_contextsList != nullptr &&
      CDC::sm_contextsList->Find(m_pFontDC) != nullptr) {
    for (CFont& font : m_fonts) {
      if (m_pFontDC->GetCurrentFont() == &font) m_pFontDC->SelectObject(AfxGetDefaultFont());
    }
  }
  Reset();
}

// An index outside the table, -1 included, gives 0 instead of reading past its ends.
unsigned char CMarcantoFont::Glyph(int index) {
  return index >= 0 && index < kGlyphs ? kGlyphTable[index] : 0;
}

bool CMarcantoFont::IsInstalled() { return plat::FindFontFace(kMusicFace).has_value(); }

const char* CMarcantoFont::FaceName() { return kMusicFace; }

// Integer steps: 100 * 20 / 3 is 666, and 666 * 200 / 75 is 1776, so 100 percent gives 1776 and 50
// percent 888. This equals the height of kind 16 at zoom 100.
int CMarcantoFont::ChordNameHeight(int sizePercent) { return sizePercent * (100 * 20 / 3 * 200 / 75) / 100; }

void CMarcantoFont::Use(CDC* dc, int staffSpace, int textUnit, double zoomPercent) {
  if (staffSpace != m_nStaffSpace || dc != m_pFontDC || textUnit != m_nTextUnit ||
      zoomPercent != double(m_nZoom)) {
    // Runs while m_pFontDC is still the old context, because our fonts must be taken out of that
    // one before they are deleted.
    Reset();
    m_nStaffSpace = staffSpace;
    m_nTextUnit = textUnit;
    m_nZoom = int(zoomPercent);
    // The chord unit depends on the zoom alone, not on the staff: zoom 100 gives 666.
    m_nChordUnit = int(zoomPercent * 20 / 3);
    m_pFontDC = dc;
  }
  if (m_pFontDC != nullptr) {
    // Repeated even when nothing has changed, since the drawing methods leave other alignments
    // behind.
    m_pFontDC->SetBkMode(TRANSPARENT);
    m_pFontDC->SetTextAlign(kBaseLeft);
  }
}

void CMarcantoFont::Reset() {
  for (int k = 0; k < kKinds; ++k) {
    // A device context that is gone is not asked for its font.
    if (m_pFontDC != nullptr && CDC::sm_contextsList != nullptr &&
        CDC::sm_contextsList->Find(m_pFontDC) != nullptr && m_pFontDC->GetCurrentFont() == &m_fonts[k])
      m_pFontDC->SelectObject(AfxGetDefaultFont());
    // Deleted only after the context has let go of it. The next SelectFont of this kind makes it
    // again with the units then in force.
    m_fonts[k].DeleteObject();
    m_bCreated[k] = false;
  }
}

// The height is known only once SelectFont has made the font, and it is stored under the mapped
// kind: without document properties, selecting kind 6 fills entry 2 and leaves entry 6 as it was.
int CMarcantoFont::GetFontHeight(int kind) const {
  return kind >= 0 && kind < kKinds ? m_nHeights[kind] : 0;
}

// Without document properties there are no settings to tell certain text kinds apart, so they
// share the fonts of kinds 2 and 4; the rest keep their own.
int CMarcantoFont::EffectiveKind(int kind) const {
  if (m_pDocProps != nullptr || kind >= 19) return kind;
  switch (kind) {
    case 6: case 9: case 10: case 11: case 15: case 16: case 18:
      return 2;
    case 7: case 8:
      return 4;
    default:
      return kind;
  }
}

int CMarcantoFont::MakeLogFont(int kind, LOGFONT& lf) const {
  // Also ends the face name: face below copies at most LF_FACESIZE - 1 characters, so the last
  // byte stays zero.
  std::memset(&lf, 0, sizeof lf);
  IPropertiesOwner* doc = m_pDocProps;
  // Without a document every percentage is 100, and the heights follow the units alone.
  auto percent = [doc](UINT id) { return doc != nullptr ? doc->GetPropertyValue_int(id) : 100; };
  auto face = [&lf](const char* name) { std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1); };
  auto style = [&lf](bool bold, bool italic) {
    lf.lfWeight = bold ? FW_BOLD : 0;
    lf.lfItalic = italic ? 1 : 0;
  };
  // A text kind of the document: face, bold, italic, underline at first..first+3.
  auto docText = [&](UINT first, const char* fallback) {
    if (doc != nullptr) {
      CString name = doc->GetPropertyValue_string(first);
      face(name);
      style(doc->GetPropertyValue_bool(first + 1), doc->GetPropertyValue_bool(first + 2));
      lf.lfUnderline = doc->GetPropertyValue_bool(first + 3) ? 1 : 0;
    } else {
      // Only the face is set here; weight, italic and underline stay 0.
      face(fallback);
    }
  };
  auto chordStyle = [&]() {
    if (doc != nullptr) style(doc->GetPropertyValue_bool(8200), doc->GetPropertyValue_bool(8198));
  };
  // S scales what belongs to the staff, T the kinds 4, 6, 9 and 11, and C the chord kinds 16 to
  // 19. Products are formed before the division by 75 to lose less: S = 15 gives 96 for kind 0.
  const int S = m_nStaffSpace, T = m_nTextUnit, C = m_nChordUnit;
  lf.lfCharSet = DEFAULT_CHARSET;
  int h = 0;
  switch (kind) {
    case 0: face(kMusicFace); h = S * 480 / 75; break;
    // Uses the same percentage as kind 10, so in DrawToCoda the sign grows together with the
    // words.
    case 1: face(kMusicFace); h = percent(8278) * (S * 576 / 75) / 100; break;
    case 2: face("Times New Roman"); style(true, true); h = S * 160 / 75; break;
    case 3: face("Times New Roman"); style(true, true); h = S * 240 / 75; break;
    case 4: docText(8293, "Arial"); h = BarNumberHeight(percent(8297), T); break;
    case 5: face("Arial"); style(true, false); h = S * 168 / 75; break;
    case 6: docText(8280, "Times New Roman"); h = percent(8284) * (T * 216 / 75) / 100; break;
    case 7: docText(8256, "Times New Roman"); h = percent(8260) * (S * 308 / 75) / 100; break;
    case 8: docText(8262, "Times New Roman"); h = percent(8266) * (S * 160 / 75) / 100; break;
    case 9: docText(8268, "Times New Roman"); h = percent(8272) * (T * 200 / 75) / 100; break;
    case 10: docText(8274, "Times New Roman"); h = percent(8278) * (S * 208 / 75) / 100; break;
    case 11: docText(8286, "Times New Roman"); h = percent(8290) * (T * 192 / 75) / 100; break;
    case 12: face("Arial"); h = S * 160 / 75; break;
    case 13: face("Arial"); style(true, false); h = S * 4 / 3; break;
    case 14: face("Arial"); h = S * 4 / 3; break;
    case 15:
      face(doc != nullptr ? static_cast<const char*>(doc->GetPropertyValue_string(8213))
                          : "Times New Roman");
      style(true, true);
      // Takes 60 percent, rounded to nearest by the added 50: S = 15 at 100 percent gives 48, then
      // 2930 / 100 = 29.
      h = ((S * 240 / 75) * percent(8214) / 100 * 60 + 50) / 100;
      break;
    case 16:
    case 18:
      face(doc != nullptr ? static_cast<const char*>(doc->GetPropertyValue_string(8197))
                          : "Times New Roman");
      chordStyle();
      // Kind 18 is three quarters of kind 16: with C = 666 and 100 percent, 1332 against 1776.
      h = kind == 16 ? percent(8201) * (C * 200 / 75) / 100 : 2 * C * percent(8201) / 100;
      break;
    case 17:
    case 19:
      face(kMusicFace);
      chordStyle();
      // 306 to 408 is the same three quarters, so the signs of kinds 19 and 17 keep their
      // proportion to the text of 18 and 16.
      h = percent(8201) * (C * (kind == 17 ? 408 : 306) / 75) / 100;
      break;
    default:
      break;
  }
  // The music face is addressed by the font's own codes, so it is asked for as a symbol font and
  // not as a text character set.
  if (kind == 0 || kind == 1 || kind == 17 || kind == 19) lf.lfCharSet = SYMBOL_CHARSET;
  lf.lfHeight = h;
  return h;
}

void CMarcantoFont::SelectFont(int kind) {
  if (m_pFontDC == nullptr || kind < 0 || kind >= kKinds) return;
  // Mapped before the cache is looked at, so kinds that share a font also share its entry and its
  // height.
  kind = EffectiveKind(kind);
  if (!m_bCreated[kind]) {
    LOGFONT lf;
    // Heights are stored here for GetFontHeight and for the tabulature methods, which place their
    // text by them.
    m_nHeights[kind] = MakeLogFont(kind, lf);
    m_fonts[kind].CreateFontIndirect(&lf);
    m_bCreated[kind] = true;
  }
  m_pFontDC->SelectObject(&m_fonts[kind]);
}

void CMarcantoFont::SetAlign(unsigned int align) {
  if (m_pFontDC != nullptr) m_pFontDC->SetTextAlign(align);
}

void CMarcantoFont::DrawString(int x, int y, const char* text, int count) {
  // A count of 0 is skipped, so a caller may pass an empty text.
  if (m_pFontDC != nullptr && count > 0) m_pFontDC->TextOut(x, y, text, count);
}

void CMarcantoFont::DrawGlyph(int x, int y, int index) {
  // Turns the index into the font's character code; font and alignment must already be chosen.
  const char c = char(Glyph(index));
  DrawString(x, y, &c, 1);
}

// ---------------------------------------------------------------------------
// Symbols

void CMarcantoFont::DrawClef(int clefType, bool small, int x, int y) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  // This type has no glyph: three letters are written at y, y + 1.5 S and y + 3 S, which is 0, 15
  // and 30 below y for S = 10.
  if (clefType == 11) {
    SelectFont(2);
    SetAlign(kBaseCentre);
    DrawString(x + S, y, "T", 1);
    DrawString(x + S, y + 2 * S - S / 2, "A", 1);
    DrawString(x + S, y + 3 * S, "B", 1);
    return;
  }
  int glyph = -1;
  switch (clefType) {
    case 1: glyph = 24; break;
    case 2: glyph = 25; break;
    case 4: glyph = 26; break;
    case 10: glyph = 119; x += S; break;
    default: return;
  }
  // Small forms sit three indices further on: type 1 goes from 24 to 27.
  if (small) glyph += 3;
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y, glyph);
}

void CMarcantoFont::DrawNoteHead(int x, int y, int noteHeadType, bool right, bool hollow,
                                 int width) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  // Types 1 to 5 take glyphs 139 to 143 whatever hollow says; otherwise hollow decides between 12
  // and 13.
  const int glyph = noteHeadType >= 1 && noteHeadType <= 5 ? 138 + noteHeadType : hollow ? 12 : 13;
  SelectFont(0);
  SetAlign(right ? kBaseRight : kBaseLeft);
  // With right set, x + width is the head's right edge, so the head covers the same span from x if
  // width is that of the glyph. The baseline lies 6 below y for S = 10.
  DrawGlyph(right ? x + width : x, y + (S + 1) / 2 + 1, glyph);
}

void CMarcantoFont::DrawWholeNote(int x, int y, int duration, bool right) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  int baseline = y + (S + 1) / 2 + 1;
  // Duration 1 sits lower than the others: for S = 10 at y + 9 instead of y + 6.
  if (duration == 1) baseline += (S + 2) / 4;
  SelectFont(0);
  SetAlign(right ? kBaseRight : kBaseLeft);
  DrawGlyph(right ? x + S / 4 : x - S / 4, baseline, 9 + duration);
}

void CMarcantoFont::DrawGraceNoteHead(int x, int y, bool right, int width) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(right ? kBaseRight : kBaseLeft);
  DrawGlyph(right ? x + width : x, y + m_nStaffSpace / 4, 88);
}

void CMarcantoFont::DrawNoteFlag(int x, int y, int flags, bool stemDown) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  SelectFont(0);
  SetAlign(kBaseLeft);
  // Upward stems use the glyphs from 14 and downward ones those from 19, so flags has to stay
  // within 1 to 5: a 6 on an upward stem would already reach the first downward glyph.
  if (stemDown)
    DrawGlyph(x, y + S / 2, 18 + flags);
  else
    DrawGlyph(x, y + 3 * S, 13 + flags);
}

void CMarcantoFont::DrawGraceNoteFlag(int x, int y, int flags, bool stemDown) {
  if (m_pFontDC == nullptr) return;
  // Any count other than 1 or 2 takes the last pair, 126 or 127.
  const int glyph = flags == 1 ? (stemDown ? 90 : 89) : flags == 2 ? (stemDown ? 125 : 124)
                                                                   : (stemDown ? 127 : 126);
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y, glyph);
}

void CMarcantoFont::DrawTremolo(int x, int y, int strokes, bool below) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  SelectFont(0);
  if (below) {
    SetAlign(kBottomCentre);
    DrawGlyph(x, y + S + S / 2, 73 + strokes);
  } else {
    SetAlign(kTopCentre);
    // Fewer strokes start higher: for S = 10, three strokes have their top at y - 40 and one
    // stroke at y - 50.
    DrawGlyph(x, y - 3 * S - (5 - strokes) * (S / 2), 73 + strokes);
  }
}

void CMarcantoFont::DrawRest(int x, int y, int duration) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  // The shift depends on the duration: for S = 10, duration 2 is written at y - 10, 4 at y + 15
  // and 9 at y + 20. Durations not listed stay on y.
  int at = y;
  switch (duration) {
    case 2: at = y - S; break;
    case 5: at = y + S; break;
    case 4: case 6: case 7: case 8: at = y + S + S / 2; break;
    case 9: at = y + 2 * S; break;
    default: break;
  }
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, at, 42 + duration);
}

void CMarcantoFont::DrawAccidental(int x, int y, int code, bool right) {
  int normal, grace;
  accidentalGlyphs(code, &normal, &grace);
  // An unknown code has no glyph and draws nothing.
  if (m_pFontDC == nullptr || normal < 0) return;
  SelectFont(0);
  // With right set x is the sign's right edge, otherwise its centre.
  SetAlign(right ? kBaseRight : kBaseCentre);
  DrawGlyph(x, y, normal);
}

void CMarcantoFont::DrawGraceAccidental(int x, int y, int code, bool right) {
  int normal, grace;
  accidentalGlyphs(code, &normal, &grace);
  if (m_pFontDC == nullptr || grace < 0) return;
  SelectFont(0);
  SetAlign(right ? kBaseRight : kBaseCentre);
  DrawGlyph(x, y, grace);
}

void CMarcantoFont::DrawDot(int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y + m_nStaffSpace / 3, 52);
}

void CMarcantoFont::DrawTimeSignature(int x, int y, int top, int bottom) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  SelectFont(0);
  SetAlign(kBaseCentre);
  // A bottom number of 0 asks for a single symbol instead of digits, glyph 42 for a top of 2 and
  // 41 for other values.
  if (bottom == 0) {
    DrawGlyph(x, y + S, top == 2 ? 42 : 41);
    return;
  }
  auto digits = [&](int number, int at) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", number);
    int count = 0;
    // The digits are rewritten in place; count never gets ahead of i, so no character is
    // overwritten before it is read.
    for (int i = 0; i < n && count < 10; ++i) {
      if (text[i] < '0' || text[i] > '9') continue;  // a sign draws nothing
      // Relies on the codes of glyphs 0 to 9 being consecutive in the table: 12 becomes Glyph(0) +
      // 1 and Glyph(0) + 2.
      text[count++] = char(Glyph(0) + (text[i] - '0'));
    }
    DrawString(x, at, text, count);
  };
  digits(top, y);
  digits(bottom, y + 2 * S);
}

void CMarcantoFont::DrawArticulationSign(int x, int y, int code, bool above) {
  if (m_pFontDC == nullptr) return;
  // Codes 3 and 9 have separate forms above and below the note and are chosen first, so their -1
  // entries are not read.
  static const int kSigns[] = {52, 53, 56, -1, 58, 57, 121, 122, 120, -1};
  int glyph = 0;
  if (code == 3)
    glyph = above ? 54 : 55;
  else if (code == 9)
    glyph = above ? 68 : 69;
  else if (code >= 0 && code <= 8)
    glyph = kSigns[code];
  SelectFont(0);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y, glyph);
}

void CMarcantoFont::DrawTrillSymbol(int x, int y, int accidental) {
  if (m_pFontDC == nullptr) return;
  // The accidental uses the codes of accidentalGlyphs; other values give the plain sign, glyph 70.
  const int glyph = accidental == 32 ? 72 : accidental == 128 ? 71 : accidental == 8 ? 73 : 70;
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y + m_nStaffSpace / 2, glyph);
}

void CMarcantoFont::DrawTrillWave(int x, int y, int length) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseLeft);
  const char c = char(Glyph(94));
  const int w = m_pFontDC->GetTextExtent(&c, 1).cx;
  // Must come before the division by the width.
  if (w <= 0) return;
  // The number of waves nearest to the length: with w = 30, a length of 100 gives 3 and 110 gives
  // 4.
  const int n = (length + w / 2) / w;
  if (n <= 0) return;
  DrawString(x, y, std::string(size_t(n), c).c_str(), n);
}

void CMarcantoFont::DrawArpeggio(int x, int top, int bottom, bool arrow) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  const int step = int(S * 2.35);
  const int w = int(S * 0.73);
  // A step of 0 would divide by zero below and never end the loop.
  if (step <= 0) return;
  // Centres the row of pieces on the span. For S = 10 the step is 23; a span of 50 leaves 4, so
  // off is 9, and three pieces are written at 59, 36 and 13 below top.
  const int off = (step - (bottom - top) % step) / 2;
  SelectFont(0);
  SetAlign(kBaseRight);
  for (int y = bottom; y >= top - off; y -= step) DrawGlyph(x, y + off, 128);
  if (arrow) {
    // The arrow head points down from the lowest piece. Unlike the glyphs it is drawn with the
    // context's pen and brush, which the caller must have set.
    POINT corners[3] = {{x, bottom - step / 16 + off},
                        {x - w, bottom - step / 16 + off},
                        {x - w / 2, bottom + step / 2 + off}};
    m_pFontDC->Polygon(corners, 3);
  }
}

void CMarcantoFont::DrawBrace(bool upper, int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y, upper ? 92 : 93);
}

void CMarcantoFont::DrawMultiMeasureRestSymbol(int x, int y) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  SelectFont(0);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y + S / 2 + S / 4, 91);
}

void CMarcantoFont::DrawRepeatLastMeasureSymbol(int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y, 118);
}

void CMarcantoFont::DrawRehearsalSymbol(int x, int y, int n, bool second) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y + m_nStaffSpace, second ? 129 + n : 105 + n);
}

void CMarcantoFont::DrawPedalSymbol(int x, int y, int n) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseLeft);
  // The indices run backwards: n = 1 is glyph 115 and n = 2 is 114.
  DrawGlyph(x, y + m_nStaffSpace, 116 - n);
}

void CMarcantoFont::DrawBreathSymbol(int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(0);
  SetAlign(kBaseLeft);
  DrawGlyph(x, y, 123);
}

void CMarcantoFont::DrawSegno(int x, int y) {
  if (m_pFontDC == nullptr) return;
  // Kind 1 and not 0, because its height follows a percentage of the document.
  SelectFont(1);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y, 67);
}

void CMarcantoFont::DrawCoda(int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(1);
  SetAlign(kBaseCentre);
  DrawGlyph(x, y, 117);
}

void CMarcantoFont::DrawToCoda(int x, int y) {
  if (m_pFontDC == nullptr) return;
  SelectFont(10);
  // The words end at x and the sign starts one staff space to the right, so no text width has to
  // be measured.
  SetAlign(kBaseRight);
  DrawString(x, y, "To Coda", 7);
  SelectFont(1);
  SetAlign(kBaseLeft);
  DrawGlyph(x + m_nStaffSpace, y, 117);
}

void CMarcantoFont::DrawTempoMark(int x, int y, int duration, int dots, int bpm) {
  if (m_pFontDC == nullptr) return;
  const int S = m_nStaffSpace;
  SelectFont(0);
  // 33, 35, 37 and the flag codes below are character codes of the music font, not glyph indices,
  // and so bypass Glyph.
  const char note = duration == 3 ? 35 : 33;
  DrawString(x, y, &note, 1);
  int x1 = x + m_pFontDC->GetTextExtent(&note, 1).cx;
  if (duration >= 5 && duration <= 9) {
    // The flag is written above the baseline at the note's right edge and does not move x1.
    const char flag = char(36 + duration);
    DrawString(x1, y - S, &flag, 1);
  }
  if (dots > 0) {
    // At most nine dots are drawn, after a gap as wide as one dot; x1 then moves past the gap and
    // the row.
    const int n = dots < 9 ? dots : 9;
    const std::string row(size_t(n), char(37));
    const int one = m_pFontDC->GetTextExtent(row.c_str(), 1).cx;
    DrawString(x1 + one, y - S / 2, row.c_str(), n);
    x1 += one + m_pFontDC->GetTextExtent(row.c_str(), n).cx;
  }
  SelectFont(3);
  char text[32];
  // Even the longest int fits into the buffer, so n is the true length.
  const int n = std::snprintf(text, sizeof text, " = %d  ", bpm);
  DrawString(x1, y, text, n);
}

// ---------------------------------------------------------------------------
// Texts

void CMarcantoFont::DrawTempoSymbol(int x, int y, int n) {
  // n counts from 1: 1 is "Lento" and 9 is "a tempo"; other numbers draw nothing.
  static const char* const kWords[] = {"Lento",   "Largo",  "Adagio",      "Andante", "Allegro",
                                       "Allegretto", "Presto", "Prestissimo", "a tempo"};
  if (m_pFontDC == nullptr || n < 1 || n > 9) return;
  // No alignment is set here nor in the following texts up to DrawExpression, so the one in force
  // applies, which is base-left directly after Use.
  SelectFont(6);
  DrawString(x, y + m_nStaffSpace / 2, kWords[n - 1], int(std::strlen(kWords[n - 1])));
}

void CMarcantoFont::DrawTempoSymbolUncommon(int x, int y, const CString& text) {
  if (m_pFontDC == nullptr) return;
  SelectFont(6);
  DrawString(x, y + m_nStaffSpace / 2, text, text.GetLength());
}

void CMarcantoFont::DrawAccelerandoSymbol(int x, int y, int t) {
  // Other values of t have no word and draw nothing.
  const char* word = t == 3 ? "accel." : t == 4 ? "decel." : t == 9 ? "rit." : nullptr;
  if (m_pFontDC == nullptr || word == nullptr) return;
  SelectFont(6);
  DrawString(x, y + m_nStaffSpace / 2, word, int(std::strlen(word)));
}

const char* CMarcantoFont::DynaSymbolLetters(int n) {
  static const char* const kMarks[] = {"ppp", "pp",  "p",    "mp",   "mf", "f", "ff",
                                       "fff", "sf",  "sfz",  "pppp", "ffff", "fp"};
  // The table starts at n = 3: 3 gives "ppp" and 15 gives "fp". The null for other numbers is what
  // DrawDynaSymbol tests.
  return n < 3 || n > 15 ? nullptr : kMarks[n - 3];
}

void CMarcantoFont::DrawDynaSymbol(int x, int y, int n) {
  const char* letters = DynaSymbolLetters(n);
  if (m_pFontDC == nullptr || letters == nullptr) return;
  SelectFont(9);
  DrawString(x, y + m_nStaffSpace / 2, letters, int(std::strlen(letters)));
}

void CMarcantoFont::DrawDynaSymbolUncommon(int x, int y, const CString& text) {
  if (m_pFontDC == nullptr) return;
  SelectFont(9);
  DrawString(x, y + m_nStaffSpace / 2, text, text.GetLength());
}

void CMarcantoFont::DrawCrescendoSymbol(int x, int y, bool crescendo) {
  if (m_pFontDC == nullptr) return;
  SelectFont(9);
  const char* word = crescendo ? "crescendo" : "decrescendo";
  DrawString(x, y + m_nStaffSpace / 2, word, int(std::strlen(word)));
}

void CMarcantoFont::DrawAll8Symbol(int x, int y, bool above) {
  if (m_pFontDC == nullptr) return;
  SelectFont(15);
  DrawString(x, y + m_nStaffSpace / 2, above ? "8va" : "8vb", 3);
}

void CMarcantoFont::DrawExpression(int x, int y, const CString& text) {
  if (m_pFontDC == nullptr) return;
  SelectFont(11);
  DrawString(x, y + m_nStaffSpace / 2, text, text.GetLength());
}

void CMarcantoFont::DrawLeftAlignedText(int x, int y, int kind, const char* text) {
  if (m_pFontDC == nullptr || text == nullptr) return;
  SelectFont(kind);
  SetAlign(kBaseLeft);
  DrawString(x, y, text, int(std::strlen(text)));
}

void CMarcantoFont::DrawRightAlignedText(int x, int y, int kind, const char* text) {
  if (m_pFontDC == nullptr || text == nullptr) return;
  SelectFont(kind);
  SetAlign(kBaseRight);
  DrawString(x, y, text, int(std::strlen(text)));
}

void CMarcantoFont::DrawCenteredText(int x, int y, int kind, const char* text) {
  if (m_pFontDC == nullptr || text == nullptr) return;
  SelectFont(kind);
  SetAlign(kBaseCentre);
  DrawString(x, y, text, int(std::strlen(text)));
}

void CMarcantoFont::DrawTopCenteredText(int x, int y, int kind, const char* text) {
  if (m_pFontDC == nullptr || text == nullptr) return;
  SelectFont(kind);
  // Here y is the top of the text, not its baseline as in the three methods above.
  SetAlign(kTopCentre);
  DrawString(x, y, text, int(std::strlen(text)));
}

void CMarcantoFont::DrawTabulatureText(int x, int y, const CString& text, int halo) {
  if (m_pFontDC == nullptr) return;
  const int kind = halo != 0 ? 13 : 14;
  SelectFont(kind);
  SetAlign(kTopLeft);
  // Read only after SelectFont, which fills the height when it makes the font.
  const int h = m_nHeights[EffectiveKind(kind)];
  // Puts the top two thirds of the font height above y: a height of 20 gives y - 13.
  const int top = y - 2 * h / 3;
  if (halo == 0) {
    DrawString(x, top, text, text.GetLength());
    return;
  }
  const int w = halo;
  // The halo is twelve displaced copies in the current text colour. A halo of 3 shifts by -1, 0, 1
  // down and 1, -1, 3, -3 across, so none lies on the text's own place, which takes a call with
  // halo 0.
  const int dys[] = {(-w) / 3, 0, w / 3};
  const int dxs[] = {w / 2, -w / 2, w, -w};
  for (int dy : dys)
    for (int dx : dxs) DrawString(x + dx, top + dy, text, text.GetLength());
}

void CMarcantoFont::DrawTabulatureNumber(int x, int y, int number, int halo) {
  if (m_pFontDC == nullptr) return;
  const int kind = halo != 0 ? 13 : 14;
  SelectFont(kind);
  SetAlign(kTopCentre);
  const int h = m_nHeights[EffectiveKind(kind)];
  const int top = y - 2 * h / 3;
  if (halo == 0) {
    char text[16];
    // snprintf fills the buffer and returns the length while the arguments are evaluated, before
    // DrawString reads it.
    DrawString(x, top, text, std::snprintf(text, sizeof text, "%i", number));
    return;
  }
  // The halo only has to cover the width of the number, so zeros stand in for its digits: one up
  // to 9, two from 10.
  const char* block = number <= 9 ? "0" : "00";
  const int n = int(std::strlen(block));
  const int w = halo;
  for (int dx : {w / 2, -w / 2, w, -w}) DrawString(x + dx, top, block, n);
}

void CMarcantoFont::DrawGuchLabel(int x, int y, CString label, bool small) {
  if (m_pFontDC == nullptr) return;
  // The kinds go in pairs, text and sign, so both shrink by the same proportion in a small label.
  const int textKind = small ? 18 : 16;
  const int signKind = small ? 19 : 17;
  struct Piece {
    std::string text;
    int width;
    int offset;
    int kind;
  };
  const char flat = char(Glyph(35));
  const char sharp = char(Glyph(31));
  // The signs must be measured in their own font; a width taken in the text font would misplace
  // what follows.
  SelectFont(signKind);
  const CSize flatSize = m_pFontDC->GetTextExtent(&flat, 1);
  const CSize sharpSize = m_pFontDC->GetTextExtent(&sharp, 1);
  SelectFont(textKind);
  std::vector<Piece> pieces;
  // The label is cut into pieces first, because the total width must be known before the first one
  // can be placed. "Bb7" becomes the text "B", a flat and the text "7".
  const std::string text(static_cast<const char*>(label), size_t(label.GetLength()));
  std::string run;
  auto flush = [&]() {
    // A sign at the start or two signs in a row leave no text between them, and so no empty piece.
    if (run.empty()) return;
    SelectFont(textKind);
    pieces.push_back({run, m_pFontDC->GetTextExtent(run.c_str(), int(run.size())).cx, 0,
                      textKind});
    run.clear();
  };
  for (char c : text) {
    // Each lower-case b and each # becomes a sign, wherever it stands in the label.
    if (c == 'b') {
      flush();
      // Negative offsets raise the signs: with a glyph height of 40 the flat goes up by 4 and the
      // sharp by 6.
      pieces.push_back({std::string(1, flat), flatSize.cx, -flatSize.cy / 10, signKind});
    } else if (c == '#') {
      flush();
      pieces.push_back({std::string(1, sharp), sharpSize.cx, -sharpSize.cy / 6, signKind});
    } else {
      run += c;
    }
  }
  flush();
  int total = 0;
  for (const Piece& p : pieces) total += p.width;
  // Starts half the total width left of x. Each cx is a piece's left edge, so base-left alignment
  // must be in force; it is not set here.
  int cx = x - total / 2;
  for (const Piece& p : pieces) {
    SelectFont(p.kind);
    DrawString(cx, y + p.offset, p.text.c_str(), int(p.text.size()));
    cx += p.width;
  }
}
