/*
 * Drains the pitch feed into the history on every refresh, applies a changed tuning to the
 * quantiser and graph, and feeds each new point to the key finder even while hidden. While the
 * page is shown, a tick counter spaces out graph advances and tuner updates, and the tuners
 * average the last 60 ms of history.
 */
#include "editor/pitch/PitchPage.h"

#include "dsp/MusicUtils.h"
#include "editor/layout/Section.h"
#include "editor/lookandfeel/Quarvo.h"
#include "parameters/TonraParameterList.h"

#include <cmath>

namespace tonra
{
namespace
{
// The tuners read the last 60 ms of points; without a voiced one in it they
// show no note.
constexpr double tunerSeconds = 0.06;

// Any note at or below -1000 counts as unvoiced.
bool voiced(float note)
{
    return note > -1000.0f;
}
} // namespace

PitchPage::PitchPage(Section* graphSection_, Section* tunerSection_, Section* tuningSection_, Section* midiSection_,
                     std::string name_)
    : Page({ { graphSection_, 6.0f, 0, 0.8f, 0 },
             { tunerSection_, 2.0f, 0, 0.4f, 0 },
             { tuningSection_, 2.0f, 1, 0.6f, 1 },
             { midiSection_, 6.0f, 2, 0.2f, 0 } },
           std::move(name_)),
      graphSection(graphSection_),
      tunerSection(tunerSection_),
      tuningSection(tuningSection_),
      midiSection(midiSection_),
      tuners(Quarvo::orange, Quarvo::blue),
      midiPanel(midiSection_->getColour()),
      incoming(PitchFeed::defaultCapacity)
{
    graph.inputColour = Quarvo::orange;
    graph.outputColour = Quarvo::blue;
    graph.rowColour = Quarvo::green;
    graphSection->setContent(&graph);
    tunerSection->setContent(&tuners);
    midiSection->setContent(&midiPanel);
    midiSection->setContentShare(0.4f);
}

// Null content keeps the sections from pointing at members that are destroyed with this page.
PitchPage::~PitchPage()
{
    graphSection->setContent(nullptr);
    tunerSection->setContent(nullptr);
    midiSection->setContent(nullptr);
}

void PitchPage::resized()
{
    // The graph takes the left three quarters, the MIDI section a strip
    // under it; the tuners and the tuning section share the right quarter.
    const int w = getWidth();
    const int h = getHeight();
    // At 800 by 600 the graph gets 600 by 486, the MIDI strip is 114 high below it, the tuners get
    // 200 by 240, and the tuning section is 360 high under them.
    const int left = w * 3 / 4;
    const int graphHeight = (int) std::round(h * 0.81f);
    const int top = (int) std::round(h * 0.4f);
    graphSection->setBounds(0, 0, left, graphHeight);
    midiSection->setBounds(0, graphHeight, left, h - graphHeight);
    tunerSection->setBounds(left, 0, w - left, top);
    tuningSection->setBounds(left, top, w - left, h - top);
}

void PitchPage::setHeldNotes(uint32_t classes)
{
    // When the page is shown, a change redraws the graph at once rather than at the next frame.
    if (classes == graph.getHeldClasses())
        return;
    graph.setHeldClasses(classes);
    if (isVisible())
        graph.advance(history);
}

void PitchPage::visibilityChanged()
{
    if (isVisible())
    {
        // Frames were missed while hidden, so everything is redrawn; tick 0 then updates both the
        // graph and the tuners.
        graph.redrawAll();
        ticks = 0;
    }
}

void PitchPage::applyTuning(const Tuning& t)
{
    // The first call always applies; later calls apply only when some field differs.
    if (tuningKnown && t == tuning)
        return;
    tuning = t;
    tuningKnown = true;
    // An unknown scale name leaves the previous degrees in place.
    const auto found = MusicUtils::scalesIntervals.find(scaleIndexToString(juce::jlimit(0, 6, t.scale)));
    if (found != MusicUtils::scalesIntervals.end())
        quantiser.setDegrees(found->second.data(), found->second.size());
    quantiser.setKey(t.key);
    quantiser.setEnabledPitchClasses(t.notes);
    quantiser.setReference(t.reference);
    graph.setTuning(quantiser);
}

void PitchPage::refresh(PitchFeed& feed, const Tuning& t, double sampleRate)
{
    const size_t count = feed.read(incoming.data(), incoming.size());
    history.append(incoming.data(), count);
    applyTuning(t);
    // Without a sample rate the times cannot become seconds, so the key finder gets nothing.
    if (sampleRate > 0.0)
        for (size_t i = 0; i < count; ++i)
        {
            const auto& p = incoming[i];
            if (p.time < keyTime)
                keyFinder.clear(); // the plug-in was reset: what is heard from now on
            keyTime = p.time;
            // Unvoiced points reach the key finder as -1.
            keyFinder.point(double(p.time) / sampleRate,
                            voiced(p.inputNote) ? p.inputNote - quantiser.referenceOffset() : -1.0f);
        }
    graph.setSampleRate(sampleRate);
    if (!isVisible())
        return;
    // Ticks 0, 3 and 6 advance the graph; ticks 0, 6 and 12 update the tuners.
    const int tick = ticks++;
    if (tick % ticksPerFrame == 0)
        graph.advance(history);
    if (tick % ticksPerTunerFrame == 0)
        updateTuners(sampleRate);
}

void PitchPage::updateTuners(double sampleRate)
{
    TuningMeter::Reading in, out;
    if (!history.empty() && sampleRate > 0.0)
    {
        const uint64_t latest = history.latestTime();
        // At 48 kHz the span is 2880 samples; a history shorter than that is searched from 0.
        const uint64_t span = uint64_t(tunerSeconds * sampleRate);
        double inSum = 0.0, outSum = 0.0;
        int inCount = 0, outCount = 0;
        float target = -1500.0f;
        for (size_t i = history.firstAtOrAfter(latest > span ? latest - span : 0); i < history.size(); ++i)
        {
            const auto& p = history[i];
            if (voiced(p.inputNote))
            {
                inSum += p.inputNote;
                ++inCount;
            }
            // The last target in the window becomes the output's aim.
            if (voiced(p.outputNote) && voiced(p.targetNote))
            {
                outSum += p.outputNote;
                ++outCount;
                target = p.targetNote;
            }
        }
        const auto reading = [&](double note, float aim) {
            TuningMeter::Reading r;
            r.voiced = true;
            r.note = MusicUtils::noteNumberToNoteName((int) std::lround(aim - quantiser.referenceOffset()));
            // A note of 69.23 aimed at 69 reads +23 cents.
            r.cents = (int) std::lround((note - double(aim)) * 100.0);
            return r;
        };
        if (inCount > 0)
        {
            // The input against the note it is pulled to, or its nearest
            // note while nothing is corrected.
            const float note = float(inSum / inCount);
            // When nearest gives nothing, or nothing is being corrected, the nearest grid note
            // becomes the aim.
            const auto aim = tuning.correcting ? quantiser.nearest(note) : std::nullopt;
            in = reading(note, aim ? *aim : quantiser.nearestOnGrid(note));
        }
        if (outCount > 0)
            out = reading(outSum / outCount, target);
    }
    // When nothing was voiced, the default readings stand and are shown as a dash.
    tuners.input.setReading(in);
    tuners.output.setReading(out);
}
} // namespace tonra
