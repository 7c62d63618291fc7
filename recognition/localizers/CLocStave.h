// A stave of the page model: its parameters and up to 256 stems in a fixed
// array, ordered by the left edge of the stem rectangle from right to left
// (stem 0 the rightmost). The per-stave stages are built with the page
// stages for stems and noteheads.
#pragma once

#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Rect.h"

class CLocPage;

class CLocStave {
 public:
  static constexpr int kMaxStems = 256;

  CLocStave(CLocPage* page, int index) : m_page(page), m_index(index) {}
  CLocStave(const CLocStave&) = delete;
  // A full copy of the other stave's parameters and stems; this stave keeps
  // its page and index.
  CLocStave& operator=(const CLocStave& other);

  int GetIndex() const { return m_index; }
  int GetStemCount() const { return m_stemCount; }
  CLocStaveParams& GetParams() { return m_params; }
  const CLocStaveParams& GetParams() const { return m_params; }

  // Stem n of the 256 slots; CLocExc_BadNumStem outside them.
  CLocStem& GetLocStem(int n);
  const CLocStem& GetLocStem(int n) const;
  // Removes stem n of 0..count - 1, closing the gap; CLocExc_BadNumStem
  // otherwise.
  void RemoveStem(int n);
  // Inserts a copy at the position (0..count); CLocExc_NoEmptyStem when the
  // stave is full, CLocExc_BadNumStem for a position outside.
  void InsertStem(int position, const CLocStem& stem);
  // The stem whose stick is nearest the point's column; null without stems.
  const CLocStem* GetNearestLocStem(const CPoint& pt) const;
  // A stem stands where the stem would go: the nearest stem's note rectangle
  // overlaps the stem's by at least 55 % of the smaller of the two.
  bool IsPositionOccupied(const CLocStem& stem) const;

  // The rectangle meets the stave's band: between its left and right x, and
  // between its top and bottom line at the rectangle's centre column.
  bool Intersects(const varnok::Rect& r) const;
  // Rows between the rectangle and the stave's band at its centre column; 0
  // when they overlap.
  int VerticalDistance(const varnok::Rect& r) const;
  // The rows of the top and the bottom line at column x along the stave's
  // slope; false without stave parameters.
  bool GetCrossSection(int x, int& top, int& bottom) const { return BandAt(x, top, bottom); }

 private:
  bool BandAt(int x, int& top, int& bottom) const;

  CLocPage* m_page;
  int m_index;
  int m_stemCount = 0;
  CLocStaveParams m_params;
  CLocStem m_stems[kMaxStems];
};
