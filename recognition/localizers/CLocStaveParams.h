// The measured metrics of one stave of the page model: its geometry from the
// stave description, running means of the notehead widths and of the beam
// thickness, the stave's trace buffers, and clamping to the page image.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/symbols/FeaturesCalculate.h"

class CLocStaveParams {
 public:
  CLocStaveParams() { Clear(); }

  void Clear();
  // Takes the stave's geometry; q and h are the quarter and half notehead
  // widths, m the staff lines' projection-sum median. Returns m.
  int Set(const StaveDescr* stave, const TiffStruct* page, int q, int h, int m);

  void AddQuarterNoteWidth(int w);
  void AddHalfNoteWidth(int w);
  void SetBeamThickness(int t);
  // A measurement on a stem with n beams weighs 4 - n; none from 4 beams on.
  void AddBeamThickness(int t, int n);

  // The top line's first (last) point; CLocExc_BadStaveParamsCut without a
  // description or with fewer than two cuts.
  CPoint GetTopLeft() const;
  CPoint GetTopRight() const;
  // The bottom line's y at column x along the stave's slope.
  int GetBottom(int x) const;

  int CalculateStaffLinesRatio() const;
  bool AreStaffLinesThick() const { return CalculateStaffLinesRatio() > 230; }
  bool AreStaffLinesThin() const { return CalculateStaffLinesRatio() < 110; }

  // Clamps the rectangle's edges into the page image (0 .. size - 1).
  void CorrectToTiff(CRect& r) const;

  // Installs the stave's eleven trace buffers (done when its stems are
  // stored); entries is how many values buffers 4 and 5, the column and row
  // scans, hold: the larger page dimension is enough for any scan.
  void SetTrBufs(int16_t* (*buffers)[11], int entries) {
    m_trBufs = buffers;
    m_trBufEntries = entries;
  }
  // Trace buffer n of 0..10.
  int16_t* GetTrBuf(int n) const;
  // The values buffers 4 and 5 hold; scans stop there.
  int GetTrBufEntries() const { return m_trBufs ? m_trBufEntries : 0; }

  bool IsSet() const { return m_set != 0; }
  const StaveDescr* GetStaveDescr() const { return m_stave; }
  const TiffStruct* GetTiff() const { return m_tiff; }
  int GetStaveHeight() const { return m_staveHeight; }
  int GetLineDistance() const { return m_stave ? m_stave->w[StaveDescr::kSpacing] : 0; }
  int GetLineThickness() const { return m_stave ? m_stave->w[StaveDescr::kLineThickness] : 0; }
  int GetQuarterNoteWidth() const { return m_quarter.mean; }
  int GetHalfNoteWidth() const { return m_half.mean; }
  int GetBeamThickness() const { return m_beam.mean; }
  // How much the beam thickness is measured: 1 for the estimate alone.
  int GetBeamThicknessWeight() const { return m_beam.count; }
  int GetLinesProjectionMedian() const { return m_median; }
  double GetSlope() const { return m_slope; }
  // The median width of the stave's sticks, once its stems are stored.
  void SetStickWidth(int w) { m_stickWidth = w; }
  int GetStickWidth() const { return m_stickWidth; }

 private:
  struct Mean {
    int mean, count, sum;
    void Reset(int v, int n) { mean = v; count = n; sum = v * n; }
    void Add(int v, int w) {
      count += w;
      sum += w * v;
      mean = count ? (sum + count / 2) / count : 0;
    }
  };

  int m_set;
  const StaveDescr* m_stave;
  const TiffStruct* m_tiff;
  int m_staveHeight;
  Mean m_quarter;
  Mean m_half;
  Mean m_beam;
  int m_median;
  int16_t* (*m_trBufs)[11];
  int m_trBufEntries;
  double m_slope;
  int m_stickWidth;
};
