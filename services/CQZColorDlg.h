// CQZColorDlg: the system's colour picker, the colour dialog bound to one
// process-wide table of sixteen custom colours (0x00BBGGRR; 0xFFFFFFFF marks
// a free slot) that every picker shares and that remembers the initial and
// the chosen colours of earlier pickers for the rest of the run.
//
// Remembering a colour: a used slot holding it already changes nothing;
// otherwise it goes into the first free slot, or, with none free, into
// slot 0. Main thread only.
#pragma once

#include "framework/windows/CColorDialog.h"

class CQZColorDlg : public CColorDialog {
  DECLARE_DYNAMIC(CQZColorDlg)

 public:
  // The colour dialog with the initial colour's low 24 bits; the initial
  // colour is remembered.
  CQZColorDlg(COLORREF initial, unsigned long flags, CWnd* parent);
  // The dialog's own OK, then the chosen colour is remembered.
  void OnOK() override;

  // The shared table.
  static COLORREF adwCustColors[16];
  // Puts the table back to its first contents (seven pale colours, nine
  // free slots).
  static void ResetCustomColors();
  static void RememberColor(COLORREF colour);
};

// TRUE when the colour is in the table; otherwise it is remembered: FALSE.
BOOL MatchCustomColor(COLORREF colour);
