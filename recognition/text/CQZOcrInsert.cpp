// The recognised lines of a page written into its score (chord symbols,
// musical words, lyrics, plain text).
#include <algorithm>
#include <cctype>

#include "framework/foundation/CEncodingConversion.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogPage.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/text/COCRSpecialStrings.h"
#include "recognition/text/CQZOcr.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

CString ToUtf8(const CString& macRoman) {
  if (macRoman.IsEmpty()) return CString();
  return CEncodingConversion::Mac_ConvertEncoding(macRoman, plat::TextEncoding::MacRoman, plat::TextEncoding::UTF8);
}

bool Setting(CLocScoreCreator* creator, int id) {
  return creator != nullptr && creator->m_pHost != nullptr && creator->m_pHost->GetHiddenPropertyValue_bool(id);
}

// The chord symbols' display mode is a preference the user sets, not a
// hidden recognition setting.
bool Preference(CLocScoreCreator* creator, int id) {
  return creator != nullptr && creator->m_pHost != nullptr && creator->m_pHost->GetPropertyValue_bool(id);
}

constexpr int kNoLyrics = 534;
constexpr int kNoChords = 535;
constexpr int kLyricsUnderLastStaff = 516;
constexpr int kChordDisplayMode = 532;

// A staff that closes its system on the creator's recognised page.
bool IsLastOfSystem(CLocScoreCreator& creator, const CRecogStaff& staff) {
  CRecogPage* page = creator.GetRecogPage();
  if (page == nullptr) return false;
  for (const CRecogSystem& system : page->m_systems)
    for (size_t k = 0; k < system.m_staves.size(); ++k)
      if (system.m_staves[k].m_nNumber == staff.m_nNumber) {
        for (size_t j = k + 1; j < system.m_staves.size(); ++j)
          if (!system.m_staves[j].m_bOssia) return false;
        return true;
      }
  return false;
}

// A dynamic or pedal mark the page recognised lies at the word, the two
// rectangles covering each other by more than 59.9 % of their areas: the
// word is that mark read as letters.
bool IsRecognisedMark(const CRect& word, CLocPage* page) {
  CRect mark = word, common;
  if (page == nullptr || !page->IsDynamic(mark) || !common.IntersectRect(&word, &mark)) return false;
  const long shared = long(common.Width()) * common.Height();
  const long wordArea = long(word.Width()) * word.Height(), markArea = long(mark.Width()) * mark.Height();
  return wordArea > 0 && markArea > 0 && shared * 1000 / wordArea > 599 && shared * 1000 / markArea > 599;
}

}  // namespace

bool CQZOcr::IsValidTextLine(const CString& text) {
  int n = 0;
  for (int i = 0; i < text.GetLength(); ++i) n += IsAsciiLetterOrDigit(text[i]);
  return n >= 2;
}

bool CQZOcr::HasLetters(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (IsAsciiLetter(text[i])) return true;
  return false;
}

bool CQZOcr::HasLetters(const CLineResults& line) {
  return std::any_of(line.words.begin(), line.words.end(), [](const COCRInfo& w) { return HasLetters(w.Recognized); });
}

bool CQZOcr::HasLettersOrDigitsOnly(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (IsAsciiLetterOrDigit(text[i])) return true;
  return false;
}

bool CQZOcr::IsChordDiagramLabel(COCRInfo& word, CLocPage* page) {
  if (page == nullptr) return false;
  // A label above a chord diagram names the diagram's chord; a word at the
  // diagram is part of it (and takes the diagram's rectangle).
  if (page->UpdateGuitarText(word.Rect, word.Recognized, m_pCreator->GetGuchLibrary()) != 0) return true;
  return page->IsGuitar(word.Rect);
}

void CQZOcr::InsertToQVF(CLocPage* page) {
  if (m_pCreator == nullptr) return;
  for (CLineResults& line : m_engine->LineResults()) InsertTextLine(line, page);
}

