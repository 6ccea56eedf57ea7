#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's height-based scaling: every line width, margin, font and bar
// height follows the window height, so the whole editor scales as the user
// resizes it. The values are process-wide, like the look and feel they feed:
// they are set when the first editor of a processor opens and every editor
// then only reports its current height.
//
// Message thread only.
namespace EditorScale
{
// Sizes are designed at this window height.
constexpr float referenceHeight = 360.0f;

void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector);
void setCurrentWindowHeight(float height);
float getCurrentRatio();

juce::Font getValueFont();
juce::Font getTitleFont();
float getLineWidth();
float getRectLineWidth();
float getHorizontalMargin();
float getVerticalMargin();
float getHeaderHeight();
float getPageSelectorHeight();
float getKeyboardHeight();
} // namespace EditorScale
