// CPart: one independent score inside a document (type code 'part'): its own
// grid of bars by staves (CSystemManager), its page templates, its laid-out
// pages, its header texts and the scanned page images it was recognised
// from. The score holds its parts in order.
//
// The 'part' record: the name (UTF-8 string), show title and show composer
// (u8 each), the title and composer positions (u32 each, from version 523),
// the page templates, the staff identifiers and the bar identifiers (u16
// count, u32 each), then the page images. The grid's records follow: the
// staves, then the bars with their measures and barlines.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/structure/CAssociatedImage.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/PagesStorageType.h"

class CDC;
class CBarlineChunk;
class CMidiPart;
class CMidiSyncObject;
class CChunk;
class CMeasure;
class CScoreDC;
class IScoreContext;
class CLongChunkData;
class CBitmap;
class ILyricDictionary;
class CPlaybackOrder;
class CSystem;
class CProgressInterface;
class CQVFSaver;
class CScore;
class CScoreIdGenerator;
class CScoreOperator;
class CSystemManager;
class IPropertiesOwner;

// The header values of a part.
typedef int part_param;
const part_param PART_SHOW_TITLE = 0;
const part_param PART_SHOW_COMPOSER = 1;
const part_param PART_TITLE_POSITION = 2;
const part_param PART_COMPOSER_POSITION = 3;

