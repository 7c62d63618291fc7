// The writer of one recognised page into a page score of its own: it adds
// the part, turns the page's systems and staves into bars and measures
// (one bar per recognised system, a measure per staff), derives the page's
// margins and staff distances, and gives the recognition stages cursors
// (contexts) over the recognised page through which they place barlines,
// bar symbols and spanning symbols.
//
// Units: page pixels at the page's resolution come in; the score holds
// layout units (1/9144 inch). Identifiers come from the document's
// generator, which every creator of a run shares: it advances atomically,
// so creators on several workers never hand out the same identifier.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "operations/CScoreIdGenerator.h"
#include "recognition/driver/CRecogPage.h"
#include "recognition/driver/PageRecords.h"
#include "score-base/page-templates/CPageInfo.h"
#include "score-model/elements/CScoreUnits.h"

class CBarlineChunk;
class CLongChunkData;
class CMeasure;
class CPart;
class CScore;
class CScoreOperator;
class CStaff;
class CSystem;
class CTimeSignatureChunk;
class CGuitarChordChunk;
class CGuitarChunkData;
class CGuchLibrary;
class CTextChunk;
class CJumpChunk;
class CArpeggioChunk;
class CNoteChunk;
class CRestChunk;
class CStemChunk;
class CBeamChunkData;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CVerticalEventChunk;
class ILyricDictionary;
class IRecognitionHost;
class IPropertiesOwner;
class IRecognisedArc;

// Top and bottom of a stave cut as if it had five lines.
int StaveCutTop5(const StaveVCut& cut, int d);
int StaveCutBottom5(const StaveVCut& cut, int d);

class CLocScoreCreator {
 public:
  // The eight context values: four system indices, then four stave indices.
  struct SContexts {
    int system[4];
    int stave[4];
  };

  CLocScoreCreator(CScore* pageScore, ILyricDictionary* dictionary);
  ~CLocScoreCreator();
  CLocScoreCreator(const CLocScoreCreator&) = delete;
  CLocScoreCreator& operator=(const CLocScoreCreator&) = delete;

  // Life cycle: part, page, page structure, end of page, end of part.
  void BeginPart();
  void BeginPage(const char* imagePath, int pageNumber, const CPageInfo& page, int dpi);
  void CreatePageStructure(const PageDescr* page);
  // Inserts the page structure's ossia stave records (non-zero ossia
  // marker, each before its host stave) as ossia staves above their hosts.
  void CreateOssias(const PageDescr* page);
  void EndPage();
  void EndPart();
  void FinishRecognition() {}
  IPropertiesOwner* GetDocProperties() const;

  // A text that may name a chord: a root letter, then at least one
  // character of a chord name.
  static bool CanBeGuitar(const CString& text);

  // Unit conversion, pixels of the current page to layout units.
  int PixelToQZDiuX(int x) const;
  CRect PixelRectToQZDiuRect(const CRect& r) const;
  CPoint PixelPointToQZDiuPoint(const CPoint& p) const;

  // Contexts (0 to 3; context 3 is the creator's own). 32767 steps to the
  // next system or stave, 0 to the first, -1 to the previous stave.
  int SetCurrentSystem(int ctx, int n);
  int SetCurrentStave(int ctx, int n);
  void CloseCurrentSystem(int ctx);
  void CloseCurrentStave(int ctx);
  void SetContextIndices(int from, int to);
  int SetStaveWithNumber(int ctx, int n);
  bool SetStaffForGuitar(int ctx, int y);
  bool SetStaffForLyric(int ctx, int y);
  int SetStaffForText(int ctx, int y);
  int SetClosestStaff(int ctx, int y);
  void SaveContexts();
  void RestoreContexts();

  int GetNumOfCurrentSystem(int ctx) const { return Valid(ctx) ? m_system[ctx] : -1; }
  int GetNumOfCurrentStave(int ctx) const { return Valid(ctx) ? m_stave[ctx] : -1; }
  int GetNumberOfSystemsOnPage() const;
  int GetNumberOfStavesInSystem(int ctx) const;
  CRecogSystem* GetCurrentSystem(int ctx) const;
  CRecogStaff* GetCurrentStaff(int ctx) const;
  int GetStaveNumberOnPage(int ctx) const;
  int GetStafflineDistance(int ctx) const;
  CStaff* GetStaffForCurrentPos(int ctx) const;
  CMeasure* GetFirstMeasureOfCurrentStaff(int ctx) const;
  bool IsMeasureFirstInSystem(const CSystem* bar) const;
  bool IsMeasureFirstInSystem(const CMeasure* m) const;
  bool IsMeasureLastInSystem(const CSystem* bar) const;
  bool IsMeasureLastInSystem(const CMeasure* m) const;
  // The bar of the context's line at x (layout units from the line's left
  // edge) and the offset inside it; null without a line.
  CSystem* FindSystemInCurrentSystem(int ctx, int x, int& offset) const;
  // The context stave's measure at a page x in layout units, and the offset
  // inside its bar; null when there is none.
  CMeasure* FindMeasureInCurrentStaff(int ctx, int x, int& offset) const;

