/*
 * Reads one element record from the loader and answers questions about its fields. LoadBasicHeader
 * has to run before LoadChunkContents: the second picks its branch by the type code the first has
 * stored, and both move the same read position onward. The getters then interpret the raw bytes
 * kept in the header and contents, so they give zeros until the record is loaded. The arc and
 * rounding helpers are plain arithmetic; RecalcArcPoints applies the former to arcs of old files
 * while their points are still in file pixels.
 */
#include "score-model/structure/CQVF1xChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "file-formats/native/CQVFLoader.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"
#include "score-model/elements/CStemArticulation.h"

namespace {

// The reference to an array of five characters lets the compiler accept four-letter literals and
// refuse shorter or longer ones.
bool Is(uint32_t type, const char (&code)[5]) { return type == QVF1xCode(code); }

}  // namespace

unsigned int CQVF1xChunk::U8() { return m_pLoader->GetValue(1); }
unsigned int CQVF1xChunk::U16() { return m_pLoader->GetValue(2); }
// The cast through 16 bits restores the sign: the bytes FF FF give -1, not 65535.
int CQVF1xChunk::S16() { return static_cast<int16_t>(m_pLoader->GetValue(2)); }
// Reads and drops the bytes one at a time, so a skip over the end of the data leaves the loader
// marked just as a kept field does.
void CQVF1xChunk::Skip(int count) {
  for (int i = 0; i < count; ++i) (void)m_pLoader->GetValue(1);
}

void CQVF1xChunk::LoadBasicHeader(int resolution) {
  const unsigned short version = m_pLoader->GetVersion();
  m_Hdr.type = m_pLoader->GetValue(4);
  // From version 285 four bytes follow the type code; before it there are two, the slot count
  // sharing its byte with a top bit that is masked off and no flags being stored, so such records
  // are not hidden.
  if (version >= 285) {
    m_Hdr.slots = static_cast<int>(U8());
    m_Hdr.flags = static_cast<int>(U8());
    m_Hdr.anchorX = Scaled(S16(), resolution);
  } else {
    m_Hdr.slots = static_cast<int>(U8() & 0x7F);
    m_Hdr.anchorX = static_cast<int>(U8());
    m_Hdr.flags = 0;
  }
  // Type codes are held big-endian, so their last character is the low byte.
  const char last = static_cast<char>(m_Hdr.type & 0xFF);
  // Records of these types store no rectangle. Reading one would swallow eight bytes of their
  // contents; theirs stays all zero.
  if (last == '~' || last == '^') return;
  m_Hdr.rect.left = Scaled(S16(), resolution);
  // Kept unscaled as well, because RecalcArcPoints compares it for equality with points that are
  // still in file pixels.
  m_nFileTop = S16();
  m_Hdr.rect.top = Scaled(m_nFileTop, resolution);
  m_Hdr.rect.right = Scaled(S16(), resolution);
  m_Hdr.rect.bottom = Scaled(S16(), resolution);
}

