// CUnit: lengths between pixels, inches and metres, and the sizes of the
// standard page forms. Static members only.
//
// Unit codes: 0 pixels, 1 inches, 2 metres. A conversion between pixels and
// another unit takes the resolution in pixels per unit of that other unit;
// between inches and metres the resolution is not used. A pair with a code
// outside 0..2 converts to 0.
#pragma once

// The page forms of the scan dialog and the image side.
enum EnumPageForm : int {
  PAGE_FORM_LETTER = 0,
  PAGE_FORM_A4 = 1,
  PAGE_FORM_LEGAL = 2,
  PAGE_FORM_CUSTOM = 3,
  PAGE_FORM_UNSPECIFIED = 4,
};

class CUnit {
 public:
  enum { Pixels = 0, Inches = 1, Metres = 2 };

  static double Convert(double value, int fromUnit, int toUnit, int resolution);

  // The width and height of a page form in inches; the table has forms 0 to
  // 3, any other form answers 0.
  static double PageFormWidth(EnumPageForm form);
  static double PageFormHeight(EnumPageForm form);
  // The same in pixels at dpi dots per inch, truncated.
  static int PageFormWidth(EnumPageForm form, int dpi);
  static int PageFormHeight(EnumPageForm form, int dpi);

  // Width and height in inches of forms 0 to 3.
  static const double aSize[4][2];
};
