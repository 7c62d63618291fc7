// Writes the application's bitmap pictures and cursor files into a
// resources folder (the argument):
// - one PNG for every row of the bitmap table: the status bar's page
//   buttons drawn in their four states, every other picture a placeholder
//   that shows its identifier and state, until real pictures replace it;
// - one two-colour 32 x 32 cursor file for every cursor stem: an arrow with
//   its hot spot at the tip, marked + for insertion and x for deletion
//   cursors, and double arrows for the resize cursors (hot spot centred).
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/CBitmapList.h"
#include "framework/windows/CNamedPixMapCursor.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The state a picture name gives ("_down.png" ...), or "".
std::string StateOf(const std::string& name) {
  for (const char* s : {"up", "down", "grey", "gray", "over"})
    if (EndsWith(name, std::string("_") + s + ".png")) return s;
  return "";
}

void Fill(cairo_t* cr, double r, double g, double b) { cairo_set_source_rgb(cr, r, g, b); }

// A page-view button of the status bar, 30 x 20: a pale button face by
// state, with a symbol of the view mode.
void DrawStatusButton(cairo_t* cr, const std::string& stem, const std::string& state) {
  const bool grey = state == "grey";
  const bool down = state == "down";
  const bool over = state == "over";
  cairo_rectangle(cr, 0.5, 0.5, 29, 19);
  if (down)
    Fill(cr, 0.62, 0.70, 0.82);
  else if (over)
    Fill(cr, 0.90, 0.94, 1.0);
  else
    Fill(cr, 0.93, 0.93, 0.93);
  cairo_fill_preserve(cr);
  Fill(cr, 0.55, 0.55, 0.55);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const double ink = grey ? 0.70 : 0.15;
  cairo_set_source_rgb(cr, ink, ink, ink);
  auto page = [&](double x, double y, double w, double h) {
    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, ink, ink, ink);
    cairo_stroke(cr);
  };
  auto lines = [&](double x, double y, double w, int n) {
    for (int i = 0; i < n; ++i) {
      cairo_move_to(cr, x, y + 2.5 + i * 2);
      cairo_line_to(cr, x + w, y + 2.5 + i * 2);
    }
    cairo_stroke(cr);
  };
  if (stem == "NewPage") {
    page(10, 3, 10, 13);
    cairo_move_to(cr, 15, 6.5);
    cairo_line_to(cr, 15, 13.5);
    cairo_move_to(cr, 11.5, 10);
    cairo_line_to(cr, 18.5, 10);
    cairo_stroke(cr);
  } else if (stem == "Horizontal") {
    page(3, 6, 24, 8);
    lines(5, 7, 20, 3);
  } else if (stem == "Vertical") {
    page(10, 2, 10, 7);
    page(10, 10, 10, 7);
  } else if (stem == "FacingDouble") {
    page(5, 3, 10, 13);
    page(15, 3, 10, 13);
  } else if (stem == "Long") {
    page(9, 1, 12, 17);
    lines(11, 2, 8, 6);
  }
}

// A placeholder: a framed tile with the identifier, tinted by state.
void DrawPlaceholder(cairo_t* cr, int w, int h, int id, const std::string& state) {
  double r = 0.85, g = 0.85, b = 0.85;
  if (state == "down") r = 0.65, g = 0.72, b = 0.85;
  if (state == "over") r = 0.88, g = 0.93, b = 1.0;
  if (state == "grey" || state == "gray") r = g = b = 0.93;
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  Fill(cr, r, g, b);
  cairo_fill_preserve(cr);
  Fill(cr, 0.4, 0.4, 0.4);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 8);
  const std::string text = std::to_string(id);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  const double ink = state == "grey" || state == "gray" ? 0.6 : 0.1;
  cairo_set_source_rgb(cr, ink, ink, ink);
  cairo_move_to(cr, (w - ext.width) / 2 - ext.x_bearing, (h - ext.height) / 2 - ext.y_bearing);
  cairo_show_text(cr, text.c_str());
}

