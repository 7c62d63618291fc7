/*
 * Keeps the palette bars in an array indexed by palette number and answers calls by number.
 * CreatePalettes fills that array and, from the controls of each bar, two lookup arrays of
 * fly-outs and rehearsal-mark buttons. Until it has run, and again after DestroyPalettes, the
 * slots are null, so calls on a palette or fly-out do nothing or return false or null. Only the
 * bars are deleted here; the lookup arrays just point at objects reached through them.
 */
#include "palettes/CPaletteWindows.h"

#include <memory>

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
  // These pointers were found through the deleted bars, so they are cleared with them; GetFlyOut
  // and SwitchRehearsalImages test for null.
  for (CQZToolBox*& fly : m_pSubToolboxes) fly = nullptr;
  for (CQZToolBoxBtn*& button : m_pRehearsalBtns) button = nullptr;
  m_pFrame = nullptr;
}

// Can be called again for the same frame: palettes already made are kept and only the empty slots
// are filled. After a failure the palettes made so far stay, so a later call carries on from
// there.
bool CPaletteWindows::CreatePalettes(CFrameWnd* frame) {
  if (frame == nullptr) return false;
  if (frame != m_pFrame) DestroyPalettes();
  // Set after DestroyPalettes, which resets the frame to null.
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
      // Identifier 16366 gives slot 0 and 16383 gives slot 17; a control without a fly-out gives
      // -1 and is passed over. Slot 0 therefore also proves that fly is not null.
      const int n = fly != nullptr ? int(fly->m_nToolBoxID) - int(CPaletteBar::kFirstFlyOut) : -1;
      if (n >= 0 && n < kFlyOuts) m_pSubToolboxes[n] = fly;
      if (n == 0) {
        // The rehearsal marks' fly-out: its face, then its buttons.
        m_pRehearsalBtns[0] = dynamic_cast<CQZToolBoxBtn*>(c);
        int k = 1;
        for (CQZToolBoxCtrl* mark : fly->GetControls())
          if (auto* button = dynamic_cast<CQZToolBoxBtn*>(mark); button != nullptr && k < 11)
            m_pRehearsalBtns[k++] = button;
      }
    }
  }
  return true;
}

CPaletteBar* CPaletteWindows::GetBar(int palette) { return PaletteExists(palette) ? m_bars[palette] : nullptr; }

bool CPaletteWindows::PaletteExists(int palette) const {
  // The range is tested first, so a bad number never indexes the array.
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
  if (values == nullptr || count < 1) return false;
  // A caller with a single value has no second one to read, so 1 stands in for it.
  const int second = count > 1 ? values[1] : 1;
  std::unique_ptr<CPalCustomDlg> dlg;
  switch (dialog) {
    case CPalCustomDlg::kRestDialog:
      dlg = std::make_unique<CPalCustomRestDlg>(values[0]);
      break;
    case CPalCustomDlg::kTimeSignatureDialog:
      dlg = std::make_unique<CPalCustomTimeSignatureDlg>(values[0], second);
      break;
    case CPalCustomDlg::kTupletDialog:
      dlg = std::make_unique<CPalCustomRhytmicGroupDlg>(values[0], second);
      break;
    default:
      return false;
  }
  if (dlg->DoModal() != IDOK) return false;
  // The values are written back only after OK, and at most two of them; on cancel the caller's
  // numbers stay as they were.
  for (int i = 0; i < count && i < 2; ++i) values[i] = dlg->m_nValues[i];
  return true;
}

CQZToolBox* CPaletteWindows::GetFlyOut(int flyOut) const {
  return flyOut >= 0 && flyOut < kFlyOuts ? m_pSubToolboxes[flyOut] : nullptr;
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
  const UINT kFirstMark = 16536, kLastMark = 16545, kFirstImage = 41577;
  for (CQZToolBoxBtn* button : m_pRehearsalBtns) {
    if (button == nullptr) continue;
    // The command is read afresh on each call because the face button takes over the command last
    // chosen.
    const UINT command = UINT(button->GetID());
    if (command < kFirstMark || command > kLastMark) continue;
    // Numbers at 41577 + 8k, letters four images later.
    const UINT b = kFirstImage + 8 * (command - kFirstMark) + (letters ? 4 : 0);
    // The arguments run normal, hover, disabled, pressed, not in image order. Command 16538 with
    // letters gives b = 41577 + 16 + 4 = 41597, hence 41597, 41600, 41599, 41598.
    button->ChangeBitmaps(b, b + 3, b + 2, b + 1);
    button->Redraw();
  }
}
