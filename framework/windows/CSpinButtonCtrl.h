// CSpinButtonCtrl: little arrows. With a buddy (an edit field, not owned)
// the position is the buddy's text: GetPos takes its leading number over
// ("12abc" reads 12), SetPos writes it and reports an edit change to the
// buddy's parent. Each arrow click moves one step within the range and
// notifies: the buddy's command, or WM_NOTIFY (UDN_DELTAPOS) without one.
#pragma once

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CWnd.h"

struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
enum : int { UDN_DELTAPOS = -722 };

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  CSpinButtonCtrl();
  ~CSpinButtonCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;

  CWnd* GetBuddy() const { return m_pBuddy; }
  CWnd* SetBuddy(CWnd* pWndBuddy);
  void GetRange(int& lower, int& upper) const;
  DWORD GetRange() const;
  void GetRange32(int& lower, int& upper) const { GetRange(lower, upper); }
  void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
  void SetRange32(int nLower, int nUpper);
  int GetPos();
  int SetPos(int nPos);
  void OnUp();
  void OnDown();

 private:
  void Step(int delta);
  CWnd* m_pBuddy = nullptr;
};
