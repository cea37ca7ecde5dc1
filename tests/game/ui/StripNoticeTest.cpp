// The notices that lie in the table's free strip (the no-way-back notice, the short notices of the
// extras): a touch never stops at them, and a short notice gives way to a dialog opened after it.
#include <gtest/gtest.h>

#include <functional>

#include "felt/scene/Label.h"
#include "game/ui/DialogFixture.h"
#include "ui/MsgDlg.h"
#include "ui/NoWayBackNotice.h"
#include "ui/NoticePopup.h"

namespace {

using dialogtest::DialogFixture;
using StripNoticeTest = DialogFixture;

struct Kind {
    const char* name;
    std::function<TimedNotice*()> create;
};

const Kind kKinds[] = {
    {"no-way-back", [] { return NoWayBackNotice::create(felt::Language::ENGLISH, 2); }},
    {"notice", [] { return NoticePopup::create("Deal code copied"); }},
};

TEST_F(StripNoticeTest, ATouchOnTheBandClosesItAndStillReachesWhatLiesBeneath) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        tableTouches = 0;
        felt::RefPtr<TimedNotice> notice(kind.create());  // held: a closed notice leaves memory
        ASSERT_NE(notice, nullptr);
        table->addChild(notice.get(), 160);
        const felt::Rect band = notice->getPanel()->getBoundingBox();

        tap({320, band.getMaxY() + 20});
        tap({320, band.getMinY() - 20});
        EXPECT_EQ(tableTouches, 2);
        EXPECT_EQ(notice->getParent(), table) << "touches beside the band leave it open";

        tap({600, band.getMidY()});
        EXPECT_EQ(tableTouches, 3) << "the band takes no touch";
        EXPECT_EQ(notice->getParent(), nullptr);
        frames(400);  // the closed notice's timer went with it
    }
}

TEST_F(StripNoticeTest, AShortNoticeGivesWayToADialogOpenedAfterIt) {
    auto dialog = [] { return MsgDlg::create(felt::Language::ENGLISH, "Play this deal?", [] {}); };

    // Shown over an open dialog (the settings that copied a code): it stays with that dialog.
    MsgDlg* under = dialog();
    table->addChild(under, 102);
    felt::RefPtr<NoticePopup> notice(NoticePopup::create("Deal code copied"));  // held past its close
    table->addChild(notice.get(), NoticePopup::Z_ORDER);
    frames(10);
    EXPECT_EQ(notice->getParent(), table);

    // That dialog closes and another opens: the notice would lie over it, and goes.
    under->removeFromParent();
    frames(1);
    EXPECT_EQ(notice->getParent(), table);
    table->addChild(dialog(), 103);
    frames(1);
    EXPECT_EQ(notice->getParent(), nullptr);

    // The no-way-back notice lies under the dialogs instead and stays.
    NoWayBackNotice* lost = NoWayBackNotice::create(felt::Language::ENGLISH, 1);
    table->addChild(lost, NoWayBackNotice::Z_ORDER);
    table->addChild(dialog(), 103);
    frames(10);
    EXPECT_EQ(lost->getParent(), table);
}

}  // namespace
