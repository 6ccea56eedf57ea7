/*
 * Shows one octave of pitch-class switches and turns clicks on the keys into writes of the
 * matching host parameters. Host reports, which may come on any thread, only store plain values in
 * atomics and raise pendingUpdate. update(), on the message thread, copies them into shownOn and
 * the ScaleQuantiser `shown`, and repaints only when something visible changed. paint(), keyAt()
 * and toggle() all work from that copied state and from the key geometry that resized() stores in
 * `keys`. attach() must run before clicks can write anything, and stopListening() must run before
 * the object is torn down.
 */
#include "editor/containers/NoteKeyboardContainer.h"

#include "dsp/MusicUtils.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/lookandfeel/Quarvo.h"
#include "parameters/TonraParameterList.h"

#include <cmath>

namespace tonra
{
namespace
{
// The white keys in order, and the white key each black key sits after.
constexpr int whiteKeys[] = { 0, 2, 4, 5, 7, 9, 11 };
// Indexed by position in whiteKeys, so a name is looked up through whiteIndexOf().
constexpr const char* whiteNames[] = { "C", "D", "E", "F", "G", "A", "B" };

// Gives the position of a pitch class among the white keys, or -1 for a black key or any value
// outside 0..11.
int whiteIndexOf(int pitchClass)
{
    for (int i = 0; i < 7; ++i)
        if (whiteKeys[i] == pitchClass)
            return i;
    return -1;
}
} // namespace

NoteKeyboardContainer::NoteKeyboardContainer(ParameterBase* noteC, std::string title_, std::vector<ParameterBase*> linked)
    : UIContainer(noteC, std::move(title_))
{
    // notes[pc] is the switch of pitch class pc. C comes first, then linked[0..10] fill C# to B,
    // so linked[11] is the key and linked[12] is the scale; a shorter list leaves the remaining
    // entries null.
    notes[0] = noteC;
    for (size_t i = 0; i < 11 && i < linked.size(); ++i)
        notes[i + 1] = linked[i];
    if (linked.size() > 11)
        keyParameter = linked[11];
    if (linked.size() > 12)
        scaleParameter = linked[12];
    // Every key starts switched on, and shownOn matches, until the host reports otherwise.
    for (auto& b : on)
        b = true;
    shownOn.fill(true);
    needsUpdate = true;
}

NoteKeyboardContainer::~NoteKeyboardContainer()
{
    stopListening();
}

void NoteKeyboardContainer::stopListening()
{
    // tree is cleared at the end, so a second call, such as the destructor after a re-attach, does
    // nothing.
    if (tree == nullptr)
        return;
    for (auto* p : notes)
        if (p != nullptr)
            tree->removeParameterListener(juce::String(p->id), this);
    for (auto* p : { keyParameter, scaleParameter })
        if (p != nullptr)
            tree->removeParameterListener(juce::String(p->id), this);
    tree = nullptr;
}

void NoteKeyboardContainer::attach(juce::AudioProcessorValueTreeState& tree_)
{
    // Drops any earlier registration so that re-attaching never registers the same listener twice.
    stopListening();
    tree = &tree_;
    auto listen = [this](ParameterBase* p) {
        if (p == nullptr)
            return;
        const juce::String id(p->id);
        tree->addParameterListener(id, this);
        // Pushes the current plain value through parameterChanged, the same way a host report
        // arrives, so the stored state matches the host before the first update().
        if (auto* host = tree->getParameter(id))
            parameterChanged(id, host->convertFrom0to1(host->getValue()));
    };
    for (auto* p : notes)
        listen(p);
    listen(keyParameter);
    listen(scaleParameter);
    // Applies the values gathered above at once instead of waiting for the editor's timer.
    update();
}

void NoteKeyboardContainer::parameterChanged(const juce::String& id, float value)
{
    // Switch values are rounded, so 0.4 counts as off and 0.6 as on; the first matching note wins
    // and returns.
    for (size_t pc = 0; pc < 12; ++pc)
        if (notes[pc] != nullptr && id == juce::String(notes[pc]->id))
        {
            on[pc] = std::round(value) != 0.0f;
            pendingUpdate = true;
            return;
        }
    // Key and scale are stored unclamped here; update() limits them to their ranges. An id that
    // matches nothing still raises pendingUpdate.
    if (keyParameter != nullptr && id == juce::String(keyParameter->id))
        key = (int) std::round(value);
    else if (scaleParameter != nullptr && id == juce::String(scaleParameter->id))
        scale = (int) std::round(value);
    pendingUpdate = true;
}

void NoteKeyboardContainer::update()
{
    // exchange(false) clears the flag before the values are read, so a report that lands during
    // this pass raises the flag again for the next tick.
    if (!pendingUpdate.exchange(false))
        return;
    bool changed = false;
    // Bit pc is set for each switched-on key: C and E on give 0b10001 = 17.
    uint32_t mask = 0;
    for (size_t pc = 0; pc < 12; ++pc)
    {
        const bool now = on[pc].load();
        changed = changed || now != shownOn[pc];
        shownOn[pc] = now;
        if (now)
            mask |= 1u << pc;
    }
    const int k = juce::jlimit(0, 11, key.load());
    if (k != shown.getKey())
    {
        shown.setKey(k);
        changed = true;
    }
    // A scale that is not found leaves the previous degrees in place; the key above is applied
    // either way.
    const auto found = MusicUtils::scalesIntervals.find(scaleIndexToString(juce::jlimit(0, 6, scale.load())));
    if (found != MusicUtils::scalesIntervals.end())
    {
        // The new scale is built on a copy so that old and new membership can be compared for each
        // of the 12 pitch classes before it replaces the shown one.
        ScaleQuantiser next = shown;
        next.setDegrees(found->second.data(), found->second.size());
        for (int pc = 0; pc < 12; ++pc)
            changed = changed || next.inScale(pc) != shown.inScale(pc);
        shown = next;
    }
    shown.setEnabledPitchClasses(mask);
    if (changed)
        repaint();
}

void NoteKeyboardContainer::setMainColor(juce::Colour c)
{
    UIContainer::setMainColor(c);
    repaint();
}

void NoteKeyboardContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    repaint();
}

