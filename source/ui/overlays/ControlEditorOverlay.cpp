/*
 * Lets the user type exact values for up to two controls. The overlay builds a fixed pair of row
 * components once; setControls binds each row to a host parameter and a control description and
 * hides unused rows. Each row converts between the host's plain value and the text it shows. For
 * rate parameters without RateAsFrequency it shows a period in milliseconds; for custom controls
 * it uses the control's own display range. On OK or Return, the row writes the parsed value to the
 * host inside a change gesture and calls the overlay, which is each row's delegate, and the
 * overlay hides itself.
 */
#include "ui/overlays/ControlEditorOverlay.h"

#include "editor/lookandfeel/Quarvo.h"

#include <cmath>
#include <limits>

namespace tonra
{
namespace
{
// Units the shared parameter model numbers beyond those this product declares.
constexpr int semitonesUnit = 9;
constexpr int angleUnit = 11;
} // namespace

ControlEditorParameter::ControlEditorParameter(ControlEditorParameterDelegate* delegate_) : delegate(delegate_)
{
    for (auto* l : { &nameLabel, &unitLabel })
    {
        l->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(*l);
    }
    nameLabel.setJustificationType(juce::Justification::centred);
    unitLabel.setJustificationType(juce::Justification::centredLeft);
    // The unit text may squeeze to 40% of its width, and without a border it sits flush against
    // the value field.
    unitLabel.setMinimumHorizontalScale(0.4f);
    unitLabel.setBorderSize({});

    const auto field = Quarvo::background.brighter(0.04f);
    valueField.setColour(juce::TextEditor::backgroundColourId, field);
    valueField.setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    valueField.setColour(juce::TextEditor::focusedOutlineColourId, Quarvo::blue);
    valueField.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    // Selecting all on focus makes typing replace the shown value instead of appending to it.
    valueField.setSelectAllWhenFocused(true);
    valueField.onReturnKey = [this] { confirm(); };
    // Refitting on every keystroke shrinks the font as a typed number grows.
    valueField.onTextChange = [this] { fitValueFont(); };
    addAndMakeVisible(valueField);

    for (auto* b : { &okButton, &defaultButton })
    {
        b->setColour(juce::TextButton::buttonColourId, field);
        b->setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
        addAndMakeVisible(*b);
    }
    okButton.setColour(juce::TextButton::textColourOnId, Quarvo::blue);
    defaultButton.setColour(juce::TextButton::textColourOnId, juce::Colours::grey);
    okButton.onClick = [this] { confirm(); };
    defaultButton.onClick = [this] { resetToDefault(); };
}

juce::String ControlEditorParameter::getUnitString(const Parameter* parameter)
{
    if (parameter == nullptr)
        return {};
    // The switch is on int so that the two extra unit numbers can be cases alongside the enum's
    // own values.
    switch ((int) parameter->unit)
    {
        case (int) ParameterUnit::Percent: return "%";
        case (int) ParameterUnit::Seconds: return "s";
        case (int) ParameterUnit::Milliseconds: return "ms";
        case (int) ParameterUnit::Degrees:
        case angleUnit: return juce::String(juce::CharPointer_UTF8("\xc2\xb0"));
        // A rate shows "ms" unless flagged as a frequency, matching showsPeriod.
        case (int) ParameterUnit::Rate: return parameter->hasFlag(RateAsFrequency) ? "Hz" : "ms";
        case (int) ParameterUnit::Frequency: return "Hz";
        case semitonesUnit: return "st";
        case (int) ParameterUnit::Decibels: return "dB";
        default: return {};
    }
}

// True only for Rate parameters without RateAsFrequency. Their value is then shown and typed as a
// period of 1000 / rate ms; for example, a rate of 4 shows as 250.
bool ControlEditorParameter::showsPeriod() const
{
    return control.parameter != nullptr && control.parameter->unit == ParameterUnit::Rate &&
           !control.parameter->hasFlag(RateAsFrequency);
}

void ControlEditorParameter::setControl(const EditableParameter& p)
{
    hostParameter = p.hostParameter;
    control = p.control;
    // Must follow the two assignments above, since textForCurrentValue reads both hostParameter
    // and control.
    valueField.setText(textForCurrentValue(), juce::dontSendNotification);
    nameLabel.setText(control.name, juce::dontSendNotification);
    // A custom control's own unit text wins when it is not empty; otherwise the unit comes from
    // the parameter model.
    unitLabel.setText(control.isCustom && control.unit.isNotEmpty() ? control.unit : getUnitString(control.parameter),
                      juce::dontSendNotification);
    valueField.toFront(false);
    fitValueFont();
}

// Starts at 20% of the row height. If the text is wider than the field minus 10 px of padding, the
// height is scaled by room / needed, never below 1. For example, room 90, needed 120 and height 20
// gives height 15. Before layout the width is 0, so room is not positive and the font is left
// unscaled.
void ControlEditorParameter::fitValueFont()
{
    // The whole number stays readable in the narrow one-row layout.
    juce::Font font = Quarvo::getFontLight(0.2f * getHeight());
    const float room = (float) valueField.getWidth() - 10.0f;
    const float needed = font.getStringWidthFloat(valueField.getText());
    if (needed > room && room > 0.0f)
        font.setHeight(std::max(1.0f, font.getHeight() * room / needed));
    valueField.applyFontToAllText(font);
}

juce::String ControlEditorParameter::textForCurrentValue() const
{
    if (hostParameter == nullptr)
        return {};
    // Plain host value, converted from the stored 0..1 value.
    float v = hostParameter->convertFrom0to1(hostParameter->getValue());
    if (showsPeriod())
        v = 1000.0f / v;
    // For custom controls, the value above is discarded. The normalised host value is mapped
    // through toDisplay, or else linearly between minimum and maximum. For example, minimum -12,
    // maximum 12 and a normalised 0.25 give -6.
    if (control.isCustom)
    {
        v = hostParameter->getValue();
        if (control.toDisplay != nullptr)
            control.toDisplay(control.minimum, control.maximum, &v, 1);
        else
            v = control.minimum + (control.maximum - control.minimum) * v;
    }
    return juce::String(v);
}

// Reads the leading number with strtod. "12.5 ms" gives 12.5 and "abc" gives 0. Text that parses
// to a non-finite value also gives 0, and a huge number is clamped into float range before the
// cast.
float ControlEditorParameter::valueForText(const juce::String& text) const
{
    // The leading number of the text; anything else reads as 0.
    float v = 0.0f;
    const auto trimmed = text.trimStart();
    const char* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    if (end != start && std::isfinite(parsed))
        v = (float) juce::jlimit(-(double) std::numeric_limits<float>::max(),
                                 (double) std::numeric_limits<float>::max(), parsed);

    if (showsPeriod())
    {
        // A period of 0 (or one too short to be a rate) is the fastest rate
        // the parameter allows, never an infinite one.
        const float rate = 1000.0f / v;
        // For example, a typed 250 becomes a rate of 4. Any value still outside the host range is
        // clamped at the end.
        v = std::isfinite(rate) ? rate : std::numeric_limits<float>::max();
    }
    // A typed display value goes back to 0..1 through fromDisplay or the inverse linear map; for
    // -12..12, a typed 6 gives 0.75. A zero-width range gives 0, and a non-finite result gives 0.
    // The result is then clamped and turned into a plain host value.
    if (control.isCustom)
    {
        if (control.fromDisplay != nullptr)
            control.fromDisplay(control.minimum, control.maximum, &v, 1);
        else if (control.maximum != control.minimum)
            v = (v - control.minimum) / (control.maximum - control.minimum);
        else
            v = 0.0f;
        if (!std::isfinite(v))
            v = 0.0f;
        // Custom controls speak in the host's 0..1 travel.
        if (hostParameter != nullptr)
            v = hostParameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, v));
    }
    // The final clamp keeps the value inside the host range, so confirm passes convertTo0to1 an
    // in-range value.
    if (hostParameter != nullptr)
    {
        const auto& range = hostParameter->getNormalisableRange();
        v = juce::jlimit(range.start, range.end, v);
    }
    return v;
}

