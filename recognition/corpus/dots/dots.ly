\version "2.24.0"
% Dotted notes with stems up and down, on lines and in spaces, dotted rests
% and clef changes inside the line (bass, tenor, back to treble), four
% measures to a system. The dot figures (recognition/corpus/DOTS) count
% per page: 12 dotted notes, 5 dotted rests and 3 clef changes.
#(set-global-staff-size 20)
\header { tagline = ##f }
\paper { indent = 0 ragged-right = ##f }
\score {
  \new Staff {
    \clef "treble" \time 4/4
    e'4. f'8 g'4. a'8 | b'2. r4 | c''4. d''8 e''2 | f''8. e''16 d''4 r4. c''8 | \break
    r4. g'8 a'2 | r2. g'4 | e'2. d'4 \clef "bass" | c4. d8 e4 f4 | \break
    g2. a4 | b,4. c8 d2 | r8. e16 f4 g2 \clef "tenor" | c'4. d'8 e'2 | \break
    f2. g4 | a4 r2. | d'4. c'8 b2 \clef "treble" | c''1 \bar "|."
  }
  \layout { }
}