bool WritePicture(const std::string& folder, int id, const std::string& name) {
  const std::string state = StateOf(name);
  const std::string stem = state.empty() ? "" : name.substr(0, name.size() - state.size() - 5);
  const bool statusButton = id >= 40900 && id <= 40919;
  const int w = statusButton ? 30 : 32, h = statusButton ? 20 : 32;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  if (statusButton)
    DrawStatusButton(cr, stem, state);
  else
    DrawPlaceholder(cr, w, h, id, state);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, (folder + "/" + name).c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// ---- Cursors ----------------------------------------------------------------

constexpr int kSize = 32;

// The cursor's shape drawn into an 8-bit coverage surface: outline (white)
// and ink (black) separately.
struct Shape {
  std::vector<uint8_t> outline, ink;
  int hotX = 0, hotY = 0;
};

void Arrow(cairo_t* cr) {
  cairo_move_to(cr, 1, 1);
  cairo_line_to(cr, 1, 17);
  cairo_line_to(cr, 5, 13);
  cairo_line_to(cr, 8, 20);
  cairo_line_to(cr, 10.5, 19);
  cairo_line_to(cr, 7.5, 12);
  cairo_line_to(cr, 13, 12);
  cairo_close_path(cr);
}

void DoubleArrow(cairo_t* cr, double angle) {
  cairo_save(cr);
  cairo_translate(cr, 16, 16);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -11, 0);
  cairo_line_to(cr, -6, -5);
  cairo_line_to(cr, -6, -2);
  cairo_line_to(cr, 6, -2);
  cairo_line_to(cr, 6, -5);
  cairo_line_to(cr, 11, 0);
  cairo_line_to(cr, 6, 5);
  cairo_line_to(cr, 6, 2);
  cairo_line_to(cr, -6, 2);
  cairo_line_to(cr, -6, 5);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Draws the cursor of a stem: fills with `fill`, stroked `widen` wider.
void DrawCursor(cairo_t* cr, const std::string& stem, double widen) {
  cairo_set_line_width(cr, 1 + widen);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto paint = [&] {
    if (widen > 0) {
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  };
  if (stem == "SizeNWSE" || stem == "SizeNESW" || stem == "SizeAll") {
    DoubleArrow(cr, stem == "SizeNWSE" ? M_PI / 4 : stem == "SizeNESW" ? -M_PI / 4 : 0);
    paint();
    if (stem == "SizeAll") {
      DoubleArrow(cr, M_PI / 2);
      paint();
    }
    return;
  }
  Arrow(cr);
  paint();
  const bool ins = EndsWith(stem, "_ins"), del = EndsWith(stem, "_del");
  if (!ins && !del) return;
  cairo_set_line_width(cr, 2 + widen);
  if (ins) {
    cairo_move_to(cr, 23, 18);
    cairo_line_to(cr, 23, 28);
    cairo_move_to(cr, 18, 23);
    cairo_line_to(cr, 28, 23);
  } else {
    cairo_move_to(cr, 19, 19);
    cairo_line_to(cr, 27, 27);
    cairo_move_to(cr, 27, 19);
    cairo_line_to(cr, 19, 27);
  }
  cairo_stroke(cr);
}

std::vector<uint8_t> Coverage(const std::string& stem, double widen) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  DrawCursor(cr, stem, widen);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  std::vector<uint8_t> out(kSize * kSize);
  const uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) out[size_t(y) * kSize + x] = data[y * stride + x] > 127 ? 1 : 0;
  cairo_surface_destroy(s);
  return out;
}

void Put16(std::string& b, int v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// A single-image, two-colour cursor file: the directory, the bitmap header,
// a black and a white palette entry, then the colour (XOR) and the
// transparency (AND) rows, bottom row first. Black pixels: AND 0, XOR 0;
// white: AND 0, XOR 1; transparent: AND 1, XOR 0.
bool WriteCursor(const std::string& folder, const std::string& stem) {
  const std::vector<uint8_t> outline = Coverage(stem, 2), ink = Coverage(stem, 0);
  const bool centred = stem == "SizeNWSE" || stem == "SizeNESW" || stem == "SizeAll";
  const int hotX = centred ? 16 : 1, hotY = centred ? 16 : 1;
  std::string b;
  Put16(b, 0);
  Put16(b, 2);  // cursor
  Put16(b, 1);
  b += char(kSize);
  b += char(kSize);
  b += char(2);
  b += char(0);
  Put16(b, hotX);
  Put16(b, hotY);
  Put32(b, 40 + 8 + 2 * 128);
  Put32(b, 22);
  Put32(b, 40);
  Put32(b, kSize);
  Put32(b, 2 * kSize);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, 0);
  Put32(b, 2 * 128);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Put32(b, 0x00000000);  // black
  Put32(b, 0x00FFFFFF);  // white
  std::string xorRows, andRows;
  for (int y = kSize - 1; y >= 0; --y)
    for (int byte = 0; byte < kSize / 8; ++byte) {
      uint8_t x = 0, a = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const size_t at = size_t(y) * kSize + size_t(byte * 8 + bit);
        const bool opaque = outline[at] || ink[at];
        const bool white = opaque && !ink[at];
        if (white) x |= uint8_t(0x80 >> bit);
        if (!opaque) a |= uint8_t(0x80 >> bit);
      }
      xorRows += char(x);
      andRows += char(a);
    }
  b += xorRows;
  b += andRows;
  FILE* f = std::fopen((folder + "/" + stem + ".cur").c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int failures = 0;
  for (const auto& [id, name] : g_BitmapList)
    if (!WritePicture(folder, id, name)) ++failures;
  CNamedPixMapCursor::CreateFileNames();
  for (const auto& [id, stem] : *CNamedPixMapCursor::sm_filenames)
    if (!WriteCursor(folder, stem)) ++failures;
  CNamedPixMapCursor::CleanUp();
  if (failures) std::fprintf(stderr, "%d pictures or cursors could not be written\n", failures);
  return failures ? 1 : 0;
}
