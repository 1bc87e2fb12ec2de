#!/usr/bin/env python3
"""Measures the song as a listener hears it, and its score as a musician reads it.

  song_measure.py SONG.mod PROGRAM.wav [--openmpt OPENMPT.wav] [--timeline timeline.csv]

PROGRAM.wav is `vilkuset --song SONG.mod --sound none --record PROGRAM.wav`; OPENMPT.wav is
`openmpt123 --render` of the same song. A folder recording's timeline.csv gives the time each
position starts; without it a position is 7.68 s. Needs sox and ffmpeg, and openmpt123 for the
level of each part (the song with all but one channel emptied); prints Markdown.
"""
import array
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import wave

ROW_SECONDS = 0.12
POSITIONS = 27
LAST_ROW = 61  # the presentation stops after this row of the last position
SECTIONS = [("intro", 0, 1), ("groove", 2, 3), ("break", 4, 4), ("tension", 5, 5),
            ("drive", 6, 8), ("theme", 9, 11), ("variation", 12, 13), ("build-up", 14, 15),
            ("lead-in", 16, 16), ("climax", 17, 25), ("outro", 26, 26)]
OCTAVES = [(31, 62), (62, 125), (125, 250), (250, 500), (500, 1000), (1000, 2000),
           (2000, 4000), (4000, 8000), (8000, 16000)]
BALANCE_BANDS = [(20, 150), (150, 1500), (1500, 20000)]


# ---- The score ----

def read_module(path):
    b = open(path, "rb").read()
    names = [b[20 + 30 * s:42 + 30 * s].split(b"\0")[0].decode("latin-1") for s in range(31)]
    volumes = [b[20 + 30 * s + 25] for s in range(31)]
    length = b[950]
    order = list(b[952:952 + length])
    patterns = 1 + max(b[952:952 + 128])

    def cell(position, row, ch):
        at = 1084 + 1024 * order[position] + 16 * row + 4 * ch
        c = b[at:at + 4]
        return ((c[0] & 0x0F) << 8 | c[1], (c[0] & 0xF0) | c[2] >> 4, c[2] & 0x0F, c[3])

    return names, volumes, length, patterns, cell


PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
           214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def lead_channel(names, cell):
    counts = [0] * 4
    for p in range(POSITIONS):
        for row in range(64):
            for ch in range(4):
                period, sample, _, _ = cell(p, row, ch)
                if period and sample and "lead" in names[sample - 1]:
                    counts[ch] += 1
    return counts.index(max(counts))


def onsets(cell, ch, position, first_row, rows=16):
    """(row in the bar, note) of each note struck, slides included."""
    out = []
    for r in range(first_row, first_row + rows):
        period, _, _, _ = cell(position, r, ch)
        if period:
            out.append((r - first_row, PERIODS.index(period) if period in PERIODS else period))
    return tuple(out)


def new_bars(cell, channels, first, last):
    """Bars of positions first..last whose notes on `channels` no earlier bar played."""
    heard, new, total = set(), 0, 0
    for p in range(POSITIONS):
        for bar in range(4):
            key = tuple(onsets(cell, ch, p, 16 * bar) for ch in channels)
            if first <= p <= last and any(key):
                total += 1
                new += key not in heard
            heard.add(key)
    return new, total


def lead_volumes(names, volumes, cell, leads):
    """The lead's volume at the end of each row watched, as the score sets it, on the channel
    that carries it in each position."""
    vol, out = 0, []
    for p in range(POSITIONS):
        if p and leads[p] != leads[p - 1]:
            vol = 0
        for row in range(64 if p < POSITIONS - 1 else LAST_ROW + 1):
            period, sample, effect, param = cell(p, row, leads[p])
            if period and sample:
                vol = volumes[sample - 1]
            if effect == 0xC:
                vol = min(param, 64)
            elif effect in (0xA, 0x6, 0x5):
                vol = max(0, min(64, vol + 5 * (param >> 4) - 5 * (param & 0xF)))
            elif effect == 0xE and param >> 4 == 0xC and (param & 0xF) < 6:
                vol = 0
            out.append(vol)
    return out


