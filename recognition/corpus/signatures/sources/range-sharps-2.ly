\version "2.24.0"
#(set-global-staff-size 19)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key d \major \time 6/8 e'4 fis'8 g''8 e'4 | e''8 e''8 e''4 fis'8 a''8 | fis''2 fis'4 | g'8 a''4 a'4 e''8 | b'4 fis'4 b'4 | cis''8 cis''4 cis''4 fis'8 | b'8 g'8 cis'2 | g''2 d'4 | a'8 fis''2 g''8 | a'8 b'8 g''8 g'4 a'8 | g'8 a'2 a''8 | b'4 g''4 fis'4 | b'8 g'8 e'8 a''4 fis''8 | b'4 b''8 d'8 g'8 d'8 | a''4 a'8 cis''4 a''8 | a''8 cis'4 fis''8 cis''4 | fis''4 b''4 fis''4 | g''4 cis''8 e''8 d''8 b'8 | a''8 g''8 b'2 | g'4 b'8 g''8 fis''4 | fis''8 a''4 g'4 cis'8 | d''4 b''4 b'4 | d''8 e''8 e'8 a''4 b'8 | g'4 d'4 fis''8 cis''8 | }
\new Staff { \clef "bass" \key d \major \time 6/8 cis,4 g8 d4 cis8 | cis8 a8 g2 | b8 b8 e,2 | g8 cis,4 e4 a8 | g,4 cis,8 fis4 b,8 | cis8 d,4 d,4 cis8 | b4 g4 e4 | b,2 b8 e,8 | b4 fis4 d4 | b,8 g2 d8 | fis,2 cis8 cis8 | a8 b,4 d,4 d,8 | fis4 fis,8 e4 fis8 | fis,4 fis2 | fis,4 a,4 fis,8 b8 | d,8 d2 d8 | fis,8 e,4 e,4 e,8 | g,8 e4 b4 d,8 | fis8 cis,4 a,8 g4 | g,4 d,8 a4 a,8 | a2 a4 | b4 e,2 | cis4 g4 a4 | b4 e2 | } >> }
