#pragma once

#include "editor/DesignRecords.h"
#include "ui/overlays/Overlay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonra
{
// A control offered for typing, bound to the host parameter of the same id.
struct EditableParameter
{
    EditableParameter(juce::RangedAudioParameter* host, const ControlParameter& c)
        : hostParameter(host), control(c)
    {
    }

    juce::RangedAudioParameter* hostParameter;
    ControlParameter control;
};

class ControlEditorParameterDelegate
{
public:
    virtual ~ControlEditorParameterDelegate() = default;
    virtual void onConfirm() = 0;
};

// One row: name, value field in display units, unit, OK, and reset to default.
class ControlEditorParameter : public juce::Component
{
public:
    explicit ControlEditorParameter(ControlEditorParameterDelegate* delegate);

    void setControl(const EditableParameter& p);
    void confirm();
    void resetToDefault();

    // The plain host value for a typed text; always finite.
    float valueForText(const juce::String& text) const;
    juce::String textForCurrentValue() const;

    static juce::String getUnitString(const Parameter* parameter);

    juce::TextEditor& getValueField() { return valueField; }
    juce::Label& getNameLabel() { return nameLabel; }
    juce::Label& getUnitLabel() { return unitLabel; }

    void resized() override;

private:
    bool showsPeriod() const;
    void fitValueFont();

    ControlEditorParameterDelegate* delegate;
    juce::RangedAudioParameter* hostParameter = nullptr;
    ControlParameter control { {}, nullptr };
    juce::Label nameLabel;
    juce::TextEditor valueField;
    juce::Label unitLabel;
    juce::TextButton okButton { "OK" };
    juce::TextButton defaultButton { "Set to default value" };
};

// Typed values for the control that was right-clicked: at most two rows side
// by side over a dimmed editor. Any confirmation, or a press outside the rows,
// closes it.
class ControlEditorOverlay : public Overlay, public ControlEditorParameterDelegate
{
public:
    static constexpr int maxRows = 2;

    ControlEditorOverlay();

    void setControls(std::vector<EditableParameter> controls);
    void onConfirm() override { setVisible(false); }

    ControlEditorParameter& getRow(int i) { return *rows[(size_t) i]; }
    int getControlCount() const { return (int) controls.size(); }
    juce::Rectangle<int> getContentArea() const;

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    std::vector<std::unique_ptr<ControlEditorParameter>> rows;
    std::vector<EditableParameter> controls;
};
} // namespace tonra
