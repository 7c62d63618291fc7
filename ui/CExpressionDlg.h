// The expression library and the dialog that offers it. The library is a
// read-only text file ("expressions.mdt" in the resources folder) of
// performance directions in four languages, each with its meaning:
//
//   @italian
//   allegro|fast, lively
//   @german
//   langsam|slow
//
// A line starting with "@" chooses the language of the lines after it
// ("@italian", "@german", "@french", "@english", in any case; another header
// keeps the language in force); every other line of more than 3 characters
// is an entry, the expression before the first "|" and its meaning after it.
//
// CExpressionDlg (dialog 349) lists the expressions of one language in an
// editable combo box and shows the meaning of what is typed or chosen; the
// caller presets and afterwards reads m_strExpression. The chosen language
// is kept from one opening to the next for the whole run.
#pragma once

#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/CTypedPtrList.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"

class CDataExchange;

class CExpressionEntity {
 public:
  CExpressionEntity(int language, const CString& expression, const CString& description)
      : m_nLanguage(language), m_strExpression(expression), m_strDescription(description) {}

  int m_nLanguage;  // 0 Italian, 1 German, 2 French, 3 English
  CString m_strExpression;
  CString m_strDescription;
};

class CExpressionList : public CTypedPtrList<CPtrList, CExpressionEntity*> {
 public:
  CExpressionList() = default;
  ~CExpressionList();
  CExpressionList(const CExpressionList&) = delete;
  CExpressionList& operator=(const CExpressionList&) = delete;

  // Appends the entries of the library file; false when it cannot be opened.
  bool Load(const CString& path);
  // The language of the first entry whose expression equals the text
  // ignoring case; 0 when none.
  int FindLanguage(CString expression) const;
  // Refills the combo box with the expressions of the language, in file
  // order.
  void FillForLanguage(CComboBox& combo, int language) const;
  // The meaning of the first entry whose expression equals the text
  // ignoring case; "" when none.
  CString FindDescription(CString expression) const;
  void Empty();

  // The longest part of a line that is read; the rest of a longer line is
  // passed over.
  static constexpr int kMaxLine = 1023;

 private:
  const CExpressionEntity* Find(const CString& expression) const;
};

class CExpressionDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 349,
    IDC_EXPRESSION = 2036,
    IDC_DESCRIPTION = 2092,
    IDC_FIRST_LANGUAGE = 1179,
    IDC_LAST_LANGUAGE = 1182
  };
  static constexpr const char* kLibraryName = "expressions.mdt";

  explicit CExpressionDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLangChange();
  void OnExpressionChange();
  void OnExpressionSelChange();

  CExpressionList m_List;
  CComboBox m_ComboBox;
  CString m_strExpression;
  CString m_strDescription;
  CWnd* m_pDescription = nullptr;
  // The language chosen last (0 to 3), kept for the whole run.
  static int m_nLanguage;

 protected:
  // The library's path: the resources folder and the library's name.
  virtual CString LibraryPath() const;
};
