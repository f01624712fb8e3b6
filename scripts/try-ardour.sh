#!/usr/bin/env bash
# Tries a vexa.lv2 instrument in Ardour 7, headless: ardour7-lua (under the Dummy backend) makes a
# session at 44100 Hz whose MIDI track plays the plugin from the notes of a MIDI file,
# ardour7-export exports it to a 32-bit float WAV, and the export is compared sample for sample
# with `vexa-song render --format f32` of `vexa-song from-midi` of the same file. Not part of the
# test run.
#   scripts/try-ardour.sh [FILE.mid] [BUILD_DIR]    (default: a short test file; build)
# The file needs one track with notes and one tempo; the plugin and its controls are the device
# block from-midi writes for that track. Without a file, one is written at 150 bpm (rows of 4410
# frames at 4 rows per beat, so the DAW's beat grid falls on row starts).
# Installs ardour and python3-mido when missing (root). Exits 1 when the export differs.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "try-ardour: $*"; }
die() { echo "try-ardour: $*" >&2; exit 1; }
midi=${1:-}
build=$(realpath "${2:-build}")
song_tool="$build/bin/vexa-song"
[[ -x "$song_tool" && -f "$build/lib/lv2/vexa.lv2/manifest.ttl" ]] || die "no vexa-song or vexa.lv2 in $build (build first)"
[[ -z "$midi" || -f "$midi" ]] || die "no such MIDI file: $midi"
py=/usr/bin/python3  # Debian's, which has python3-mido
if ! command -v ardour7-lua >/dev/null || ! command -v ardour7-export >/dev/null || ! "$py" -c 'import mido' 2>/dev/null; then
  say "installing ardour and python3-mido"
  scripts/ensure-packages.sh <(printf '%s\n' ardour python3-mido) >/dev/null ||
    die "could not install ardour and python3-mido"
fi

