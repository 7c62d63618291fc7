// The framework's message box and the formatting of string-table texts.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

// Shows a message box through the application object's DoMessageBox, or with
// the framework's default behaviour when there is no application (see
// AfxDefaultDoMessageBox); returns the answer.
int AfxMessageBox(LPCSTR lpszText, UINT nType = 0, UINT nIDHelp = 0);
// The text of string nIDPrompt; the help identifier defaults to nIDPrompt.
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = static_cast<UINT>(-1));

// The framework's DoMessageBox: with no icon given and a button set of OK,
// OK/Cancel, Yes/No/Cancel or Yes/No, the exclamation icon is added; the
// caption is lpszCaption, or the application's path when it is null.
int AfxDefaultDoMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp, LPCSTR lpszCaption);

// The application object installs the route to its virtual DoMessageBox
// here when it is constructed (and removes it with null when destroyed).
typedef int (*AFX_DOMESSAGEBOX_HANDLER)(LPCSTR lpszText, UINT nType, UINT nIDHelp);
void AfxSetDoMessageBoxHandler(AFX_DOMESSAGEBOX_HANDLER pfnHandler);

// Replaces the placeholders %1 to %9 (arguments 0 to 8) and %A to %Z
// (arguments 9 to 34) of the format by the arguments: a null argument by
// nothing, a placeholder past nCount by '?'. Any other '%' is kept.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString);
// The same with the text of string nIDS as format; when it does not load,
// rString is left unchanged.
void AfxFormatStrings(CString& rString, UINT nIDS, LPCSTR const* rglpsz, int nString);
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);

// Field iSubString of lpszFullString, whose fields are ended by chSep. FALSE
// (rString unchanged) for a null text; FALSE and an empty rString when the
// text has fewer fields.
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep = '\n');