def score_figures(path):
    names, volumes, length, patterns, cell = read_module(path)
    lead = lead_channel(names, cell)
    new, total = new_bars(cell, [lead], 17, 25)
    new_all, total_all = new_bars(cell, range(4), 17, 25)
    vols = lead_volumes(names, volumes, cell,
                        [lead_of(names, cell, p, lead) for p in range(POSITIONS)])
    runs, run, rests, resting = [], 0, 0, True
    for v in vols:
        if v > 2:
            run += 1
            resting = False
        else:
            if not resting:
                rests += 1
                runs.append(run)
            run, resting = 0, True
    runs.append(run)
    # Lead notes on the beat, and syncopated: struck off the beat and held over the next one.
    on_beat = syncopated = notes = 0
    effects = set()
    for p in range(POSITIONS):
        for row in range(64):
            for ch in range(4):
                _, _, effect, param = cell(p, row, ch)
                if effect or param:
                    effects.add("E%X" % (param >> 4) if effect == 0xE else "%X" % effect)
            period, _, effect, _ = cell(p, row, lead)
            if not period or effect == 0x3:
                continue
            notes += 1
            if row % 4 == 0:
                on_beat += 1
            else:
                beat = row + 4 - row % 4
                held = all(not cell(p, r, lead)[0] for r in range(row + 1, min(beat + 1, 64)))
                syncopated += held and beat < 64
    # The bass: how often it plays the pitch it began its bar on.
    bass_ch = next(ch for ch in range(4) if any(
        cell(p, r, ch)[1] and names[cell(p, r, ch)[1] - 1] == "bass"
        for p in range(POSITIONS) for r in range(64)))
    same = bass_notes = 0
    for p in range(POSITIONS):
        for bar in range(4):
            first = None
            for r in range(16 * bar, 16 * bar + 16):
                period = cell(p, r, bass_ch)[0]
                if not period or period not in PERIODS:
                    continue
                pc = PERIODS.index(period) % 12
                first = pc if first is None else first
                bass_notes += 1
                same += pc == first
    # The drums: how often the climax repeats its commonest bar, the longest run of one bar, and
    # how many volumes they are struck at.
    drum_ch = 0
    bars, climax_bars, volumes_struck = [], [], set()
    for p in range(POSITIONS):
        for bar in range(4):
            cells = tuple(cell(p, r, drum_ch) for r in range(16 * bar, 16 * bar + 16))
            bars.append(cells)
            if 17 <= p <= 25:
                climax_bars.append(cells)
            volumes_struck.update(c[3] for c in cells if c[0] and c[2] == 0xC)
    longest_run = run_length = 1
    for a, b in zip(bars, bars[1:]):
        run_length = run_length + 1 if a == b else 1
        longest_run = max(longest_run, run_length)
    commonest = max(climax_bars.count(b) for b in climax_bars)
    # The drive's lead: how many of its moves are steps (two semitones or less).
    drive = [PERIODS.index(cell(p, r, lead)[0]) for p in range(6, 9) for r in range(64)
             if cell(p, r, lead)[0] in PERIODS]
    moves = [abs(a - b) for a, b in zip(drive, drive[1:])]
    steps = sum(0 < m <= 2 for m in moves) / max(len(moves), 1)
    return {
        "drive_notes": len(drive), "drive_steps": steps, "drive_6_is_7": all(
            cell(6, r, ch) == cell(7, r, ch) for r in range(64) for ch in range(4)),
        "commonest_climax_bar": commonest, "longest_drum_run": longest_run,
        "drum_volumes": len(volumes_struck),
        "size": os.path.getsize(path), "patterns": patterns, "lead_channel": lead,
        "new_lead_bars": (new, total), "new_bars": (new_all, total_all),
        "longest_lead_run_s": max(runs) * ROW_SECONDS, "lead_rests": rests,
        "lead_rest_share": sum(v <= 2 for v in vols) / len(vols),
        "lead_notes": notes, "on_beat": on_beat, "syncopated": syncopated,
        "effects": " ".join(sorted(effects)), "bass_same_share": same / max(bass_notes, 1),
        "cell": cell, "names": names,
    }


# ---- The score, phrase by phrase ----

