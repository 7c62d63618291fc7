// Octave lines of a recognised page: an "8" (or what the text recogniser
// reads as "g") followed by a dotted line that ends in a short hook, above
// or below a stave. The free areas above and below each stave are copied
// into a small bit image and split into connected pieces; small pieces are
// dashes, dashes of like size in a row make dotted lines, and a dotted line
// with an eight at its left is an octave line. The hook at its end tells on
// which side of the stave it belongs; lines on the wrong side, or claimed
// by two staves, are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocStaveParams.h"

class CLocPage;
class CLocScoreCreator;
class CProgressInterface;
class CRLE;

// A 1-bit scratch image: pixel (x, y) is bit x mod 8 of byte
// (x + y * stride) / 8, lowest bit first; the stride is the width rounded up
// to a multiple of 8.
class CLocImgCopy {
 public:
  CLocImgCopy(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool GetAt(int x, int y) const;
  void SetAt(int x, int y);
  void ClearAt(int x, int y);
  // Sets pixels x0 to x1 - 1 of row y.
  void SetHLineAt(int x0, int x1, int y);

 private:
  int m_width, m_height, m_stride;
  std::vector<uint8_t> m_bits;
};

// Dashes of one dotted line, left to right.
struct CLocDottedLine {
  std::vector<CRect> dashes;
};

// One octave line: its dashes, its rectangle (from the eight to the end of
// the line), its stave (-1: to be dropped) and the side of its hook (1
// below the line's end, -1 above it, 0 none found).
struct CLocAll8 {
  std::vector<CRect> dashes;
  CRect rect{0, 0, 0, 0};
  int stave = 0;
  int direction = 0;
};

class CLocOttava {
 public:
  CLocOttava(CRLE* rle, CLocPage* page);
  CLocOttava(const CLocOttava&) = delete;
  CLocOttava& operator=(const CLocOttava&) = delete;

  // The areas above and below every stave; one progress step per stave.
  void Localize(const PageDescr* page, CProgressInterface* progress);
  // One area: its dashes, their dotted lines and the octave lines among
  // them. The flag is not used.
  void LocalizeInRect(const CRect& area, bool above);
  void LocalizeElements(const CRect& area, bool skipTop, bool skipBottom);
  void CreateImgCopy(CLocImgCopy& image, const CRect& area) const;
  void FloodFillRect(const CRect& area, const CPoint& seed, CLocImgCopy& image, bool skipTop, bool skipBottom);
  void CreateDottedLines();
  void Recognize8();
  void CheckUpDown(CLocAll8& line);
  void RemoveIncorrectAll8();

  // The rectangle meets an octave line.
  bool IsAll8(const CRect& r) const;
  void InsertToEMF(CLocScoreCreator& creator, int n) const;
  void Clear();

  // Buffer i (0 or 1) with room for at least n values.
  int16_t* GetBuffer(int i, int n);
  static bool ToShortLine(const CLocDottedLine& line) { return line.dashes.size() < 2; }
  static bool RemoveAll8IfIncorrect(const CLocAll8& line) { return line.stave == -1; }

  // Makes stave i current (its parameters copied); false when the page
  // has no parameters for it.
  bool SetStave(int i);
  const std::vector<CRect>& GetElements() const { return m_elements; }
  const std::vector<CLocDottedLine>& GetDottedLines() const { return m_dotted; }
  const std::vector<CLocAll8>& GetLines() const { return m_lines; }
  std::vector<CLocAll8>& GetLines() { return m_lines; }

 private:
  // The stave's top and bottom line at column x (stave n, or the current).
  int Top(int n, int x) const;
  int Bottom(int n, int x) const;
  void RemoveMarked();
  bool HasStave(int n) const;

  CLocPage* m_page;
  CRLE* m_rle;
  CLocStaveParams m_params;
  const StaveDescr* m_stave = nullptr;
  const PageDescr* m_pageDescr = nullptr;
  int m_staveIndex = 0;
  int m_staveCount = 0;
  std::vector<CRect> m_elements;
  std::vector<CLocDottedLine> m_dotted;
  std::vector<CLocAll8> m_lines;
  std::vector<int16_t> m_buffers[2];
};
