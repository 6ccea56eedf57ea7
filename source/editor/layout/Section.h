#pragma once

#include "editor/DesignRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tonra
{
class UIContainer;
class OnOffContainer;

// A titled panel that cuts its area into weighted columns of weighted slots.
// With a state parameter of its own it carries a power toggle in its title bar
// and a group that greys its controls while it is off.
class Section : public juce::Component
{
public:
    Section(std::vector<UIColumn> columns, std::string title, juce::Colour colour, int stateParameter,
            int ledParameter, bool hideTitle, bool drawBackground, bool groupControls);
    ~Section() override;

    std::vector<int> getParams() const;
    bool containsParam(int index) const;
    void addControl(int index, UIContainer* container);
    void initControls();
    int getColumnCount() const { return (int) columns.size(); }
    void setColor(juce::Colour c, std::vector<int> excluded);
    // A component that is no parameter's control (a display) filling the
    // area below the title; not owned. The section's columns, if any, share
    // that area with it.
    void setContent(juce::Component* content);
    // With a share above 0, the content takes that share of the width at
    // the right, and the columns the rest beside it.
    void setContentShare(float share) { contentShare = share; }

    juce::Colour getColour() const { return colour; }
    ParameterGroup* getGroup() const { return group.get(); }
    float getTitleHeight() const { return titleHeight; }
    juce::Rectangle<int> getContentBounds() const { return contentBounds; }
    OnOffContainer* getStateButton() const { return stateButton; }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    void displayControls();
    UIContainer* control(int index) const { return controls.at(index); }

    std::vector<UIColumn> columns;
    std::string title;
    juce::Colour colour;
    int stateParameter;
    int ledParameter;
    bool hideTitle;
    bool drawBackground;
    bool groupControls;
    bool stateButtonInTitle = false;
    std::unique_ptr<ParameterGroup> group;
    juce::Label titleLabel;
    juce::Rectangle<int> contentBounds;
    float titleHeight = 0.0f;
    std::map<int, UIContainer*> controls;
    OnOffContainer* stateButton = nullptr;
    UIContainer* led = nullptr;
    juce::Component* content = nullptr;
    float contentShare = 0.0f;
};
} // namespace tonra
