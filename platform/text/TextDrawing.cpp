#include "platform/text/TextDrawing.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/graphics/internal/GraphicsInternal.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/text/internal/TextInternal.h"

namespace plat {

// ---------------------------------------------------------------------------
// Contexts and fonts

namespace {

void applySettings(PangoContext* context) {
  ToolkitRef<cairo_font_options_t> options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

struct ThreadContext {
  ToolkitRef<PangoContext> context;
};

// Keeps the text out of the way of the path being built.
class PathSaver {
 public:
  explicit PathSaver(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr_); }
  ~PathSaver() {
    cairo_new_path(cr_);
    cairo_append_path(cr_, path_);
    cairo_path_destroy(path_);
  }

 private:
  cairo_t* cr_;
  cairo_path_t* path_;
};

std::string validUtf8(const std::string& text) {
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    return text;
  }
  ToolkitRef<char> valid(g_utf8_make_valid(text.data(), gssize(text.size())));
  return std::string(valid.get());
}

PangoLayout* makeLayout(PangoContext* context, const TextStyle& style, const std::string& text) {
  PangoLayout* layout = pango_layout_new(context);
  ToolkitRef<PangoFontDescription> desc(MakeFontDescription(
      style.family.empty() ? DefaultFontFamily() : style.family, style.bold, style.italic,
      style.size));
  pango_layout_set_font_description(layout, desc);
  if (style.underline) {
    ToolkitRef<PangoAttrList> attrs(pango_attr_list_new());
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
  }
  std::string valid = validUtf8(text);
  pango_layout_set_text(layout, valid.data(), int(valid.size()));
  return layout;
}

// Glyph of a code point in a face: its own mapping, else, for the byte
// range, the private-use block where symbol fonts keep their glyphs.
hb_codepoint_t glyphFor(hb_font_t* font, char32_t code) {
  hb_codepoint_t glyph = 0;
  if (hb_font_get_nominal_glyph(font, code, &glyph)) {
    return glyph;
  }
  if (code < 0x100 && hb_font_get_nominal_glyph(font, 0xF000 + code, &glyph)) {
    return glyph;
  }
  return 0;
}

// Glyphs and advances (in pixels) of a run in a loaded font.
struct Run {
  std::vector<hb_codepoint_t> glyphs;
  std::vector<double> advances;
  double width = 0;
};

Run layoutRun(PangoFont* font, double size, const std::u32string& codes) {
  Run run;
  hb_font_t* pangoHb = pango_font_get_hb_font(font);
  if (!pangoHb) {
    return run;
  }
  // Advances from the font's own units: unhinted and exact.
  hb_face_t* face = hb_font_get_face(pangoHb);
  unsigned upem = hb_face_get_upem(face);
  hb_font_t* hb = hb_font_create(face);
  hb_font_set_scale(hb, int(upem), int(upem));
  for (char32_t code : codes) {
    hb_codepoint_t glyph = glyphFor(hb, code);
    double advance = upem ? hb_font_get_glyph_h_advance(hb, glyph) * size / upem : 0;
    run.glyphs.push_back(glyph);
    run.advances.push_back(advance);
    run.width += advance;
  }
  hb_font_destroy(hb);
  return run;
}

// Places the origin of text at (x, y), turned and stretched.
void placeText(cairo_t* cr, double x, double y, double hscale, double radians) {
  cairo_translate(cr, x, y);
  if (hscale != 0) {
    cairo_scale(cr, hscale, 1);
  }
  cairo_rotate(cr, -radians);
}

}  // namespace

PangoContext* MeasuringContext() {
  thread_local ThreadContext holder;
  if (!holder.context) {
    RegisterApplicationFonts();
    holder.context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    applySettings(holder.context);
  }
  return holder.context;
}

PangoContext* CreateDrawingContext(cairo_t*) {
  // Not matched to the target's transform: metrics are unhinted anyway, and
  // Pango misplaces glyphs under a non-uniform scale it was told about.
  RegisterApplicationFonts();
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  applySettings(context);
  return context;
}

PangoFontDescription* MakeFontDescription(const std::string& family, bool bold, bool italic,
                                          double size) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(desc, PANGO_STRETCH_NORMAL);
  pango_font_description_set_absolute_size(desc, std::max(size, 0.01) * PANGO_SCALE);
  return desc;
}

