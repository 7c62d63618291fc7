// CTrPlayCtrls: one track strip of the MIDI console: a row of controls for
// one instrument that the notes of one MIDI track use: number, coloured
// channel box, name, channel, output device, lock, program, mute, solo,
// volume, pan and transposition. It creates its controls from a column
// layout, refreshes them from the model and turns each user change into a
// change of the MIDI model (undoable while stopped) or of the sounding
// instrument (at once while playing).
//
// Every strip of every console is on one class-wide list, so that a change
// of one instrument can refresh every strip that shows the same device and
// channel. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CComboBox.h"
#include "midi-ui/CMCComboBox.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatic.h"
#include "midi-ui/CChanBox.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCScrollBar.h"

class CBrush;
class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CScore;
class CScoreOperator;
class CStaff;

// The sixteen controls of a strip; the number is the control's place in the
// strip's tables and the low four bits of its id.
enum TrPlayCtrlKind : int {
  TRC_NUMBER = 0,
  TRC_CHANNEL_BOX = 1,
  TRC_NAME_LABEL = 2,
  TRC_NAME_EDIT = 3,
  TRC_TRACK_NAMES = 4,
  TRC_CHANNEL = 5,
  TRC_DEVICE = 6,
  TRC_LOCK = 7,
  TRC_PROGRAM = 8,
  TRC_MUTE = 9,
  TRC_SOLO = 10,
  TRC_VOLUME = 11,
  TRC_VOLUME_VALUE = 12,
  TRC_PAN = 13,
  TRC_PAN_VALUE = 14,
  TRC_TRANSPOSITION = 15,
  TRC_KINDS = 16,
};

// One column of the strip layout.
struct TrCtrlDef {
  int32_t kind;
  int32_t idOffset;  // added to the strip's base id
  int32_t x;         // from the strip's left edge
  int32_t width;
};

class CTrPlayCtrls {
 public:
  // Message shown when the channel box's colour cannot be changed.
  static const UINT IDS_NO_COLOR_CHANGE = 126;
  // Undo names.
  static const UINT IDS_UNDO_TRACK_NAME = 44133;
  static const UINT IDS_UNDO_CONTROLLER = 44147;
  // Hidden preference: the colour mode of the views (low two bits).
  static const UINT kColorModeProperty = 160;

  CTrPlayCtrls();
  ~CTrPlayCtrls();
  CTrPlayCtrls(const CTrPlayCtrls&) = delete;
  CTrPlayCtrls& operator=(const CTrPlayCtrls&) = delete;

  // Creates one control per definition, then refreshes every kind. The
  // creation result of the last control.
  BOOL Create(CRect& rect, int baseId, CWnd* parent, CMidiTrack* track, CMidiInstrument* instrument, TrCtrlDef* defs,
              int count, int unused);
  // Refreshes kinds from..to (inclusive; kinds above 15 are ignored). 1.
  int UpdateControls(int from, int to);
  // UpdateControls on every strip whose instrument has the device and
  // channel of the given one (every strip for null); on the strips of one
  // track.
  static int UpdateAllInstances(CMidiInstrument* instrument, int from, int to);
  static int UpdateTrackInstances(CMidiTrack* track, CMidiInstrument* instrument, int from, int to);

  // A notification (code) or a scroll request (code and position) from the
  // control of that kind; without commit a volume or pan request moves only
  // this strip's bar and value. 1.
  int OnCtrlMessage(int kind, int code, unsigned pos, int commit);
  void OnInstrumentComboMessage();
  // The program change: undoable, and sounding at once while playing.
  void ChangeInstrument(int program, CScoreOperator* op);

