/*
 * Shows a choice parameter as a centred text label over an invisible-text combo box, with optional
 * wrapping arrows. Every user action goes through select, which sends the index to the host
 * parameter when attached. The host's answer comes back through parameterChanged, which only
 * stores selectedIndex and raises pendingUpdate. update then applies it to the label and combo
 * box. Without a host parameter, select sets the flag directly. Menu item ids are index + 1
 * throughout.
 */
#include "editor/containers/DropdownListContainer.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"

#include <cctype>
#include <cmath>

namespace tonra
{
DropdownListContainer::DropdownListContainer(ParameterBase* parameter_, std::string title_,
                                             std::vector<std::string> labels, std::vector<juce::Colour> colours)
    : ListeningContainer(parameter_, std::move(title_)), valueParameter(dynamic_cast<Parameter*>(parameter_)),
      itemColours(std::move(colours))
{
    needsUpdate = true;
    // With a text function, there is one item per integer from minValue to maxValue inclusive.
    // Item i therefore stands for minValue + i, while select sends i itself as the value.
    if (valueParameter != nullptr && valueParameter->textFunction)
    {
        for (int v = (int) valueParameter->minValue; v <= valueParameter->maxValue; ++v)
            items.add(juce::String(valueParameter->textFunction(v)));
    }
    else
    {
        for (const auto& l : labels)
        {
            std::string spaced;
            for (size_t i = 0; i < l.size(); ++i)
            {
                // A space goes before each uppercase letter after the first. For example,
                // "HarmonicMinor" becomes "Harmonic Minor", and "ABC" becomes "A B C".
                if (i > 0 && std::isupper((unsigned char) l[i]))
                    spaced += ' ';
                spaced += l[i];
            }
            items.add(juce::String(spaced));
        }
    }
    lookAndFeel.mainColour = mainColour;
    comboBox.setLookAndFeel(&lookAndFeel);
    rebuildMenu();

    textLabel.setJustificationType(juce::Justification::centred);
    // The label is brought to the front but ignores clicks, so a click on it opens the combo box
    // below. The arrows, added after the combo box, take their own clicks.
    textLabel.setInterceptsMouseClicks(false, false);
    textLabel.setMinimumHorizontalScale(0.5f);
    textLabel.setBorderSize({});
    textLabel.setColour(juce::Label::textColourId, mainColour);
    addAndMakeVisible(textLabel);
    addAndMakeVisible(comboBox);
    addAndMakeVisible(previousButton);
    addAndMakeVisible(nextButton);
    textLabel.toFront(false);
    previousButton.onClick = [this] { onPreviousClick(); };
    nextButton.onClick = [this] { onNextClick(); };
    comboBox.onChange = [this] { onDropdownItemSelected(); };
}

DropdownListContainer::~DropdownListContainer()
{
    // Stopping here detaches the listener before this class's members go. The base destructor's
    // call then finds tree null and does nothing.
    stopListening();
    comboBox.setLookAndFeel(nullptr);
}

void DropdownListContainer::rebuildMenu()
{
    // ComboBox id 0 means no selection, so items are given ids from 1.
    comboBox.clear(juce::dontSendNotification);
    auto* menu = comboBox.getRootMenu();
    for (int i = 0; i < items.size(); ++i)
    {
        // An item without its own colour takes the container's accent.
        const auto colour = (size_t) i < itemColours.size() ? itemColours[(size_t) i] : mainColour;
        menu->addColouredItem(i + 1, items[i], colour, true, false);
    }
}

void DropdownListContainer::useArrows(bool b)
{
    arrows = b;
    previousButton.setVisible(b);
    nextButton.setVisible(b);
    // Relayout so the arrow width drops to 0 or comes back.
    resized();
}

void DropdownListContainer::attach(juce::AudioProcessorValueTreeState& tree_)
{
    // A parameter that is not a value Parameter is never listened to. The list just shows
    // selectedIndex at the next update.
    if (valueParameter == nullptr)
    {
        pendingUpdate = true;
        return;
    }
    ListeningContainer::attach(tree_);
}

void DropdownListContainer::parameterChanged(const juce::String&, float value)
{
    // Only atomics are touched here, so the call does not depend on the thread it arrives on. The
    // components change in update.
    selectedIndex = (int) std::round(value);
    pendingUpdate = true;
}

void DropdownListContainer::setIndex(int i)
{
    selectedIndex = i;
    pendingUpdate = true;
}

void DropdownListContainer::update()
{
    // exchange takes the flag once, so repeated changes between updates cause one repaint of the
    // latest index. StringArray yields an empty string for an index out of range.
    if (!pendingUpdate.exchange(false))
        return;
    const int index = selectedIndex.load();
    textLabel.setText(items[index], juce::dontSendNotification);
    comboBox.setSelectedId(index + 1, juce::dontSendNotification);
}

void DropdownListContainer::select(int index)
{
    selectedIndex = index;
    // When attached, the change reaches the screen only by coming back from the host through
    // parameterChanged.
    if (hostParameter != nullptr)
        setHostValue(hostParameter, (float) index);
    else
        pendingUpdate = true;
}

void DropdownListContainer::onDropdownItemSelected()
{
    // An id of 0, meaning nothing selected, gives -1 and is ignored.
    const int index = comboBox.getSelectedId() - 1;
    if (index < 0)
        return;
    if (hostParameter == nullptr)
    {
        select(index);
        return;
    }
    // Choosing the item already chosen records nothing.
    if (std::lround(hostParameter->convertFrom0to1(hostParameter->getValue())) == index)
        return;
    // A new transaction makes each choice its own undo step.
    if (tree->undoManager != nullptr)
        tree->undoManager->beginNewTransaction();
    select(index);
}

void DropdownListContainer::onPreviousClick()
{
    if (items.isEmpty())
        return;
    const int i = selectedIndex.load();
    // Wraps around: with 5 items, previous from 0 goes to 4, and next from 4 goes to 0.
    select(i <= 0 ? items.size() - 1 : i - 1);
}

void DropdownListContainer::onNextClick()
{
    if (items.isEmpty())
        return;
    const int i = selectedIndex.load();
    select(i >= items.size() - 1 ? 0 : i + 1);
}

void DropdownListContainer::setMainColor(juce::Colour c)
{
    // Items without their own colours carry the accent in the menu, so a new accent rebuilds the
    // menu. The current selection is then restored, because rebuilding clears it.
    if (itemColours.empty() && c != mainColour)
    {
        UIContainer::setMainColor(c);
        rebuildMenu();
        comboBox.setSelectedId(selectedIndex.load() + 1, juce::dontSendNotification);
    }
    UIContainer::setMainColor(c);
    const auto text = isGrey ? c.withAlpha(0.4f) : c;
    lookAndFeel.mainColour = c;
    lookAndFeel.textColour = text;
    lookAndFeel.isGrey = isGrey;
    textLabel.setColour(juce::Label::textColourId, text);
    previousButton.setColor(text);
    nextButton.setColor(text);
    repaint();
}

void DropdownListContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    // Reapplies the current colour so the text, arrows and look-and-feel take the greyed alpha.
    setMainColor(mainColour);
}

