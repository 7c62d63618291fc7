// CStyleSwing: plays pairs of beamed eighth notes long-short, 2:1. In each
// voice, an eighth whose beam's previous stem is the eighth before it forms
// a pair with it (also across the bar line, from the previous measure's
// last eighth); the first note of the pair is lengthened to 4/3 and the
// second starts that much later and keeps 2/3 of its length: two eighths of
// 60 ticks play 80 and 40. Pairs with a tied note, triplets and unbeamed
// eighths stay straight. Display values are left as the score has them.
#pragma once

#include "midi/model/CMidiStyle.h"

class CMeasure;
class CMidiTrack;
class CStemChunk;
class CVerticalEventChunk;

class CStyleSwing : public CMidiStyle {
 public:
  CStyleSwing();

  // Marks the measure, and its neighbour when a beamed eighth pair may
  // reach over the bar line into it.
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;
  void RecalculateFirst(CMidiMeasure* measure) override;
  void RecalculateLast(CMidiMeasure*) override {}

  // An eighth stem of the voice that has a beam and no tuplet; null when
  // the event holds none.
  static CStemChunk* GetQualifyingStem(const CVerticalEventChunk* event, int voice);

 private:
  // The previous measure's last eighth of the voice when it is still
  // straight and ends where this bar starts; else null.
  static CStemChunk* CarriedInStem(CMeasure* measure, int voice, long barStart);
  // Swings the pair when none of its notes is tied; true when it did.
  bool SwingPair(CMidiTrack& track, CStemChunk* first, CStemChunk* second, long barStart);
};
