// CGraceNoteRecognizer and CJumpsRecognizer: two small trained classifiers
// that the page's symbol searches ask about one candidate area each. The
// candidate is stretched to the 64 x 64 grid (the object is itself the
// picture its features read), measured by the 183 character features,
// scaled feature by feature and scored by a three-class linear classifier;
// the best class above zero names the one-character answer.
//
// CGraceNoteRecognizer answers '0' (no grace note), '1' (a grace note
// without a slash) or '2' (a slashed grace note); CJumpsRecognizer '0' (no
// sign), 'C' (coda) or 'S' (segno). When no class scores above zero both
// answer '0', so that a classifier without trained tables rejects every
// candidate rather than accepting it.
#pragma once

#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CNormalizedPictureInterfaceOld.h"
#include "recognition/ocr/CVector.h"

// The machine the two classifiers share; each derived class hands in its
// own static tables.
class CSymbolLinearRecognizer : public CNormalizedPictureInterfaceOld {
 public:
  static constexpr int kFeatures = CFeatures::kCount;
  static constexpr int kClasses = 3;

  struct Tables {
    const double* scale;        // kFeatures
    const double* translation;  // kFeatures
    const double* threshold;    // kClasses
    const double* wages;        // kFeatures x kClasses, feature-major
    const char* symbols;        // kClasses
  };

  ~CSymbolLinearRecognizer() override = default;
  CSymbolLinearRecognizer(const CSymbolLinearRecognizer&) = delete;
  CSymbolLinearRecognizer& operator=(const CSymbolLinearRecognizer&) = delete;

  // The answer character for img (ink set); the caller owns img.
  int Recognize(CImage* img);
  // The chosen class 0 .. 2, or -1 when no class scores above 0; score
  // receives its score (0.0 for none), second the runner-up class or -1.
  int Classification(CVector& f, double& score, int& second);

  const CVector& FeatureVector() const { return m_vector; }
  const CVector& ScaledVector() const { return m_scaled; }
  double BestScore() const { return m_bestScore; }
  int SecondClass() const { return m_secondClass; }

 protected:
  explicit CSymbolLinearRecognizer(const Tables& t);

  // Replaces the tables of this object (tests score chosen weights).
  void SetTables(const Tables& t);

 private:
  CFeatures m_features;
  double m_scale[kFeatures];
  double m_translation[kFeatures];
  double m_threshold[kClasses];
  double m_wages[kFeatures * kClasses];
  char m_symbols[kClasses];
  CVector m_vector;
  CVector m_scaled;
  double m_bestScore;
  int m_secondClass;
};

class CGraceNoteRecognizer : public CSymbolLinearRecognizer {
 public:
  CGraceNoteRecognizer();
  ~CGraceNoteRecognizer() override = default;

  static void GetScale(double* out);
  static void GetTranslation(double* out);
  static void GetThreshold(double* out);
  static void GetWages(double* out);
  static void GetSymbols(char* out);

  static const double tScale[kFeatures];
  static const double tTranslation[kFeatures];
  static const double tThreshold[kClasses];
  static const double tWages[kFeatures * kClasses];
  static const char tSymbols[kClasses];

 protected:
  // Tests build a recogniser with tables of their own.
  explicit CGraceNoteRecognizer(const Tables& t) : CSymbolLinearRecognizer(t) {}
};

class CJumpsRecognizer : public CSymbolLinearRecognizer {
 public:
  CJumpsRecognizer();
  ~CJumpsRecognizer() override = default;

  static void GetScale(double* out);
  static void GetTranslation(double* out);
  static void GetThreshold(double* out);
  static void GetWages(double* out);
  static void GetSymbols(char* out);

  static const double tScale[kFeatures];
  static const double tTranslation[kFeatures];
  static const double tThreshold[kClasses];
  static const double tWages[kFeatures * kClasses];
  static const char tSymbols[kClasses];

 protected:
  explicit CJumpsRecognizer(const Tables& t) : CSymbolLinearRecognizer(t) {}
};
