// Writes the application's bitmap pictures and cursor files into a
// resources folder (the argument):
// - one PNG for every row of the bitmap table: the status bar's page
//   buttons and the MIDI console's transport buttons drawn in their four
//   states, its slider's groove and thumb and its lists' up and down
//   buttons, the tool boxes' fly-out mark and slider parts, the step-time
//   keypad, the task window's buttons in their three states, the chord
//   editor's mouse, every other
//   picture a placeholder
//   that shows its identifier and state, until real pictures replace it;
// - one two-colour 32 x 32 cursor file for every cursor stem: an arrow with
//   its hot spot at the tip, marked + for insertion and x for deletion
//   cursors, and double arrows for the resize cursors (hot spot centred).
// Pictures are drawn on offscreen device contexts with pens, brushes and
// fonts, as the application draws; the cursor shapes, which need fractional
// corners, rotation and no antialiasing, on the drawing context behind one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/drawing/CBitmapList.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/windows/CNamedPixMapCursor.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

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

// A grey of the given lightness (0 black, 1 white).
COLORREF Grey(double v) {
  const int c = int(std::lround(v * 255));
  return RGB(c, c, c);
}

COLORREF Shade(double r, double g, double b) {
  return RGB(int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)));
}

// A page-view button of the status bar, 30 x 20: a pale button face by
// state, with a symbol of the view mode.
void DrawStatusButton(CDC& dc, const std::string& stem, const std::string& state) {
  const bool grey = state == "grey";
  const bool down = state == "down";
  const bool over = state == "over";
  CPen frame(PS_SOLID, 1, Grey(0.55));
  CBrush face(down ? Shade(0.62, 0.70, 0.82) : over ? Shade(0.90, 0.94, 1.0) : Grey(0.93));
  dc.SelectObject(&frame);
  dc.SelectObject(&face);
  dc.Rectangle(0, 0, 30, 20);
  const COLORREF ink = Grey(grey ? 0.70 : 0.15);
  CPen inkPen(PS_SOLID, 1, ink);
  CBrush paper(RGB(255, 255, 255));
  dc.SelectObject(&inkPen);
  dc.SelectObject(&paper);
  // A sheet framed in ink, w x h inside its outline's centre line.
  auto page = [&](int x, int y, int w, int h) { dc.Rectangle(x, y, x + w + 1, y + h + 1); };
  // n lines of text on a sheet, one pixel high, two apart.
  auto lines = [&](int x, int y, int w, int n) {
    for (int i = 0; i < n; ++i) dc.FillSolidRect(x, y + 2 + i * 2, w, 1, ink);
  };
  if (stem == "NewPage") {
    page(10, 3, 10, 13);
    dc.MoveTo(15, 6);
    dc.LineTo(15, 13);
    dc.MoveTo(11, 10);
    dc.LineTo(18, 10);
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
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// A transport button of the MIDI console, 28 x 28: a round face by state
// with the symbol of rewind, stop or record (play has pictures of its own).
void DrawTransportButton(CDC& dc, const std::string& stem, const std::string& state) {
  const bool grey = state == "grey";
  const bool down = state == "down";
  const bool over = state == "over";
  CPen frame(PS_SOLID, 1, Grey(grey ? 0.70 : 0.45));
  CBrush face(down ? Shade(0.62, 0.70, 0.82) : over ? Shade(0.90, 0.94, 1.0) : Grey(0.93));
  dc.FillSolidRect(0, 0, 28, 28, Grey(0.85));
  dc.SelectObject(&frame);
  dc.SelectObject(&face);
  dc.RoundRect(0, 0, 28, 28, 8, 8);
  COLORREF ink = Grey(grey ? 0.70 : 0.15);
  if (stem == "Record" && !grey) ink = Shade(0.80, 0.10, 0.10);
  CPen inkPen(PS_SOLID, 1, ink);
  CBrush inkBrush(ink);
  dc.SelectObject(&inkPen);
  dc.SelectObject(&inkBrush);
  if (stem == "Stop") {
    dc.Rectangle(9, 9, 19, 19);
  } else if (stem == "Record") {
    dc.Ellipse(8, 8, 20, 20);
  } else if (stem == "Rewind") {
    dc.Rectangle(7, 9, 9, 19);
    const POINT left[] = {{14, 9}, {9, 14}, {14, 19}};
    const POINT right[] = {{20, 9}, {15, 14}, {20, 19}};
    dc.Polygon(left, 3);
    dc.Polygon(right, 3);
  } else {
    const POINT play[] = {{10, 8}, {20, 14}, {10, 20}};
    dc.Polygon(play, 3);
  }
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The slider of the console's bars: the groove (120 x 14, drawn stretched
// along the bar) and the thumb (10 x 16); their masks are the same shapes
// in black on white.
void DrawSliderPart(CDC& dc, int id, int w, int h) {
  const bool mask = id == 762 || id == 764;
  const bool groove = id == 761 || id == 762;
  dc.FillSolidRect(0, 0, w, h, mask ? RGB(255, 255, 255) : Grey(0.85));
  if (groove) {
    const int mid = h / 2;
    dc.FillSolidRect(1, mid - 2, w - 2, 4, mask ? RGB(0, 0, 0) : Grey(0.45));
    if (!mask) dc.FillSolidRect(2, mid - 1, w - 4, 2, Grey(0.25));
    return;
  }
  CPen edge(PS_SOLID, 1, mask ? RGB(0, 0, 0) : Grey(0.30));
  CBrush body(mask ? RGB(0, 0, 0) : Shade(0.80, 0.84, 0.92));
  dc.SelectObject(&edge);
  dc.SelectObject(&body);
  dc.RoundRect(0, 0, w, h, 4, 4);
  if (!mask) dc.FillSolidRect(w / 2, 3, 1, h - 6, Grey(0.30));
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The tool boxes' pictures: 334 the fly-out mark (10 x 10, a dark
// triangle in the bottom-right corner, the rest transparent so that the
// button's picture shows through); the sliders' track (668 enabled, 669
// disabled, 120 x 16, a sunken groove along the middle) and thumb (670
// normal, 671 hover or pressed, 672 disabled, 15 x 16, a raised knob).
void DrawToolBoxPart(CDC& dc, int id, int w, int h) {
  if (id == 334) {
    CPen edge(PS_SOLID, 1, Grey(0.20));
    CBrush fill(Grey(0.20));
    dc.SelectObject(&edge);
    dc.SelectObject(&fill);
    const POINT corners[3] = {POINT{w - 2, h - 7}, POINT{w - 2, h - 2}, POINT{w - 7, h - 2}};
    dc.Polygon(corners, 3);
    dc.SelectObject(static_cast<CPen*>(nullptr));
    dc.SelectObject(static_cast<CBrush*>(nullptr));
    return;
  }
  const bool disabled = id == 669 || id == 672;
  dc.FillSolidRect(0, 0, w, h, RGB(236, 236, 236));
  if (id == 668 || id == 669) {
    const int mid = h / 2;
    dc.FillSolidRect(2, mid - 2, w - 4, 4, disabled ? Grey(0.85) : Grey(0.60));
    dc.FillSolidRect(2, mid - 2, w - 4, 1, disabled ? Grey(0.78) : Grey(0.40));
    dc.FillSolidRect(2, mid + 1, w - 4, 1, Grey(0.97));
    return;
  }
  const COLORREF body = disabled ? Grey(0.88) : id == 671 ? Shade(0.62, 0.72, 0.92) : Shade(0.82, 0.85, 0.90);
  CPen edge(PS_SOLID, 1, disabled ? Grey(0.70) : Grey(0.30));
  CBrush face(body);
  dc.SelectObject(&edge);
  dc.SelectObject(&face);
  dc.RoundRect(1, 0, w - 1, h, 4, 4);
  if (!disabled) dc.FillSolidRect(w / 2, 4, 1, h - 8, Grey(0.35));
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The up and down buttons of the console lists' pop-up (80 x 12, about as
// wide as the pop-ups, which stretch them to their width): a raised face with a triangle pointing up
// (151 pressed, 152 normal, 155 disabled) or down (153, 154, 156).
void DrawListArrowButton(CDC& dc, int id, int w, int h) {
  const bool up = id == 151 || id == 152 || id == 155;
  const bool pressed = id == 151 || id == 153;
  const bool disabled = id == 155 || id == 156;
  dc.FillSolidRect(0, 0, w, h, pressed ? Grey(0.70) : Grey(0.88));
  // The bevel: light above and left, dark below and right (swapped when
  // pressed).
  dc.FillSolidRect(0, 0, w, 1, pressed ? Grey(0.45) : Grey(0.98));
  dc.FillSolidRect(0, 0, 1, h, pressed ? Grey(0.45) : Grey(0.98));
  dc.FillSolidRect(0, h - 1, w, 1, pressed ? Grey(0.98) : Grey(0.45));
  dc.FillSolidRect(w - 1, 0, 1, h, pressed ? Grey(0.98) : Grey(0.45));
  const COLORREF ink = disabled ? Grey(0.62) : Grey(0.10);
  CPen edge(PS_SOLID, 1, ink);
  CBrush fill(ink);
  dc.SelectObject(&edge);
  dc.SelectObject(&fill);
  const int cx = w / 2 + (pressed ? 1 : 0), cy = h / 2 + (pressed ? 1 : 0);
  const POINT corners[3] = {up ? POINT{cx - 4, cy + 2} : POINT{cx - 4, cy - 2},
                            up ? POINT{cx + 4, cy + 2} : POINT{cx + 4, cy - 2},
                            up ? POINT{cx, cy - 2} : POINT{cx, cy + 2}};
  dc.Polygon(corners, 3);
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The mouse of the chord editor's fretboard (32 x 32): the left button
// dark (it places a mark), the right one crossed (it clears a string).
void DrawMouse(CDC& dc, int w, int h) {
  dc.FillSolidRect(0, 0, w, h, Grey(1.0));
  CPen edge(PS_SOLID, 1, Grey(0.25));
  CBrush body(Grey(0.93));
  dc.SelectObject(&edge);
  dc.SelectObject(&body);
  dc.RoundRect(7, 3, 26, 30, 14, 14);
  dc.MoveTo(7, 13);
  dc.LineTo(26, 13);
  dc.MoveTo(16, 3);
  dc.LineTo(16, 13);
  CBrush left(Shade(0.10, 0.20, 0.45));
  dc.SelectObject(&left);
  dc.Ellipse(9, 6, 14, 11);
  CPen cross(PS_SOLID, 2, Shade(0.55, 0.08, 0.08));
  dc.SelectObject(&cross);
  dc.MoveTo(19, 6);
  dc.LineTo(24, 11);
  dc.MoveTo(24, 6);
  dc.LineTo(19, 11);
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// A placeholder: a framed tile with the identifier, tinted by state.
void DrawPlaceholder(CDC& dc, int w, int h, int id, const std::string& state) {
  COLORREF tint = Grey(0.85);
  if (state == "down") tint = Shade(0.65, 0.72, 0.85);
  if (state == "over") tint = Shade(0.88, 0.93, 1.0);
  if (state == "grey" || state == "gray") tint = Grey(0.93);
  CPen frame(PS_SOLID, 1, Grey(0.4));
  CBrush face(tint);
  dc.SelectObject(&frame);
  dc.SelectObject(&face);
  dc.Rectangle(0, 0, w, h);
  CFont font;
  font.CreateFont(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(Grey(state == "grey" || state == "gray" ? 0.6 : 0.1));
  CRect box(0, 0, w, h);
  dc.DrawText(std::to_string(id).c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(static_cast<CFont*>(nullptr));
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The step-time keypad (300 x 236): the numeric keypad's keys with the
// note length or move each stands for, the key's own name in a corner, and
// the arrow keys for beats and (with Control) bars at the left. The window
// draws the keys' raised and pressed frames over it.
void DrawStepRecKeypad(CDC& dc, int w, int h) {
  CPen frame(PS_SOLID, 1, Grey(0.55));
  CBrush panel(Grey(0.86));
  dc.SelectObject(&frame);
  dc.SelectObject(&panel);
  dc.Rectangle(0, 0, w, h);
  struct Key {
    int left, top, right, bottom;
    const char* label;
    const char* name;
  };
  const Key keys[] = {
      {150, 14, 199, 49, "1/4 t", "/"},   {200, 14, 249, 49, "1/8 t", "*"},   {250, 14, 298, 49, "1/16 t", "-"},
      {101, 50, 149, 99, "1/2 .", "7"},   {150, 50, 199, 99, "1/4 .", "8"},   {200, 50, 249, 99, "1/8 .", "9"},
      {101, 101, 149, 149, "1/16", "4"},  {150, 101, 199, 149, "1/32", "5"},  {200, 101, 249, 149, "1/64", "6"},
      {101, 150, 149, 199, "1/2", "1"},   {150, 150, 199, 199, "1/4", "2"},   {200, 150, 249, 199, "1/8", "3"},
      {101, 200, 199, 234, "1", "0"},     {200, 200, 249, 234, "Undo", "."},  {8, 53, 37, 80, "<", ""},
      {58, 53, 87, 80, ">", ""},    {250, 126, 298, 234, ">", "Enter"}, {8, 152, 37, 179, "<", ""},
      {58, 152, 87, 179, ">", ""},  {250, 50, 298, 124, ">>", "+"},
  };
  CPen edge(PS_SOLID, 1, Grey(0.45));
  CBrush face(Grey(0.97));
  CBrush ink(Grey(0.15));
  CFont labelFont, nameFont, captionFont;
  labelFont.CreateFont(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  nameFont.CreateFont(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  captionFont.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  dc.SetBkMode(TRANSPARENT);
  for (const Key& k : keys) {
    dc.SelectObject(&edge);
    dc.SelectObject(&face);
    dc.Rectangle(k.left, k.top, k.right, k.bottom);
    dc.SetTextColor(Grey(0.1));
    dc.SelectObject(&labelFont);
    CRect box(k.left, k.top, k.right, k.bottom);
    const std::string label = k.label;
    if (label == "<" || label == ">" || label == ">>") {
      // Filled triangles pointing the way the key moves.
      const int n = int(label.size()), cy = (k.top + k.bottom) / 2, side = 5;
      const int cx = (k.left + k.right) / 2;
      dc.SelectObject(&ink);
      for (int i = 0; i < n; ++i) {
        const int x = cx - (n - 1) * side + 2 * side * i;
        const POINT right[3] = {{x - side, cy - side - 1}, {x + side, cy}, {x - side, cy + side + 1}};
        const POINT left[3] = {{x + side, cy - side - 1}, {x - side, cy}, {x + side, cy + side + 1}};
        dc.Polygon(label[0] == '<' ? left : right, 3);
      }
    } else {
      dc.DrawText(k.label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (*k.name != '\0') {
      dc.SelectObject(&nameFont);
      dc.SetTextColor(Grey(0.4));
      CRect corner(k.left + 4, k.top + 3, k.right - 3, k.top + 14);
      dc.DrawText(k.name, -1, &corner, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
  }
  dc.SelectObject(&captionFont);
  dc.SetTextColor(Grey(0.15));
  CRect beat(4, 30, 92, 50), bar(4, 110, 92, 148);
  dc.DrawText("Beat", -1, &beat, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.DrawText("Bar (Ctrl)", -1, &bar, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  dc.SelectObject(static_cast<CFont*>(nullptr));
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// A button of the task window, 60 x 60: a face by state (pressed darker and
// shifted, hovered lighter) with a sheet of music and the task's own mark.
void DrawTaskButton(CDC& dc, const std::string& stem, const std::string& state) {
  const bool down = state == "down", over = state == "over";
  const int o = down ? 1 : 0;
  CPen frame(PS_SOLID, 1, Grey(0.5));
  CBrush face(down ? Shade(0.70, 0.77, 0.88) : over ? Shade(0.92, 0.95, 1.0) : Grey(0.90));
  dc.SelectObject(&frame);
  dc.SelectObject(&face);
  dc.RoundRect(0, 0, 60, 60, 10, 10);
  CPen ink(PS_SOLID, 1, Grey(0.2));
  CBrush paper(RGB(255, 255, 255));
  dc.SelectObject(&ink);
  dc.SelectObject(&paper);
  // The sheet with a staff.
  const bool image = stem == "ImageEdit", midi = stem == "MidiScore" || stem == "MidiRecord";
  const int left = midi ? 24 : 14, top = 9;
  dc.Rectangle(left + o, top + o, left + 26 + o, top + 36 + o);
  if (!image)
    for (int i = 0; i < 5; ++i) dc.FillSolidRect(left + 3 + o, top + 8 + 3 * i + o, 20, 1, Grey(0.3));
  CBrush dark(Grey(0.15));
  CBrush red(Shade(0.85, 0.1, 0.1));
  CPen thick(PS_SOLID, 2, Grey(0.15));
  if (stem == "New") {
    dc.SelectObject(&thick);
    dc.MoveTo(left + 18 + o, top + 26 + o);
    dc.LineTo(left + 18 + o, top + 34 + o);
    dc.MoveTo(left + 14 + o, top + 30 + o);
    dc.LineTo(left + 22 + o, top + 30 + o);
  } else if (stem == "OpenRecent" || stem == "BrowseScore") {
    // A note on the staff and, for the last score, a clock's hands.
    dc.SelectObject(&dark);
    dc.Ellipse(left + 8 + o, top + 12 + o, left + 13 + o, top + 16 + o);
    dc.FillSolidRect(left + 12 + o, top + 4 + o, 1, 10, Grey(0.15));
    if (stem == "OpenRecent") {
      dc.SelectObject(&ink);
      dc.SelectObject(&paper);
      dc.Ellipse(34 + o, 32 + o, 52 + o, 50 + o);
      dc.MoveTo(43 + o, 41 + o);
      dc.LineTo(43 + o, 35 + o);
      dc.MoveTo(43 + o, 41 + o);
      dc.LineTo(48 + o, 41 + o);
    }
  } else if (stem == "Scan") {
    // The scanner's light bar across the page.
    dc.FillSolidRect(left - 4 + o, top + 26 + o, 34, 3, Shade(0.2, 0.6, 0.95));
  } else if (stem == "Recog") {
    dc.SelectObject(&thick);
    dc.SelectObject(static_cast<CBrush*>(nullptr));
    dc.Ellipse(30 + o, 28 + o, 44 + o, 42 + o);
    dc.MoveTo(42 + o, 40 + o);
    dc.LineTo(50 + o, 48 + o);
  } else if (image) {
    // A picture: hills under a sun.
    dc.SelectObject(&dark);
    const POINT hills[4] = {{left + 2 + o, top + 34 + o}, {left + 10 + o, top + 20 + o}, {left + 16 + o, top + 28 + o},
                            {left + 24 + o, top + 34 + o}};
    dc.Polygon(hills, 4);
    dc.Ellipse(left + 16 + o, top + 5 + o, left + 22 + o, top + 11 + o);
  }
  if (midi) {
    // A keyboard at the left, and for recording a red dot.
    dc.SelectObject(&ink);
    dc.SelectObject(&paper);
    dc.Rectangle(6 + o, 14 + o, 20 + o, 46 + o);
    for (int i = 1; i < 5; ++i) dc.FillSolidRect(7 + o, 14 + 6 * i + o, 12, 1, Grey(0.3));
    for (int i = 0; i < 4; ++i) dc.FillSolidRect(7 + o, 17 + 6 * i + o, 7, 3, Grey(0.15));
    if (stem == "MidiRecord") {
      dc.SelectObject(&red);
      dc.Ellipse(38 + o, 36 + o, 52 + o, 50 + o);
    }
  }
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
}

// The drawing context behind an offscreen device context.
plat::GraphicsContext* ContextOf(const CDC& dc) { return AfxContextFromHdc(dc.GetSafeHdc()); }

// An offscreen device context of w x h pixels whose y axis runs down from
// the top row, as for the bitmaps the application draws into.
bool CreatePictureDC(CDC& dc, int w, int h) {
  if (!dc.Mac_CreateOffscreenDC(w, h)) return false;
  ContextOf(dc)->translateCTM(0, h);
  ContextOf(dc)->scaleCTM(1, -1);
  return true;
}

bool WritePicture(const std::string& folder, int id, const std::string& name) {
  const std::string state = StateOf(name);
  const std::string stem = state.empty() ? "" : name.substr(0, name.size() - state.size() - 5);
  const bool statusButton = id >= 40900 && id <= 40919;
  const bool transport = id >= 652 && id <= 667;
  const bool slider = id >= 761 && id <= 764;
  const bool listArrow = id >= 151 && id <= 156;
  const bool toolBox = id == 334 || (id >= 668 && id <= 672);
  const bool keypad = id == 259;
  const bool task = id >= 41697 && id <= 41723 && name.compare(0, 5, "Task_") == 0;
  const bool mouse = id == 132;
  int w = statusButton ? 30 : 32, h = statusButton ? 20 : 32;
  if (keypad) {
    w = 300;
    h = 236;
  }
  if (task) w = h = 60;
  if (toolBox) {
    w = id == 334 ? 10 : id <= 669 ? 120 : 15;
    h = id == 334 ? 10 : 16;
  }
  if (listArrow) {
    w = 80;
    h = 12;
  }
  if (transport) w = h = 28;
  if (slider) {
    w = id <= 762 ? 120 : 10;
    h = id <= 762 ? 14 : 16;
  }
  CDC dc;
  if (!CreatePictureDC(dc, w, h)) return false;
  if (statusButton)
    DrawStatusButton(dc, stem, state);
  else if (transport)
    DrawTransportButton(dc, stem, state);
  else if (slider)
    DrawSliderPart(dc, id, w, h);
  else if (listArrow)
    DrawListArrowButton(dc, id, w, h);
  else if (toolBox)
    DrawToolBoxPart(dc, id, w, h);
  else if (keypad)
    DrawStepRecKeypad(dc, w, h);
  else if (task)
    DrawTaskButton(dc, stem.substr(5), state);
  else if (mouse)
    DrawMouse(dc, w, h);
  else
    DrawPlaceholder(dc, w, h, id, state);
  plat::GraphicsContext* gc = ContextOf(dc);
  gc->flush();
  return plat::WritePng(folder + "/" + name, gc->bitmapData(), w, h, size_t(w) * 4);
}

// The about box's two pictures: the program's (a staff with a beamed
// group of notes on paper) and the maker's logo (the name over a staff
// line).
bool WriteAboutPictures(const std::string& folder) {
  bool ok = true;
  {
    const int w = 128, h = 128;
    CDC dc;
    if (!CreatePictureDC(dc, w, h)) return false;
    CPen frame(PS_SOLID, 1, Grey(0.55));
    CBrush paper(Shade(0.99, 0.97, 0.90));
    dc.SelectObject(&frame);
    dc.SelectObject(&paper);
    dc.Rectangle(0, 0, w, h);
    CPen line(PS_SOLID, 1, Grey(0.15));
    dc.SelectObject(&line);
    for (int i = 0; i < 5; ++i) {
      dc.MoveTo(10, 44 + 10 * i);
      dc.LineTo(118, 44 + 10 * i);
    }
    // Four eighth notes climbing the staff, beamed together.
    CBrush ink(Grey(0.1));
    CPen stem(PS_SOLID, 2, Grey(0.1));
    dc.SelectObject(&ink);
    const int heads[4] = {79, 74, 69, 64};
    for (int i = 0; i < 4; ++i) {
      const int x = 30 + 22 * i;
      dc.SelectObject(&line);
      dc.Ellipse(x - 6, heads[i] - 4, x + 6, heads[i] + 5);
      dc.SelectObject(&stem);
      dc.MoveTo(x + 5, heads[i]);
      dc.LineTo(x + 5, 30 - 3 * i);
    }
    CPen beam(PS_SOLID, 5, Grey(0.1));
    dc.SelectObject(&beam);
    dc.MoveTo(35, 31);
    dc.LineTo(101, 22);
    dc.SelectObject(static_cast<CPen*>(nullptr));
    dc.SelectObject(static_cast<CBrush*>(nullptr));
    plat::GraphicsContext* gc = ContextOf(dc);
    gc->flush();
    ok = plat::WritePng(folder + "/AboutProgram.png", gc->bitmapData(), w, h, size_t(w) * 4) && ok;
  }
  {
    const int w = 244, h = 64;
    CDC dc;
    if (!CreatePictureDC(dc, w, h)) return false;
    dc.FillSolidRect(0, 0, w, h, Grey(1.0));
    CFont font;
    font.CreateFont(-36, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Serif");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Shade(0.10, 0.20, 0.45));
    CRect box(0, 0, w, 50);
    dc.DrawText("Orkenna", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.FillSolidRect(20, 54, w - 40, 2, Shade(0.10, 0.20, 0.45));
    dc.SelectObject(static_cast<CFont*>(nullptr));
    plat::GraphicsContext* gc = ContextOf(dc);
    gc->flush();
    ok = plat::WritePng(folder + "/AboutLogo.png", gc->bitmapData(), w, h, size_t(w) * 4) && ok;
  }
  return ok;
}

// The splash picture: the program's name over a staff of music on paper,
// with a line saying what the program does.
bool WriteSplashPicture(const std::string& folder) {
  const int w = 400, h = 240;
  CDC dc;
  if (!CreatePictureDC(dc, w, h)) return false;
  const COLORREF navy = Shade(0.10, 0.20, 0.45);
  CPen frame(PS_SOLID, 1, Grey(0.55));
  CBrush paper(Shade(0.99, 0.97, 0.90));
  dc.SelectObject(&frame);
  dc.SelectObject(&paper);
  dc.Rectangle(0, 0, w, h);
  dc.FillSolidRect(0, 0, w, 6, navy);
  CFont title;
  title.CreateFont(-48, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Serif");
  dc.SelectObject(&title);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(navy);
  CRect nameBox(0, 18, w, 84);
  dc.DrawText("Orkenna", -1, &nameBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // A staff with a rising run of beamed eighths and a half note.
  CPen line(PS_SOLID, 1, Grey(0.15));
  dc.SelectObject(&line);
  const int staffTop = 104, gap = 9;
  for (int i = 0; i < 5; ++i) {
    dc.MoveTo(40, staffTop + gap * i);
    dc.LineTo(w - 40, staffTop + gap * i);
  }
  dc.MoveTo(40, staffTop);
  dc.LineTo(40, staffTop + 4 * gap);
  dc.MoveTo(w - 40, staffTop);
  dc.LineTo(w - 40, staffTop + 4 * gap);
  CBrush ink(Grey(0.1));
  CPen stem(PS_SOLID, 2, Grey(0.1));
  dc.SelectObject(&ink);
  const int bottomLine = staffTop + 4 * gap;
  for (int i = 0; i < 6; ++i) {
    const int x = 90 + 34 * i;
    const int y = bottomLine - gap / 2 * i - (i > 2 ? 2 : 0);
    dc.SelectObject(&line);
    dc.Ellipse(x - 6, y - 4, x + 6, y + 5);
    dc.SelectObject(&stem);
    dc.MoveTo(x + 5, y);
    dc.LineTo(x + 5, staffTop - 12 - 3 * (i % 3));
  }
  CPen beam(PS_SOLID, 5, Grey(0.1));
  dc.SelectObject(&beam);
  dc.MoveTo(95, staffTop - 12);
  dc.LineTo(163, staffTop - 18);
  dc.MoveTo(197, staffTop - 12);
  dc.LineTo(265, staffTop - 18);
  // The half note: an open head with its stem.
  CBrush hollow(Shade(0.99, 0.97, 0.90));
  CPen ring(PS_SOLID, 2, Grey(0.1));
  dc.SelectObject(&ring);
  dc.SelectObject(&hollow);
  dc.Ellipse(300 - 6, staffTop + gap - 4, 300 + 6, staffTop + gap + 5);
  dc.SelectObject(&stem);
  dc.MoveTo(294, staffTop + gap + 1);
  dc.LineTo(294, staffTop + gap + 30);
  CFont subtitle;
  subtitle.CreateFont(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  dc.SelectObject(&subtitle);
  dc.SetTextColor(Grey(0.25));
  CRect lineBox(0, 168, w, 192);
  dc.DrawText("Reads, writes and plays printed music", -1, &lineBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SetTextColor(Grey(0.45));
  CRect startBox(0, 204, w, 226);
  dc.DrawText("Starting\xE2\x80\xA6", -1, &startBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(static_cast<CPen*>(nullptr));
  dc.SelectObject(static_cast<CBrush*>(nullptr));
  dc.SelectObject(static_cast<CFont*>(nullptr));
  plat::GraphicsContext* gc = ContextOf(dc);
  gc->flush();
  return plat::WritePng(folder + "/Splash.png", gc->bitmapData(), w, h, size_t(w) * 4);
}

// ---- Cursors ----------------------------------------------------------------

constexpr int kSize = 32;

void Arrow(plat::GraphicsContext* gc) {
  gc->moveToPoint(1, 1);
  gc->addLineToPoint(1, 17);
  gc->addLineToPoint(5, 13);
  gc->addLineToPoint(8, 20);
  gc->addLineToPoint(10.5, 19);
  gc->addLineToPoint(7.5, 12);
  gc->addLineToPoint(13, 12);
  gc->closePath();
}

void DoubleArrow(plat::GraphicsContext* gc, double angle) {
  gc->saveGState();
  gc->translateCTM(16, 16);
  gc->rotateCTM(angle);
  gc->moveToPoint(-11, 0);
  gc->addLineToPoint(-6, -5);
  gc->addLineToPoint(-6, -2);
  gc->addLineToPoint(6, -2);
  gc->addLineToPoint(6, -5);
  gc->addLineToPoint(11, 0);
  gc->addLineToPoint(6, 5);
  gc->addLineToPoint(6, 2);
  gc->addLineToPoint(-6, 2);
  gc->addLineToPoint(-6, 5);
  gc->closePath();
  gc->restoreGState();
}

// Draws the cursor of a stem: filled, and stroked `widen` wider for the
// outline.
void DrawCursor(plat::GraphicsContext* gc, const std::string& stem, double widen) {
  gc->setLineWidth(1 + widen);
  gc->setLineJoin(plat::LineJoin::Round);
  auto paint = [&] {
    gc->drawPath(widen > 0 ? plat::PathDrawingMode::FillStroke : plat::PathDrawingMode::Fill);
  };
  if (stem == "SizeNWSE" || stem == "SizeNESW" || stem == "SizeAll") {
    gc->beginPath();
    DoubleArrow(gc, stem == "SizeNWSE" ? M_PI / 4 : stem == "SizeNESW" ? -M_PI / 4 : 0);
    paint();
    if (stem == "SizeAll") {
      gc->beginPath();
      DoubleArrow(gc, M_PI / 2);
      paint();
    }
    return;
  }
  gc->beginPath();
  Arrow(gc);
  paint();
  const bool ins = EndsWith(stem, "_ins"), del = EndsWith(stem, "_del");
  if (!ins && !del) return;
  gc->setLineWidth(2 + widen);
  gc->beginPath();
  if (ins) {
    gc->moveToPoint(23, 18);
    gc->addLineToPoint(23, 28);
    gc->moveToPoint(18, 23);
    gc->addLineToPoint(28, 23);
  } else {
    gc->moveToPoint(19, 19);
    gc->addLineToPoint(27, 27);
    gc->moveToPoint(27, 19);
    gc->addLineToPoint(19, 27);
  }
  gc->strokePath();
}

// The pixels the cursor's shape covers (1) and leaves clear (0), drawn
// without antialiasing on a clear offscreen context.
std::vector<uint8_t> Coverage(const std::string& stem, double widen) {
  std::vector<uint8_t> out(kSize * kSize, 0);
  CDC dc;
  if (!CreatePictureDC(dc, kSize, kSize)) return out;
  plat::GraphicsContext* gc = ContextOf(dc);
  gc->setShouldAntialias(false);
  gc->setFillColor(plat::Color{0, 0, 0, 1});
  gc->setStrokeColor(plat::Color{0, 0, 0, 1});
  DrawCursor(gc, stem, widen);
  gc->flush();
  const auto* data = static_cast<const uint8_t*>(gc->bitmapData());
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      out[size_t(y) * kSize + x] = data[(size_t(y) * kSize + x) * 4 + 3] > 127 ? 1 : 0;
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

// Whether the repository's resources folder holds a real file of that name,
// which the build copies in place of a drawn one.
bool HasRealFile(const std::string& sources, const std::string& name) {
  if (sources.empty()) return false;
  FILE* f = std::fopen((sources + "/" + name).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <resources folder> [<folder of real pictures>]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::string sources = argc == 3 ? argv[2] : "";
  int failures = 0;
  for (const auto& [id, name] : CBitmapList::Get())
    if (!HasRealFile(sources, name) && !WritePicture(folder, id, name)) ++failures;
  if (!WriteAboutPictures(folder)) ++failures;
  if (!HasRealFile(sources, "Splash.png") && !WriteSplashPicture(folder)) ++failures;
  CNamedPixMapCursor::CreateFileNames();
  for (const auto& [id, stem] : *CNamedPixMapCursor::sm_filenames)
    if (!HasRealFile(sources, std::string(stem) + ".cur") && !WriteCursor(folder, stem)) ++failures;
  CNamedPixMapCursor::CleanUp();
  if (failures) std::fprintf(stderr, "%d pictures or cursors could not be written\n", failures);
  return failures ? 1 : 0;
}
