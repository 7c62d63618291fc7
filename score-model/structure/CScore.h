// CScore: the root of one document's score model (type code 'scor',
// identifier 0). It owns the parts in score order and holds what belongs to
// the whole score: title and composer, the default tempo, instrument
// templates, text styles, drum patterns and the part they drive, per-channel
// volumes, the flag that says the layout still follows the scanned page
// images, the index of all laid-out pages, the view mode and the hit-test
// rectangle pools.
//
// A whole file is: the header, the 'scor' record, then for each part its
// 'part' record and the records of its grid. The 'scor' record body: the
// part count (u16) and part identifiers (u32 each); title, composer
// (strings); the default tempo's note value (u16), dots (u8) and value
// (u16); the instrument templates; the text styles; the document's
// properties and palette state (the latter read from version 581); the drum
// patterns; the drum part identifier (u32, from version 513); an old drum
// set (read only, before version 576); 32 channel volumes as u16 left and
// right (from version 528); drum pan and volume (u32 each, from version
// 525); the page-image synchronisation flag (u8, from version 516).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "score-base/midi-link/CDrumPatternList.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRectManager.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CStaffPropRect.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoControllerRect.h"
#include "score-model/elements/CVelocityControllerRect.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScoreObject.h"
#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"

class CBitmap;
class CNewScoreTemplates;
class CDurString;
class CDC;
class CDictionary;
class ILyricDictionary;
class CProgressInterface;
class CQVFLoader;
class ILaidOutPage;
class CSystem;
class CScoreDC;
class IScoreContext;
class CQVFSaver;
class CScoreIdGenerator;
class CScoreOperator;
class IPropertiesOwner;
class IScoreDocument;
class IScoreMidi;

// 0 horizontal, 1 vertical, 2 facing pages, 3 long view.
typedef int ViewModeType;
// Score parameters: 0 the layout still reproduces the recognised page images.
typedef int ScoreParamType;
const ScoreParamType SCORE_PAGE_IMAGE_SYNC = 0;

const int SCORE_CHANNELS = 32;

