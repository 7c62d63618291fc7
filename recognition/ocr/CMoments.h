// CMoments: the moments of a picture interface: ink count, ink density and
// centroid (which centre and scale every character of the OCR
// normalisation), and the Zernike moments of orders 2 to 12.
#pragma once

#include "framework/foundation/CPoint.h"
#include "recognition/ocr/CPictureInterface.h"

class CMoments {
 public:
  static constexpr int kMaxOrder = 12;
  static constexpr int kMaxMagnitudes = 47;

  CMoments();

  // Stores pic, reads its size, then counts the ink and computes the
  // general moments and the centre; returns CalculateGeneralMoments().
  int SetPictureInterface(CPictureInterface* pic);
  // Ink count := the sum of the non-negative pixel values; returned.
  int CalculateNoBlack();
  // -1 for an empty picture; else m00 (density), m10 and m01 over the
  // picture's area; 0.
  int CalculateGeneralMoments();
  // -1 when m00 is 0 (centre unchanged); else centre := (m10, m01) / m00.
  int CalculateCenterPoint();
  // m[p][q] for p, q <= 1 (m11 is not computed), else 0.0.
  double GetGeneralMoment(int p, int q) const;
  // The centre rounded by my_round.
  CPoint GetCenterPoint() const;
  double GetCenterX() const { return m_centerX; }
  double GetCenterY() const { return m_centerY; }
  int GetNoBlack() const { return m_noBlack; }

  // Zernike moments of orders 2 .. 12 (47 magnitudes).
  void CalculateZernike();
  // Magnitude i for 0 <= i < count, else 0.0.
  double GetZernikeMoment(int i) const;
  // Real (imaginary) part of order n, repetition m; 0.0 outside 2 <= n <= 12,
  // 0 <= m <= n.
  double GetZernikeMoment(int n, int m) const;
  double GetImageMoment(int n, int m) const;
  int GetZernikeMomentMaxN() const { return kMaxOrder; }
  int GetZernikeMomentCount() const { return m_zernikeCount; }

  // The Zernike radial polynomial.
  double r(int n, int m, double ro) const;
  double CalculateRo(int x, int y) const;
  double CalculateAlpha(int a, int b) const;
  // n! in 32-bit integers (exact up to 12!; 1 for n < 2).
  static int factorial(int n);

  // Kept for the tools that call them: the invariants computed here are
  // read by nothing, the last two answer 0.0.
  void CalculateZernikeInvariants();
  double CalculateR(int, int, double) { return 0.0; }
  double CalculateZernikePolynomian(int, int, double, double) { return 0.0; }

 private:
  void zernike();

  int m_width;
  int m_height;
  CPictureInterface* m_picture;
  int m_noBlack;
  double m_m[2][2];
  double m_centerX;
  double m_centerY;
  double m_zernikeRe[kMaxOrder + 1][kMaxOrder + 1];
  double m_zernikeIm[kMaxOrder + 1][kMaxOrder + 1];
  int m_zernikeCount;
  double m_zernike[kMaxMagnitudes];
  double m_invariants[2];
};
