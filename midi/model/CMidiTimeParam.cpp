/*
 * Turns an event's time into editable text and back, either as plain ticks or as bar, beat and
 * tick. Set checks and parses a text and stores the result through SetValue, while GetString
 * leaves the formatting to the MIDI root. The format setting is read again on each call, so it is
 * not fixed when the parameter is made. Edits change only the parameter's value; the event's time
 * is not written here.
 */
#include "midi/model/CMidiTimeParam.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "midi/model/CMidi.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "midi/model/MidiModelShared.h"

namespace {
// Hidden setting: how MIDI times are shown and typed (1 ticks, else bar:beat:tick).

long AbsTimeOf(const CMidiTrackEvent* event, MidiTimeType type) {
  return event == nullptr ? 0 : event->GetAbsTime(type);
}
}  // namespace

CMidiTimeParam::CMidiTimeParam(CMidiTrackEvent* event, int index, const CString& label)
    : CMidiNumericParam(AbsTimeOf(event, MIDI_TIME_DISPLAY), event, index, label) {}

CMidiTimeParam::CMidiTimeParam(CMidiTrackEvent* event, int index, UINT labelID)
    : CMidiNumericParam(AbsTimeOf(event, MIDI_TIME_DISPLAY), event, index, labelID) {}

bool CMidiTimeParam::InTicks() { return g_Properties->GetHiddenPropertyValue_int(HIDDEN_TIME_FORMAT) == 1; }

void CMidiTimeParam::ScanFields(const CString& text, int fields[3]) {
  const char* at = text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*at != ':') return;
      ++at;
    }
    char* end = nullptr;
    long value = std::strtol(at, &end, 10);
    // A missing number ends the scan and leaves the caller's defaults: "3:" with 1, 1, 0 preset
    // gives 3, 1, 0.
    if (end == at) return;
    // Where long is wider than int, the clamp keeps the cast from changing the value.
    fields[i] = static_cast<int>(std::clamp(value, long{INT_MIN}, long{INT_MAX}));
    at = end;
  }
}

CMidi* CMidiTimeParam::GetRoot() const { return m_pEvent == nullptr ? nullptr : m_pEvent->GetMidi(); }

CString CMidiTimeParam::GetAllowedChars() const {
  return CString(InTicks() ? "0123456789" : "0123456789:");
}

CString CMidiTimeParam::GetString() const {
  CMidi* midi = GetRoot();
  return midi == nullptr ? CString() : midi->GetStringForTime(m_nValue);
}

bool CMidiTimeParam::IsValid(const CString& text) const {
  if (InTicks()) return IsValidNumber(text);
  int fields[3] = {1, 1, 0};
  ScanFields(text, fields);
  return fields[0] >= 1 && fields[1] >= 1 && fields[2] >= 0;
}

bool CMidiTimeParam::Set(const CString& text) {
  CMidi* midi = GetRoot();
  if (midi == nullptr) return false;
  if (InTicks()) {
    if (!SetNumber(text)) return false;
    SetValue(m_nValue);
    return true;
  }
  if (!IsValid(text)) return false;
  int fields[3] = {1, 1, 0};
  ScanFields(text, fields);
  // Typed bars and beats count from 1 and the root's from 0, so "3:2:0" asks for measure 2, beat
  // 1, tick 0.
  SetValue(midi->GetTimeForMeasureBeat(fields[0] - 1, fields[1] - 1, fields[2]));
  return true;
}

void CMidiTimeParam::SetValue(long value) { m_nValue = std::max(value, 0L); }

void CMidiTimeParam::UpdateFromEvent() {
  if (m_pEvent == nullptr) {
    // With no event to ask, the value falls back to the last saved one.
    m_nValue = m_nSavedValue;
    return;
  }
  m_nValue = m_nSavedValue = m_pEvent->GetAbsTime(m_nTimeType);
}
