#!/usr/bin/python3
"""Writes a set of held-out text lines for the tests, a page (.pbm) and its
strips and truth (.txt), drawn by the functions of
recognition/ocr/training/measure_text_lines.py (seed 7701, faces of
fonts-urw-base35 that training never draws):

- data/broken-lines: three lines of the thinned scan-like kind (blur and a
  low threshold), whose serif hairlines break, so that letters fall into
  pieces the engine must join again: an "o" into "(" and ")", an "r" into
  its stem and a dash, an "m" into five pieces.
- data/apart-lines: three thinned lines and a noisy one whose letters broke
  with a few columns of paper between their pieces ("Horn", "aus",
  "wieder", "poco"), which the engine joins only where the union reads more
  surely than each piece, and two clean lines whose characters stand as
  close and must stay apart ("o'er", "little").
- data/stroke-lines: three clean oblique lines whose one-storey "a" the
  tree rejects whole and the cut reads as strokes ("l(i") or as a bowl and
  a stem ("ct"), and a clean upright Gothic line whose round "a" the cut
  reads as a bowl and a stem with the arcs of the bowl's right half ("c2"):
  the letter the engine keeps ("arranged", "animato", "Taylor and
  tranquillo", "Franz").
- data/half-lines: a thinned and a noisy line whose letters broke into a
  letter and a rejected piece of the full height (the "o" of "animato" and
  "Piano" into a "c" and the rest of its bowl, the "n" of "queen" and the
  "m" of "Himmel"), which the engine joins where the union reads clearly
  as a small letter, and two clean oblique lines whose rejected letters
  must stay apart from their neighbours ("silent", "spring").
- data/sans-lines: three thickened bold sans-serif lines and a clean
  oblique one whose "r" the tree reads as an apostrophe ("star", "der",
  "praise") and the strokes of whose Roman numbers as "l" or "/" ("III.",
  "II."), beside an apostrophe that stays ("ev'ry").
- data/thinned-lines: four thinned lines in serif faces that neither
  training nor the held-out lines draw (Caladea of fonts-crosextra-caladea
  and Charis SIL of fonts-sil-charis, drawn among lines of Gentium Basic of
  fonts-sil-gentium-basic and the italic Charis SIL; words of the held-out
  lines' list, seed 7801), whose letters broke into three pieces or more
  (the "a" of "Wald" into its bowl, its top and its stem), into a letter
  and a dot above the base line (the "r" of "zur" and of "garden"), or
  into halves of a round letter that read more surely as brackets than
  their union as its letter (the "o" of "Coda").
- data/join-lines: two more thinned lines of those faces (seeds 7802 and
  7803): a letter broken into two pieces that read as a mark beside the
  piece that completes it (the "a" of "mountain": its bowl and top read
  ";"), and a "p" whose descender the union of its pieces with the next
  letter's would take for a letter that does not hang below the base line
  ("peace").
- data/bowl-lines: two thinned oblique lines at 24 points whose one-storey
  "a" broke into a bowl the tree rejects and its stem ("Largo", "Dal",
  "arranged", "Coda"), and whose two-storey "g" lost its lower loop, which
  lies below the base line under the letter ("Largo", "arranged").
- data/sign-lines: a noisy and a thinned line whose "=" comes as two
  blobs, each read as a dash, and a thinned Gentium Basic line (of the
  other faces below) whose "=", joined, is less than 0.4 as tall as the
  line's mean letter, and one whose ":" comes as two specks one above the
  other.
- data/stem-lines: two thinned lines whose letters lost the hairline that
  held a stem: the first stem of each "m" of a Caladea line ("anonymous
  Theme", of the other faces below) stands apart from the rest of its
  letter, read "In", and the right stem of the "h" of an oblique C059 line
  ("Scherzo") from its ascender, read "l1".
- data/grown-lines: two thinned serif lines at 8 points whose hairlines
  broke so that most letters come as pieces standing as far apart as the
  letters ("Scn*g @all. lnc)thcY$.", "r@n1n3r@/o _acn/L* G'1/11r@r2"):
  read again with their strokes grown by a pixel.
- data/thin-lines: two thinned sans-serif lines whose text holds no mark
  but whose broken strokes read as other characters ("Hymn Herz l l l
  mountain 2 Fugue", "zum falling winfer"): their strokes are thin for
  their size, and read again with the strokes grown by a pixel.
- data/light-lines: clean lines of oblique faces whose strokes are thin
  for their size, read again grown: a Nimbus Roman Italic line at 24
  points that the grown reading parts into more words ("f orest"), and two
  Gentium Basic Italic lines at 10 points whose grown letters merge and
  read surely all the same ("Nocturne und sing" read "NWme und dng", "zum"
  read "mm").
- data/shape-lines: three clean lines of shapes the tree sends astray: the
  small bold "c" whose lower stroke curves in to its middle columns, read
  "e" ("Nocturne con"), the Gothic "h" the leaf of "n" rejects ("Hughes
  Theme children"), and the bold "g" whose ear touches it, rejected whole
  and cut into the "g" and its rejected ear ("Morgen"); and two whose "i"
  the tree reads "l" though its dot is there: the tall Gothic dot apart
  above its stem ("Violin"), and an oblique one that came with its stem as
  one character ("Felix").
- data/cut-lines: a noisy, two thickened and a clean serif line whose
  letter of the small letters' height the tree rejects whole while naming
  it, and the cut reads as pieces one of which is a digit or a mark as tall
  as the letter: the oblique "n" of "Abend" as "3", "Y", "l" and a rejected
  piece, the bold "n" of "Tenor" as "t", "'" and "L", the oblique "n" of
  "Johann" as "1", a rejected piece and "t", the bold "u" of "zum" as "-", a
  rejected piece, ";" and "'".
- data/hairline-lines: three clean oblique serif lines at 8 and 10 points
  whose letters lost the hairline that leaves a stem: the "h" its arch,
  read "?" or rejected beside the stem read "l" or "/" ("i/?r", "Marcl@"),
  and the "m" its first stem, rejected beside the "n" of the rest
  ("Ja~nes E~nily").
- data/bar-lines: two clean Gothic lines whose "T", a bar much wider than
  its thin stem, the tree rejects while naming it "T": whole ("Iagor"), or
  cut into a piece of its bar read "-", in a line of its own, and the rest
  read "L" ("lenor").
- data/spur-lines: three clean lines whose letter the tree rejects whole
  while naming it, and whose cut takes a serif or a spur off the rest the
  joins read as that letter: the bold serif "u" ("z-um"), the Gothic "G"
  ("G~race") and an oblique "n" ("tran~quillo").
- data/twice-lines: two thinned serif lines whose hairlines broke by more
  than a pixel on each side, so that the strokes grown by one pixel still
  part or reject letters ("con meno Guitar praise praise" in Nimbus Roman
  Italic at 8 points, "joy slowly zum Nacht arranged March" in Charis SIL
  at 12), and two clean Gentium Basic lines whose letters stand so close
  that grown by two pixels they merge ("rising come joy" in the italic at
  8 points, "still legato 32 rit. bells 4." at 16).
- data/stems-lines: serif lines whose small "m" or "n" broke into its
  stems, each a stroke of the small letters' height read "l" or "1" or
  rejected: the noisy oblique "immer holy James mother" ("inuiier",
  "Janles"), thinned bold "mother" and "Hymn" ("niother", "Hynni": five
  strokes, an "m" and an "n"), and a thinned "sun" whose "un" stands as four
  strokes that are two letters of two stems, not an "m" and a stroke.
- data/rise-lines: serif lines whose "n" of the small letters' height the
  tree rejects whole and the cut reads as pieces one of which is a letter
  that rises above the small letters, or a digit or a mark, as tall as the
  whole: the oblique "n" of "Johann", turned a little, as "r", "l" and a
  rejected piece ("Johari ri"), the Gentium Basic "n" as "r" and "l"
  ("eirle Joharlrl"), and the thickened oblique "n" of "arranged" and
  "Andante", which the tree names "&" (its near miss "n"), as "'" and a
  rejected piece ("arrar@ged &@dar@te").
- data/capital-lines: two noisy sans-serif lines and a rotated one whose
  "l", a plain stroke of the capitals' height, the tree reads "I" between
  small letters ("moIto", "EmiIy", "softIy").
- data/short-h-lines: two noisy oblique lines and a clean Gentium Basic
  line (of the light faces below) whose "n" the tree rejects whole while
  naming it "h", and the cut reads as pieces one of which is a digit or a
  mark as tall as the letter ("traditio3i~a1", "u3'i~d", "Joharlrl"), and
  a noisy oblique line whose "n" the tree reads "h" ("khow").
- data/arm-lines: a thickened bold serif line at 8 points whose "r" touches
  the next letter by the end of its arm, so that the cut reads the stem and
  the start of the arm "'", the arm's end "." and the next letter whole
  ("chi'dr.en Mar.ch").
- data/height-lines: grey and leaning lines whose letters the tree reads
  as a letter of another height or another foot: the Gothic "r" as "f"
  ("Pfelude ! tfanquillo", "undef", "V*fiations ... fit."), the thickened
  bold serif "l" as "'" ("'ight"), the rounded oblique serif "v" as "u"
  ("Graue", "loue", "euening"); and two clean lines whose "u", "f" and
  "l" must stay (an oblique sans-serif "u", whose right stem leans left of
  its tail-less foot, and the Gothic "f").
- data/mark-lines: lines whose marks the line stage lost: a clean and a
  noisy line that start with a ":" or a ";", whose first mark alone
  started a line the other did not fit (": the falling Op.", "; Piano"),
  a rotated oblique line whose ":" leans with the face ("Oboe :"), a clean
  "ev'ry" whose apostrophe ends above the small letters, and a clean
  sans-serif "1." whose stop stands apart by the paper of the one's cell;
  and three oblique lines of the light faces below whose apostrophe,
  rejected or read "'", the union with the next letter read "Y" ("Xis" for
  "'tis", "ebn" for "e'en", "aYy" for "ev'ry").
- data/bowl-apart-lines: thinned bold serif lines whose bowls broke off their
  stems or in two, a few columns apart, each part read as a character of
  its own: the "d" of "die" as "cl" ("clic"), the "o" of "Nocturne" and
  "dolce" as "c?", the "d" of "and" and "Ballade" as "cl"; clean lines
  whose close letters read as one letter together ("field", "Cello",
  "accel.", "Viola" read "fidd", "Cdlo", "accd", "Wola" where every two
  close characters join by the margin); and lines of given words whose
  letters stand close and face each other ("clock cliff cycle fancy
  Savvy", "field Felix accel.") in five faces, thinned and clean.
- data/percent-lines: lines whose "%" came as its two rings and its slash
  apart, read "o", "/" and "o" ("8 olo Part"): a noisy heavy sans-serif
  line and four lines of the light faces below (clean and noisy, 8 to 24
  points; the Charis SIL rings reach two thirds of the slash's height);
  and a clean oblique sans-serif "Solo" whose "l" reads "/"
  between its "o"s and must stay.
- data/dot-lines: thickened heavy sans-serif and Gothic lines at 8 points
  whose "i" grew into its dot, a stroke as tall as an "l" that the tree
  reads "l" ("elne", "plu", "Vlolln", "slsfer", "Stlmme Mlller"), the
  rows where the dot meets the stem narrower than both; a noisy Gothic
  line at 24 points whose "l" grey noise notched ("silent"), and a clean
  heavy sans-serif line of "l"s beside "i"s ("falling Miller ... field"),
  which must stay.
- data/cut-stems-lines: lines whose small "m" or "n" lost a stem to a
  break through its hairline, the stem read "l" or "1" beside the rest
  ("sunimer", "allimato"): two noisy oblique serif lines and two thinned
  lines of the light faces below ("sununer", "inerio"); a rotated Gothic
  "rising" whose "i" lost its dot to the line stage, a noisy oblique
  "Freude" whose "u" broke into "t" and "l" after its "e", and a
  thickened bold "Henry" whose "r" lost its arm to the "y" it runs
  into, which must stay.
- data/closed-bowl-lines: thinned serif lines whose bowls broke at both
  joints, the parts a column or two apart, as far apart as the line's
  letters, each read as a character of its own: the "d" of "arranged" and
  "3rd" as "cI" and "(1", the "o" of "from", "home" and "Thomas" as "cy",
  the "b" of "by" as "l?", the "q" of an oblique "piu" before it as "()";
  and clean lines at 8 to 12 points whose close letters touch once grown
  by a pixel and read as one letter together ("Dal", "Tutti", "Clarinet",
  "Felix", "Clara", "Peter" read "Dd", "Tuui", "Clamlet", "Faix", "aara",
  "Paer" where such a pair joins without closing a bowl, or as any
  letter).
- data/touch-lines: thickened lines whose heavy "r" touches the next
  letter or lies against it, read as one "m" with it: the "ra" of
  "arranged" and "tranquillo" in a serif face, one blob the tree reads "m"
  ("mranged", "trmquillo"), and the "re", "ro" of "dream", "sempre" and
  "Brown" in a heavy sans-serif face, whose "r" the tree reads "'" and
  whose union with the next letter reads "m" ("dmam sempm", "Bmwn"); and
  two thickened lines whose "m" must stay ("immer", "morning").
- data/fi-lines: lines whose "fi" the face draws as one glyph, the hook of
  the "f" run on into the ball that stands for the dot of the "i": two
  Charis SIL lines of the light faces (clean and thinned) and five of the
  held-out lines' faces drawn with other seeds (clean, noisy and rotated;
  C059, Nimbus Roman and their italics), which the engine read as an "n",
  a "y", a rejection mark or "6" in place of the two letters ("neld",
  "(nne)", "(Qe)", "^eld"); and three clean lines (Charis SIL, the oblique
  Nimbus Roman) that start with the "fi" of "field", which the tree
  rejects with no near miss and which the line stage left out of the line
  ("eld").
- data/semicolon-lines: lines whose ";" comes as its tail, read ",", and a
  dot above it too small for the tree, which the word stage dropped with
  the tail ("children", "queen sostenuto"): a rotated oblique and a clean
  Caladea line of the light faces, and a clean oblique sans-serif line of
  the held-out lines' faces drawn with another seed.
- data/grown-one-lines: lines whose letters broke by a pixel or two into
  two parts of which one at least reads as a mark or is rejected, the two
  one blob once grown by a pixel: the "h" of a clean oblique "father" as
  "/?", the "e" of a thinned oblique "little" as "(x", the "p" and the "o"
  of a thinned Charis SIL "Symphony" as "l?" and "c?"; and two lines whose
  characters grow into one with a third and must stay as they are: the "m"
  of a noisy Caladea Italic "moon", whose first two pieces read "??" beside
  a rejected third, and the "ill" of a turned oblique sans "still", read
  "i//".
- data/grown-whole-lines: thinned lines of the light faces whose words
  are mostly broken and whose once-grown reading parts the words otherwise
  (")llcl)TTeml)o Te)lorme)lo" for "nicht tempo Tenor meno",
  "Li)ie*op@,i)io" for "Fine Soprano"); and lines whose grown reading must
  not replace them: a noisy oblique "7 eine moon" whose grown "eine" reads
  "dne", a noisy oblique line whose grown word reads unsurely ("Pm~r"), a
  clean oblique line whose grown words are broken ("D.Crrdr"), a clean
  sans-serif line of words run together ("motothinkforAnnaunder"), a
  thinned serif line whose twice-grown reading merges letters ("pi@r"),
  and a clean bold line with one broken word of three.
- data/fi-bracket-lines: lines whose "fi" drawn as one glyph the tree reads
  whole as another letter ("Ueld", "(Hne)", the sharp s of the Mac OS
  Roman set before "eld"), or the blob stage cut into an "r" that kept the
  "i"'s dot and the dotless stem read "'" ("(rme)"), or cut through the
  slanted "f" into a "J" and a rejected rest ("(J^ne)"), or into three
  pieces ("tield"): a Caladea Bold,
  a Charis SIL Italic and a thickened Gentium Basic line of the light faces
  and three lines of the held-out lines' faces drawn with other seeds; two
  oblique C059 lines whose "(2)" and "(1)" the line stage joined into one
  "m"; and an oblique C059 "Voice" whose "V", read "v", must stay.
- data/grown-stretch-lines: a noisy and a thinned oblique line whose
  broken words the grown reading parts otherwise ("C()3ic erm" grown
  "Conceno", "Co13 c(?-to" grown "Co'lcerto").
- data/closer-lines: thinned oblique serif lines at 8 and 10 points whose
  letters broke into two parts standing further apart than a pixel's
  growth closes, one of them read as a mark or rejected, but closer to
  each other than to the letters beside them (the "u" of "Etude" read
  "il", the "d" of "field" read "/(", the "a" of "aus" read "i/"); and two
  clean oblique sans-serif lines whose letters stand as close as those
  parts and must stay apart from their neighbours ("leise", "little").
- data/lacking-lines: lines whose touching letters the tree reads as one
  letter of a shape their blob lacks: the "ri" of an oblique "rit." and of
  heavy "river" and "rising" read "d" with no bowl, the "tur" of a heavy
  "Nocturne" and the "me" of a turned oblique "immer" read "w" on stems of
  their full height; and lines that must stay as they read: true "w"s and
  "W"s ("Brown Trumpet Brown No. Lewis", "to Words Wald") and a thinned
  heavy "d" whose bowl broke open ("die").
- data/heavy-lines: four thickened bold serif lines of the held-out lines'
  faces drawn with other seeds, whose heavy strokes made neighbouring
  letters touch, so that the tree read them as one letter or rejected them
  ("Wad nicht tranq@1iUo d61y @ee 1@t", "6m" for "from", "6" for "zur",
  "PWe@ si? Da"), and a clean bold serif line whose "and", thinned, parts
  its "d" into "cl" and must stay.
- data/group-lines: thinned and noisy lines of small serif and oblique
  faces drawn with other seeds, whose thin strokes are gone, so that a
  letter's bare stems and bowls stand as far apart as letters do and read
  as strokes, digits, marks or rejected pieces ("Le!ito", "iNt",
  "E1nihr1si)3g", "./a1(1/3/3", "/1r@r/3"); and two noisy lines whose
  letters read surely must stay apart ("Flute", "Tutti").
- data/eye-lines: three thinned serif lines and a thickened one of the
  held-out lines' faces drawn with other seeds, whose "e" the tree reads
  "c": the bar broke off the eye, which still reaches down to the middle of
  the letter ("mothcr", "Lc w is immc r C?vc rturc") or ends flat where the
  bar left it ("NIacstoso ... dic", "scc ... comc hcutc"); and two clean
  lines whose "c" must stay, a bold one whose ball reaches deep into the
  bowl and a small oblique one.
- data/apart-eye-lines: a thinned oblique serif line, a thinned bold one
  and a noisy oblique one of the held-out lines' faces drawn with other
  seeds, whose "e" lost its bar and the thin top of its bowl, so that the
  right side of the eye stands apart from the rest of the letter and ends
  short of the middle ("shorc Flutc shorc", "Oc wir blutc", "qucen"); and
  two thinned lines whose "c" lost its ball the same way and must stay
  ("children", "Scherzo").
- data/eye-piece-lines: three thinned serif lines of the held-out lines'
  faces drawn with other seeds, whose "e" lost its bar and the thin top of
  its bowl, so that the right side of the eye, a piece of its own at the
  top right of the rest, reads as a mark or not at all, and the rest "c"
  ("dic", "clccd.", "Xlcnuct"); and a thinned bold line whose "c" lost its
  ball the same way and must stay ("con").
- data/ascender-lines: three thinned sans-serif lines of the held-out
  lines' faces drawn with other seeds whose "d" has an ascender of two
  pixels, too sparse a stroke for the tree's picture, so that it reads "a"
  ("Wala Pea. Coaa", "Abena ... traaitional", "aolce ... Pea,").
- data/upper-half-lines: two thinned lines of the held-out lines' faces
  drawn with other seeds, a piece of whose broken character stands in the
  upper half of the line's rows and was read as a character of its own:
  the upper ring of a bold serif "%" read "6" and the top of a Gothic "e"
  read "c", whose foot, read "-", the line stage set on a line of its own
  with the rest of the line, read before the line's start ("'6 5 No. to
  Dal Robert 67'", "DTUl*c* _ @ve1@11@gc@1@ge1c_2").
- data/small-height-lines: lines of the held-out lines' faces drawn with
  other seeds that hold fewer than two of the small letters whose
  capitals differ from them in shape ("a", "e", "m", "n", "r", "u") but
  small letters of a shape their capitals share ("o", "s", "w", "c"), so
  that the line knew no small letters' height: a clean oblique serif
  "wir" whose "w" the tree reads as "u)", a heavy sans-serif "wir bells
  quickly" whose "i"s read as "l" by height, and a thinned Gothic "4 Part
  still glory" whose "r"s read as "f".
- data/sound-pieces-lines: a thinned serif line whose "u" broke into two
  pieces that stand closer to each other than to their neighbours, both
  read as letters, and unsurely ("GLlitac" for "Guitar"); and two clean
  serif lines whose letters side by side read surely and must stay apart,
  though their unions read as one letter ("Cello", "Dal").
- data/grown-group-lines: a clean oblique serif line at 16 points and
  thinned serif, oblique and Gothic lines of the held-out lines' faces
  drawn with other seeds, which the engine reads again with their strokes
  grown and whose grown reading still holds words of pieces, read as
  print once grouped ("canta9i1e", "Ron@/o", "Hug/1es", "heLile").
- data/stem-pair-lines: thinned serif and oblique serif lines and a noisy
  sans-serif line of the held-out lines' faces drawn with other seeds,
  whose letters broke into bare stems read as "i" side by side
  ("Tlieiiie" for "Theme", "Peu t", "Rilliiic", "cantabiie").
- data/tall-pair-lines: Gothic, oblique serif and heavy serif lines of the
  held-out lines' faces drawn with other seeds, in which two letters that
  rise above the small letters stand side by side and their union reads
  as an arched small letter (the "Th" of "Theme" and "Thomas" read "m",
  whose "T" the tree rejects, the "th" of "brother", the "II" of "III."),
  and a thinned oblique sans-serif line whose broken "n" and "m" must
  still join ("animato").
- data/bowl-stem-lines: thinned oblique serif lines of given words whose
  one-storey "a" lost its hairlines, so that the left half of its bowl and
  its bare stem read "e" and "i" side by side ("c'hedn" for "chain",
  "hedr" for "hair").
- data/stroke-pair-lines: a thinned oblique serif line and a noisy serif
  line of the held-out lines' faces drawn with other seeds, the first
  with an "h" broken into a stroke and the rest of the letter, both read
  surely as letters of their own ("liear").
- data/round-bar-lines: a thinned Gothic line of the held-out lines'
  faces drawn with another seed whose "T" the tree rejects while naming it
  "T", its bar's first row rounded short of the bar's width
  ("l-rumpet").
- data/pointed-t-lines: thickened and noisy heavy serif lines of the
  held-out lines' faces drawn with other seeds whose "t", its bar grown
  into its stem, the tree reads "'" ("falher", "Roberl", "foresl",
  "'sr"), and a thickened heavy sans-serif line whose "l", read "'" as
  well, must stay ("Feld").
- data/merged-letters-lines: rotated oblique serif and Gothic lines and a
  thinned serif line of the held-out lines' faces drawn with other seeds,
  read again grown, whose growing merged neighbouring small letters that
  the line read before as sound letters of their own ("ri" of "friend"
  read "W", "ru" of "run" "m", "in" of "falling" "m"); and a
  noisy serif line and a thinned oblique serif line whose grown "m" and
  "k" must stay, though their ink read before as "n" and "i" and as "i"
  and "e" ("immer", "know").
- data/grown-words-lines: two thinned oblique serif lines and a clean one
  of the held-out lines' faces drawn with other seeds, read again grown
  once and twice, where the chosen grown reading parts a word's strokes
  otherwise than the other and reads it as no word of print while the
  other reads it as print ("wait" grown twice read "?vait", "morning"
  grown once "momi~ing", the "%" of "Abend %" "9b").
- data/arm-apart-lines: three thinned serif lines of the held-out lines'
  faces drawn with other seeds whose "r" lost the thin join of its arm,
  so that the bare stem, of the small letters' height, read "i" beside
  the arm's speck, which was dropped or read as a dash ("i it. Vai
  iati()n. Fi eude", "vv intei", "Vai-iaiions ... Fi-eLide"); and a
  thinned oblique line whose dotted "i" and whole "r" must stay ("ist
  spring rit.").
- data/joined-strokes-lines: a thickened heavy serif line of the held-out
  lines' faces drawn with another seed whose "III." joins two of its
  strokes at their serifs into one blob the tree reads "H" ("IH."), and
  one whose "H" of "Hughes" and "II." must stay.
- data/ascender-h-lines: a thinned oblique serif line of the held-out
  lines' faces drawn with another seed whose "h" lost the hairline where
  its arch leaves the stem: the ascender reads "/" and the rest "3"
  ("Johann" read "1o/3(inn").
- data/closed-mouth-lines: thickened heavy sans-serif lines of the
  held-out lines' faces drawn with other seeds whose "e", its mouth closed
  nearly to its bowl, the tree rejects whole while naming it "v" (its near
  miss "e"): cut into "f" and ")" ("Pvtvr Voicv"), or kept whole as the
  letter it named ("Gravv ... immvr"), beside the "V" of "Voice".
- data/round-digit-lines: a thickened and a noisy Gothic line of the
  held-out lines' faces drawn with other seeds whose "6" the tree rejects
  whole while naming it "&" (its near miss "6"), cut into its bowl read
  "e" and the rest of its round side read ")" ("e) tranquillo", "Robert
  e)").
- data/joint-lines: two thinned serif lines of the held-out lines' faces
  drawn with another seed that the line stage makes two lines each, the
  boxes of the two holding each other's characters: pieces of broken
  letters above and below the rest ("Drilni,s" for "Drums", the "g" of
  "angels" with a line "C:5" of its own). Read again as one line over the
  joint box, grown by a pixel ("and Druni,s", no "C:5").

    /usr/bin/python3 recognition/ocr/tests/make_broken_lines.py"""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "training"))
