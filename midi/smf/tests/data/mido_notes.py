#!/usr/bin/python3
"""Decodes a Standard MIDI File with mido and writes its notes, one a line:
channel key start end velocity (absolute ticks). Note-ons pair with
note-offs (or note-ons of velocity 0) by channel and key, the most recent
open note first, whatever its track; a note still open at the end of its
track ends there. Exit status 1 when mido refuses the file."""
import sys

import mido


def main(source, target):
    try:
        midi = mido.MidiFile(source)
    except Exception:  # a file mido refuses
        return 1
    open_notes = {}  # (channel, key) -> list of (track, start, velocity)
    rows = []
    ends = []
    tracks = []
    for index, track in enumerate(midi.tracks):
        now = 0
        for message in track:
            now += message.time
            tracks.append((now, index, message))
        ends.append(now)
    # The tracks merged by time, ties in track order (a stable sort).
    tracks.sort(key=lambda item: (item[0], item[1]))
    finished = set()
    for now, index, message in tracks:
        if message.type == 'note_on' and message.velocity > 0:
            open_notes.setdefault((message.channel, message.note), []).append((index, now, message.velocity))
        elif message.type in ('note_off', 'note_on'):
            stack = open_notes.get((message.channel, message.note))
            if stack:
                _, start, velocity = stack.pop()
                rows.append((message.channel, message.note, start, now, velocity))
        elif message.type == 'end_of_track':
            for (channel, key), stack in open_notes.items():
                kept = []
                for item in stack:
                    if item[0] == index:
                        rows.append((channel, key, item[1], now, item[2]))
                    else:
                        kept.append(item)
                stack[:] = kept
            finished.add(index)
    with open(target, 'w') as out:
        for row in sorted(rows):
            out.write('%d %d %d %d %d\n' % row)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
