// The two modal dialogs about one MIDI event.
//
// CMidiEventDialog edits the parameters of an existing event: one row per
// parameter, its name and the editor the parameter makes; the event's kind
// is the caption. OK applies every row as one undoable operation; Cancel
// applies nothing; the optional Delete answers kDeleteResult and leaves the
// deletion to the caller. Rows 1 to 4 always show; further rows only as far
// as the event has parameters.
//
// CNewEventDialog asks for the kind of a new event and, for controllers and
// meta events, the controller number or meta type. The caller sets the
// preset kind, the allowed kind bits (those of the event list's filter)
// and the two flags, and after IDOK reads the kind and the sub-kind.
#pragma once

#include <vector>

#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CStatic.h"
#include "midi/model/CMidiTrackEvent.h"

class CMidiParam;

class CMidiEventDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20600 };
  enum : int { IDC_DELETE = 2016, kRows = 9, kSlots = 10 };
  // The controls of rows 1 to 9: their labels and the places that lend
  // their rectangles to the editors.
  static const int kLabelIDs[kRows];
  static const int kPlaceIDs[kRows];
  // The first editor's control ID; editor i has kFirstEditorID + i.
  static const UINT kFirstEditorID = 3;

  CMidiEventDialog(CMidiTrackEvent* event, CWnd* parent, bool showDelete);
  ~CMidiEventDialog() override;

  CMidiTrackEvent* m_pEvent;  // not owned
  MidiTimeType m_nTimeType = MIDI_TIME_DISPLAY;
  std::vector<CWnd*> m_editors;        // owned
  std::vector<CMidiParam*> m_params;  // owned
  bool m_bShowDelete;
  CButton m_Delete;
  CStatic m_Labels[kRows];
  CStatic m_Places[kRows];

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDeleteButtonClicked();

 private:
  // Destroys and deletes the editors and the parameter copies.
  void DeleteEditors();
};

class CNewEventDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20591 };
  enum : int { IDC_SUBKIND_LABEL = 20927, IDC_KIND = 20906, IDC_SUBKIND = 20926 };

  explicit CNewEventDialog(CWnd* parent);

  CStatic m_SubKindLabel;
  CComboBox m_KindList;
  CComboBox m_SubKindList;
  unsigned m_nAllowedKinds = 0x7FFF;  // read as 16 bits
  int m_nKind = 0;                    // in: preset; out: chosen status (0 none)
  int m_nSubKind = 0;                 // out: controller number or meta type
  bool m_bScore = false;              // the model has a corresponding score
  bool m_bMetaOnly = false;           // only meta events (tempo track)

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSelchangeComboType();
};
