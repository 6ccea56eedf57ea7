// The editor in a window of its own (run under Xvfb): nothing ticks it but the
// display's refresh, as in a host.

#include "editor/TonraEditor.h"
#include "editor/containers/DropdownListContainer.h"
#include "parameters/TonraParameterList.h"
#include "processor/TonraProcessor.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tonra
{
namespace
{
// Runs the message loop until the condition holds or the time is up.
template <typename Condition>
bool runUntil(Condition condition, double milliseconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    return condition();
}
} // namespace

TEST(EditorOnScreen, FollowsTheHostOnTheDisplayRefreshAndStopsWhenClosed)
{
    // JUCE's X11 layer ignores the errors that window-manager properties
    // missing from a bare display (Xvfb) raise only in a standalone program,
    // which this one then is; it must be so before X is first opened.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
    auto* key = processor->getTreeState().getParameter("Key");
    std::unique_ptr<TonraEditor> editor(dynamic_cast<TonraEditor*>(processor->createEditor()));
    auto* list = dynamic_cast<DropdownListContainer*>(editor->getContainer(TonraParam::Key));
    ASSERT_NE(list, nullptr);
    // The key's list shows what the tick last took from the parameter.
    const auto shows = [&](float value) {
        return list->getTextLabel().getText() == key->getText(key->convertTo0to1(value), 100);
    };

    editor->addToDesktop(0);
    editor->setVisible(true);
    for (const float value : { 5.0f, 9.0f })
    {
        key->setValueNotifyingHost(key->convertTo0to1(value));
        EXPECT_TRUE(runUntil([&] { return shows(value); }, 2000.0)) << value;
    }

    // Off screen nothing ticks it; a tick brings it up to date.
    editor->removeFromDesktop();
    key->setValueNotifyingHost(key->convertTo0to1(2.0f));
    EXPECT_FALSE(runUntil([&] { return shows(2.0f); }, 300.0));
    editor->tick();
    EXPECT_TRUE(shows(2.0f));
}
} // namespace tonra