void DropdownListContainer::resized()
{
    UIContainer::resized();
    const float lineWidth = CommonLookAndFeel::scaleOf(*this).getLineWidth();
    const float lw = lineWidth * 2.0f;
    const float w = (float) getWidth();
    const float h = getHeight() - labelHeight;
    // The arrow width is the smallest of a quarter of the width, 0.8 of the height and 18 line
    // widths. For example, w = 200, h = 40 and line width 2 give min(50, 32, 36) = 32.
    const float a = arrows ? std::min(w * 0.25f, std::min(0.8f * h, lineWidth * 18.0f)) : 0.0f;
    previousButton.setBounds((int) lw, (int) labelHeight, (int) a, std::max(0, (int) h));
    nextButton.setBounds((int) (w - a), (int) labelHeight, (int) a, std::max(0, (int) h));
    textLabel.setBounds((int) (lw + a), (int) labelHeight, std::max(0, (int) (w - 2 * a - 2 * lw)), std::max(0, (int) (h - lw)));
    textLabel.setFont(CommonLookAndFeel::scaleOf(*this).getValueFont());
    // The combo box covers the full width under the title, so a click anywhere but on an arrow
    // opens the menu.
    comboBox.setBounds(0, (int) labelHeight, getWidth(), std::max(0, (int) h));
}
} // namespace tonra
