// File helpers shared by the user libraries (text styles, chord library):
// the backup copy made before a library saves over a file it could not read.
#pragma once

#include "framework/foundation/CString.h"

// Copies the file byte for byte through a mirror file, so that `to` is
// either the old file or a whole copy; false when either side fails.
bool CopyFileBytes(const CString& from, const CString& to);
