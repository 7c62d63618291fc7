// CFrameToolBox: one of the main window's floating tool bars (main, score,
// MIDI, image, navigator, print preview). Each is made from a table of
// buttons (command and the four image identifiers up, over, grey, down; a
// command of 0 is a separator) and draws its buttons' pictures itself: a
// button face in the state the image identifier stands for and a short
// label of the command.
#pragma once

#include <vector>

#include "toolboxes/CQZToolBox.h"

class CFrameToolBox : public CQZToolBox {
 public:
  struct Button {
    UINT command, up, over, grey, down;
    int cx = 0, cy = 0;  // 0: the tool box's button size
  };
  struct BarDescription {
    UINT id;            // the tool box's identifier
    UINT title;         // string identifier of its caption
    CPoint defaultPos;  // relative to the desktop's top-left corner
    CSize buttonSize;
    int columns;  // buttons per row; 0 for one row
    std::vector<Button> buttons;
  };

  // The tables of the six tool bars.
  static const BarDescription& MainToolBar();
  static const BarDescription& ScoreToolBar();
  static const BarDescription& MidiToolBar();
  static const BarDescription& ImageToolBar();
  static const BarDescription& Navigator();
  static const BarDescription& PrintPreviewToolBar();

  // Makes the floating window (hidden) with the bar's caption and then its
  // buttons; false when the window cannot be made.
  BOOL CreateFromDescription(CFrameWnd* frame, DWORD style, const BarDescription& bar);
  // The button of the command; null when the tool box has none.
  CQZToolBoxBtn* GetButton(UINT command) const;

  // The label and state (CQZToolBoxBtn::kNormal ..) an image identifier of
  // the tables stands for; false for an identifier of no table.
  static bool PictureOf(UINT imageId, const char*& label, int& state);
  void DrawImage(CDC* pDC, UINT imageId, const CRect& rect) override;
};
