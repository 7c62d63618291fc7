// CMidiNewView: the dialog in which the user chooses the kind of MIDI
// window (piano roll, event list, overview, karaoke) and the track or part
// it shows, and the routine that binds a new view to its part and track.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"

class CDocument;
class CMidi;
class CMidiPart;
class CMidiTrack;
class CMidiView;

// The kinds of MIDI window, indexing the application's MIDI templates.
enum MIDI_VIEW_TYPE : int {
  MIDI_VIEW_PIANO_ROLL = 0,
  MIDI_VIEW_EVENT_LIST = 1,
  MIDI_VIEW_OVERVIEW = 2,
  MIDI_VIEW_KARAOKE = 3
};

class CMidiNewView : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20777 };
  enum : int { IDC_VIEW_TYPE = 20889, IDC_TRACKS = 20890 };

  CMidiNewView(CDocument* document, CWnd* parent);

  int m_nViewType = MIDI_VIEW_PIANO_ROLL;
  CMidiTrack* m_pTrack = nullptr;
  int m_nSel = -1;

  void OnSelchangeComboViewType();
  void UpdateSelected();
  // The model's first track in track order; with skipTrack0 the first that
  // is not a tempo track; null when none.
  static CMidiTrack* GetFirstTrack(CMidi* midi, bool skipTrack0);
  void SetTracks();
  void SetParts();

  // Gives a per-part view its part (from the track, else the model's first)
  // and a per-track view its track, then rebuilds it.
  static void SetupView(CMidiView* view, CMidiPart* part, CMidiTrack* track);
  void SetupView(CMidiView* view) { SetupView(view, nullptr, m_pTrack); }

  CComboBox m_ViewType;
  CListBox m_Tracks;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CMidi* GetMidi() const;

  CDocument* m_pDoc;
};
