\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \key g \major \time 3/4 g''8 d'4 b'4 d'8 | g'2 fis''4 | fis'8 g'4 e''4 d'8 | d'8 c'8 a'4 d''8 b'8 | fis''2 c''4 | g'2 d'8 d'8 | c'8 g'2 b'8 | e''2 a''4 | fis'8 g'4 d''4 g''8 | a'4 a'4 fis'4 | b''2 fis''4 | c''2 a'8 d''8 | e''2 fis''4 | d'2 g'4 | g'8 b'4 a''4 e''8 | fis'8 d''4 e''4 a'8 | e''4 c''4 g'4 | d''4 fis'4 a''4 | g''8 a'8 e''4 g''4 | c'4 b''2 | a''2 c'8 c'8 | c''8 b'4 d''4 fis''8 | d'2 e''4 | fis'4 b''2 | }
\new Staff { \clef "bass" \key g \major \time 3/4 e,4 fis8 d8 b8 g8 | e4 fis,8 fis,4 b8 | d4 g2 | a,2 a8 a,8 | a8 c,4 d8 e4 | a,8 a2 fis,8 | a,4 c2 | c,8 g8 e,2 | d,8 b2 fis,8 | d4 b,8 a,8 b,4 | d,8 c8 d,8 b4 g8 | d8 c,4 g8 d4 | c4 a4 g4 | a4 d4 b,4 | a,2 d4 | b4 d2 | d2 d4 | e8 e,4 a,8 fis,8 c8 | fis4 a,4 fis,8 fis,8 | e,2 fis4 | d,2 b,8 e,8 | a,4 e,2 | e8 fis8 fis8 c4 fis8 | fis,8 a2 g,8 | } >> }
