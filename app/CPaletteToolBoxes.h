// CPaletteToolBoxes: the application's side of the palette object: the
// keyboard state (Shift, Control, Caps Lock), the beep, the palettes'
// profile entry and the application properties the palettes follow (64: a
// palette brought up takes another's place; 68: a document's saved palette
// state is applied). It is the main frame's tool-box seam: the placement is
// read when the frame first lays out its tool boxes and written when the
// main window closes and at quit. The palette windows themselves are not
// built yet: no palette exists, so placement and custom dialogs do nothing.
#pragma once

#include "app/AppSeams.h"
#include "score-base/palette-state/CEMFPalettes.h"

class CPaletteToolBoxes : public IToolBoxSeam, public IPaletteWindows {
 public:
  // ---- IToolBoxSeam
  void ApplyLayout(const ToolBarVisibility&, bool) override;
  void ResetPositions() override;
  void StorePalettes() override;

  // ---- IPaletteWindows
  bool PaletteExists(int) const override { return false; }
  bool IsPaletteVisible(int) const override { return false; }
  bool GetPaletteRect(int, int&, int&, int&, int&) const override { return false; }
  void FloatPalette(int, int, int) override {}
  void ShowPalette(int, bool) override {}
  void ShowCommand(int, unsigned int) override {}
  void SetButtonState(int, unsigned int, bool, bool) override {}
  bool RunCustomDialog(unsigned int, int, int*) override { return false; }
  bool HasCursor(unsigned int) const override { return true; }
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
