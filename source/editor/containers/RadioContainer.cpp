/*
 * Builds one toggle button per value of a choice parameter and keeps exactly one of them lit.
 * Button values come from the label positions or from the parameter's whole range. A click writes
 * its button's value to the host as one undoable gesture. Host reports, which may come on any
 * thread, store the value in selectedIndex, and update() on the message thread lights the button
 * at that position.
 */
#include "editor/containers/RadioContainer.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"

namespace tonra
{
RadioContainer::RadioContainer(Parameter* parameter_, std::string title_, std::vector<std::string> labels)
    : ListeningContainer(parameter_, std::move(title_))
{
    needsUpdate = true;
    lookAndFeel.mainColour = mainColour;
    if (!labels.empty())
    {
        for (size_t i = 0; i < labels.size(); ++i)
            addButton((int) i, labels[i]);
    }
    else if (parameter_ != nullptr && parameter_->textFunction)
    {
        // Range 0 to 3 gives four buttons with values 0, 1, 2 and 3, labelled by textFunction.
        // With no labels and no textFunction there are no buttons, and resized() does nothing.
        for (int v = (int) parameter_->minValue; v <= parameter_->maxValue; ++v)
            addButton(v, parameter_->textFunction(v));
    }
}

RadioContainer::~RadioContainer()
{
    // lookAndFeel is declared after buttons and so dies first, so each button must forget it here.
    stopListening();
    for (auto& b : buttons)
        b->setLookAndFeel(nullptr);
}

void RadioContainer::addButton(int value, const std::string& text)
{
    auto button = std::make_unique<CustomToggleButton>();
    auto* b = button.get();
    addAndMakeVisible(b);
    b->setLookAndFeel(&lookAndFeel);
    b->setButtonText(juce::String(text).toUpperCase());
    b->setClickingTogglesState(false);
    // The raw pointer stays valid because `buttons` owns each button for the container's whole
    // life.
    b->onClick = [this, b, value] { updateState(b, value); };
    buttons.push_back(std::move(button));
}

void RadioContainer::setIsHorizontal(bool b)
{
    isHorizontal = b;
    resized();
}

void RadioContainer::setForceAdapt(bool b)
{
    forceAdapt = b;
    resized();
}

void RadioContainer::parameterChanged(const juce::String&, float value)
{
    // The cast truncates toward zero rather than rounding.
    selectedIndex = (int) value;
    pendingUpdate = true;
}

void RadioContainer::update()
{
    if (!pendingUpdate.exchange(false))
        return;
    const int index = selectedIndex.load();
    // selectedIndex is used as a button position; one outside 0..count-1 leaves every button as it
    // was.
    if (index < 0 || index >= (int) buttons.size())
        return;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState((int) i == index, juce::dontSendNotification);
}

void RadioContainer::updateState(juce::ToggleButton* button, int value)
{
    // Pressing the button already on changes nothing and records nothing.
    if (button->getToggleState())
        return;
    if (tree != nullptr && tree->undoManager != nullptr)
        tree->undoManager->beginNewTransaction();
    setHostValue(hostParameter, (float) value);
}

void RadioContainer::setMainColor(juce::Colour c)
{
    UIContainer::setMainColor(c);
    lookAndFeel.mainColour = c;
    repaint();
}

void RadioContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    repaint();
}

void RadioContainer::resized()
{
    UIContainer::resized();
    const int n = (int) buttons.size();
    if (n == 0)
        return;
    const float gap = CommonLookAndFeel::scaleOf(*this).getRectLineWidth();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    const float aw = getWidth() - (left + right);
    for (int i = 0; i < n; ++i)
    {
        float x, y, bw, bh;
        if (isHorizontal)
        {
            // Horizontal: n buttons share the inner width less n-1 gaps, so a width of 100 with 3
            // buttons and a gap of 2 gives buttons 32 wide at offsets 0, 34 and 68.
            bw = (aw - (n - 1) * gap) / n;
            bh = getHeight() - labelHeight - (bottom + top);
            x = left + (bw * i + gap * i);
            y = top + labelHeight;
        }
        else
        {
            // Vertical with forceAdapt: the width is capped at the height below the title and the
            // column is centred.
            bw = forceAdapt ? std::min(aw, getHeight() - labelHeight) : aw;
            bh = (getHeight() - labelHeight - (bottom + top) - (n - 1) * gap) / n;
            x = (getWidth() - bw) * 0.5f;
            y = gap * i + (top + labelHeight + bh * i);
        }
        buttons[(size_t) i]->setBounds((int) x, (int) y, std::max(0, (int) bw), std::max(0, (int) bh));
    }
}
} // namespace tonra
