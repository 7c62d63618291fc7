// ILaidOutLine: a laid-out line of music (CQVFSystem: consecutive bars of a
// part shown across all its staves) as the notation elements see it when
// they draw: its first and last bar and its laid-out staves. A barline draws
// once for the whole line, from the line's last staff, and needs to know
// whether it opens or closes the line.
//
// Staves are the laid-out staves of the line, top to bottom (ossia staves
// included); their addresses are the drawing context's staff keys.
#pragma once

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
};