import measure_text_lines as lines  # noqa: E402

# Per set: (face, points, the line's place among that face's and size's
# lines, its variant).
SETS = {
    "broken-lines": [("C059-Roman", 10, 7, "thin"), ("NimbusRoman-Regular", 16, 7, "thin"),
                     ("NimbusRoman-Regular", 24, 3, "thin")],
    "apart-lines": [("NimbusRoman-Bold", 16, 9, "thin"), ("NimbusRoman-Bold", 8, 7, "thin"),
                    ("NimbusRoman-Italic", 16, 1, "thin"), ("NimbusRoman-Italic", 12, 3, "noise"),
                    ("NimbusRoman-Regular", 10, 6, "clean"), ("URWGothic-Book", 10, 8, "clean")],
    "stroke-lines": [("NimbusRoman-Italic", 16, 4, "clean"), ("NimbusRoman-Italic", 16, 2, "clean"),
                     ("C059-Italic", 24, 6, "clean"), ("URWGothic-Book", 8, 2, "clean")],
    "half-lines": [("C059-Bold", 10, 5, "thin"), ("NimbusRoman-Regular", 10, 7, "noise"),
                   ("C059-Italic", 12, 2, "clean"), ("NimbusSans-Italic", 8, 2, "clean")],
    "sans-lines": [("NimbusSans-Bold", 10, 1, "thick"), ("NimbusSans-Bold", 8, 9, "thick"),
                   ("NimbusSans-Bold", 12, 3, "thick"), ("NimbusSans-Italic", 16, 8, "clean")],
    "one-lines": [("C059-Bold", 16, 5, "noise"), ("NimbusRoman-Regular", 10, 9, "rotate"),
                  ("C059-Bold", 16, 9, "rotate")],
    "descender-lines": [("C059-Roman", 12, 4, "clean"), ("C059-Bold", 24, 9, "thick"),
                        ("URWGothic-Book", 8, 0, "clean"), ("URWGothic-Book", 10, 2, "clean")],
    "stop-lines": [("C059-Roman", 8, 2, "clean"), ("NimbusSans-Italic", 12, 2, "clean"),
                   ("NimbusSans-Italic", 12, 6, "clean"), ("NimbusSans-Regular", 10, 9, "noise")],
    "foot-lines": [("NimbusRoman-Italic", 12, 4, "clean"), ("NimbusRoman-Italic", 12, 8, "clean")],
    "bowl-lines": [("NimbusRoman-Italic", 24, 7, "thin"), ("NimbusRoman-Italic", 24, 5, "thin")],
    "sign-lines": [("C059-Bold", 10, 7, "noise"), ("URWGothic-Book", 24, 7, "thin")],
    "stem-lines": [("C059-Italic", 16, 1, "thin")],
    "grown-lines": [("C059-Roman", 8, 9, "thin"), ("C059-Italic", 8, 1, "thin")],
    "thin-lines": [("URWGothic-Book", 24, 3, "thin"), ("URWGothic-Book", 10, 1, "thin")],
    "light-lines": [("NimbusRoman-Italic", 24, 4, "clean")],
    "shape-lines": [("C059-Bold", 8, 0, "clean"), ("URWGothic-Book", 24, 0, "clean"), ("C059-Bold", 24, 8, "clean"),
                    ("URWGothic-Book", 16, 8, "clean"), ("NimbusSans-Italic", 8, 0, "clean")],
    "cut-lines": [("C059-Italic", 16, 5, "noise"), ("C059-Bold", 12, 9, "thick"), ("C059-Italic", 24, 7, "thick"),
                  ("C059-Bold", 24, 6, "clean")],
    "hairline-lines": [("NimbusRoman-Italic", 8, 8, "clean"), ("NimbusRoman-Italic", 10, 2, "clean"),
                       ("NimbusRoman-Italic", 8, 6, "clean")],
    "bar-lines": [("URWGothic-Book", 16, 2, "clean"), ("URWGothic-Book", 8, 8, "clean")],
    "spur-lines": [("C059-Bold", 24, 6, "clean"), ("URWGothic-Book", 12, 2, "clean"), ("C059-Italic", 16, 0, "clean")],
    "twice-lines": [("NimbusRoman-Italic", 8, 3, "thin")],
    "stems-lines": [("NimbusRoman-Italic", 12, 5, "noise")],
    "rise-lines": [("C059-Italic", 24, 5, "rotate"), ("C059-Italic", 12, 5, "thick")],
    "capital-lines": [("NimbusSans-Bold", 12, 7, "noise"), ("NimbusSans-Regular", 24, 3, "noise"),
                      ("NimbusSans-Regular", 10, 1, "rotate")],
    "short-h-lines": [("C059-Italic", 16, 3, "noise"), ("C059-Italic", 16, 7, "noise"), ("C059-Italic", 16, 9, "noise")],
    "arm-lines": [("NimbusRoman-Bold", 8, 3, "thick")],
    "height-lines": [("URWGothic-Book", 12, 1, "rotate"), ("URWGothic-Book", 8, 7, "rotate"),
                     ("URWGothic-Book", 8, 5, "noise"), ("NimbusRoman-Bold", 10, 1, "thick"),
                     ("C059-Italic", 12, 7, "noise"), ("C059-Italic", 10, 9, "rotate"),
                     ("C059-Italic", 10, 1, "noise"), ("NimbusSans-Italic", 16, 2, "clean"),
                     ("URWGothic-Book", 16, 0, "clean")],
    "mark-lines": [("C059-Roman", 16, 6, "clean"), ("NimbusSans-Bold", 10, 5, "noise"), ("C059-Italic", 8, 7, "rotate"),
                   ("C059-Roman", 16, 0, "clean"), ("NimbusSans-Regular", 24, 4, "clean")],
    "bowl-apart-lines": [("NimbusRoman-Bold", 10, 5, "thin")],
    "percent-lines": [("NimbusSans-Bold", 12, 1, "noise"), ("NimbusSans-Italic", 16, 4, "clean")],
    "dot-lines": [("NimbusSans-Bold", 8, 7, "thick"), ("URWGothic-Book", 8, 1, "thick"), ("URWGothic-Book", 8, 9, "thick"),
                  ("NimbusSans-Bold", 10, 0, "clean")],
    "cut-stems-lines": [("NimbusRoman-Italic", 16, 9, "noise"), ("NimbusRoman-Italic", 16, 5, "noise"),
                        ("URWGothic-Book", 10, 5, "rotate")],
    "closed-bowl-lines": [("NimbusRoman-Bold", 10, 7, "thin"), ("NimbusRoman-Regular", 10, 4, "clean"),
                          ("NimbusRoman-Regular", 12, 6, "clean"), ("NimbusRoman-Italic", 10, 4, "clean")],
    "broken-word-lines": [("C059-Roman", 12, 7, "rotate"), ("URWGothic-Book", 12, 7, "thin"),
                          ("C059-Italic", 24, 9, "rotate"), ("NimbusRoman-Italic", 12, 1, "noise"),
                          ("URWGothic-Book", 16, 4, "clean"), ("NimbusRoman-Regular", 10, 1, "thin"),
                          ("NimbusRoman-Regular", 12, 4, "clean"), ("NimbusRoman-Italic", 16, 8, "clean")],
}