bool NoteKeyboardContainer::isBlack(int pitchClass) const
{
    return whiteIndexOf(pitchClass) < 0;
}

void NoteKeyboardContainer::resized()
{
    UIContainer::resized();
    auto area = getLocalBounds().toFloat().withTrimmedTop(labelHeight);
    area = area.withTrimmedLeft(getLeftMargin()).withTrimmedRight(getRightMargin());
    area = area.withTrimmedTop(getTopMargin() * 0.5f).withTrimmedBottom(getBottomMargin());
    // Keys about three times as tall as they are wide, at most.
    const float keyWidth = area.getWidth() / 7.0f;
    // With a 140-wide area each white key is 20 wide, so the keyboard is at most 64 high and is
    // centred vertically in any taller area.
    const float height = std::min(area.getHeight(), keyWidth * 3.2f);
    keys = area.withSizeKeepingCentre(area.getWidth(), height);
}

juce::Rectangle<float> NoteKeyboardContainer::getKeyBounds(int pitchClass) const
{
    const float w = keys.getWidth() / 7.0f;
    const int white = whiteIndexOf(pitchClass);
    if (white >= 0)
        return { keys.getX() + w * float(white), keys.getY(), w, keys.getHeight() };
    // A black key straddles the line between the white key below it and the next.
    const int below = whiteIndexOf(pitchClass - 1);
    const float bw = w * 0.62f;
    // Pitch class 1 gives below = 0, so its left edge is at one white width minus half its own
    // 0.62-wide body, centred on the C/D line.
    return { keys.getX() + w * float(below + 1) - bw * 0.5f, keys.getY(), bw, keys.getHeight() * 0.6f };
}

int NoteKeyboardContainer::keyAt(juce::Point<float> p) const
{
    // Black keys are tested first because they lie over the top of the white keys, where both
    // rectangles contain the point.
    for (int pc = 0; pc < 12; ++pc)
        if (isBlack(pc) && getKeyBounds(pc).contains(p))
            return pc;
    for (int pc : whiteKeys)
        if (getKeyBounds(pc).contains(p))
            return pc;
    return -1;
}

