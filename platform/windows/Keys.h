// Key codes of the platform: one number per physical key of the standard
// (US) layout, 0 to 127, in the numbering that the framework's key tables
// translate to Win32 virtual keys (A is 0, Return 36, the arrows 123 to 126,
// keypad Enter 76 ...). Toolkit key values map to these codes; the key map
// records which keys are down, as the key events of the layer's windows
// report them.
#pragma once

#include <cstdint>

namespace plat {

enum : int {
  kKeyA = 0, kKeyS = 1, kKeyReturn = 36, kKeyTab = 48, kKeySpace = 49, kKeyBackspace = 51,
  kKeyEscape = 53, kKeyRightCommand = 54, kKeyCommand = 55, kKeyShift = 56, kKeyCapsLock = 57,
  kKeyOption = 58, kKeyControl = 59, kKeyRightShift = 60, kKeyRightOption = 61,
  kKeyRightControl = 62, kKeyKeypadDecimal = 65, kKeyKeypadEnter = 76, kKeyHelp = 114,
  kKeyHome = 115, kKeyPageUp = 116, kKeyForwardDelete = 117, kKeyEnd = 119, kKeyPageDown = 121,
  kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126,
};

// The key code of a toolkit key value (case does not matter); -1 for none.
int keyCodeForKeyval(unsigned keyval);
// A toolkit key value that produces the code (the unshifted one); 0 for none.
unsigned keyvalForKeyCode(int code);
// The modifier bit (kShiftKey ...) that a key code stands for; 0 for others.
uint32_t modifierForKeyCode(int code);
// The character the key types on the standard layout without modifiers, read
// from the same table: printable ASCII, Return (also keypad Enter), Tab or
// Backspace. Other keypad keys type none here, as their character depends on
// Num Lock; 0 for keys that type nothing.
char characterForKeyCode(int code);
// The character (a Unicode code point) that the physical key of the code
// types in the window system's current keyboard layout, with the shift and
// caps-lock state last reported (keypad digits as with num lock on); 0 when
// it types none. Without a display, the character of the code's own key
// value (characterForKeyCode). Main thread.
uint32_t layoutCharacterForKeyCode(int code);

// The 128-bit key map: bit (code % 8) of byte (code / 8) is set while the key
// is down.
void getKeyMap(uint8_t map[16]);
bool isKeyDown(int code);
void setKeyDown(int code, bool down);
// The modifier bits last reported by an event.
uint32_t currentModifiers();
void setCurrentModifiers(uint32_t modifiers);

// The mouse position in global (screen) coordinates; (0, 0) without a
// display. Only the main thread asks the window system; any other thread
// gets the last position known (from the main thread's last query or the
// last mouse event), since the toolkit belongs to the main thread.
void getGlobalMouse(double* x, double* y);
// Notes a position that a mouse event reported (main thread).
void noteGlobalMouse(double x, double y);
// Moves the pointer to a global position (main thread); false without a
// display.
bool setGlobalMouse(double x, double y);

}  // namespace plat
