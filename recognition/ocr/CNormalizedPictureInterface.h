// CNormalizedPictureInterface: the OCR engine's view of a character,
// resampled into a 64 x 64 grid of 0 (paper) and 1 (ink).
//
// The normalisation keeps the aspect ratio: it centres the window on the
// rounded centroid of the ink, and scales it so that the window spans about
// twice the distance to the farthest ink pixel, sampling by nearest
// neighbour through my_round. While the normalised flag is set (from
// construction on) GetPixelValue, GetWidth and GetHeight answer from the
// grid; cleared, they read the raw box.
#pragma once

#include <list>

#include "recognition/ocr/CPictureInterface.h"

class CNormalizedPictureInterface : public CPictureInterface {
 public:
  static constexpr int kSize = 64;

  CNormalizedPictureInterface();
  // Copies the box and the grid; starts normalised.
  CNormalizedPictureInterface(const CNormalizedPictureInterface& o);

  using CPictureInterface::LoadImage;
  using CPictureInterface::GetPixelValue;
  // Runs Normalization on the current box; returns 1. No file is read.
  virtual int LoadImage(const char* path);
  // The box, its thin top and bottom rows trimmed, then Normalization.
  virtual void SetImage(CImage* img, CRect& r, int x0, int y0);
  // The box, then the stretching NormalizationOld.
  virtual void SetImageOld(CImage* img, CRect& r, int x0, int y0);
  int GetPixelValue(int x, int y) override;
  const int* Grid(int& size) const override {
    size = m_normalized ? kSize : 0;
    return m_normalized ? m_picture : nullptr;
  }
  int GetWidth() override;
  int GetHeight() override;

  // Copies other's grid.
  void SetImage(CNormalizedPictureInterface& other);
  void Normalization();
  // Stretches the box to 64 x 64, x and y independently.
  void NormalizationOld();
  void SetNormalized(bool n) { m_normalized = n; }
  bool GetNormalized() const { return m_normalized; }
  // When normalised and inside the grid: cell := v.
  void SetPixelValue(int x, int y, int v);
  // Ink density of the raw box at the last Normalization.
  double GetBlack() const { return m_black; }
  double GetAngle() const { return m_angle; }
  double GetScale() const { return m_scale; }
  CPoint GetCentroid() const { return m_centroid; }
  CPoint GetReferenceCentroid() const { return m_refCentroid; }
  CPoint GetFarthestPoint() const { return m_farthest; }
  CPoint GetBoxCenter() const { return m_boxCenter; }
  // Maps a raw-box point into the grid of the last normalisation.
  CPoint toScr(CPoint p) const;

  // Grid operations kept for the tools: shift p to (32, 32), rotate about
  // c, the slant angle from the lowest ink, a path cut down through the ink.
  void SetCenterPoint(CPoint& p);
  void Rotation(double angle, CPoint& c);
  double calculateAngle(CPoint& low);
  void Split(CPoint& start);
  const std::list<CPoint>& GetSplitPath() const { return m_splitPath; }

 private:
  int Cell(int x, int y) const;

  int m_picture[kSize * kSize];  // cell (x, y) at x * 64 + y
  bool m_normalized;
  double m_angle;
  double m_scale;
  double m_black;
  std::list<CPoint> m_splitPath;
};
