// tonra-pictures OUTPUT_FOLDER
//
// Renders the editor's header, preset browser, dialogs and overlays at the
// design size, and the whole editor in its telling states (design size,
// smallest and largest window, Flatten mode, TUNE off, five unison voices,
// the typed-value editor open on a knob, the pitch page fed a sung phrase),
// into PNG files, without a window or a display. It works on a private,
// empty documents and settings folder, so the user's presets and favourites
// are neither shown nor touched.

#include "FontData.h"
#include "dsp/MusicUtils.h"
#include "dsp/ScaleQuantiser.h"
#include "dsp/TonraDSPKernel.h"
#include "files/FileWriting.h"
#include "editor/lookandfeel/ButtonLookAndFeel.h"
#include "editor/TonraEditor.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "parameters/TonraParameterList.h"
#include "editor/lookandfeel/SliderLookAndFeel.h"
#include "presets/PresetManager.h"
#include "processor/TonraProcessor.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/header/PluginHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace tonra
{
namespace
{
constexpr int designWidth = 1100;
constexpr int designHeight = 590;

// The editor's window as far as these pictures need it: the background, the
// header on top and the overlays below it.
class Window : public juce::Component
{
public:
    // Filling the whole area first makes each snapshot opaque, so any part the children leave
    // uncovered does not come out transparent in the PNG.
    void paint(juce::Graphics& g) override { g.fillAll(Quarvo::background); }
};

// Encodes the image into memory, then writes the bytes in one call. It returns false if either
// step fails. The file writer's error text is collected but not passed on, so each caller prints
// its own message.
bool writePng(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream out;
    if (!juce::PNGImageFormat().writeImageToStream(image, out))
        return false;
    juce::String problem;
    return Files::writeFile(file, out.getData(), out.getDataSize(), true, problem);
}

// The controls' look-and-feels on their own: knobs at minimum, middle and
// maximum, the two bar sliders, a plain toggle off and on, and the section
// power symbol on and off.
class ControlsSheet : public Window
{
public:
    // Everything is built and laid out in the constructor, so the sheet can be snapshotted as soon
    // as it exists. Each knob gets its own look-and-feel because the value text is held on the
    // look, not on the slider.
    ControlsSheet()
    {
        for (auto* look : { &knobLook, &barLook, &centreLook })
            look->mainColour = Quarvo::blue;
        barLook.valueText = "42 %";
        centreLook.fromCentre = true;
        // The three knob positions are the two ends of the 0..1 range and its middle.
        const double values[] = { 0.0, 0.5, 1.0 };
        for (int i = 0; i < 3; ++i)
        {
            knobLooks[i].mainColour = Quarvo::green;
            // The label is built from the same value the knob is set to, so label and position
            // agree. int() truncates, so 0.5 gives "50 %" and 1.0 gives "100 %".
            knobLooks[i].valueText = juce::String(int(values[i] * 100)) + " %";
            knobs[i].setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
            knobs[i].setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            knobs[i].setRange(0.0, 1.0);
            // With dontSendNotification, setting values and toggle states here calls no listeners.
            knobs[i].setValue(values[i], juce::dontSendNotification);
            knobs[i].setLookAndFeel(&knobLooks[i]);
            addAndMakeVisible(knobs[i]);
        }
        dryWet.setSliderStyle(juce::Slider::LinearVertical);
        stereo.setSliderStyle(juce::Slider::LinearHorizontal);
        for (auto* s : { &dryWet, &stereo })
        {
            s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            // Both bars run from -1 to 1. A value of 0.4 sits 70 % of the way along, since (0.4 +
            // 1) / 2 = 0.7.
            s->setRange(-1.0, 1.0);
            s->setValue(0.4, juce::dontSendNotification);
            addAndMakeVisible(*s);
        }
        dryWet.setLookAndFeel(&barLook);
        stereo.setLookAndFeel(&centreLook);

        for (auto* look : { &toggleLook, &powerLook })
            look->mainColour = Quarvo::orange;
        // The toggle reads "FINE" both on and off, so the two toggles differ only in how the look
        // draws the state.
        toggleLook.onText = toggleLook.offText = "FINE";
        powerLook.powerSymbol = powerLook.iconMode = true;
        // In both pairs, index 0 is off and index 1 is on.
        for (int i = 0; i < 2; ++i)
        {
            toggles[i].setToggleState(i == 1, juce::dontSendNotification);
            toggles[i].setLookAndFeel(&toggleLook);
            powers[i].setToggleState(i == 1, juce::dontSendNotification);
            powers[i].setLookAndFeel(&powerLook);
            addAndMakeVisible(toggles[i]);
            addAndMakeVisible(powers[i]);
        }
        // The sheet is the design width but only 300 pixels high. All bounds below are absolute
        // pixels inside it. The knobs are 150 apart starting at x = 20, so they sit at 20, 170 and
        // 320.
        setSize(designWidth, 300);
        for (int i = 0; i < 3; ++i)
            knobs[i].setBounds(20 + i * 150, 20, 130, 130);
        dryWet.setBounds(500, 20, 60, 260);
        stereo.setBounds(600, 20, 300, 40);
        for (int i = 0; i < 2; ++i)
        {
            toggles[i].setBounds(20 + i * 150, 200, 120, 40);
            powers[i].setBounds(320 + i * 80, 195, 50, 50);
        }
    }

    // Clears each child's look-and-feel pointer, so no control still refers to a member look while
    // the members are torn down.
    ~ControlsSheet() override
    {
        for (auto* c : getChildren())
            c->setLookAndFeel(nullptr);
    }

private:
    // The looks are declared before the controls. Members are destroyed in reverse order, so the
    // controls go before the looks they point at.
    SliderLookAndFeel knobLooks[3], knobLook, barLook, centreLook;
    ButtonLookAndFeel toggleLook, powerLook;
    juce::Slider knobs[3], dryWet, stereo;
    juce::ToggleButton toggles[2], powers[2];
};

// Sets a parameter from its plain value. It looks up the DSP parameter by index to get its id,
// then finds the host parameter with that id in the tree state. The plain value is converted to
// the host's 0..1 range before setting, so callers pass values like a key of 9 or a voice count of
// 5 directly.
void setHostValue(TonraProcessor& processor, int index, float plain)
{
    // Precondition: the index must name an existing DSP parameter, and its id must exist in the
    // tree state. Neither lookup result is checked.
    const auto* p = processor.getKernel()->getParameters()->getDSPParameter(index);
    auto* host = processor.getTreeState().getParameter(juce::String(p->id));
    host->setValueNotifyingHost(host->convertTo0to1(plain));
}

// A fresh instance's whole editor, TUNE switched on unless the state says otherwise.
juce::Image editorPicture(int width, int height, const std::function<void(TonraProcessor&, TonraEditor&)>& prepare)
{
    // Each picture gets its own processor and editor, so no state carries over between pictures.
    // Both are destroyed when the function returns.
    std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
    processor->setRateAndBufferSizeDetails(48000, 512);
    processor->prepareToPlay(48000, 512);
    // TUNE is switched on before the editor is created, so the editor starts from that state. A
    // prepare callback can still switch it off.
    setHostValue(*processor, TonraParam::TuneState, 1);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    // A dynamic_cast to a reference throws std::bad_cast if the created editor is of another type.
    auto& tonraEditor = dynamic_cast<TonraEditor&>(*editor);
    // The size is set before prepare runs, so page selections and overlays are set up on an editor
    // already at its final size.
    editor->setSize(width, height);
    if (prepare)
        prepare(*processor, tonraEditor);
    // Two ticks of the editor and of the processor's timer: the editor's
    // requests reach the host, and the host's answers reach the controls.
    for (int i = 0; i < 2; ++i)
    {
        tonraEditor.tick();
        processor->timerCallback();
    }
    return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
}

// What the pitch feed would carry for eight seconds of a sung line in A minor
// with D and F switched off: notes sung a little off, glides, vibrato and
// two pauses; the output pulled to the nearest note left, as the correction
// does at 20 ms.
void feedSungPhrase(TonraProcessor& processor, float reference, uint64_t startSample = 0)
{
    // Only this kernel type has a pitch feed. With any other kernel, nothing is pushed.
    auto* kernel = dynamic_cast<TonraDSPKernel*>(processor.getKernel());
    if (kernel == nullptr)
        return;
    // The rate of the feed's time base. Point times and periods below are counted in its samples.
    const double rate = kernel->pitchFeedRate.load();
    ScaleQuantiser q;
    const auto& minor = MusicUtils::scalesIntervals.at("Natural Minor");
    // The local quantiser is set to the same key and enabled pitch classes that showPitchPage sets
    // on the host, so the fed targets follow that scale. The reference offset o moves notes
    // written on the reference's grid onto the quantiser's note numbers.
    q.setDegrees(minor.data(), minor.size());
    q.setKey(9);
    // Clears bits 2 and 5 from the mask of all pitch classes.
    q.setEnabledPitchClasses(ScaleQuantiser::allPitchClasses & ~((1u << 2) | (1u << 5)));
    q.setReference(reference);
    const float o = q.referenceOffset();

    struct Part
    {
        double until;   // seconds
        double from, to; // sung notes on the reference's grid; -1 for a pause
        double vibrato;  // semitones
    };
    // Each part runs from the previous part's end to its own `until`. When from equals to, the
    // note holds with vibrato; otherwise it glides linearly. For example, the second part glides
    // from 56.85 to 60.3 between 1.2 s and 1.35 s.
    const Part phrase[] = { { 1.2, 56.85, 56.85, 0.1 }, { 1.35, 56.85, 60.3, 0.0 }, { 2.6, 60.3, 60.3, 0.05 },
                            { 2.9, -1, -1, 0.0 },       { 4.2, 62.2, 62.2, 0.08 },  { 4.4, 62.2, 63.7, 0.0 },
                            { 5.4, 63.7, 63.7, 0.4 },   { 5.7, -1, -1, 0.0 },       { 6.8, 67.3, 67.3, 0.12 },
                            { 7.0, 67.3, 65.4, 0.0 },   { 7.5, 65.4, 65.4, 0.05 },  { 7.6, 65.4, 64.2, 0.0 },
                            { 8.3, 64.2, 64.2, 0.1 } };
    // `out` starts at 57, but since `pause` starts true it is replaced by the first target before
    // it is used.
    double t = 0.0, start = 0.0, out = 57.0;
    bool pause = true;
    size_t part = 0;
    while (part < std::size(phrase))
    {
        const auto& p = phrase[part];
        // x runs from 0 at the start of a part to 1 at its end, and sets the position along a
        // glide.
        const double x = (t - start) / (p.until - start);
        PitchFeed::Point point;
        point.time = startSample + uint64_t(t * rate);
        // Pauses are stepped at a 220 Hz period. They still push points, but those points leave
        // the note fields at their defaults.
        double period = rate / 220.0;
        if (p.from >= 0.0)
        {
            // The sung pitch is the glide position, plus a 5.5 Hz vibrato of the part's depth,
            // plus a slow 1.3 Hz drift of 0.03 semitone.
            const double sung = p.from + (p.to - p.from) * x + p.vibrato * std::sin(2.0 * 3.14159265 * 5.5 * t)
                                + 0.03 * std::sin(2.0 * 3.14159265 * 1.3 * t);
            const float in = float(sung) + o;
            // When nearest gives no note, the sung note itself becomes the target.
            const float target = q.nearest(in).value_or(in);
            // After a pause, the output starts on the target instead of gliding from where it last
            // was.
            if (pause)
                out = target;
            pause = false;
            // One-pole smoothing with a 20 ms time constant, with the coefficient worked out for a
            // 1/220 s step. Each point covers 1 - exp(-0.2273), about 20 %, of the remaining
            // distance.
            out += (double(target) - out) * (1.0 - std::exp(-(1.0 / 220.0) / 0.02));
            point.inputNote = in;
            // The output keeps 8 % of the sung note's distance from the target, so it sits
            // slightly off the note.
            point.outputNote = float(out + 0.08 * (double(in) - double(target)));
            point.targetNote = target;
            // The next point is one period of the sung note later, so there is one point per
            // cycle. At 440 Hz and a feed rate of 48000, that is about 109 samples.
            period = rate / double(MusicUtils::noteToFrequency(in));
        }
        else
        {
            pause = true;
        }
        kernel->pitchFeed.push(point);
        t += period / rate;
        // A part ends at the first point at or past its `until`. The next part starts exactly at
        // `until`, so the overshoot is not carried over.
        if (t >= p.until)
        {
            start = p.until;
            ++part;
        }
    }
}

// The pitch page in A minor with D and F switched off, fed a sung phrase.
void showPitchPage(TonraProcessor& p, TonraEditor& e, float reference)
{
    // Key 9, scale 2 and note switches 2 and 5 off are set on the host before the page is shown
    // and the phrase is fed.
    setHostValue(p, TonraParam::Key, 9);
    setHostValue(p, TonraParam::Scale, 2);
    setHostValue(p, TonraParam::Reference, reference);
    setHostValue(p, TonraParam::noteSwitch(2), 0);
    setHostValue(p, TonraParam::noteSwitch(5), 0);
    e.onPageSelected(1);
    feedSungPhrase(p, reference);
}

// The pitch page with MIDI notes in use: A, C and E held on a keyboard,
// LEARN on, after a sung phrase whose key FIND KEY proposes.
void showPitchPageWithMidi(TonraProcessor& p, TonraEditor& e)
{
    setHostValue(p, TonraParam::MidiNotes, 1);
    setHostValue(p, TonraParam::Key, 9);
    setHostValue(p, TonraParam::Scale, 2);
    e.onPageSelected(1);
    // Eight silent stereo blocks of 512 samples go through processBlock. The three note-ons come
    // only in the first block, at sample 0. No note-offs follow, so the notes stay held.
    juce::AudioBuffer<float> buffer(2, 512);
    int blocks = 0;
    for (; blocks < 8; ++blocks)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (blocks == 0)
            for (int note : { 57, 60, 64 })
                midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
        p.processBlock(buffer, midi);
    }
    e.setLearning(true);
    // The phrase's times start after the 8 × 512 = 4096 samples already processed, so they follow
    // the MIDI blocks on the same timeline.
    feedSungPhrase(p, 440.0f, uint64_t(blocks * 512));
}

// Returns the first preset, in library order, that is neither a user preset nor the default.
// Returns nullptr when there is none.
Preset* firstFactoryPreset(PresetManager& library)
{
    for (auto* p : library.presets)
        if (!p->isUser() && !p->isDefault())
            return p;
    return nullptr;
}
} // namespace
} // namespace tonra

