/*
 * Builds one panel of the editor from its column records. The constructor decides whether the
 * state parameter gets a toggle in the title bar and sets up the parameter group; the builder then
 * hands each control over through addControl, and initControls colours them. resized computes the
 * inner area and title bar and places the toggle, LED and optional content; displayControls then
 * sizes each slot's control from the column and slot weights. Controls sit in a map keyed by
 * parameter index and are read with at, so every slot and shared index must be added before
 * initControls or setColor run.
 */
#include "editor/layout/Section.h"

#include "editor/containers/OnOffContainer.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
Section::Section(std::vector<UIColumn> columns_, std::string title_, juce::Colour colour_, int stateParameter_,
                 int ledParameter_, bool hideTitle_, bool drawBackground_, bool groupControls_)
    : columns(std::move(columns_)),
      title(std::move(title_)),
      colour(colour_),
      stateParameter(stateParameter_),
      ledParameter(ledParameter_),
      hideTitle(hideTitle_),
      drawBackground(drawBackground_),
      groupControls(groupControls_)
{
    // The toggle goes in the title only when no slot already shows the state parameter as a
    // control of its own.
    if (stateParameter >= 0)
    {
        stateButtonInTitle = true;
        for (const auto& column : columns)
            for (const auto& slot : column.parameters)
                if (slot.index == stateParameter)
                    stateButtonInTitle = false;
        // Without groupControls the group gets an empty list of grouped parameters; with it, the
        // list holds every slot index and its shared indices.
        std::vector<int> grouped;
        if (groupControls)
            for (const auto& column : columns)
                for (const auto& slot : column.parameters)
                {
                    grouped.push_back(slot.index);
                    grouped.insert(grouped.end(), slot.sharedSlot.begin(), slot.sharedSlot.end());
                }
        group = std::make_unique<ParameterGroup>(
            std::vector<ParameterGroup::StateParameter> { { stateParameter, {} } }, grouped, false);
    }
    if (!hideTitle)
    {
        title = juce::String(title).toUpperCase().toStdString();
        titleLabel.setText(title, juce::dontSendNotification);
        titleLabel.setJustificationType(juce::Justification::centred);
        titleLabel.setColour(juce::Label::textColourId, colour);
        titleLabel.setInterceptsMouseClicks(false, false);
        // Narrow sections squeeze their title rather than cut it short.
        titleLabel.setMinimumHorizontalScale(0.4f);
        titleLabel.setBorderSize({});
        addAndMakeVisible(titleLabel);
    }
}

Section::~Section() = default;

// Lists every parameter this section needs a control for: the title toggle first, then the LED,
// then each slot followed by the indices sharing its place.
std::vector<int> Section::getParams() const
{
    std::vector<int> params;
    if (stateParameter >= 0 && stateButtonInTitle)
        params.push_back(stateParameter);
    if (ledParameter >= 0)
        params.push_back(ledParameter);
    for (const auto& column : columns)
        for (const auto& slot : column.parameters)
        {
            params.push_back(slot.index);
            params.insert(params.end(), slot.sharedSlot.begin(), slot.sharedSlot.end());
        }
    return params;
}

bool Section::containsParam(int index) const
{
    // Rebuilds the whole list on each call, so the cost grows with the section's parameter count.
    const auto params = getParams();
    return std::find(params.begin(), params.end(), index) != params.end();
}

void Section::addControl(int index, UIContainer* container)
{
    addAndMakeVisible(container);
    // The state parameter becomes the title toggle only when the constructor placed it there;
    // otherwise it falls through and is stored like any other control.
    if (index == stateParameter && stateButtonInTitle)
    {
        stateButton = dynamic_cast<OnOffContainer*>(container);
        jassert(stateButton != nullptr);
        if (stateButton != nullptr)
            stateButton->setIsStateButton();
    }
    else if (index == ledParameter)
    {
        led = container;
        led->setDisplayTitle(false);
    }
    else
    {
        // A second control for the same index replaces the first in the map.
        controls[index] = container;
    }
}

void Section::initControls()
{
    if (stateButton != nullptr)
        stateButton->setMainColor(colour);
    if (led != nullptr)
        led->setMainColor(colour);
    for (const auto& column : columns)
        for (const auto& slot : column.parameters)
        {
            control(slot.index)->setMainColor(colour);
            // Shared indices start hidden, so only the slot's own control is visible after this;
            // they still take the section colour.
            for (int shared : slot.sharedSlot)
            {
                control(shared)->setVisible(false);
                control(shared)->setMainColor(colour);
            }
        }
}

void Section::setColor(juce::Colour c, std::vector<int> excluded)
{
    colour = c;
    titleLabel.setColour(juce::Label::textColourId, c);
    if (stateButton != nullptr)
        stateButton->setMainColor(c);
    if (led != nullptr)
        led->setMainColor(c);
    // Indices listed in excluded keep their current colour; the title, toggle and LED always take
    // the new one.
    const auto isExcluded = [&](int i) { return std::find(excluded.begin(), excluded.end(), i) != excluded.end(); };
    for (const auto& column : columns)
        for (const auto& slot : column.parameters)
        {
            if (!isExcluded(slot.index))
                control(slot.index)->setMainColor(c);
            for (int shared : slot.sharedSlot)
                if (!isExcluded(shared))
                    control(shared)->setMainColor(c);
        }
    repaint();
}

