// Image preparation of the window shared data: the work estimate of a
// request, the thread count it gives, one resampling per layer and scale
// shared by every request, entries per scale in the order of their first
// request, encoded layers served at once, the request pool's pages and
// recycling, layers that cannot be scaled, and the views' sprites through
// the window sink.

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Core/CWorkerThreadPool.h"
#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CWindowSharedData.h"
#include "UI/IViewWindowSink.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("sharedimages"));

using Strings = std::vector<std::string>;
using CRequest = CWindowSharedData::CSpriteRequest;

// A raw layer of w x h pixels (a ramp, so resampled copies differ from
// their source) drawn for scale.
void makeLayer(CImageLayerData& layer, int32_t w, int32_t h, int32_t format, double scale, int32_t ox = 0,
               int32_t oy = 0) {
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8 & 0xffffff);
  ASSERT_EQ(layer.setPixels(w, h, ox, oy, scale, 0, format, 255, pixels.data(), 32), nullptr);
}

// Threads of this process named "worker-thread".
int workerThreads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr)
    return -1;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.')
      continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    count += name == "worker-thread" ? 1 : 0;
  }
  closedir(dir);
  return count;
}

class CWindowSharedDataImagesTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    tree.emplace();
    ASSERT_EQ(tree->load({tree->window("win", {}, {}, nullptr, {tree->b.child("ui:view", "knob", tree->b.element({}))})}),
              Strings{});
    shared = tree->sharedData();
    ASSERT_NE(shared, nullptr);
  }
  void TearDown() override {
    tree.reset();
    // No pool thread outlives the test program's memory.
    CWorkerThreadPool::deleteFreeThreads();
    test::CViewTestFixture::TearDown();
  }

  CRequest* request(const CImageLayerData& layer, double scale, double opacity = 1.0) {
    CRequest* r = shared->takeRequest();
    shared->requestSprite(*r, &layer, &color, false, opacity, scale);
    return r;
  }

  // A layer that outlives the shared data (its waiting requests hold
  // layers by address, as image sets outlive every window).
  CImageLayerData& newLayer() { return layers.emplace_back(); }

  std::deque<CImageLayerData> layers;
  std::optional<test::CWindowTestTree> tree;
  CWindowSharedData* shared = nullptr;
  CColor color;
};

TEST_F(CWindowSharedDataImagesTest, WorkEstimateOfARequest) {
  struct Row {
    const char* what;
    int32_t width, height, xOffset, format;
    double layerScale, scale;
    int64_t workA, workB;
  };
  const Row rows[] = {
      {"100 x 50 B, G, R, A at display scale 2: W 200, H 100", 100, 50, 0, 4, 1.0, 2.0, 20000, 80000},
      {"width 10, x offset 3, factor 1.5: W 16 (H 15)", 10, 10, 3, 1, 1.0, 1.5, 16 * 15, 16 * 15},
      {"shrinking: B counts the source's bytes", 40, 20, 0, 2, 2.0, 1.0, 20 * 10, 40 * 20 * 2},
      {"at the layer's own scale: w x h to A, nothing to B", 30, 20, 0, 4, 2.0, 2.0, 600, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CImageLayerData& layer = newLayer();
    makeLayer(layer, row.width, row.height, row.format, row.layerScale, row.xOffset);
    request(layer, row.scale);
    const CWindowSharedData::CPrepareEntry* entry = shared->findPrepareEntry(row.scale);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->workA, row.workA);
    EXPECT_EQ(entry->workB, row.workB);
    EXPECT_EQ(entry->pending.count(), 1);
    shared->prepareImages(0);
    EXPECT_EQ(entry->workA, 0);
    EXPECT_EQ(entry->workB, 0);
  }
}

