// Vector and matrix arithmetic, against numpy's results on random cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/ocr/CMatrix.h"
#include "recognition/ocr/CVector.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

CVector Vec(std::vector<double> v) { return CVector(static_cast<int>(v.size()), v.data()); }

// Reads through GetA, whose index ignores setOffset, so the result is the stored order even after
// the offset has moved operator[].
std::vector<double> Values(const CVector& v) {
  std::vector<double> r;
  for (int i = 0; i < v.GetSize(); ++i) r.push_back(v.GetA(i));
  return r;
}

TEST(CVectorTest, IndicesOutsideTheVectorReadZeroAndIgnoreWrites) {
  CVector v = Vec({1, 2, 3});
  EXPECT_EQ(v.GetA(-1), 0.0);
  EXPECT_EQ(v.GetA(3), 0.0);
  v.SetA(3, 9);
  v.SetA(-1, 9);
  // The NA accessors count from 1, so index 4 means element 3, one past the end, and the write is
  // dropped.
  v.SetNA(4, 9);
  EXPECT_EQ(v.GetNA(1), 1.0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3}));
  // operator[] has to give a reference even for a bad index; what is written through it must
  // neither reach the elements nor be read back later.
  v[3] = 7;
  v[-5] = 7;
  EXPECT_EQ(v[3], 0.0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3}));
  v.setOffset(1);
  // With an offset of 1, v[1] is element 2.
  v[1] = 8;
  EXPECT_EQ(v.GetA(2), 8.0);
  CVector empty;
  EXPECT_EQ(empty[0], 0.0);
}

double Square(double x) { return x * x; }

// The samples include both ends of the interval, so the step is (to - from) / (n - 1), which has
// no value for n = 1. Three samples over 0 .. 4 are taken at 0, 2 and 4 and give 0, 4 and 16.
TEST(CVectorTest, SampledFunctionRefusesFewerThanTwoSamples) {
  EXPECT_EQ(CVector(1, Square, 0, 1).GetSize(), 0);
  EXPECT_EQ(CVector(0, Square, 0, 1).GetSize(), 0);
  EXPECT_EQ(CVector(-3, Square, 0, 1).GetSize(), 0);
  EXPECT_EQ(Values(CVector(3, Square, 0, 4)), (std::vector<double>{0, 4, 16}));
}

TEST(CVectorTest, ExtremesDistancesSumsAndDifferences) {
  EXPECT_EQ(CVector().GetMinValue(), 0.0);
  EXPECT_EQ(CVector().GetMaxValue(), 0.0);
  CVector a = Vec({3, -1, 5, -1, 5});
  EXPECT_EQ(a.GetMinValue(), -1.0);
  EXPECT_EQ(a.GetMaxValue(), 5.0);
  CVector s = Vec({1, 2, 3}), l = Vec({1, 1, 1, 2, 3});
  // Distances treat the missing elements of the shorter vector as 0, so the last two terms are 2 *
  // 2 and 3 * 3. The scalar product stops at the shorter length.
  EXPECT_DOUBLE_EQ(s.distance2(l), 0 + 1 + 4 + 4 + 9);
  EXPECT_DOUBLE_EQ(l.distance(s), std::sqrt(18.0));
  EXPECT_DOUBLE_EQ(scalar(s, l), 1 + 2 + 3);
  double w[3] = {1, 0, 2};
  EXPECT_DOUBLE_EQ(s.scalar(w), 7);
  // Sum and difference take the longer length, whichever side it is on, whereas += below keeps the
  // length of its left side.
  EXPECT_EQ(Values(s + l), (std::vector<double>{2, 3, 4, 2, 3}));
  EXPECT_EQ(Values(s - l), (std::vector<double>{0, 1, 2, -2, -3}));
  EXPECT_EQ(Values(l - s), (std::vector<double>{0, -1, -2, 2, 3}));
  CVector t = s;
  t += l;
  EXPECT_EQ(Values(t), (std::vector<double>{2, 3, 4}));
  t += Vec({1});
  EXPECT_EQ(Values(t), (std::vector<double>{3, 3, 4}));
  // Multiplying by a number from the left also changes the vector itself: t goes from (3, 3, 4) to
  // (6, 6, 8), and k equals the new t.
  CVector k = 2.0 * t;
  EXPECT_EQ(Values(t), (std::vector<double>{6, 6, 8}));
  EXPECT_EQ(Values(k), Values(t));
}

