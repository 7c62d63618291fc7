// CPaletteBar: a palette window, a tool box of notation symbols. Its
// buttons carry the palette commands 16400 to 16573 and their four image
// numbers (normal b, pressed b + 1, disabled b + 2, hover b + 3); the
// pictures are drawn in the music font at the button's size.
//
// BuildPalette fills palette 0 to 6 with its buttons and fly-outs (the
// fly-outs numbered 16366 to 16383); IsPaletteBar tells a palette from the
// frame's other bars; SwitchRehearsalImages gives the rehearsal-mark
// buttons their number or letter pictures.
#pragma once

#include "toolboxes/CQZToolBox.h"

class CMarcantoFont;

class CPaletteBar : public CQZToolBox {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { kFirstBar = 16384, kLastBar = 16390, kFirstFlyOut = 16366, kBlankImage = 41744, kMenu = 63576 };

  CPaletteBar();
  ~CPaletteBar() override;

  // The palette's number 0 to 6 (set by BuildPalette).
  int GetPalette() const { return m_nPalette; }
  // Draws the picture of image number imageId over rect.
  void DrawImage(CDC* pDC, UINT imageId, const CRect& rect) override;
  // Draws the button picture of a first image number in a state (0 normal,
  // 1 pressed, 2 disabled, 3 hover); false for an image number without a
  // picture.
  static bool DrawPicture(CDC* pDC, CMarcantoFont& font, UINT firstImage, int state, const CRect& rect);
  // The first image number of an image number of any state; 0 when none.
  static UINT FirstImage(UINT imageId);

  // The right button raises the palette's context menu at the point.
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  // Menu 63576 of the palettes: the palette chosen takes this one's place
  // when palettes are recycled. The keyboard goes back to the active view
  // afterwards.
  void OnContextMenu(CWnd* pWnd, CPoint pos) override;
  // The mouse let go or taken away: a press cut short ends without a
  // command, the keyboard goes back to the active view and, when another
  // window took the mouse, the palette's window comes to the front.
  void OnCaptureChanged(CWnd* pWnd) override;
  // Whether the context menu is open now (it never opens inside itself).
  static bool IsMenuOpen() { return s_nMenuDepth > 0; }

 private:
  // The score view of the frame's active window takes the keyboard.
  void FocusActiveView();

  static int s_nMenuDepth;
  int m_nPalette = -1;
  CMarcantoFont* m_pFont;
  friend bool BuildPalette(CPaletteBar& bar, int palette, CFrameWnd* frame);
};

// Fills an empty palette bar with palette `palette` (0..6): its button size,
// buttons per row, buttons and fly-outs. With a frame the fly-outs' windows
// are made; false for a palette number out of range.
bool BuildPalette(CPaletteBar& bar, int palette, CFrameWnd* frame);
// True when the bar's identifier, or that of its first child window, is a
// palette's (16384..16390).
bool IsPaletteBar(const CWnd* bar);
// The rehearsal-mark buttons (the fly-out's face and its ten buttons) whose
// command is 16536 + k take the k-th number or letter pictures.
void SwitchRehearsalImages(CPaletteBar& bar, bool letters);