void CQZOcr::InsertTextLine(CLineResults& line, CLocPage* page) {
  if (line.words.empty()) return;
  const int number = line.words.front().Line;
  const bool italic = line.IsItalic();
  const int size = 2 * m_engine->CheckCharHeight(number);
  const int y = m_engine->GetYPos(number);
  if (!Setting(m_pCreator, kNoChords)) InsertGuitarLine(line, y, page);
  if (InsertSpecialStringsLine(line, y, page)) return;
  if (!Setting(m_pCreator, kNoLyrics) && InsertLyricLine(line, y, size, page)) return;
  InsertTextPhrases(line, y, size, italic, page);
}

void CQZOcr::InsertTextLine_varnok(CLineResults& line, CLocPage&) {
  if (m_pCreator == nullptr) return;
  const CRect all = line.getLineRect();
  m_pCreator->SetStaffForText(0, all.top);
  for (const COCRInfo& w : line.words)
    m_pCreator->InsertTextToCurrentStaff(0, w.Rect, ToUtf8(w.Recognized), 2 * all.Height(), false);
}

void CQZOcr::InsertGuitarLine(CLineResults& line, int y, CLocPage* page) {
  if (!m_pCreator->SetStaffForGuitar(0, y)) return;
  int chords = 0;
  for (const COCRInfo& w : line.words) {
    CGuitarChunkData chord;
    chords += COCRSpecialStrings::ConvertToGuitar(w.Recognized, chord);
  }
  // A chord line: more than half of its words are chords.
  if (chords <= static_cast<int>(line.words.size()) / 2) return;
  const int mode = Preference(m_pCreator, kChordDisplayMode) ? 3 : 0;
  for (COCRInfo& w : line.words) {
    if (IsChordDiagramLabel(w, page)) continue;
    CGuitarChunkData chord;
    if (!COCRSpecialStrings::ConvertToGuitar(w.Recognized, chord)) continue;
    m_pCreator->InsertGuitarToCurrentStaff(0, w.Rect, chord, true, mode);
    w.bInserted = true;
  }
}

bool CQZOcr::InsertSpecialStringsLine(CLineResults& line, int y, CLocPage* page) {
  m_pCreator->SetStaffForText(0, y);
  const int total = static_cast<int>(line.words.size());
  int used = 0;
  for (int n = 5; n >= 1; --n) {
    for (auto w = line.words.begin(); w != line.words.end(); ++w) {
      if (w->bInserted || !HasLettersOrDigitsOnly(w->Recognized)) continue;
      CString phrase;
      CRect rect = w->Rect;
      int collected = 0;
      auto end = w;
      for (; end != line.words.end() && collected < n && !end->bInserted; ++end, ++collected) {
        if (collected > 0) phrase += ' ';
        phrase += end->Recognized;
        rect.UnionRect(&rect, &end->Rect);
      }
      if (collected != n || !TryToInsertSpecialString(phrase, rect, page)) continue;
      for (auto k = w; k != end; ++k) k->bInserted = true;
      used += n;
    }
  }
  return used == total;
}

bool CQZOcr::TryToInsertSpecialString(const CString& text, const CRect& rect, CLocPage* page) {
  uint32_t kind = 0, extra = 0;
  int value = 0;
  CString name;
  if (!COCRSpecialStrings::FindString(text, &kind, &value, name, &extra)) return false;
  const int middle = (rect.top + rect.bottom) / 2;
  if (kind == COCRSpecialStrings::kAccelerando) {
    if (CLongChunkData* data = m_pCreator->InsertAccelerandoToCurrentStaff(0, rect, value))
      if (!name.IsEmpty()) data->SetUncommonNameDirect(name);
  } else if (kind == COCRSpecialStrings::kOctave) {
    // An octave line the page found there already stands for the words.
    if (page != nullptr && page->IsAll8(rect)) return true;
    m_pCreator->SaveContexts();
    m_pCreator->SetClosestStaff(0, middle);
    CLongChunkData* data = m_pCreator->InsertAll8ToCurrentStaff(0, rect);
    if (auto* octave = dynamic_cast<CAll8ChunkData*>(data); octave != nullptr && value != 0) octave->SetSubType(value);
    m_pCreator->RestoreContexts();
  } else if (kind == COCRSpecialStrings::kCrescendo) {
    m_pCreator->SaveContexts();
    m_pCreator->SetClosestStaff(0, middle);
    if (CLongChunkData* data = m_pCreator->InsertCrescendoToCurrentStaff(0, rect, value))
      if (!name.IsEmpty()) data->SetUncommonNameDirect(name);
    m_pCreator->RestoreContexts();
  } else if (kind == COCRSpecialStrings::kDynamic) {
    // So does a dynamic or pedal mark recognised as a symbol; an fp too,
    // whose two letters the text reader may read as words of their own
    // (the page's dynamic-mark question leaves fp out).
    CRect mark = rect, fp = rect;
    if (page != nullptr && (page->IsDynamic(mark) || page->m_dynFP.IsDynamicSymbol(fp))) return true;
    m_pCreator->SaveContexts();
    m_pCreator->SetClosestStaff(0, middle);
    m_pCreator->InsertDynaSymbolCurrentStaff(0, rect, value);
    m_pCreator->RestoreContexts();
  } else if (kind == COCRSpecialStrings::kRepeat) {
    m_pCreator->InsertJumpSymbol(0, rect, value);
  } else if (kind == COCRSpecialStrings::kTempo) {
    m_pCreator->InsertTempoSymbolToCurrentStaff(0, rect, value);
  } else if (kind == COCRSpecialStrings::kTrill) {
    if (page == nullptr || !page->m_mgrTrill.IsCollision(rect)) m_pCreator->InsertTrillToCurrentStaff(0, rect);
  }
  return true;
}

