// CMidiPChRect: the marker of a program change in the piano roll's top
// band: a triangle pointing down, as wide as it is high and centred on the
// program change's time. Its rectangle has left = right = that time (in its
// bar chunk) and the band's top and bottom; the triangle is derived from it.
#pragma once

#include "midi-ui/CMidiRect.h"

class CMidiPChRect : public CMidiRect {
 public:
  explicit CMidiPChRect(CMidiTrackEvent* event) : CMidiRect(event) {}
  using CMidiRect::operator=;

  // Filled with the highlight colour while hovered or highlighted; outlined
  // 2 pixels wide in the frame colour while its event is selected.
  void Draw(CDC* dc, double xz, double yz, int drawFrame) override;
  // The triangle's bounds in zoomed view coordinates.
  CRect GetZoomedLogicRect(double xz, double yz) const;
  // Zoomed view coordinates: inside the triangle (edges included).
  bool PtInTriangle(int x, int y, double xz, double yz) const;
  // The same in logical view coordinates.
  bool PtInTriangle(int x, int y) const;
};
