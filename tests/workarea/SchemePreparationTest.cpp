// The hole contours a 3D milling run gives its inner-contour records before their jobs: made
// without a page, on the controller's scene.
#include "ControllerFixture.h"

#include <workarea/GenerationChecks.h>
#include <workarea/SchemePreparation.h>
#include <workarea/internal/SchemeChoice.h>

#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using controllertest::ControllerTest;

SchemePreparation preparationWithoutJobs(DesignAreaController &controller)
{
    // None of these cases reaches a job.
    return SchemePreparation(controller, [](Paths *, std::function<void(std::int32_t)>) {
        ADD_FAILURE() << "a job was started";
        return GenerationChecks::kRefused;
    });
}

TEST_F(ControllerTest, SmallHoleContoursMustMatchTheChosenHoles)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> made; // what the hooks give the bodies
        int chosen;                    // the record's object count
        const char *failure;           // part of the message, or null: prepared
    };
    const Case cases[] = {
        {"none made", {}, 2, "The small through-hole contours could not be generated"},
        {"fewer than chosen", {"ring-a"}, 2, "Some small through-hole contours could not"},
        {"one per chosen hole", {"ring-a", "ring-b"}, 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SchemePreparation prep = preparationWithoutJobs(*controller);
        auto *pocket = new Pocket2DPath;
        auto *small = new Contour3DPath;
        small->innerContourOnly = true;
        small->smallHoleInnerContourOnly = true;
        small->setModelMeshIds({"body-b", "body-a", "body-b"});
        small->setSelectObjCount(c.chosen);
        QList<Paths *> records{pocket, small};
        std::vector<std::vector<std::string>> asked;
        SchemeRunHooks hooks;
        hooks.smallHoleContours = [&](const std::vector<std::string> &bodies) {
            asked.push_back(bodies);
            return c.made;
        };
        int failed = -1;
        QString message;
        const bool prepared = prep.prepareHoleContours(records, hooks, failed, message);
        // The bodies are asked for once, each named once.
        EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"body-a", "body-b"}}));
        ASSERT_EQ(records.size(), 2);
        if (c.failure) {
            EXPECT_FALSE(prepared);
            EXPECT_EQ(failed, 1);
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.failure))) << message.toStdString();
        } else {
            EXPECT_TRUE(prepared) << message.toStdString();
            EXPECT_EQ(small->getSelectedMeshes(), c.made);
            EXPECT_EQ(small->getContourMeshIds(), c.made);
            EXPECT_EQ(small->getChooseType(), workarea::kFixedByScheme);
        }
        qDeleteAll(records);
    }
}

// A record whose bodies give no hole outline cuts nothing: it leaves the run, which goes on.
TEST_F(ControllerTest, InnerContoursWithoutHolesLeaveTheRun)
{
    SchemePreparation prep = preparationWithoutJobs(*controller);
    auto *pocket = new Pocket2DPath;
    auto *inner = new Contour3DPath;
    inner->innerContourOnly = true;
    inner->setModelMeshIds({"no-such-body"});
    auto *outer = new Contour3DPath;
    QList<Paths *> records{inner, pocket, outer};
    int failed = -1;
    QString message;
    EXPECT_TRUE(prep.prepareHoleContours(records, SchemeRunHooks(), failed, message));
    EXPECT_EQ(records, (QList<Paths *>{pocket, outer}));
    EXPECT_EQ(failed, -1);
    EXPECT_TRUE(message.isEmpty());
    qDeleteAll(records);
}

} // namespace
