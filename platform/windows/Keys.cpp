/*
 * Translates between GDK key values, the layer's key codes and characters, and holds the last
 * known keyboard and mouse state. One table serves both directions: a hash map built from it leads
 * from key value to code, and a scan in table order leads back. layoutCharacterForKeyCode takes
 * another path, through the hardware key number and GDK's keymap. The key map sits behind a mutex
 * while the modifiers and the mouse position are atomics, so this state can be read from any
 * thread; calls that ask GDK belong to the main thread.
 */
#include "platform/windows/Keys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"

namespace plat {

namespace {

struct KeyEntry {
  unsigned keyval;
  int code;
};

// Unshifted key values first: keyvalForKeyCode answers the first entry of a
// code.
const KeyEntry kKeys[] = {
    {GDK_KEY_a, 0}, {GDK_KEY_s, 1}, {GDK_KEY_d, 2}, {GDK_KEY_f, 3}, {GDK_KEY_h, 4},
    {GDK_KEY_g, 5}, {GDK_KEY_z, 6}, {GDK_KEY_x, 7}, {GDK_KEY_c, 8}, {GDK_KEY_v, 9},
    {GDK_KEY_b, 11}, {GDK_KEY_q, 12}, {GDK_KEY_w, 13}, {GDK_KEY_e, 14}, {GDK_KEY_r, 15},
    {GDK_KEY_y, 16}, {GDK_KEY_t, 17}, {GDK_KEY_1, 18}, {GDK_KEY_2, 19}, {GDK_KEY_3, 20},
    {GDK_KEY_4, 21}, {GDK_KEY_6, 22}, {GDK_KEY_5, 23}, {GDK_KEY_equal, 24}, {GDK_KEY_9, 25},
    {GDK_KEY_7, 26}, {GDK_KEY_minus, 27}, {GDK_KEY_8, 28}, {GDK_KEY_0, 29},
    {GDK_KEY_bracketright, 30}, {GDK_KEY_o, 31}, {GDK_KEY_u, 32}, {GDK_KEY_bracketleft, 33},
    {GDK_KEY_i, 34}, {GDK_KEY_p, 35}, {GDK_KEY_Return, 36}, {GDK_KEY_l, 37}, {GDK_KEY_j, 38},
    {GDK_KEY_apostrophe, 39}, {GDK_KEY_k, 40}, {GDK_KEY_semicolon, 41}, {GDK_KEY_backslash, 42},
    {GDK_KEY_comma, 43}, {GDK_KEY_slash, 44}, {GDK_KEY_n, 45}, {GDK_KEY_m, 46},
    {GDK_KEY_period, 47}, {GDK_KEY_Tab, 48}, {GDK_KEY_space, 49}, {GDK_KEY_grave, 50},
    {GDK_KEY_BackSpace, 51}, {GDK_KEY_Escape, 53}, {GDK_KEY_Super_R, 54}, {GDK_KEY_Super_L, 55},
    {GDK_KEY_Shift_L, 56}, {GDK_KEY_Caps_Lock, 57}, {GDK_KEY_Alt_L, 58}, {GDK_KEY_Control_L, 59},
    {GDK_KEY_Shift_R, 60}, {GDK_KEY_Alt_R, 61}, {GDK_KEY_Control_R, 62},
    {GDK_KEY_KP_Decimal, 65}, {GDK_KEY_KP_Multiply, 67}, {GDK_KEY_KP_Add, 69},
    {GDK_KEY_Num_Lock, 71}, {GDK_KEY_KP_Divide, 75}, {GDK_KEY_KP_Enter, 76},
    {GDK_KEY_KP_Subtract, 78}, {GDK_KEY_KP_Equal, 81}, {GDK_KEY_KP_0, 82}, {GDK_KEY_KP_1, 83},
    {GDK_KEY_KP_2, 84}, {GDK_KEY_KP_3, 85}, {GDK_KEY_KP_4, 86}, {GDK_KEY_KP_5, 87},
    {GDK_KEY_KP_6, 88}, {GDK_KEY_KP_7, 89}, {GDK_KEY_KP_8, 91}, {GDK_KEY_KP_9, 92},
    {GDK_KEY_F5, 96}, {GDK_KEY_F6, 97}, {GDK_KEY_F7, 98}, {GDK_KEY_F3, 99}, {GDK_KEY_F8, 100},
    {GDK_KEY_F9, 101}, {GDK_KEY_F11, 103}, {GDK_KEY_F13, 105}, {GDK_KEY_F14, 107},
    {GDK_KEY_F10, 109}, {GDK_KEY_F12, 111}, {GDK_KEY_F15, 113}, {GDK_KEY_Insert, 114},
    {GDK_KEY_Home, 115}, {GDK_KEY_Page_Up, 116}, {GDK_KEY_Delete, 117}, {GDK_KEY_F4, 118},
    {GDK_KEY_End, 119}, {GDK_KEY_F2, 120}, {GDK_KEY_Page_Down, 121}, {GDK_KEY_F1, 122},
    {GDK_KEY_Left, 123}, {GDK_KEY_Right, 124}, {GDK_KEY_Down, 125}, {GDK_KEY_Up, 126},
    // Second names of the same keys.
    {GDK_KEY_Meta_L, 55}, {GDK_KEY_Meta_R, 54}, {GDK_KEY_ISO_Left_Tab, 48},
    {GDK_KEY_KP_Insert, 82}, {GDK_KEY_KP_End, 83}, {GDK_KEY_KP_Down, 84},
    {GDK_KEY_KP_Page_Down, 85}, {GDK_KEY_KP_Left, 86}, {GDK_KEY_KP_Begin, 87},
    {GDK_KEY_KP_Right, 88}, {GDK_KEY_KP_Home, 89}, {GDK_KEY_KP_Up, 91},
    {GDK_KEY_KP_Page_Up, 92}, {GDK_KEY_KP_Delete, 65}, {GDK_KEY_KP_Separator, 65},
    {GDK_KEY_Help, 114}, {GDK_KEY_ISO_Level3_Shift, 61},
    // Shifted symbols of the standard layout, for key values that arrive
    // without a hardware key.
    {GDK_KEY_exclam, 18}, {GDK_KEY_at, 19}, {GDK_KEY_numbersign, 20}, {GDK_KEY_dollar, 21},
    {GDK_KEY_asciicircum, 22}, {GDK_KEY_percent, 23}, {GDK_KEY_plus, 24},
    {GDK_KEY_parenleft, 25}, {GDK_KEY_ampersand, 26}, {GDK_KEY_underscore, 27},
    {GDK_KEY_asterisk, 28}, {GDK_KEY_parenright, 29}, {GDK_KEY_braceright, 30},
    {GDK_KEY_braceleft, 33}, {GDK_KEY_quotedbl, 39}, {GDK_KEY_colon, 41}, {GDK_KEY_bar, 42},
    {GDK_KEY_less, 43}, {GDK_KEY_question, 44}, {GDK_KEY_greater, 47},
    {GDK_KEY_asciitilde, 50},
};

// Built on first use and never freed. The initialisation of a function's static variable is
// thread-safe, and the map is only read afterwards, so lookups need no lock.
const std::unordered_map<unsigned, int>& byKeyval() {
  static const auto* m = [] {
    auto* map = new std::unordered_map<unsigned, int>;
    for (const KeyEntry& k : kKeys) map->emplace(k.keyval, k.code);
    return map;
  }();
  return *m;
}

std::mutex g_keyMutex;
// Starts zeroed, meaning that no key is down; g_keyMutex guards it.
uint8_t g_keyMap[16];
std::atomic<uint32_t> g_modifiers{0};

}  // namespace

int keyCodeForKeyval(unsigned keyval) {
  const auto& m = byKeyval();
  auto it = m.find(keyval);
  // Shifted letters are not in the table, so GDK_KEY_A misses at first, is lowered to GDK_KEY_a
  // and gives 0. The exact value goes first so that listed symbols such as GDK_KEY_exclam are
  // found as they stand.
  if (it == m.end()) it = m.find(gdk_keyval_to_lower(keyval));
  return it == m.end() ? -1 : it->second;
}

// The table order decides the answer: code 18 is listed for both GDK_KEY_1 and GDK_KEY_exclam, and
// the scan stops at GDK_KEY_1. A new alias therefore has to go after the main entry of its code.
unsigned keyvalForKeyCode(int code) {
  for (const KeyEntry& k : kKeys)
    if (k.code == code) return k.keyval;
  return 0;
}

char characterForKeyCode(int code) {
  unsigned keyval = keyvalForKeyCode(code);
  // Keypad Enter lies inside the keypad range that the next test rejects, so it has to be picked
  // out first.
  if (keyval == GDK_KEY_KP_Enter) return '\r';
  if (keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_Equal) return 0;
  uint32_t ch = gdk_keyval_to_unicode(keyval);
  // Control characters other than these three are dropped, so Escape types nothing even though it
  // has a code of its own.
  bool typed = (ch >= 0x20 && ch < 0x7F) || ch == '\r' || ch == '\t' || ch == '\b';
  return typed ? char(ch) : 0;
}

// The left and right keys of a pair share one bit, so the bit alone cannot tell which of them is
// held.
uint32_t modifierForKeyCode(int code) {
  switch (code) {
    case kKeyShift:
    case kKeyRightShift:
      return kShiftKey;
    case kKeyControl:
    case kKeyRightControl:
      return kControlKey;
    case kKeyOption:
    case kKeyRightOption:
      return kOptionKey;
    case kKeyCommand:
    case kKeyRightCommand:
      return kCmdKey;
    case kKeyCapsLock:
      return kAlphaLock;
    default:
      return 0;
  }
}

void getKeyMap(uint8_t map[16]) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  for (int i = 0; i < 16; ++i) map[i] = g_keyMap[i];
}

