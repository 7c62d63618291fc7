\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "treble" \numericTimeSignature \time 3/4
  c'4 g'8 f''4 e'8 |
  f'8 e'8 a''2 |
  e''2 d''4 |
  a'2 d'4 | \break
  e'8 e''8 e'4 f'8 b''8 \bar ":|."
  g'4 e'8 g''8 e''8 g''8 |
  f'8 g''4 f'4 d'8 \bar "||"
  a''8 a''4 d'4 e''8 | \break
  e''4 c'4 a'8 f''8 |
  c''8 a''8 b'8 e'4 f''8 \bar "||"
  f''8 e'4 a''4 b'8 |
  e'4 d'4 g''8 e'8 \bar ":|." \break
  e''4 g'2 \bar ":|."
  f''4 c'4 a''4 |
  c''4 g'4 e'4 |
  b'2 e'8 a''8 \bar ":|." \break
  e''4 a''4 d''8 c''8 \bar "||"
  c''2 c'4 \bar "||"
  a'8 a'4 b''4 b''8 |
  a'8 d'8 f''4 a''4 \bar ":|." \break
  b'2 b''4 |
  f''2 f''4 |
  d'4 g''4 a'8 f''8 \bar "||"
  e''8 f''4 a''8 c''4 \bar "||" \break
  f'8 c''2 g''8 \bar ".|:"
  e''8 b''2 d''8 |
  d'8 a'4 g''4 c'8 \bar ".|:"
  f'4 f'8 g'4 d'8 \bar ":|." \break
  f''4 f''8 b'4 b'8 |
  c'8 a''4 c''4 e'8 |
  e'4 b''4 g''8 c'8 \bar ":|."
  a''2 c'8 g'8 \bar "|." } >> }
