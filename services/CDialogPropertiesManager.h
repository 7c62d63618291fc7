// CDialogPropertiesManager: the preferences dialog of an owner's normal set.
//
// Its layout holds only the page list (2039), the title bar (2040) and the
// buttons OK, Cancel, Apply (3) and Default (4); every page's controls are
// made from the items' control descriptions when it opens. The dialog edits
// the items' working values and commits them on OK or Apply.
#pragma once

#include <map>

#include "framework/drawing/CFont.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CStatic.h"

class CDataExchange;
class CListBox;
class CPropertiesManager;
class CPropertyItem;
class CSliderCtrl;
class CDialogPropertiesManager;

// The title bar: the page list's current entry, white on dark blue.
class CPropertiesManagerCtrl : public CStatic {
 public:
  void OnDraw(CDC* pDC) override;
  CListBox* m_pPages = nullptr;
};

// The couplings of a few application controls that the item model cannot
// say: the length field follows the measuring unit, and the autosave fields
// follow the autosave mode. Absent controls make it do nothing.
class CDPMExceptionalBehavior {
 public:
  explicit CDPMExceptionalBehavior(CDialogPropertiesManager* dialog) : m_pDialog(dialog) {}
  virtual ~CDPMExceptionalBehavior() = default;
  // Remembers the unit chosen and the autosave mode checked now.
  void Prepare();
  // Converts the length when the unit changed, and enables the autosave
  // fields of the mode (on the first run, or when the mode changed).
  void Execute(bool initial);

 private:
  int CheckedMode() const;
  CDialogPropertiesManager* m_pDialog;
  int m_nUnit = -1;
  int m_nMode = -1;
};

class CDialogPropertiesManager : public CDialog {
  DECLARE_DYNAMIC(CDialogPropertiesManager)
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 305, IDC_PAGES = 2039, IDC_TITLE = 2040, IDC_APPLY = 3, IDC_DEFAULT = 4 };

  CDialogPropertiesManager(bool revertToProfile, int pageNameId, CWnd* parent);
  ~CDialogPropertiesManager() override;

  // What Apply does to the active score besides committing the values;
  // installed by the application (null: nothing).
  static void (*s_pfnAfterApply)();

  void Bind(CPropertiesManager* manager, CWnd* commandTarget);
  void UpdatePage();
  void OnApply();
  void OnDefault();
  bool UpdateSliderBuddy(CSliderCtrl* slider);
  void UpdateTitleStatic();
  // A click (BN_CLICKED) from control id; false when no item took it.
  bool OnCommandRange(UINT id);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  CPropertiesManager* GetManager() const { return m_pManager; }
  CString m_strCaption;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void OnLbnSelchangeListPages();
  void OnExceptionalBehavior();
  void OnExceptionalBehaviorId(UINT id);
  void Exchange(bool save, CPropertyItem* item);
  void RedrawAll();

  bool m_bRevertToProfile;
  int m_nInitialPage;
  CPropertiesManager* m_pManager = nullptr;
  CWnd* m_pCommandTarget = nullptr;
  CDPMExceptionalBehavior m_behavior;
  CFont m_titleFont;
  CPropertiesManagerCtrl m_title;
  bool m_bPagesMade = false;
};