TEST(CVectorTest, DivisionByZeroGivesZerosAndLeavesTheVector) {
  CVector v = Vec({2, 4});
  // The result of dividing by zero is a vector of zeros, but v keeps its values, so a caller must
  // not expect the result and v to agree here.
  EXPECT_EQ(Values(v /= 0), (std::vector<double>{0, 0}));
  EXPECT_EQ(Values(v), (std::vector<double>{2, 4}));
  EXPECT_EQ(Values(v /= 2), (std::vector<double>{1, 2}));
  std::ostringstream out;
  out << Vec({1.5, -2, 3});
  EXPECT_EQ(out.str(), "1.5,-2,3\n");
  char tmpl[] = "/tmp/ocr_vectorXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string path = std::string(tmpl) + "/v.txt";
  ASSERT_TRUE(Vec({1.5, -2, 3}).saveToFile(path.c_str()));
  ASSERT_TRUE(Vec({4}).saveToFile(path.c_str()));  // truncates
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "4\n");
  std::remove(path.c_str());
  EXPECT_FALSE(Vec({1}).saveToFile((std::string(tmpl) + "/none/v.txt").c_str()));
  rmdir(tmpl);
}

// Indices are (x, y), column first, and the data lies row by row: element (2, 1) is d[2 + 1 * 3] =
// 6. The NA accessor counts from 1 here too.
TEST(CMatrixTest, GuardedAccessColumnsAndDiagonal) {
  double d[6] = {1, 2, 3, 4, 5, 6};
  CMatrix m(3, 2, d);  // rows (1 2 3), (4 5 6)
  EXPECT_EQ(m.GetA(-1, 0), 0.0);
  EXPECT_EQ(m.GetA(3, 0), 0.0);
  EXPECT_EQ(m.GetA(0, 2), 0.0);
  EXPECT_EQ(m.GetNA(1, 1), 1.0);
  EXPECT_EQ(m.GetA(2, 1), 6.0);
  m.SetA(5, 5, 1);
  // Despite its name, GetColumn(n) holds y at n and steps x, over as many elements as the matrix
  // has rows. Its argument is still checked against the 3 columns, so 2 gives zeros and 3 an empty
  // vector.
  EXPECT_EQ(Values(m.GetColumn(1)), (std::vector<double>{4, 5}));  // (0, 1), (1, 1)
  EXPECT_EQ(Values(m.GetColumn(2)), (std::vector<double>{0, 0}));  // (0, 2), (1, 2): outside
  EXPECT_EQ(m.GetColumn(3).GetSize(), 0);
  // The diagonal has 3 elements; (2, 2) lies below the last row and reads as 0.
  EXPECT_EQ(Values(m.Diagonal()), (std::vector<double>{1, 5, 0}));
  CMatrix t;
  m.Transpose(t);
  EXPECT_EQ(t.GetSizeX(), 2);
  EXPECT_EQ(t.GetA(1, 2), 6.0);
  // Dividing a matrix by zero leaves it as it was, so the next doubling starts from 6.
  m /= 0;
  EXPECT_EQ(m.GetA(2, 1), 6.0);
  m *= 2;
  EXPECT_EQ(m.GetA(2, 1), 12.0);
  CMatrix grown = m;
  // The sum takes the 4 by 1 shape here, so the second row of grown is lost and (2, 0) stays 6 +
  // 0.
  grown += CMatrix(4, 1);  // other sizes: grown := grown + the other
  EXPECT_EQ(grown.GetSizeX(), 4);
  EXPECT_EQ(grown.GetSizeY(), 1);
  EXPECT_EQ(grown.GetA(2, 0), 6.0);
  CMatrix same = m;
  same += m;
  EXPECT_EQ(same.GetA(2, 1), 24.0);
  // The vector becomes a single column at x = 0, so (0, 1) is 8 + 1 = 9, and the sum keeps the 3
  // by 2 shape.
  CMatrix sum = m + CMatrix(CVector(Vec({1, 1, 1})));
  EXPECT_EQ(sum.GetSizeX(), 3);
  EXPECT_EQ(sum.GetSizeY(), 2);
  EXPECT_EQ(sum.GetA(0, 1), 9.0);
  std::ostringstream out;
  out << CMatrix(2, 1, d);
  EXPECT_EQ(out.str(), "1\t2\t\n");
  CMatrix mismatched = CMatrix(3, 2, d) * CMatrix(3, 2, d);  // 3 columns against 2 rows
  EXPECT_EQ(mismatched.GetSizeX(), 3);
  EXPECT_EQ(mismatched.GetSizeY(), 2);
  EXPECT_EQ(mismatched.GetA(2, 1), 0.0);
}