# Thinned lines in serif faces that neither training nor the held-out lines
# draw: per face and size four lines of the held-out lines' words, thinned
# (blur and a low threshold), drawn in this order with seed 7801; each set
# picks (face, points, the line's place among that face's and size's).
OTHER_SEED = 7801
OTHER_FACES = [("Caladea-Regular", "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf"),
               ("GentiumBasic-Regular", "/usr/share/fonts/truetype/gentium-basic/GenBasR.ttf"),
               ("CharisSIL-Regular", "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf"),
               ("CharisSIL-Italic", "/usr/share/fonts/truetype/charis/CharisSIL-Italic.ttf")]
OTHER_POINTS = [8, 10, 12, 16]
OTHER_SETS = {
    "thinned-lines": [("Caladea-Regular", 12, 3), ("Caladea-Regular", 10, 2), ("Caladea-Regular", 8, 2),
                      ("CharisSIL-Regular", 8, 3)],
    "stem-lines": [("Caladea-Regular", 10, 1)],
    "sign-lines": [("GentiumBasic-Regular", 16, 0), ("GentiumBasic-Regular", 12, 3)],
}
# More thinned lines of those faces, drawn the same way with other seeds,
# eight per face and size; each set picks (seed, face, points, the line's
# place among that face's and size's).
MORE_PER_CELL = 8
MORE_SETS = {
    "join-lines": [(7802, "CharisSIL-Regular", 10, 2), (7803, "GentiumBasic-Regular", 12, 3)],
}


