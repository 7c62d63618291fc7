#include "palettes/CPaletteWindows.h"

#include "palettes/CPalCustomDlg.h"

namespace {

// Floating, not docking, in the palette window kind.
const DWORD kPaletteBarStyle = 10258;

}  // namespace

CPaletteWindows::~CPaletteWindows() { DestroyPalettes(); }

void CPaletteWindows::DestroyPalettes() {
  for (CPaletteBar*& bar : m_bars) {
    delete bar;
    bar = nullptr;
  }
  for (CQZToolBox*& fly : m_flyOuts) fly = nullptr;
  m_pFrame = nullptr;
}

bool CPaletteWindows::CreatePalettes(CFrameWnd* frame) {
  if (frame == nullptr) return false;
  if (frame != m_pFrame) DestroyPalettes();
  m_pFrame = frame;
  for (int p = 0; p < CEMFPalettes::kPalettes; ++p) {
    if (m_bars[p] != nullptr) continue;
    auto* bar = new CPaletteBar;
    if (!BuildPalette(*bar, p, frame) || !bar->Create(frame, kPaletteBarStyle, CPaletteBar::kFirstBar + UINT(p))) {
      delete bar;
      return false;
    }
    m_bars[p] = bar;
    for (CQZToolBoxCtrl* c : bar->GetControls()) {
      CQZToolBox* fly = c->GetSubToolbox();
      const int n = fly != nullptr ? int(fly->m_nToolBoxID) - int(CPaletteBar::kFirstFlyOut) : -1;
      if (n >= 0 && n < kFlyOuts) m_flyOuts[n] = fly;
    }
  }
  return true;
}

CPaletteBar* CPaletteWindows::GetBar(int palette) { return PaletteExists(palette) ? m_bars[palette] : nullptr; }

bool CPaletteWindows::PaletteExists(int palette) const {
  return palette >= 0 && palette < CEMFPalettes::kPalettes && m_bars[palette] != nullptr;
}

bool CPaletteWindows::IsPaletteVisible(int palette) const {
  return PaletteExists(palette) && m_bars[palette]->IsOpen();
}

bool CPaletteWindows::GetPaletteRect(int palette, int& left, int& top, int& width, int& height) const {
  if (!PaletteExists(palette)) return false;
  const CRect r = m_bars[palette]->GetScreenRect();
  left = r.left;
  top = r.top;
  width = r.Width();
  height = r.Height();
  return true;
}

void CPaletteWindows::FloatPalette(int palette, int left, int top) {
  if (PaletteExists(palette)) m_bars[palette]->MoveTo(CPoint(left, top));
}

void CPaletteWindows::ShowPalette(int palette, bool show) {
  if (!PaletteExists(palette)) return;
  CPaletteBar& bar = *m_bars[palette];
  if (show)
    bar.ShowSelf(bar.GetScreenRect().TopLeft());
  else
    bar.HideSelf();
}

void CPaletteWindows::ShowCommand(int palette, unsigned int command) {
  if (PaletteExists(palette)) m_bars[palette]->ShowCommand(command);
}

void CPaletteWindows::SetButtonState(int palette, unsigned int command, bool checked, bool enabled) {
  if (!PaletteExists(palette)) return;
  CQZToolBoxCtrl* button = m_bars[palette]->GetControll(int(command));
  if (button == nullptr) return;
  button->SetCheck(checked);
  button->Enable(enabled);
  button->Redraw();
}

bool CPaletteWindows::RunCustomDialog(unsigned int dialog, int count, int* values) {
  CPalCustomDlg dlg(dialog, count, values);
  if (dlg.DoModal() != IDOK) return false;
  for (int i = 0; i < count; ++i) values[i] = dlg.m_nValues[i];
  return true;
}

CQZToolBox* CPaletteWindows::GetFlyOut(int flyOut) const {
  return flyOut >= 0 && flyOut < kFlyOuts ? m_flyOuts[flyOut] : nullptr;
}

bool CPaletteWindows::FlyOutExists(int flyOut) const { return GetFlyOut(flyOut) != nullptr; }

bool CPaletteWindows::IsFlyOutVisible(int flyOut) const {
  const CQZToolBox* fly = GetFlyOut(flyOut);
  return fly != nullptr && fly->IsOpen();
}

bool CPaletteWindows::GetFlyOutRect(int flyOut, int& left, int& top) const {
  const CQZToolBox* fly = GetFlyOut(flyOut);
  if (fly == nullptr) return false;
  const CRect r = fly->GetScreenRect();
  left = r.left;
  top = r.top;
  return true;
}

void CPaletteWindows::ShowFlyOut(int flyOut, bool show, int left, int top) {
  CQZToolBox* fly = GetFlyOut(flyOut);
  if (fly == nullptr) return;
  if (show)
    fly->ShowSelf(CPoint(left, top));
  else
    fly->HideSelf();
}

void CPaletteWindows::HideTemporary(int palette) {
  if (PaletteExists(palette)) m_bars[palette]->HideTemporary();
}

void CPaletteWindows::SwitchRehearsalImages(bool letters) {
  for (CPaletteBar* bar : m_bars)
    if (bar != nullptr) ::SwitchRehearsalImages(*bar, letters);
}
