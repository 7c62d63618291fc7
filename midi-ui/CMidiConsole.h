// CMidiConsole: the floating mixer and transport window over the MIDI model
// of one document at a time. Its upper area holds the transport buttons,
// the play position (a bar and measure:beat), the tempo, the global
// transposition, the master volume per output device and the instrument
// lock; below it the strip panel shows one strip per track instrument.
//
// At most one console exists. Every transport action goes to the document
// that owns the model; the console only shows state. It has no timer: the
// position follows the playback state's period callback and the rest the
// document's update hints, which reach it through a view proxy attached to
// the document. It has no caption: the window is dragged by its content and
// resized by its bottom edge. Main thread only.
#pragma once

#include <functional>

#include "framework/drawing/CBrush.h"
#include "framework/windows/CDialog.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCComboBox.h"
#include "midi-ui/CMCScrollBar.h"
#include "midi-ui/CTrPlDlg.h"
#include "playback/state/IPlaybackPeers.h"

class CComboBox;
class CMidi;
class CMidiConsoleViewProxy;
class CMidiInstrument;
class CMidiTrack;
class CObject;
class IScoreDocument;

class CMidiConsole : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 20609,
    IDC_REWIND = 20983,
    IDC_PLAY = 20985,
    IDC_STOP = 20984,
    IDC_RECORD = 20986,
    IDC_POSITION = 21103,
    IDC_POSITION_TEXT = 1128,
    IDC_TEMPO = 20889,
    IDC_TEMPO_TEXT = 1125,
    IDC_DEFAULT_TEMPO = 2109,
    IDC_TRANSPOSITION = 21129,
    IDC_VOLUME_DEVICE = 21131,
    IDC_VOLUME = 20888,
    IDC_VOLUME_TEXT = 1118,
    IDC_VOLUME_LEFT = 20992,
    IDC_VOLUME_RIGHT = 20993,
    IDC_LOCK = 21033,
    IDC_INSTRUMENT_SETTINGS = 21031,
    IDC_INSTRUMENT_SETTINGS2 = 21032,
    IDC_INSTRUMENTS_LINK = 21031,
    IDC_INSTRUMENTS = 21032,
    IDC_CLOSE = 20991,
    IDC_UPDATE = 20994,
    IDC_STRIPS_TOP = 1129,
    // The group panels, laid out by AlignGroupStatics: the transport and
    // position; the tempo and volume; the transposition and the volume's
    // device; the lock and sounds; Update and Close; the strips, with the
    // separator line at its top.
    IDC_GROUP = 1116,
    IDC_TEMPO_GROUP = 1120,
    IDC_TRANSPOSE_GROUP = 1123,
    IDC_SETTINGS_GROUP = 1126,
    IDC_BUTTONS_GROUP = 1140,
    IDC_STRIPS_GROUP = 1139,
    IDC_SEPARATOR = 1133,
    IDC_NO_SCORE = 1131,
    IDC_HAS_SCORE = 32819,
    // The statics drawn in the light text colour on the face colour.
    kFirstLightText = 1116,
    kLastLightText = 1138,
  };
  // Hidden preferences: the window's left and top edge on the screen.
  static const UINT kLeftProperty = 1280;
  static const UINT kTopProperty = 1281;
  // The console's cursor (a cursor resource, not a text).
  static const UINT kCursor = 219;
  // Hit-test codes of the frame edges.
  enum : int { HT_LEFT = 10, HT_RIGHT = 11, HT_TOP = 12, HT_TOPLEFT = 13, HT_TOPRIGHT = 14,
               HT_BOTTOMLEFT = 16, HT_BOTTOMRIGHT = 17 };

  CMidiConsole(CMidi* midi, CWnd* parent = nullptr);
  ~CMidiConsole() override;

  static CMidiConsole* m_pInstance;
  // Opens the console for the model (or switches it there, or closes it when
  // it shows that model already), as the document's console command does.
  static void Toggle(CMidi* midi);
  static void UpdateData(IScoreDocument* doc, long hint, void* extra);
  static void OnPeriod(CMidi* midi);
  static void OnChannelUnlocked();
  // A window of that document became active: while the console follows
  // the active document and shows another model, it closes (without the
  // conversion offer) and opens again over this document's model.
  static void FollowActiveDocument(IScoreDocument* document);
  // The document goes: a console over its model closes without the
  // conversion offer.
  static void DocumentClosing(IScoreDocument* document);
  // Closes an open console without offering the conversion and opens it
  // again over the same model (after a change of devices).
  static void Reopen();
  // Asks the model's document to offer the conversion into a score, when it
  // has none; the application hands over how.
  static void StartMIDItoQVFConversion(CMidi* midi);
  static std::function<void(IScoreDocument*)> s_ConvertToScore;
  static COLORREF ChangeColor(COLORREF colour, int delta);
  // The hit-test answer for the framework's answer h at a client point of a
  // client area of that height.
  static int AdjustHitTest(int h, int clientY, int clientHeight);

  CMidi* GetMidi() const { return m_pMidi; }
  CTrPlDlg& GetPanel() { return m_Panel; }
  CMidiConsoleViewProxy* GetProxy() const { return m_pProxy; }
  void SetMidi(CMidi* midi);
  void Close() { OnClose(); }
  void ReInit();
  void OnUpdateData(IScoreDocument* doc, long hint, void* extra);
  bool InsertTrackChannel(CMidiTrack* track, CMidiInstrument* instrument) { return m_Panel.InsertTrackChannel(track, instrument); }
  bool DeleteTrackChannel(CMidiTrack* track, CMidiInstrument* instrument) { return m_Panel.DeleteTrackChannel(track, instrument); }
  bool DeleteTrack(CMidiTrack* track, CMidiInstrument* instrument) { return m_Panel.DeleteTrack(track, instrument); }

  void UpdatePlayRecState();
  void UpdateTempo();
  void ChangeTempo(double bpm);
  void OnTempoChange();
  int UpdateGeneralVol();
  void ChangeGeneralVol(int percent);
  BOOL RebuildChannels(RECT* rect);
  // Gives the keyboard focus to the strip panel.
  void FocusPanel();
  void OnTimerPeriod();
  void OnMidiDevicesChange();
  // Lines the group panels up an inset apart, the inset being the top of
  // the first: the first row's panel, below it the tempo and transposition
  // panels side by side, to the right the settings and buttons panels over
  // both rows, and the strips' panel across the whole width below them.
  void AlignGroupStatics();
  // Fills the control's rectangle (client coordinates) with the colour;
  // nothing for a null control.
  void FillControlBackground(CWnd* control, COLORREF colour, CDC* pDC);
  int GetInset() const { return m_nInset; }
  // The window manager moves the window with the pointer from a press at
  // that screen point, or resizes it by its bottom edge; false without a
  // platform window.
  bool DragWindow(CPoint screen);
  bool ResizeWindow(CPoint screen);

  // Mirrors of what the controls show.
  double GetTempo() const { return m_dTempo; }
  double GetVolume() const { return m_dVolume; }
  int GetTransposition() const { return m_nTransposition; }
  bool IsTracking() const { return m_bTracking; }
  const CRect& GetMinimalRect() const { return m_rcMinimal; }
  CMCButton& GetButton(int id);
  CMCComboBox& GetTranspositionList() { return m_Transposition; }
  CMCComboBox& GetDeviceList() { return m_Devices; }
  CLScroll& GetPositionBar() { return m_Position; }
  CMCScrollBar& GetTempoBar() { return m_Tempo; }
  CMCScrollBar& GetVolumeBar() { return m_Volume; }

  bool m_bConvertOnClose = true;
  bool m_bFollowActivation = true;

  // Commands.
  void OnPlay();
  void OnRewind();
  void OnStop();
  void OnRecord();
  void OnMidplayClose();
  void OnSelchangeMidplayGeneraltransp();
  void OnMidiplayVolleft();
  void OnMidiplayVolright();
  void OnSelchangeMidiplayVolport();
  void OnMidplayUpdate();
  // A double click on a volume side's box keeps that side alone.
  void OnDoubleclickedMidiplayVolleft();
  void OnDoubleclickedMidiplayVolright();
  // The instrument settings of the output devices, then the console
  // reads everything again.
  void OnMidplayButtonInstrset();
  void OnTempoButtonClicked();
  void OnLockButtonClicked();

  BOOL OnInitDialog() override;
  void OnClose() override;
  void OnDestroy() override;
  // The console's own ground in the dark colour; the value texts
  // (1116..1138) in the light text colour and the transport buttons on the
  // face colour, both without a background of their own; every other
  // control keeps the framework's colours.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
  // The ground in the context's background colour (the answer to the
  // console's own colour query), the group panels in the face colour.
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnDraw(CDC*) override {}
  void OnMove(int x, int y) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSizing(UINT nSide, LPRECT lpRect) override;
  LRESULT OnNcHitTest(CPoint point) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Keys come through PreTranslateMessage.
  void OnKeyDown(UINT, UINT, UINT) override {}
  void OnOK() override {}
  void OnCancel() override {}

 private:
  // The template's device list, which the skinned one copies.
  CComboBox* DeviceTemplate() const;
  // A skinned list over a template list: two thirds of its height, centred
  // on it, on the face brush.
  void TakeOverList(CMCComboBox& list, int id);
  void SetItemText(int id, const CString& text);
  void ShowPosition(long time);
  void SavePosition();
  void FitIntoWorkArea(CRect& rect) const;
  void LayOutTransportButtons();
  void TakeOverButton(CMCButton& button, int id, UINT normal, UINT pressed, UINT grey, UINT over);

  CMidi* m_pMidi;
  CTrPlDlg m_Panel;
  CMidiConsoleViewProxy* m_pProxy;
  CMCButton m_Rewind, m_Play, m_Stop, m_Record;
  CLScroll m_Position;
  CMCScrollBar m_Tempo;
  CMCScrollBar m_Volume;
  CMCComboBox m_Transposition;
  CMCComboBox m_Devices;
  CBrush m_FaceBrush;
  CBrush m_DarkBrush;
  COLORREF m_crFace, m_crDark, m_crLightText;
  HCURSOR m_hCursor;
  double m_dTempo;
  double m_dVolume;
  int m_nTransposition;
  bool m_bPlaying, m_bPaused, m_bRecord;
  bool m_bTracking;
  int m_nInset;
  CRect m_rcMinimal;
  bool m_bInitialized;
  int m_nSkip;
};
