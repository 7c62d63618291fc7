// CMidiParam: one editable cell of the event list: a value of one track event
// in one column (0 name, 1 voice or channel, 2 time, 3 duration, 4 pitch or
// key, 5 and up the values). The event makes it (GetParam); the list edits
// it and deletes it afterwards, so it never outlives its event.
//
// The list's calling order: the event's GetParam (null: the cell cannot be
// edited), CreateControl over the cell, UpdateFromControl when the editor
// is done (false keeps the editor open), UpdateInEvent, which hands the
// parameter to the event's SetParam as one undoable change and reads the
// value back, and finally deletion. The events also use parameters on the
// stack to format their column texts.
//
// Texts follow the C library's strtol rules: a text that starts with a
// number is taken for that number whatever follows.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "midi/model/CMidiTrackEvent.h"

class CScoreOperator;
class CWnd;

class CMidiParam {
 public:
  // The label from the string table.
  CMidiParam(CMidiTrackEvent* event, int index, UINT labelID);
  CMidiParam(CMidiTrackEvent* event, int index, const CString& label);
  virtual ~CMidiParam() = default;

  CMidiParam(const CMidiParam&) = delete;
  CMidiParam& operator=(const CMidiParam&) = delete;

  virtual CMidiTrackEvent* GetEvent() const { return m_pEvent; }
  // The characters that may be typed into the editor; empty: any.
  virtual CString GetAllowedChars() const { return CString(); }
  virtual CString GetString() const { return CString(); }
  virtual bool IsValid(const CString& text) const = 0;
  // Takes the text as the value; false (value unchanged) when refused.
  virtual bool Set(const CString& text) = 0;
  virtual bool HasChanged() const { return true; }
  // A new child control editing the value over the cell; null: no editor.
  virtual CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id);
  // Takes the editor's state; false when the control's value is refused.
  virtual bool UpdateFromControl(CWnd*) { return true; }
  // Applies a change through the event's SetParam and reads the value
  // back; false without event or change, else SetParam's answer.
  virtual bool UpdateInEvent(CScoreOperator* op);
  // Reads the value from the event's column text.
  virtual void UpdateFromEvent();

  int GetIndex() const { return m_nIndex; }
  const CString& GetLabel() const { return m_Label; }
  MidiTimeType GetTimeType() const { return m_nTimeType; }
  void SetTimeType(MidiTimeType type) { m_nTimeType = type; }

 protected:
  int m_nIndex;
  CString m_Label;
  CMidiTrackEvent* m_pEvent;  // not owned
  MidiTimeType m_nTimeType;
};
