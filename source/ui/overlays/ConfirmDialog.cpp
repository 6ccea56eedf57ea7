/*
 * Confirmation panel before a preset is deleted or overwritten. setActionButton picks the mode,
 * which sets the action button's text and colour and the question shown. The action button reports
 * the stored action to the delegate and then hides the dialog; cancel only hides it. Becoming
 * visible raises the dialog and focuses the action button.
 */
#include "ui/overlays/ConfirmDialog.h"

#include "editor/lookandfeel/Quarvo.h"

namespace tonra
{
ConfirmDialog::ConfirmDialog()
{
    // Dialog, unlike Overlay, does not hide itself on construction, so the dialog starts hidden
    // here.
    setVisible(false);
    message.setJustificationType(juce::Justification::centred);
    message.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(message);

    for (auto* button : { &actionButton, &cancelButton })
    {
        // The buttons use the look-and-feel member inherited from Dialog; the destructor clears
        // these pointers again.
        button->setLookAndFeel(&lookAndFeel);
        addAndMakeVisible(*button);
    }
    setButtonColours(cancelButton, juce::Colours::grey);
    cancelButton.onClick = [this] { setVisible(false); };
    actionButton.onClick = [this] {
        // The delegate is optional; without one, a press only closes the dialog.
        if (delegate != nullptr)
            delegate->onConfirm(action);
        setVisible(false);
    };
    // Delete is the starting mode, so the button text and the question are filled before any call
    // from outside.
    setActionButton(DELETE);
}

ConfirmDialog::~ConfirmDialog()
{
    actionButton.setLookAndFeel(nullptr);
    cancelButton.setLookAndFeel(nullptr);
}

void ConfirmDialog::setActionButton(Action newAction)
{
    action = newAction;
    const bool deleting = action == DELETE;
    actionButton.setButtonText(deleting ? "DELETE" : "SAVE");
    setButtonColours(actionButton, deleting ? Quarvo::red : Quarvo::blue);
    message.setText(deleting ? "Are you sure you want to delete this preset?"
                             : "Are you sure you want to overwrite this preset?",
                    juce::dontSendNotification);
}

void ConfirmDialog::resized()
{
    const float W = float(getWidth()), H = float(getHeight());
    // The panel is a box 40% wide and 20% tall whose top-left corner sits at 30% across and 40%
    // down. d is the row height, e the gap and f half the gap. For H = 500: d = 50, e = 5, f =
    // 2.5; the message is 47.5 tall; both buttons start at y = 255 and are 45 tall; cancel starts
    // 2.5 px right of the middle.
    panelBounds = { 0.3f * W, 0.4f * H, 0.4f * W, 0.2f * H };
    const float d = 0.1f * H, e = 0.1f * d, f = e / 2.0f;
    message.setBounds(juce::Rectangle<float>(0.3f * W, 0.4f * H, 0.4f * W, d - f).toNearestInt());
    message.setFont(lookAndFeel.getLabelFont(message).withHeight(0.5f * (d - f)));
    actionButton.setBounds(juce::Rectangle<float>(0.3f * W, 0.4f * H + d + e, 0.2f * W - f, d - e).toNearestInt());
    cancelButton.setBounds(
        juce::Rectangle<float>(0.3f * W + 0.2f * W + f, 0.4f * H + d + e, 0.2f * W - f, d - e).toNearestInt());
}

void ConfirmDialog::visibilityChanged()
{
    if (!isVisible())
        return;
    // Raises the dialog without taking focus. The action button then takes focus only when it is
    // actually on screen.
    toFront(false);
    if (actionButton.isShowing())
        actionButton.grabKeyboardFocus();
}
} // namespace tonra
