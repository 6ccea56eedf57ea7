/*
 * Builds three buttons that share one ButtonLookAndFeel coloured from the panel colour, forwards
 * their clicks to optional callbacks, and paints a round activity light. The editor pushes state
 * in through setLearning, setProposal and setActivity. setLearning sets the toggle without
 * notification, so onLearn does not fire, and the other two return early when nothing changed, so
 * repeated calls cost no repaint.
 */
#include "editor/pitch/MidiPanel.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/lookandfeel/Quarvo.h"

#include <algorithm>

namespace tonra
{
MidiPanel::MidiPanel(juce::Colour colour_) : colour(colour_)
{
    look.customColours = true;
    look.colours[0] = Quarvo::background;
    look.colours[1] = colour;
    look.colours[2] = colour;
    look.colours[3] = colour;
    look.largeText = true;
    for (auto* b : { &learn, &findKey, &panic })
    {
        b->setLookAndFeel(&look);
        addAndMakeVisible(*b);
    }
    learn.setClickingTogglesState(true);
    findKey.setEnabled(false); // until there is a key to propose
    findKey.setAlpha(0.45f);
    learn.setTooltip("Learn a scale from MIDI: the first note played clears the note switches, every note played "
                     "switches its pitch class on");
    findKey.setTooltip("The key of what has been sung since the last reset; a click sets KEY and SCALE to it");
    panic.setTooltip("Release every MIDI note");
    // Each callback may be left unset, hence the checks; LEARN passes its state after the click
    // has toggled it.
    learn.onClick = [this] {
        if (onLearn)
            onLearn(learn.getToggleState());
    };
    findKey.onClick = [this] {
        if (onFindKey)
            onFindKey();
    };
    panic.onClick = [this] {
        if (onPanic)
            onPanic();
    };
}

MidiPanel::~MidiPanel()
{
    // The buttons are detached from the shared look before the members are destroyed.
    for (auto* b : { &learn, &findKey, &panic })
        b->setLookAndFeel(nullptr);
}

void MidiPanel::setLearning(bool on)
{
    learn.setToggleState(on, juce::dontSendNotification);
}

void MidiPanel::setProposal(const juce::String& key)
{
    if (key == proposal)
        return;
    proposal = key;
    // An empty key restores the default label and dims the button; "a minor" shows KEY: A MINOR.
    findKey.setButtonText(key.isEmpty() ? juce::String("FIND KEY") : "KEY: " + key.toUpperCase());
    findKey.setEnabled(key.isNotEmpty());
    findKey.setAlpha(key.isNotEmpty() ? 1.0f : 0.45f);
}

void MidiPanel::setActivity(bool on)
{
    if (on == active)
        return;
    active = on;
    // Only the light's integer bounds plus one pixel are repainted, enough to cover its 1-pixel
    // outline.
    repaint(light.getSmallestIntegerContainer().expanded(1));
}

void MidiPanel::resized()
{
    // LEARN, PANIC and the light on the top row, FIND KEY (which names a
    // key) across the bottom one.
    auto area = getLocalBounds();
    // Example: height 70 gives gap 5, row 32 and dot 14 (16 capped), a 14-pixel light centred in a
    // 28-pixel slot.
    const int gap = std::max(2, area.getHeight() / 14);
    const int row = (area.getHeight() - gap) / 2;
    auto top = area.removeFromTop(row);
    area.removeFromTop(gap);
    const float dot = std::min(float(row) * 0.5f, 14.0f);
    light = top.removeFromRight(int(dot * 2.0f)).toFloat().withSizeKeepingCentre(dot, dot);
    top.removeFromRight(gap);
    learn.setBounds(top.removeFromLeft((top.getWidth() - gap) / 2));
    top.removeFromLeft(gap);
    panic.setBounds(top);
    // Trimmed by the light's slot and the gap, so its right edge lines up with PANIC's.
    findKey.setBounds(area.withTrimmedRight(int(dot * 2.0f) + gap));
}

void MidiPanel::paint(juce::Graphics& g)
{
    g.setColour(active ? colour : colour.withAlpha(0.2f));
    g.fillEllipse(light);
    g.setColour(colour.withAlpha(0.6f));
    g.drawEllipse(light, 1.0f);
}
} // namespace tonra
