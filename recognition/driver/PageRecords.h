// The plain records that carry one page through recognition: the 16-bit
// rectangle and point of the classic routines, the page header of the 1-bit
// page, the page description with its staves and their vertical cuts, and
// the accessor that interpolates a stave's cuts at any x.
#pragma once

#include <cstdint>

struct QZRECT {
  int16_t left, top, right, bottom;  // right and bottom exclusive
};

struct tagQZPOINT {
  int16_t x, y;
};

// The page header of the 1-bit page. Rows are stored bottom-up, each
// ((width + 31) >> 5) * 4 bytes. Polarity 1: a 1-bit is paper and a 0-bit
// ink; polarity 0: every byte is inverted before use (a 1-bit is ink).
struct TiffStruct {
  uint16_t width;
  uint16_t height;
  uint16_t rowBytes;
  uint32_t byteSize;
  int16_t polarity;
};

constexpr int kMaxCutLines = 12;
constexpr int kMaxStaves = 36;
constexpr int kMaxCuts = 9;

// A vertical cut through a stave: the y of each staff line at one x.
struct StaveVCut {
  int32_t x;
  int32_t lineCount;
  int32_t y[kMaxCutLines];
  int32_t spacing;  // margin value copied with the cut
  int32_t GetTop(int margin) const { return lineCount <= 3 ? y[0] - margin : y[0]; }
  int32_t GetBottom(int margin) const {
    return lineCount <= 0 ? 0 : lineCount <= 3 ? y[lineCount - 1] + margin : y[lineCount - 1];
  }
  // From the first line to the last, both included (one row for a cut of
  // one line or none; a count beyond the array reads its last line).
  int32_t GetStaffHeight() const {
    const int n = lineCount < 1 ? 1 : lineCount > kMaxCutLines ? kMaxCutLines : int(lineCount);
    return y[n - 1] - y[0] + 1;
  }
};

// One stave: 24 header words, then its cuts in ascending x.
struct StaveDescr {
  int32_t w[24];
  StaveVCut cut[kMaxCuts];
  enum Word {
    kConnection = 0, kSystem = 1, kBarFlags = 2, kBracket = 4, kBrace = 6, kLineThickness = 7, kSpacing = 8,
    kDrift = 9, kLeftX = 10, kRightX = 11, kMargin15 = 15, kMargin16 = 16, kBlackStart = 17,
    kBlackEnd = 18, kCutCount = 19, kBroken = 20, kOssia = 23
  };
};

// A row of a barline table: entry 0 the header (value 0 the entries in use
// counting the header), entries 1 and up a QZRECT around a barline and its
// kind. A table holds one row per stave of the page description.
constexpr int kBarEntries = 150;
typedef int16_t BarlineRow[kBarEntries][5];

struct PageDescr {
  int32_t staveCount;
  int32_t previousStave;
  int32_t currentStave;
  int32_t nextStave;
  int32_t skew;
  StaveDescr* current;
  StaveDescr stave[kMaxStaves];
};

// Reads the cuts of a stave of the current page, interpolating between them.
class CStaffCuts {
 public:
  explicit CStaffCuts(PageDescr*& page) : m_page(page) {}
  // Fills cut (x given) for the stave; 1 when interpolated, 0 when an end
  // cut was copied whole.
  int GetStaveCutForDescr(StaveVCut& cut, const StaveDescr& stave) const;
  // The same on the page's current stave.
  int GetStaveCut(StaveVCut& cut) const;

 private:
  PageDescr*& m_page;
};

// Rectangle operations of the classic routines (16-bit, right and bottom
// exclusive).
bool SetSmallRect(QZRECT* r, int left, int top, int right, int bottom);
bool IsQZRectEmpty(const QZRECT* r);
bool OffsetQZRect(QZRECT* r, int dx, int dy);
bool IntersectQZRectX(const QZRECT* a, const QZRECT* b);
bool IntersectQZRect(QZRECT* out, const QZRECT* a, const QZRECT* b);
bool UnionQZRect(QZRECT* out, const QZRECT* a, const QZRECT* b);
bool IntersectImageQZRect(const TiffStruct* page, QZRECT* out, const QZRECT* in);
bool InflateQZRect(const TiffStruct* page, QZRECT* r, int dx, int dy);
