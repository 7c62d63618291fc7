/*
 * Builds the colour drop-down that edits an event's voice or channel. The constructor looks once
 * at the event's track and derives both the upper bound and the mode flag from it; CreateControl
 * then fills one list entry per value between those bounds. UpdateFromEvent reloads the value from
 * the event itself.
 */
#include "midi/model/CMidiChannelParam.h"

#include <cstdlib>

#include "framework/drawing/CFont.h"
#include "framework/windows/CComboBox.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/IMidiParamControls.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
// The first of the four voice colours among the application's settings.
const UINT PROP_VOICE_COLOR = 1554;

// A null event, or one not yet in a track, counts as outside a staff and so gets the channel
// range.
bool InStaffTrack(const CMidiTrackEvent* event) {
  CMidiTrack* track = event == nullptr ? nullptr : event->GetTrack();
  return track != nullptr && track->GetCorrespondingStaff() != nullptr;
}
}  // namespace

// The range and the flag come from the same test, so they agree; neither is worked out again if
// the event later changes track.
CMidiChannelParam::CMidiChannelParam(long value, CMidiTrackEvent* event, int index, const CString& label)
    : CMidiNumericBoundParam(value, 0, InStaffTrack(event) ? 3 : 15, event, index, label),
      m_bVoiceMode(InStaffTrack(event)) {}

// A font's lfHeight is negative when it gives the character height, hence the absolute value: -18
// becomes 18 and answers 17.
int CMidiChannelParam::ItemHeightForFont(int fontHeight) {
  int height = std::abs(fontHeight);
  if (height <= 16) return 15;
  if (height <= 19) return 17;
  return 20;
}

CWnd* CMidiChannelParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, true);
  if (combo == nullptr) return nullptr;
  IMidiParamControls* controls = IMidiParamControls::Get();
  IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
  for (long p = m_nMin; p <= m_nMax; ++p) {
    COLORREF colour = 0;
    if (m_bVoiceMode)
      colour = g_Properties->GetPropertyValue_dword(PROP_VOICE_COLOR + static_cast<UINT>(p));
    else if (output != nullptr)
      colour = static_cast<COLORREF>(output->GetChannelColor(static_cast<int>(p)));
    CString text;
    text.Format(" %2u", static_cast<unsigned>(p + 1));
    controls->AddColorItem(combo, colour, text);
  }
  CFont* font = parent == nullptr ? nullptr : parent->GetFont();
  LOGFONT logFont{};
  int fontHeight = font != nullptr && font->GetLogFont(&logFont) ? logFont.lfHeight : 0;
  combo->SetItemHeight(0, static_cast<UINT>(ItemHeightForFont(fontHeight)));
  // Entries were added from m_nMin upwards, so the list index is the value's distance from the
  // minimum.
  combo->SetCurSel(static_cast<int>(m_nValue - m_nMin));
  return combo;
}

// The current and the saved value are set together, so the cell counts as unedited afterwards; for
// another kind of event the last saved value returns.
void CMidiChannelParam::UpdateFromEvent() {
  if (auto* event = dynamic_cast<CMidiEvent*>(m_pEvent))
    m_nValue = m_nSavedValue = event->GetVoiceOrChannel();
  else
    m_nValue = m_nSavedValue;
}