CLIMAX = range(17, 26)
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def pitch_name(pitch):
    """Semitones above C0 as a note name: 57 is A4."""
    return "%s%d" % (NOTE_NAMES[pitch % 12], pitch // 12)


def octave_shift(name):
    """How many octaves over the written note each pitched sample of the song sounds."""
    if name == "lead horn high":
        return 3
    if "lead" in name or "arpeggio" in name:
        return 2
    return 1 if name.startswith("chord") else 0


def channel_rows(names, volumes, cell, ch):
    """Row by row of each position, what a channel sounds: (sounding pitch or None, volume,
    struck, sample name). A slide moves the pitch within its row; a cut or a volume of 2 or less
    is silence."""
    out = {}
    vol, pitch, name = 0, None, ""
    for p in range(POSITIONS):
        for row in range(64):
            period, sample, effect, param = cell(p, row, ch)
            struck = False
            if sample:
                name = names[sample - 1]
            if period and period in PERIODS:
                if sample:
                    vol = volumes[sample - 1]
                pitch = PERIODS.index(period) + 12 * (octave_shift(name) + 1)
                struck = effect != 0x3
            if effect == 0xC:
                vol = min(param, 64)
            elif effect in (0xA, 0x6, 0x5):
                vol = max(0, min(64, vol + 5 * (param >> 4) - 5 * (param & 0xF)))
            out[p, row] = (pitch if vol > 2 else None, vol, struck, name)
    return out


def lead_of(names, cell, position, default):
    """The channel that carries the lead's samples in a position (the break moves it)."""
    counts = [0] * 4
    for row in range(64):
        for ch in range(4):
            period, sample, _, _ = cell(position, row, ch)
            if period and sample and "lead" in names[sample - 1]:
                counts[ch] += 1
    return counts.index(max(counts)) if max(counts) else default


def phrases(rows, leads):
    """The lead's phrases, in order: (position, row of the first note, last pitch). A phrase
    starts on a note after a rest and ends at the next rest."""
    out, current = [], None
    for p in range(POSITIONS):
        for r in range(64):
            pitch, _, struck, name = rows[leads[p]][p, r]
            lead = "lead" in name
            if pitch is None or not lead:
                if current:
                    out.append(current)
                current = None
            elif current is None:
                current = [p, r, pitch]
            else:
                current[2] = pitch
    if current:
        out.append(current)
    return out


def phrase_figures(path):
    names, volumes, _, _, cell = read_module(path)
    default = lead_channel(names, cell)
    leads = [lead_of(names, cell, p, default) for p in range(POSITIONS)]
    rows = {ch: channel_rows(names, volumes, cell, ch) for ch in range(4)}
    fig = {}
    lead = lambda p, r: rows[leads[p]][p, r]
    # 1. The lead-in and the climax's first row.
    fig["lead_in_arps_bars_1_2"] = sum(
        1 for r in range(32) if cell(16, r, 3)[0] or (cell(16, r, 3)[2] == 0 and cell(16, r, 3)[3]))
    first_hits = []
    for p in CLIMAX:
        period, sample, effect, param = cell(p, 0, 0)
        if sample and effect == 0xC:
            first_hits.append((p, names[sample - 1], param))
    fig["first_hits"] = first_hits
    fig["crash_on_chords"] = sum(
        1 for p in CLIMAX for bar in range(4)
        if cell(p, 16 * bar, 3)[1] and names[cell(p, 16 * bar, 3)[1] - 1] == "crash")
    # 2. The top notes.
    top = lambda ps: max((lead(p, r)[0] for p in ps for r in range(64) if lead(p, r)[0]),
                         default=0)
    fig["top"] = {k: top(v) for k, v in
                  (("5-16", range(5, 17)), ("17-22", range(17, 23)), ("23-24", (23, 24)),
                   ("25", (25,)))}
    fig["c6_and_up"] = sorted({p for p in range(POSITIONS) for r in range(64)
                               if lead(p, r)[0] and lead(p, r)[0] >= 72})
    fig["25_bar_tops"] = [max((lead(25, r)[0] or 0) for r in range(16 * b, 16 * b + 16))
                          for b in range(4)]
    # 3. The drums' volumes in the climax, beside the lead's and the chords'.
    struck = {"kick": [], "snare": [], "lead": [], "chords": []}
    for p in CLIMAX:
        for r in range(64):
            for ch in range(4):
                period, sample, effect, param = cell(p, r, ch)
                if not (period and effect == 0xC):
                    continue
                n = names[sample - 1] if sample else ""
                key = ("kick" if "kick" in n else "snare" if "snare" in n else
                       "lead" if "lead" in n else "chords" if ch == 3 else None)
                if key:
                    struck[key].append(param)
    fig["climax_volumes"] = {k: sum(v) / max(len(v), 1) for k, v in struck.items()}
    # 4. Phrases: pickups, ties over the beat, the climax's rests.
    ph = phrases(rows, leads)
    fig["phrases"] = len(ph)
    fig["pickups"] = sum(1 for _, r, _ in ph if r % 16 >= 12 or r % 16 == 2)
    fig["ties"] = {}
    for p in range(9, 16):
        ties = 0
        for r in range(64):
            pitch, _, is_struck, _ = lead(p, r)
            if not is_struck or r % 4 == 0:
                continue
            beat = r + 4 - r % 4
            if beat >= 64:
                continue
            held = all(not cell(p, x, leads[p])[0] and cell(p, x, leads[p])[2] != 0xC
                       for x in range(r + 1, beat + 1))
            ties += held and lead(p, beat)[0] is not None
        fig["ties"][p] = ties
    fig["climax_rest_bars"] = {}
    for p in CLIMAX:
        fig["climax_rest_bars"][p] = max(sum(lead(p, r)[0] is None for r in range(16 * b, 16 * b + 16))
                                         for b in range(4))
    sounding = [lead(p, r)[0] is not None for p in CLIMAX for r in range(64)]
    fig["climax_lead_share"] = sum(sounding) / len(sounding)
    rests, run = [], 0
    for s_ in sounding + [True]:
        if not s_:
            run += 1
        elif run:
            rests.append(run)
            run = 0
    fig["climax_rests"] = (len(rests), sum(r == 1 for r in rests))
    opening = [sum(1 for r in range(64) if r % 16 == 0 and lead(p, r)[2] and
                   all(lead(p, x)[0] == lead(p, r)[0] and not lead(p, x)[2]
                       for x in range(r + 1, r + 4)))
               for p in range(POSITIONS)]
    bars_with_lead = sum(1 for p in range(POSITIONS) for b in range(4)
                         if any(lead(p, r)[0] for r in range(16 * b, 16 * b + 16)))
    fig["bars_opening_long"] = (sum(opening), bars_with_lead)
    # 5. Counter-lines: positions whose chord channel plays single notes; on every beat where
    # both sound, the interval under the lead.
    fig["counter"] = {}
    for p in range(POSITIONS):
        cells = [cell(p, r, 3) for r in range(64)]
        if sum(1 for c in cells if c[0]) < 4 or any(c[2] == 0 and c[3] for c in cells):
            continue
        if not all("arpeggio" in rows[3][p, r][3] for r in range(64) if cells[r][0]):
            continue
        doubled, crossed, beats = [], 0, 0
        for r in range(0, 64, 4):
            a, b = lead(p, r)[0], rows[3][p, r][0]
            if a is None or b is None:
                continue
            beats += 1
            if (a - b) % 12 == 0:
                doubled.append(r)
            crossed += b > a
        fig["counter"][p] = (beats, doubled, crossed)
    # 6. The home key: where the bass sits, where phrases end, the pedals' colour.
    bass_ch = next(ch for ch in range(4) if any(rows[ch][p, r][3] == "bass"
                                                for p in range(POSITIONS) for r in range(64)))
    bass_rows = [rows[bass_ch][p, r][0] for p in range(POSITIONS) for r in range(64)
                 if rows[bass_ch][p, r][3] == "bass" and rows[bass_ch][p, r][0] is not None]
    fig["bass_on"] = {n: sum(1 for x in bass_rows if x % 12 == NOTE_NAMES.index(n)) / len(bass_rows)
                      for n in ("A", "E")}
    fig["phrase_ends_on_a"] = {}
    for name, first, last in SECTIONS:
        ends = [pitch for p, _, pitch in ph if first <= p <= last]
        fig["phrase_ends_on_a"][name] = (sum(1 for x in ends if x % 12 == 9), len(ends))
    fig["pedal_colour"] = {p: sorted({NOTE_NAMES[rows[bass_ch][p, r][0] % 12] for r in range(64)
                                      if rows[bass_ch][p, r][2]}) for p in (5, 16)}
    # 7. The hook: a dotted note (3 rows), a short one (1 row), then a slide up a sixth into a
    # note held four rows or more.
    fig["hook"] = []
    slides = 0
    for p in range(POSITIONS):
        ch = leads[p]
        for r in range(64):
            if cell(p, r, ch)[2] == 0x3 and cell(p, r, ch)[0]:
                slides += 1
        for r in range(60):
            a, b_, c = cell(p, r, ch), cell(p, r + 3, ch), cell(p, r + 4, ch)
            if not (a[0] and b_[0] and c[0] and c[2] == 0x3 and a[2] != 0x3):
                continue
            if cell(p, r + 1, ch)[0] or cell(p, r + 2, ch)[0]:
                continue
            leap = PERIODS.index(c[0]) - PERIODS.index(b_[0]) if c[0] in PERIODS else 0
            held = all(not cell(p, x, ch)[0] for x in range(r + 5, min(r + 8, 64)))
            if leap in (8, 9) and held:
                fig["hook"].append(p)
    fig["slides"] = slides
    fig["names"] = names
    return fig


# ---- The sound ----

def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True)


