// CFeatures: the 183 features of one character picture that every trained
// classifier of the text recognition reads.
//
// CalculateFeatures runs the feature families on the picture;
// CreateFeaturesVector reads their results into a vector in the fixed
// order: 0 the raw box's aspect, 1-4 the longest run of each direction,
// 5-68 the mean runs on a 4 x 4 grid, 69-84 and 85-100 the direction shares
// of horizontal and vertical stripes, 101-116 the densities of a 4 x 4
// grid, 117-118 the transition totals, 119-150 the peripherals N, S, W, E
// in groups of 8, 151-166 and 167-182 the projections in groups of 4. The
// order, the scaling by 100 and every rounding (my_round) are part of what
// the trained tables expect.
#pragma once

#include <ostream>
#include <string>

#include "recognition/ocr/CDensinity.h"
#include "recognition/ocr/CDirections.h"
#include "recognition/ocr/CMoments.h"
#include "recognition/ocr/CPeripheral.h"
#include "recognition/ocr/CPictureInterface.h"
#include "recognition/ocr/CProjection.h"
#include "recognition/ocr/CTransitions.h"
#include "recognition/ocr/CVector.h"

class CFeatures {
 public:
  static constexpr int kCount = 183;
  // The range of each value of the vector (the rejection test of the
  // classifier tree uses a table of the same values).
  static const int* tnorm();

  CFeatures();
  CFeatures(const CFeatures&) = delete;
  CFeatures& operator=(const CFeatures&) = delete;

  void SetPictureInterface(CPictureInterface* pic) { m_picture = pic; }
  CPictureInterface* GetPictureInterface() const { return m_picture; }
  // Runs the families on the picture; the flag is not used.
  void CalculateFeatures(bool flag = false);
  // Writes the first min(count, 183) values into v (which holds 183);
  // width and height receive GetWidth() and GetHeight() of the raw box.
  void CreateFeaturesVector(int count, CVector& v, int& width, int& height);
  // The north peripheral's and the vertical projection's sizes.
  void SetSizes(int p, int q);
  int GetDivide() const { return m_divide; }
  int GetCount() const { return m_count; }
  // The moments and Zernike moments of the picture; v is not filled.
  void CreateZernikeVector(CVector& v);
  const CMoments& GetMoments() const { return m_moments; }
  // The rows' ink of the last calculation, in groups of 4 rows.
  const CProjection& GetHorizontal() const { return m_horizontal; }

  // The features dump of the training tools, written to the file dumpPath
  // (appended to): the header line first when withHeaders is nonzero, then
  // path, the name of the folder holding it and the 183 values. False when
  // the file cannot be written.
  bool PrintFeatures(const char* dumpPath, const char* path, int withHeaders);
  // Writes the header line into file (replaced); false when it cannot.
  bool PrintHeaders(const char* file);
  // The header line's names, tab-separated, with "Kind" after "Class"
  // when kind is set.
  static std::string HeaderLine(bool kind);

 private:
  CPictureInterface* m_picture;
  CProjection m_vertical;
  CProjection m_horizontal;
  CPeripheral m_north;
  CPeripheral m_south;
  CPeripheral m_west;
  CPeripheral m_east;
  CMoments m_moments;
  CDirections m_directions;
  CTransitions m_verticalTransitions;
  CTransitions m_horizontalTransitions;
  CDensinity m_density;
  int m_divide;
  int m_count;
};

// The header line with the "Kind" column.
std::ostream& operator<<(std::ostream& out, CFeatures& f);