PangoFont* LoadFont(PangoContext* context, const std::string& family, bool bold, bool italic,
                    double size) {
  ToolkitRef<PangoFontDescription> desc(MakeFontDescription(family, bold, italic, size));
  return pango_font_map_load_font(pango_context_get_font_map(context), context, desc);
}

// ---------------------------------------------------------------------------
// Laid-out text

double MeasureText(const TextStyle& style, const std::string& utf8) {
  if (utf8.empty() || style.size <= 0) {
    return 0;
  }
  ToolkitRef<PangoLayout> layout(makeLayout(MeasuringContext(), style, utf8));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

std::vector<double> MeasureTextPrefixes(const TextStyle& style, const std::string& utf8) {
  std::string text = validUtf8(utf8);
  std::vector<double> widths{0};
  if (text.empty()) {
    return widths;
  }
  ToolkitRef<PangoLayout> layout(makeLayout(MeasuringContext(), style, text));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const char* begin = text.c_str();
  // One pass over the first line's runs (in visual order): the x of the
  // leading edge of every character that starts in them, from the run's
  // place and the characters' logical widths; a right-to-left run's first
  // character leads at its right end. Characters after the first line
  // stand at the end of the text.
  std::vector<int> xAt(text.size() + 1, logical.width);
  int runX = 0;
  std::vector<int> charWidths;
  for (GSList* l = line ? line->runs : nullptr; l; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    const PangoItem* item = run->item;
    const int runWidth = pango_glyph_string_get_width(run->glyphs);
    charWidths.assign(size_t(std::max(item->num_chars, 0)), 0);
    pango_glyph_item_get_logical_widths(run, begin, charWidths.data());
    const bool rightToLeft = item->analysis.level % 2 != 0;
    int advance = 0;
    const char* p = begin + item->offset;
    for (int c = 0; c < item->num_chars; ++c, p = g_utf8_next_char(p)) {
      xAt[size_t(p - begin)] = rightToLeft ? runX + runWidth - advance : runX + advance;
      advance += charWidths[size_t(c)];
    }
    runX += runWidth;
  }
  const char* end = begin + text.size();
  for (const char* p = g_utf8_next_char(begin); p < end; p = g_utf8_next_char(p)) {
    widths.push_back(double(xAt[size_t(p - begin)]) / PANGO_SCALE);
  }
  widths.push_back(double(logical.width) / PANGO_SCALE);
  return widths;
}

void GetTextStyleExtent(const TextStyle& style, double* ascent, double* descent) {
  PangoContext* context = MeasuringContext();
  ToolkitRef<PangoFontDescription> desc(MakeFontDescription(
      style.family.empty() ? DefaultFontFamily() : style.family, style.bold, style.italic,
      style.size));
  ToolkitRef<PangoFontMetrics> metrics(pango_context_get_metrics(context, desc, nullptr));
  if (ascent) {
    *ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
  }
  if (descent) {
    *descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  }
}

namespace {

// How many laid-out texts a thread keeps for drawing.
const size_t kDrawnLayoutsKept = 2048;

// Shaping a text costs as much as showing it, and a paint draws the same
// texts again: each thread keeps the texts it laid out for drawing, by
// style (the colour aside, which the source gives) and text, in one
// drawing context. The fonts do not change once registered; the layouts
// are forgotten all at once when many have gathered.
PangoLayout* drawnLayout(const TextStyle& style, const std::string& utf8) {
  struct Kept {
    ToolkitRef<PangoContext> context;
    std::unordered_map<std::string, ToolkitRef<PangoLayout>> layouts;
  };
  thread_local Kept kept;
  if (!kept.context) {
    kept.context.reset(CreateDrawingContext(nullptr));
  }
  std::string key = style.family;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&style.size), sizeof style.size);
  key.push_back(char((style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0)));
  key.append(utf8);
  if (auto known = kept.layouts.find(key); known != kept.layouts.end()) {
    return known->second;
  }
  if (kept.layouts.size() >= kDrawnLayoutsKept) {
    kept.layouts.clear();
  }
  PangoLayout* layout = makeLayout(kept.context, style, utf8);
  kept.layouts.emplace(std::move(key), ToolkitRef<PangoLayout>(layout));
  return layout;
}

}  // namespace