// Each branch has to consume exactly the bytes its type has in the file's version. No length is
// read with a record, so one byte too many or too few would shift every record after it. A type
// without a branch consumes nothing.
void CQVF1xChunk::LoadChunkContents(int resolution) {
  const unsigned short v = m_pLoader->GetVersion();
  const uint32_t t = m_Hdr.type;
  if (Is(t, "stem")) {
    m_Contents.duration = static_cast<int>(U8());
    m_Contents.dots = static_cast<int>(U8());
    m_Contents.stemFlags = static_cast<int>(U8());
    m_Contents.voice = static_cast<int>(U8());
    Skip(1);
    m_Contents.articulation[0] = static_cast<int>(U8());
    // Older stems have one articulation byte followed by three dropped ones. Their entries 1 to 5
    // stay 0, so they give no fermata, bowing or tremolo.
    if (v < 273) {
      Skip(3);
    } else {
      for (int i = 1; i < 6; ++i) m_Contents.articulation[i] = static_cast<int>(U8());
      Skip(1);
      // The additions pile up with the version: after the six articulation bytes version 289 skips
      // 1 + 3 bytes, version 293 one more, and version 296 has 1 + 3 + 1 + 4 = 9.
      if (v > 288) Skip(3);
      if (v > 292) Skip(1);
      if (v > 295) Skip(4);
    }
  } else if (Is(t, "not~")) {
    Skip(1);
    m_Contents.step = static_cast<int>(U8());
    Skip(2);
    m_Contents.accidental = static_cast<int>(U8());
    Skip(v < 290 ? 1 : 2);
    if (v > 273) Skip(2);
  } else if (Is(t, "vrte") || Is(t, "grcn")) {
    Skip(6);
    if (v > 265) m_Contents.textRef = static_cast<int>(U16());
  } else if (Is(t, "clef") || Is(t, "dyns") || Is(t, "repe")) {
    m_Contents.code = static_cast<int>(U8());
    Skip(1);
  } else if (Is(t, "kysg")) {
    Skip(4);
    // The byte 16 means sharps; any other value is taken as flats, even when the count read next
    // is 0.
    m_Contents.accidental = U8() == 16 ? 128 : 32;
    m_Contents.count = static_cast<int>(U8());
    Skip(1);
  } else if (Is(t, "tmsg")) {
    Skip(2);
    m_Contents.numerator = static_cast<int>(U8());
    m_Contents.denominator = static_cast<int>(U8());
  } else if (Is(t, "barl")) {
    Skip(4);
    m_Contents.code = static_cast<int>(U8());
    Skip(1);
    m_Contents.altEnding = static_cast<int>(U8());
    m_Contents.altCount = static_cast<int>(U8());
  } else if (Is(t, "text")) {
    m_Contents.textRef = static_cast<int>(U16());
    Skip(2);
  } else if (Is(t, "guch")) {
    m_Chord.Load(*m_pLoader);
  } else if (Is(t, "temk")) {
    m_Contents.noteValue = static_cast<int>(U16());
    m_Contents.tempo = static_cast<int>(U16());
  } else if (Is(t, "temp")) {
    m_Contents.code = static_cast<int>(U8());
    Skip(1);
    if (v > 289) Skip(4);
  } else if (Is(t, "brth") || Is(t, "bowg") || Is(t, "fing") || Is(t, "pedl")) {
    m_Contents.code = static_cast<int>(U8());
  } else if (Is(t, "rept") || Is(t, "rep-")) {
    Skip(3);
  } else if (Is(t, "arpg")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(2);
    m_Contents.code = static_cast<int>(U8());
    if (v > 298) m_Contents.durationProperty = static_cast<int>(U8());
  } else if (Is(t, "beam")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(2);
    if (v >= 280) {
      m_Contents.points[0].x = Scaled(static_cast<int>(U16()), resolution);
      m_Contents.points[1].x = Scaled(static_cast<int>(U16()), resolution);
    }
  } else if (Is(t, "bea~")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(2);
  } else if (Is(t, "tupl")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(2);
    if (v >= 280) Skip(4);
    m_Contents.numerator = static_cast<int>(U8());
    m_Contents.denominator = static_cast<int>(U8());
    Skip(4);
  } else if (Is(t, "tup~")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(6);
  } else if (Is(t, "tril")) {
    m_Contents.symbol = static_cast<int>(U16());
    m_Contents.code = static_cast<int>(U8());
    // -1 stands for no stored voice. GetVoice keeps it, since the remainder of a negative number
    // is negative in C++.
    m_Contents.voice = -1;
    // Version 291 puts the voice right after the code; later versions have one more byte in
    // between.
    if (v == 291) {
      m_Contents.voice = S16();
    } else if (v > 291) {
      Skip(1);
      m_Contents.voice = S16();
    }
  } else if (Is(t, "tri-")) {
    Skip(3);
    m_Contents.voice = v > 290 ? S16() : -1;
  } else if (Is(t, "slur") || Is(t, "slu-") || Is(t, "tieb") || Is(t, "tie-")) {
    const bool slur = Is(t, "slur") || Is(t, "slu-");
    m_Contents.symbol = static_cast<int>(U16());
    Skip(1);
    // All four points are read in file order as raw pixels; scaling waits until the arc has been
    // completed below.
    for (Point& p : m_Contents.points) {
      p.x = S16();
      p.y = S16();
    }
    Skip(4);
    m_Contents.voice = -1;
    // Slurs gained their voice at version 291, ties at 294, and from 295 a slur has one further
    // byte. The two kinds share the rest of the layout.
    if (slur && v > 290) m_Contents.voice = S16();
    if (!slur && v > 293) m_Contents.voice = S16();
    if (slur && v > 294) Skip(1);
    // The control points of an arc stored by its ends are made in file
    // pixels, the unit their constants are given in; then every point is
    // scaled.
    if (v < 266) RecalcArcPoints(!slur);
    for (Point& p : m_Contents.points) {
      p.x = Scaled(p.x, resolution);
      p.y = Scaled(p.y, resolution);
    }
  } else if (Is(t, "acct") || Is(t, "cres") || Is(t, "ritt") || Is(t, "all8")) {
    m_Contents.symbol = static_cast<int>(U16());
    Skip(2);
    // The code grew from one byte to two at version 278, which also moves whatever follows it.
    m_Contents.code = static_cast<int>(v < 278 ? U8() : U16());
    if ((Is(t, "acct") || Is(t, "cres")) && v > 289) Skip(2);
    if (Is(t, "ritt") && v > 296) Skip(2);
    m_Contents.voice = -1;
    if ((Is(t, "cres") || Is(t, "all8")) && v > 290) m_Contents.voice = S16();
  } else if (Is(t, "acc^") || Is(t, "cre^") || Is(t, "rit^") || Is(t, "all^")) {
    // Nothing of these end records is kept, but their length still matters: 7 bytes before version
    // 278, 6 up to 283 and 8 from 284, plus the later additions by type.
    Skip(6);
    if (v < 278) Skip(1);
    if (v > 283) Skip(2);
    if ((Is(t, "acc^") || Is(t, "cre^")) && v > 289) Skip(2);
    if (Is(t, "rit^") && v > 296) Skip(2);
    if ((Is(t, "cre^") || Is(t, "all^")) && v > 290) Skip(2);
  } else if (Is(t, "dyna")) {
    m_Contents.symbol = static_cast<int>(U16());
    m_Contents.code = static_cast<int>(U8());
    if (v > 289) Skip(1);
    m_Contents.voice = v > 290 ? S16() : -1;
  } else if (Is(t, "dyn-")) {
    Skip(3);
    if (v > 289) Skip(1);
    m_Contents.voice = v > 290 ? S16() : -1;
  } else if (Is(t, "pedd")) {
    m_Contents.symbol = static_cast<int>(U16());
    m_Contents.count = static_cast<int>(v < 275 ? U8() : U16());
    m_Contents.code = static_cast<int>(U8());
  } else if (Is(t, "ped^") || Is(t, "ped~")) {
    if (v < 275) {
      // Before version 275 both codes have the same layout, so a "ped~" record is renamed and the
      // importer treats the two alike. The local type code keeps the value as read.
      m_Hdr.type = QVF1xCode("ped^");
      m_Contents.symbol = static_cast<int>(U16());
      m_Contents.count = static_cast<int>(U8());
      m_Contents.code = static_cast<int>(U8());
      m_Contents.points[0].x = Scaled(S16(), resolution);
    } else {
      // From version 275 the offset comes first and the count has two bytes; in the older layout
      // the offset is last.
      m_Contents.points[0].x = Scaled(S16(), resolution);
      m_Contents.symbol = static_cast<int>(U16());
      m_Contents.count = static_cast<int>(U16());
      m_Contents.code = static_cast<int>(U8());
    }
  }
}

