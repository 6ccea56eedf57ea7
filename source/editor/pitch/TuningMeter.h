#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// A tuner for one pitch: its name, the note it is heard as, and how far it
// lies from that note in cents on a bar from -50 to +50.
//
// Threads: message thread only. It repaints only when what it shows changes.
class TuningMeter : public juce::Component
{
public:
    struct Reading
    {
        bool voiced = false;
        juce::String note; // "A4"
        int cents = 0;     // from the note, -50 to 50 on the bar

        bool operator==(const Reading& o) const
        {
            return voiced == o.voiced && (!voiced || (note == o.note && cents == o.cents));
        }
        bool operator!=(const Reading& o) const { return !(*this == o); }
    };

    TuningMeter(juce::String name, juce::Colour colour);

    void setReading(const Reading& r);
    const Reading& getReading() const { return reading; }

    void paint(juce::Graphics& g) override;

private:
    juce::String name;
    juce::Colour colour;
    Reading reading;
};

// The input's and the output's meters, one above the other.
class TunerPanel : public juce::Component
{
public:
    TunerPanel(juce::Colour inputColour, juce::Colour outputColour)
        : input("INPUT", inputColour), output("OUTPUT", outputColour)
    {
        addAndMakeVisible(input);
        addAndMakeVisible(output);
        setInterceptsMouseClicks(false, false);
    }

    void resized() override
    {
        auto b = getLocalBounds();
        const int gap = b.getHeight() / 12;
        const int h = (b.getHeight() - gap) / 2;
        input.setBounds(b.removeFromTop(h));
        b.removeFromTop(gap);
        output.setBounds(b.withHeight(h));
    }

    TuningMeter input;
    TuningMeter output;
};
} // namespace tonra
