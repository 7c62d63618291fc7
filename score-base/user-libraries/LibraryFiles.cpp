/*
 * Copies a file in blocks of 4096 bytes through a mirror file; a source that cannot be opened ends
 * the call before the target is touched.
 */
#include "score-base/user-libraries/LibraryFiles.h"

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"

bool CopyFileBytes(const CString& from, const CString& to) {
  CFile in;
  if (!in.Open(from, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
  CMirrorFile out;
  bool ok = out.Open(to, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
  if (ok) {
    try {
      char buffer[4096];
      for (UINT n; (n = in.Read(buffer, sizeof buffer)) > 0;) out.Write(buffer, n);
      out.Close();
    } catch (CException* e) {
      e->Delete();
      out.Abort();
      ok = false;
    }
  }
  // Both outcomes close the source here, and Abort does so without throwing.
  in.Abort();
  return ok;
}