# Lines of the light faces drawn as the held-out lines are, in Caladea,
# Charis SIL and Gentium Basic: per face and size six lines, every second
# one clean, the others scan-like; each set picks (seed, face, points, the
# line's place among that face's and size's, its variant).
LIGHT_FACES = [("Caladea-Regular", "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf"),
               ("Caladea-Italic", "/usr/share/fonts/truetype/crosextra/Caladea-Italic.ttf"),
               ("Caladea-Bold", "/usr/share/fonts/truetype/crosextra/Caladea-Bold.ttf"),
               ("CharisSIL-Regular", "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf"),
               ("CharisSIL-Italic", "/usr/share/fonts/truetype/charis/CharisSIL-Italic.ttf"),
               ("CharisSIL-Bold", "/usr/share/fonts/truetype/charis/CharisSIL-Bold.ttf"),
               ("GentiumBasic-Regular", "/usr/share/fonts/truetype/gentium-basic/GenBasR.ttf"),
               ("GentiumBasic-Italic", "/usr/share/fonts/truetype/gentium-basic/GenBasI.ttf")]
LIGHT_SETS = {
    "light-lines": [(9302, "GentiumBasic-Italic", 10, 0, "clean"), (9301, "GentiumBasic-Italic", 10, 2, "clean")],
    "twice-lines": [(7903, "CharisSIL-Regular", 12, 5, "thin"), (9301, "GentiumBasic-Italic", 8, 0, "clean"),
                    (7901, "GentiumBasic-Regular", 16, 4, "clean")],
    "stems-lines": [(7906, "Caladea-Bold", 10, 3, "thin"), (7904, "Caladea-Bold", 10, 1, "thin"),
                    (7902, "Caladea-Regular", 12, 5, "thin")],
    "rise-lines": [(9301, "GentiumBasic-Regular", 12, 0, "clean")],
    "short-h-lines": [(9301, "GentiumBasic-Regular", 12, 0, "clean")],
    "mark-lines": [(7903, "CharisSIL-Italic", 12, 3, "noise"), (9302, "CharisSIL-Italic", 12, 3, "thin"),
                   (7906, "Caladea-Italic", 8, 3, "rotate")],
    "bowl-apart-lines": [(7903, "CharisSIL-Bold", 8, 5, "thin"), (9301, "Caladea-Regular", 16, 0, "clean")],
    "percent-lines": [(7902, "Caladea-Italic", 10, 0, "clean"), (7903, "GentiumBasic-Regular", 24, 4, "clean"),
                      (7904, "Caladea-Regular", 24, 3, "noise"), (7902, "CharisSIL-Bold", 8, 4, "clean")],
    "cut-stems-lines": [(9301, "Caladea-Bold", 8, 3, "thin"), (7904, "GentiumBasic-Italic", 16, 1, "thin"),
                        (7901, "CharisSIL-Italic", 8, 5, "noise"), (7901, "Caladea-Bold", 8, 5, "thick")],
    "closed-bowl-lines": [(7902, "CharisSIL-Italic", 8, 2, "clean"), (7907, "CharisSIL-Bold", 8, 4, "clean"),
                          (9301, "CharisSIL-Italic", 8, 2, "clean"), (7902, "CharisSIL-Bold", 8, 3, "thin"),
                          (7906, "GentiumBasic-Italic", 8, 3, "thin")],
    "broken-word-lines": [(7905, "CharisSIL-Italic", 16, 2, "clean"), (7904, "CharisSIL-Italic", 10, 2, "clean")],
    "fi-lines": [(7904, "CharisSIL-Regular", 12, 2, "clean"), (7905, "CharisSIL-Italic", 16, 3, "thin"),
                 (7904, "CharisSIL-Regular", 16, 4, "clean")],
    "semicolon-lines": [(7901, "Caladea-Italic", 8, 1, "rotate"), (7904, "Caladea-Regular", 8, 0, "clean")],
    "grown-one-lines": [(9302, "CharisSIL-Regular", 8, 5, "thin"), (9302, "Caladea-Italic", 8, 3, "noise")],
    "fi-bracket-lines": [(7905, "Caladea-Bold", 12, 2, "clean"), (9302, "CharisSIL-Italic", 12, 0, "clean"),
                         (7902, "GentiumBasic-Regular", 8, 1, "thick")],
    "grown-whole-lines": [(9301, "Caladea-Italic", 8, 5, "thin"), (7902, "GentiumBasic-Regular", 10, 5, "thin"),
                          (9302, "Caladea-Italic", 8, 3, "noise"), (7905, "Caladea-Italic", 10, 1, "noise"),
                          (9302, "Caladea-Italic", 8, 4, "clean")],
    "lacking-lines": [(7902, "CharisSIL-Italic", 16, 2, "clean"), (9301, "CharisSIL-Bold", 10, 5, "thick"),
                      (7902, "CharisSIL-Italic", 10, 1, "thick"), (7903, "CharisSIL-Bold", 10, 5, "thin")],
}


