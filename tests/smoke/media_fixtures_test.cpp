#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "support/media_fixtures.h"

TEST(MediaFixtures, EveryFixtureIsWritten) {
  QTemporaryDir dir;
  EXPECT_FALSE(fixtures::videoWithTone(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoOnly(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::audioOnly(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::mp3WithCover(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoWithSubtitle(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::videoWithDataStream(dir.path()).isEmpty());
  EXPECT_FALSE(fixtures::stillImage(dir.path()).isEmpty());
}
