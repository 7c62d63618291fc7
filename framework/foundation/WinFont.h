// The Win32 font record. In this system the face name holds 256 bytes, so a
// record is 284 bytes: five 32-bit integers, eight bytes of flags and the
// zero-terminated face name.
#pragma once

#include "framework/foundation/WinTypes.h"

#define LF_FACESIZE 256

typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef LOGFONTA LOGFONT;
typedef PLOGFONTA PLOGFONT;
typedef LPLOGFONTA LPLOGFONT;

static_assert(sizeof(LOGFONTA) == 284, "the font record is 284 bytes");

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define SYMBOL_CHARSET 2