CVerticalEventChunk* CQZOcr::FindVeForLyric(const std::list<CVerticalEventChunk*>& events,
                                            std::list<CVerticalEventChunk*>::const_iterator& position,
                                            const CRect& anchor) {
  if (events.empty() || position == events.end()) return nullptr;
  const int cx = (anchor.left + anchor.right) / 2;
  int previousDistance = 0;
  for (auto it = position; it != events.end(); ++it) {
    const int left = (*it)->GetRecogPosLeft();
    const int right = (*it)->GetRecogPosRight();
    if (cx >= left && cx <= right) {
      position = it;
      return *it;
    }
    if (cx < left) {
      if (it == position || left - cx <= previousDistance) {
        position = it;
      } else {
        position = std::prev(it);
      }
      return *position;
    }
    previousDistance = cx - left;
  }
  position = std::prev(events.end());
  return *position;
}

bool CQZOcr::InsertLyricLine(CLineResults& line, int y, int, CLocPage* page) {
  if (!m_pCreator->SetStaffForLyric(0, y)) return false;
  CRecogStaff* staff = m_pCreator->GetCurrentStaff(0);
  if (staff == nullptr) return false;
  if (!Setting(m_pCreator, kLyricsUnderLastStaff) && IsLastOfSystem(*m_pCreator, *staff)) return false;
  const int d = staff->m_rect.bottom - staff->m_rect.top;
  const int n = staff->m_nLyricLines;
  if (n == 0 && y - staff->m_rect.bottom > 3 * d) return false;
  if (n > 0 && (y - staff->m_nLastLyricY > 2 * d || n > 7)) return false;
  if (!HasLetters(line)) return true;

  std::vector<COCRInfo*> words;
  for (COCRInfo& w : line.words) {
    if (w.bInserted) continue;
    // A short word over a recognised dynamic or pedal mark is that mark.
    CRect mark = w.Rect;
    if (page != nullptr && page->IsDynamic(mark, w.Recognized)) continue;
    words.push_back(&w);
  }

  const int verse = n;
  staff->m_nLyricLines = n + 1;
  staff->m_nLastLyricY = y;
  const std::list<CVerticalEventChunk*> events = m_pCreator->GetVesFromCurrentStaff(0);
  auto position = events.begin();
  CVerticalEventChunk* previous = nullptr;
  CVerticalEventChunk* first = nullptr;
  for (size_t i = 0; i < words.size(); ++i) {
    const COCRInfo& w = *words[i];
    char joiner = ' ';
    if (i + 1 < words.size() && (words[i + 1]->Recognized == "-" || words[i + 1]->Recognized == "_")) {
      joiner = words[i + 1]->Recognized[0];
      ++i;
    }
    CString macText = w.Recognized;
    macText.Replace('%', 'b');
    macText.Remove('~');
    CString text = ToUtf8(macText);
    CRect anchor = w.Rect;
    const int length = macText.GetLength();
    // A syllable anchors by its letters: an inner joiner or gap ends them,
    // and so does the extender line read with the word ("green_"), which
    // runs on over the notes the syllable is held across: counted in, it
    // moved the anchor's centre onto the held note. Where the engine saw
    // where the letters end, the anchor ends there: a long line is wider
    // than any share of the letters.
    for (int k = 1; k <= length - 2 || (k == length - 1 && macText[k] == '_'); ++k) {
      const char c = macText[k];
      if (c == '-' || c == '_' || c == ' ') {
        const bool extender = k == length - 1 && w.LettersRight > anchor.left && w.LettersRight < anchor.right;
        anchor.right = extender ? w.LettersRight : anchor.left + anchor.Width() * k / length;
        break;
      }
    }
    CVerticalEventChunk* event = FindVeForLyric(events, position, anchor);
    if (first == nullptr) first = event;
    if (event == nullptr || text.IsEmpty()) continue;
    CVerticalEventChunk* extended = nullptr;
    if (text[text.GetLength() - 1] == '_') {
      text = text.Left(text.GetLength() - 1);
      extended = event->GetNextVE(false, false);
      if (extended != nullptr) extended->SetLyricLineDirect(CLyricSyllabe("_", ' ', verse), verse);
      joiner = '_';
    }
    if (event == previous) {
      const CLyricSyllabe before = event->GetLyric(verse);
      text = before.GetText() + CString(before.GetSeparator()) + text;
    }
    event->SetLyricLineDirect(CLyricSyllabe(text, joiner, verse), verse);
    previous = extended != nullptr ? extended : event;
  }
  // The staff's first lyric line sets where its line's lyrics stand: the
  // lyric base of the line's first measure (which the layout reads for the
  // whole line) becomes the staff position of the line's y.
  if (first != nullptr && staff->m_nLyricLines == 1 && first->GetMeasure() != nullptr) {
    CMeasure* measure = first->GetMeasure();
    CMeasure* start = measure;
    while (start != nullptr && !m_pCreator->IsMeasureFirstInSystem(start)) start = start->GetPrevMeasure();
    if (start == nullptr) start = measure;
    start->SetFavouriteMeasureParamDirect(MEASURE_VERTICAL_OFFSET, staff->GetPitchExForY(y) | PITCHEX_OWN_STAFF);
  }
  return true;
}

