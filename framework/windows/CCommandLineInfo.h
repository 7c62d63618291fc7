// CCommandLineInfo: the start-up request of the command line. The command
// line is not parsed here (file paths arrive as an open-documents event), so
// the record stays a request for a new document unless the application
// fills it.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CString.h"

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew = 0, FileOpen = 1, FilePrint = 2, FilePrintTo = 3, FileDDE = 4, AppRegister = 5,
         AppUnregister = 6 };

  void ParseParam(LPCSTR, BOOL, BOOL) {}
  void ParseParamFlag(LPCSTR) {}
  // The first parameter is the file; for printing to a printer the next
  // ones are the printer, driver and port.
  void ParseParamNotFlag(LPCSTR pszParam);
  // At the last parameter a new-document request that names a file becomes
  // an open request, and the splash shows unless embedded or automated.
  void ParseLast(BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;
};