def position_starts(timeline):
    starts = [p * 64 * ROW_SECONDS for p in range(POSITIONS)]
    if timeline:
        seen = set()
        for line in open(timeline).read().splitlines()[1:]:
            _, t, position, _, _ = line.split(",", 4)
            if int(position) not in seen and int(position) < POSITIONS:
                seen.add(int(position))
                starts[int(position)] = float(t)
    return starts


def span(starts, first, last):
    end = starts[last] + (LAST_ROW + 1 if last == POSITIONS - 1 else 64) * ROW_SECONDS
    return starts[first], end


def loudness(wav, start, end):
    out = run("ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-ss", "%.3f" % start,
              "-t", "%.3f" % (end - start), "-i", wav, "-af", "ebur128", "-f", "null", "-").stderr
    summary = out[out.rfind("Summary:"):]
    i = float(re.search(r"I:\s+(-?[\d.]+)", summary).group(1))
    lra = float(re.search(r"LRA:\s+(-?[\d.]+)", summary).group(1))
    return i, lra


def rms_db(wav, start=None, end=None, effects=()):
    """RMS levels in dBFS: [overall, left, right] (or [overall] for mono)."""
    args = ["sox", "-V1", wav, "-n"]
    if start is not None:
        args += ["trim", "%.3f" % start, "%.3f" % (end - start)]
    out = run(*args, *effects, "stats").stderr
    line = next(l for l in out.splitlines() if l.startswith("RMS lev dB"))
    return [float(v) for v in line.split()[3:]]


