// ITabDurationGuesser: the recognition's guessing of note values on
// tablature staves, as the score model asks it after a page is recognised.
// The guesser lives with the recognition, above the model, and installs
// itself for the program; without one, tablature keeps the values it was
// recognised with.
#pragma once

class CMeasure;
class CStaff;

class ITabDurationGuesser {
 public:
  virtual ~ITabDurationGuesser() = default;

  // Guesses the durations of one tablature measure.
  virtual void CalculateForMeasure(CMeasure* measure) = 0;
  // Brings the tablature staff's durations in line with those of the
  // melody staff above it.
  virtual void Unify(CStaff* tablature, CStaff* melody) = 0;

  // The installed guesser (null when none is). Install does not take
  // ownership; installing null removes it.
  static ITabDurationGuesser* Installed();
  static void Install(ITabDurationGuesser* guesser);
};
