// Property sheets and pages keep what they are built with and show nothing:
// the header record, the caption, the bitmap flags, the modal result of a
// close, and the pages' activation exchanging their data.
#include <gtest/gtest.h>

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CPropertySheet.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CCountingPage : public CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;
  int exchanges = 0;
  bool failSave = false;
  void DoDataExchange(CDataExchange* pDX) override {
    ++exchanges;
    if (failSave && pDX->m_bSaveAndValidate) pDX->Fail();
  }
};

}  // namespace

TEST(PropertySheetTest, ASheetKeepsItsHeaderAndShowsNothing) {
  CPropertySheet sheet("Options", nullptr, 2);
  EXPECT_EQ(0, sheet.DoModal());
  EXPECT_FALSE(sheet.Create());
  EXPECT_EQ(nullptr, sheet.m_hWnd);
  EXPECT_EQ(52u, sheet.m_psh.dwSize);
  EXPECT_EQ(DWORD(PSH_PROPSHEETPAGE), sheet.m_psh.dwFlags & ~DWORD(PSH_HASHELP));
  EXPECT_STREQ("Options", sheet.m_psh.pszCaption);
  EXPECT_EQ(2u, sheet.m_psh.nStartPage);
  EXPECT_TRUE(sheet.m_bStacked);
  EXPECT_FALSE(sheet.m_bModeless);
  EXPECT_EQ(0, sheet.GetPageCount());
  EXPECT_EQ(-1, sheet.GetPageIndex(nullptr));
  EXPECT_FALSE(sheet.SetActivePage(nullptr));
  EXPECT_EQ(nullptr, sheet.GetActivePage());
  // A sheet with pictures carries their flags.
  int picture = 0, palette = 0;
  CPropertySheet marked("Wizard", nullptr, 0, reinterpret_cast<HBITMAP>(&picture),
                        reinterpret_cast<HPALETTE>(&palette));
  EXPECT_EQ(DWORD(PSH_WATERMARK_FLAGS | PSH_WATERMARK_PALETTE),
            marked.m_psh.dwFlags & (PSH_WATERMARK_FLAGS | PSH_WATERMARK_PALETTE | PSH_HEADER_FLAGS));
  // Closing answers Cancel.
  sheet.m_nModalResult = IDOK;
  sheet.OnClose();
  EXPECT_EQ(IDCANCEL, sheet.m_nModalResult);
  sheet.m_nModalResult = IDOK;
  sheet.OnSysCommand(0xF060, 0);
  EXPECT_EQ(IDCANCEL, sheet.m_nModalResult);
}

TEST(PropertySheetTest, APageExchangesItsDataFromTheSecondActivationOnAndWhenLeft) {
  CCountingPage page(100u, 0u, 0u, 0u);
  EXPECT_EQ(0u, page.m_psp.dwSize);
  EXPECT_TRUE(page.OnSetActive());
  EXPECT_EQ(0, page.exchanges);
  EXPECT_TRUE(page.OnSetActive());
  EXPECT_EQ(1, page.exchanges);
  EXPECT_TRUE(page.OnKillActive());
  page.failSave = true;
  EXPECT_FALSE(page.OnKillActive());
  EXPECT_FALSE(page.OnWizardFinish());
  EXPECT_TRUE(page.OnQueryCancel());
  EXPECT_TRUE(page.OnApply());
  EXPECT_EQ(0, page.OnWizardNext());
  // A header title makes the page record a full one.
  CPropertyPage titled(100u, 0u, 61705u, 0u);
  EXPECT_EQ(40u, titled.m_psp.dwSize);
  EXPECT_FALSE(titled.m_strHeaderTitle.IsEmpty());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
