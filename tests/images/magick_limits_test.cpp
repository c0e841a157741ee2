/*
 * Checks how ImageMagick's own printed limits become the width, height and area a resize may
 * reach, and that a resize past them is refused before anything is queued. Fixed texts go through
 * MagickLimits::parse first, then single figures and the refusal sentences. After that the
 * installed convert confirms the limits read by making pictures right at the edge and one pixel
 * past it. The last tests run the resizer, once against a scripted convert with small limits and
 * once against the real one. Limits are remembered per program path for the whole process, so a
 * test that changes the environment has to call MagickLimits::forget before reading and again when
 * it ends.
 */
#include <cstdint>
#include <optional>

#include <QDir>
#include <QByteArray>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/magick_limits.h"
#include "utils/task_helper/task_helper.h"

namespace {

using image_test::ImageTest;
using image_test::makePicture;
using MagickLimit = std::optional<std::int64_t>;

// What `convert -list resource` prints: ImageMagick 6.9 as Debian ships it, ImageMagick 7, and
// the table of older 6 releases.
const char* const kMagickSixList =
    "Resource limits:\n  Width: 16KP\n  Height: 16KP\n  List length: unlimited\n  Area: 128MP\n"
    "  Memory: 256MiB\n  Map: 512MiB\n  Disk: 1GiB\n  File: 15000\n  Thread: 8\n  Throttle: 0\n"
    "  Time: unlimited\n";
// The list length, 18.446744EP, is more than a signed 64-bit number holds, so this text also shows
// that a line nobody asks for does not upset the three figures that are read.
const char* const kMagickSevenList =
    "Resource limits:\n  Width: 214.748MP\n  Height: 1.5KP\n  List length: 18.446744EP\n  Area: 34.36GP\n"
    "  Memory: 15.6GiB\n  Map: 31.2GiB\n  Disk: unlimited\n  File: 768\n  Thread: 8\n  Throttle: 0\n"
    "  Time: unlimited\n";
// Here the names stand in one row and the figures in another below a rule, so a figure is found by
// its column, not by a label in front of it. There is no list length column, which puts the area
// third.
const char* const kMagickTableList =
    "Resource limits:\n"
    "      Width     Height       Area     Memory        Map       Disk   File  Thread  Throttle       Time\n"
    "--------------------------------------------------------------------------------------------------------\n"
    "    10000KP    20000P    1.2345MP    3.8GiB    7.7GiB  unlimited    768       4         0  unlimited\n";

// What `convert -list policy` prints of Debian's policy file (its resource part).
const char* const kDebianPolicyList =
    "\nPath: /etc/ImageMagick-6/policy.xml\n  Policy: Resource\n    name: disk\n    value: 1GiB\n"
    "  Policy: Resource\n    name: area\n    value: 128MP\n  Policy: Resource\n    name: height\n"
    "    value: 16KP\n  Policy: Resource\n    name: width\n    value: 16KP\n  Policy: Coder\n"
    "    rights: None \n    pattern: URL\n\nPath: [built-in]\n  Policy: Undefined\n    rights: None \n";

// The environment starts out empty instead of copying the process's, so a limit set on the machine
// running the tests cannot change a case.
QProcessEnvironment environmentWith(const QString& name, const QString& value) {
  QProcessEnvironment environment;
  environment.insert(name, value);
  return environment;
}

// The printed figures are rounded: each stands for the exact figure of a policy or of the
// environment that prints so, or else for the least value that prints so.
TEST(MagickLimitsParse, BothPrintedFormsGiveWidthHeightAndArea) {
  // Only the list changes and the policy text still says 16KP, so the policy no longer explains
  // the printed width and another source has to.
  const QString widthPrinted = QString(kMagickSixList).replace("Width: 16KP", "Width: 12.4KP");
  // Each row gives the three texts parse takes and the limits it must answer, where nullopt means
  // no limit is known. An environment figure counts only if it would print as the list does: 12360
  // prints as 12.4KP and is taken exactly, while an area of 1GP does not print as 128MP and is
  // passed over for the policy's. With no source, 12.4KP falls back to 12350.
  const struct {
    const char* name;
    QString output;
    QString policies;
    QProcessEnvironment environment;
    MagickLimit width, height, area;
  } cases[] = {
      {"Debian's list and policy", kMagickSixList, kDebianPolicyList, {}, 16000, 16000, 128000000},
      {"no policy: 16KP may stand for 15950 up", kMagickSixList, "", {}, 15950, 15950, 127950000},
      {"a width below the policy's, from the environment", widthPrinted, kDebianPolicyList,
       environmentWith("MAGICK_WIDTH_LIMIT", "12360"), 12360, 16000, 128000000},
      {"a width of no known source", widthPrinted, kDebianPolicyList, {}, 12350, 16000, 128000000},
      {"both print 16KP: the lower", kMagickSixList, kDebianPolicyList,
       environmentWith("MAGICK_WIDTH_LIMIT", "15990"), 15990, 16000, 128000000},
      {"an environment limit past the policy's", kMagickSixList, kDebianPolicyList,
       environmentWith("MAGICK_AREA_LIMIT", "1GP"), 16000, 16000, 128000000},
      // 214.748MP may stand for anything from 214,747,500 up: the least is taken.
      {"ImageMagick 7", kMagickSevenList, "", {}, 214747500, 1495, 34359500000},
      {"the table", kMagickTableList, "", {}, 9999500, 20000, 1234450},
      {"nothing", "", kDebianPolicyList, {}, std::nullopt, std::nullopt, std::nullopt},
      {"unlimited, unreadable", "Resource limits:\n  Width: unlimited\n  Height: lots\n  Area: 2KiP\n", "", {},
       std::nullopt, std::nullopt, 2043},
  };
  for (const auto& c : cases) {
    const MagickLimits limits = MagickLimits::parse(c.output, c.policies, c.environment);
    EXPECT_EQ(limits.width, c.width) << c.name;
    EXPECT_EQ(limits.height, c.height) << c.name;
    EXPECT_EQ(limits.area, c.area) << c.name;
  }
}

TEST(MagickLimitsParse, ValuesWithEveryPrefixAndUnit) {
  const struct {
    const char* text;
    MagickLimit least;  // of the printed figure
    MagickLimit exact;  // of the figure as a policy sets it
  } cases[] = {
      {"16KP", 15950, 16000},
      {"12.4KP", 12350, 12400},
      {"128MP", 127950000, 128000000},
      {"123.5MP", 123450000, 123500000},
      {"256MiB", 268383028, 268435456},
      {"1GiB", 1073688137, 1073741824},
      {"15000", 15000, 15000},
      {"0", 0, 0},
      {"800P", 800, 800},
      {"unlimited", std::nullopt, std::nullopt},
      {"1.23457MP", 1234565, 1234570},
      {"18.446744EP", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-5KP", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MagickLimits::parseValue(c.text), c.least) << c.text;
    EXPECT_EQ(MagickLimits::exactValue(c.text), c.exact) << c.text;
  }
}

// A limit is the last size still allowed: 16000 x 8000 is exactly 128,000,000 pixels and passes,
// while one more row makes 128,016,000 and is refused for its area though both sides fit.
TEST(MagickLimitsRefusal, NamesTheLimitPassed) {
  const MagickLimits limits = MagickLimits::parse(kMagickSixList, kDebianPolicyList);
  EXPECT_EQ(limits.refusal({16000, 8000}), "");
  EXPECT_EQ(limits.refusal({16001, 10}), "wider than the 16000 pixels ImageMagick makes here");
  EXPECT_EQ(limits.refusal({10, 16001}), "higher than the 16000 pixels ImageMagick makes here");
  EXPECT_EQ(limits.refusal({16000, 8001}), "more than the 128 megapixels ImageMagick makes here");
  // A side not known is not checked, nor the area then.
  EXPECT_EQ(limits.refusal({16000, 0}), "");
  // Limits that were never read refuse nothing, whatever the size.
  EXPECT_EQ(MagickLimits{}.refusal({1000000, 1000000}), "");
}

// The width read is the real boundary: the widest picture this convert makes, one more it refuses.
TEST(MagickLimitsOfTheRealConvert, TheReadSidesAreTheLargestItMakes) {
  const MagickLimits limits = test_support::awaitTask(MagickLimits::of("/usr/bin/convert"));
  // Stops the test here if a limit is missing, as the lines below dereference the sides.
  ASSERT_TRUE(limits.width && limits.height && limits.area);
  // The picture goes to null:, so only convert's success or failure counts and no file is left.
  // The other side is kept at 1 so that the area limit cannot be what refuses it.
  const auto make = [](std::int64_t width, std::int64_t height) {
    return fixtures::toolSucceeds("/usr/bin/convert",
                                  {"-size", QString("%1x%2").arg(width).arg(height), "xc:red", "null:"});
  };
  EXPECT_TRUE(make(*limits.width, 1));
  EXPECT_FALSE(make(*limits.width + 1, 1));
  EXPECT_TRUE(make(1, *limits.height));
  EXPECT_FALSE(make(1, *limits.height + 1));
}

// A width set below the policy's (here by the environment, which convert reads too) prints
// rounded: "12.4KP" for 12360. The width read is still the widest picture convert makes.
TEST(MagickLimitsOfTheRealConvert, AWidthBelowThePolicysIsReadExactly) {
  // The value and whether it was set are kept apart, because qgetenv answers an empty array both
  // for an unset variable and for an empty one.
  const QByteArray before = qgetenv("MAGICK_WIDTH_LIMIT");
  const bool had = qEnvironmentVariableIsSet("MAGICK_WIDTH_LIMIT");
  // 15990 prints as 16KP, just as a 16000 policy does, and 999 is too small to need a prefix. All
  // four must lie within the installed policy's width, which the environment can lower but not
  // raise.
  for (const std::int64_t width : {12360, 12345, 15990, 999}) {
    // Set on this process, since the convert processes started below inherit its environment.
    qputenv("MAGICK_WIDTH_LIMIT", QByteArray::number(qint64(width)));
    // Without this the second pass would get the limits remembered from the first, as the program
    // path stays the same.
    MagickLimits::forget();
    const MagickLimits limits = test_support::awaitTask(MagickLimits::of("/usr/bin/convert"));
    EXPECT_EQ(limits.width, width);
    const auto make = [](std::int64_t w) {
      return fixtures::toolSucceeds("/usr/bin/convert", {"-size", QString("%1x1").arg(w), "xc:red", "null:"});
    };
    EXPECT_TRUE(make(width)) << width;
    EXPECT_FALSE(make(width + 1)) << width;
  }
  // Reached even when a check above fails, because EXPECT does not leave the test; an ASSERT in
  // the loop would leave the changed width to later tests.
  if (had) {
    qputenv("MAGICK_WIDTH_LIMIT", before);
  } else {
    qunsetenv("MAGICK_WIDTH_LIMIT");
  }
  // Drops the limits read with the last width, 999, so that later tests read the real ones.
  MagickLimits::forget();
}

class MagickLimitsStandIn : public ImageTest {
 protected:
  // A convert that prints ImageMagick 7's list with small limits and logs every run.
  fake_tools::FakeTool standIn() {
    // The script looks at its whole argument list and prints nothing for other calls. The policy
    // repeats the width and the area, as 500KP for the list's 0.5MP, so both are read exactly as
    // 1000 and 500000; without it the least values that print so would be taken. The height needs
    // no policy, as 800P has no prefix and is not rounded.
    return fake_tools::writeFakeTool(
        folder("bin"), "convert", 0,
        "case \"$*\" in *'-list resource'*) printf 'Resource limits:\\n  Width: 1KP\\n  Height: 800P\\n"
        "  List length: 18.446744EP\\n  Area: 0.5MP\\n  Memory: 2GiB\\n';;"
        " *'-list policy'*) printf 'Path: policy.xml\\n  Policy: Resource\\n    name: width\\n    value: 1KP\\n"
        "  Policy: Resource\\n    name: area\\n    value: 500KP\\n';; esac");
  }
};

TEST_F(MagickLimitsStandIn, TheConfiguredProgramsListIsReadOncePerPath) {
  const fake_tools::FakeTool tool = standIn();
  const MagickLimits first = test_support::awaitTask(MagickLimits::of(tool.path));
  EXPECT_EQ(first.width, 1000);
  EXPECT_EQ(first.height, 800);
  EXPECT_EQ(first.area, 500000);
  EXPECT_EQ(test_support::awaitTask(MagickLimits::of(tool.path)), first);
  // One run is for the resource list and one for the policy list; a second read for the same path
  // would have made it four.
  EXPECT_EQ(tool.runs().size(), 2) << "each list read once";
  // A program that cannot start limits nothing.
  EXPECT_EQ(test_support::awaitTask(MagickLimits::of(folder("bin") + "/missing")), MagickLimits{});
}

TEST_F(MagickLimitsStandIn, TheResizerRefusesPastTheLimitsOfTheConfiguredImageMagick) {
  const fake_tools::FakeTool tool = standIn();
  TaskHelper::instance().magickPath = tool.path;
  auto provider = makeProvider();
  provider->openScreen("imageResizer");
  add(*provider, {makePicture(folder("in"), "a.png", {"-size", "100x50", "xc:red"})});
  ImageResizerTasks& resizer = *provider->tool<ImageResizerTasks>();
  // With both false the height follows the 100x50 picture's shape: 1001 x 50 / 100 is 500.5,
  // rounded to 501. The first two sizes also pass the area of 500,000, yet the toast names the
  // side, so the sides are checked first. The last keeps both sides within their limits and fails
  // on area alone, with 501,000 pixels.
  const struct {
    int width;
    int height;
    bool both;
    const char* toast;
  } cases[] = {
      {1001, 0, false, "a.png would become 1001 x 501, wider than the 1000 pixels ImageMagick makes here."},
      {900, 801, true, "a.png would become 900 x 801, higher than the 800 pixels ImageMagick makes here."},
      {1000, 501, true, "a.png would become 1000 x 501, more than the 0.5 megapixels ImageMagick makes here."},
  };
  for (const auto& c : cases) {
    resizer.defaults.width = c.width;
    resizer.defaults.height = c.height;
    resizer.defaults.useHeightOnly = c.both;
    EXPECT_FALSE(queueAndFinish(*provider, provider->inputImages.at("imageResizer"), TaskFrom::imageResizer));
    // Toasts pile up over the three passes, so the newest belongs to this case.
    EXPECT_EQ(feedback->toasts().last(), c.toast);
  }
  EXPECT_TRUE(provider->outputs.isEmpty());
  // The folder still holds a.png alone.
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files).size(), 1);
}

// The picture: a 615 x 432 JPEG at the width field's largest value, with the real convert.
TEST_F(ImageTest, AResizePastImageMagicksLimitsIsRefusedBeforeTheRunAndLeavesNoFile) {
  auto provider = makeProvider();
  provider->openScreen("imageResizer");
  add(*provider, {makePicture(folder("in"), "photo.jpg", {"-size", "615x432", "gradient:red-blue"})});
  // The height follows the picture's shape: 432 x 65535 / 615 is 46034.3, which the toast shows as
  // 46034.
  provider->tool<ImageResizerTasks>()->defaults.width = 65535;
  EXPECT_FALSE(queueAndFinish(*provider, provider->inputImages.at("imageResizer"), TaskFrom::imageResizer));
  // Has to stop the test when there is no toast, since last() needs a list that is not empty.
  ASSERT_FALSE(feedback->toasts().isEmpty());
  // The text is compared only up to the limit itself, which depends on the policy of the machine.
  EXPECT_TRUE(feedback->toasts().last().startsWith("photo.jpg would become 65535 x 46034, wider than the "))
      << feedback->toasts().last().toStdString();
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files), QStringList({"photo.jpg"}));
}

}  // namespace