void Section::setContent(juce::Component* c)
{
    if (content != nullptr)
        removeChildComponent(content);
    content = c;
    // Withdrawing the content lays nothing out: it happens as the editor
    // closes, when the section's controls may already be gone.
    if (content != nullptr)
    {
        addAndMakeVisible(content);
        resized();
    }
}

void Section::resized()
{
    const int mv = (int) CommonLookAndFeel::scaleOf(*this).getVerticalMargin();
    const int mh = (int) CommonLookAndFeel::scaleOf(*this).getHorizontalMargin();
    const auto local = getLocalBounds();
    // contentBounds is the local area inset by the two margins on each side, clamped so that a
    // small section never gets a negative size.
    contentBounds = { local.getX() + mv, local.getY() + mh, std::max(0, local.getWidth() - 2 * mv),
                      std::max(0, local.getHeight() - 2 * mh) };

    if (hideTitle)
    {
        titleHeight = 0.0f;
    }
    else
    {
        const auto font = CommonLookAndFeel::scaleOf(*this).getTitleFont();
        titleLabel.setFont(font);
        // The title bar is 10% taller than the title font. With the title hidden its height is 0,
        // and then the toggle and LED are sized to nothing too.
        titleHeight = font.getHeight() * 1.1f;
        // The power switch takes the left end of the title bar; the title keeps clear of it.
        const int left = stateButton != nullptr ? std::max(contentBounds.getX(), (int) titleHeight) : contentBounds.getX();
        titleLabel.setBounds(left, contentBounds.getY(), std::max(0, contentBounds.getRight() - left), (int) titleHeight);
    }
    if (stateButton != nullptr)
        stateButton->setBounds(0, contentBounds.getY(), (int) titleHeight, (int) titleHeight);
    if (led != nullptr)
        led->setBounds((int) (getWidth() - titleHeight), contentBounds.getY(), (int) titleHeight, (int) titleHeight);
    if (content != nullptr)
    {
        auto area = contentBounds.withTrimmedTop((int) titleHeight);
        // A share of 0.4 on a 300-wide area gives the content the right 120 pixels; a share of 0
        // gives it the whole area below the title.
        if (contentShare > 0.0f)
            area = area.removeFromRight((int) std::round(float(area.getWidth()) * contentShare));
        content->setBounds(area);
    }
    displayControls();
}

void Section::displayControls()
{
    // Laid out once every control is in place (a content may be set, and
    // the section sized, before the builder adds them).
    for (const auto& column : columns)
        for (const auto& slot : column.parameters)
            if (controls.count(slot.index) == 0)
                return;

    // Each column's height in units is the sum of its slots' heights and offsets. The tallest
    // column sets the vertical unit, and the column width weights together set the horizontal one.
    float maxRows = 0.0f;
    float totalWidth = 0.0f;
    for (const auto& column : columns)
    {
        float rows = 0.0f;
        for (const auto& slot : column.parameters)
            rows += slot.height + slot.offset;
        // A column whose sum is NaN is left out of the tallest-column search.
        if (!std::isnan(rows))
            maxRows = std::max(maxRows, rows);
        totalWidth += column.width;
    }
    if (maxRows <= 0.0f || totalWidth <= 0.0f)
        return;

    const float beside = contentBounds.getWidth() * (content != nullptr ? 1.0f - contentShare : 1.0f);
    // A 300 by 200 content area with a 20-pixel title, a tallest column of 4 units and width
    // weights 1 and 2 gives units of 45 by 100 pixels, before any content share narrows the width.
    const float unitH = (contentBounds.getHeight() - titleHeight) / maxRows;
    const float unitW = beside / totalWidth;
    float colX = 0.0f;
    for (const auto& column : columns)
    {
        float d = 0.0f;
        for (const auto& slot : column.parameters)
        {
            d += slot.offset;
            // One pixel of overlap so that truncation never opens a gap.
            const juce::Rectangle<int> bounds((int) (colX * unitW + contentBounds.getX()),
                                              (int) (titleHeight + (d * unitH + contentBounds.getY())),
                                              (int) (column.width * slot.width * unitW + 1),
                                              (int) (slot.height * unitH + 1));
            // Slot widths are fractions of their column, so width 0.5 in a column of weight 2
            // spans one unit; controls sharing the slot get identical bounds.
            control(slot.index)->setBounds(bounds);
            for (int shared : slot.sharedSlot)
                control(shared)->setBounds(bounds);
            d += slot.height;
        }
        colX += column.width;
    }
}

void Section::paint(juce::Graphics& g)
{
    if (!drawBackground)
        return;
    const auto b = getLocalBounds();
    // The fill fades from 21% to 1% of the section colour from top to bottom, inset one pixel on
    // every side.
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.21f), 0.0f, (float) (b.getY() + 1), colour.withAlpha(0.01f),
                                           0.0f, (float) std::max(0, b.getHeight() - 2), false));
    g.fillRect(b.getX() + 1, b.getY() + 1, std::max(0, b.getWidth() - 2), std::max(0, b.getHeight() - 2));
}
} // namespace tonra