def band(lo, hi):
    """A band-pass whose edges are sharp enough for the lowest octaves."""
    return ("sinc", "-t", "%g" % (lo / 4), "%d-%d" % (lo, hi))


def filtered(wav, directory, name, effects):
    out = os.path.join(directory, name + ".wav")
    run("sox", "-V1", wav, "-e", "floating-point", out, *effects)
    return out


def lead_harmonics(path):
    """Each lead sample's harmonics 1-15 over its loop, in dB from the fundamental."""
    b = open(path, "rb").read()
    patterns = 1 + max(b[952:952 + 128])
    at = 1084 + 1024 * patterns
    out = []
    for s in range(31):
        h = b[20 + 30 * s:50 + 30 * s]
        length, loop_start, loop_length = (2 * (h[22] << 8 | h[23]), 2 * (h[26] << 8 | h[27]),
                                           2 * (h[28] << 8 | h[29]))
        name = h[:22].split(b"\0")[0].decode("latin-1")
        if "lead" in name and loop_length > 2:
            data = [v - 256 if v > 127 else v for v in b[at + loop_start:at + loop_start + loop_length]]
            cycles = 128  # the lead samples loop over this many cycles
            def power(k):
                re_ = sum(v * math.cos(2 * math.pi * k * n / len(data)) for n, v in enumerate(data))
                im = sum(v * math.sin(2 * math.pi * k * n / len(data)) for n, v in enumerate(data))
                return re_ * re_ + im * im
            first = power(cycles)
            out.append((name, [10 * math.log10(max(power(cycles * k), 1e-12) / first)
                               for k in range(1, 16)]))
        at += length
    return out


