\version "2.24.0"
#(set-global-staff-size 19)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key b \major \time 2/2 cis''2 b'2 | b''4 e'4 e''8 cis''8 dis'4 | fis''4 cis'4 dis'4 cis'4 | ais'8 b''4 fis'2 cis''8 | e''2 e'8 e'4 b'8 | dis'8 gis''2 cis'4 b'8 | e'8 b'8 dis''2 fis'4 | gis'8 e'4 ais'8 fis''2 | gis'4 e''4 e'8 b''8 dis''8 dis''8 | b''4 gis'4 gis'4 b'8 cis''8 | e''8 fis'4 gis'4 dis''4 ais''8 | gis'4 cis'2 cis''4 | cis''2 ais'8 ais''4 e''8 | gis'2 e'2 | dis''8 gis''8 gis'8 e'4 b'4 gis''8 | b'2 dis'4 fis'8 e'8 | }
\new Staff { \clef "bass" \key b \major \time 2/2 dis,4 dis,4 b4 cis,4 | cis8 e,2 ais4 dis,8 | ais,8 fis2 cis,4 fis8 | e4 fis,2 e,4 | b8 fis4 e2 e8 | e2 dis8 e,8 b4 | dis,8 dis4 fis,8 fis,8 fis,4 e8 | ais8 e,4 dis,4 dis8 dis,8 ais,8 | gis4 e8 cis,2 ais8 | dis4 gis,8 ais2 fis,8 | b,2 gis8 dis8 cis4 | dis4 gis,8 dis4 dis4 e8 | fis,4 cis8 ais4 b,4 b8 | dis4 cis4 ais2 | dis,8 fis,2 ais,4 dis8 | cis4 b,2 fis4 | } >> }
