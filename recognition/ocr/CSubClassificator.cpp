#include "recognition/ocr/CSubClassificator.h"

#include "recognition/ocr/CSubClassificatorTables.h"

// The rules' weights are trained on rendered characters (the tables). A
// rule with several tests has one trained test; its other tests are set
// (a bias of 1 and zero weights never holds; a bias of -1 always holds) so
// that the trained one decides. The "m" rule is not trained: it keeps every
// "m"; nor is the "c" rule used, whose trained weights keep too few right
// "c"s (its test never holds).
namespace {

using namespace subclassificator;

const int kNtoH[] = {172, 173, 174, 175, 176, 177, 178};
const int kOtoQ[] = {65, 66, 67, 68, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116};
const int kLtoI[] = {0, 43, 44, 47, 48, 50, 51, 52, 54, 55, 57, 58, 63, 65, 68};
const int kAtoJ[] = {12, 126};
const int kDtoJ[] = {120, 121, 122, 167, 168, 169};
const int kYtoJ[] = {1, 2, 3, 4};
const int kHtoB[] = {58, 61, 62, 63, 64, 65, 66, 67, 68, 98, 99, 100};
const int kRtoT[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const int kWtoN[] = {0, 1, 2, 3, 4};
const int kCtoL[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const int kMto[] = {117, 118, 151, 153, 154, 155, 156, 157, 158, 160, 161, 162, 163, 164, 166};

constexpr int kMaxFeatures = 21;
// Bias 1, zero weights: the test never holds.
const double kNever[kMaxFeatures + 1] = {1.0};
// Bias -1, zero weights: the test always holds.
const double kAlways[kMaxFeatures + 1] = {-1.0};

// The "b" rule replaces when neither of its tests holds; its trained
// weights hold for the "h" it puts in place, so its first test holds on
// them turned round.
struct Negated {
  double w[kMaxFeatures + 1] = {};
  template <size_t N>
  explicit Negated(const double (&a)[N]) {
    static_assert(N <= kMaxFeatures + 1);
    for (size_t i = 0; i < N; ++i) w[i] = -a[i];
  }
};
const Negated kBKeeps(kBtoHWeights);

template <size_t N>
bool Test(CVector& v, const int (&f)[N], const double* w) {
  return CSubClassificator::linearCorrection(v, f, w, static_cast<int>(N));
}

bool Replace(CString& s, const char* by) {
  s = by;
  return true;
}

}  // namespace

bool CSubClassificator::linearCorrection(CVector& v, const int* features, const double* weights, int count) {
  double sum = weights[0];
  for (int k = 0; k < count; ++k) sum += v[features[k]] * weights[k + 1];
  return sum <= 0;
}

bool CSubClassificator::corrntoH(CVector& v, CString& s) { return Test(v, kNtoH, kNtoHWeights) && Replace(s, "H"); }
bool CSubClassificator::corrutoH(CVector& v, CString& s) { return Test(v, kNtoH, kUtoHWeights) && Replace(s, "H"); }
bool CSubClassificator::corrotoQ(CVector& v, CString& s) { return Test(v, kOtoQ, kOtoQWeights) && Replace(s, "Q"); }
bool CSubClassificator::corroto0(CVector& v, CString& s) { return v[0] >= 15 && Replace(s, "0"); }
bool CSubClassificator::corrltoI(CVector& v, CString& s) { return Test(v, kLtoI, kLtoIWeights) && Replace(s, "I"); }
bool CSubClassificator::corratoJ(CVector& v, CString& s) { return Test(v, kAtoJ, kAtoJWeights) && Replace(s, "J"); }
bool CSubClassificator::corrdtoJ(CVector& v, CString& s) {
  // Test A, or test C where C is the third weight set when test B holds and
  // the fourth when not.
  const double* a = kDtoJWeights;
  const double* b = kAlways;
  const double* c = kNever;
  const double* d = kNever;
  bool hit = Test(v, kDtoJ, a) || Test(v, kDtoJ, Test(v, kDtoJ, b) ? c : d);
  return hit && Replace(s, "J");
}
bool CSubClassificator::corrytoJ(CVector& v, CString& s) {
  return Test(v, kYtoJ, kYtoJWeights) && Test(v, kYtoJ, kAlways) && Replace(s, "J");
}
bool CSubClassificator::corrhtob(CVector& v, CString& s) { return Test(v, kHtoB, kHtoBWeights) && Replace(s, "b"); }
bool CSubClassificator::corrbtoh(CVector& v, CString& s) {
  return !Test(v, kHtoB, kBKeeps.w) && !Test(v, kHtoB, kNever) && Replace(s, "h");
}
bool CSubClassificator::corrrtoT(CVector& v, CString& s) { return Test(v, kRtoT, kRtoTWeights) && Replace(s, "T"); }
bool CSubClassificator::corrrtoL(CVector& v, CString& s) { return v[143] >= 4 && v[150] <= 3 && Replace(s, "L"); }
bool CSubClassificator::corrwtoN(CVector& v, CString& s) {
  return Test(v, kWtoN, kWtoNWeights) && Test(v, kWtoN, kAlways) && Replace(s, "N");
}
bool CSubClassificator::corrctoL(CVector& v, CString& s) { return Test(v, kCtoL, kNever) && Replace(s, "L"); }
bool CSubClassificator::corrmto(CVector& v, CString& s) {
  const double* a = kAlways;
  const double* b = kAlways;
  const double* c = kAlways;
  const double* d = kAlways;
  bool keep = Test(v, kMto, a) && Test(v, kMto, Test(v, kMto, b) ? c : d);
  return !keep && Replace(s, "");
}
bool CSubClassificator::corretoc(CVector&, CString&) { return false; }

CString CSubClassificator::correction(CVector& v, CString& s) {
  if (s.GetLength() != 1) return s;
  switch (s.GetAt(0)) {
    case 'n': corrntoH(v, s); break;
    case 'u': corrutoH(v, s); break;
    case 'o': corrotoQ(v, s) || corroto0(v, s); break;
    case 'l': corrltoI(v, s); break;
    case 'a': corratoJ(v, s); break;
    case 'd': corrdtoJ(v, s); break;
    case 'y': corrytoJ(v, s); break;
    case 'h': corrhtob(v, s); break;
    case 'b': corrbtoh(v, s); break;
    case 'r': corrrtoT(v, s) || corrrtoL(v, s); break;
    case 'w': corrwtoN(v, s); break;
    case 'c': corrctoL(v, s); break;
    case 'm': corrmto(v, s); break;
    default: break;
  }
  return s;
}
