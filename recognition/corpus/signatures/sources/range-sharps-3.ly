\version "2.24.0"
#(set-global-staff-size 19)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key a \major \time 12/8 fis'8 b'8 a'2 a'8 d''8 cis''4 e'8 e''8 | fis''4 b''8 e''4 a''2 a'8 b'4 | fis'2 gis''8 e'4 cis'8 a''8 a''8 cis'4 | fis'2 e'4 cis''2 gis''4 | e'8 b'8 fis'2 b'4 a''4 fis''4 | cis''8 e''2 a'2 gis'8 fis'8 gis''8 | cis'8 gis''8 fis'8 d'4 cis'8 fis''8 b'4 d''4 e'8 | fis'4 e'4 d''4 cis''4 d''4 fis''8 fis''8 | fis''8 e''8 a'4 cis''2 e''2 | a'8 e''4 b''2 gis'4 e''4 b'8 | b'8 a'2 fis''8 fis'4 fis''8 b''8 b'8 b''8 | a'8 cis''4 gis'8 fis'4 d'2 a''8 cis''8 | }
\new Staff { \clef "bass" \key a \major \time 12/8 cis,8 e,8 cis2 fis8 d8 fis,8 gis4 cis8 | fis,4 e,2 b2 e8 gis,8 | e,8 b2 a,8 cis,4 cis4 d,8 fis8 | cis,2 gis,4 d,2 gis,8 a8 | gis,4 d8 a8 fis,2 cis,8 d,4 a8 | b,4 gis,4 fis,8 a2 e4 b8 | e4 fis,4 fis8 e2 a4 fis8 | cis,8 b4 fis,8 e,8 fis,8 e4 a,4 e,4 | gis,8 a2 cis,8 fis,4 cis8 gis,4 cis,8 | gis8 cis,4 fis8 a8 e,2 b,4 b,8 | b,8 b,4 e,4 gis,8 e2 e4 | d4 d,4 e4 fis,4 b2 | } >> }