  // The vertical events of the context's stave over its whole line, bar
  // after bar.
  std::list<CVerticalEventChunk*> GetVesFromCurrentStaff(int ctx) const;
  // The event opens (ends) its line: its measure is the line's first
  // (last) and no other event of the measure lies left (right) of it.
  bool IsVeAtBegin(const CVerticalEventChunk* ve) const;
  bool IsVeAtEnd(const CVerticalEventChunk* ve) const;

  // Symbols inside one measure of the context's stave. x and rectangles in
  // page pixels; pitches as 128 + steps above the bottom line.
  CStemChunk* InsertStemWithVEToCurrentStaff(int ctx, int x, QVF_DURATION duration, int dots, bool up,
                                             CBeamChunkData* beam);
  CNoteChunk* InsertNoteToCurrentStem(int ctx, int pitch, unsigned char accidental, int side, const CRect& rect);
  void SetupStemHeight(int ctx, CStemChunk* stem, bool up, const CRect& rect);
  CRestChunk* InsertRestWithVEToCurrentStaff(int ctx, int x, QVF_DURATION duration, int dots, const CRect& rect);
  CStemChunk* InsertGraceNote(int ctx, const CRect& rect, int pitch);
  CTabulatureStemChunk* InsertTabulatureStemWithVEToCurrentStaff(int ctx, const CRect& rect, QVF_DURATION duration,
                                                                 int dots);
  CTabulatureNoteChunk* InsertTabulatureNoteToTabulatureStem(CTabulatureStemChunk* stem, int string, int fret,
                                                             const CRect& rect);
  int InsertClefToCurrentStaff(int ctx, const CRect& rect, int clef);
  int InsertKeySignToCurrentStaff(int ctx, const CRect& rect, unsigned char accidental, int count);
  void InsertTempoSymbolToCurrentStaff(int ctx, const CRect& rect, int symbol);
  void InsertDynaSymbolCurrentStaff(int ctx, const CRect& rect, int kind);
  void InsertPedalToCurrentStaff(int ctx, const CRect& rect, int kind);
  CArpeggioChunk* InsertArpeggio(int ctx, CVerticalEventChunk* ve, const CRect& rect, CArpeggioChunk* above);
  void InsertMeasureRepeat(int ctx, const CRect& rect, bool onlyIfEmpty);
  CStemChunk* CurrentStem() const { return m_pCurrentStem; }

  // Bar-level symbols. x and rectangles in page pixels.
  CBarlineChunk* InsertBarlineToCurrentSystem(int ctx, int x, int minEndDistance);
  CTimeSignatureChunk* InsertTimeSignatureToCurrentSystem(int ctx, const CRect& rect, int numerator,
                                                          int denominator);
  void InsertEnding(int ctx, const CRect& rect, bool begins, bool ends, unsigned char number);
  void InsertMultiMeasureRest(int ctx, const CRect& rect, int count);
  CJumpChunk* InsertJumpSymbol(int ctx, const CRect& rect, int type);

  // Line spanners over the rectangle's horizontal extent.
  CLongChunkData* InsertAll8ToCurrentStaff(int ctx, const CRect& rect);
  CLongChunkData* InsertTrillToCurrentStaff(int ctx, const CRect& rect);
  // A chord symbol at the rectangle's centre, its foot at the rectangle's
  // bottom, with every field of the chord record and kind as its display
  // mode. A diagram (fromText false) without a root is named from the chord
  // library by its fingering, preferring the sharps or flats of the key in
  // force; a name read as text takes the library's diagram for that label,
  // or none when the library does not know it.
  CGuitarChordChunk* InsertGuitarToCurrentStaff(int ctx, const CRect& rect, const CGuitarChunkData& chord,
                                                bool fromText, int kind);
  // The chord library, loaded on first use: the user's library, else the
  // default one; empty when neither loads (no message from the worker).
  CGuchLibrary& GetGuchLibrary();
  // Replaces the library before its first use (tests).
  void UseGuchLibrary(std::unique_ptr<CGuchLibrary> library);
  // A text (UTF-8) at the rectangle's left, its top at the rectangle's top:
  // "%" read for "b", the words corrected with the dictionary when there is
  // one, the marks of unread characters turned into gaps. Nothing for a
  // text that ends up empty. The text takes the page score's recognition
  // style of its size (pixels, turned into points) and slant.
  CTextChunk* InsertTextToCurrentStaff(int ctx, const CRect& rect, const CString& text, int size, bool italic);
  CLongChunkData* InsertAccelerandoToCurrentStaff(int ctx, const CRect& rect, int subtype);
  CLongChunkData* InsertCrescendoToCurrentStaff(int ctx, const CRect& rect, int subtype);
  CLongChunkData* InsertHearpinToCurrentStaff(int ctx, const CRect& rect, bool flag);

