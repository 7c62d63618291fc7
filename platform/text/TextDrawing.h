// Measuring and drawing text with Pango on the layer's contexts.
//
// Two kinds of text:
// - Laid-out text (TextStyle): UTF-8 text shaped with one font family, other
//   installed fonts standing in for characters the family lacks.
// - Glyph runs (FontFace): each code point is one glyph of exactly that face,
//   without shaping and without other fonts; symbol fonts are drawn this way
//   with the code points 0 to 255 taken from a text's bytes.
//
// Sizes are em sizes in the context's units (pixels). Metrics are unhinted
// and linear in the size, the same on screen, in bitmaps and in PDF.
#pragma once

#include <string>
#include <vector>

#include "platform/text/Fonts.h"
#include "platform/graphics/GraphicsContext.h"

namespace plat {

struct TextStyle {
  std::string family;  // an installed family; empty for DefaultFontFamily()
  double size = 12;
  bool bold = false;    // the family's bold face, emboldened when it has none
  bool italic = false;  // its italic face, slanted when it has none
  bool underline = false;
  Color color;
};

// Advance width of the text.
double MeasureText(const TextStyle& style, const std::string& utf8);

// Widths of the text's leading parts: element k is the advance of the first
// k characters, for k from 0 to the number of characters.
std::vector<double> MeasureTextPrefixes(const TextStyle& style, const std::string& utf8);

// Ascent and descent (both positive) of the style's first font.
void GetTextStyleExtent(const TextStyle& style, double* ascent, double* descent);

// Draws the text with the origin of its baseline at (x, y): upright in a
// y-down space, stretched horizontally by hscale, turned counter-clockwise
// as seen by radians around (x, y).
void DrawText(GraphicsContext& context, const TextStyle& style, const std::string& utf8, double x,
              double y, double hscale, double radians);

// Advance width of a glyph run; with advances, also each glyph's advance.
double MeasureGlyphRun(const FontFace& face, double size, const std::u32string& codes,
                       std::vector<double>* advances = nullptr);

// Draws a glyph run as DrawText draws text, in the given colour.
void DrawGlyphRun(GraphicsContext& context, const FontFace& face, double size,
                  const std::u32string& codes, double x, double y, double hscale, double radians,
                  const Color& color);

}  // namespace plat
