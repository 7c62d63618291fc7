// IMidiParamControls: the editor controls of the event list's cells as the
// parameters see them. The MIDI user interface, which sits above the model,
// owns the controls (an edit field and a drop-down list that report back to
// the parameter they edit, and a drop-down whose items carry a colour
// swatch) and installs one maker for the process; the parameters create,
// fill and select them through it. Without a maker no cell gets an editor.
//
// The New* calls answer a control object that is not created yet: the
// parameter creates it with its style, rectangle, parent and identifier.
// Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CComboBox;
class CEdit;
class CMidiNumericParam;
class CMidiParam;

class IMidiParamControls {
 public:
  virtual ~IMidiParamControls() = default;

  // An edit field that edits param.
  virtual CEdit* NewParamEdit(CMidiParam* param) = 0;
  // A drop-down list that edits a numeric param.
  virtual CComboBox* NewParamCombo(CMidiNumericParam* param) = 0;
  // A drop-down list with colour swatches that edits a numeric param.
  virtual CComboBox* NewColorParamCombo(CMidiNumericParam* param) = 0;
  // Appends an item with its swatch to a combo made by NewColorParamCombo;
  // the item's index, or -1.
  virtual int AddColorItem(CComboBox* combo, COLORREF colour, const CString& text) = 0;

  // The maker the process installed (null: none); the installer keeps it.
  static IMidiParamControls* Get();
  static void Install(IMidiParamControls* controls);
};