def silent_share(wav, start, end):
    """The share of 20 ms windows between start and end s whose peak is under -60 dBFS."""
    with wave.open(wav) as w:
        rate = w.getframerate()
        w.setpos(int(start * rate))
        frames = array.array("h", w.readframes(int((end - start) * rate)))
    window = 2 * (rate // 50)
    quiet = total = 0
    for i in range(0, len(frames) - window, window):
        total += 1
        quiet += max(abs(v) for v in frames[i:i + window]) < 32768 * 10 ** (-60 / 20)
    return quiet / total


def final_chord(wav, starts, cell):
    """Where the last chord lands in the last position, and how it dies away."""
    p = POSITIONS - 1
    land = max(r for r in range(LAST_ROW) if any(cell(p, r, ch)[0] for ch in range(4)))
    with wave.open(wav) as w:
        rate = w.getframerate()
        w.setpos(int(starts[p] * rate))
        frames = array.array("h", w.readframes(int(64 * ROW_SECONDS * rate)))
    window = rate // 50
    levels = []
    for i in range(0, len(frames) // 2 - window, window):
        chunk = frames[2 * i:2 * (i + window)]
        power = sum(v * v for v in chunk) / len(chunk)
        levels.append(10 * math.log10(power / 32768.0 ** 2) if power > 0 else -120.0)
    first = int(land * ROW_SECONDS * 50)
    peak = max(range(first, min(first + 25, len(levels))), key=lambda i: levels[i])

    def below(db):
        return next((i for i in range(peak, len(levels)) if levels[i] < db), len(levels))

    silent = below(-60.0)
    return {"row": land, "peak_db": levels[peak], "to_40_s": (below(levels[peak] - 40) - peak) / 50,
            "to_silence_s": (silent - peak) / 50, "silent_row": silent / 50 / ROW_SECONDS}


def true_peak(wav, start, end):
    out = run("ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-ss", "%.3f" % start,
              "-t", "%.3f" % (end - start), "-i", wav, "-af", "ebur128=peak=true", "-f", "null",
              "-").stderr
    return float(re.search(r"Peak:\s+(-?[\d.inf]+)", out[out.rfind("Summary:"):]).group(1))


def bar_span(starts, position, bar):
    start = starts[position] + 16 * bar * ROW_SECONDS
    return start, start + 16 * ROW_SECONDS


def muted_copy(path, keep, out):
    """The module with every channel but those in `keep` emptied."""
    b = bytearray(open(path, "rb").read())
    patterns = 1 + max(b[952:952 + 128])
    for pat in range(patterns):
        for row in range(64):
            for ch in range(4):
                if ch not in keep:
                    at = 1084 + 1024 * pat + 16 * row + 4 * ch
                    b[at:at + 4] = b"\0\0\0\0"
    open(out, "wb").write(bytes(b))


def openmpt_render(path, directory, name):
    """openmpt123's rendering at the program's stereo separation, as a WAV."""
    mod = os.path.join(directory, name + ".mod")
    if path != mod:
        open(mod, "wb").write(open(path, "rb").read())
    run("openmpt123", "--quiet", "--render", "--stereo", "60", "--force", mod)
    return mod + ".wav"


def stems(path, starts):
    """Each part's level in the climax, in dB of the whole mix, as libopenmpt plays them."""
    parts = {"drums": {0}, "bass": {1}, "lead": {2}, "chords": {3}}
    with tempfile.TemporaryDirectory() as tmp:
        s, e = span(starts, 17, 25)
        mix = rms_db(openmpt_render(path, tmp, "mix"), s, e)[0]
        out = {}
        for name, keep in parts.items():
            muted_copy(path, keep, os.path.join(tmp, name + ".mod"))
            out[name] = rms_db(openmpt_render(os.path.join(tmp, name + ".mod"), tmp, name),
                               s, e)[0] - mix
        return out


def row_levels(wav, start, rows):
    """The RMS level of each row from `start` s, in dBFS, both sides together."""
    with wave.open(wav) as w:
        rate = w.getframerate()
        w.setpos(int(start * rate))
        frames = array.array("h", w.readframes(int(rows * ROW_SECONDS * rate)))
    n = 2 * int(ROW_SECONDS * rate)
    out = []
    for i in range(0, len(frames) - n + 1, n):
        chunk = frames[i:i + n]
        power = sum(v * v for v in chunk) / len(chunk)
        out.append(10 * math.log10(power / 32768.0 ** 2) if power > 0 else -120.0)
    return out


def fourth_draft_sound(wav, starts, path):
    fig = {}
    bars = lambda p, b: loudness(wav, *bar_span(starts, p, b))[0]
    fig["drops"] = {p: (bars(p, 2), bars(p, 3)) for p in (18, 22)}
    fig["23_first_bar"] = bars(23, 0)
    fig["true_peaks"] = {name: true_peak(wav, *span(starts, f, l))
                         for name, f, l in SECTIONS + [("whole", 0, POSITIONS - 1)]}
    s, e = span(starts, 4, 4)
    fig["break_sides"] = [(lo, hi) + tuple(rms_db(wav, s, e, effects=band(lo, hi))[1:3])
                          for lo, hi in BALANCE_BANDS]
    levels = row_levels(wav, starts[POSITIONS - 1], 62)
    fig["final_rows"] = levels
    steps = [a - b for a, b in zip(levels[33:57], levels[34:58])]
    fig["final_steps"] = (sum(steps) / len(steps), min(steps), max(steps))
    fig["stems"] = stems(path, starts) if shutil.which("openmpt123") else None
    return fig


def print_fourth_draft(score, fig, positions):
    print("\n## The fourth draft's figures\n")
    print("| figure | value |\n|---|---|")
    print("| 17 over 16; 17 over 15 | %+.1f LU; %+.1f LU |" % (
        positions[17] - positions[16], positions[17] - positions[15]))
    print("| 16: arpeggio rows in bars 1-2 | %d |" % score["lead_in_arps_bars_1_2"])
    print("| climax first rows, drum channel: sample at volume | %s |" % "; ".join(
        "%d %s %d" % h for h in score["first_hits"][::2]))
    print("| climax downbeats where the crash takes the chord channel | %d |"
          % score["crash_on_chords"])
    top = score["top"]
    print("| lead's top note: 5-16, 17-22, 23-24, 25 | %s |" % ", ".join(
        pitch_name(top[k]) if top[k] else "-" for k in ("5-16", "17-22", "23-24", "25")))
    print("| 25: top note of each bar | %s |" % ", ".join(
        pitch_name(t) for t in score["25_bar_tops"]))
    print("| positions reaching C6 or higher | %s |" % (
        ", ".join(str(p) for p in score["c6_and_up"]) or "none"))
    for p, (before, last) in fig["drops"].items():
        print("| %d: bar 4 against bar 3 | %.1f against %.1f LUFS, %+.1f LU |"
              % (p, last, before, last - before))
    print("| 23's first bar | %.1f LUFS |" % fig["23_first_bar"])
    v = score["climax_volumes"]
    print("| climax volumes struck: kick, snare, lead, chords | %.0f, %.0f, %.0f, %.0f |" % (
        v["kick"], v["snare"], v["lead"], v["chords"]))
    st = fig["stems"]
    if st:
        print("| climax parts in dB of the mix (libopenmpt): drums, bass, lead, chords | "
              "%.1f, %.1f, %.1f, %.1f |" % (st["drums"], st["bass"], st["lead"], st["chords"]))
    print("| lead phrases; opening with a pickup (bar rows 12-15 or the \"and\" of 1) | "
          "%d; %d (%.0f %%) |" % (score["phrases"], score["pickups"],
                                  100 * score["pickups"] / score["phrases"]))
    print("| lead notes tied over the beat, positions 9-15 | %s |" % ", ".join(
        "%d: %d" % kv for kv in score["ties"].items()))
    print("| bars that open with a note held 4 rows or more | %d of %d |"
          % score["bars_opening_long"])
    print("| climax: longest lead rest within a bar, rows, by position | %s |" % ", ".join(
        "%d: %d" % kv for kv in score["climax_rest_bars"].items()))
    print("| climax: lead sounding; rests, of one row | %.0f %% of rows; %d, %d |" % (
        100 * score["climax_lead_share"], *score["climax_rests"]))
    for p, (beats, doubled, crossed) in score["counter"].items():
        print("| counter-line in %d: beats with both; octaves or unisons; above the lead | "
              "%d; %s; %d |" % (p, beats, ", ".join("row %d" % r for r in doubled) or "none",
                                crossed))
    print("| bass time on A; on E | %.0f %%; %.0f %% |" % (
        100 * score["bass_on"]["A"], 100 * score["bass_on"]["E"]))
    print("| phrases ending on A, by section | %s |" % ", ".join(
        "%s %d of %d" % (k, *v) for k, v in score["phrase_ends_on_a"].items()))
    print("| bass notes under the pedals of 5 and 16 | %s |" % "; ".join(
        "%d: %s" % (p, " ".join(n)) for p, n in score["pedal_colour"].items()))
    print("| the head's signature (dotted note, short note, a sixth bent up into a long one) "
          "at positions | %s |" % (", ".join(str(p) for p in score["hook"]) or "none"))
    print("| slides (tone portamento) on the lead | %d |" % score["slides"])
    print("| break, left - right: %s |" % ", ".join(
        "%d-%d Hz %+.1f dB" % (lo, hi, l - r) for lo, hi, l, r in fig["break_sides"]))
    mean, least, most = fig["final_steps"]
    print("| final chord, dB lost a row over rows 33-57: mean, least, most | %.2f, %.2f, %.2f |"
          % (mean, least, most))
    print("| final chord, level by row 32-60 (dBFS) | %s |" % " ".join(
        "%.0f" % v for v in fig["final_rows"][32:61]))
    print("| true peak dBTP: %s |" % ", ".join(
        "%s %.1f" % kv for kv in fig["true_peaks"].items()))


def sound_figures(wav, starts, cell):
    fig = {"positions": [], "sections": {}}
    for p in range(POSITIONS):
        fig["positions"].append(loudness(wav, *span(starts, p, p))[0])
    for name, first, last in SECTIONS + [("whole", 0, POSITIONS - 1)]:
        fig["sections"][name] = loudness(wav, *span(starts, first, last))
    whole = span(starts, 0, POSITIONS - 1)
    total = rms_db(wav, *whole, effects=("remix", "-"))[0]
    fig["above_4k_db"] = rms_db(wav, *whole, effects=("remix", "-", "sinc", "-t", "1000", "4000"))[0] - total
    fig["balance"] = []
    for lo, hi in BALANCE_BANDS:
        levels = rms_db(wav, *whole, effects=band(lo, hi))
        fig["balance"].append((lo, hi, levels[1], levels[2]))
    fig["octaves"] = {}
    with tempfile.TemporaryDirectory() as tmp:
        bands = [filtered(wav, tmp, "%d" % lo, ("remix", "-") + band(lo, hi))
                 for lo, hi in OCTAVES]
        for name, first, last in SECTIONS:
            s, e = span(starts, first, last)
            levels = [rms_db(b, s, e)[0] for b in bands]
            best = max(range(len(levels)), key=lambda i: levels[i])
            fig["octaves"][name] = (OCTAVES[best], levels[best], levels)
    fig["final"] = final_chord(wav, starts, cell)
    fig["intro_silent"] = silent_share(wav, starts[0], starts[2])
    return fig


def main():
    args = sys.argv[1:]
    opts = {}
    while len(args) > 2:
        opts[args[-2]] = args[-1]
        args = args[:-2]
    song, wav = args
    score = score_figures(song)
    starts = position_starts(opts.get("--timeline"))
    sound = sound_figures(wav, starts, score["cell"])
    other = None
    if "--openmpt" in opts:
        other = {name: loudness(opts["--openmpt"], *span(starts, f, l))[0]
                 for name, f, l in SECTIONS + [("whole", 0, POSITIONS - 1)]}

    new, total = score["new_lead_bars"]
    new_all, total_all = score["new_bars"]
    print("## The score\n")
    print("| figure | value |\n|---|---|")
    print("| module | %d bytes, %d patterns |" % (score["size"], score["patterns"]))
    print("| new lead bars in 17-25 | %d of %d (%.0f %%) |" % (new, total, 100 * new / total))
    print("| new bars in 17-25, all channels | %d of %d (%.0f %%) |"
          % (new_all, total_all, 100 * new_all / total_all))
    print("| lead: longest stretch without a rest | %.1f s |" % score["longest_lead_run_s"])
    print("| lead: rests, share of time resting | %d, %.0f %% |"
          % (score["lead_rests"], 100 * score["lead_rest_share"]))
    print("| lead notes: on the beat, syncopated | %d: %.0f %%, %d |" % (
        score["lead_notes"], 100 * score["on_beat"] / score["lead_notes"], score["syncopated"]))
    print("| bass notes on the pitch that began their bar | %.0f %% |"
          % (100 * score["bass_same_share"]))
    print("| effects used | %s |" % score["effects"])
    print("| drive lead: notes, share of steps; 6 the same as 7 | %d, %.0f %%, %s |" % (
        score["drive_notes"], 100 * score["drive_steps"], "yes" if score["drive_6_is_7"] else "no"))
    print("| climax drum bars: the commonest played | %d of 36 |" % score["commonest_climax_bar"])
    print("| drums: longest run of one bar; volumes struck at | %d; %d |" % (
        score["longest_drum_run"], score["drum_volumes"]))
    for name, harmonics in lead_harmonics(song):
        print("| %s: harmonics 1-15 in dB from the fundamental, within 30 dB | %s; %d |" % (
            name, " ".join("%.0f" % h for h in harmonics), sum(h > -30 for h in harmonics)))
    print("| a saw, for comparison | %s |" % " ".join(
        "%.0f" % (-20 * math.log10(h)) for h in range(1, 16)))
    print("| intro 0-15.4 s: share of 20 ms under -60 dBFS | %.0f %% |" % (
        100 * sound["intro_silent"]))

    print("\n## Loudness by position (LUFS, the program's own mix)\n")
    print("| " + " | ".join(str(p) for p in range(POSITIONS)) + " |")
    print("|" + "---|" * POSITIONS)
    print("| " + " | ".join("%.1f" % v for v in sound["positions"]) + " |")
    print("\n25 over 19: %+.1f LU; loudest position %d"
          % (sound["positions"][25] - sound["positions"][19],
             max(range(POSITIONS), key=lambda p: sound["positions"][p])))

    print("\n## Sections\n")
    head = "| section | LUFS | LRA | loudest octave | its level dBFS |"
    print(head + (" openmpt LUFS |" if other else ""))
    print("|---|---|---|---|---|" + ("---|" if other else ""))
    for name, _, _ in SECTIONS + [("whole", 0, 0)]:
        i, lra = sound["sections"][name]
        octave = sound["octaves"].get(name)
        cells = ["%.1f" % i, "%.1f" % lra,
                 "%d-%d Hz" % octave[0] if octave else "", "%.1f" % octave[1] if octave else ""]
        if other:
            cells.append("%.1f" % other[name])
        print("| %s | %s |" % (name, " | ".join(cells)))

    print("\n## Spectrum and sides, the whole song\n")
    print("energy above 4 kHz: %.1f dB of the whole\n" % sound["above_4k_db"])
    print("| band | left dBFS | right dBFS | left - right dB |\n|---|---|---|---|")
    for lo, hi, left, right in sound["balance"]:
        print("| %d-%d Hz | %.1f | %.1f | %+.1f |" % (lo, hi, left, right, left - right))

    print_fourth_draft(phrase_figures(song), fourth_draft_sound(wav, starts, song),
                       sound["positions"])

    f = sound["final"]
    print("\n## The final chord\n")
    print("lands at row %d of position 26 at %.1f dBFS; 40 dB down after %.2f s; under -60 dBFS "
          "after %.2f s, from row %.0f" % (f["row"], f["peak_db"], f["to_40_s"],
                                          f["to_silence_s"], f["silent_row"]))


if __name__ == "__main__":
    main()
