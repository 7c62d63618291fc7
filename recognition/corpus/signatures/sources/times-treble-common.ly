\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "treble" \key g \major \time 4/4 c''8 e''4 f'8 g''8 e'4 a'8 | f'8 g''8 g''4 e'4 c''4 | e''4 b'8 g'8 c'4 g''4 | g''4 c'8 d'4 f'8 b'8 a'8 | g''8 c''4 e'4 c'8 f''4 | a'2 e'8 f'4 a'8 | d''8 b''8 e''2 f''4 | e''8 a'2 b''8 d'4 | c'8 b'8 c''4 f'8 a''4 b''8 | d''2 g''8 c''8 d''8 a'8 | e'2 e''4 e'8 f''8 | g''4 d'8 g'8 g'4 g''4 | f'8 g'4 e'8 c'8 g'4 c'8 | g''8 g''8 f''4 g''4 a'4 | b''4 g'2 d''4 | g'4 a'8 g''4 e'8 d''8 g''8 | a''4 b''2 a'4 | e'2 c''2 | f''4 a''2 c''8 e'8 | f''4 b'4 g'2 | d'2 d'8 e'4 f'8 | g'8 d''4 g'8 f'4 a'8 g'8 | d''4 f'8 c''8 a'8 d''4 b''8 | a'4 d'2 e''4 | e''2 b'8 d'8 g''4 | f''8 f'4 e'4 c'4 c'8 | g'4 d'8 f''4 a''4 b''8 | f'4 b'2 a'8 f''8 | b'4 e''2 f''4 | a''4 a'4 d''4 d'8 g''8 | e''8 c'4 e'4 e''8 b''8 d'8 | d''8 c''2 c'4 a''8 | } >> }
