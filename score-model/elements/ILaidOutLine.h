// ILaidOutLine: a laid-out line of music (CQVFSystem: consecutive bars of a
// part shown across all its staves) as the notation elements see it when
// they draw and are dragged: its first and last bar, its laid-out staves,
// and the width changes of its bars. A barline draws once for the whole
// line, from the line's last staff, and needs to know whether it opens or
// closes the line; dragging the barline that closes a line widens or narrows
// every bar of the line.
//
// Staves are the laid-out staves of the line, top to bottom (ossia staves
// included); their addresses are the drawing context's staff keys.
//
// The part's page breaking (CSystemManager::ArrangeToPages) fills a line bar
// by bar and asks it for its width; a line that takes part in no page
// breaking (a stand-in that only draws) keeps the empty bodies below.
#pragma once

class CScoreOperator;
class CSystem;
class ILaidOutStaff;

class ILaidOutLine {
 public:
  virtual ~ILaidOutLine() = default;

  // The line's first and last bar.
  virtual CSystem* GetFirstSystem() const = 0;
  virtual CSystem* GetLastSystem() const = 0;
  // The staff at position n (0 the top one); null outside the line.
  virtual ILaidOutStaff* GetStaffOfNum(int n) const = 0;
  virtual ILaidOutStaff* GetLastStaff() const = 0;
  // The top staff that is not an ossia staff; null when there is none.
  virtual ILaidOutStaff* GetFirstNonOssiaStaff() const = 0;

  // Records the bar widths of the lines from this one on, so that undo
  // brings the layout back, before a width changes.
  virtual void StorePositionsFromNext(CScoreOperator* op) = 0;
  // Spreads a width change of dx over the bars of the line.
  virtual void ChangeWidths(CScoreOperator* op, int dx) = 0;

  // Page breaking.
  // Appends a bar; the line's first bar gives the line its line values (left
  // and right indent, staff-name position), and the bar's favourite width is
  // added to the line's sum of bar widths.
  virtual void AddSystemRef(CSystem*) {}
  // The line's current width: its sum of bar widths plus its first bar's
  // left and right indent (layout units).
  virtual int GetWidth() const { return 0; }
  // The width the line needs once `next` (with the bars kept in line with
  // it) is appended, room for the clefs and signatures the bars open with
  // included; the line closes before `next` when that passes the usable
  // width. By default its width plus their favourite widths.
  virtual int GetBreakingWidth(const CSystem* next) const;
  // The width left for the bars once the page has stretched the line (the
  // usable width less the first bar's indents); 0 before that.
  virtual int GetBarAreaWidth() const { return 0; }
  // The bars of the line in order.
  virtual int GetNumOfSystems() const { return 0; }
  virtual CSystem* GetSystem(int) const { return nullptr; }
  // The k-th bar's share of the bar area without the room its clefs and
  // signatures take (what its favourite width stands for); by default the
  // bar's current width.
  virtual int GetSharedWidth(int k) const;
  // Computes the line's begin and end zones, once every line of the part is
  // placed.
  virtual void CreateBegEndZones() {}
};
