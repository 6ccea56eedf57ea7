/*
 * Provides the shared base of the parameter controls: an upper-cased title label with a height
 * derived from the value font, optional margins, optional side lines, and deferred greying.
 * setIsGrey() only raises stateChanged, and checkState() applies the change later. Right clicks on
 * the container or any child reach handleMouseDown() through ClickListener and are passed to the
 * delegate with the parameter. setHostValue() wraps one host write in a change gesture.
 */
#include "editor/containers/UIContainer.h"

#include "editor/lookandfeel/Quarvo.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"

#include <cctype>

namespace tonra
{
namespace
{
std::string upper(std::string s)
{
    for (auto& c : s)
        c = (char) std::toupper((unsigned char) c);
    return s;
}
} // namespace

UIContainer::UIContainer(std::string title_) : UIContainer(nullptr, std::move(title_)) {}

UIContainer::UIContainer(ParameterBase* parameter_, std::string title_)
    : parameter(parameter_), mainColour(Quarvo::blue), title(upper(std::move(title_)))
{
    label.setText(title, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    // The label lets clicks through to the container below it.
    label.setInterceptsMouseClicks(false, false);
    label.setMinimumHorizontalScale(0.5f);
    label.setBorderSize({});
    addAndMakeVisible(label);
    // A right click on the inner control must reach the container.
    addMouseListener(&clickListener, true);
}

UIContainer::~UIContainer()
{
    removeMouseListener(&clickListener);
}

void UIContainer::setIsGrey(bool grey)
{
    isGrey = grey;
    // Only flags the change; checkState() recolours the title later.
    stateChanged = true;
}

void UIContainer::checkState()
{
    if (!stateChanged)
        return;
    label.setColour(juce::Label::textColourId, juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    repaint();
    stateChanged = false;
}

void UIContainer::setTitle(const std::string& text)
{
    title = upper(text);
    label.setText(title, juce::dontSendNotification);
}

void UIContainer::setDisplayTitle(bool show)
{
    displayTitle = show;
    if (!show)
        labelHeight = 0.0f;
    label.setVisible(show);
    resized();
}

void UIContainer::setUseMargins(bool horizontal, bool vertical)
{
    setUseMargins(horizontal, horizontal, vertical, vertical);
}

void UIContainer::setUseMargins(bool left, bool right, bool top, bool bottom)
{
    margins[0] = left;
    margins[1] = right;
    margins[2] = top;
    margins[3] = bottom;
    resized();
}

float UIContainer::getLeftMargin() const
{
    return margins[0] ? CommonLookAndFeel::scaleOf(*this).getHorizontalMargin() : 0.0f;
}

float UIContainer::getRightMargin() const
{
    return margins[1] ? CommonLookAndFeel::scaleOf(*this).getHorizontalMargin() : 0.0f;
}

float UIContainer::getTopMargin() const
{
    return margins[2] ? CommonLookAndFeel::scaleOf(*this).getVerticalMargin() : 0.0f;
}

float UIContainer::getBottomMargin() const
{
    return margins[3] ? CommonLookAndFeel::scaleOf(*this).getVerticalMargin() : 0.0f;
}

float UIContainer::getLabelHeight() const
{
    return displayTitle ? CommonLookAndFeel::scaleOf(*this).getValueFont().getHeight() * 1.2f : 0.0f;
}

std::string UIContainer::convertStringForDisplay(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A space goes before each capital except the first character: "pitchShift" becomes "PITCH
        // SHIFT".
        if (i > 0 && std::isupper((unsigned char) text[i]))
            out += ' ';
        out += text[i];
    }
    return upper(out);
}

void UIContainer::paint(juce::Graphics& g)
{
    // Draws nothing unless at least two flags exist and one of them is set.
    if (sideLines.size() < 2 || !(sideLines[0] || sideLines[1]))
        return;
    // The lines sit at the vertical centre of the area below the title and run inward from each
    // edge for 0.8 of a horizontal margin.
    const float y = (getHeight() - labelHeight) * 0.5f + labelHeight;
    const float length = CommonLookAndFeel::scaleOf(*this).getHorizontalMargin() * 0.8f;
    const juce::PathStrokeType stroke(CommonLookAndFeel::scaleOf(*this).getLineWidth() * 1.5f, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);
    juce::Path lines;
    if (sideLines[0])
        lines.addLineSegment({ 0.0f, y, length, y }, 0.0f);
    if (sideLines[1])
        lines.addLineSegment({ (float) getWidth(), y, getWidth() - length, y }, 0.0f);
    g.setColour(mainColour);
    g.strokePath(lines, stroke);
}

void UIContainer::resized()
{
    if (!displayTitle)
        return;
    // The title takes 1.2 times the value font's height and its text 0.8 of that band.
    labelHeight = getLabelHeight();
    label.setBounds(0, 0, getWidth(), (int) labelHeight);
    label.setFont(CommonLookAndFeel::scaleOf(*this).getValueFont().withHeight(labelHeight * 0.8f));
}

void UIContainer::handleMouseDown(const juce::MouseEvent& e)
{
    // Only popup-menu clicks are handled, and only with both a delegate and a parameter.
    if (!e.mods.isPopupMenu() || delegate == nullptr || parameter == nullptr)
        return;
    // An empty title falls back to the parameter id spelled out for display.
    const std::string name = title.empty() ? convertStringForDisplay(parameter->id) : title;
    delegate->onRightClickOnControl({ ControlParameter(juce::String(name), dynamic_cast<Parameter*>(parameter)) });
}

void setHostValue(juce::RangedAudioParameter* hostParameter, float plainValue)
{
    if (hostParameter == nullptr)
        return;
    hostParameter->beginChangeGesture();
    // The host takes normalised values, so the plain value is converted first; the begin and end
    // calls mark the write as one gesture.
    hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(plainValue));
    hostParameter->endChangeGesture();
}
} // namespace tonra
