/*
 * Checks address opening with real child processes, and quit, focus and reachability on plain
 * Application objects. The opener is replaced by touch, whose created file reveals the argument it
 * got, or by a program name that does not exist. Tests that look for such files first call
 * waitForDesktopOpens(), because the child runs alongside the test.
 */
#include "engine/services/application.h"

#include <gtest/gtest.h>

#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, AddressesAreRecordedButNotHandedToTheDesktopByDefault) {
    ScratchFolder folder;
    Application app;
    // Had the opener been started, touch would have created the file, so its absence shows that
    // nothing ran.
    app.setDesktopOpener("touch");
    app.openUrl((folder / "first").string());
    app.openUrl("https://example.com/privacy?a=1&b=2");
    app.waitForDesktopOpens();
    EXPECT_EQ(app.openedUrls(),
              (std::vector<std::string>{(folder / "first").string(), "https://example.com/privacy?a=1&b=2"}));
    EXPECT_FALSE(fs::exists(folder / "first"));
}

// `touch` stands in for xdg-open: the file it creates shows what argument it received.
TEST(ApplicationTest, DesktopOpenerReceivesTheAddressAsOneUninterpretedArgument) {
    ScratchFolder folder;
    // A shell would split this name at the space and the semicolon and run the part in
    // parentheses. Passed as one argument, it is simply an odd file name.
    const std::string address = (folder / "a b;touch injected$(touch also) 'q'").string();
    Application app;
    app.setDesktopOpener("touch");
    app.setDesktopOpenEnabled(true);
    app.openUrl(address);
    app.waitForDesktopOpens();
    EXPECT_TRUE(fs::exists(address));
    // The stray names are relative, so a shell would have created these files in the current
    // folder rather than the scratch one.
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_FALSE(fs::exists("also"));
    // Exactly one entry: the address was not broken into several file names.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(ApplicationTest, AddressesTheOpenerWouldMisreadAreRecordedAndNotHandedOver) {
    for (const char* address : {"", "-", "--help", "-n foo"}) {
        LogCapture log;
        Application app;
        app.setDesktopOpener("no-program-should-be-started");
        app.setDesktopOpenEnabled(true);
        app.openUrl(address);
        EXPECT_EQ(app.openedUrls(), std::vector<std::string>{address});
        EXPECT_TRUE(log.contains("not an address")) << "address '" << address << "'";
        // The opener does not exist, so an attempt to run it would have logged this. Its absence
        // shows the address was turned away earlier.
        EXPECT_FALSE(log.contains("cannot start"));
    }
}

TEST(ApplicationTest, MissingOpenerIsLoggedAndTheAddressStillRecorded) {
    LogCapture log;
    Application app;
    app.setDesktopOpener("no-such-opener-program");
    app.setDesktopOpenEnabled(true);
    app.openUrl("https://example.com");
    // A failed start leaves no process id behind, so there is nothing to wait for.
    app.waitForDesktopOpens();
    EXPECT_TRUE(log.contains("cannot start no-such-opener-program"));
    EXPECT_EQ(app.openedUrls().size(), 1u);
}

TEST(ApplicationTest, QuitRunsTheHookOnFirstRequestOnly) {
    Application app;
    int hookRuns = 0;
    app.setQuitHook([&] { ++hookRuns; });
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(hookRuns, 1);
}

TEST(ApplicationTest, FocusChangesReachListenersInOrderAndOnlyWhenTheFocusChanges) {
    Application app;
    std::vector<std::string> heard;
    app.addFocusListener([&](bool focused) { heard.push_back(focused ? "a:on" : "a:off"); });
    app.addFocusListener([&](bool focused) { heard.push_back(focused ? "b:on" : "b:off"); });
    // A new Application already has the focus, so this call is silent. Of the four calls only the
    // second and the last change anything, and each reaches both listeners.
    app.setFocused(true);
    app.setFocused(false);
    app.setFocused(false);
    app.setFocused(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:off", "b:off", "a:on", "b:on"}));
}

TEST(ApplicationTest, ListenerRemovedDuringAChangeIsNotCalledAndOneAddedWaitsForTheNext) {
    Application app;
    std::vector<std::string> heard;
    // Captured by reference, because the id is known only after the first listener has been added;
    // by the time that listener is called it holds the real value.
    int second = 0;
    app.addFocusListener([&](bool) {
        heard.push_back("first");
        app.removeFocusListener(second);
        app.addFocusListener([&](bool) { heard.push_back("added"); });
    });
    second = app.addFocusListener([&](bool) { heard.push_back("second"); });
    // Both ids are noted before the calls begin. The first listener then removes the second before
    // its turn, and the one it adds is not among the noted ids.
    app.setFocused(false);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    // The first listener runs again, its removal now finds nothing, and it adds another listener
    // that stays silent in this change. So "added" is heard once, from the listener added last
    // time.
    app.setFocused(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(ApplicationTest, ReachabilityNamesReadBack) {
    for (auto reachability :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        NetworkReachability parsed = NetworkReachability::NotReachable;
        ASSERT_TRUE(parseNetworkReachability(networkReachabilityName(reachability), parsed));
        EXPECT_EQ(parsed, reachability);
    }
    // Starts from a value other than the enum's first, so a failed parse that reset the output
    // would be noticed.
    NetworkReachability untouched = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_FALSE(parseNetworkReachability("Wifi", untouched));
    EXPECT_EQ(untouched, NetworkReachability::ReachableViaCarrierDataNetwork);
}

}  // namespace
}  // namespace eng
