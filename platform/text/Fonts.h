// Installed fonts: lookup of a face by name, the families installed, and the
// horizontal metrics of a face. Fonts come from fontconfig.
//
// The drawing code names fonts as the platform it was written for knew them
// ("Geneva", "Times", "Helvetica", "Arial", ...). Names that no installed
// family carries go through one alias table to metric-compatible or close
// free fonts (Liberation, DejaVu). An installed family of the same name
// always wins over the alias.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plat {

// Adds the fonts shipped with the application (the fonts folder of the
// application's resources folder, or of `folder` when one is given) to the
// fonts of the process, so that they resolve by name without a system
// install. The first call registers; later calls do nothing. Every lookup and
// text context of this layer calls it first, so the application's fonts are
// known before the first font list or font map is made.
void RegisterApplicationFonts(const char* folder = nullptr);

// The folder RegisterApplicationFonts registered; empty before the first call
// or when the folder does not exist.
std::string ApplicationFontsFolder();

// One face of an installed family.
struct FontFace {
  std::string family;  // the installed family's name
  bool bold = false;
  bool italic = false;

  bool operator==(const FontFace&) const = default;
};

// The face a name stands for, or nothing when no installed face carries it.
// A name is a family ("DejaVu Sans", "Times"), optionally followed by a style:
// " Bold", " Italic", " Oblique", " Bold Italic" or " Bold Oblique"
// ("Times Bold Italic"). A plain family name gives its regular face; a
// styled name exists only when the family has a face of that style.
std::optional<FontFace> FindFontFace(const std::string& name);

// The installed family that a family name resolves to (itself, or through the
// alias table); empty when none.
std::string ResolveFontFamily(const std::string& name);

// The family that stands in when a name resolves to nothing.
std::string DefaultFontFamily();

// The installed families, sorted by name, each once.
std::vector<std::string> InstalledFontFamilies();

// Horizontal metrics of a face, per unit of font size: ascent above the
// baseline (positive), descent below it (negative), line gap, average and
// largest advance width.
struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0;
  double averageAdvance = 0;
  double maximumAdvance = 0;
};

// False when the face cannot be loaded.
bool GetFontMetrics(const FontFace& face, FontMetrics* metrics);

}  // namespace plat
