#include <gtest/gtest.h>

#include "Audio/CAudioEnv.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Support/TestCreators.h"

namespace orv {
namespace {

TEST(AudioEnvTest, FreshEnvironmentHoldsTheDefaultConditions) {
  CCreatorRegistry::instance().clear();
  ASSERT_TRUE(test::registerTestCreators());
  CObject* root = CObject::create();
  root->initRoot(nullptr);
  CObject* child = nullptr;
  CError* err = root->addChild(child, CString("audio:audio-env"), CString("audio-env"), false);
  ASSERT_EQ(err, nullptr);
  auto* env = dynamic_cast<CAudioEnv*>(child);
  ASSERT_NE(env, nullptr);
  EXPECT_FALSE(env->isActive());
  EXPECT_FALSE(env->getSpinLock().isLocked());
  EXPECT_EQ(env->sampleRate, 44100.0);
  EXPECT_EQ(env->vizRate, 30.0);
  EXPECT_EQ(env->requestedVizRate, 30.0);
  EXPECT_EQ(env->time, 0.0);
  EXPECT_EQ(env->blockEndTime, 0.0);
  EXPECT_EQ(env->latency, 0);
  env->setActive(true);
  EXPECT_TRUE(env->isActive());
  EXPECT_FALSE(env->getSpinLock().isLocked());
  root->destroy();
  CCreatorRegistry::instance().clear();
}

} // namespace
} // namespace orv
