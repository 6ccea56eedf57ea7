/*
 * Lays out a page's sections in rows and drives the page switcher. The constructor sums each row's
 * width weights and adds up the tallest height of each row, and resized scales every weight by the
 * page size over those totals. PageSelector makes one radio toggle per page name in init and
 * reports the clicked index to its delegate. All of its toggles share one look and feel, which the
 * destructor detaches from them.
 */
#include "editor/layout/Page.h"

#include "editor/layout/Section.h"

#include <map>

namespace tonra
{
Page::Page(std::vector<UISection> sections_, std::string name_) : sections(std::move(sections_)), name(std::move(name_))
{
    std::map<int, float> rowWidth;
    std::map<int, float> rowHeight;
    for (const auto& s : sections)
    {
        addAndMakeVisible(s.section);
        rowWidth[s.row] += s.width;
        rowHeight[s.row] = std::max(rowHeight[s.row], s.height);
    }
    // The widest row sets the width scale and the row heights stack, so a row narrower than the
    // widest leaves space at its right.
    for (const auto& [row, w] : rowWidth)
        maxRowWidth = std::max(maxRowWidth, w);
    for (const auto& [row, h] : rowHeight)
        totalHeight += h;
}

void Page::resized()
{
    if (maxRowWidth <= 0.0f || totalHeight <= 0.0f)
        return;
    float x = 0.0f, y = 0.0f;
    int currentRow = 0;
    std::vector<float> lefts, bottoms;
    for (const auto& s : sections)
    {
        // A new row starts under the section of the previous row picked by its anchor. Row 0 with
        // widths 2 and 1 and height 2, and a row 1 of height 1 anchored at 1, puts row 1 at x 200
        // and y 200 on a 300 by 300 page.
        if (s.row != currentRow)
        {
            x = lefts.at((size_t) s.anchor);
            y = bottoms.at((size_t) s.anchor);
            lefts.clear();
            bottoms.clear();
            currentRow = s.row;
        }
        const float w = s.width * getWidth() / maxRowWidth;
        const float h = s.height * getHeight() / totalHeight;
        s.section->setBounds((int) x, (int) y, (int) w, (int) h);
        lefts.push_back(x);
        bottoms.push_back(y + h);
        x += w;
    }
}

PageSelector::PageSelector(PageSelectorDelegate* delegate_) : delegate(delegate_)
{
    // The chosen page's button filled off-white with dark text, the others
    // only outlined, with dimmed text: a tinted fill read as chosen too.
    lookAndFeel.customColours = true;
    lookAndFeel.colours[0] = Quarvo::background;
    lookAndFeel.colours[1] = juce::Colours::white.withAlpha(0.55f);
    lookAndFeel.colours[2] = Quarvo::white;
    lookAndFeel.colours[3] = juce::Colours::white.withAlpha(0.18f);
    lookAndFeel.forceSquare = false;
    lookAndFeel.drawOutline = true;
    lookAndFeel.drawGradient = false;
    lookAndFeel.largeText = true;
}

PageSelector::~PageSelector()
{
    for (auto& b : buttons)
        b->setLookAndFeel(nullptr);
}

void PageSelector::init(std::vector<std::string> names, int current)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<juce::ToggleButton>(juce::String(names[i]));
        button->setRadioGroupId(1);
        button->setLookAndFeel(&lookAndFeel);
        button->setClickingTogglesState(true);
        // Set without notification, so building the selector does not report a page change.
        if ((int) i == current)
            button->setToggleState(true, juce::dontSendNotification);
        const int index = (int) i;
        button->onClick = [this, index] {
            if (delegate != nullptr)
                delegate->onPageSelected(index);
        };
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
    resized();
}

void PageSelector::setSelected(int index)
{
    if (index >= 0 && index < (int) buttons.size())
        buttons[(size_t) index]->setToggleState(true, juce::dontSendNotification);
}

int PageSelector::getSelected() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return (int) i;
    return -1;
}

void PageSelector::resized()
{
    if (buttons.empty())
        return;
    // Two pixels go to a one-pixel border; with width 302 and three buttons, each is 100 wide at x
    // 1, 101 and 201.
    const float bw = std::max(0, getWidth() - 2) / (float) buttons.size();
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds((int) (1 + i * bw), 1, (int) bw, std::max(0, getHeight() - 2));
}
} // namespace tonra