TEST_F(CWindowSharedDataImagesTest, HugeLayerCountsIn64BitsAndIsLoggedOnceWhenItCannotBeScaled) {
  // The record alone: 20,000 x 20,000 B, G, R, A without pixels, so no copy
  // can be made.
  CImageLayerData& layer = newLayer();
  layer.width = layer.height = 20000;
  layer.format = 4;
  test::CLogCapture capture;
  CRequest* first = request(layer, 2.0);
  CRequest* second = request(layer, 2.0);
  const CWindowSharedData::CPrepareEntry* entry = shared->findPrepareEntry(2.0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->workA, 2 * int64_t(40000) * 40000);
  EXPECT_EQ(entry->workB, 2 * int64_t(40000) * 40000 * 4) << "6.4e9 per request";
  shared->prepareImages(8);
  EXPECT_EQ(first->alpha, 0) << "nothing is drawn";
  EXPECT_EQ(second->alpha, 0);
  EXPECT_EQ(capture.count(), 1u);
  EXPECT_TRUE(capture.contains("Unable to scale an image layer of 20000 x 20000 to 2.0000"));
  // The next pass finds the failed copy at once and logs nothing; another
  // scale is another attempt.
  EXPECT_EQ(request(layer, 2.0)->alpha, 0);
  EXPECT_EQ(entry->pending.count(), 0);
  request(layer, 3.0);
  shared->prepareImages(0);
  EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CWindowSharedDataImagesTest, ThreadCountFromTheWork) {
  struct Row {
    const char* what;
    int64_t workA, workB;
    int32_t maxThreads, layers, threads;
  };
  const Row rows[] = {
      {"100 x 50 at 2, alone: min(2, n, 0)", 20000, 80000, 8, 1, 0},
      {"100 x 50 at 2 with three layers pending: 2", 20000, 80000, 8, 3, 2},
      {"capped by the caller", 20000, 80000, 1, 3, 1},
      {"n = 0", 20000, 80000, 0, 3, 0},
      {"399,980 units round to 0", 11428, 0, 8, 4, 0},
      {"400,015 units round to 1", 11429, 0, 8, 4, 1},
      {"6.4e9 bytes: capped by layers - 1", 1600000000, 6400000000, 8, 5, 4},
      {"no work", 0, 0, 8, 5, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CWindowSharedData::prepareThreadCount(row.workA, row.workB, row.maxThreads, row.layers), row.threads)
        << row.what;
}

TEST_F(CWindowSharedDataImagesTest, OneResamplingPerLayerAndScaleFillsEveryRequest) {
  CImageLayerData& layer = newLayer();
  makeLayer(layer, 100, 50, 4, 1.0);
  CRequest* first = request(layer, 2.0, 1.0);
  CRequest* second = request(layer, 2.0, 0.5);
  const CWindowSharedData::CPrepareEntry* entry = shared->findPrepareEntry(2.0);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->pending.count(), 1) << "one layer waiting";
  EXPECT_EQ(entry->pending.first()->value.count(), 2);
  EXPECT_EQ(first->alpha, 0) << "not drawn before the pass";
  shared->prepareImages(0);
  const CImageLayerData* copy = layer.getScaled(2.0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(first->layer, copy);
  EXPECT_EQ(second->layer, copy);
  EXPECT_EQ(first->width, 200);
  EXPECT_EQ(first->height, 100);
  EXPECT_EQ(first->alpha, CSpriteBlit::kFullAlpha);
  EXPECT_EQ(second->alpha, CSpriteBlit::kFullAlpha / 2) << "each with its own opacity";
  const CImageLayerData* found = nullptr;
  EXPECT_TRUE(layer.findScaled(2.0, found));
  EXPECT_EQ(found, copy);

  // The next pass serves the layer at once, counting no work.
  CRequest* again = request(layer, 2.0, 1.0);
  EXPECT_EQ(again->layer, copy);
  EXPECT_EQ(again->alpha, CSpriteBlit::kFullAlpha);
  EXPECT_EQ(entry->pending.count(), 0);
  EXPECT_EQ(entry->workA, 0);
}

TEST_F(CWindowSharedDataImagesTest, ALayerMadeWhereAFreedOneLayIsResampledForItself) {
  // Two layers in turn at one address: the first one's copy went with it.
  alignas(CImageLayerData) unsigned char storage[sizeof(CImageLayerData)];
  auto* first = ::new (storage) CImageLayerData();
  makeLayer(*first, 20, 10, 4, 1.0);
  request(*first, 2.0);
  shared->prepareImages(0);
  ASSERT_NE(first->getScaled(2.0), nullptr);
  first->~CImageLayerData();
  auto* second = ::new (storage) CImageLayerData();
  makeLayer(*second, 8, 6, 1, 1.0);
  CRequest* r = request(*second, 2.0);
  const CWindowSharedData::CPrepareEntry* entry = shared->findPrepareEntry(2.0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->pending.count(), 1) << "queued, not served from the freed layer";
  EXPECT_EQ(entry->workA, 16 * 12);
  shared->prepareImages(0);
  EXPECT_EQ(r->layer, second->getScaled(2.0));
  EXPECT_EQ(r->width, 16);
  EXPECT_EQ(r->height, 12);
  EXPECT_EQ(r->alpha, CSpriteBlit::kFullAlpha);
  second->~CImageLayerData();
}

TEST_F(CWindowSharedDataImagesTest, EntriesPerScaleInTheOrderOfTheirFirstRequest) {
  CImageLayerData& a = newLayer();
  CImageLayerData& b = newLayer();
  makeLayer(a, 20, 10, 4, 1.0);
  makeLayer(b, 16, 16, 1, 1.0);
  CRequest* ra = request(a, 2.0);
  CRequest* rb = request(b, 1.0);
  CRequest* rb2 = request(b, 2.0);
  ASSERT_EQ(shared->prepareEntryCount(), 2);
  EXPECT_EQ(shared->getPrepareEntry(0)->scale, 2.0);
  EXPECT_EQ(shared->getPrepareEntry(1)->scale, 1.0);
  EXPECT_EQ(shared->getPrepareEntry(0)->pending.count(), 2);
  shared->prepareImages(0);
  EXPECT_EQ(ra->layer, a.getScaled(2.0));
  EXPECT_EQ(rb->layer, b.getScaled(1.0));
  EXPECT_EQ(rb2->layer, b.getScaled(2.0));
  EXPECT_EQ(rb2->width, 32);
  for (int32_t i = 0; i < 2; ++i)
    EXPECT_EQ(shared->getPrepareEntry(i)->pending.count(), 0);
}

TEST_F(CWindowSharedDataImagesTest, EncodedLayersAreNeverQueuedOrCounted) {
  CImageLayerData& layer = newLayer();
  makeLayer(layer, 12, 8, 2, 1.0);
  ASSERT_EQ(layer.encode(), nullptr);
  CRequest* r = request(layer, 2.0);
  EXPECT_EQ(shared->prepareEntryCount(), 0);
  EXPECT_EQ(r->layer, &layer) << "drawn unscaled at any scale";
  EXPECT_EQ(r->width, 12);
  EXPECT_EQ(r->alpha, CSpriteBlit::kFullAlpha);
  // No layer at all draws nothing.
  CRequest* none = shared->takeRequest();
  shared->requestSprite(*none, nullptr, &color, false, 1.0, 2.0);
  EXPECT_EQ(none->alpha, 0);
  EXPECT_EQ(shared->prepareEntryCount(), 0);
}

TEST_F(CWindowSharedDataImagesTest, RequestRecordsComeInPagesAndAreFreeAgainAfterEachPass) {
  CImageLayerData& layer = newLayer();
  makeLayer(layer, 4, 4, 1, 1.0);
  ASSERT_EQ(layer.encode(), nullptr);
  std::vector<CRequest*> records;
  for (int32_t i = 0; i <= CWindowSharedData::kRequestPageSize; ++i)
    records.push_back(request(layer, 1.0));
  EXPECT_EQ(shared->requestPageCount(), 2);
  EXPECT_EQ(shared->requestsInUse(), CWindowSharedData::kRequestPageSize + 1);
  shared->prepareImages(0);
  EXPECT_EQ(shared->requestsInUse(), 0);
  EXPECT_EQ(records.back()->alpha, CSpriteBlit::kFullAlpha) << "a freed record keeps its blit";
  // The in-use list goes back whole, newest first; the same number again
  // reuses the records and adds no page.
  EXPECT_EQ(shared->takeRequest(), records.back());
  for (int32_t i = 0; i < CWindowSharedData::kRequestPageSize; ++i)
    request(layer, 1.0);
  EXPECT_EQ(shared->requestPageCount(), 2);
  EXPECT_EQ(shared->requestsInUse(), CWindowSharedData::kRequestPageSize + 1);
}

TEST_F(CWindowSharedDataImagesTest, WorkerThreadsGiveTheSameSpritesAsTheMainThreadAlone) {
  // Twelve layers of 300 x 200 at scale 2: about 3.4 threads' work each.
  constexpr int kLayers = 12;
  std::vector<CImageLayerData*> solo, shared4;
  for (int i = 0; i < kLayers; ++i) {
    solo.push_back(&newLayer());
    shared4.push_back(&newLayer());
    makeLayer(*solo[i], 300 + i, 200, 4, 1.0);
    makeLayer(*shared4[i], 300 + i, 200, 4, 1.0);
  }
  std::vector<CRequest*> b;
  std::vector<CSpriteBlit> a;
  const int before = workerThreads();
  for (int i = 0; i < kLayers; ++i)
    b.push_back(request(*solo[i], 2.0));
  shared->prepareImages(0);
  EXPECT_EQ(workerThreads(), before) << "n = 0: everything on this thread";
  // The records are free again: the next requests take them anew.
  for (CRequest* r : b)
    a.push_back(*r);
  b.clear();
  for (int i = 0; i < kLayers; ++i)
    b.push_back(request(*shared4[i], 2.0));
  shared->prepareImages(4);
  EXPECT_GE(workerThreads(), 4) << "four workers besides this thread";
  for (int i = 0; i < kLayers; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(a[i].layer, nullptr);
    ASSERT_NE(b[i]->layer, nullptr);
    EXPECT_EQ(a[i].width, b[i]->width);
    EXPECT_EQ(a[i].height, b[i]->height);
    EXPECT_EQ(a[i].alpha, b[i]->alpha);
    const CByteArray& one = a[i].layer->pixels;
    const CByteArray& other = b[i]->layer->pixels;
    ASSERT_EQ(one.length(), other.length());
    EXPECT_EQ(std::memcmp(one.data(), other.data(), size_t(one.length())), 0);
  }
}

TEST_F(CWindowSharedDataImagesTest, ViewsTakeTheirSpritesFromThePoolThroughTheWindowSink) {
  CView* knob = tree->view("ui.win.knob");
  ASSERT_NE(knob, nullptr);
  CImageLayerData& layer = newLayer();
  makeLayer(layer, 10, 10, 4, 1.0);
  CWindowSharedData* own = shared;
  const CSpriteBlit* sprite = nullptr;
  knob->requestImagePrepare(sprite, &layer, &color, false, false, 1.0);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(own->requestsInUse(), 1);
  EXPECT_EQ(sprite->alpha, 0) << "queued for the paint's preparation";
  knob->getSink()->prepareSprites(0);
  EXPECT_EQ(sprite->layer, layer.getScaled(knob->getDisplayScale()));
  EXPECT_EQ(sprite->alpha, CSpriteBlit::kFullAlpha);
  EXPECT_EQ(own->requestsInUse(), 0);
}

} // namespace
} // namespace orv
