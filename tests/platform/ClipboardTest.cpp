#include "platform/Clipboard.h"

#include "platform/memory/MemoryClipboard.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(PendingPaste, AnnouncedTextIsPendingUntilAnotherProgramAsksForIt) {
    MemoryClipboard clipboard;
    PendingPaste paste;
    ASSERT_TRUE(paste.Announce(clipboard, u"Line 1\tx"_s));
    EXPECT_TRUE(paste.isPending());
    EXPECT_TRUE(clipboard.text().isEmpty()); // nothing rendered yet
    EXPECT_EQ(clipboard.RequestRender(), u"Line 1\tx"_s);
    EXPECT_FALSE(paste.isPending());
}

TEST(PendingPaste, ARefusedRenderReportsTheErrorAndClearsThePendingFlag) {
    MemoryClipboard clipboard;
    PendingPaste paste;
    QSignalSpy failed(&paste, &PendingPaste::renderFailed);
    ASSERT_TRUE(paste.Announce(clipboard, u"abc"_s));
    clipboard.RefuseRender();
    EXPECT_FALSE(paste.isPending());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(),
              u"An error occured while copying data to the clipboard."_s);
}

TEST(PendingPaste, AnAnnouncementTakenOverUnreadNoLongerHoldsTheLoad) {
    MemoryClipboard clipboard;
    PendingPaste paste;
    ASSERT_TRUE(paste.Announce(clipboard, u"abc"_s));
    clipboard.TakeOver();
    EXPECT_FALSE(paste.isPending());
}

TEST(PendingPaste, AReplacedAnnouncementDoesNotClearItsSuccessor) {
    MemoryClipboard clipboard;
    PendingPaste paste;
    ASSERT_TRUE(paste.Announce(clipboard, u"first"_s));
    const quint64 first = paste.serial();
    ASSERT_TRUE(paste.Announce(clipboard, u"second"_s));
    paste.Abandon(first); // the first announcement's data goes away late
    EXPECT_TRUE(paste.isPending());
    EXPECT_EQ(clipboard.RequestRender(), u"second"_s);
    EXPECT_FALSE(paste.isPending());
}

TEST(PendingPaste, AFailedAnnouncementIsNotPending) {
    MemoryClipboard clipboard;
    clipboard.SetAnnounceFails(true);
    PendingPaste paste;
    EXPECT_FALSE(paste.Announce(clipboard, u"abc"_s));
    EXPECT_FALSE(paste.isPending());
}

TEST(MemoryClipboard, PlainTextReplacesAnUnreadAnnouncement) {
    MemoryClipboard clipboard;
    PendingPaste paste;
    ASSERT_TRUE(paste.Announce(clipboard, u"old"_s));
    clipboard.SetBusyFor(2);
    EXPECT_FALSE(clipboard.SetText(u"new"_s));
    EXPECT_FALSE(clipboard.SetText(u"new"_s));
    EXPECT_TRUE(paste.isPending());
    EXPECT_TRUE(clipboard.SetText(u"new"_s));
    EXPECT_FALSE(paste.isPending());
    EXPECT_EQ(clipboard.text(), u"new"_s);
}

} // namespace
} // namespace qv