void DrawText(GraphicsContext& context, const TextStyle& style, const std::string& utf8, double x,
              double y, double hscale, double radians) {
  if (utf8.empty() || style.size <= 0) {
    return;
  }
  GraphicsContext::Impl* impl = context.impl();
  cairo_t* cr = impl->drawing();
  PathSaver keepPath(cr);
  cairo_save(cr);
  placeText(cr, x, y, hscale, radians);
  PangoLayout* layout = drawnLayout(style, utf8);
  impl->setSource(style.color);
  cairo_move_to(cr, 0, -double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Glyph runs

namespace {

// How many glyph runs a thread keeps, measured and for drawing.
const size_t kGlyphRunsKept = 4096;

// The key of a glyph run: the face, its size and the code points.
std::string glyphRunKey(const FontFace& face, double size, const std::u32string& codes) {
  std::string key = face.family;
  key.push_back('\0');
  key.push_back(char((face.bold ? 1 : 0) | (face.italic ? 2 : 0)));
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(char32_t));
  return key;
}

// A glyph run of a loaded font, ready to show: a drawing shows the same
// noteheads, flags and digits again and again, and loading the font and
// looking up its glyphs cost several times what showing them does. Each
// thread keeps the runs it drew in one drawing context, by face, size and
// code points; the fonts do not change once registered, and the runs are
// forgotten all at once when many have gathered.
struct DrawnRun {
  ToolkitRef<PangoFont> font;  // null: the face has no font
  ToolkitRef<PangoGlyphString> glyphs;
};

const DrawnRun& drawnRun(const FontFace& face, double size, const std::u32string& codes) {
  struct Kept {
    ToolkitRef<PangoContext> context;
    std::unordered_map<std::string, DrawnRun> runs;
  };
  thread_local Kept kept;
  if (!kept.context) {
    kept.context.reset(CreateDrawingContext(nullptr));
  }
  std::string key = glyphRunKey(face, size, codes);
  if (auto known = kept.runs.find(key); known != kept.runs.end()) {
    return known->second;
  }
  if (kept.runs.size() >= kGlyphRunsKept) {
    kept.runs.clear();
  }
  DrawnRun drawn;
  drawn.font.reset(LoadFont(kept.context, face.family, face.bold, face.italic, size));
  if (drawn.font) {
    Run run = layoutRun(drawn.font, size, codes);
    drawn.glyphs.reset(pango_glyph_string_new());
    pango_glyph_string_set_size(drawn.glyphs, int(run.glyphs.size()));
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
      PangoGlyphInfo& info = drawn.glyphs->glyphs[i];
      info.glyph = run.glyphs[i];
      info.geometry.width = int(std::lround(run.advances[i] * PANGO_SCALE));
      info.geometry.x_offset = 0;
      info.geometry.y_offset = 0;
      info.attr.is_cluster_start = 1;
      drawn.glyphs->log_clusters[i] = int(i);
    }
  }
  return kept.runs.emplace(std::move(key), std::move(drawn)).first->second;
}

}  // namespace

double MeasureGlyphRun(const FontFace& face, double size, const std::u32string& codes,
                       std::vector<double>* advances) {
  if (advances) {
    advances->clear();
  }
  if (codes.empty() || size <= 0) {
    return 0;
  }
  // A drawing measures the runs it centres at every paint: each thread
  // keeps the runs it measured (advances follow from the font's own units,
  // which do not change once the fonts are registered).
  thread_local std::unordered_map<std::string, Run> measured;
  std::string key = glyphRunKey(face, size, codes);
  auto known = measured.find(key);
  if (known == measured.end()) {
    ToolkitRef<PangoFont> font(LoadFont(MeasuringContext(), face.family, face.bold, face.italic, size));
    if (!font) {
      return 0;
    }
    if (measured.size() >= kGlyphRunsKept) {
      measured.clear();
    }
    known = measured.emplace(std::move(key), layoutRun(font, size, codes)).first;
  }
  if (advances) {
    *advances = known->second.advances;
  }
  return known->second.width;
}

void DrawGlyphRun(GraphicsContext& context, const FontFace& face, double size,
                  const std::u32string& codes, double x, double y, double hscale, double radians,
                  const Color& color) {
  if (codes.empty() || size <= 0) {
    return;
  }
  const DrawnRun& run = drawnRun(face, size, codes);
  if (!run.font) {
    return;
  }
  GraphicsContext::Impl* impl = context.impl();
  cairo_t* cr = impl->drawing();
  PathSaver keepPath(cr);
  cairo_save(cr);
  placeText(cr, x, y, hscale, radians);
  impl->setSource(color);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_glyph_string(cr, run.font, run.glyphs);
  cairo_restore(cr);
}

}  // namespace plat
