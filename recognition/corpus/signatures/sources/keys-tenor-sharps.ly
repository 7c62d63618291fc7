\version "2.24.0"
#(set-global-staff-size 19)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "tenor" \key d \major \numericTimeSignature \time 3/8 e4 d8 | b'4 g'8 | c'8 a4 | b4 a8 | b8 e4 | g8 e8 a8 | b8 g'8 e'8 | a'4 g'8 | d4 b'8 | f4 c8 | b'4 b'8 | g4 g8 | f4 a'8 | g'4 e8 | c'4 g8 | g'8 a4 | d4 e8 | g8 b'4 | b'8 e'4 | g'8 e4 | e8 c'8 c8 | g8 f'4 | f'4 f8 | f'8 g8 c8 | c'4 c'8 | b'4 d8 | b8 e4 | g'4 d8 | g4 g8 | f'8 a'8 g8 | b'8 a'4 | c'4 g8 | a'4 b'8 | f'4 d'8 | d'4 f8 | f'8 e4 | c'4 f'8 | e'4 g'8 | g'4 b'8 | g8 g'8 a8 | g4 e8 | c4 c'8 | e4 f8 | a'8 e'8 c'8 | f'4 d8 | g'8 a4 | a8 a'4 | d4 g'8 | g8 e4 | f'4 f'8 | g8 d'4 | c4 c'8 | c4 f'8 | a4 e8 | d'8 b4 | g'8 g8 d'8 | a4 f'8 | b4 g8 | d'4 e'8 | d'8 d'8 b8 | } >> }
