// CNamedPixMapCursor: a cursor read from a two-colour cursor file of the
// bundle's resources ("<stem>.cur", the stem found by identifier in a table
// of 422 rows) and registered with the platform under the name
// "cursor<identifier>". Its destructor unregisters the name.
//
// The files read are single-image, 1-bit cursors whose image follows the
// directory entry directly: 70 bytes of head (width at offset 6, height at
// 7, hot spot x and y at 10 and 12, little-endian), then the colour mask
// rows and the transparency mask rows, each bottom row first, width / 8
// bytes a row. A file is refused unless its length is 2 modulo 4 and its
// data holds both masks for the width and height its head gives.
#pragma once

#include <cstdint>
#include <map>

#include "framework/windows/CCursor.h"
#include "platform/windows/Cursor.h"

typedef plat::PixMap* PixMapHandle;

class CNamedPixMapCursor : public CCursor {
 public:
  // The head of a cursor file as read, and the bits that follow it.
  struct WinCursor {
    uint8_t header[6];
    uint8_t width;
    uint8_t height;
    uint8_t colorCount[2];
    uint16_t hotSpotX;
    uint16_t hotSpotY;
    uint8_t rest[56];
    uint8_t* bits;  // owned by the caller of LoadWinCursor; null when none
    uint32_t bitsLength;
  };

  // Copies at most 127 characters of the name.
  explicit CNamedPixMapCursor(const char* name);
  ~CNamedPixMapCursor() override;
  bool SetCursor() const override;

  // The file stem of an identifier (the table made on first use), or null.
  static const char* GetCursorFileName(int id);
  // Makes the stem table; false when it exists already or cannot be made.
  static bool CreateFileNames();
  // Reads a cursor file into the record; false (nothing allocated) when it
  // cannot be opened, has a length that is not 2 modulo 4, ends early or
  // is too short for the masks its head describes.
  static bool LoadWinCursor(const char* path, WinCursor& cursor);
  // One 1-bit pixmap of width x height from bottom-up rows, each byte
  // inverted; null for a size below 1 or no bits.
  static PixMapHandle GetPixMap(int width, int height, unsigned char* bits);
  // The transparency mask, which follows the colour mask; null without bits.
  static PixMapHandle GetMaskPixMap(WinCursor& cursor);
  static void FreePixMap(PixMapHandle pixmap);
  // A cursor made from the identifier's file and added to the cursor
  // table; null when any step fails.
  static CCursor* LoadCursorA(int id);
  // Deletes the stem table.
  static void CleanUp();

  char m_name[128];
  static std::map<int, const char*>* sm_filenames;
};