bool CQVF1xChunk::IsStemUp() const { return m_Hdr.type == QVF1xCode("stem") && (m_Contents.stemFlags & 8) != 0; }

bool CQVF1xChunk::IsRest() const { return m_Hdr.type == QVF1xCode("stem") && m_Contents.stemFlags == 0; }

int CQVF1xChunk::GetFermata() const {
  const int byte = m_Contents.articulation[4];
  // The low bit without bit 2 counts as no fermata. The upper bits of the same byte hold the
  // bowing marks.
  if ((byte & 3) == 3) return 1;
  if ((byte & 3) == 2) return -1;
  return 0;
}

int CQVF1xChunk::GetAccidental() const {
  // A trill keeps its accidental in the code byte; reading one leaves the accidental field at 0,
  // so codes outside this table give 0.
  if (m_Hdr.type != QVF1xCode("tril")) return m_Contents.accidental;
  switch (m_Contents.code) {
    case 2: return 128;
    case 1: return 0;
    case 4: return 32;
    case 6: return 8;
    default: return m_Contents.accidental;
  }
}

int CQVF1xChunk::GetBarlineType() const {
  return m_Hdr.type != QVF1xCode("barl") ? 1 : BarlineTypeOfCode(m_Contents.code);
}

// Several codes share one type, so the code cannot be recovered from the result. Unlisted codes
// fall back to 1, the answer for records that are no barline.
int CQVF1xChunk::BarlineTypeOfCode(int code) {
  switch (code) {
    case 131: case 146: return 2;
    case 132: case 133: case 142: return 3;
    case 134: case 136: case 143: return 4;
    case 135: case 137: case 144: return 5;
    case 138: case 139: case 140: case 145: return 6;
    default: return 1;
  }
}

