// Paths and small shared helpers: the folders of the installation, the
// bundle's resources, the user's documents and the per-user data folder;
// path splitting; recursive folder creation and file listing; opening a file
// with the desktop; text conversion to the application's encoding; greatest
// common divisor and least common multiple.
//
// Paths are 8-bit POSIX paths with '/' separators.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/CStringArray.h"
#include "framework/foundation/WinTypes.h"

// The part of path before its last '/'; the '/' stays when keepSlash is
// non-zero. Empty when path has no '/' or (keepSlash 0) when the only '/' is
// the first character.
CString FileFolder(CString path, int keepSlash);
// The part after the last '/'; the whole path when it has none.
CString FileName(CString path);
// The file name up to its first '.'; the whole file name when it has none.
CString Stem(const CString& path);
// From the last '.' of the whole path to its end, the dot included; empty
// when there is no '.' or the path is exactly "." or "..".
CString Extension(const CString& path);

// The executable's folder (with a final '/') followed by relative.
CString GetDefaultDir(CString relative);
// The application's resources folder, with a final '/'.
CString GetResourceDir();
// The folder holding the application folder, with a final '/'.
CString GetInstallationDir();
// $HOME + "/Library/Orkenna/" + relative (HOME empty when unset). The folder
// is created by those who use it.
CString GetDefaultUserDir(CString relative);
// The user's documents folder with a final '/'; empty when there is none.
CString GetDocumentsDir();

// Creates every folder on the path; the result of creating the whole path.
BOOL CreateDirectoryRecursively(const CString& path);
// Appends the full paths of the files in folder (and, when recursive, in its
// sub-folders) to files, in the order the folder lists them.
void ListFiles(const char* folder, CStringArray& files, bool recursive);
// Choosing a folder is not offered: FALSE.
BOOL BrowseFolder(UINT titleId, CString& folder);
// Opens the file with the application the desktop associates with it.
void Mac_OpenFile(const CString& path);
// Opens a web or mail address (the text, or the string-table text of id) in
// the user's browser or mail program; an empty text does nothing. False when
// nothing was opened.
bool ShowWWWAddress(const CString& address);
bool ShowWWWAddress(UINT id);
// The folder that holds the application folder, without a final "/" (empty
// for an application folder at the top of the disk): where the manuals go.
CString GetManualDirectory();
// UTF-8 text converted to the application's text encoding; empty when the
// text is not readable or cannot be represented in that encoding.
CString convUTF8toASCII(const CString& text);

// Greatest common divisor; GCD(0, 0) = 0.
int GCD(int a, int b);
// Least common multiple, computed without overflow of the product; 0 when
// either argument is 0.
int LCM(int a, int b);