class CPart : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("part");

  explicit CPart(unsigned int id);
  // Deletes the pages storage and the grid.
  ~CPart() override;
  CPart(const CPart&) = delete;
  CPart& operator=(const CPart&) = delete;

  // Owner := score and the smallest grid (one staff, one bar), new
  // identifiers from the score's generator.
  void CreatePart(CScore* score);
  void CreatePart(CScore* score, unsigned int staffId, unsigned int barId, unsigned int measureId,
                  unsigned int openingBarlineId, unsigned int closingBarlineId);
  // Owner := score and a grid with no staff and no bar.
  void CreatePartEmpty(CScore* score);
  // Binding after loading: owner := score and, when the part has no grid
  // yet, an empty grid with one staff slot per identifier of list 0 and one
  // bar slot per identifier of list 1.
  void AssignScoreCreateManager(CScore* score);
  // The same over the given generator, leaving the owner null (copies).
  void AssignScoreCreateManager(CScoreIdGenerator& generator);

  // A copy of the part made through the native stream, its objects numbered
  // 1, 2, 3 ... from the target document's generator, not yet added to a
  // score (its owner is null). Null when the copy cannot be made.
  CPart* Clone(CScore* target);

  CScore* GetScore() const { return m_pScore; }
  void SetScore(CScore* score) { m_pScore = score; }
  CSystemManager* GetSystemManager() const { return m_pSystemManager; }
  // The MIDI twin as the MIDI model's part class (null when absent or of
  // another class); the setter links both ways.
  template <class TMidiPart = CMidiPart>
  TMidiPart* GetCorrespondingMidiPart() const {
    return dynamic_cast<TMidiPart*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiPart(CMidiSyncObject* part) { SetCorrespondingMidiObject(part); }
  // The grid's bar, staff or barline with that identifier; null when none.
  CSystem* FindSystemByID(unsigned int id) const;
  CStaff* FindStaffByID(unsigned int id) const;
  // The spanner data object with that identifier on any staff of the part
  // (the staves in order); null when none.
  CLongChunkData* FindLongChunkByID(unsigned int id) const;
  CBarlineChunk* FindBarlineByID(unsigned int id) const;
  int GetPartIndex() const { return m_nPartIndex; }
  void SetPartIndex(int index) { m_nPartIndex = index; }
  const CString& GetName() const { return m_strName; }
  void SetNameDirect(const CString& name) { m_strName = name; }
  int GetParam(part_param p) const;
  void SetParamDirect(part_param p, int value);
  const CPageInfoManager& GetPageTemplates() const { return m_PageTemplates; }
  void SetPageTemplatesDirect(const CPageInfoManager& templates) { m_PageTemplates = templates; }
  IPropertiesOwner* GetDocProperties() const;

  // Laid-out pages, rebuilt by every RearrangePages; a page pointer is
  // valid only until the next one.
  int GetNumberOfPages() const { return static_cast<int>(m_pPages->size()); }
  // The laid-out pages (the page arranger fills them).
  PagesStorageType& GetPages() { return *m_pPages; }
  ILaidOutPage* GetPage(int i) const;
  ILaidOutPage* GetFirstPage() const { return GetPage(0); }
  ILaidOutPage* GetLastPage() const { return GetPage(GetNumberOfPages() - 1); }
  bool IsFirst(const ILaidOutPage* page) const { return page != nullptr && page == GetFirstPage(); }
  int GetNumOfPage(const ILaidOutPage* page) const;
  ILaidOutPage* GetPrevPage(const ILaidOutPage* page) const;
  ILaidOutPage* GetNextPage(const ILaidOutPage* page) const;
  void AddPagesToRef(std::vector<ILaidOutPage*>& pages) const;
  // Breaks the grid's bars into lines and pages anew from the page
  // templates (CSystemManager::ArrangeToPages); longView puts every bar on
  // one line.
  void RearrangePages(bool longView);
  // Has the score lay this part out again (CScore::RearrangePages(this)).
  void RearrangePages();
  // The same after an edit that changed only the bar `edited`: the
  // breaking starts again near it and keeps the pages it does not reach
  // (CSystemManager::ArrangeToPagesAfterEdit).
  void RearrangePagesAfterEdit(bool longView, const CSystem* edited);
  // Fills the order with the part's bars in playing order, repeats, voltas
  // and jumps unrolled.
  void SetupPlaybackOrder(CPlaybackOrder& order);
  // The laid-out line that holds the bar; null when no page shows it.
  ILaidOutLine* FindSystem(const CSystem* bar) const;
  // The laid-out line that holds the bar with that number (that index in
  // the grid); null when no page shows it.
  ILaidOutLine* FindQVFSystemForMeasureNum(int number) const;
  ILaidOutLine* FindQVFSystemForMeasureIdx(int index) const;
  // The owner's context stamp + 1 (0 becomes 1).
  void InvalidateContexts();

  // Drawing and layout over the laid-out pages (CPartDrawing.cpp).
  // Every page's geometry pass.
  void CalculateSelf(CScoreDC* dc);
  // Draws the first page.
  void Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip);
  // Draws every page whose shadowed rectangle meets the update rectangle
  // (every page without one).
  void DrawPages(CScoreDC* dc, IScoreContext* ctx, CRect* clip);
  // The scanned image of every such page in place of its notation, from the
  // cache of zoomed images (an empty slot is filled first).
  void DrawImagePages(CScoreDC* dc, CRect* clip, std::vector<CBitmap*>& cache);
  void CreateAllChunkRectangles();
  // The grid's RecalculateTextSizes.
  void RecalculateTextsSizes(CDC* dc);
  void RemoveAllRectsForChunk(CChunk* chunk);
  void StorePositionsFromFirst(CScoreOperator* op);
  void StorePositionsFromNext(CScoreOperator* op);

  // Page images.
  bool GetImageData(int page, CString& path, int& imagePage) const;
  // Stores image page imagePage - 1 of the file at path for laid-out page
  // and loads it (a moved file is searched in folder, when given); an empty
  // path clears the page's image.
  void AssociateImage(int page, const char* path, int imagePage, const CString& folder = CString());
  bool HasAssociatedImages() const { return !m_Images.IsEmpty(); }
  const CAssociatedImage& GetImages() const { return m_Images; }
  CAssociatedImage& GetImages() { return m_Images; }
  // True when every associated image loaded.
  bool ValidateImages() const { return m_Images.ValidateImages(); }
  // The display cache of the page images: one empty entry per image slot.
  void CreateEmptyZoomedImages(std::vector<CBitmap*>& cache) const { m_Images.CreateEmptyZoomed(cache); }
  // The image entries, then one empty entry for every laid-out page beyond
  // the image slots.
  void EnumerateImageFiles(CImgList* list) const;

  // Copy marks pass down to the grid.
  void ToCopy(bool toCopy) override;
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  // A staff takes the slot of its identifier's position in list 0, a bar
  // that of list 1; other objects are ignored.
  void ConnectSelfTo(CScoreObject* object) override;
  // The grid links its measures to its staves and numbers its bars.
  void OnFinishLoading() override;
  // The grid's content, then the part itself.
  void AddToList(CScoreObjectList& list) override;
  // The same in the grid's steps (CSystemManager::AddToList), the part
  // itself in a step of its own at the end.
  void AddToList(CScoreObjectList& list, const std::function<void(CScoreObjectList&)>& step);
  // The part record, then the grid's records.
  void Save(CQVFSaver& saver, bool copyOnly);
  // Forgets the grid's content without destroying it and destroys the grid
  // (disposal of a failed load, where every object is destroyed by itself).
  void ReleaseForDisposal();

  // Editing through the score operator. Where a member says so, an operator
  // without undo history makes the change at once.
  // The direct insertion of an empty staff into the grid (a position
  // outside the grid appends).
  CStaff* InsertStaffAtPos(int pos, unsigned int id, STAFF_TYPE type);
  // A header value; directly without undo history.
  void SetParam(CScoreOperator* op, part_param p, int value);
  // The name, as an atom inside the caller's open operation.
  void SetName(CScoreOperator* op, const CString& name);
  // The page templates; directly without undo history. With a progress
  // interface the work counts three steps. Keeping the present line breaks
  // (reformat) needs the layout's reformatting, which the part does not
  // have yet: the templates are set alone.
  void SetPageTemplates(CScoreOperator* op, const CPageInfoManager& templates, bool reformat,
                        CProgressInterface* progress);
  // Fills a freshly inserted part (one staff, one bar) from the new-score
  // settings: the two header flags and the name; lines x bars-per-line bars
  // (indent 6705 on the first, staff names at -4572, the system distance
  // from the two distances); the staves with their measures, bracketing and
  // instrument templates; common time in the first bar; the staves'
  // distances, clefs and key signatures (CreateStavesFromTemplate); the page
  // templates and bars per line; the piano's pan for a two-staff piano.
  bool CreatePartFromTemplate(CScore* score, CScoreOperator* op, CPageInfo page, CScoreSetup setup,
                              CSystemSetup systemSetup, CPageInfoManager pageTemplates);
  // Each staff's measure distances and line distance from the settings;
  // with clefs set, a clef in its first measure (for the custom type the
  // second staff's clef on every staff) and, except for the custom type, a
  // key signature.
  bool CreateStavesFromTemplate(CScore* score, CScoreSetup setup, CScoreOperator* op);
  // Every bar scaled (CSystem::Scale), then the page templates.
  void Scale(CScoreOperator* op, int percent);
  // Left indent := indent on the first bar and 0 on the others; right
  // indent := 0 on every bar.
  void SetupIdents(CScoreOperator* op, int indent);
  // The system distance of every bar := distance, and every measure's top
  // and bottom distances := a and b (its line distance stays).
  void SetupSpacing(CScoreOperator* op, int distance, int a, int b);
  // Every measure's line distance := d (its top and bottom distances stay).
  void SetupLineDistances(CScoreOperator* op, int d);
  // Reduces the part to one empty bar on one staff, records (with an undo
  // history) its templates, name and title flags as they must come back,
  // takes the part out of the score and finishes the operation the caller
  // began. Undoing re-creates the part under the same identifiers. The part
  // is destroyed: the caller must not use it afterwards.
  void Delete(CScoreOperator* op);
  // One action adding a staff of type at position, with a measure in every
  // bar modelled on the reference staff's (none: default), all of them
  // hidden, the new staff joined to the bracketing groups on the
  // reference's side; answers the staff.
  CStaff* CreateNewStaff(CScoreOperator* op, int position, STAFF_TYPE type, CStaff* reference);
  // Every bar spaced again.
  void Repunctuate(CScoreOperator* op);
  // Appends lineCount lines of barsPerLine bars (at least 1) at the end:
  // each line's first bar takes the last bar's properties and is widened to
  // a whole line and laid out; its laid-out width, divided by the bar count,
  // is the width of it and of the line's further bars.
  void AddEmptyPages(CScoreOperator* op, int lineCount, int barsPerLine);
  // The laid-out lines from bar first to bar last (clamped to the part) get
  // n bars each (at least 1), of equal widths filling the line's bar area.
  void SetNumMeasuresPerSystem(CScoreOperator* op, int first, int last, int n);
  // Forwarded to the grid.
  void UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op);
  void UnifyTimeSignatures_BasedOnFirstSystem(CScoreOperator* op);
  void UnifySpaces_BasedOnSystem(CScoreOperator* op, CSystem* model);
  void SetupRecogPosInMeasures(int n);
  void RecalculateObjects();
  int GetMaximalWidth() const;
  void ClearSelection();
  // Completes the ends of every bracketing group and writes the changed
  // staves back as one action (CBracketingInfo).
  void CorrectBracketing(CScoreOperator* op);
  // The grid's selection commands; each then clears the selection.
  void DeleteSelected(CScoreOperator* op);
  void BeamNotes(CScoreOperator* op);
  void SplitVoices(CScoreOperator* op);
  void VerticalAlignment(CScoreOperator* op);
  void SwapStems(CScoreOperator* op);
  void HalfBeamDirection(CScoreOperator* op);
  void DefaultVoices(CScoreOperator* op);
  // The grid's; the selection is cleared only when a stem flipped, and the
  // answer is whether one did.
  bool FlipStems(CScoreOperator* op);
  void RemoveAllButOne(CScoreOperator* op);
  bool HasSelected() const { return true; }
  // The part-wide commands, forwarded to the grid (see CSystemManager).
  void UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op);
  void UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly);
  void RemoveDuplicateSignatures(CScoreOperator* op, CProgressInterface* progress);
  void RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress);
  void UnhighlightAll();
  bool NormalizeVelocity(CScoreOperator* op, double fraction);
  bool ClearVelocity(CScoreOperator* op);
  bool ClearTempo(CScoreOperator* op);
  bool NormalizeTempo(CScoreOperator* op, double fraction);
  void ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllSlurs(CScoreOperator* op, int value, bool flag);
  void ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllTrillsProp(CScoreOperator* op, int value);
  void ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind);
  void ChangeAllTempos(CScoreOperator* op, int value, int kind);
  void ConvertMultiRestsToMeasures(CScoreOperator* op);
  void FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures);
  void FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int first, int last, int staff);
  void FindAllMeasures(std::list<CMeasure*>& measures, int first, int last, int staff);
  void GetVoiceUsage(unsigned short* bits) const;

  // Recognition (CPartRecognition.cpp).
  // Takes over the content of the next recognised page's part: its
  // measures' recognition rectangles are moved past this part's page
  // images, its page images and page templates are appended, and its bars
  // are appended to this grid (merge pairs the staves from the bottom).
  void AddDataFromPart(CPart* other, bool merge);
  // The part's post-recognition pass, unrecorded: the grid's pass; the
  // instrument templates by the number n of normal staves from the
  // application's settings (1872 for n = 1, 1873-1874, 1875-1877,
  // 1878-1881), a piano set-up for 2 to 4 staves, and for any other n the
  // staves named "Staff n" after strings 63524 and 63525; neighbouring
  // ossias joined; every tablature staff without a name and with template
  // 9 (six lines) or 13.
  void PostRecogRecalculation(ILyricDictionary* dictionary, CProgressInterface* progress);
  // A part of exactly two normal staves where a staff of template 0 lies
  // above one of template 1 becomes a grand staff.
  void PostRecognitionSetupPianoParts(CScoreOperator& op);

 private:
  CScore* m_pScore;
  CSystemManager* m_pSystemManager;  // owned
  PagesStorageType* m_pPages;        // owned
  int m_nPartIndex;
  CString m_strName;
  bool m_bShowTitle;
  bool m_bShowComposer;
  // Set by Load: no identifier stands twice in the staff list, or in the
  // system list. A connecting staff or system then takes the slot it is
  // offered from, without a search of the list.
  bool m_bDistinctLoadIDs[2] = {false, false};
  int m_nTitlePosition;
  int m_nComposerPosition;
  CPageInfoManager m_PageTemplates;
  CAssociatedImage m_Images;
};
