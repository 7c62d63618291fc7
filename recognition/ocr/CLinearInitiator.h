// CLinearInitiator: the constant tables of the older linear path of
// CLinearClassification (scale, translation, per-class threshold, weights
// and the class characters). That path is never trained for this engine and
// no stage of the page takes it, so its values are zeros.
#pragma once

class CLinearInitiator {
 public:
  static constexpr int kFeatures = 183;
  static constexpr int kClasses = 53;

  // Each copies one table into the caller's array.
  static void GetScale(double* out);        // 183
  static void GetTranslation(double* out);  // 183
  static void GetThreshold(double* out);    // 53
  static void GetWages(double* out);        // 183 x 53: feature f, class c at 53 f + c
  static void GetSymbols(char* out);        // the 53 class characters, no terminator
  // The tables themselves, for a caller that reads them in place.
  static const double* Scale();
  static const double* Translation();
  static const double* Threshold();
  static const double* Wages();
};
