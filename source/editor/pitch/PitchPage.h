#pragma once

#include "dsp/KeyFinder.h"
#include "dsp/PitchFeed.h"
#include "dsp/ScaleQuantiser.h"
#include "editor/layout/Page.h"
#include "editor/pitch/MidiPanel.h"
#include "editor/pitch/PitchGraph.h"
#include "editor/pitch/PitchHistory.h"
#include "editor/pitch/TuningMeter.h"

#include <vector>

namespace tonra
{
class Section;

// The page that shows what the voice sings and what it is corrected to: the
// scrolling graph on the left, the input's and output's tuners at the top
// right, below them the section with the note switches and the reference
// pitch, and at the bottom the MIDI section (how MIDI notes count, the
// channel, the bend range, LEARN, FIND KEY, PANIC and the MIDI light).
//
// Threads: message thread only. The editor's tick calls refresh() on every
// tick: it takes the points the audio thread left in the feed (always, so
// that the history is there when the page is shown), and while the page is
// shown draws them at the graph's frame rate.
class PitchPage : public Page
{
public:
    // What the correction is set to, from the parameters.
    struct Tuning
    {
        int key = 0;
        int scale = 1;
        uint32_t notes = ScaleQuantiser::allPitchClasses;
        float reference = ScaleQuantiser::defaultReference;
        bool correcting = false;

        bool operator==(const Tuning& o) const
        {
            return key == o.key && scale == o.scale && notes == o.notes && reference == o.reference &&
                   correcting == o.correcting;
        }
    };

    // Editor ticks per frame of the graph (20 frames a second at the
    // editor's 60 ticks) and of the tuners (10 a second: a number that
    // changes faster cannot be read).
    static constexpr int ticksPerFrame = 3;
    static constexpr int ticksPerTunerFrame = 6;

    PitchPage(Section* graphSection, Section* tunerSection, Section* tuningSection, Section* midiSection,
              std::string name);
    ~PitchPage() override;

    void refresh(PitchFeed& feed, const Tuning& tuning, double sampleRate);

    PitchGraph& getGraph() { return graph; }
    TunerPanel& getTuners() { return tuners; }
    MidiPanel& getMidiPanel() { return midiPanel; }
    // The pitch classes MIDI holds (bit 0 is C): marked on the graph's rows,
    // redrawn at once (the rows' background is drawn anew).
    void setHeldNotes(uint32_t classes);
    const PitchHistory& getHistory() const { return history; }
    // The key of what the input has sung since the plug-in's last reset
    // (the feed starting again), fed from every point taken.
    const KeyFinder& getKeyFinder() const { return keyFinder; }

    void resized() override;
    void visibilityChanged() override;

private:
    void applyTuning(const Tuning& t);
    void updateTuners(double sampleRate);

    Section* graphSection;
    Section* tunerSection;
    Section* tuningSection;
    Section* midiSection;
    PitchGraph graph;
    TunerPanel tuners;
    MidiPanel midiPanel;
    PitchHistory history;
    KeyFinder keyFinder;
    uint64_t keyTime = 0;
    std::vector<PitchFeed::Point> incoming;
    Tuning tuning;
    bool tuningKnown = false;
    ScaleQuantiser quantiser;
    int ticks = 0;
};
} // namespace tonra
