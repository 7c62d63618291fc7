\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key e \major \time 4/4 e'4 fis'2 dis''8 a'8 | dis''2 b'8 dis'8 fis'4 | a''8 dis'8 e''4 cis'8 fis''8 e'4 | a''2 a'4 b'4 | dis''4 dis'4 dis''8 a''8 gis'8 a'8 | b''4 e''2 b''4 | cis''4 fis'4 cis'4 a''4 | fis'8 gis'8 a''8 a'2 gis''8 | a'4 gis''8 gis''2 dis''8 | dis'2 gis'4 gis'4 | fis'4 b''8 fis''8 dis''8 gis''4 b''8 | dis''4 cis'8 b''4 dis''4 b''8 | gis''2 dis'8 e'4 fis''8 | e'8 gis''8 dis''4 gis'8 cis'4 a'8 | b''2 b''8 b''4 cis''8 | fis'8 dis'2 dis'8 fis''8 gis''8 | }
\new Staff { \clef "bass" \key e \major \time 4/4 a2 cis8 gis,8 b,4 | fis,8 e,4 e8 dis2 | b4 e4 b,2 | cis8 gis,4 fis,4 e8 gis,8 cis,8 | b8 b8 b,2 dis,4 | dis8 gis,4 fis,4 dis,8 b4 | b8 gis,8 e8 dis,2 cis,8 | e,4 cis4 b8 b,4 b8 | a4 cis,8 cis4 e,8 dis4 | b,8 fis,4 dis8 b,8 e,4 gis8 | e,8 fis,4 a,8 b8 a,8 cis8 e8 | fis,8 cis,8 b,4 dis8 fis8 b,4 | fis4 b4 cis,8 e4 e8 | fis8 gis4 fis,4 b8 cis4 | fis4 a,4 fis8 a,4 e,8 | gis4 dis,8 e,8 e2 | } >> }
