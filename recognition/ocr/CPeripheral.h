// CPeripheral: the distance from one edge of a picture to its first ink,
// per column (row) or per group of d columns (rows), the group keeping its
// smallest distance; a column without ink gives the full extent.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CPeripheral {
 public:
  CPeripheral() = default;
  ~CPeripheral() { Clear(); }
  CPeripheral(const CPeripheral&) = delete;
  CPeripheral& operator=(const CPeripheral&) = delete;

  // From the top (N), bottom (S) edge: width / d values; from the left (W),
  // right (E) edge: height / d values.
  void GetPeripheralN(CPictureInterface* pic, int d);
  void GetPeripheralS(CPictureInterface* pic, int d);
  void GetPeripheralW(CPictureInterface* pic, int d);
  void GetPeripheralE(CPictureInterface* pic, int d);
  // One value per column (row), without grouping.
  void GetPeripheralN(CPictureInterface* pic) { GetPeripheralN(pic, 1); }
  void GetPeripheralS(CPictureInterface* pic) { GetPeripheralS(pic, 1); }
  void GetPeripheralW(CPictureInterface* pic) { GetPeripheralW(pic, 1); }
  void GetPeripheralE(CPictureInterface* pic) { GetPeripheralE(pic, 1); }

  int GetSize() const { return m_size; }
  int GetPeripheral(int i) const { return (i >= 0 && i < m_size) ? m_values[i] : 0; }
  // The smallest of values i .. i + n - 1 (those inside the table).
  int GetPeripheral(int i, int n) const;
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetMax() const { return m_size; }
  void SetSize(int n);
  void Clear();

 private:
  // Walks lines (columns when vertical) from the edge point given by
  // start(line) with the run operation of that direction.
  void Compute(CPictureInterface* pic, int d, bool vertical, bool fromEnd);

  int m_width = 0;
  int m_height = 0;
  int m_size = 0;
  int* m_values = nullptr;
};
