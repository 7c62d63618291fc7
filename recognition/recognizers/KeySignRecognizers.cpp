/*
 * Runs each search over the page and stores its candidates and their number under the same table
 * index. The recognisers are temporaries, so no search state passes from one to the next.
 */
#include "recognition/recognizers/KeySignRecognizers.h"

#include "recognition/recognizers/FlatSignatureRecognizer.h"
#include "recognition/recognizers/NaturalSignatureRecognizer.h"
#include "recognition/recognizers/SharpSignatureRecognizer.h"

void KeySignRecognizers::FindKeySignatures(CLocPage& page, KeySignature (*tables)[kCapacity], int* counts) const {
  counts[TrebleSharps] = TrebleSharpSignatureRecognizer(page).Recognize(tables[TrebleSharps]);
  counts[TrebleFlats] = TrebleFlatSignatureRecognizer(page).Recognize(tables[TrebleFlats]);
  counts[BassSharps] = BassSharpSignatureRecognizer(page).Recognize(tables[BassSharps]);
  // The four clefs' flats share one table, each run after the one before.
  int n = 0;
  // Each clef appends behind the previous ones and gets the remaining room: after 3 bass and 2
  // tenor candidates, alto starts at index 5 with kCapacity - 5 entries.
  for (KeySignature::CLEF clef :
       {KeySignature::Bass, KeySignature::Tenor, KeySignature::Alto, KeySignature::Soprano})
    n += FlatSignatureRecognizer(page, clef).Recognize(tables[OtherFlats] + n, kCapacity - n);
  counts[OtherFlats] = n;
  counts[CClefSharps] = CClefSharpSignatureRecognizer(page).Recognize(tables[CClefSharps]);
  counts[Naturals] = NaturalSignatureRecognizer(page).Recognize(tables[Naturals]);
}