# Lines of the held-out lines' faces drawn as those are, with other seeds:
# per set (seed, face, points, the line's place among that face's and
# size's, its variant).
SEED_SETS = {
    "bowl-apart-lines": [(7905, "NimbusRoman-Bold", 12, 1, "thin"), (7906, "NimbusRoman-Regular", 10, 6, "clean"),
                         (7906, "NimbusRoman-Regular", 24, 6, "clean"), (7906, "NimbusRoman-Regular", 16, 0, "clean")],
    "dot-lines": [(7906, "NimbusSans-Bold", 8, 1, "thick"), (7906, "URWGothic-Book", 24, 1, "noise")],
    "closed-bowl-lines": [(7907, "C059-Bold", 8, 3, "thin"), (7905, "C059-Bold", 8, 1, "thin"),
                          (7906, "C059-Roman", 10, 7, "thin")],
    "touch-lines": [(7908, "NimbusRoman-Regular", 8, 9, "thick"), (7908, "NimbusRoman-Regular", 16, 9, "thick"),
                    (7908, "NimbusSans-Bold", 10, 5, "thick"), (7908, "NimbusSans-Bold", 8, 1, "thick"),
                    (7905, "NimbusSans-Regular", 16, 7, "thick"), (7906, "NimbusRoman-Bold", 10, 9, "thick")],
    "fi-lines": [(7904, "C059-Roman", 8, 7, "rotate"), (7906, "C059-Roman", 24, 9, "noise"),
                 (7907, "NimbusRoman-Bold", 16, 4, "clean"), (7901, "C059-Italic", 12, 8, "clean"),
                 (7907, "NimbusRoman-Italic", 16, 3, "rotate"), (7904, "NimbusRoman-Italic", 24, 0, "clean"),
                 (7910, "NimbusRoman-Italic", 16, 0, "clean")],
    "semicolon-lines": [(7909, "NimbusSans-Italic", 8, 2, "clean")],
    "grown-one-lines": [(7905, "NimbusRoman-Italic", 8, 0, "clean"), (7905, "NimbusRoman-Italic", 12, 9, "thin"),
                        (7905, "NimbusSans-Italic", 24, 5, "rotate")],
    "grown-whole-lines": [(7908, "NimbusSans-Regular", 8, 6, "clean"), (7907, "NimbusRoman-Regular", 12, 3, "thin"),
                          (7907, "NimbusRoman-Bold", 12, 6, "clean")],
    "grown-stretch-lines": [(7907, "NimbusRoman-Italic", 10, 3, "noise"), (7908, "C059-Italic", 10, 9, "thin")],
    "closer-lines": [(7914, "C059-Italic", 10, 7, "thin"), (7913, "C059-Italic", 10, 3, "thin"),
                     (7913, "C059-Italic", 8, 7, "thin"), (7912, "NimbusSans-Italic", 10, 4, "clean"),
                     (7912, "NimbusSans-Italic", 10, 6, "clean")],
    "lacking-lines": [(7908, "C059-Roman", 8, 9, "thick"), (7905, "C059-Bold", 10, 5, "thick"),
                      (7906, "NimbusRoman-Italic", 10, 5, "rotate"), (7905, "NimbusSans-Italic", 8, 8, "clean")],
    "fi-bracket-lines": [(7904, "NimbusRoman-Regular", 24, 6, "clean"), (7906, "NimbusRoman-Regular", 8, 0, "clean"),
                         (7905, "NimbusRoman-Italic", 12, 4, "clean"), (7904, "C059-Italic", 16, 6, "clean"),
                         (7901, "C059-Italic", 10, 2, "clean"), (7904, "C059-Italic", 16, 4, "clean")],
    "eye-lines": [(37, "C059-Roman", 10, 3, "thin"), (67, "NimbusRoman-Regular", 8, 9, "thick"),
                  (67, "NimbusRoman-Bold", 12, 3, "thin"), (53, "C059-Bold", 8, 5, "thin"),
                  (11, "C059-Bold", 12, 6, "clean"), (23, "C059-Italic", 8, 2, "clean")],
    "apart-eye-lines": [(11, "C059-Italic", 10, 5, "thin"), (7912, "NimbusRoman-Bold", 10, 5, "thin"),
                        (7913, "NimbusRoman-Italic", 8, 7, "noise"), (97, "C059-Bold", 8, 1, "thin"),
                        (97, "NimbusSans-Italic", 10, 3, "thin")],
    "eye-piece-lines": [(131, "NimbusRoman-Regular", 10, 5, "thin"), (7911, "NimbusRoman-Bold", 12, 7, "thin"),
                        (7912, "NimbusRoman-Regular", 10, 9, "thin"), (97, "NimbusRoman-Bold", 10, 5, "thin")],
    "ascender-lines": [(11, "NimbusSans-Regular", 10, 7, "thin"), (53, "NimbusSans-Italic", 12, 1, "thin"),
                       (7905, "URWGothic-Book", 12, 5, "thin")],
    "upper-half-lines": [(7911, "C059-Bold", 16, 7, "thin"), (67, "URWGothic-Book", 8, 3, "thin")],
    "small-height-lines": [(97, "C059-Italic", 16, 0, "clean"), (37, "NimbusSans-Bold", 8, 3, "thick"),
                           (11, "URWGothic-Book", 10, 5, "thin")],
    "sound-pieces-lines": [(67, "NimbusRoman-Regular", 12, 1, "thin"), (67, "C059-Bold", 16, 2, "clean"),
                           (67, "NimbusRoman-Regular", 10, 4, "clean")],
    "heavy-lines": [(7906, "C059-Bold", 10, 9, "thick"), (7907, "C059-Bold", 12, 1, "thick"),
                    (7906, "C059-Bold", 10, 5, "thick"), (7905, "C059-Bold", 8, 5, "thick"),
                    (7910, "C059-Bold", 10, 0, "clean")],
    "group-lines": [(7912, "NimbusSans-Italic", 8, 5, "thin"), (7913, "NimbusRoman-Regular", 8, 1, "thin"),
                    (7911, "NimbusRoman-Italic", 8, 5, "noise"), (7913, "NimbusRoman-Italic", 8, 3, "thin"),
                    (7912, "C059-Italic", 8, 5, "thin"), (7913, "URWGothic-Book", 16, 9, "noise"),
                    (7914, "C059-Italic", 8, 9, "noise")],
    "grown-group-lines": [(7912, "C059-Italic", 16, 4, "clean"), (7913, "NimbusRoman-Italic", 16, 9, "thin"),
                          (7917, "NimbusRoman-Italic", 24, 5, "thin"), (7911, "C059-Roman", 8, 1, "thin"),
                          (7916, "URWGothic-Book", 8, 9, "thin"), (7913, "NimbusRoman-Italic", 8, 5, "thin")],
    "stem-pair-lines": [(7915, "NimbusRoman-Italic", 16, 7, "thin"), (7913, "NimbusRoman-Italic", 16, 5, "thin"),
                        (7917, "NimbusRoman-Regular", 16, 1, "thin"), (7912, "NimbusSans-Regular", 12, 3, "noise")],
    "tall-pair-lines": [(7931, "URWGothic-Book", 10, 6, "clean"), (7932, "URWGothic-Book", 10, 9, "noise"),
                        (7931, "C059-Italic", 8, 0, "clean"), (7934, "C059-Bold", 10, 1, "rotate"),
                        (7931, "NimbusSans-Italic", 8, 1, "thin")],
    "stroke-pair-lines": [(7936, "NimbusRoman-Italic", 16, 3, "thin"), (7936, "NimbusRoman-Regular", 8, 3, "noise")],
    "round-bar-lines": [(79, "URWGothic-Book", 16, 5, "thin")],
    "pointed-t-lines": [(7912, "NimbusRoman-Bold", 8, 7, "thick"), (7914, "NimbusRoman-Bold", 8, 7, "thick"),
                        (7914, "NimbusRoman-Bold", 8, 1, "noise"), (79, "NimbusRoman-Bold", 10, 1, "thick"),
                        (7914, "NimbusSans-Bold", 8, 5, "thick")],
    "merged-letters-lines": [(7914, "NimbusRoman-Italic", 10, 1, "rotate"), (7911, "URWGothic-Book", 8, 9, "rotate"),
                             (7916, "NimbusRoman-Regular", 10, 7, "thin"), (7914, "NimbusRoman-Regular", 8, 7, "noise"),
                             (7911, "C059-Italic", 12, 1, "thin")],
    "grown-words-lines": [(7913, "NimbusRoman-Italic", 16, 1, "thin"), (7914, "C059-Italic", 12, 5, "thin"),
                          (7917, "NimbusRoman-Italic", 10, 2, "clean")],
    "arm-apart-lines": [(67, "C059-Roman", 12, 1, "thin"), (7923, "C059-Roman", 12, 9, "thin"), (7913, "C059-Italic", 16, 7, "thin"),
                        (7915, "NimbusRoman-Regular", 12, 1, "thin")],
    "joined-strokes-lines": [(7936, "NimbusRoman-Bold", 8, 9, "thick"), (7927, "NimbusRoman-Bold", 8, 9, "thick")],
    "ascender-h-lines": [(7915, "C059-Italic", 10, 1, "thin")],
    "closed-mouth-lines": [(7711, "NimbusSans-Bold", 24, 1, "thick"), (7716, "NimbusSans-Bold", 12, 1, "thick")],
    "round-digit-lines": [(7711, "URWGothic-Book", 24, 7, "thick"), (7713, "URWGothic-Book", 12, 3, "noise")],
    "joint-lines": [(7922, "C059-Italic", 12, 5, "thin"), (7922, "NimbusRoman-Regular", 16, 3, "thin")],
}


