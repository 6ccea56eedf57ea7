/*
 * Describes the product's two-page editor as data. The main page has five coloured sections, and
 * the pitch page is built from graph, tuner, tuning and MIDI sections. Rules swap the pitch
 * controls by mode and grey the unison and note controls. The constructor creates and owns every
 * section, page and group. getUiStack hands out the two pages in order, and getUiSettings gives
 * each parameter a title and container kind. The destructor frees the pages before the sections
 * they hold.
 */
#include "editor/TonraDesign.h"

#include "FontData.h"

#include "editor/lookandfeel/Quarvo.h"
#include "editor/layout/Page.h"
#include "editor/layout/Section.h"
#include "editor/pitch/PitchPage.h"
#include "parameters/TonraParameterList.h"

namespace tonra
{
namespace
{
// Arguments in order: index, height, offset, width, and shared indices. By default a slot has no
// offset, a width of 1 and no shared indices.
UIParameter slot(int index, float height, float offset = 0.0f, float width = 1.0f, std::vector<int> shared = {})
{
    return UIParameter { index, height, offset, width, std::move(shared) };
}
} // namespace

TonraDesign::TonraDesign()
{
    using namespace TonraParam;
    // The editor derives its size from these: it opens at 1100×590 unless capped by the display,
    // and resizes from 550×295 up to 1320×708.
    designWidth = 1100;
    designHeight = 590;
    minScale = 0.5f;
    maxScale = 1.2f;

    // The logo is parsed once, from embedded SVG text.
    appLogo = juce::parseXML(juce::String::fromUTF8(FontData::TONRA_svg));

    // KEY and SCALE across the section, the correction's four knobs under
    // them: how far and how fast, and how sustained notes and the singer's
    // own vibrato are treated.
    tuneSection = std::make_unique<Section>(
        std::vector<UIColumn> { { { slot(Key, 0.5f, 0.0f, 2.0f), slot(Scale, 0.5f, 0.0f, 2.0f), slot(TuneCorrection, 1.0f),
                                    slot(CorrectionSpeed, 1.0f) },
                                  1.0f },
                                { { slot(Humanize, 1.0f, 1.0f), slot(NaturalVibrato, 1.0f) }, 1.0f } },
        "TUNE", Quarvo::green, TuneState, -1, false, true, true);
    // FINE sits over the pitch knob's upper left corner: the knob moves up by
    // FINE's height. LINK sits in the narrow middle column at the knob's mid-height.
    voiceSection = std::make_unique<Section>(
        std::vector<UIColumn> {
            { { slot(PitchShiftingMode, 0.39f, 0.0f, 2.15f), slot(Fine, 0.22f, 0.0f, 0.2f),
                slot(Pitch, 1.8f, -0.22f, 1.0f, { FlattenNote }), slot(Stereo, 0.63f, 0.0f, 2.15f) },
              1.0f },
            { { slot(Link, 0.6f, 1.1f) }, 0.15f },
            { { slot(Formant, 1.8f, 0.39f) }, 1.0f } },
        "TONRA", Quarvo::blue, -1, -1, false, true, true);
    vibratoSection = std::make_unique<Section>(
        std::vector<UIColumn> { { { slot(VibratoAttack, 1.0f), slot(VibratoSpeed, 1.0f), slot(VibratoAmount, 1.0f) }, 1.0f } },
        "VIBRATO", Quarvo::orange, -1, -1, false, true, true);
    unisonSection = std::make_unique<Section>(
        std::vector<UIColumn> {
            { { slot(UnisonVoiceCount, 1.0f), slot(UnisonDetune, 1.0f), slot(UnisonStereo, 1.0f) }, 1.0f } },
        "UNISON", Quarvo::red, -1, -1, false, true, true);
    outputSection = std::make_unique<Section>(
        std::vector<UIColumn> { { { slot(OutputGain, 1.0f), slot(DryWet, 1.7f), slot(RealTime, 0.3f) }, 1.0f } },
        "OUTPUT", Quarvo::outputGrey, -1, -1, false, true, true);

    // Index 0 of the page order. The pitch page is index 1, and with two pages the editor shows
    // its page selector.
    page = std::make_unique<Page>(
        std::vector<UISection> { { tuneSection.get(), 2.0f, 0, 1.0f, 0 },
                                 { vibratoSection.get(), 1.0f, 0, 1.0f, 0 },
                                 { voiceSection.get(), 4.0f, 0, 1.0f, 0 },
                                 { unisonSection.get(), 1.0f, 0, 1.0f, 0 },
                                 { outputSection.get(), 1.0f, 0, 1.0f, 0 } },
        "TONRA");

    // The pitch page: the graph and the tuners are displays, not controls;
    // the keyboard of note switches sits over the reference knob.
    graphSection = std::make_unique<Section>(std::vector<UIColumn> {}, "PITCH", Quarvo::green, -1, -1, false, true, false);
    tunerSection = std::make_unique<Section>(std::vector<UIColumn> {}, "TUNER", Quarvo::green, -1, -1, false, true, false);
    tuningSection = std::make_unique<Section>(
        std::vector<UIColumn> { { { slot(NoteC, 1.0f), slot(Reference, 1.25f) }, 1.0f } }, "TUNING", Quarvo::green, -1,
        -1, false, true, true);
    // MIDI notes as the correction's targets, a strip under the graph: how
    // they count, the channel, the bend range, then the actions.
    midiSection = std::make_unique<Section>(
        std::vector<UIColumn> { { { slot(MidiNotes, 1.0f) }, 1.5f },
                                { { slot(MidiChannel, 1.0f) }, 0.8f },
                                { { slot(MidiBendRange, 1.0f) }, 0.6f } },
        "MIDI", Quarvo::mauve, -1, -1, true, true, true);
    // The pitch page takes the four sections directly rather than as columns.
    pitchPage = std::make_unique<PitchPage>(graphSection.get(), tunerSection.get(), tuningSection.get(),
                                            midiSection.get(), "PITCH");

    // While PitchShiftingMode is 0, PITCH, FINE and LINK are shown. While it is 1, only NOTE
    // (FlattenNote) is shown. In the editor, any other value hides all four.
    mutableGroup = std::make_unique<MutableGroup>(PitchShiftingMode, std::vector<std::vector<int>> { { Pitch, Fine, Link }, { FlattenNote } });
    // Detune and spread mean nothing with a single voice.
    unisonGroup = std::make_unique<ParameterGroup>(
        std::vector<ParameterGroup::StateParameter> { { UnisonVoiceCount, { 2, 3, 4, 5, 6, 7, 8, 9, 10 } } },
        std::vector<int> { UnisonDetune, UnisonStereo }, false);
    // The note switches act only while TUNE is on.
    notesGroup = std::make_unique<ParameterGroup>(std::vector<ParameterGroup::StateParameter> { { TuneState, {} } },
                                                  std::vector<int> { NoteC }, false);
}

TonraDesign::~TonraDesign()
{
    // The pages hold the sections as children; they go first.
    page.reset();
    // Both pages are freed here, before the member sections they hold.
    pitchPage.reset();
}

std::vector<Page*> TonraDesign::getUiStack()
{
    // The order here is the page index used by the page selector and the processor's current page.
    return { page.get(), pitchPage.get() };
}

std::map<int, ParameterUISettings> TonraDesign::getUiSettings()
{
    using namespace TonraParam;
    // Only title, type and labels vary. The remaining settings are empty or false, and no custom
    // container is set.
    const auto entry = [](std::string title, int type, std::vector<std::string> labels = {}) {
        return ParameterUISettings(std::move(title), type, {}, false, std::move(labels), { false, false }, {});
    };
    // KEY, SCALE and CHANNEL give no labels, so the editor fills their dropdowns from the
    // parameters' value names. The on/off entries repeat one label twice.
    return {
        { DryWet, entry("DRY/WET", ContainerType::Slider) },
        { OutputGain, entry("GAIN", ContainerType::Knob) },
        { RealTime, entry("REALTIME", ContainerType::OnOff, { "REAL TIME", "REAL TIME" }) },
        { PitchShiftingMode, entry("MODE", ContainerType::Radio) },
        { Pitch, entry("PITCH", ContainerType::Knob) },
        { Fine, entry("FINE", ContainerType::OnOff, { "FINE", "FINE" }) },
        { FlattenNote, entry("NOTE", ContainerType::Knob) },
        { Formant, entry("FORMANT", ContainerType::Knob) },
        { Link, entry("LINK", ContainerType::OnOff, { "=", "=" }) },
        { Stereo, entry("STEREO", ContainerType::Slider) },
        { VibratoAttack, entry("ATTACK", ContainerType::Knob) },
        { VibratoSpeed, entry("SPEED", ContainerType::Knob) },
        { VibratoAmount, entry("AMOUNT", ContainerType::Knob) },
        { UnisonVoiceCount, entry("VOICES", ContainerType::Knob) },
        { UnisonDetune, entry("DETUNE", ContainerType::Knob) },
        { UnisonStereo, entry("STEREO", ContainerType::Knob) },
        { TuneState, entry("", ContainerType::OnOff) },
        { TuneCorrection, entry("CORRECTION", ContainerType::Knob) },
        { Scale, entry("SCALE", ContainerType::DropdownList) },
        { Key, entry("KEY", ContainerType::DropdownList) },
        { CorrectionSpeed, entry("SPEED", ContainerType::Knob) },
        { Humanize, entry("HUMANIZE", ContainerType::Knob) },
        { NaturalVibrato, entry("NATURAL VIBRATO", ContainerType::Knob) },
        { Reference, entry("REFERENCE", ContainerType::Knob) },
        { MidiNotes, entry("MIDI NOTES", ContainerType::Radio) },
        { MidiChannel, entry("CHANNEL", ContainerType::DropdownList) },
        { MidiBendRange, entry("BEND", ContainerType::Knob) },
        // The keyboard shows all twelve switches, and the key's scale.
        { NoteC, ParameterUISettings("NOTES", TonraContainerType::NoteKeyboard,
                                     { NoteCSharp, NoteD, NoteDSharp, NoteE, NoteF, NoteFSharp, NoteG, NoteGSharp, NoteA,
                                       NoteASharp, NoteB, Key, Scale },
                                     false, {}, { false, false }, {}) },
        { NoteCSharp, entry("", ContainerType::None) },
        { NoteD, entry("", ContainerType::None) },
        { NoteDSharp, entry("", ContainerType::None) },
        { NoteE, entry("", ContainerType::None) },
        { NoteF, entry("", ContainerType::None) },
        { NoteFSharp, entry("", ContainerType::None) },
        { NoteG, entry("", ContainerType::None) },
        { NoteGSharp, entry("", ContainerType::None) },
        { NoteA, entry("", ContainerType::None) },
        { NoteASharp, entry("", ContainerType::None) },
        { NoteB, entry("", ContainerType::None) },
    };
}
} // namespace tonra
