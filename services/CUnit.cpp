/*
 * Converts lengths with a single factor, the caller's resolution or the fixed inch-metre ratio,
 * and gives page sizes from a table in inches. The pixel sizes pass the table's value through
 * Convert, so an unknown form ends as 0.
 */
#include "services/CUnit.h"

namespace {
const double kMetresPerInch = 0.0254;

bool IsFormInTable(EnumPageForm form) { return form >= 0 && form < 4; }
}  // namespace

// Letter, A4 (as the scan dialog has always measured it), Legal, Letter.
const double CUnit::aSize[4][2] = {{8.5, 11.0}, {8.284, 11.716}, {8.5, 14.0}, {8.5, 11.0}};

double CUnit::Convert(double value, int fromUnit, int toUnit, int resolution) {
  if (fromUnit < Pixels || fromUnit > Metres || toUnit < Pixels || toUnit > Metres) return 0;
  if (fromUnit == toUnit) return value;
  if (fromUnit == Pixels) return value / resolution;
  if (toUnit == Pixels) return value * resolution;
  // Only inches and metres are left here.
  return fromUnit == Inches ? value * kMetresPerInch : value / kMetresPerInch;
}

double CUnit::PageFormWidth(EnumPageForm form) { return IsFormInTable(form) ? aSize[form][0] : 0; }

double CUnit::PageFormHeight(EnumPageForm form) { return IsFormInTable(form) ? aSize[form][1] : 0; }

int CUnit::PageFormWidth(EnumPageForm form, int dpi) {
  // The cast truncates: A4 at 300 dpi is 8.284 * 300 = 2485.2, so 2485.
  return static_cast<int>(Convert(PageFormWidth(form), Inches, Pixels, dpi));
}

int CUnit::PageFormHeight(EnumPageForm form, int dpi) {
  return static_cast<int>(Convert(PageFormHeight(form), Inches, Pixels, dpi));
}
