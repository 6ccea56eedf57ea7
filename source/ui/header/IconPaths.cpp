/*
 * Builds the vector outlines of the header and browser icons from a box's width and height, with
 * the shapes placed from 0,0. The callers shown stroke these paths into bitmaps rather than
 * filling them.
 */
#include "ui/header/IconPaths.h"

namespace tonra
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

juce::Path UndoPath::path(float, float, float w, float h)
{
    // With a 100x100 box, r is 20 and the arrowhead tip sits at (30,30), with its base at x=42
    // spanning y 24 to 36.
    const float r = 0.2f * h;
    const float x0 = 0.5f * w - r, y0 = 0.5f * h - r;
    juce::Path p;
    p.addTriangle(x0, y0, x0 + 0.12f * h, y0 - 0.06f * h, x0 + 0.12f * h, y0 + 0.06f * h);
    p.startNewSubPath(x0, y0);
    p.lineTo(0.5f * w, y0);
    // The arc starts at the top of the circle, where the line just ended, and runs clockwise to
    // the bottom. The last line then heads back left under the arrow.
    p.addCentredArc(0.5f * w, 0.5f * h, r, r, 0.0f, 0.0f, pi, false);
    p.lineTo(x0 + 0.06f * h, 0.5f * h + r);
    return p;
}

juce::Path DicePath::path(float, float, float w, float h)
{
    // For h=100 the die is 64 wide, and the dots sit 16 from the centre with a radius of 2, giving
    // the five face.
    const float c = 0.64f * h;
    const float cx = 0.5f * w, cy = 0.5f * h;
    juce::Path p;
    p.addRoundedRectangle(cx - c / 2.0f, cy - c / 2.0f, c, c, 0.1f * c);
    const float dot = 0.02f * h;
    const float offsets[][2] = { { 0, 0 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    for (const auto& o : offsets)
    {
        const float px = cx + o[0] * 0.25f * c, py = cy + o[1] * 0.25f * c;
        p.addEllipse(px - dot, py - dot, 2.0f * dot, 2.0f * dot);
    }
    return p;
}

juce::Path StarPath::path(float, float, float, float h)
{
    juce::Path p;
    // Only the height is used, so the star is centred horizontally only when the box is square.
    p.addStar({ 0.5f * h, 0.5f * h }, 5, 0.15f * h, 0.35f * h, 0.0f);
    return p;
}

juce::Path WebUrlPath::path(float, float, float w, float h)
{
    const float c = 0.15f * h, d = 0.15f * w;
    juce::Path p;
    // For 100x100 this draws a box from (50,15) round to (85,50), open at the top right. An arrow
    // then runs from the centre to the corner (85,15), with arms to (62.5,15) and (85,37.5).
    p.startNewSubPath(0.5f * w, c);
    p.lineTo(d, c);
    p.lineTo(d, h - c);
    p.lineTo(w - d, h - c);
    p.lineTo(w - d, 0.5f * h);
    p.startNewSubPath(0.5f * w, 0.5f * h);
    p.lineTo(w - d, c);
    p.lineTo(w - 2.5f * d, c);
    p.lineTo(w - d, c);
    p.lineTo(w - d, 2.5f * c);
    return p;
}

juce::Path PresetPackPath::path(float, float, float w, float h)
{
    const float c = 0.18f * w, d = 0.25f * h;
    juce::Path p;
    // This is a folder outline: the right part of the top is 8% of the height lower than the tab
    // that runs from the left edge to the middle. closeSubPath draws the tab's top edge.
    p.startNewSubPath(c, d);
    p.lineTo(c, h - d);
    p.lineTo(w - c, h - d);
    p.lineTo(w - c, d + 0.08f * h);
    p.lineTo(0.5f * w, d + 0.08f * h);
    p.lineTo(0.5f * w, d);
    p.closeSubPath();
    return p;
}
} // namespace tonra