  // A traced arc (ends in page pixels, its body and the rectangle its ends
  // and body span): a tie when one can be made, otherwise a slur when
  // slurAllowed. *kind receives the score editor's command of what was
  // inserted (16414 tie, 16436 slur). allArcs are the page's other arcs,
  // which may compete for the same notes. The insertion mode travels with
  // the call, so pages inserted at the same time never see each other's.
  bool InsertArcToCurrentStaff(int ctx, const IRecognisedArc& arc, const CRect& body, const CRect& outer,
                               bool slurAllowed, int* kind, const std::vector<const IRecognisedArc*>& allArcs);
  void InsertSlur(int ctx, const IRecognisedArc& arc, const CRect& body, const CRect& outer);
  bool TryToInsertTie(int ctx, const IRecognisedArc& arc, const CRect& outer,
                      const std::vector<const IRecognisedArc*>& allArcs);

  // Spanning symbols with their data on the staff.
  CLongChunkData* InsertTupletToCurrentStaff(int ctx, const CRect& rect, int number);
  CBeamChunkData* CreateBeamInCurrentStaff(int ctx, int leftY, int rightY);
  CLongChunkData* InsertLongPedalToCurrentStaff(int ctx, const CRect& rect, const std::list<int>& steps);

  CRecogPage* GetRecogPage() const { return m_pRecogPage.get(); }
  const std::vector<CSystem*>& LineStarts() const { return m_lineStarts; }
  const CPageInfo& PageTemplate() const { return m_pageInfo; }
  int State() const { return m_nState; }
  unsigned int NextId() { return m_pIdGen->GetNewID(); }

  CScore* m_pScore;               // the page score, first member; not owned
  CPart* m_pPart = nullptr;       // the part begun; owned by the score
  IRecognitionHost* m_pHost = nullptr;  // answers the hidden properties; may be null
  bool m_bNewPart = true;         // the page starts a new part when merged
  ILyricDictionary* m_pDictionary;

  // Summary counters: systems made, pages ended, and the largest and the
  // smallest number of staves in a system, each with how many systems had
  // it and the first page (1-based) where it occurred.
  int m_nSystems = 0;
  int m_nPages = 0;
  int m_nLargest = 0, m_nLargestCount = 0, m_nLargestPage = 0;
  int m_nSmallest = 2147483647, m_nSmallestCount = 0, m_nSmallestPage = 0;

 private:
  static bool Valid(int ctx) { return ctx >= 0 && ctx < 4; }
  int Hidden524() const;
  int CreateSystemOnPage(const PageDescr* page, int first);
  void SetMeasuresVisibilityInSystem(CSystem* bar, int n);
  void SetupStaffDistances();
  void InsertOssia(const StaveDescr& s, int number, int ctx);
  void CountStaves(int n);
  CMeasure* NewMeasure(CSystem* bar, CStaff* staff);
  // The n-th visible measure of the bar (null when none).
  static CMeasure* VisibleMeasure(const CSystem* bar, int n);
  CSystem* LineStart(int ctx) const;
  CSystem* NextLineStart(int ctx) const;
  int SystemLeft(int ctx) const;
  int PitchAt(int ctx, int y) const;
  CBarlineChunk* NearestBarline(int ctx, int x, bool pageX) const;
  CLongChunkData* InsertLineSpanner(int ctx, const CRect& rect, CLongChunkData* data, const char* code);

  // The measure at a page x in pixels, the offset inside its bar and the
  // logical position there (negative ones to 0 with clamp).
  CMeasure* MeasureAt(int ctx, int x, int& position, bool clamp) const;
  CVerticalEventChunk* NewEvent(CMeasure* m, int position);

  CStemChunk* m_pCurrentStem = nullptr;
  CScoreIdGenerator* m_pIdGen = nullptr;
  CScoreIdGenerator m_ownIdGen;  // used when the score has no document
  std::unique_ptr<CScoreOperator> m_pOperator;
  int m_nPageCounter = -1;
  CPageInfo m_pageInfo;
  int m_nResolution = 300;
  int m_nPageIndex = -1;
  std::vector<CSystem*> m_lineStarts;
  std::unique_ptr<CRecogPage> m_pRecogPage;
  int m_system[4] = {-1, -1, -1, -1};
  int m_stave[4] = {-1, -1, -1, -1};
  std::list<SContexts> m_saved;
  int m_nState = 0;
  // The part's first bar has not yet become a line.
  bool m_bInitialBarFree = false;
  std::unique_ptr<CGuchLibrary> m_pGuchLibrary;  // made on first use
};