unsigned int CQVF1xChunk::GetBarlineAltEndSheme() const {
  // The low four bits give the first ending and the high four mark an ending. With altEnding 0x12
  // and altCount 2, endings 2 and 3 set bits 1 and 2, so the result is 6.
  const int first = m_Contents.altEnding & 0x0F;
  if (first == 0) return 0;
  unsigned int set = 0;
  // Endings first .. first + count - 1, bit k for ending k + 1; numbers
  // beyond the 32 bits of the set are dropped.
  for (int n = first; n < first + m_Contents.altCount; ++n)
    if (n >= 1 && n <= 32) set |= 1u << (n - 1);
  return set;
}

void CQVF1xChunk::GetTupletData(int& numerator, int& denominator, CString& text) const {
  const int n = numerator = m_Contents.numerator, d = denominator = m_Contents.denominator;
  // Both numbers have to match for the short text: 5 and 4 give "5", while 5 and 3 give "5:3".
  const char* usual = n == 2 && d == 3   ? "2"
                      : n == 3 && d == 2 ? "3"
                      : n == 4 && d == 3 ? "4"
                      : n == 5 && d == 4 ? "5"
                      : n == 6 && d == 4 ? "6"
                      : n == 7 && d == 2 ? "7"
                                         : nullptr;
  if (usual != nullptr) {
    text = CString(usual);
    return;
  }
  // Each number comes from one byte, so the longest text is "255:255" and fits easily.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%i:%i", n, d);
  text = CString(buffer);
}

void CQVF1xChunk::GetStemArticulation(CStemArticulation& articulation) const {
  // Two bits of one byte: the higher alone is a mark above, both a mark
  // below.
  auto pair = [this](int byte, int high, int low) -> signed char {
    // Byte numbers count from 1 here and array entries from 0. With 128 and 64 as the bits, the
    // byte 0xC0 gives 1, 0x80 gives -1, and 0x40 alone gives 0.
    const int value = m_Contents.articulation[byte - 1];
    if ((value & high) == 0) return 0;
    return (value & low) != 0 ? 1 : -1;
  };
  articulation.Set(CStemArticulation::kStaccato, pair(1, 128, 64));
  articulation.Set(CStemArticulation::kAccent, pair(1, 8, 4));
  articulation.Set(CStemArticulation::kStrongAccent, pair(1, 2, 1));
  articulation.Set(CStemArticulation::kTurn, pair(4, 128, 64));
  articulation.Set(CStemArticulation::kTenuto, pair(1, 32, 16));
  articulation.Set(CStemArticulation::kMordent, pair(2, 128, 64));
  articulation.Set(CStemArticulation::kInvertedMordent, pair(3, 128, 64));
  articulation.Set(CStemArticulation::kTremolo, static_cast<signed char>(m_Contents.articulation[5] & 7));
  // This byte also carries the fermata in its low bits. When both bowing bits are set, 64 wins.
  const int bowing = m_Contents.articulation[4];
  articulation.Set(CStemArticulation::kBowing, (bowing & 64) != 0 ? -2 : (bowing & 128) != 0 ? -1 : 0);
}