void NoteKeyboardContainer::toggle(int pitchClass)
{
    if (pitchClass < 0 || pitchClass > 11 || tree == nullptr || notes[(size_t) pitchClass] == nullptr)
        return;
    auto* host = tree->getParameter(juce::String(notes[(size_t) pitchClass]->id));
    if (host == nullptr)
        return;
    // Starts a new undo transaction so that each click is its own undo step.
    if (tree->undoManager != nullptr)
        tree->undoManager->beginNewTransaction();
    // Writes the opposite of the last host report; on[] itself only changes when that report comes
    // back through parameterChanged.
    const bool wasOn = on[(size_t) pitchClass].load();
    setHostValue(host, wasOn ? 0.0f : 1.0f);
}

void NoteKeyboardContainer::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // keyAt returns -1 off the keys, which toggle() rejects.
    toggle(keyAt(e.position));
}

void NoteKeyboardContainer::setHeldClasses(uint32_t classes)
{
    // Repaints only when the held set actually differs.
    if (classes == held)
        return;
    held = classes;
    repaint();
}

void NoteKeyboardContainer::paint(juce::Graphics& g)
{
    UIContainer::paint(g);
    // Greyed state fades every colour below through this one multiplier.
    const float alpha = isGrey ? 0.4f : 1.0f;
    const float line = std::max(1.0f, CommonLookAndFeel::scaleOf(*this).getRectLineWidth());
    const float w = keys.getWidth() / 7.0f;
    const float fontHeight = std::min(CommonLookAndFeel::scaleOf(*this).getValueFont().getHeight() * 0.7f, w * 0.7f);

    auto drawKey = [&](int pc) {
        const auto r = getKeyBounds(pc).reduced(line * 0.5f);
        const bool black = isBlack(pc);
        const bool scaleNote = shown.inScale(pc);
        const bool lit = shownOn[(size_t) pc];
        juce::Colour fill;
        if (scaleNote)
            fill = mainColour.withMultipliedBrightness(black ? 0.75f : 1.0f).withAlpha(lit ? 0.9f : 0.2f);
        else
            fill = black ? juce::Colour(0xFF2C2C2C) : juce::Colour(0xFF5A5A5A);
        // Black keys are drawn opaque over the white ones.
        g.setColour(Quarvo::background);
        // A black key's fill can be as faint as alpha 0.2, so it is first laid on the opaque
        // background; otherwise the white keys beneath would show through.
        if (black)
            g.fillRect(r);
        g.setColour(fill.withMultipliedAlpha(alpha));
        g.fillRect(r);
        g.setColour(juce::Colours::white.withAlpha(0.45f * alpha));
        g.drawRect(r, line);
        if (isHeld(pc))
        {
            // Held by MIDI: a bar of the MIDI colour across the top of the key.
            g.setColour(heldColour.withMultipliedAlpha(alpha));
            g.fillRect(r.withHeight(std::max(3.0f, r.getHeight() * 0.18f)));
            g.drawRect(r, line * 2.0f);
        }

        if (!lit)
        {
            // Switched off: crossed out near the bottom of the key.
            const float s = std::min(r.getWidth(), r.getHeight()) * 0.3f;
            const auto c = juce::Point<float>(r.getCentreX(), r.getBottom() - s);
            g.setColour(juce::Colours::white.withAlpha(0.8f * alpha));
            const float t = std::max(1.0f, CommonLookAndFeel::scaleOf(*this).getLineWidth() * 0.8f);
            g.drawLine(c.x - s * 0.5f, c.y - s * 0.5f, c.x + s * 0.5f, c.y + s * 0.5f, t);
            g.drawLine(c.x - s * 0.5f, c.y + s * 0.5f, c.x + s * 0.5f, c.y - s * 0.5f, t);
        }
        else if (!black && fontHeight >= 7.0f)
        {
            g.setColour((scaleNote ? Quarvo::background : juce::Colours::white).withAlpha(alpha));
            g.setFont(Quarvo::getFontLight(fontHeight));
            g.drawText(whiteNames[whiteIndexOf(pc)], r.withTrimmedTop(r.getHeight() - fontHeight * 1.3f),
                       juce::Justification::centred, false);
        }
    };
    // White keys are painted first so that the black keys, painted after, cover them.
    for (int pc : whiteKeys)
        drawKey(pc);
    for (int pc = 0; pc < 12; ++pc)
        if (isBlack(pc))
            drawKey(pc);
}
} // namespace tonra
