\version "2.24.0"
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-last = ##f }
\score { \new StaffGroup << \new Staff { \clef "bass" \key aes \major \numericTimeSignature \time 2/4 f4 c,4 | d4 e,8 d8 | b,4 b4 | g8 f,4 a8 | f,4 b4 | c,8 g,4 a,8 | d,4 f,4 | e,8 f4 e8 | c4 b,4 | d8 f8 a4 | e,8 c8 b4 | f2 | f,4 c,4 | c,8 f4 b8 | f8 b4 a8 | d,8 f,4 b8 | g8 f8 a,4 | b4 f4 | c,4 b,8 c8 | a,2 | g2 | b,2 | g4 c,8 d8 | e,4 a4 | a,4 c8 b8 | b,4 g4 | c4 c,4 | e4 e8 e,8 | g4 e4 | b,4 e,4 | e2 | d4 e,8 f,8 | c,4 b,4 | f8 f8 b8 b8 | a,4 a4 | f,8 c,4 f,8 | d8 e,4 f,8 | d,8 d8 a,4 | e,4 c,8 e,8 | b,8 f,4 b,8 | a2 | a2 | c,2 | f4 d4 | c8 c8 d4 | c,8 g4 c8 | g,8 a4 d,8 | g8 e4 d,8 | d4 a,8 f8 | d4 d4 | b,8 f8 b,4 | g4 g8 f8 | c4 g4 | d8 c8 b4 | g,2 | d8 d8 c8 d,8 | a,2 | a,2 | e,4 f,8 c,8 | a,2 | } >> }
