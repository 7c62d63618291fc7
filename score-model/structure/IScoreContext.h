// IScoreContext: the editing context of a score window (the controller's
// view of one part: current page, line and staff, modes and switches) as the
// laid-out pages, lines and staves read it while they draw. The editor's
// context implements it; drawing without an editor (printing, export) passes
// null, and the layout then draws as for printing.
#pragma once

class ILaidOutLine;
class ILaidOutPage;
class ILaidOutStaff;
class CStaffRect;
class CMeasure;

class IScoreContext {
 public:
  virtual ~IScoreContext() = default;

  // Brings the context's current page, line and staff up to date with the
  // part's present layout; false when the score has no laid-out page or the
  // current page no line.
  virtual bool Validate() = 0;
  virtual bool IsPrinting() const = 0;
  virtual bool IsInPrintPreview() const = 0;
  virtual ILaidOutPage* GetCurrentPage() const = 0;
  virtual ILaidOutLine* GetCurrentLine() const = 0;
  virtual ILaidOutStaff* GetCurrentStaff() const = 0;
  // The staff is drawn as the active one (others get a lighter tint).
  virtual bool DrawStaffAsActive(const ILaidOutStaff* staff) const = 0;
  virtual bool IsInNudgeMode() const = 0;
  // The palette shows hidden symbols and lets the user pick them.
  virtual bool IsInHiddenSymbolsMode() const = 0;
  virtual bool IsInPropertiesMode() const = 0;
  // The palette's shape-editing state: edit points are shown.
  virtual bool IsShapeEditing() const = 0;
  virtual bool ShowsSystemHighlight() const = 0;
  virtual bool ShowsSpacing() const = 0;
  virtual bool ShowsVelocityControllers() const = 0;
  virtual bool ShowsTempoController() const = 0;
  // Draws the symbol of a hit-test rectangle highlighted (on) or normal, on
  // the current staff only when asked.
  virtual void Hilight(CStaffRect* rect, int on, bool onlyCurrentStaff) = 0;
  // Switches a measure's highlight on or off; the next paint draws it.
  virtual void Hilight(CMeasure* measure, int on) = 0;
};