bool isKeyDown(int code) {
  // Keeps the byte index within the 16 bytes of the map; it also turns away the -1 that
  // keyCodeForKeyval gives for an unknown key.
  if (code < 0 || code > 127) return false;
  std::lock_guard<std::mutex> lock(g_keyMutex);
  // Code 58, for example, is bit 2 of byte 7, and code 127 is bit 7 of byte 15.
  return g_keyMap[code / 8] & (1u << (code % 8));
}

void setKeyDown(int code, bool down) {
  if (code < 0 || code > 127) return;
  // Eight keys share a byte and the update reads, changes and writes it back, so without the lock
  // a change to a neighbouring key could be lost.
  std::lock_guard<std::mutex> lock(g_keyMutex);
  if (down)
    g_keyMap[code / 8] |= uint8_t(1u << (code % 8));
  else
    g_keyMap[code / 8] &= uint8_t(~(1u << (code % 8)));
}

uint32_t currentModifiers() { return g_modifiers.load(); }
// Replaces all the bits at once. The modifiers are kept apart from the key map: setKeyDown does
// not touch them, so a caller has to report both.
void setCurrentModifiers(uint32_t modifiers) { g_modifiers.store(modifiers); }

namespace {

// The window system's key numbers (evdev codes + 8) of the physical keys
// that the layer's key codes name, by position on the keyboard.
const struct {
  int code;
  // The A key, for example, is evdev code 30 and so 38 here. Code 10 appears in this table but not
  // in kKeys, so it has a character only through the window system's layout.
  unsigned keycode;
} kPhysicalKeys[] = {
    {0, 38},  {1, 39},  {2, 40},  {3, 41},  {4, 43},  {5, 42},  {6, 52},  {7, 53},  {8, 54},  {9, 55},
    {10, 94}, {11, 56}, {12, 24}, {13, 25}, {14, 26}, {15, 27}, {16, 29}, {17, 28}, {18, 10}, {19, 11},
    {20, 12}, {21, 13}, {22, 15}, {23, 14}, {24, 21}, {25, 18}, {26, 16}, {27, 20}, {28, 17}, {29, 19},
    {30, 35}, {31, 32}, {32, 30}, {33, 34}, {34, 31}, {35, 33}, {36, 36}, {37, 46}, {38, 44}, {39, 48},
    {40, 45}, {41, 47}, {42, 51}, {43, 59}, {44, 61}, {45, 57}, {46, 58}, {47, 60}, {48, 23}, {49, 65},
    {50, 49}, {51, 22}, {53, 9},  {65, 91}, {67, 63}, {69, 86}, {75, 106}, {76, 104}, {78, 82}, {81, 125},
    {82, 90}, {83, 87}, {84, 88}, {85, 89}, {86, 83}, {87, 84}, {88, 85}, {89, 79}, {91, 80}, {92, 81},
};

// The decimal key, 65, counts as a digit because num lock changes its meaning too. The range also
// takes in 90, which neither table lists.
bool isKeypadDigit(int code) { return code == 65 || (code >= 82 && code <= 92); }

}  // namespace

