/*
 * Translates key codes in both directions and prepares strings for platform calls. One list of
 * pairs feeds both key tables: each is filled on the first lookup that needs it, kept in a static
 * pointer and reused until CleanUp frees it. A lookup gives 255 for a code without a partner, for
 * one out of range and when the table cannot be allocated. The string functions share no state
 * with the tables.
 */
#include "framework/foundation/CConverter.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/text/TextEncoding.h"

BYTE* CConverter::sm_macKeys = nullptr;
BYTE* CConverter::sm_winKeys = nullptr;

namespace {

// Each size is the highest index in kPairs plus one: 222 among the virtual keys, 130 among the
// platform codes. The fill loops do not check bounds, so a pair with a higher code needs a larger
// size here.
constexpr int kMacKeysSize = 223;
constexpr int kWinKeysSize = 131;

struct Pair {
  BYTE vk;
  BYTE mac;
};

// Win32 virtual key -> platform key code.
const Pair kPairs[] = {
    {'A', 0}, {'B', 11}, {'C', 8}, {'D', 2}, {'E', 14}, {'F', 3}, {'G', 5}, {'H', 4}, {'I', 34},
    {'J', 38}, {'K', 40}, {'L', 37}, {'M', 46}, {'N', 45}, {'O', 31}, {'P', 35}, {'Q', 12},
    {'R', 15}, {'S', 1}, {'T', 17}, {'U', 32}, {'V', 9}, {'W', 13}, {'X', 7}, {'Y', 16}, {'Z', 6},
    {'0', 29}, {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'5', 23}, {'6', 22}, {'7', 26},
    {'8', 28}, {'9', 25},
    {96, 82}, {97, 83}, {98, 84}, {99, 85}, {100, 86}, {101, 87}, {102, 88}, {103, 89}, {104, 91},
    {105, 92},
    {106, 67}, {107, 69}, {108, 65}, {109, 78}, {111, 75},
    {144, 71}, {146, 81},
    {112, 122}, {113, 120}, {114, 99}, {115, 118}, {116, 96}, {117, 97}, {118, 98}, {119, 100},
    {120, 101}, {121, 109}, {122, 103}, {123, 111}, {124, 105}, {125, 107}, {126, 113},
    {1, 128}, {2, 129}, {4, 130},
    {8, 51}, {9, 48}, {13, 36}, {20, 57}, {27, 53}, {32, 49},
    {16, 56}, {17, 59}, {91, 55}, {92, 55},
    {160, 56}, {161, 60}, {162, 59}, {163, 54},
    {33, 116}, {34, 121}, {35, 119}, {36, 115}, {45, 114}, {46, 117},
    {37, 123}, {38, 126}, {39, 124}, {40, 125},
    {186, 41}, {187, 24}, {188, 43}, {189, 27}, {190, 47}, {191, 44}, {192, 50}, {219, 33},
    {220, 42}, {221, 30}, {222, 39},
};

}  // namespace

bool CConverter::InitMacKeys() {
  if (sm_macKeys) return true;
  BYTE* table = new (std::nothrow) BYTE[kMacKeysSize];
  if (!table) return false;
  // 255 has to mark the empty entries because 0 is a real platform code, that of 'A'.
  std::memset(table, 255, kMacKeysSize);
  for (const Pair& p : kPairs) table[p.vk] = p.mac;
  sm_macKeys = table;
  return true;
}

bool CConverter::InitWinKeys() {
  if (sm_winKeys) return true;
  BYTE* table = new (std::nothrow) BYTE[kWinKeysSize];
  if (!table) return false;
  std::memset(table, 255, kWinKeysSize);
  // The inverse of the table above; where two virtual keys share a code the
  // left-hand keys win: 56 is left Shift, 59 left Control, 55 left Windows.
  for (const Pair& p : kPairs)
    if (table[p.mac] == 255) table[p.mac] = p.vk;
  // The list has 16 and 17 ahead of 160 and 162, and the loop keeps the first match, so it leaves
  // 16 at code 56 and 17 at code 59. These lines must therefore follow the loop. Code 76 is in no
  // pair and would otherwise stay 255.
  table[56] = 160;
  table[59] = 162;
  table[55] = 91;
  table[76] = 13;  // the keypad's Enter is Return
  sm_winKeys = table;
  return true;
}

// Resetting the pointers to null lets a later lookup build the tables again.
void CConverter::CleanUp() {
  delete[] sm_macKeys;
  sm_macKeys = nullptr;
  delete[] sm_winKeys;
  sm_winKeys = nullptr;
}

BYTE CConverter::MacKeyForVirtualKey(UINT vk) {
  if (vk >= UINT(kMacKeysSize) || (!sm_macKeys && !InitMacKeys())) return 255;
  return sm_macKeys[vk];
}

BYTE CConverter::VirtualKeyForMacKey(UINT code) {
  if (code >= UINT(kWinKeysSize) || (!sm_winKeys && !InitWinKeys())) return 255;
  return sm_winKeys[code];
}

unsigned char* CConverter::CString2PascalString(const char* text, unsigned char* buf, int size) {
  if (text == nullptr || buf == nullptr || size < 1) return nullptr;
  size_t length = std::strlen(text);
  if (!plat::IsValidUtf8(text, length)) {
    // Read in the application's encoding and written back in it: the bytes
    // stay as they are when they can be read at all.
    std::string readable;
    // The converted text is dropped; only the success of the conversion counts, and the original
    // bytes are copied below.
    if (!plat::ConvertText(text, length, plat::ApplicationTextEncoding(), plat::TextEncoding::UTF8,
                           readable))
      return nullptr;
  }
  // The count byte uses one place and can hold at most 255: size 10 leaves room for 9 bytes, size
  // 1000 for 255. A longer text is refused rather than cut, with buf untouched.
  size_t room = static_cast<size_t>(size > 256 ? 256 : size) - 1;
  if (length > room) return nullptr;
  std::memcpy(buf + 1, text, length);
  buf[0] = static_cast<unsigned char>(length);
  return buf;
}

bool CConverter::CString2CFString(const char* text, std::string& out) {
  // Emptied before the null test so that a failure leaves no old text; text must therefore not
  // point into out.
  out.clear();
  if (text == nullptr) return false;
  return plat::ToUtf8WithFallback(text, std::strlen(text), out);
}
