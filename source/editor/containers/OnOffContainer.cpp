/*
 * Drives one on/off button from its host parameter. Host reports, which may come on any thread,
 * store the rounded value in the atomic `state` and raise pendingUpdate. update() then copies that
 * value to the button on the message thread without firing its click handler. A click does not
 * toggle the button itself: updateState() writes the opposite value to the host as one gesture,
 * and the button follows only when the host reports back.
 */
#include "editor/containers/OnOffContainer.h"

#include <cmath>

namespace tonra
{
OnOffContainer::OnOffContainer(Parameter* parameter_, std::string title_, std::vector<std::string> labels)
    : ListeningContainer(parameter_, std::move(title_))
{
    // The button's look only ever reflects the host value through update().
    button.setClickingTogglesState(false);
    addAndMakeVisible(button);
    setStringValues(labels);
    lookAndFeel.mainColour = mainColour;
    button.setLookAndFeel(&lookAndFeel);
    needsUpdate = true;
    button.onClick = [this] { updateState(); };
}

OnOffContainer::~OnOffContainer()
{
    // lookAndFeel is declared after the button and so is destroyed first; the button must drop its
    // pointer to it beforehand.
    stopListening();
    button.setLookAndFeel(nullptr);
}

void OnOffContainer::setStringValues(const std::vector<std::string>& labels)
{
    // One label is shown in both states, two give the on and off text, and any other count leaves
    // the texts unchanged.
    if (labels.size() == 1)
    {
        lookAndFeel.onText = lookAndFeel.offText = juce::String(labels[0]);
    }
    else if (labels.size() == 2)
    {
        lookAndFeel.onText = juce::String(labels[0]);
        lookAndFeel.offText = juce::String(labels[1]);
    }
}

void OnOffContainer::setForceSmall(bool b)
{
    forceSmall = b;
    resized();
}

void OnOffContainer::setForceSquare(bool b)
{
    lookAndFeel.forceSquare = b;
    repaint();
}

void OnOffContainer::setIsStateButton()
{
    setDisplayTitle(false);
    lookAndFeel.powerSymbol = true;
    lookAndFeel.iconMode = true;
    lookAndFeel.onText = lookAndFeel.offText = {};
    isStateButton = true;
}

void OnOffContainer::parameterChanged(const juce::String&, float value)
{
    state = std::round(value) != 0.0f;
    pendingUpdate = true;
}

void OnOffContainer::update()
{
    if (pendingUpdate.exchange(false))
        button.setToggleState(state.load(), juce::dontSendNotification);
}

void OnOffContainer::updateState()
{
    if (tree != nullptr && tree->undoManager != nullptr)
        tree->undoManager->beginNewTransaction();
    const bool wasOn = state.load();
    state = !wasOn;
    setHostValue(hostParameter, wasOn ? 0.0f : 1.0f);
}

void OnOffContainer::setMainColor(juce::Colour c)
{
    UIContainer::setMainColor(c);
    lookAndFeel.mainColour = c;
    repaint();
}

void OnOffContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    button.repaint();
}

void OnOffContainer::resized()
{
    UIContainer::resized();
    const float w = (float) getWidth();
    // forceSmall makes a square one third of the width: a width of 90 gives a 30 by 30 box,
    // centred below the title, before margins are taken off.
    const float bw = forceSmall ? w / 3.0f : w;
    const float bh = forceSmall ? w / 3.0f : getHeight() - labelHeight;
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    button.setBounds((int) (left + (w - bw) * 0.5f), (int) (top + ((getHeight() - labelHeight - bh) * 0.5f + labelHeight)),
                     std::max(0, (int) (bw - (left + right))), std::max(0, (int) (bh - (top + bottom))));
}
} // namespace tonra