void CQZOcr::InsertTextPhrases(CLineResults& line, int y, int size, bool italic, CLocPage* page) {
  int tallest = 0;
  for (const COCRInfo& w : line.words) tallest = std::max(tallest, w.Rect.Height());
  const int gap = 2 * tallest;
  m_pCreator->SetStaffForText(0, y);
  CString phrase;
  CRect rect(0, 0, 0, 0);
  auto flush = [&](bool last) {
    phrase.TrimLeft();
    phrase.TrimRight();
    const bool insert = last ? HasLetters(phrase) && IsValidTextLine(phrase)
                             : HasLetters(phrase) && phrase.GetLength() > 1;
    if (!TryToInsertSpecialString(phrase, rect, page) && insert)
      m_pCreator->InsertTextToCurrentStaff(0, rect, ToUtf8(phrase), size, italic);
    phrase.Empty();
    rect = CRect(0, 0, 0, 0);
  };
  for (COCRInfo& w : line.words) {
    if (w.bInserted) continue;
    if (page != nullptr && page->m_mgrFingering.IsOverlapping(w.Rect)) continue;
    if (!Setting(m_pCreator, kNoChords) && IsChordDiagramLabel(w, page)) continue;
    // The ink of a recognised dynamic or pedal mark is in the score as that
    // mark already, whatever letters the text reader made of it.
    if (IsRecognisedMark(w.Rect, page)) continue;
    if (!phrase.IsEmpty() && w.Rect.left > rect.right + gap) flush(false);
    CString text = w.Recognized;
    text.Remove('~');
    phrase += text + " ";
    if (rect.IsRectEmpty()) rect = w.Rect;
    else rect.UnionRect(&rect, &w.Rect);
  }
  if (!phrase.IsEmpty()) flush(true);
}
