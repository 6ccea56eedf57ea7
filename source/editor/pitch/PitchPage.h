#pragma once

#include "dsp/PitchFeed.h"
#include "dsp/ScaleQuantiser.h"
#include "editor/layout/Page.h"
#include "editor/pitch/PitchGraph.h"
#include "editor/pitch/PitchHistory.h"
#include "editor/pitch/TuningMeter.h"

#include <vector>

namespace tonra
{
class Section;

// The page that shows what the voice sings and what it is corrected to: the
// scrolling graph on the left, the input's and output's tuners at the top
// right, and below them the section with the note switches and the
// reference pitch.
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

    PitchPage(Section* graphSection, Section* tunerSection, Section* tuningSection, std::string name);
    ~PitchPage() override;

    void refresh(PitchFeed& feed, const Tuning& tuning, double sampleRate);

    PitchGraph& getGraph() { return graph; }
    TunerPanel& getTuners() { return tuners; }
    const PitchHistory& getHistory() const { return history; }

    void resized() override;
    void visibilityChanged() override;

private:
    void applyTuning(const Tuning& t);
    void updateTuners(double sampleRate);

    Section* graphSection;
    Section* tunerSection;
    Section* tuningSection;
    PitchGraph graph;
    TunerPanel tuners;
    PitchHistory history;
    std::vector<PitchFeed::Point> incoming;
    Tuning tuning;
    bool tuningKnown = false;
    ScaleQuantiser quantiser;
    int ticks = 0;
};
} // namespace tonra
