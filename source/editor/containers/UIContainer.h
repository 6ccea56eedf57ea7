#pragma once

#include "editor/DesignRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tonra
{
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;
    virtual void onRightClickOnControl(std::vector<ControlParameter> controls) = 0;
};

// A titled control bound to one host parameter.
//
// Threads: parameter notifications may arrive on any thread; kinds that
// listen only store plain values there and raise a flag. Every visual change
// happens in update(), which the editor calls from its timer on the message
// thread, and which must not repaint unless something changed.
class UIContainer : public juce::Component
{
public:
    explicit UIContainer(std::string title);
    UIContainer(ParameterBase* parameter, std::string title);
    ~UIContainer() override;

    virtual void setParameter(ParameterBase* p) { parameter = p; }
    virtual void attach(juce::AudioProcessorValueTreeState&) {}
    virtual void setMainColor(juce::Colour c) { mainColour = c; }
    virtual void setIsGrey(bool grey);
    virtual void update() { repaint(); }

    juce::Colour getMainColor() const { return mainColour; }
    ParameterBase* getParameter() const { return parameter; }
    bool getIsGrey() const { return isGrey; }
    const std::string& getTitle() const { return title; }

    void setTitle(const std::string& text);
    void setDisplayTitle(bool show);
    void setUseMargins(bool horizontal, bool vertical);
    void setUseMargins(bool left, bool right, bool top, bool bottom);
    float getLeftMargin() const;
    float getRightMargin() const;
    float getTopMargin() const;
    float getBottomMargin() const;
    float getLabelHeight() const;

    // Applies a greying change to the title; cheap when nothing changed.
    void checkState();

    static std::string convertStringForDisplay(const std::string& text);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Right clicks anywhere on the container, its inner control included:
    // they open the typed-value editor for the parameter.
    virtual void handleMouseDown(const juce::MouseEvent& e);

    UIContainerDelegate* delegate = nullptr;
    std::vector<bool> sideLines { false, false };
    bool needsUpdate = false;

protected:
    ParameterBase* parameter = nullptr;
    bool isGrey = false;
    bool stateChanged = false;
    juce::Colour mainColour;
    float labelHeight = 0.0f;
    bool displayTitle = true;
    juce::Label label;
    std::string title;
    bool margins[4] { true, true, true, true };

private:
    // Registered for the container and all its children. A separate listener,
    // because a component listening to itself would hear its own clicks twice.
    struct ClickListener : juce::MouseListener
    {
        explicit ClickListener(UIContainer& o) : owner(o) {}
        void mouseDown(const juce::MouseEvent& e) override { owner.handleMouseDown(e); }
        UIContainer& owner;
    };
    ClickListener clickListener { *this };
};

// Writes a plain value to a host parameter as one gesture, so that hosts
// record it like a control movement.
void setHostValue(juce::RangedAudioParameter* hostParameter, float plainValue);
} // namespace tonra