// The factor's first column is 2 and 2 / 2 = 1, which leaves the second pivot at 1 - 1 * 1 = 0. It
// is replaced so that the diagonal gets 1e-5, and the determinant, the product of the squared
// diagonal, becomes 4 * 1e-10 instead of 0.
TEST(CMatrixTest, BanachiewiczReplacesANonPositivePivot) {
  double d[4] = {4, 2, 2, 1};
  CMatrix a(2, 2, d), l;
  double det = a.Banachiewicz(l);
  EXPECT_DOUBLE_EQ(l.GetA(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(l.GetA(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(l.GetA(1, 1), 1e-5);
  EXPECT_DOUBLE_EQ(det, 4.0 * 1e-10);
  CMatrix rect(2, 3), untouched(1, 1);
  // A matrix that is not square returns 0 and the output argument keeps its old size.
  EXPECT_EQ(rect.Banachiewicz(untouched), 0.0);
  EXPECT_EQ(untouched.GetSizeX(), 1);
}

TEST(CMatrixTest, DiagonalInverseAndNonSquareMatrices) {
  double d[4] = {2, 0, 0, 5};
  CMatrix a(2, 2, d), inv;
  // Inverse returns the determinant of the inverse, 1 / (2 * 5), not that of the matrix.
  EXPECT_DOUBLE_EQ(a.Inverse(inv), 1.0 / 10);
  EXPECT_DOUBLE_EQ(inv.GetA(1, 1), 0.2);
  double six[6] = {1, 0, 0, 0, 1, 0};
  CMatrix rect(3, 2, six);
  EXPECT_EQ(rect.Inverse(inv), 0.0);
  // The output still held the inverse from above; a refusal resizes it to the input's shape and
  // fills it with zeros.
  EXPECT_EQ(inv.GetSizeX(), 3);
  EXPECT_EQ(Values(inv.GetColumn(0)), (std::vector<double>{0, 0}));
  double n[4] = {1, 2, 3, 4};  // neither triangular nor symmetric
  // The determinant is -2, so an inverse exists, yet this shape is refused. A result of 0
  // therefore does not prove that the matrix is singular.
  EXPECT_EQ(CMatrix(2, 2, n).Inverse(inv), 0.0);
  EXPECT_EQ(inv.GetA(0, 0), 0.0);
}

// Reads one line of the case file as numbers and stops at the first field that is not one. At the
// end of the file it returns an empty vector.
std::vector<double> Line(std::istream& in) {
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line);
  std::vector<double> v;
  double x;
  while (fields >> x) v.push_back(x);
  return v;
}

void ExpectNear(const CMatrix& m, int sx, int sy, const std::vector<double>& expect, const std::string& what) {
  // The sizes are checked first because expect is indexed with them. A failed ASSERT leaves this
  // helper but not the calling test.
  ASSERT_EQ(m.GetSizeX(), sx) << what;
  ASSERT_EQ(m.GetSizeY(), sy) << what;
  for (int y = 0; y < sy; ++y)
    for (int x = 0; x < sx; ++x) {
      double e = expect[x + y * sx];
      // The tolerance is relative above 1 and absolute below: 5e-7 for an expected 500, 1e-9 for
      // 0.01.
      EXPECT_NEAR(m.GetA(x, y), e, 1e-9 * std::max(1.0, std::fabs(e))) << what << " at " << x << "," << y;
    }
}

TEST(CMatrixTest, ProductsAndInversesAgreeWithNumpy) {
  std::ifstream in(ocrtest::DataPath("matrices.txt"));
  ASSERT_TRUE(in);
  std::string header;
  int cases = 0, singular = 0;
  while (std::getline(in, header)) {
    std::istringstream h(header);
    std::string kind;
    h >> kind;
    ++cases;
    if (kind == "product") {
      int ax, ay, bx, by;
      h >> ax >> ay >> bx >> by;
      // The three reads run from left to right, as declarators do, and must match the order of the
      // lines in the file.
      auto a = Line(in), b = Line(in), p = Line(in);
      ExpectNear(CMatrix(ax, ay, a.data()) * CMatrix(bx, by, b.data()), bx, ay, p, header);
    } else if (kind == "outer") {
      auto a = Line(in), b = Line(in), p = Line(in);
      // A column a times a row b gives one column per element of b and one row per element of a.
      ExpectNear(Vec(a) * Vec(b), int(b.size()), int(a.size()), p, header);
    } else if (kind == "inverse") {
      std::string shape;
      int n;
      h >> shape >> n;
      auto a = Line(in), inv = Line(in), det = Line(in);
      CMatrix out;
      double r = CMatrix(n, n, a.data()).Inverse(out);
      ExpectNear(out, n, n, inv, header);
      EXPECT_NEAR(r, det[0], 1e-9 * std::max(1.0, std::fabs(det[0]))) << header;
    } else if (kind == "singular") {
      std::string shape;
      int n;
      h >> shape >> n;
      // A singular case has a single data line; reading more would swallow the next header.
      auto a = Line(in);
      CMatrix out;
      EXPECT_EQ(CMatrix(n, n, a.data()).Inverse(out), 0.0) << header;
      ExpectNear(out, n, n, std::vector<double>(n * n, 0.0), header);
      ++singular;
    } else {
      // The number of lines in an unknown case is not known, so going on would read data as
      // headers.
      FAIL() << "unknown case " << header;
    }
  }
  // An empty or shortened case file would otherwise pass without comparing anything.
  EXPECT_GT(cases, 20);
  EXPECT_GE(singular, 4);
}

}  // namespace
