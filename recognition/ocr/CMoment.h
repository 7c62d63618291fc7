// CMoment: the moments of a rectangle of the page's run-length image: the
// central moments up to order 3, Hu's invariants HuX and HuY and the
// invariants AMI1 to AMI6 (Hu's first six, the square root taken of the
// second to sixth). Coordinates are centred on the region's middle and
// scaled by its half-diagonal R; every moment is an average over the ink.
//
// An empty region, or one narrower or lower than 2 pixels, yields zeros.
#pragma once

#include <complex>

#include "framework/foundation/CRect.h"
#include "recognition/ocr/IRunLengthImage.h"

class CMoment {
 public:
  explicit CMoment(const IRunLengthImage* page);
  ~CMoment();
  CMoment(const CMoment&) = delete;
  CMoment& operator=(const CMoment&) = delete;

  // Imports the region (page pixels, right and bottom exclusive) and
  // computes every moment.
  void ImportPicture(CRect r);

  double HuX() const { return AMI1(); }
  double HuY() const { return AMI2(); }
  double AMI1() const;
  double AMI2() const;
  double AMI3() const;
  double AMI4() const;
  double AMI5() const;
  double AMI6() const;
  double GetCentroidX() const { return m_centroidX; }
  double GetCentroidY() const { return m_centroidY; }
  double GetR() const { return m_R; }

  // (1 / N) * sum over ink of ((x - W/2) / R)^p ((y - H/2) / R)^q.
  double GeneralMoment(int p, int q);
  void CalculateCentroid();
  // The central moment of order (p, q); the seven of orders up to 3 from
  // the import, others summed directly about the centroid.
  double mi(int p, int q);
  // 1 when region pixel (x, y) is ink, else 0.
  int f(int x, int y) const;
  int picturef(int x, int y) const { return f(x, y); }
  // The region as W x H ink flags (row by row); 0 for an empty region.
  int CalculateDigitalPicture();
  int digitalf(int x, int y) const;
  double df(double u, double v) const;
  void Init();

  // Complex moments and the affine values built on them (the analysis
  // tools read them; no recognition stage does).
  std::complex<double> I(int p, int q);
  void CalculateAOM();
  int GetAOM(int i) const { return (i >= 0 && i < 12) ? m_aom[i] : 0; }

  int N;  // ink pixels of the region

 private:
  int Width() const { return m_region.Width(); }
  int Height() const { return m_region.Height(); }

  const IRunLengthImage* m_page;
  double m_R;
  double m_centroidX;
  double m_centroidY;
  CRect m_region;
  short* m_digital;
  double m_m00;
  double m_M11, m_M20, m_M02, m_M03, m_M30, m_M12, m_M21;
  double m_mu11, m_mu20, m_mu02, m_mu12, m_mu21, m_mu30, m_mu03;
  int m_aom[12];
  std::complex<double> m_accumulator;
};

// The binomial coefficient n over k (0 when n < k).
int newton(int n, int k);
