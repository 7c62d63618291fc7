// CMidiSystemDialog: the properties of one MIDI bar: its time signature, its
// key signature with the mode, and the tempo in force at its start in beats
// a minute. The MIDI views open it on a double click on a bar's number in
// their top band and apply the values as one undoable step
// (CMidiViewBase::EditSystem); the dialog itself changes nothing. When OK
// leaves a list without a selection the caller keeps the bar's value.
// Main thread only. Layout 313.
#pragma once

#include "midi-ui/CMidiSignatureTempoDialog.h"

class CMidiSystem;

class CMidiSystemDialog : public CMidiSignatureTempoDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 313 };

  // The bar's metre, its key (sharps + 7 and the minor flag; 7 and major
  // without one) and the tempo of the last tempo event up to its start,
  // else of the MIDI's initial tempo, else 0.
  CMidiSystemDialog(CMidiSystem* bar, CWnd* parent = nullptr);
  // Nothing chosen, tempo 0.
  explicit CMidiSystemDialog(CWnd* parent);
};
