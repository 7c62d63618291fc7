// CTransitions: the number of ink runs along every row (column) of a
// picture, and their total.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CTransitions {
 public:
  CTransitions() = default;
  ~CTransitions() { Clear(); }
  CTransitions(const CTransitions&) = delete;
  CTransitions& operator=(const CTransitions&) = delete;

  // Runs per row; the horizontal total.
  void GetHorizontalTransitions(CPictureInterface* pic);
  // Runs per column; the vertical total.
  void GetVerticalTransitions(CPictureInterface* pic);
  int GetHorizontalTransition() const { return m_horizontal; }
  int GetVerticalTransition() const { return m_vertical; }
  int GetTransition(int i) const { return (i >= 0 && i < m_size) ? m_runs[i] : 0; }
  int GetSize() const { return m_size; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void Clear();

 private:
  int Count(CPictureInterface* pic, bool rows);

  int m_width = 0;
  int m_height = 0;
  int m_size = 0;
  int* m_runs = nullptr;
  int m_horizontal = 0;
  int m_vertical = 0;
};
