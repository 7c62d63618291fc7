// Inside the platform layer only: Pango contexts and fonts shared by the font
// catalogue and the text drawing.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

namespace plat {

// The calling thread's context for measuring (Pango font maps belong to one
// thread). Unhinted, fractional positions.
PangoContext* MeasuringContext();

// A new context for drawing on cr with the same settings (unref when done).
// Its fonts are scaled by cr's transform when drawn.
PangoContext* CreateDrawingContext(cairo_t* cr);

// A font description (free with pango_font_description_free).
PangoFontDescription* MakeFontDescription(const std::string& family, bool bold, bool italic,
                                          double size);

// The font for a description in a context (a new reference), or null.
PangoFont* LoadFont(PangoContext* context, const std::string& family, bool bold, bool italic,
                    double size);

}  // namespace plat
