// COpMidiEventDel: deletes an event from its measure. Before it deletes, it
// keeps a copy of the whole event (every value of its class, both times),
// so that its inverse re-creates the event under the same identifier with
// the content it had, not with its class's default content. Events that
// cannot be copied come back with their class's default content.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiEventDel : public CMidiAtomOperation {
 public:
  explicit COpMidiEventDel(CMidiTrackEvent* event);
  COpMidiEventDel(CMidi* midi, const CMidiPath& path, long time, int status, int subtype);
  ~COpMidiEventDel() override;

  bool Execute() override;
  COperation* CreateInverted() override;

  // A copy of the event's whole content, in no measure and without
  // instrument; null for an event that cannot be copied.
  static CMidiTrackEvent* CopyContent(const CMidiTrackEvent* event);

 private:
  // Keeps a copy of event's content in place of the one kept before.
  void KeepContent(const CMidiTrackEvent* event);

  CMidiPath m_Path;
  long m_nTime;
  int m_nStatus;
  int m_nSubtype;
  CMidiTrackEvent* m_pContent;  // owned; null until known
};
