\version "2.24.0"
#(set-global-staff-size 21)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "alto" \key bes \major \numericTimeSignature \time 6/8 e'8 e4 b8 d4 | a4 g'4 a4 | e8 e8 b8 g8 d'4 | d8 f'2 b'8 | d'2 a'4 | f'8 f'8 f4 e'4 | g'2 f'4 | c2 b8 g8 | d4 g'2 | g2 d4 | c'2 a8 e'8 | c'8 g8 d8 b4 e8 | f'8 d'4 g'8 b4 | f'4 a'2 | c'8 a'4 f'4 a8 | f'2 c8 d8 | a'8 c4 a8 f'4 | c'8 e4 e'8 c4 | c'8 b8 c4 f'4 | b8 g'4 f8 d4 | b'4 f'8 c'8 c'4 | a2 b'8 b'8 | e4 a8 d4 f8 | c2 g'8 f'8 | g2 a8 g'8 | b2 c'8 g'8 | b8 c'8 f'4 a4 | c'4 d4 e4 | c2 a4 | f8 b'4 c8 f4 | a4 c'4 b'4 | g2 c8 c'8 | a8 b'4 b8 g4 | g4 e'8 g4 e8 | b4 a'4 d8 d8 | e'4 g4 e4 | d4 g'4 e8 c8 | g'8 e'8 b'8 f'4 d8 | d2 c'8 b8 | b4 f'8 b8 f4 | } >> }
