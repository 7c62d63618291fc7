// IBarSpacer: the horizontal spacing of a bar as the score model asks it of
// the layout, which sits above the model (CPunctuationArranger there). The
// layout installs one spacer for the program (CBarSpacer::Install); without
// one, bars keep their symbols where they are.
#pragma once

class CScoreOperator;
class CSystem;

class IBarSpacer {
 public:
  virtual ~IBarSpacer() = default;

  // Spaces the staves firstStaff..lastStaff of the bar through the operator
  // (the bar itself passes flag 1, 0 and 0x7fffffff); may resize the bar.
  virtual void Punctuate(CSystem* bar, CScoreOperator* op, int flag, int firstStaff, int lastStaff) = 0;

  // The installed spacer (null when none is). Install does not take
  // ownership; installing null removes the spacer.
  static IBarSpacer* Installed();
  static void Install(IBarSpacer* spacer);
};
