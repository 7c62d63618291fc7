// CGuessTABDuration: guesses the note values of one recognised tablature
// measure from the spacing of its events. Each first-voice stem gets the
// value (with or without a dot) whose share of the measure's expected
// duration lands nearest to where the next event stands (the last stem:
// the end of the measure), the rounding carried forward from stem to stem.
// One object serves one measure and is then destroyed.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "score-model/elements/CScoreUnits.h"

class CDurationChunk;
class CMeasure;
class CSystem;

class CGuessTABDuration {
 public:
  struct DurationInfo {
    QVF_DURATION code;
    int dots;
    unsigned int length;
    double percent;  // length x 100 / expected duration
  };
  struct MeasureStructChunk {
    double start;  // percent of the measure from its first event
    double end;
    CDurationChunk* chunk;  // not owned
  };
  struct FitChunk {
    CDurationChunk* chunk;  // not owned
    QVF_DURATION code;
    int dots;
  };
  struct Fit {
    std::list<FitChunk> chunks;
    double cost = 0;
  };

  CGuessTABDuration() = default;

  // The whole guess for one tablature measure. A measure whose expected
  // duration comes out as 0 (its system's measures all shorter than half an
  // eighth) is left as it is.
  void CalculateForMeasure(CMeasure* measure);
  // The duration most measures of the system have (rounded to eighths),
  // the time signature voting once; a whole note when nothing votes.
  unsigned int CalcDestMeasureDuration(CSystem* system);
  void GenerateInfo();
  void GenerateMeasureStructure(CMeasure* measure);
  void GenerateFitFast();
  void GenerateFits() { GenerateFitFast(); }
  // The exhaustive search (no stage uses it): only the two values that
  // bracket each stem's target are tried; start it with a best cost above
  // any cost.
  void GenerateFit(Fit fit, std::list<MeasureStructChunk>::const_iterator element, double c);
  void ApplyBestFit();

  static unsigned int __RoundDuration(unsigned long d);
  static void __AddDurToList(std::list<CPoint>& votes, unsigned long d);

  unsigned int m_nDestDuration = 0;
  std::list<DurationInfo> m_Info;
  std::list<MeasureStructChunk> m_Structure;
  std::list<Fit> m_Fits;
  double m_dBestCost = 1e300;
};
