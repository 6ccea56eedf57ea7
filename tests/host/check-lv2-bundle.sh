#!/usr/bin/env bash
# The LV2 bundle's description must be valid Turtle that lilv-based hosts
# accept: every file parses, the plug-in is named by an absolute https URI, and
# the 39 parameters are declared in the host order (the 21 of version 1.0.5
# first, then the reference pitch, the twelve note switches, Humanize and
# NaturalVibrato, the MIDI settings), and MIDI comes in through the atom
# input.
set -euo pipefail
bundle="$1"
uri="$2"

[[ -d "$bundle" ]] || { echo "no bundle at $bundle"; exit 1; }
shopt -s nullglob
files=("$bundle"/*.ttl)
(( ${#files[@]} )) || { echo "no Turtle files in $bundle"; exit 1; }

for f in "${files[@]}"; do
    dir="$(cd "$(dirname "$f")" && pwd)"
    base="file://${dir// /%20}/"
    serdi -i turtle -o ntriples "$f" "$base" > /dev/null || { echo "invalid Turtle: $f"; exit 1; }
done

[[ "$uri" == https://* ]] || { echo "plug-in URI is not an absolute https URI: $uri"; exit 1; }
grep -q "<$uri>" "$bundle/manifest.ttl" || { echo "manifest does not name <$uri>"; exit 1; }

expected="TuneState TuneCorrection Scale Key CorrectionSpeed VibratoAttack VibratoSpeed VibratoAmount PitchShiftingMode Formant Pitch Fine FlattenNote Link Stereo UnisonVoiceCount UnisonDetune UnisonStereo OutputGain DryWet RealTime"
expected="$expected Reference NoteC NoteCSharp NoteD NoteDSharp NoteE NoteF NoteFSharp NoteG NoteGSharp NoteA NoteASharp NoteB"
expected="$expected Humanize NaturalVibrato MidiNotes MidiChannel MidiBendRange"
found=$(cat "${files[@]}" | grep -oE 'rdfs:label "[A-Za-z]+"' | sed -E 's/rdfs:label "([A-Za-z]+)"/\1/' | awk '!seen[$0]++' \
        | grep -xE "$(echo "$expected" | tr ' ' '|')" | tr '\n' ' ' | sed 's/ $//')
if [[ "$found" != "$expected" ]]; then
    echo "parameters declared: $found"
    echo "expected:            $expected"
    exit 1
fi
# MIDI notes are the correction's targets: the atom input carries MIDI.
tr "\n" " " < "$bundle/dsp.ttl" | grep -q "atom:supports[^;]*midi:MidiEvent" || { echo "the atom input does not take MIDI events"; exit 1; }
echo "LV2 bundle OK: ${#files[@]} Turtle files, <$uri>, $(echo "$expected" | wc -w) parameters in order"