uint32_t layoutCharacterForKeyCode(int code) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return uint8_t(characterForKeyCode(code));
  unsigned keycode = 0;
  for (const auto& k : kPhysicalKeys)
    if (k.code == code) keycode = k.keycode;
  // Keys missing from the physical table, such as the arrows and function keys, end here; no entry
  // uses 0 as a keycode.
  if (!keycode) return 0;
  uint32_t modifiers = currentModifiers();
  int state = 0;
  // Only shift and caps lock are passed on. Control, Option and Command are left out, so a key
  // held in a shortcut still gives its plain or shifted character.
  if (modifiers & kShiftKey) state |= GDK_SHIFT_MASK;
  if (modifiers & kAlphaLock) state |= GDK_LOCK_MASK;
  // Without this bit a keypad key would translate to its navigation meaning, such as End for the 1
  // key, which has no character.
  if (isKeypadDigit(code)) state |= GDK_MOD2_MASK;  // num lock
  guint keyval = 0;
  if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), keycode, GdkModifierType(state), 0,
                                           &keyval, nullptr, nullptr, nullptr))
    return 0;
  return gdk_keyval_to_unicode(keyval);
}

namespace {
// The last position known, as two halves of one word so that a reader on
// another thread never sees x of one position with y of another.
std::atomic<uint64_t> g_lastMouse{0};
}  // namespace

