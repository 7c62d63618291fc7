/*
 * Converts between a bounded integer and its text, as a plain number or as a percentage of the
 * range. InPercent is asked anew on each conversion, so a changed setting takes effect at once.
 * Set, SetValue and UpdateFromControl all end in a clamp, while the constructors store the
 * starting value as given.
 */
#include "midi/model/CMidiNumericBoundParam.h"

#include <algorithm>
#include <cstdlib>

#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

CMidiNumericBoundParam::CMidiNumericBoundParam(long value, long minimum, long maximum, CMidiTrackEvent* event,
                                               int index, UINT labelID, int radix, UINT percentSwitch)
    : CMidiNumericParam(value, event, index, labelID, radix),
      m_nMin(minimum),
      m_nMax(maximum),
      m_nPercentSwitch(percentSwitch) {}

CMidiNumericBoundParam::CMidiNumericBoundParam(long value, long minimum, long maximum, CMidiTrackEvent* event,
                                               int index, const CString& label, int radix, UINT percentSwitch)
    : CMidiNumericParam(value, event, index, label, radix),
      m_nMin(minimum),
      m_nMax(maximum),
      m_nPercentSwitch(percentSwitch) {}

bool CMidiNumericBoundParam::InPercent() const {
  // The range test keeps GetBoundString from dividing by zero, and the setting is read only when a
  // switch is given.
  return m_nPercentSwitch != 0 && m_nMax > m_nMin && g_Properties->GetHiddenPropertyValue_int(m_nPercentSwitch) == 0;
}

CString CMidiNumericBoundParam::GetBoundString() const {
  CString text;
  if (InPercent()) {
    // Adding 0.5 before the cast rounds to the nearest percent: 64 of 0..127 is 50.39, then 50.89,
    // shown as 50.
    double percent = static_cast<double>(m_nValue - m_nMin) * 100.0 / static_cast<double>(m_nMax - m_nMin) + 0.5;
    text.Format("%d %%", static_cast<int>(percent));
  } else {
    text.Format("%ld", m_nValue);
  }
  return text;
}

CString CMidiNumericBoundParam::GetString() const { return GetBoundString(); }

bool CMidiNumericBoundParam::Set(const CString& text) {
  if (InPercent()) {
    const char* start = text;
    long n = std::strtol(start, nullptr, 10);
    // Integer division drops the fraction: 50 in 0..127 gives 6350 / 100 = 63. Text without a
    // number reads as 0 and gives the minimum.
    SetValue(m_nMin + n * (m_nMax - m_nMin) / 100);
    return true;
  }
  if (!SetNumber(text)) return false;
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  return true;
}

bool CMidiNumericBoundParam::UpdateFromControl(CWnd* control) {
  int selection = 0;
  if (ComboSelection(control, selection)) {
    // Without a selection GetCurSel gives -1, which SetValue clamps to the minimum.
    SetValue(m_nMin + selection);
    return true;
  }
  return CMidiNumericParam::UpdateFromControl(control);
}

void CMidiNumericBoundParam::SetValue(long value) { m_nValue = std::clamp(value, m_nMin, m_nMax); }
