/*
 * Passes the page-image object's requests on to the threshold and information dialogs, answering
 * IDCANCEL without a dialog when there is no page or image.
 */
#include "image-tools/CImageToolDialogs.h"

#include "image-tools/CImageDialogs.h"
#include "imaging/CGear.h"

int CImageToolDialogs::AskThreshold(int proposed) { return ::AskThreshold(proposed); }

int CImageToolDialogs::ShowImageInfo(CGear* gear, const CImageInfoFields& fields) {
  if (!gear || !gear->m_pImage) return IDCANCEL;
  CImageInfoDlg dlg;
  dlg.SetGear(gear);
  dlg.m_strName = fields.name;
  dlg.m_strFolder = fields.folder;
  dlg.m_strExtension = fields.extension;
  dlg.m_nPage = fields.value;
  return int(dlg.DoModal());
}
