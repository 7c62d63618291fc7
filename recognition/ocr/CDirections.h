// CDirections: stroke directions of a picture. Every ink pixel carries the
// length of its ink run in four directions, 1 NS (vertical), 2 WE
// (horizontal), 3 NE (along (x + 1, y + 1)) and 4 NW (along (x + 1, y - 1)),
// and takes the direction of its longest run (ties to the lower number);
// 0 in the direction map is paper.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CDirections {
 public:
  CDirections() = default;
  ~CDirections() { Clear(); }
  CDirections(const CDirections&) = delete;
  CDirections& operator=(const CDirections&) = delete;

  // Sets the picture and computes; the flag is not used.
  void SetPictureInterface(CPictureInterface* pic, bool flag = false);
  void CalculateDirections();

  // The longest run of each direction (NS, WE, NE, NW) at ink pixels.
  void GetMax(double out[4]) const;
  // For cell column i, cell row j of a k x k grid: the mean run length of
  // each direction over the cell's pixels (paper 0). pic is not used.
  void GetAvgDirection(int i, int j, int k, double out[4], CPictureInterface* pic = nullptr) const;
  // Share of the ink pixels of stripe s (of k) that has each direction;
  // zeros for a stripe without ink.
  void GetProportionFromHorizontalStripes(int s, int k, double out[4]) const;
  void GetProportionFromVerticalStripes(int s, int k, double out[4]) const;
  // The direction of pixel (x, y); 0 outside.
  int GetDirection(int x, int y) const;
  // The run length of direction d (1 .. 4) at (x, y); 0 outside.
  int GetRun(int d, int x, int y) const;
  double GetPixelsOfDirection(int d) const { return (d >= 1 && d <= 4) ? m_count[d - 1] : 0.0; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void Clear();

 private:
  // Marks every ink run met walking from start in steps of run.
  void WalkLine(CPoint start, int* map, int (CPictureInterface::*run)(CPoint&, CPoint&, CPoint&, int&), int dx,
                int dy);
  void Proportion(int x0, int x1, int y0, int y1, double out[4]) const;

  int m_width = 0;
  int m_height = 0;
  int* m_dir = nullptr;
  int* m_maps[4] = {nullptr, nullptr, nullptr, nullptr};  // NS, WE, NE, NW
  double m_count[4] = {0, 0, 0, 0};
  int m_max[4] = {0, 0, 0, 0};
  CPictureInterface* m_picture = nullptr;
};
