// CProjection: ink projections of a picture in groups of d columns (rows):
// each value is the ink of its group divided by d, truncated.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CProjection {
 public:
  CProjection() = default;
  ~CProjection() { Clear(); }
  CProjection(const CProjection&) = delete;
  CProjection& operator=(const CProjection&) = delete;

  // width / d values, one per group of d columns.
  void GetVerticalProjection(CPictureInterface* pic, int d);
  // height / d values, one per group of d rows.
  void GetHorizontalProjection(CPictureInterface* pic, int d);
  int GetSize() const { return m_size; }
  int GetProjection(int i) const { return (i >= 0 && i < m_size) ? m_values[i] : 0; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetMax() const { return m_size; }
  void SetSize(int n);
  void Clear();

 private:
  void Compute(CPictureInterface* pic, int d, bool columns);

  int m_width = 0;
  int m_height = 0;
  int m_size = 0;
  int* m_values = nullptr;
};