  void FillMidiInstCtrl();
  // The track-name list of a strip over a score's MIDI model: every staff's
  // own name (each once), then every instrument template's name.
  void FillTrackNameCombo();
  // Selects the track's name in the list, or nothing when it is not there.
  void SetTrackNameComboSelection();
  // The editable track-name list at the rectangle, filled and selected.
  BOOL CreateTrackNameCombo(int id, const CRect& rect);
  // Typing selects the first name that begins with the text; choosing a
  // name or leaving the list renames the track's staff when it changed.
  void OnTrackNameComboMessage(int code);
  // Renames the track's staff as one undoable step. A template's name
  // (case ignored, its spelling taken) gives the staff that template and
  // its programs; another staff's name gives the staff that staff's
  // programs and transpositions. Nothing without staff, operator or score.
  void RenamePart(CString& name);
  // The first staff (by part, then staff order) whose own name equals the
  // name, case ignored; null when none.
  CStaff* FindStaffForName(const CString& name);
  // Moves every control down by dy and renumbers it by dId.
  void Move(int dy, int dId);
  // Disables the transposition list while recording.
  void Recording(int recording);
  // The band brush the panel paints the strip on; the skinned drop-down
  // lists (channel, device, program, transposition) take it too, the
  // track-name list keeps its own.
  void SetBackBrush(CBrush* brush);
  CBrush* GetBackBrush() const { return m_pBackBrush; }
  void Destroy();

  CMidi* GetMidi() const;
  CScore* GetScore() const;
  CScoreOperator* GetScoreOperator() const;
  void UpdateAllDocumentViews() const;
  // The lists' item and edit heights: four fifths of the strip's.
  int GetComboItemHeight() const { return m_rect.Height() * 4 / 5; }
  int GetComboEditHeight() const { return m_rect.Height() * 4 / 5; }

  CMidiTrack* GetTrack() const { return m_pTrack; }
  CMidiInstrument* GetInstrument() const { return m_pInstrument; }
  const CRect& GetRect() const { return m_rect; }
  int GetBaseId() const { return m_nBaseId; }
  CWnd* GetControl(int kind) const { return kind >= 0 && kind < TRC_KINDS ? m_pControls[kind] : nullptr; }
  const TrCtrlDef& GetColumn(int kind) const { return m_Defs[kind]; }
  // The strip's rectangle moves with the panel's scrolling.
  void OffsetRect(int dx, int dy) { m_rect.OffsetRect(dx, dy); }

  static CTrPlayCtrls* GetFirstInstance() { return m_pListOfInstaces; }
  CTrPlayCtrls* GetNext() const { return m_pNext; }

  // The volume or pan after a scroll code (0..127).
  static int ScrollValue(int value, int code, unsigned pos);

 private:
  bool IsPlaying() const;
  bool IsCreated(int kind) const;
  void OnVolumePan(int kind, int code, unsigned pos, int commit);
  void OnMute();
  void OnSolo();
  void OnChannelOrDevice(int device, int channel);
  void OnChannelBoxClick();
  void OnNameEditKillFocus();
  void SetCheckBox(CMCCheckBox& box, bool checked);

  static CTrPlayCtrls* m_pListOfInstaces;
  CTrPlayCtrls* m_pNext;
  CTrPlayCtrls* m_pPrev;
  CMidiTrack* m_pTrack;
  CMidiInstrument* m_pInstrument;
  CRect m_rect;
  CWnd* m_pParent;
  CWnd* m_pControls[TRC_KINDS];
  TrCtrlDef m_Defs[TRC_KINDS];
  bool m_bCreated[TRC_KINDS];
  int m_nBaseId;
  CBrush* m_pBackBrush;

  CStatic m_Number;
  CChanBox m_ChanBox;
  CStatic m_NameLabel;
  CEdit m_NameEdit;
  CMCComboBox m_TrackNames;
  // Set while typing in the track-name list selects a name (the selection
  // writes the list's text again).
  bool m_bCompletingName = false;
  // Set from the first keystroke in the track-name list's field until the
  // name is taken (chosen or the field left): a refresh of the strip while
  // the name is being typed keeps what was typed.
  bool m_bTypingName = false;
  CMCCheckBox m_Mute;
  CMCCheckBox m_Solo;
  CMCCheckBox m_Lock;
  CScrollBar m_VolumeBar;
  CScrollBar m_PanBar;
  CMCScrollBar m_Volume;
  CMCScrollBar m_Pan;
  CStatic m_VolumeValue;
  CStatic m_PanValue;
  CComboBox m_DevicePlain;  // holds the devices; the skinned list shows them
  CMCComboBox m_Device;
  CMCComboBox m_Channel;
  CMCComboBox m_Program;
  CMCComboBox m_Transposition;
};
