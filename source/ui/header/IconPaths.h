#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tonra
{
// Shapes of the header's and browser's icons, computed for a box of the given
// size (the box position is ignored).
class IconPath
{
public:
    virtual ~IconPath() = default;
    virtual juce::Path path(float x, float y, float width, float height) = 0;
};

class UndoPath : public IconPath
{
public:
    juce::Path path(float x, float y, float width, float height) override;
};

class DicePath : public IconPath
{
public:
    juce::Path path(float x, float y, float width, float height) override;
};

class StarPath : public IconPath
{
public:
    juce::Path path(float x, float y, float width, float height) override;
};

class WebUrlPath : public IconPath
{
public:
    juce::Path path(float x, float y, float width, float height) override;
};

class PresetPackPath : public IconPath
{
public:
    juce::Path path(float x, float y, float width, float height) override;
};
} // namespace tonra
