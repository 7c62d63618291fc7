// CZoomWnd: the magnifier, one floating window for the whole application
// (theZoomWnd) that shows, magnified, the part of a scanned page image that
// lies under the pointer in a score view, so that the recognised notation
// can be compared with the page. It paints nothing itself: on every paint it
// asks the first live window of its list of up to eight clients (the score
// views) to draw, with message 2050 (and 2049 for the background); the
// client draws the image section at the position it set with Update.
//
// The option word: low byte the zoom (1 = 100 %, 2 = 50 %, 4 = 25 %), second
// byte non-zero while the page image is shown, bit 16 set while the
// magnifier follows the pointer, bit 15 a one-shot flag that makes the next
// Update do nothing. Window rectangle and options are kept in the profile.
#pragma once

#include <cstdint>
#include <string>

#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CStatic.h"

class CAssociatedImagePage;
class CBitmap;
class CZoomWnd;

// The static control that fills the magnifier and hands its painting on.
class CZoomWndMacStatic : public CStatic {
 public:
  void OnDraw(CDC* pDC) override;
  // The right button over the magnifier opens its context menu.
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  CZoomWnd* m_pOwner = nullptr;
};

class CZoomWnd : public CFrameWnd {
  DECLARE_MESSAGE_MAP()

 public:
  // Messages to the client: paint the background (answer 1 when it does),
  // paint the magnifier; wParam the device context, lParam the update flags.
  enum : UINT { WM_ZOOMWND_ERASE = 2049, WM_ZOOMWND_PAINT = 2050 };
  // The score view's magnifier commands: 100 %, 50 %, 25 %, show or hide.
  enum : UINT { ID_ZOOMWND_100 = 285, ID_ZOOMWND_50 = 286, ID_ZOOMWND_25 = 287, ID_ZOOMWND_TOGGLE = 288 };
  static const uint32_t kDefaultOptions = 0x10102;
  static const uint32_t kZoomMask = 0xff, kImageMask = 0xff00, kFollowPointer = 0x10000, kSkipUpdate = 0x8000;
  static const int kServers = 8;
  // The context menu's entries: the option bits to clear and set, the item
  // checked while set, a further item and the view's command.
  struct MenuEntry {
    uint32_t mask;
    uint32_t value;
    UINT checkedItem;
    uint16_t furtherId;
    UINT command;
  };
  static const MenuEntry m_arrMenu[4];

  CZoomWnd();
  ~CZoomWnd() override;

  // Creates the window once: 256 x 256 at the desktop's top right, 100
  // below its top, or the rectangle kept in the profile, moved (not sized)
  // back inside the desktop; the options from the profile. Answers whether
  // the window exists afterwards. It starts hidden.
  bool CreateEx();
  bool Exist() const;
  bool IsActive() const;

  // The client list: the first live entry is the active client.
  int PushServer(HWND hwnd);
  int SetActiveServer(HWND hwnd);
  int RemoveServer(HWND hwnd);
  int CountServers() const;
  HWND GetActiveServer() const;

  static int FindMenuCmd(int id);
  static int FindSysCmd(int id);
  uint32_t GetZoomWndMode(int index) const;
  int SetZoomWndOpt(int index);
  uint32_t GetOptions() const { return m_options; }
  void SetOptions(uint32_t options) { m_options = options; }
  // 100, 50 or 25 by the zoom byte.
  int GetZoom() const;

  // Loads the page (1-based) of the image file; false when it is the image
  // already shown, or when it does not load (then no image is shown). A
  // null path shows no image.
  bool AssignImage(const char* path, int page);
  bool HasImage() const;
  // The image at zoom per cent as a black-and-white bitmap, kept until the
  // zoom or the image changes; null without an image.
  CBitmap* Mac_CreateZoomedBitmap(int zoom);
  CBitmap* GetBitmap(int zoom);

  // Shows the image position pos (when given) with the client flags:
  // repaints at once; false when the one-shot bit was set (it is cleared) or
  // the magnifier is hidden.
  bool Update(const POINT* pos, long flags, BOOL erase);
  const CPoint& GetPos() const { return m_pos; }
  bool IsZoomWndDC(CDC* dc) const;
  CZoomWndMacStatic& GetStatic() { return m_static; }

  // The static's paint, handed to the active client.
  void OnDraw(CDC* pDC) override;
  // Closing asks the active client to toggle the magnifier off.
  void OnClose() override;
  void OnDestroy() override;
  void OnSize(UINT nType, int cx, int cy) override;
  // The context menu (menu 380) at the point (client coordinates), its
  // zoom items checked by the options; an item chosen sets that zoom.
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnInitMenu(CMenu* pMenu) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  enum : UINT { IDR_CONTEXT_MENU = 380 };

 private:
  void DropImage();

  CZoomWndMacStatic m_static;
  HWND m_servers[kServers];
  uint32_t m_options;
  std::string m_imagePath;
  int m_imagePage;
  CAssociatedImagePage* m_pImage;  // owned
  int m_bitmapZoom;
  CBitmap* m_pZoomedBitmap;  // owned
  CPoint m_pos;
  long m_updateFlags;
  CDC* m_pPaintDC = nullptr;  // while a paint is handed on
};

// The application's one magnifier.
extern CZoomWnd& theZoomWnd;
