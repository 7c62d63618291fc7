// The editors of one event parameter: CMidiParamEdit (a text field),
// CMidiParamCombo (a drop-down of the parameter's values) and
// CMidiColorParamCombo (the same with colour swatches, for channels and
// voices). A parameter of the model makes its editor through the maker
// CMidiParamControls, which the event dialog installs for the process.
//
// An editor does not own its parameter. It tells its owner (the event list
// or the event dialog) that a value was taken by posting
// kParamUpdateMessage with wParam 0 and the parameter as lParam: after
// Return, after a changed selection and when a combo loses the focus with
// a value its parameter accepts. Escape gives the editor's parameter the
// event's value again. An editor that loses the focus with a value its
// parameter refuses beeps and takes the focus back, unless another editor
// holding a refused value took it back already (two such editors would
// otherwise pass the focus to and fro for ever). Main thread only.
#pragma once

#include "framework/windows/CEdit.h"
#include "midi-ui/CColorPickers.h"
#include "midi/model/IMidiParamControls.h"

class CMidiNumericParam;
class CMidiParam;

class CMidiParamEdit : public CEdit {
 public:
  // The message an editor posts to its owner when its value was taken.
  static const UINT kParamUpdateMessage = 0x0400 + 100;

  explicit CMidiParamEdit(CMidiParam* param) : m_pParam(param) {}
  ~CMidiParamEdit() override;

  CMidiParam* GetParam() const { return m_pParam; }

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnKillFocus(CWnd* pNewWnd) override;

 private:
  CMidiParam* m_pParam;  // not owned
};

// Shared by both drop-downs: the reactions of a combo editor.
class CMidiParamComboLogic {
 public:
  explicit CMidiParamComboLogic(CMidiNumericParam* param) : m_pParam(param) {}
  CMidiNumericParam* GetParam() const { return m_pParam; }

 protected:
  void Created(CComboBox* combo);
  // Return and Escape; TRUE when consumed.
  BOOL TranslateKey(CComboBox* combo, MSG* pMsg);
  void SelectionChanged(CComboBox* combo);
  void FocusLost(CComboBox* combo);

  CMidiNumericParam* m_pParam;  // not owned
};

class CMidiParamCombo : public CComboBox, public CMidiParamComboLogic {
 public:
  explicit CMidiParamCombo(CMidiNumericParam* param) : CMidiParamComboLogic(param) {}
  ~CMidiParamCombo() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnKillFocus(CWnd* pNewWnd) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CMidiColorParamCombo : public CColorCombo, public CMidiParamComboLogic {
 public:
  explicit CMidiColorParamCombo(CMidiNumericParam* param) : CMidiParamComboLogic(param) {}
  ~CMidiColorParamCombo() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnKillFocus(CWnd* pNewWnd) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The maker of the editors the model's parameters ask for.
class CMidiParamControls : public IMidiParamControls {
 public:
  CEdit* NewParamEdit(CMidiParam* param) override;
  CComboBox* NewParamCombo(CMidiNumericParam* param) override;
  CComboBox* NewColorParamCombo(CMidiNumericParam* param) override;
  int AddColorItem(CComboBox* combo, COLORREF colour, const CString& text) override;

  // Installs the one maker of the process unless a maker is there already.
  static void InstallOnce();
};
