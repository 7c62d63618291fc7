// The arpeggio lines of a page: strokes found one at a time are joined
// into arpeggios, each arpeggio learns which staves it reaches, and at
// insertion time each is attached to the chord it precedes on every stave
// it reaches, the parts on two staves linked.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CLocPage;
class CLocScoreCreator;
class CVerticalEventChunk;
class CArpeggioChunk;

class CArpeggio {
 public:
  static constexpr int kMaxArpeggios = 100;

  explicit CArpeggio(CLocPage* page) : m_page(page) {}

  // Adds a stroke found on the stave, or joins it to the arpeggio it
  // continues up or down. 0 when the stroke is new and the page already
  // holds the most arpeggios (the stroke is dropped), else 1.
  int AddArpeggio(const CRect& r, short stave);
  // The highest and lowest stave arpeggio k reaches from stave s.
  void ImproveArpeggioLength(int stave, int k);
  // The first arpeggio not yet attached on the stave that reaches it and
  // lies just left of the chord, overlapping it vertically.
  bool IsArpeggio(short stave, const CRect& chord, QZRECT& out, short& index) const;
  // Attaches arpeggio index to the event; returns 1.
  int InsertArpeggioToVe(CLocScoreCreator& creator, int ctx, CVerticalEventChunk* ve, QZRECT rect, short index,
                         int unused1, int unused2);
  // Attaches every arpeggio of the page to its chords, stave by stave; 0
  // when the creator cannot give or select a system or stave. The page's
  // arpeggios are emptied.
  int InsertToQVF(CLocScoreCreator& creator, int ctx);
  void Clear() { m_count = 0; }

  int GetCount() const { return m_count; }
  const QZRECT& GetRect(int k) const { return m_rects[k]; }
  int GetUpperStave(int k) const { return m_upper[k]; }
  int GetLowerStave(int k) const { return m_lower[k]; }
  double GetTolerance() const { return m_horizontalTolerance; }
  // The rectangles held, for the barline manager.
  std::vector<QZRECT> GetRects() const { return std::vector<QZRECT>(m_rects, m_rects + m_count); }

 private:
  CLocPage* m_page;
  short m_count = 0;
  double m_horizontalTolerance = 0.0;
  double m_verticalTolerance = 0.0;
  QZRECT m_rects[kMaxArpeggios] = {};
  uint8_t m_inserted[kMaxArpeggios] = {};
  CArpeggioChunk* m_elements[kMaxArpeggios] = {};
  short m_upper[kMaxArpeggios] = {};
  short m_lower[kMaxArpeggios] = {};
};
