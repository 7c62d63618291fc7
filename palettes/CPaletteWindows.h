// CPaletteWindows: the seven palette windows of the palette object. It makes
// the palettes and their fly-outs in the main frame (CreatePalettes) and
// answers the palette object's window calls on them: where a palette
// floats, whether it shows, the faces and states of its buttons, the
// fly-outs' places and the three dialogs that ask for custom numbers. The
// keyboard, the beep and the profile are the application's (a subclass).
#pragma once

#include "palettes/CPaletteBar.h"
#include "score-base/palette-state/CEMFPalettes.h"

class CPaletteWindows : public IPaletteWindows {
 public:
  enum { kFlyOuts = 18 };

  ~CPaletteWindows() override;
  // Makes the palettes of a frame; palettes made for another frame before
  // are destroyed first.
  bool CreatePalettes(CFrameWnd* frame) override;
  // Destroys the palette windows (the frame that owns them goes away).
  void DestroyPalettes();
  bool PaletteExists(int palette) const override;
  bool IsPaletteVisible(int palette) const override;
  bool GetPaletteRect(int palette, int& left, int& top, int& width, int& height) const override;
  void FloatPalette(int palette, int left, int top) override;
  void ShowPalette(int palette, bool show) override;
  void ShowCommand(int palette, unsigned int command) override;
  void SetButtonState(int palette, unsigned int command, bool checked, bool enabled) override;
  bool RunCustomDialog(unsigned int dialog, int count, int* values) override;
  bool FlyOutExists(int flyOut) const override;
  bool IsFlyOutVisible(int flyOut) const override;
  bool GetFlyOutRect(int flyOut, int& left, int& top) const override;
  void ShowFlyOut(int flyOut, bool show, int left, int top) override;
  void HideTemporary(int palette) override;
  // Each rehearsal button gets the number or letter pictures of the mark
  // its present command stands for, and is redrawn.
  void SwitchRehearsalImages(bool letters) override;

  // The palette 0..6 when its window was made, else null.
  CPaletteBar* GetBar(int palette);
  // Fly-out 0..17 (identifier 16366 + n) when made, else null.
  CQZToolBox* GetFlyOut(int flyOut) const;

 private:
  CFrameWnd* m_pFrame = nullptr;
  CPaletteBar* m_bars[CEMFPalettes::kPalettes] = {};
  // The fly-outs in the order of their identifiers from 16366 (rehearsal
  // marks) to 16383 (clefs); null until made.
  CQZToolBox* m_pSubToolboxes[kFlyOuts] = {};
  // The rehearsal-mark fly-out's face button, then its ten buttons (16536
  // to 16545): the buttons whose pictures turn between numbers and letters.
  CQZToolBoxBtn* m_pRehearsalBtns[11] = {};
};
