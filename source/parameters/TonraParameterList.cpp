/*
 * Builds the plug-in's parameter set. Each entry is described by a template holding its range,
 * unit, flags, scale, optional curve pair and optional text function, and is added under its index
 * and id. Named integers get their labels from the index-to-string functions, which throw
 * std::out_of_range outside their range instead of returning a default. The list owns every
 * parameter, including the pitch and reference ones created here. It also reports which indices
 * are favourites and which are kept out of randomization.
 */
#include "parameters/TonraParameterList.h"

#include "dsp/MusicUtils.h"
#include "parameters/GenericTemplates.h"

#include <stdexcept>

namespace tonra
{
std::string shiftingModeIndexToString(int index)
{
    // The bounds here must match the 0..1 range of PitchShiftingMode's template, which feeds this
    // function.
    static const char* const names[] = { "Transpose", "Flatten" };
    if (index < 0 || index > 1)
        throw std::out_of_range("shifting mode");
    return names[index];
}

std::string scaleIndexToString(int index)
{
    // There are seven names for Scale's 0..6 range. A name inserted here without widening the
    // check and the template would be unreachable.
    static const char* const names[] = { "Chromatic",        "Major",           "Natural Minor",   "Harmonic Minor",
                                         "Melodic Minor",    "Major Pentatonic", "Minor Pentatonic" };
    if (index < 0 || index > 6)
        throw std::out_of_range("scale");
    return names[index];
}

std::string keyIndexToString(int index)
{
    // Twelve names, in pitch-class order from C, for Key's 0..11 range.
    static const char* const names[] = { "C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                         "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B" };
    if (index < 0 || index > 11)
        throw std::out_of_range("key");
    return names[index];
}

std::string midiNotesIndexToString(int index)
{
    // Three names for MidiNotes' 0..2 range: off, while any note is held, or always.
    static const char* const names[] = { "Off", "Auto", "Only" };
    if (index < 0 || index > 2)
        throw std::out_of_range("MIDI notes");
    return names[index];
}

std::string midiChannelToString(int channel)
{
    if (channel < 0 || channel > 16)
        throw std::out_of_range("MIDI channel");
    // Channel 0 reads "Omni", and 1..16 print as plain numbers, matching MidiChannel's 0..16
    // range.
    return channel == 0 ? "Omni" : std::to_string(channel);
}

ReferenceParameter::ReferenceParameter(int index_, std::string id_, const ParameterTemplate& t, float defaultValue_)
    : Parameter(index_, std::move(id_), t, defaultValue_, 0)
{
}

std::string ReferenceParameter::stringFromValue(float v) const
{
    return stringWithDecimals(v, 1) + "Hz";
}

namespace
{
// Ids of the note switches: plain letters, so that every host lists and
// stores them as they are.
const char* const noteSwitchIds[] = { "NoteC",      "NoteCSharp", "NoteD",      "NoteDSharp", "NoteE",      "NoteF",
                                      "NoteFSharp", "NoteG",      "NoteGSharp", "NoteA",      "NoteASharp", "NoteB" };

ParameterTemplate makeTemplate(float lo, float hi, ParameterUnit unit, int flags, float scale,
                               CurveFunction curve = nullptr, CurveFunction inverse = nullptr,
                               TextFunction text = {})
{
    // Fields not set here keep the ParameterTemplate defaults, so there is no value list and there
    // are no value names.
    ParameterTemplate t;
    t.minValue = lo;
    t.maxValue = hi;
    t.unit = unit;
    t.flags = flags;
    t.scale = scale;
    t.curve = curve;
    t.inverseCurve = inverse;
    t.textFunction = std::move(text);
    return t;
}
} // namespace

// There is one slot per TonraParam index. addDSPParameter() aborts on an id containing ':', and
// at() throws on an index past Count.
TonraParameterList::TonraParameterList() : ParameterList(TonraParam::Count)
{
    using U = ParameterUnit;
    using namespace TonraParam;
    // This is handed to the list below, whose destructor deletes it, so pitchParameter stays a
    // non-owning pointer.
    pitchParameter = new PitchParameter();

    // Parameters are added in this order, not in index order. dspParameters, and with it the order
    // in which checkOutBuffers() visits them, follows this order.
    addTemplate(TuneState, "TuneState", makeTemplate(0, 1, U::OnOff, NoRamp, 1), 0);
    addTemplate(TuneCorrection, "TuneCorrection", makeTemplate(0, 100, U::Percent, NoRamp, 0.01f), 100);
    addTemplate(Scale, "Scale", makeTemplate(0, 6, U::Integer, NoRamp | NamedInteger, 1, nullptr, nullptr, scaleIndexToString), 1);
    addTemplate(Key, "Key", makeTemplate(0, 11, U::Integer, NoRamp | NamedInteger, 1, nullptr, nullptr, keyIndexToString), 0);
    addTemplate(CorrectionSpeed, "CorrectionSpeed",
                makeTemplate(0, 200, U::Milliseconds, NoFlags, 0.001f, GenericTemplates::powThree,
                             GenericTemplates::invertPowThree),
                20);
    addTemplate(VibratoAttack, "VibratoAttack", makeTemplate(0, 10000, U::Milliseconds, NoFlags, 1), 0);
    addTemplate(VibratoSpeed, "VibratoSpeed",
                makeTemplate(0.25f, 20, U::Rate, NoFlags, 1, GenericTemplates::powTwo, GenericTemplates::invertPowTwo), 8);
    addTemplate(VibratoAmount, "VibratoAmount", makeTemplate(0, 100, U::Percent, NoFlags, 0.01f), 0);
    addTemplate(PitchShiftingMode, "PitchShiftingMode",
                makeTemplate(0, 1, U::Integer, NoRamp | NamedInteger, 1, nullptr, nullptr, shiftingModeIndexToString), 0);
    addTemplate(Formant, "Formant", makeTemplate(-12, 12, U::Generic, NoFlags, 1), 0);
    // Stored at whatever index PitchParameter's own constructor gives it.
    addDSPParameter(pitchParameter);
    addTemplate(Fine, "Fine", makeTemplate(0, 1, U::OnOff, NoRamp, 1), 0);
    // Notes 36 to 84, default 60, with text from MusicUtils::noteNumberToNoteName. Unlike the
    // other named integers it carries no NoRamp flag.
    addTemplate(FlattenNote, "FlattenNote",
                makeTemplate(36, 84, U::Integer, NamedInteger, 1, nullptr, nullptr, MusicUtils::noteNumberToNoteName), 60);
    addTemplate(Link, "Link", makeTemplate(0, 1, U::OnOff, NoRamp, 1), 0);
    addTemplate(Stereo, "Stereo", makeTemplate(-180, 180, U::Degrees, NoFlags, 0.0055555557f), 0);
    addTemplate(UnisonVoiceCount, "UnisonVoiceCount", makeTemplate(1, 10, U::Integer, NoRamp, 1), 1);
    addTemplate(UnisonDetune, "UnisonDetune", makeTemplate(0, 100, U::Percent, NoFlags, 0.01f), 20);
    addTemplate(UnisonStereo, "UnisonStereo", makeTemplate(0, 100, U::Percent, NoFlags, 0.01f), 100);
    addTemplate(OutputGain, "OutputGain", makeTemplate(-20, 20, U::Decibels, NoFlags, 1), 0);
    addTemplate(DryWet, "DryWet", makeTemplate(0, 100, U::Percent, NoFlags, 1), 100);
    addTemplate(RealTime, "RealTime", makeTemplate(0, 1, U::OnOff, NoRamp, 1), 0);

    // A4 for the correction, Flatten's note and the pitch display: bands and
    // recordings not tuned to 440 Hz.
    addDSPParameter(new ReferenceParameter(Reference, "Reference", makeTemplate(400, 480, U::Frequency, NoRamp, 1), 440));
    // Twelve switches sit at NoteC + pc, with ids from noteSwitchIds. All default to 1, so every
    // pitch class starts switched on.
    for (int pc = 0; pc < 12; ++pc)
        addTemplate((unsigned long) noteSwitch(pc), noteSwitchIds[pc], makeTemplate(0, 1, U::OnOff, NoRamp, 1), 1);

    // Sustained notes corrected more gently, and the singer's own vibrato
    // put back (or taken out) around the corrected note.
    addTemplate(Humanize, "Humanize", makeTemplate(0, 100, U::Percent, NoFlags, 0.01f), 0);
    addTemplate(NaturalVibrato, "NaturalVibrato", makeTemplate(-100, 100, U::Percent, NoFlags, 0.01f), 0);

    // MIDI notes as the correction's targets: off, while any is held, or
    // always; the channel listened to; the pitch bend's swing.
    addTemplate(MidiNotes, "MidiNotes",
                makeTemplate(0, 2, U::Integer, NoRamp | NamedInteger, 1, nullptr, nullptr, midiNotesIndexToString), 0);
    addTemplate(MidiChannel, "MidiChannel",
                makeTemplate(0, 16, U::Integer, NoRamp | NamedInteger, 1, nullptr, nullptr, midiChannelToString), 0);
    addTemplate(MidiBendRange, "MidiBendRange", makeTemplate(0, 12, U::Integer, NoRamp, 1), 2);
}

std::vector<uint64_t> TonraParameterList::getFavourites()
{
    // Returned as indices, not ids.
    return { TonraParam::Pitch, TonraParam::Formant, TonraParam::Stereo, TonraParam::DryWet };
}

std::vector<uint64_t> TonraParameterList::getUnrandomizable()
{
    // The tuning and the notes belong to the song, not to the sound.
    // So do the two that shape the correction, like its speed.
    std::vector<uint64_t> kept { TonraParam::Key,            TonraParam::Scale,           TonraParam::TuneState,
                                 TonraParam::TuneCorrection, TonraParam::CorrectionSpeed, TonraParam::RealTime,
                                 TonraParam::Reference,      TonraParam::Humanize,        TonraParam::NaturalVibrato,
                                 TonraParam::MidiNotes,      TonraParam::MidiChannel,     TonraParam::MidiBendRange };
    // The twelve note switches join the twelve indices listed above, giving 24 in all.
    for (int pc = 0; pc < 12; ++pc)
        kept.push_back((uint64_t) TonraParam::noteSwitch(pc));
    return kept;
}
} // namespace tonra