void noteGlobalMouse(double x, double y) {
  // The step through uint32_t stops a negative coordinate from spreading its sign into the other
  // half: (-5, 10) is stored as 0xFFFFFFFB0000000A.
  auto half = [](double v) { return uint64_t(uint32_t(int32_t(std::lround(v)))); };
  g_lastMouse.store((half(x) << 32) | half(y));
}

void getGlobalMouse(double* x, double* y) {
  if (!EventLoop::isMainThread()) {
    uint64_t last = g_lastMouse.load();
    // The cast to int32_t brings the sign back, so 0xFFFFFFFB reads as -5. Fractions were already
    // rounded away when the position was noted.
    if (x) *x = double(int32_t(uint32_t(last >> 32)));
    if (y) *y = double(int32_t(uint32_t(last)));
    return;
  }
  double gx = 0, gy = 0;
  GdkDisplay* display = gdk_display_get_default();
  if (display) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
      int ix = 0, iy = 0;
      gdk_device_get_position(pointer, nullptr, &ix, &iy);
      gx = ix;
      gy = iy;
    }
  }
  // Noted even when no pointer was found, so other threads then read the same (0, 0) that this
  // call returns.
  noteGlobalMouse(gx, gy);
  if (x) *x = gx;
  if (y) *y = gy;
}

bool setGlobalMouse(double x, double y) {
  if (!EventLoop::isMainThread()) return false;
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), int(std::lround(x)), int(std::lround(y)));
  // Sends the queued warp request at once instead of leaving it until the event loop next flushes.
  gdk_display_flush(display);
  // Other threads see the requested position straight away, without waiting for a mouse event or a
  // query.
  noteGlobalMouse(x, y);
  return true;
}

}  // namespace plat