work=$(mktemp -d /tmp/vexa-try-ardour.XXXXXX)
child=
# Ardour's tools run in the background so that a signal ends them and the folder goes at once.
run() { "$@" & child=$!; wait "$child"; }
cleanup() { [[ -z "$child" ]] || kill "$child" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Ardour keeps its configuration and plugin cache here, not in the user's.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" LV2_PATH="$build/lib/lv2"

if [[ -z "$midi" ]]; then
  midi="$work/keys.mid"
  "$py" - "$midi" <<'PY'
import mido, sys
# A melody, a four-note chord held over two beats and two short notes, at 150 bpm.
notes = [(i * 0.5, 0.5, k) for i, k in enumerate([60, 64, 67, 72, 67, 64])]
notes += [(3, 2, k) for k in (48, 55, 60, 64)] + [(5.25, 0.25, 71), (5.5, 1.5, 72)]
events = sorted([(round(b * 480), 1, k) for b, _, k in notes] + [(round((b + n) * 480), 0, k) for b, n, k in notes])
track = mido.MidiTrack([mido.MetaMessage('track_name', name='keys'), mido.MetaMessage('set_tempo', tempo=400000)])
now = 0
for tick, on, key in events:
    track.append(mido.Message('note_on' if on else 'note_off', note=key, velocity=100 if on else 64, time=tick - now))
    now = tick
mido.MidiFile(ticks_per_beat=480, tracks=[track]).save(sys.argv[1])
PY
  say "wrote a test file at 150 bpm"
fi

say "from-midi $midi"
"$song_tool" from-midi "$midi" -o "$work/take.song" 2>"$work/from-midi.log" || { cat "$work/from-midi.log" >&2; die "from-midi refused the file"; }
# The notes (in Ardour's 1920 ticks per beat) and the Lua session's settings: the tempo, the
# plugin and its controls from the song's device block, and the length (the song and a 2 s tail).
"$py" - "$midi" "$work/take.song" "$work/notes.txt" "$work/settings.lua" <<'PY'
import mido, re, sys
midi, song, notes_path, settings_path = sys.argv[1:]
def fail(msg): sys.exit(f"try-ardour: {msg}")
file = mido.MidiFile(midi)
tracks, tempos = [], set()
for track in file.tracks:
    now, held, notes = 0, {}, []
    for m in track:
        now += m.time
        if m.type == 'set_tempo': tempos.add(m.tempo)
        if m.type == 'note_on' and m.velocity > 0:
            held[(m.channel, m.note)] = (now, m.velocity)
        elif m.type in ('note_on', 'note_off') and (m.channel, m.note) in held:
            start, velocity = held.pop((m.channel, m.note))
            notes.append((start, now - start, m.channel, m.note, velocity))
    if notes: tracks.append(notes)
if len(tracks) != 1: fail(f"{midi} has {len(tracks)} tracks with notes; this try takes one")
if len(tempos) > 1: fail(f"{midi} changes tempo; this try sets one tempo in Ardour")
scale = 1920 / file.ticks_per_beat
with open(notes_path, 'w') as out:
    for start, length, channel, key, velocity in tracks[0]:
        out.write(f"{round(start * scale)} {round(length * scale)} {channel} {key} {velocity}\n")
text = open(song).read()
tempo, rows_per_beat, rows = (int(re.search(rf'^{k} (\d+)$', text, re.M).group(1)) for k in ('tempo', 'rowsPerBeat', 'length'))
block = re.search(r'^device \S+ (\S+)\n(.*?)^end$', text, re.M | re.S)
controls = dict(re.findall(r'(\w+)=(\d+)', ' '.join(re.findall(r'^\s*set (.*)$', block.group(2), re.M))))
row = 2646000 / (tempo * rows_per_beat)
if row != int(row):
    print(f"try-ardour: at {tempo} bpm and {rows_per_beat} rows per beat a row lasts {row:.2f} frames: the beat grid drifts off the rows")
frames = round(rows * row) + 2 * 44100
with open(settings_path, 'w') as out:
    out.write(f"TEMPO = {tempo}\nFRAMES = {frames}\nPLUGIN = 'urn:vexa:lv2:{block.group(1)}'\n")
    out.write("PARAMS = {" + ", ".join(f"{k} = {v}" for k, v in controls.items()) + "}\n")
print(f"try-ardour: {len(tracks[0])} notes at {tempo} bpm, urn:vexa:lv2:{block.group(1)} with {len(controls)} controls set, {frames} frames")
PY
frames=$(sed -n 's/^FRAMES = //p' "$work/settings.lua")
{ echo "DIR = [[$work/session]]"; echo "NOTES = [[$work/notes.txt]]"; cat "$work/settings.lua"; } >"$work/make-session.lua"
cat >>"$work/make-session.lua" <<'LUA'
local function fail(msg) print("try-ardour: " .. msg); os.exit(1) end
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend then fail("Ardour has no Dummy backend") end
backend:set_sample_rate(44100)
if not create_session(DIR, "take", 44100) then fail("could not create the session in " .. DIR) end
if Session:nominal_sample_rate() ~= 44100 then fail("the session does not run at 44100 Hz") end
local tempo_map = Temporal.TempoMap.fetch_writable()
tempo_map:set_tempo(Temporal.Tempo(TEMPO, TEMPO, 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(tempo_map)

local midi, audio = ARDOUR.DataType("midi"), ARDOUR.DataType("audio")
local tracks = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true,
  ARDOUR.PluginInfo(), nil, nil, 1, "keys", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
if tracks:size() ~= 1 then fail("could not add a MIDI track") end
local track = tracks:front()

local proc = ARDOUR.LuaAPI.new_plugin(Session, PLUGIN, ARDOUR.PluginType.LV2, "")
if proc:isnil() then fail("Ardour cannot load " .. PLUGIN .. " from LV2_PATH") end
track:add_processor_by_index(proc, 0, nil, true)
-- Controls go by their number among the control inputs; Ardour shows their labels ("Filter type").
local plug = proc:to_insert():plugin(0)
local function simple(name) return (name:lower():gsub("[^%w]", "")) end
local wanted = {}
for name, value in pairs(PARAMS) do wanted[simple(name)] = {name, value} end
for n = 0, plug:parameter_count() - 1 do
  local port, ok = plug:nth_parameter(n, true)
  if not ok[2] then break end
  local name = simple(plug:parameter_label(port))
  if wanted[name] then ARDOUR.LuaAPI.set_processor_param(proc, n, wanted[name][2]); wanted[name] = nil end
end
for _, left in pairs(wanted) do fail(PLUGIN .. " has no control " .. left[1]) end

-- Bouncing the MIDI track over its empty playlist gives an empty MIDI region of that length;
-- the notes are written into its model.
local region = track:bounce_range(0, FRAMES, ARDOUR.InterThreadInfo(), track:nth_processor(0), false, "keys")
if region:isnil() then fail("could not make a MIDI region") end
track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
local model = region:to_midiregion():midi_source(0):model()
local diff = model:new_note_diff_command("notes")
local count = 0
for line in io.lines(NOTES) do
  local start, length, channel, key, velocity = line:match("(%d+) (%d+) (%d+) (%d+) (%d+)")
  start, length = tonumber(start), tonumber(length)
  diff:add(ARDOUR.LuaAPI.new_noteptr(tonumber(channel), Temporal.Beats(start // 1920, start % 1920),
    Temporal.Beats(length // 1920, length % 1920), tonumber(key), tonumber(velocity)))
  count = count + 1
end
model:apply_command(Session, diff)
Session:save_state("", false, false, false, false, false)
print(string.format("try-ardour: session saved: %s on a MIDI track, %d notes in a region of %d frames",
  PLUGIN, count, region:length():samples()))
LUA
say "making the session with ardour7-lua (Dummy backend, 44100 Hz)"
run timeout 300 ardour7-lua "$work/make-session.lua" >"$work/lua.log" 2>&1 || true
grep -q '^try-ardour: session saved' "$work/lua.log" || { cat "$work/lua.log" >&2; die "ardour7-lua did not make the session"; }
grep '^try-ardour:' "$work/lua.log"

# The Lua bindings cannot make a session range, which is what ardour7-export exports: it goes
# into the session file (positions in superclock ticks, 282240000 a second: 6400 a frame).
"$py" - "$work/session/take.ardour" "$frames" <<'PY'
import sys
path, frames = sys.argv[1], int(sys.argv[2])
text = open(path).read()
if '<Locations/>' not in text: sys.exit("try-ardour: the session already has locations; not adding a session range")
location = f'<Location id="999999" name="session" start="a0" end="a{frames * 6400}" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>'
open(path, 'w').write(text.replace('<Locations/>', f'<Locations>{location}</Locations>'))
PY
say "exporting with ardour7-export (32-bit float)"
# ardour7-export (7.3) now and then aborts at the end with "free(): invalid size" from its
# export channels' teardown (about 1 run in 12 here with these plugins): try up to three times.
for _ in 1 2 3; do
  rc=0
  run timeout 300 ardour7-export -b float -o "$work/export.wav" "$work/session" take >"$work/export.log" 2>&1 || rc=$?
  ((rc != 134)) && break
  say "ardour7-export aborted ($(grep -o '[a-z_]*(): [a-z ]*' "$work/export.log" | head -1)); trying again"
done
((rc == 0)) || { cat "$work/export.log" >&2; die "ardour7-export failed (exit $rc)"; }
say "rendering the from-midi song with vexa-song render --format f32"
"$song_tool" render "$work/take.song" --format f32 --frames "$frames" -o "$work/render.wav" >/dev/null 2>"$work/render.log" ||
  { cat "$work/render.log" >&2; die "vexa-song render failed"; }

"$py" - "$work/export.wav" "$work/render.wav" <<'PY'
import array, struct, sys
def fail(msg): sys.exit(f"try-ardour: {msg}")
def read(path):
    data, pos, fmt = open(path, 'rb').read(), 12, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if tag == b'fmt ': fmt = struct.unpack('<HHI', data[pos + 8:pos + 16])
        if tag == b'data':
            if fmt != (3, 2, 44100): fail(f"{path}: not 32-bit float stereo at 44100 Hz {fmt}")
            samples = array.array('f'); samples.frombytes(data[pos + 8:pos + 8 + size - size % 4])
            return samples
        pos += 8 + size + (size & 1)
    fail(f"{path} has no data chunk")
take, render = read(sys.argv[1]), read(sys.argv[2])
def first_sound(s): return next((i // 2 for i, x in enumerate(s) if x != 0), None)
start_take, start_render = first_sound(take), first_sound(render)
if start_take is None: fail("the export is silent")
if start_render is None: fail("the render is silent")
offset = start_take - start_render
a, b = take[2 * max(offset, 0):], render[2 * max(-offset, 0):]
n = min(len(a), len(b)) // 2
a, b = a[:2 * n], b[:2 * n]
same = sum(x == y for x, y in zip(a, b))
largest = max(abs(x - y) for x, y in zip(a, b))
level = sum(x * y for x, y in zip(a, b)) / sum(y * y for y in b)
print(f"try-ardour: export {len(take) // 2} frames, render {len(render) // 2}; sound starts at frame {start_take} and {start_render}: offset {offset}")
print(f"try-ardour: {n} frames compared: {same} of {2 * n} samples identical, largest difference {largest:.3g}, "
      f"peak {max(map(abs, b)):.3g}, level of the export against the render {level:.6f}")
if same != 2 * n:
    first = next(i for i, (x, y) in enumerate(zip(a, b)) if x != y) // 2
    fail(f"the export differs from the render from frame {first} of the render on")
print("try-ardour: the export is the render, sample for sample" + (f" after {offset} frames" if offset else ""))
PY