void CQVF1xChunk::QZArcPoints(const Point& a, const Point& b, bool tie, Point& nearA, Point& nearB) {
  nearA = a;
  nearB = b;
  // Two ends in one place have no curve: both control points stay on it.
  if (a.x != b.x || a.y != b.y) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // Halves upward for a positive value, toward zero for a negative one.
    auto round = [](double value) { return value >= 0 ? std::floor(value + 0.5) : std::ceil(value); };
    // The apex lies off the middle of the chord by 0.4 of its length, at a right angle. For a
    // (0,0) and b (200,0) it is (100,-80), above the chord as y grows downward; exchanging a and b
    // moves it below.
    const double mx = (static_cast<long long>(a.x) + b.x) / 2 + round(0.8 * dy * 0.5);
    const double my = (static_cast<long long>(a.y) + b.y) / 2 - round(0.8 * dx * 0.5);
    // The share of the way to the apex shrinks with the chord's length, so long arcs flatten. At
    // length 200 a slur gets 130 / 200 = 0.65, capped to 0.5, and its control points are (50,-40)
    // and (150,-40); a tie gets 0.7, which the next line lowers to about 0.37.
    double k = (tie ? 140.0 : 130.0) / std::sqrt(dx * dx + dy * dy);
    if (tie && k > 0.1 && k < 1) k = (k - 0.1) * 0.4 / 0.9 + 0.1;
    k = std::min(k, tie ? 0.6 : 0.5);
    nearA = {static_cast<int>(a.x + (mx - a.x) * k), static_cast<int>(a.y + (my - a.y) * k)};
    nearB = {static_cast<int>(b.x + (mx - b.x) * k), static_cast<int>(b.y + (my - b.y) * k)};
  }
}

int CQVF1xChunk::round(double value, double& carry) {
  if (!std::isfinite(value) || !std::isfinite(carry)) {
    carry = 0;
    return 0;
  }
  // Outside the range of int nothing is rounded: the value is held there.
  const double t = std::trunc(std::clamp(value, -2147483647.0, 2147483646.0));
  const double wanted = value + carry;
  // Equal distances go to t + 1. The clamp above stops one short of the largest int, so t + 1
  // still fits the cast.
  const double result = std::fabs(wanted - (t + 1)) <= std::fabs(wanted - t) ? t + 1 : t;
  carry = result - value;
  return static_cast<int>(result);
}

void CQVF1xChunk::RecalcArcPoints(bool tie) {
  const Point p3 = m_Contents.points[2], p4 = m_Contents.points[3];
  // An end on the rectangle's top edge means the curve hangs below its ends. The ends are then
  // passed right to left, otherwise left to right, which is how QZArcPoints is told the side to
  // bend to.
  const bool atTop = p4.y == m_nFileTop || p3.y == m_nFileTop;
  const bool swap = (!atTop && p3.x > p4.x) || (atTop && p3.x < p4.x);
  const Point a = swap ? p4 : p3, b = swap ? p3 : p4;
  Point nearA = a, nearB = b;
  QZArcPoints(a, b, tie, nearA, nearB);
  // Undoes the exchange, so that each control point is again paired with the end it belongs to.
  const Point nearP3 = swap ? nearB : nearA, nearP4 = swap ? nearA : nearB;
  // Either way the result runs end, its control point, the other control point, the other end. The
  // importer relies on this: it compares points 0 and 1 to learn which way a tie bends.
  if (atTop) {
    m_Contents.points[0] = p3;
    m_Contents.points[1] = nearP3;
    m_Contents.points[2] = nearP4;
    m_Contents.points[3] = p4;
  } else {
    m_Contents.points[0] = p4;
    m_Contents.points[1] = nearP4;
    m_Contents.points[2] = nearP3;
    m_Contents.points[3] = p3;
  }
}
