// CMidiRandomStyle: humanises playback. Every note that starts a tie chain
// moves by up to the time range (ticks, either way; the move grows with the
// square of a random draw) and its velocity changes by up to the velocity
// range in percent of 127; the rest of the chain follows the note and takes
// its velocity. A move that would put a note at or past its bar's end
// leaves the note as it is. Display values are left as the score has them.
//
// The draws come from the style's own generator, seeded at construction:
// from the clock by default, or from the seed given, so that the same seed
// gives the same played values.
#pragma once

#include <random>

#include "midi/model/CMidiStyle.h"

class CMidiTrack;

class CMidiRandomStyle : public CMidiStyle {
 public:
  CMidiRandomStyle(unsigned int timeRange, unsigned int velocityRange);
  CMidiRandomStyle(unsigned int timeRange, unsigned int velocityRange, unsigned int seed);

  unsigned int GetTimeRange() const { return m_nTimeRange; }
  unsigned int GetVelocityRange() const { return m_nVelocityRange; }
  void SetTimeRange(unsigned int range) { m_nTimeRange = range; }
  void SetVelocityRange(unsigned int range) { m_nVelocityRange = range; }

  // Marks the measure, the previous one when the measure's first event has
  // a stem, and the next one when its last event has one.
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;
  void RecalculateFirst(CMidiMeasure* measure) override;
  void RecalculateLast(CMidiMeasure*) override {}

  void ModifyNote(CMidiTrack& track, CMidiNote& note);
  void ModifyTiedNotes(CMidiTrack& track, CMidiNote& note);

  // The offsets for one pair of draws (each 0 to 2^31 - 1): the time offset
  // is sign(x) x^2 times the range and the velocity offset sign(y) y^2 times
  // 1.27 times the range, x and y the draws scaled to [-1, 1), both
  // truncated toward zero.
  static long TimeOffset(unsigned long draw, unsigned int range);
  static long VelocityOffset(unsigned long draw, unsigned int range);

 private:
  // 0 to 2^31 - 1.
  unsigned long Draw();

  unsigned int m_nTimeRange;
  unsigned int m_nVelocityRange;
  std::mt19937 m_Generator;
};