class CScore : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("scor");

  CScore();
  // Destroys every part.
  ~CScore() override;
  CScore(const CScore&) = delete;
  CScore& operator=(const CScore&) = delete;

  IScoreDocument* GetDocument() const { return m_pDocument; }
  // The document's properties and identifier generator; null without a
  // document.
  IPropertiesOwner* GetDocProperties() const;
  CScoreIdGenerator* GetIDGen() const;

  // Parts.
  // Appends the part, renumbers and becomes its owner.
  void AddPart(CPart* part);
  // A new part with a grid of one staff and one bar carrying the given
  // identifiers, inserted at index (clamped to the part count).
  CPart* InsertPart(int index, unsigned int partId, unsigned int staffId, unsigned int barId,
                    unsigned int measureId, unsigned int openingBarlineId, unsigned int closingBarlineId);
  // Takes the part at index out and destroys it; the drum part is cleared
  // when it was that part.
  void DeletePart(int index);
  void RenumberParts();
  int GetNumOfParts() const { return static_cast<int>(m_Parts.size()); }
  CPart* GetPart(int i) const;
  CPart* FindPartByID(unsigned int id) const;
  int GetPartNum(const CPart* part) const;
  CPart* GetPartWithSelection() const;
  int SelectedPartsToCopy();
  // Each part's content, in score order; the score itself is not added.
  void AddToList(CScoreObjectList& list) override;

  // Header data.
  void GetDefaultTempo(QVF_DURATION& note, int& dots, int& value) const;
  void SetDefaultTempoDirect(QVF_DURATION note, int dots, int value);
  int GetScoreParam(ScoreParamType type) const;
  void SetScoreParamDirect(ScoreParamType type, int value);

  // Editing through the score operator.
  // One undoable action ("Default Tempo") that sets the default tempo.
  void SetDefaultTempo(CScoreOperator* op, QVF_DURATION note, int dots, int value);
  // Sets a score parameter with an atom inside the caller's open operation.
  void SetScoreParam(CScoreOperator* op, ScoreParamType type, int value);
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetComposer() const { return m_strComposer; }
  void SetTitleDirect(const CString& title) { m_strTitle = title; }
  void SetComposerDirect(const CString& composer) { m_strComposer = composer; }
  CVoices& GetVoices() { return m_Voices; }
  void SetVoices(const CVoices* voices);
  CETextStyleMgr& GetTextStyles() { return m_TextStyles; }
  // The other score's instrument templates and text styles.
  void CopyDataFromScore(const CScore* other);
  const CDrumPatternList& GetDrumPatternList() const { return m_DrumPatterns; }
  // The list as the drum track walks it (its enumeration moves).
  CDrumPatternList& GetDrumPatternListForPlaying() { return m_DrumPatterns; }
  CPart* GetDrumPart() const { return m_pDrumPart; }
  // Copies the list (empties it for null) and stores the drum part.
  void SetDrumPatternList(const CDrumPatternList* list, CPart* part);
  unsigned int GetLeftVolume(int channel) const { return m_LeftVolumes[channel]; }
  unsigned int GetRightVolume(int channel) const { return m_RightVolumes[channel]; }
  void SetVolumes(int channel, unsigned int left, unsigned int right);
  // The drum track's pan and volume as the file carried them.
  unsigned int GetDrumPan() const { return m_nDrumPan; }
  unsigned int GetDrumVolume() const { return m_nDrumVolume; }
  // The drum set of a file older than version 576, which its staves take
  // over.
  const CDrumSet& GetOldDrumSet() const { return m_OldDrumSet; }

  // The MIDI twin (the document's MIDI model).
  // The twin, or null.
  IScoreMidi* GetCorrespondingMidi() const;
  // Nothing when midi already is the twin; otherwise links the two (when
  // link) and has a non-null midi rebuild itself from this score.
  void CreateCorrespondingMidi(IScoreMidi* midi, bool link);
  // Hands the 32 left and right volumes to midi.
  void SetupGeneralVolume(IScoreMidi* midi) const;
  // The default tempo in quarters a minute (dotted and other beat units
  // converted, truncated).
  long GetDefaultTempoBPM() const;

  // Pages and layout.
  ViewModeType GetViewMode() const { return m_nViewMode; }
  unsigned int GetContextStamp() const { return m_nContextStamp; }
  // Stamp + 1, skipping 0; answers the new stamp.
  unsigned int IncrementContextStamp();
  // Lays out part (every part for null) and answers the new stamp.
  unsigned int RearrangePages(CPart* part);
  // Lays the part out again after an edit that changed only the bar
  // `edited` (CPart::RearrangePagesAfterEdit); every part without a part.
  unsigned int RearrangePagesAfterEdit(CPart* part, const CSystem* edited);
  void SwitchToView(ViewModeType mode);
  // Pages := every part's laid-out pages, part after part.
  void RebuildPageReferences();
  int GetPageNum(const ILaidOutPage* page) const;
  // Every part's pages: their rectangles; the geometry pass (then the
  // context's FinishCalculations); painting; the scanned images instead
  // (one cache row per part).
  void CreateAllChunkRectangles();
  void CalculateSelf(CScoreDC* dc);
  void DrawPages(CScoreDC* dc, IScoreContext* ctx, CRect* clip);
  void DrawImagePages(CScoreDC* dc, CRect* clip, std::vector<std::vector<CBitmap*>>& cache);
  // Measures every text and lyric syllable of every part again on dc (the
  // sizes their rectangles and the lyric layout read).
  void RecalculateTextsSizes(CDC* dc);
  // Measures every text and lyric syllable again in a scratch drawing
  // context (the document may have no view yet): after the score was built
  // or rebuilt from outside, before its pages are laid out.
  void RearrangeTexts();
  // The end of recognition, on the main thread: the texts are measured on
  // dc, then every part is laid out twice (the second pass starts from the
  // lines and widths the first one found).
  void FinishRecognition(CDC* dc);
  int GetNumOfPages() const { return static_cast<int>(m_Pages.size()); }
  // The page of that index among all parts' pages; null outside them.
  ILaidOutPage* GetPage(int i) const {
    return i >= 0 && i < GetNumOfPages() ? m_Pages[static_cast<size_t>(i)] : nullptr;
  }
  CRectManager<CStaffRect>& GetStaffRects() { return m_StaffRects; }
  CRectManager<CEditShapePoint>& GetEditShapePoints() { return m_EditShapePoints; }
  CRectManager<CVelocityControllerRect>& GetVelocityRects() { return m_VelocityRects; }
  CRectManager<CTempoControllerRect>& GetTempoRects() { return m_TempoRects; }
  CRectManager<CStaffPropRect>& GetStaffPropRects() { return m_StaffPropRects; }

  // Page images.
  bool HasAssociatedImages() const;
  // True when every part's associated images loaded.
  bool ValidateImages() const;
  // True when some part has a loaded image.
  bool HasAnyValidAssociation() const;
  // One row of empty display-cache entries per part, each sized to the
  // part's image slots.
  void CreateEmptyZoomedImages(std::vector<std::vector<CBitmap*>>& cache) const;
  // For a part index inside the parts.
  void AssociateImage(int part, int page, const char* path, int imagePage);
  void EnumerateImageFiles(CImgList* list) const;

  // Score-wide editing (CScoreOperations.cpp).
  // Handed to every part's grid, or to every part, in score order; the
  // caller brackets them in its operation. HasOssia: some grid has an ossia
  // staff.
  void SetupClefsAndSignatures();
  void RenumberBarlines();
  bool HasOssia() const;
  void ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value);
  void ChangeAllStemsProperty(CScoreOperator* op, int type, int value, bool stems, bool rests);
  void ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text);
  void AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b, const std::string& text);
  void SetupDistancesInHiddenMeasures(CScoreOperator* op);
  void RemoveEmptyOssias(CScoreOperator* op);
  void RecalculateAllVEs();
  void SetupTimePositions();
  // Every text of the style falls back to style 0; every selected text
  // takes the style (the style table itself is not changed).
  void RemoveTextStyle(CScoreOperator* op, int style);
  void SetTextStyleToSelectedTexts(CScoreOperator* op, int style);
  // Every bar hands its lock to the time signature to its MIDI twin (after
  // the document's lock setting changed).
  void SetupLockToTimeSignatureInMIDI();
  // True when any grid answered true.
  bool ChunksAlignBottom(CScoreOperator* op, unsigned long type, bool selectedOnly);
  bool ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op);
  bool ApplyAutoSpaceInSelectedMeasures(CScoreOperator* op);
  void UnhighlightAll();
  // The score-wide commands of the editor, each one undoable action named
  // by its text that hands the command to every part; the first four answer
  // whether any part changed.
  bool NormalizeVelocity(CScoreOperator* op, double fraction);
  bool ClearVelocity(CScoreOperator* op);
  bool ClearTempo(CScoreOperator* op);
  bool NormalizeTempo(CScoreOperator* op, double fraction);
  void ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllSlurs(CScoreOperator* op, int value, bool flag);
  void ChangeAllTrillsProp(CScoreOperator* op, int value);
  void ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind);
  void ChangeAllTempos(CScoreOperator* op, int value, int kind);
  // With a progress: one step per part.
  void RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress);
  void DeleteSelected(CScoreOperator* op);
  void StorePositionsFromFirst(CScoreOperator* op);
  void StorePositionsFromNext(CScoreOperator* op);
  // One undoable action ("Insert Part"): a part of one staff and one bar at
  // index (clamped to the parts), identifiers from the operator; answers it.
  CPart* InsertPart(CScoreOperator* op, int index);
  // One undoable action ("Insert Part"): a part built from the new-score
  // settings at index (CPart::CreatePartFromTemplate), then every part laid
  // out; answers the part, null when it could not be made.
  CPart* InsertPart(int index, CScoreOperator* op, CPageInfo page, CScoreSetup setup, CSystemSetup systemSetup,
                    CPageInfoManager pageTemplates);
  // Every part keeps its own page templates but takes the mode, paper form,
  // orientation and the four position templates of pageTemplates, keeping
  // its line breaks; the caller brackets the change in its operation.
  void ChangePageTemplatesInAllParts(CScoreOperator* op, const CPageInfoManager& pageTemplates);
  // One undoable action ("Delete Part"): the part is emptied, recorded and
  // destroyed; the parts are renumbered and laid out again.
  void DeletePart(CPart* part, CScoreOperator* op);
  // Every text style from index 5 on gets its font height times percent /
  // 100 (truncated toward zero), as one atom; then every part is scaled.
  void Scale(CScoreOperator* op, int percent);
  // The target's templates (styles) with those of this score it lacks
  // added, as one atom on the target; map receives the target's index of
  // each of this score's templates (styles).
  void MergeSelfVoicesInto(CScore* target, CScoreOperator* op, int* map);
  void MergeSelfTextStylesInto(CScore* target, CScoreOperator* op, std::multimap<int, int>* map);
  // A first bar in 2/2 (or the cut-time symbol, lower number 0) makes the
  // default tempo a half note at 60, as its own action; otherwise nothing.
  void SetTempoAutomaticalyFor_2_2(CScoreOperator* op);

  // Recognition: the scores of the recognised pages become this one.
  // Merges a page's score: only its first part is taken (any other part of
  // the page is destroyed), and the page is left without parts. Each of the
  // page's own text styles gets a recognition style of its size and slant
  // here. Unless asNewPart, and when this score has parts, the last part
  // takes over the page part's content (see CPart::AddDataFromPart) and the
  // emptied page part is destroyed; otherwise the page part is appended.
  void AddDataFromScore(CScore* page, bool asNewPart, bool merge);
  // After all pages are merged: every part's own pass (one progress step
  // each), the time positions, the layout, then, as one unrecorded
  // operation, the positions stored from the layout, the removal of useless
  // clefs, the distances of hidden measures, the tempo of a piece in cut
  // time and the chord symbols of each bar aligned at a common bottom.
  void PostRecogRecalculation(ILyricDictionary* dictionary, CProgressInterface* progress);

  // Loading and saving.
  // Loads a whole score from a loader holding the file's bytes: the header,
  // then (behind the progress display) the records, the binding of the
  // objects, their renumbering and a structural check. A newer file is
  // refused with message 35, a damaged one with message 162; either way the
  // score is left without parts and the answer is false. A file that is not
  // a score fails without a message. Once the records of a file of the
  // current generation are read, the loader lets go of its data.
  bool CreateScore(IScoreDocument* document, CQVFLoader& loader);
  // The loading job that CreateScore runs; 1 on success.
  int CreateScoreProc(CProgressInterface* progress, CQVFLoader& loader);
  // A new score for document from the new-score settings: the score
  // type's template score file read from the resources, or, for the custom
  // type, one part built from the settings on the staff layout of the
  // template matching its staff count (one, two or three staves: solo part,
  // piano, voice and piano). Title, composer and default tempo come from
  // setup; a template score's parts take pageTemplates. False when no
  // template fits or its file cannot be read.
  bool CreateScoreFromTemplate(IScoreDocument* document, CPageInfo page, CScoreSetup setup,
                               CSystemSetup systemSetup, CPageInfoManager pageTemplates,
                               CNewScoreTemplates& templates);
  // Only sets the document; the caller adds parts.
  void CreateScoreEmpty(IScoreDocument* document) { m_pDocument = document; }
  // The score of document read from a partwise MusicXML file: the import
  // runs behind the progress display on its worker, with an operator of the
  // document's identifiers and no undo manager (nothing to undo); then the
  // texts are measured on the first view's device context, when there is
  // one, and the pages laid out twice. False after a message naming the
  // file and why it was refused. Defined with the MusicXML import
  // (musicxml/), which sits above the score model.
  bool CreateScoreFromMusicXML(IScoreDocument* document, const CString& path);
  // The score of document read from a NIFF or FFIN file under the wait
  // cursor through the document's operator, its texts measured and its pages
  // laid out twice; false after the import's message. Defined with the NIFF
  // import (file-formats/niff/).
  bool CreateScoreFromNIFF(IScoreDocument* document, const CString& path);
  // The header, the 'scor' record and each part (with selectedOnly only the
  // parts marked to copy).
  void Save(CQVFSaver& saver, bool selectedOnly);
  // The 'scor' body after the part list.
  void SaveContents(CQVFSaver& saver);
  void LoadContents(CQVFLoader& loader);
  void SaveDocProperties(CQVFSaver& saver);
  void LoadDocProperties(CQVFLoader& loader);
  // A copy of the score (of one part of it when part is given) for
  // document; null when no copy could be made.
  CScore* Clone(IScoreDocument* document, CPart* part);

 private:
  // Empties the part list without destroying the parts (they belong to a
  // failed load's batch).
  void ForgetParts();
  // Sizes the five hit-test rectangle pools for a first layout.
  void CreateRectanglePools();

  IScoreDocument* m_pDocument;
  CRectManager<CStaffRect> m_StaffRects;
  CRectManager<CEditShapePoint> m_EditShapePoints;
  CRectManager<CVelocityControllerRect> m_VelocityRects;
  CRectManager<CTempoControllerRect> m_TempoRects;
  CRectManager<CStaffPropRect> m_StaffPropRects;
  CVoices m_Voices;
  CETextStyleMgr m_TextStyles;
  unsigned int m_LeftVolumes[SCORE_CHANNELS];
  unsigned int m_RightVolumes[SCORE_CHANNELS];
  CDrumPatternList m_DrumPatterns;
  CPart* m_pDrumPart;
  unsigned int m_nDrumPartID;
  std::vector<CPart*> m_Parts;  // owned
  std::vector<ILaidOutPage*> m_Pages;
  unsigned int m_nContextStamp;
  ViewModeType m_nViewMode;
  int m_nDefaultTempoNote;  // a QVF_DURATION code, kept as read
  int m_nDefaultTempoDots;
  int m_nDefaultTempoValue;
  CString m_strTitle;
  CString m_strComposer;
  bool m_bPageImageSync;
  unsigned int m_nDrumPan;
  unsigned int m_nDrumVolume;
  CDrumSet m_OldDrumSet;
};
