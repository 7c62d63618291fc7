// IInstrumentStaff: the score staff as its voice instruments see it. The
// staff lives in the score model above this library; it implements this so
// that an instrument linked to a staff voice can take the staff's instrument
// template (program, transposition, percussion, colour) and name, and keep
// the staff's voice slot in step with the link.
#pragma once

#include "framework/foundation/CString.h"

class CMidiInstrument;
class CStaff;
struct VOICE_TEMPLATE;

class IInstrumentStaff {
 public:
  virtual ~IInstrumentStaff() = default;

  virtual CStaff* GetInstrumentStaff() = 0;
  // The staff's template in its score's template table; null when the staff
  // has no score, its score no table, or its index lies outside the table.
  virtual const VOICE_TEMPLATE* GetInstrumentTemplate() const = 0;
  // The staff's name: its own, or its template's when it has none.
  virtual CString GetInstrumentStaffName() const = 0;
  // The staff's own name (empty when it takes its template's).
  virtual CString GetOwnStaffName() const = 0;
  // Sets the staff's own name without an undo step.
  virtual void SetStaffNameDirect(const CString& name) = 0;
  // Registers the instrument in the voice slot (the staff links it back).
  virtual void SetVoiceInstrument(CMidiInstrument* instrument, int voice) = 0;
  // Empties the voice slot when it holds the instrument, without releasing
  // it: the instrument is going away.
  virtual void ForgetVoiceInstrument(CMidiInstrument* instrument, int voice) = 0;
};
