#include "services/DocumentProperties.h"

#include "services/CPropertyItem.h"
#include "services/IPropertiesOwner.h"

namespace {

// The common items start from the application's profile on either owner; a
// document's own items start from their defaults.
const bool kDocumentFromProfile = true;
const bool kDocumentFromDefault = false;

// Text sizes in percent: a file brings in at most ten times the normal size
// (and at least one percent), so that the fonts made from them keep their
// heights inside an int.
void Percent(CPropertyItem* item) {
  if (auto* number = dynamic_cast<CPropertyItem_int*>(item)) number->SetRange(1, 1000);
}

// The number of the first bar: bar numbers add a part's bars (at most
// 100,000) to it, which stays inside an int with it held here.
void FirstBarNumber(CPropertyItem* item) {
  if (auto* number = dynamic_cast<CPropertyItem_int*>(item)) number->SetRange(-100000, 100000);
}

}  // namespace

void CommonProperties(IPropertiesOwner* o) {
  // Staff names, barlines and bar numbers, lyrics, stems, errors.
  o->CreatePage(53002);
  o->CreateGroup(53003, CRect(0, 0, 500, 50));
  o->CreateItem_int(8240, kDocumentFromProfile, 5);     // staff names
  o->CreateGroup(53010, CRect(0, 55, 250, 155));
  o->CreateItem_bool(8241, kDocumentFromProfile, true);
  FirstBarNumber(o->CreateItem_int(8242, kDocumentFromProfile, 1));  // number of the first bar
  o->CreateItem_int(8243, kDocumentFromProfile, 2);     // measure numbers, 0 none
  o->CreateGroup(53022, CRect(255, 55, 500, 105));
  o->CreateItem_int(8254, kDocumentFromProfile, 0);     // size of clef changes
  o->CreateGroup(54033, CRect(0, 160, 250, 210));
  o->CreateItem_int(8247, kDocumentFromProfile, 0);     // lyrics: 0 shown, 1 hidden
  o->CreateGroup(54037, CRect(255, 160, 500, 210));
  o->CreateItem_int(8248, kDocumentFromProfile, 0);     // stems
  o->CreateGroup(54053, CRect(0, 270, 500, 365));
  o->CreateItem_bool(8251, kDocumentFromProfile, true);
  o->CreateItem_bool(8252, kDocumentFromProfile, true);  // errors marked in measures
  o->CreateItem_bool(8253, kDocumentFromProfile, true);  // automatic tuplets

  // Tuplets and voices.
  o->CreatePage(53001);
  o->CreateGroup(54001, CRect(0, 0, 250, 80));
  o->CreateItem_int(8208, kDocumentFromProfile, 0);     // tuplet style
  o->CreateItem_bool(8209, kDocumentFromProfile, false);
  o->CreateGroup(54070, CRect(0, 90, 250, 160));
  o->CreateItem_string(8213, kDocumentFromProfile, "Times New Roman", false);  // tuplet-number face
  Percent(o->CreateItem_int(8214, kDocumentFromProfile, 100));  // its size in percent
  o->CreateGroup(54003, CRect(260, 0, 500, 50));
  o->CreateItem_bool(8225, kDocumentFromProfile, true);  // voices may overlap
  o->CreateGroup(54002, CRect(260, 60, 500, 110));
  o->CreateItem_int(8224, kDocumentFromProfile, 0);

  // Page numbers.
  o->CreatePage(54019);
  o->CreateGroup(54019, CRect(0, 0, 350, 140));
  o->CreateItem_int(8244, kDocumentFromProfile, 2);     // which pages: 0 all, 1 all but the first, 2 none
  o->CreateItem_int(8245, kDocumentFromProfile, 2);     // where across the page
  o->CreateItem_int(8246, kDocumentFromProfile, 1);     // 0 top margin, 1 bottom margin
  o->CreateItem_int(8300, kDocumentFromProfile, 1);     // number of the first page
}

void BuildDocumentProperties(IPropertiesOwner* o) {
  o->InitializeProperties(false);
  CString caption;
  caption.LoadString(54016);
  o->SetPropertiesDialogCaption(caption);

  // Text fonts: face, bold, italic, underline, size in percent per row.
  struct FontRow {
    UINT firstId;  // the face; bold, italic, underline and size follow
    const char* face;
    bool bold;
    bool italic;
  };
  static const FontRow kRows[] = {
      {8256, "Times New Roman", true, true},  {8262, "Times New Roman", true, true},
      {8268, "Times New Roman", true, true},  {8274, "Times New Roman", true, true},
      {8280, "Times New Roman", true, true},  {8286, "Times New Roman", false, true},
      {8293, "Arial", false, false},
  };
  o->CreatePage(54005);
  o->CreateGroup(54005, CRect(0, 0, 500, 260));
  for (const FontRow& row : kRows) {
    o->CreateItem_string(row.firstId, kDocumentFromDefault, row.face, false);
    o->CreateItem_bool(row.firstId + 1, kDocumentFromDefault, row.bold);
    o->CreateItem_bool(row.firstId + 2, kDocumentFromDefault, row.italic);
    o->CreateItem_bool(row.firstId + 3, kDocumentFromDefault, false);
    Percent(o->CreateItem_int(row.firstId + 4, kDocumentFromDefault, 100));
  }
  o->CreateItem_command(8292, 33212);  // the text styles dialog

  // Chord symbols.
  o->CreatePage(53000);
  o->CreateGroup(53027, CRect(0, 0, 500, 100));
  o->CreateItem_int(8194, kDocumentFromDefault, 0);       // 0 name and diagram, 2 name, 3 nothing
  o->CreateItem_bool(8196, kDocumentFromDefault, true);   // chord naming
  Percent(o->CreateItem_int(8203, kDocumentFromDefault, 100));  // diagram scale in percent
  o->CreateGroup(53028, CRect(0, 110, 500, 180));
  o->CreateItem_string(8197, kDocumentFromDefault, "Times New Roman", false);
  o->CreateItem_dword(8193, kDocumentFromDefault, 0x000000);
  o->CreateItem_bool(8200, kDocumentFromDefault, false);  // bold
  o->CreateItem_bool(8198, kDocumentFromDefault, false);  // italic
  Percent(o->CreateItem_int(8201, kDocumentFromDefault, 100));  // size in percent

  CommonProperties(o);

  // Playback.
  o->CreatePage(53017);
  o->CreateGroup(53018, CRect(0, 0, 500, 50));
  o->CreateItem_int(8320, kDocumentFromDefault, 1);       // grace notes in time
  o->CreateGroup(61607, CRect(0, 55, 500, 105));
  o->CreateItem_int(8321, kDocumentFromDefault, 0);       // 1: bars do not lock to their time signature
  o->CreateGroup(61610, CRect(0, 110, 500, 160));
  o->CreateItem_bool(8322, kDocumentFromDefault, false);  // swing
  o->CreateGroup(61612, CRect(0, 165, 500, 260));
  o->CreateItem_bool(8323, kDocumentFromDefault, false);  // randomizer
  o->CreateItem_int(8324, kDocumentFromDefault, 5);
  o->CreateItem_int(8326, kDocumentFromDefault, 15);
}

void BuildDocumentHiddenProperties(IPropertiesOwner* o) {
  o->InitializeHiddenProperties(false);
  // Keeps 8243 while measure numbers are switched off.
  o->CreateItem_int(8299, kDocumentFromDefault, 2);
}
