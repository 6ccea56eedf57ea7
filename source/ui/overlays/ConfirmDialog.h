/*
 * Declares the preset confirm dialog and the delegate it reports to. When the action button is
 * pressed, the delegate receives the Action the dialog was last set to.
 */
#pragma once

#include "ui/overlays/Dialog.h"

namespace tonra
{
// Declared ahead so the dialog can hold a pointer to it; the full class needs
// ConfirmDialog::Action and so comes after.
class ConfirmDialogDelegate;

// Asks before a preset file is overwritten or deleted.
class ConfirmDialog : public Dialog
{
public:
    enum Action : int
    {
        DELETE = 0,
        SAVE = 1,
    };

    ConfirmDialog();
    ~ConfirmDialog() override;

    void setActionButton(Action newAction);
    void resized() override;
    void visibilityChanged() override;

    // Not owned; it may stay null.
    ConfirmDialogDelegate* delegate = nullptr;
    juce::Label message;
    juce::TextButton actionButton;
    juce::TextButton cancelButton { "CANCEL" };
    Action action = DELETE;
};

class ConfirmDialogDelegate
{
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void onConfirm(ConfirmDialog::Action action) = 0;
};
} // namespace tonra
