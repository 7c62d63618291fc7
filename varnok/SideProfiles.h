// How a character looks from its four sides: for every row (column) of its
// box, the number of background pixels seen from the left or right edge (the
// top or bottom edge) before the first ink pixel; a row or column without
// ink gives the full width (height). Background is a first-channel value of
// exactly 255, anything else is ink: profiles are made for black-and-white
// images on white.
#pragma once

#include <vector>

#include "varnok/Image.h"
#include "varnok/Rect.h"
#include "varnok/SymbolType.h"

namespace varnok {
namespace detail {

class SideProfiles {
 public:
  enum Side { Left = 0, Right = 1, Up = 2, Down = 3 };
  using Profile = std::vector<int>;

  explicit SideProfiles(SymbolType t = NoSymbol) : type(t) {}

  // Left and Right: one entry per row of the box; Up and Down: one per column.
  Profile profiles[4];
  SymbolType type;

  bool operator<(const SideProfiles& o) const { return type < o.type; }

  // The profile of the box (which must lie inside the image) seen from one
  // side; out is resized and every entry written.
  static void profile(const Image& image, const Rect& box, Side side, Profile& out);
  static void leftProfile(const Image& image, const Rect& box, Profile& out) { profile(image, box, Left, out); }
  static void rightProfile(const Image& image, const Rect& box, Profile& out) { profile(image, box, Right, out); }
  static void upProfile(const Image& image, const Rect& box, Profile& out) { profile(image, box, Up, out); }
  static void downProfile(const Image& image, const Rect& box, Profile& out) { profile(image, box, Down, out); }

  // The sum of |a[i] - b[i]| over a's entries, at most the largest int; b
  // has at least as many.
  static int norm(const Profile& a, const Profile& b);
  // The profile stretched or shrunk to newLength entries, its values scaled
  // by the same factor: drawn as an image, scaled to newLength rows with its
  // aspect kept, and read back as that image's right profile. in must not be
  // empty; out is appended to (expected empty).
  static void scaleProfile(const Profile& in, int newLength, Profile& out);
};

}  // namespace detail
}  // namespace varnok
