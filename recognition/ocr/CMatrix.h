// CMatrix: a dense matrix of doubles, element (x, y) = (column, row), stored
// row by row. A plain value: copies are deep.
//
// Element access is guarded: an index outside the matrix reads 0.0 and a
// write there is ignored. Inverse reports a matrix it cannot invert by its
// result (0.0 and a zero output), never to the user: it runs on the
// recognition workers.
#pragma once

#include <ostream>

#include "framework/foundation/CObject.h"
#include "recognition/ocr/CVector.h"

class CMatrix : public CObject {
 public:
  CMatrix();
  CMatrix(int sx, int sy);                    // sx x sy zeros
  CMatrix(int sx, int sy, const double* src);  // in storage order; zeros for null
  explicit CMatrix(const CVector& v);          // one column holding v
  CMatrix(const CMatrix& m);
  ~CMatrix() override;

  CMatrix& operator=(const CMatrix& m);
  void Init(int sx, int sy, const double* src);

  double GetA(int x, int y) const;
  void SetA(int x, int y, double v);
  double GetNA(int x, int y) const { return GetA(x - 1, y - 1); }  // 1-based
  void SetNA(int x, int y, double v) { SetA(x - 1, y - 1, v); }
  int GetSizeX() const { return m_sizeX; }
  int GetSizeY() const { return m_sizeY; }

  // Empty when col is outside 0 .. sizeX - 1; else sizeY elements, element
  // i = (i, col) through the guarded access.
  CVector GetColumn(int col) const;
  // max(sizeX, sizeY) elements, element i = (i, i).
  CVector Diagonal() const;

  CMatrix operator*=(double k);
  // Dividing by 0 leaves the matrix unchanged.
  CMatrix operator/=(double k);
  // Same sizes: element-wise in place; else this := this + b.
  CMatrix operator+=(const CMatrix& b);

  // out := the transpose.
  void Transpose(CMatrix& out) const;
  // Cholesky factorisation L (lower triangular) of a square matrix; a
  // pivot that is not positive is replaced by 1e-5. Returns the product of
  // the squared diagonal of L; 0.0 for a non-square matrix (L untouched).
  double Banachiewicz(CMatrix& L) const;
  // out := the inverse of an upper or lower triangular matrix, or of a
  // symmetric positive definite one; returns the determinant of the
  // inverse. A matrix it cannot invert (not square, singular, or neither
  // triangular nor symmetric positive definite) leaves out zero and
  // returns 0.0.
  double Inverse(CMatrix& out) const;

 private:
  double InverseUpper(CMatrix& out) const;
  bool IsUpperTriangular() const;
  bool IsLowerTriangular() const;
  bool IsSymmetric() const;
  // The factorisation of Banachiewicz; false when a pivot is not positive.
  bool Factorise(CMatrix& L, double& det) const;

  int m_sizeX;
  int m_sizeY;
  double* m_data;
};

// sizeX = max, sizeY = min of the operands; an element outside one counts 0.
CMatrix operator+(const CMatrix& a, const CMatrix& b);
// Outer product: sizeX = b's size, sizeY = a's size, (x, y) = a[y] b[x].
CMatrix operator*(const CVector& a, const CVector& b);
// sizeX = B.sizeX, sizeY = A.sizeY; all zero when A.sizeX != B.sizeY.
CMatrix operator*(const CMatrix& a, const CMatrix& b);
// Row by row: each element followed by "\t", each row by "\n".
std::ostream& operator<<(std::ostream& out, const CMatrix& m);