int main(int argc, char** argv)
{
    using namespace tonra;

    // Anything but exactly one argument prints the usage and exits with status 2, apart from the
    // status 1 used for failed pictures.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: tonra-pictures OUTPUT_FOLDER\n");
        return 2;
    }

    // Initialises JUCE's GUI support for the whole run, before any component, font or image is
    // created.
    juce::ScopedJuceInitialiser_GUI gui;

    // getNonexistentChildFile picks a name not yet used in the temporary folder, so runs do not
    // share a home.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tonra-pictures", "", false);
    home.getChildFile("Documents").createDirectory();
    home.getChildFile("Settings").createDirectory();
    // Both variables are set before the first processor is created below.
    setenv("TONRA_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_SETTINGS_DIR", home.getChildFile("Settings").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_INFO_URL", "", 1);

    // A relative argument is resolved against the working directory. createDirectory also succeeds
    // when the folder already exists.
    const juce::File outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!outputFolder.createDirectory())
    {
        std::fprintf(stderr, "tonra-pictures: cannot create %s\n", argv[1]);
        return 1;
    }

    // Counts pictures that could not be written. The remaining pictures are still attempted, and
    // any failure makes the exit status 1.
    int failures = 0;
    {
        // This scope's processor, header and window are all gone before the editor pictures build
        // their own processors.
        std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
        auto& library = *processor->getPresetManager();

        // The look-and-feel's sizes are set for the design height before the header is built, and
        // the header height is read from them.
        CommonLookAndFeel::initValues(float(designHeight), false, false);
        const int headerHeight = int(CommonLookAndFeel::getHeaderHeight());

        auto logo = juce::parseXML(juce::String::fromUTF8(FontData::TONRA_svg));
        PluginHeader header(logo.get(), {}, {}, {}, false, TONRA_PRODUCT_ID);
        header.setPresetManager(&library);
        header.setDirectories(library.directories);
        header.setPresets(library.filterPresets());
        // A factory preset is shown as selected only if one exists, setPreset succeeds and a
        // selection results.
        if (auto* preset = firstFactoryPreset(library))
            if (library.setPreset(preset) && library.selectedPreset != nullptr)
                header.selectPreset(library.selectedPreset);
        header.updateUI();

        Window window;
        window.setSize(designWidth, designHeight);
        window.addAndMakeVisible(header);
        header.setBounds(0, 0, designWidth, headerHeight);
        auto& overlays = header.getOverlays();
        // Each overlay is added hidden, below the header and filling the rest of the window. A
        // later show or displayAlert call decides which one appears.
        for (auto* overlay : overlays.overlays)
        {
            window.addChildComponent(*overlay);
            overlay->setBounds(0, headerHeight, designWidth, designHeight - headerHeight);
        }
        auto& browser = *header.getBrowser();

        // Snapshots an area of the window, background included, and writes it. The path goes to
        // stdout on success; on failure a message goes to stderr and the failure is counted.
        auto shoot = [&](const char* name, juce::Rectangle<int> area) {
            const auto file = outputFolder.getChildFile(name);
            if (writePng(window.createComponentSnapshot(area, true, 1.0f), file))
                std::printf("%s\n", file.getFullPathName().toRawUTF8());
            else
            {
                std::fprintf(stderr, "tonra-pictures: cannot write %s\n", file.getFullPathName().toRawUTF8());
                ++failures;
            }
        };

        shoot("header.png", header.getBounds());

        // The header is given a latest version and a web address, then refreshed, for the
        // new-version picture.
        header.latestVersion = "1.1.0";
        header.webUrl = "https://quarvo.audio/help/tonra";
        header.updateUI();
        shoot("header-new-version.png", header.getBounds());

        overlays.show(OverlaysManager::presetBrowser);
        shoot("browser.png", window.getLocalBounds());

        // Each dialog is visible only for its own shot, so the next picture shows the browser
        // without it.
        browser.saveAsDialog.setVisible(true);
        shoot("save-as-dialog.png", window.getLocalBounds());
        browser.saveAsDialog.setVisible(false);

        browser.confirmDialog.setActionButton(ConfirmDialog::DELETE);
        browser.confirmDialog.setVisible(true);
        shoot("delete-confirmation.png", window.getLocalBounds());
        browser.confirmDialog.setVisible(false);

        // The browser and its dialog in the smallest window.
        {
            // Half the design size in both directions gives 550 by 295. The look-and-feel is given
            // the new height first, so the header height is computed for it.
            const int smallWidth = designWidth / 2, smallHeight = designHeight / 2;
            CommonLookAndFeel::setCurrentWindowHeight(float(smallHeight));
            const int smallHeader = int(CommonLookAndFeel::getHeaderHeight());
            window.setSize(smallWidth, smallHeight);
            header.setBounds(0, 0, smallWidth, smallHeader);
            browser.setBounds(0, smallHeader, smallWidth, smallHeight - smallHeader);
            browser.saveAsDialog.setVisible(true);
            shoot("save-as-dialog-smallest.png", window.getLocalBounds());
            browser.saveAsDialog.setVisible(false);
            shoot("browser-smallest.png", window.getLocalBounds());

            // Restores the design height, window size and bounds for the overlays that follow.
            CommonLookAndFeel::setCurrentWindowHeight(float(designHeight));
            window.setSize(designWidth, designHeight);
            header.setBounds(0, 0, designWidth, headerHeight);
            browser.setBounds(0, headerHeight, designWidth, designHeight - headerHeight);
        }

        overlays.show(OverlaysManager::about);
        shoot("about-overlay.png", window.getLocalBounds());

        overlays.displayAlert("The preset could not be saved.");
        shoot("alert-overlay.png", window.getLocalBounds());

        overlays.hideAll();
        // Hides every overlay and detaches all children before the controls sheet is drawn on its
        // own.
        window.removeAllChildren();

        // The sheet is a separate top-level component, snapshotted directly. A failure here is
        // counted but prints no message.
        ControlsSheet controls;
        const auto file = outputFolder.getChildFile("controls.png");
        if (writePng(controls.createComponentSnapshot(controls.getLocalBounds(), true, 1.0f), file))
            std::printf("%s\n", file.getFullPathName().toRawUTF8());
        else
            ++failures;
    }
    {
        using Prepare = std::function<void(TonraProcessor&, TonraEditor&)>;
        struct EditorState
        {
            const char* name;
            int width, height;
            Prepare prepare;
        };
        // Each entry gives a file name, an editor size and an optional prepare step run before the
        // ticks. 550 × 295 is half the design size; 1320 × 708 is 1.2 times it.
        const EditorState states[] = {
            { "editor.png", 1100, 590, {} },
            { "editor-smallest.png", 550, 295, {} },
            { "editor-largest.png", 1320, 708, {} },
            { "editor-flatten.png", 1100, 590,
              [](TonraProcessor& p, TonraEditor&) { setHostValue(p, TonraParam::PitchShiftingMode, 1); } },
            { "editor-tune-off.png", 1100, 590,
              [](TonraProcessor& p, TonraEditor&) { setHostValue(p, TonraParam::TuneState, 0); } },
            { "editor-five-voices.png", 1100, 590,
              [](TonraProcessor& p, TonraEditor&) { setHostValue(p, TonraParam::UnisonVoiceCount, 5); } },
            { "editor-control-editor.png", 1100, 590,
              [](TonraProcessor& p, TonraEditor& e) {
                  // Calls the right-click handler directly, with one ControlParameter labelled
                  // SPEED that wraps the VibratoSpeed parameter.
                  auto* speed = p.getKernel()->getParameters()->getDSPParameter(TonraParam::VibratoSpeed);
                  e.onRightClickOnControl({ ControlParameter("SPEED", speed) });
              } },
            { "pitch-view.png", 1100, 590, [](TonraProcessor& p, TonraEditor& e) { showPitchPage(p, e, 440.0f); } },
            { "pitch-view-smallest.png", 550, 295,
              [](TonraProcessor& p, TonraEditor& e) { showPitchPage(p, e, 440.0f); } },
            { "pitch-view-largest.png", 1320, 708,
              [](TonraProcessor& p, TonraEditor& e) { showPitchPage(p, e, 432.0f); } },
            { "pitch-view-midi.png", 1100, 590, [](TonraProcessor& p, TonraEditor& e) { showPitchPageWithMidi(p, e); } },
        };
        for (const auto& state : states)
        {
            const auto file = outputFolder.getChildFile(state.name);
            if (writePng(editorPicture(state.width, state.height, state.prepare), file))
                std::printf("%s\n", file.getFullPathName().toRawUTF8());
            else
            {
                std::fprintf(stderr, "tonra-pictures: cannot write %s\n", file.getFullPathName().toRawUTF8());
                ++failures;
            }
        }
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