# Lines of given words whose letters stand close: per set (face, points,
# variant, seed of the variant's draw, text), drawn after the set's other
# lines.
WORD_FACES = {"NimbusRoman-Bold": lines.URW + "NimbusRoman-Bold.otf",
              "NimbusRoman-Regular": lines.URW + "NimbusRoman-Regular.otf",
              "C059-Roman": lines.URW + "C059-Roman.otf",
              "GentiumBasic-Regular": "/usr/share/fonts/truetype/gentium-basic/GenBasR.ttf",
              "CharisSIL-Bold": "/usr/share/fonts/truetype/charis/CharisSIL-Bold.ttf",
              "NimbusRoman-Italic": lines.URW + "NimbusRoman-Italic.otf"}
WORD_SETS = {
    "bowl-stem-lines": [("NimbusRoman-Italic", 10, "thin", 4, "dear plain chain sail"),
                        ("NimbusRoman-Italic", 10, "thin", 3, "dear plain chain sail"),
                        ("NimbusRoman-Italic", 10, "thin", 4, "said wait than hair rain")],
    "bowl-apart-lines": [("NimbusRoman-Bold", 10, "thin", 1, "clock cliff cycle fancy Savvy"),
                         ("NimbusRoman-Bold", 16, "thin", 2, "clock cliff cycle fancy Savvy"),
                         ("CharisSIL-Bold", 8, "thin", 3, "field clock cliff cycle fancy"),
                         ("C059-Roman", 12, "clean", 4, "clock cliff cycle fancy Savvy"),
                         ("GentiumBasic-Regular", 10, "thin", 5, "clock cliff cycle fancy Savvy"),
                         ("CharisSIL-Bold", 12, "clean", 6, "clock cliff cycle fancy Savvy"),
                         ("NimbusRoman-Regular", 10, "clean", 7, "espressivo Violin field Felix accel.")],
}