// The begin and end calls wrap the write so the host sees it as one gesture. The delegate is
// called even without a host parameter, so the overlay always closes.
void ControlEditorParameter::confirm()
{
    if (hostParameter != nullptr)
    {
        const float v = valueForText(valueField.getText());
        hostParameter->beginChangeGesture();
        hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(v));
        hostParameter->endChangeGesture();
    }
    if (delegate != nullptr)
        delegate->onConfirm();
}

void ControlEditorParameter::resetToDefault()
{
    if (hostParameter != nullptr)
    {
        // The parameter model's default, in plain units, is preferred; otherwise the host's
        // normalised default is converted. A custom control's defaultValue is taken as normalised
        // and clamped to 0..1 first.
        float v = control.parameter != nullptr ? control.parameter->defaultValue : hostParameter->convertFrom0to1(hostParameter->getDefaultValue());
        if (control.isCustom)
            v = hostParameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, control.defaultValue));
        hostParameter->beginChangeGesture();
        hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(v));
        hostParameter->endChangeGesture();
    }
    if (delegate != nullptr)
        delegate->onConfirm();
}

// The row has three equal bands: the name on top; the field, unit and OK in the middle; the reset
// button at the bottom. For w = 300 and h = 120: t = 40, the field is (4,44,146,32), the unit
// (154,44,46,32), OK (204,44,92,32) and the default button (4,84,292,32). The max(0, …) calls keep
// sizes non-negative in tiny rows.
void ControlEditorParameter::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = h / 3;
    nameLabel.setBounds(0, 0, w, t);
    nameLabel.setFont(Quarvo::getFontLight(0.25f * h));
    valueField.setBounds(4, t + 4, std::max(0, w / 2 - 4), std::max(0, t - 8));
    // Refitting here uses the field's new width.
    fitValueFont();
    unitLabel.setBounds(w / 2 + 4, t + 4, std::max(0, w / 6 - 4), std::max(0, t - 8));
    unitLabel.setFont(Quarvo::getFontLight(0.2f * h));
    okButton.setBounds(2 * w / 3 + 4, t + 4, std::max(0, w / 3 - 8), std::max(0, t - 8));
    defaultButton.setBounds(4, 2 * h / 3 + 4, std::max(0, w - 8), std::max(0, t - 8));
}

