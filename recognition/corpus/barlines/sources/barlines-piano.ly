\version "2.24.0"
#(set-global-staff-size 18)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new PianoStaff << \new Staff { \clef "treble" \numericTimeSignature \time 4/4
  e''8 e''8 e'4 g''4 b'8 d'8 \bar ":|."
  g'8 b''8 a'2 d''8 b'8 |
  c'4 c''2 d'8 d''8 |
  b'8 c''2 d''4 c'8 | \break
  b'8 e'8 b'4 f'4 g'4 \bar ":|."
  a'4 c''2 f''4 \bar ".|:"
  e''8 f'4 a'2 b''8 |
  f'4 f'4 b''2 \bar ":|." \break
  c''4 d'4 d''2 \bar "||"
  g'4 g'4 g''8 a'4 g''8 |
  c''4 b''8 c''8 f'4 g'4 \bar "||"
  e''8 f''4 d'8 c''4 a'4 | \break
  b'2 a'2 |
  a''4 c'8 b'4 c''4 g''8 |
  a''8 a'4 a''2 b'8 \bar ".|:"
  g'4 f'4 b''8 f''4 d'8 | \break
  e''8 b'4 d''8 g'8 f'4 g''8 |
  e'4 c'8 e'4 g'8 b'8 f'8 |
  g''8 g'4 b'8 e''2 |
  b''2 f'8 f''4 d''8 \bar "||" \break
  a''8 b'2 e'4 a'8 \bar "||"
  c''4 f''4 f''2 \bar ".|:"
  e''4 e'4 e'2 |
  b'2 a''4 b'8 e''8 \bar "|." }
\new Staff { \clef "bass" \numericTimeSignature \time 4/4
  f,4 e,4 a4 c,4 \bar ":|."
  e8 b4 b8 c,4 e,4 |
  b2 d4 a4 |
  c4 g,8 g4 c,4 b8 | \break
  b,8 b,8 e,8 a8 e4 a,4 \bar ":|."
  d,8 f4 d2 f,8 \bar ".|:"
  d,4 b8 a4 e,8 g,4 |
  a2 b8 d,4 d8 \bar ":|." \break
  b,4 c,2 a,4 \bar "||"
  a8 f4 c4 b,4 e,8 |
  c,4 b2 d4 \bar "||"
  d8 f4 a,2 e,8 | \break
  e,2 g4 d4 |
  a4 c,4 f8 c8 d4 |
  c4 e4 e,8 c4 a,8 \bar ".|:"
  d,4 f2 f8 g,8 | \break
  a8 b,8 b4 c,4 a,8 e,8 |
  d,8 d8 e4 d8 d4 g8 |
  g8 f4 d4 b8 c,4 |
  e,2 a,4 d4 \bar "||" \break
  d2 g,4 c,4 \bar "||"
  a4 c8 g2 f8 \bar ".|:"
  a,4 e4 g4 b8 c,8 |
  a8 a,8 f8 d8 e,4 d4 \bar "|." } >> }
