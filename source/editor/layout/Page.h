#pragma once

#include "editor/DesignRecords.h"
#include "editor/lookandfeel/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tonra
{
// Places sections side by side by their weights, row under row.
class Page : public juce::Component
{
public:
    Page(std::vector<UISection> sections, std::string name);

    const std::vector<UISection>& getSections() const { return sections; }
    const std::string& getName() const { return name; }

    void resized() override;

private:
    std::vector<UISection> sections;
    std::string name;
    float maxRowWidth = 0.0f;
    float totalHeight = 0.0f;
};

class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;
    virtual void onPageSelected(int index) = 0;
};

// Exclusive page buttons, shown only when a design has more than one page.
class PageSelector : public juce::Component
{
public:
    explicit PageSelector(PageSelectorDelegate* delegate);
    ~PageSelector() override;

    void init(std::vector<std::string> names, int current);
    // Shows `index` as the chosen page without telling the delegate.
    void setSelected(int index);
    int getSelected() const;
    void resized() override;

private:
    PageSelectorDelegate* delegate;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    // The chosen page's button is filled off-white with dark text; the others
    // are only outlined, with dimmed text.
    ButtonLookAndFeel lookAndFeel;
};
} // namespace tonra
