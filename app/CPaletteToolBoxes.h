// CPaletteToolBoxes: the application's side of the palette object: the
// keyboard state (Shift, Control, Caps Lock), the beep, the palettes'
// profile entry and the application properties the palettes follow (64: a
// palette brought up takes another's place; 68: a document's saved palette
// state is applied). It is the main frame's tool-box seam: the placement is
// read when the main frame makes the palette windows and written when the
// main window closes and at quit. The palette windows are those of
// CPaletteWindows, made in the main frame when it is created.
#pragma once

#include "app/AppSeams.h"
#include "palettes/CPaletteWindows.h"

class CPaletteToolBoxes : public IToolBoxSeam, public CPaletteWindows {
 public:
  // ---- IToolBoxSeam
  void MakePalettes(CFrameWnd* frame) override;
  void DestroyPalettes() override;
  void ApplyLayout(const ToolBarVisibility&, bool) override;
  void ResetPositions() override;
  void StorePalettes() override;

  // ---- IPaletteWindows
  // A cursor of the number is listed and its file is among the resources.
  bool HasCursor(unsigned int cursor) const override;
  bool IsShiftDown() const override;
  bool IsControlDown() const override;
  bool IsCapsLockOn() const override;
  void Beep() override;
  bool RecyclesPalettes() const override;
  bool AppliesDocumentState() const override;
  void GetDesktopRect(int& left, int& top, int& right, int& bottom) const override;
  int ReadPlacementProfile(uint8_t* data, int size) override;
  void WritePlacementProfile(const uint8_t* data, int size) override;

 private:
  // Installs this object in the palette object and reads the placement,
  // once.
  void Install();
  bool m_bInstalled = false;
};
