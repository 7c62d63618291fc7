// Palette windows for the palette object's tests: seven palettes and
// eighteen fly-outs on a pretend desktop, with the keyboard, the dialog
// answers and the profile entry that the test sets.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "score-base/palette-state/CEMFPalettes.h"

// Stands in for the desktop: what the palette object asks for lands in public fields, and its
// queries are answered from the same fields, so a test can set the scene before a call and read
// the outcome after it. ShowCommand alone leaves no trace. Indices go straight into the arrays, so
// a caller must keep within seven palettes and eighteen fly-outs.
class FakeWindows : public IPaletteWindows {
 public:
  struct Bar {
    // Tests fill a Bar by position, as in {true, true, 10, 430}, so the order exists, visible,
    // left, top must stay.
    bool exists = true, visible = false;
    int left = 0, top = 0;
  };
  Bar bars[CEMFPalettes::kPalettes];
  bool shift = false, control = false, caps = false, recycle = true;
  int beeps = 0;
  // The dialog's answer: OK and the values typed.
  bool dialogOk = true;
  std::vector<int> typed;
  std::vector<std::vector<int>> dialogShown;
  // Keyed by command, holding the last checked and enabled pair set.
  std::map<unsigned int, std::pair<bool, bool>> buttons;

  bool PaletteExists(int p) const override { return bars[p].exists; }
  bool IsPaletteVisible(int p) const override { return bars[p].visible; }
  bool GetPaletteRect(int p, int& l, int& t, int& w, int& h) const override {
    l = bars[p].left;
    t = bars[p].top;
    // The fixed 50 by 70 size underlies the tests' expected places: on a 1280 by 1024 desktop the
    // furthest left is 1280 - 50 = 1230, and half the height showing gives 1024 - 35 = 989.
    w = 50;
    h = 70;
    return true;
  }
  void FloatPalette(int p, int l, int t) override {
    bars[p].left = l;
    bars[p].top = t;
  }
  void ShowPalette(int p, bool show) override { bars[p].visible = show; }
  void ShowCommand(int, unsigned int) override {}
  void SetButtonState(int, unsigned int cmd, bool checked, bool enabled) override { buttons[cmd] = {checked, enabled}; }
  bool RunCustomDialog(unsigned int dialog, int count, int* values) override {
    // The opening values are recorded before the typed ones overwrite them.
    std::vector<int> shown{static_cast<int>(dialog)};
    for (int i = 0; i < count; ++i) shown.push_back(values[i]);
    dialogShown.push_back(shown);
    // Values are overwritten even when the answer is Cancel, so the caller itself must discard
    // them. A shorter typed list leaves the remaining values as they were.
    for (int i = 0; i < count && i < static_cast<int>(typed.size()); ++i) values[i] = typed[i];
    return dialogOk;
  }
  bool HasCursor(unsigned int) const override { return true; }
  bool IsShiftDown() const override { return shift; }
  bool IsControlDown() const override { return control; }
  bool IsCapsLockOn() const override { return caps; }
  void Beep() override { ++beeps; }
  bool RecyclesPalettes() const override { return recycle; }

  // The desktop, the main window, the fly-outs and the profile.
  int desk[4] = {0, 0, 1280, 1024};
  bool minimised = false, applyDocState = true;
  Bar flyOuts[18];
  std::vector<uint8_t> profile;
  void GetDesktopRect(int& l, int& t, int& r, int& b) const override {
    l = desk[0];
    t = desk[1];
    r = desk[2];
    b = desk[3];
  }
  bool IsMainWindowMinimised() const override { return minimised; }
  bool FlyOutExists(int f) const override { return flyOuts[f].exists; }
  bool IsFlyOutVisible(int f) const override { return flyOuts[f].visible; }
  bool GetFlyOutRect(int f, int& l, int& t) const override {
    l = flyOuts[f].left;
    t = flyOuts[f].top;
    return true;
  }
  void ShowFlyOut(int f, bool show, int l, int t) override {
    flyOuts[f].visible = show;
    // Hiding ignores l and t, so the last shown place survives.
    if (show) {
      flyOuts[f].left = l;
      flyOuts[f].top = t;
    }
  }
  void HideTemporary(int) override {
    for (Bar& f : flyOuts) f.visible = false;
  }
  bool AppliesDocumentState() const override { return applyDocState; }
  int ReadPlacementProfile(uint8_t* data, int size) override {
    // A short entry gives a short count: with 8 bytes stored and 28 asked for, 8 are copied and
    // the rest of data is untouched.
    const int n = std::min(size, static_cast<int>(profile.size()));
    std::copy(profile.begin(), profile.begin() + n, data);
    return n;
  }
  void WritePlacementProfile(const uint8_t* data, int size) override { profile.assign(data, data + size); }
};

