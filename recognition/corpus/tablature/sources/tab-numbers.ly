\version "2.24.0"
\paper { indent = 0 }
\header { tagline = ##f }
guitar = { \time 4/4 <fis\5 gis,\6>4 b8\4 d'8\3 <b\2 f'\3>4 g8\4 fis'8\1 | d''4\1 <g'\3 f\4>4 e'4\1 b'4\2 | ais8\4 b'8\1 cis4\5 d'8\3 fis8\5 b'4\1 | ais4\4 gis,8\6 <a\4 b,\5>4 <f\5 dis\6>4 g'8\2 | fis,4\6 dis8\4 dis4\6 dis8\4 e4\4 | <b\4 fis\5>8 <e'\3 gis\4>8 <a\5 ais,\6>8 fis'4\1 <cis'\4 g\5>4 <gis\4 c\5>8 | <d'\4 a,\5>4 a'4\2 <a\4 ais,\5>8 gis8\4 f,4\6 | e4\4 <cis'\3 g\4>4 cis4\5 cis'8\2 <ais\3 cis'\4>8 | fis'4\2 f4\4 cis'4\2 <fis\4 f\5>8 a,8\6 | dis4\5 d4\4 g4\4 b8\2 gis8\3 | ais8\4 gis4\3 <g\5 c\6>8 <f'\3 f\4>8 gis4\4 cis8\6 | a8\3 c8\6 gis'4\1 cis4\6 <b\3 f\4>4 | g4\3 f'4\3 a,8\5 <f'\2 gis\3>8 c'4\4 | <gis\3 d\4>4 dis8\6 d'8\4 g'4\3 <b\3 ais\4>4 | <dis\5 e\6>8 gis8\5 e,4\6 f4\5 g8\3 cis8\6 | e''8\1 c'4\3 <gis\3 cis'\4>4 e,4\6 fis,8\6 | }
bass = { \time 4/4 b,,4\4 f,4\2 fis,4\2 ais,8\1 cis,8\3 | a,4\1 gis,8\2 g,8\2 c,4\3 dis8\1 cis,8\3 | d4\1 fis,4\2 <d,\2 d,\3>4 <f,\3 e,,\4>4 | ais,,4\3 fis,8\2 c,4\4 gis,,4\4 <cis,\3 fis,,\4>8 | g,8\1 <e\1 dis,\2>8 b,8\1 c,4\4 <cis,\3 cis,\4>8 g,4\1 | dis,4\2 <cis\1 fis,\2>4 <fis,\2 d,\3>4 <c\1 g,\2>8 cis,8\4 | e,4\2 <dis,\3 b,,\4>8 <a,\1 a,\2>4 a,4\2 cis,8\4 | <fis,\3 e,,\4>8 gis,,4\4 fis,4\3 c4\1 f,8\3 | gis,4\2 c8\1 ais,4\1 <cis,\3 f,,\4>4 c,8\3 | ais,4\1 <fis,\2 b,,\3>8 b,,4\3 cis,4\3 b,,8\4 | cis,4\3 a,,4\4 f,4\3 e,4\3 | gis,8\2 g,4\2 <b,\1 a,\2>4 a,4\2 <a,,\3 e,,\4>8 | }
\score {
  <<
    \new Staff \with { \omit StringNumber } { \clef "treble_8" \guitar }
    \new TabStaff { \guitar }
  >>
  \layout { }
}
\score {
  <<
    \new Staff \with { \omit StringNumber } { \clef "bass_8" \bass }
    \new TabStaff \with { stringTunings = #bass-tuning } { \bass }
  >>
  \layout { }
}
