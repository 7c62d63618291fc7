// CDensinity: the ink fraction of a picture on a k x k grid of cells; value
// i is cell row i / k, cell column i mod k.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CDensinity {
 public:
  CDensinity() = default;
  ~CDensinity() { Clear(); }
  CDensinity(const CDensinity&) = delete;
  CDensinity& operator=(const CDensinity&) = delete;

  // Computes nothing for a picture of fewer than 2 pixels or smaller than
  // k in either direction; pixels past the last whole cell are left out.
  void GetDensinity(CPictureInterface* pic, int k);
  double GetDensinity(int i) const { return (i >= 0 && i < m_size) ? m_values[i] : 0.0; }
  int GetSize() const { return m_size; }
  void Clear();

 private:
  int m_size = 0;
  int m_width = 0;
  int m_height = 0;
  double* m_values = nullptr;
};