ControlEditorOverlay::ControlEditorOverlay()
{
    backgroundAlpha = 0.95f;
    for (int i = 0; i < maxRows; ++i)
    {
        // Rows are created once with this overlay as their delegate, and are added hidden until
        // setControls shows them.
        rows.push_back(std::make_unique<ControlEditorParameter>(this));
        addChildComponent(*rows.back());
    }
}

void ControlEditorOverlay::setControls(std::vector<EditableParameter> controls_)
{
    // Only two rows exist: further controls are left out.
    if (controls_.size() > (size_t) maxRows)
        controls_.erase(controls_.begin() + maxRows, controls_.end());
    controls = std::move(controls_);
    // Each row past the control count is hidden; the others are bound in order.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i < controls.size())
            rows[i]->setControl(controls[i]);
        rows[i]->setVisible(i < controls.size());
    }
    // The content area depends on how many controls there are, so the rows must be laid out again.
    resized();
}

// The side margin shrinks as controls are added, and the top and bottom margins are 35% each. For
// 1000×600 with one control, g = 400 and the area is 200 wide; with two, g = 200 and the area is
// 600 wide, 300 per row; k = 210 and the height is 180. n is at least 1, so an empty list never
// divides by zero.
juce::Rectangle<int> ControlEditorOverlay::getContentArea() const
{
    const int n = std::max(1, (int) controls.size());
    const int g = (int) (0.4f / n * getWidth());
    const int k = (int) (0.35f * getHeight());
    return { g, k, std::max(0, getWidth() - 2 * g), std::max(0, getHeight() - 2 * k) };
}

void ControlEditorOverlay::resized()
{
    // A press outside the rows closes the overlay (see Overlay::mouseDown).
    contentBounds = getContentArea();
    const auto area = contentBounds;
    const int n = std::max(1, (int) controls.size());
    // With no controls, n is 1, so the first row still gets bounds while hidden.
    for (int i = 0; i < n && i < maxRows; ++i)
        rows[(size_t) i]->setBounds(area.getX() + i * area.getWidth() / n, area.getY(), area.getWidth() / n,
                                    area.getHeight());
}

void ControlEditorOverlay::paint(juce::Graphics& g)
{
    // The editor stays in view, dimmed, so the control being typed for is still recognisable.
    g.fillAll(Quarvo::background.withAlpha(0.6f));
    // The panel fills the same area that resized gives the rows and that mouseDown tests presses
    // against.
    const auto area = getContentArea().toFloat();
    g.setColour(Quarvo::blue.darker(2.0f));
    g.fillRoundedRectangle(area, 0.015f * area.getHeight());
}
} // namespace tonra