def word_cells(wanted):
    cells = []
    for name, points, variant, seed, text in wanted:
        cells.append((name, points, variant, text, lines.render(WORD_FACES[name], round(points * lines.DPI / 72), text,
                                                                random.Random(seed), variant)))
    return cells


def light_cells(seed):
    rng = random.Random(seed)
    cells = []
    for name, path in LIGHT_FACES:
        for points in lines.POINTS:
            for k in range(6):
                variant = "clean" if k % 2 == 0 else rng.choice(["thick", "thin", "noise", "rotate"])
                text = lines.line_text(rng)
                cells.append((name, points, variant, text,
                              lines.render(path, round(points * lines.DPI / 72), text, rng, variant)))
    return cells


def other_cells(seed=OTHER_SEED, per_cell=4):
    rng = random.Random(seed)
    cells = []
    for name, path in OTHER_FACES:
        for points in OTHER_POINTS:
            for _ in range(per_cell):
                text = lines.line_text(rng)
                cells.append((name, points, "thin", text,
                              lines.render(path, round(points * lines.DPI / 72), text, rng, "thin")))
    return cells


def main():
    cells = lines.cells_of(random.Random(lines.SEED))
    others = other_cells()
    data = os.path.join(HERE, "data")
    wanted_sets = [(name, [([c for c in cells if c[0] == face and c[1] == points][k], variant)
                           for face, points, k, variant in wanted]) for name, wanted in SETS.items()]
    wanted_sets += [(name, [([c for c in others if c[0] == face and c[1] == points][k], "thin")
                            for face, points, k in wanted]) for name, wanted in OTHER_SETS.items()]
    more = {seed: other_cells(seed, MORE_PER_CELL) for wanted in MORE_SETS.values() for seed, _, _, _ in wanted}
    wanted_sets += [(name, [([c for c in more[seed] if c[0] == face and c[1] == points][k], "thin")
                            for seed, face, points, k in wanted]) for name, wanted in MORE_SETS.items()]
    light = {seed: light_cells(seed) for wanted in LIGHT_SETS.values() for seed, _, _, _, _ in wanted}
    wanted_sets += [(name, [([c for c in light[seed] if c[0] == face and c[1] == points][k], variant)
                            for seed, face, points, k, variant in wanted]) for name, wanted in LIGHT_SETS.items()]
    seeded = {seed: lines.cells_of(random.Random(seed)) for wanted in SEED_SETS.values() for seed, _, _, _, _ in wanted}
    wanted_sets += [(name, [([c for c in seeded[seed] if c[0] == face and c[1] == points][k], variant)
                            for seed, face, points, k, variant in wanted]) for name, wanted in SEED_SETS.items()]
    wanted_sets += [(name, [(c, c[2]) for c in word_cells(wanted)]) for name, wanted in WORD_SETS.items()]
    # A set drawn from both kinds of lines holds its held-out lines first.
    merged = {}
    for name, wanted in wanted_sets:
        merged.setdefault(name, []).extend(wanted)
    for name, wanted in merged.items():
        picked = []
        for cell, variant in wanted:
            assert cell[2] == variant, cell[:4]
            picked.append(cell)
        strips = os.path.join(data, name + ".strips")
        lines.write_page([c[4] for c in picked], os.path.join(data, name + ".pbm"), strips)
        with open(strips) as f:
            rows = f.read().splitlines()
        os.remove(strips)
        with open(os.path.join(data, name + ".txt"), "w") as f:
            f.write("# top bottom face points text (rendered by recognition/ocr/tests/make_broken_lines.py)\n")
            for r, c in zip(rows, picked):
                f.write("%s %s %d %s\n" % (r, c[0], c[1], c[3]))


if __name__ == "__main__":
    main()
