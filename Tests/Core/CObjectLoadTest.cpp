#include "Core/CObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataSetCursor.h"
#include "Core/CDataSetStringTable.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CResourceRegistry.h"
#include "Core/CTemplateData.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

std::string firstLine(CError* error) {
  const std::vector<std::string> lines = errorLines(error);
  return lines.empty() ? std::string() : lines[0];
}

using CBuilder = test::CDataSetBuilder;

std::vector<std::string>* gEvents = nullptr;

void record(const std::string& what) {
  if (gEvents)
    gEvents->push_back(what);
}

// Records its lifecycle and its attribute handlers.
class CLoadProbe : public CObject {
public:
  static CObject* create() { return new CLoadProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "x", CLoadProbe, onAttr);
    ORV_BIND_ATTR(info, "y", CLoadProbe, onAttr);
    ORV_BIND_ATTR(info, "fail", CLoadProbe, onFail);
  }

  CError* init() override {
    record(who() + " init");
    return CObject::init();
  }
  CError* postInit() override {
    record(who() + " postInit");
    return CObject::postInit();
  }
  CError* initChilds() override {
    record(who() + " initChilds");
    return CObject::initChilds();
  }
  CError* onAttr(CAttrValue& value) {
    CString text;
    value.getText(text);
    record(who() + " attr " + str(text));
    return nullptr;
  }
  CError* onFail(CAttrValue&) { return ORV_ERROR(nullptr, emptyString, "@orvstr_CLoadProbe_onFail_Bad Bad value."); }

private:
  std::string who() const {
    const std::string name = str(getShortName());
    return name.empty() ? "root" : name;
  }
};

// A line per object: full name, tag, state, attributes in name order.
void describeTree(const CObject* object, std::string& out) {
  out += str(object->getFullName()) + " <" + str(object->getTag()) + "> " + std::to_string(object->getState());
  for (auto* n = object->getAttributes().first(); n != nullptr; n = object->getAttributes().next(n)) {
    CString text;
    CAttrValue copy(n->value);
    copy.getText(text);
    out += ' ' + str(n->key) + "=" + str(text);
  }
  out += "\n";
  for (int32_t i = 0; i < object->getChildCount(); ++i)
    describeTree(object->getChild(i), out);
}

class CObjectLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    CObject::setSharedRoot(nullptr);
    gEvents = &events;
    for (const char* tag : {"test:probe", "template"}) {
      CClassInfo* info = CObject::newClassInfo();
      CLoadProbe::registerEvents(info);
      ASSERT_EQ(CObject::registerCreator(CString(tag), &CLoadProbe::create, info), nullptr);
    }
  }
  void TearDown() override {
    for (CObject* r : roots)
      r->destroy();
    gEvents = nullptr;
    CObject::setSharedRoot(nullptr);
    CCreatorRegistry::instance().clear();
    CResourceRegistry::clear();
  }

  CObject* newRoot() {
    CObject* r = CObject::create();
    r->initRoot(nullptr);
    roots.push_back(r);
    return r;
  }
  // Loads bytes in place (borrowed) or through a stream without memory.
  CError* load(CObject* target, const std::string& bytes, bool runLifecycle, bool inPlace = true) {
    if (inPlace) {
      CMemoryReaderStatic reader(bytes.data(), int32_t(bytes.size()));
      return target->loadDataSet(reader, runLifecycle);
    }
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return target->loadDataSet(reader, runLifecycle);
  }
  std::string tree(const CObject* object) {
    std::string out;
    describeTree(object, out);
    return out;
  }

  std::vector<std::string> events;
  std::vector<CObject*> roots;
};

TEST_F(CObjectLoadTest, RunsTheLifecycleInOrder) {
  CBuilder b;
  const std::string inner = b.child("test:probe", "b", b.element({{"x", "3"}}));
  const std::string bytes = b.finish(b.element(
      {}, {b.child("test:probe", "a", b.element({{"x", "1"}, {"y", "2"}}, {inner})),
           b.child("test:probe", "e", b.element({})), b.child("core:unknown", "u", b.element({{"k", "v"}}))}));
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "stream");
    events.clear();
    CObject* root = newRoot();
    test::CLogCapture capture;
    ASSERT_EQ(load(root, bytes, true, inPlace), nullptr);
    // Handlers run in postInit, the most recently queued first; each child
    // completes before its parent's initChilds.
    EXPECT_EQ(events, (std::vector<std::string>{"a init", "a postInit", "a attr 2", "a attr 1", "b init",
                                                "b postInit", "b attr 3", "b initChilds", "a initChilds", "e init",
                                                "e postInit", "e initChilds"}));
    EXPECT_EQ(tree(root), " <> 4\n"
                          "a <test:probe> 4 full-name=a x=1 y=2\n"
                          "a.b <test:probe> 4 full-name=a.b x=3\n"
                          "e <test:probe> 4 full-name=e\n"
                          "u <core:unknown> 4 full-name=u k=v\n");
    EXPECT_THAT(capture.lines(), testing::Contains("Creating CObject 'u' (tag 'core:unknown')"));
  }
}

TEST_F(CObjectLoadTest, SkipsEmptyAndFalseValuesOnly) {
  CBuilder b;
  const std::string bytes = b.finish(b.element(
      {}, {b.child("test:probe", "a",
                   b.element({{"f", "false"}, {"e", ""}, {"F", "False"}, {"z", "0"}, {"t", "true"}, {"x", "false"}}))}));
  CObject* root = newRoot();
  ASSERT_EQ(load(root, bytes, false), nullptr);
  CObject* a = root->findChild(CString("a"));
  ASSERT_NE(a, nullptr);
  const CAttrMap& attrs = a->getAttributes();
  EXPECT_EQ(attrs.findValue("f"), nullptr);
  EXPECT_EQ(attrs.findValue("e"), nullptr);
  EXPECT_EQ(attrs.findValue("x"), nullptr);
  ASSERT_NE(attrs.findValue("F"), nullptr);
  EXPECT_EQ(str(a->getAttrString("F")), "False");
  ASSERT_NE(attrs.findValue("z"), nullptr);
  EXPECT_EQ(attrs.findValue("z")->kind(), CAttrValue::kInt);
  EXPECT_TRUE(a->getAttrBool("t"));
  // No handler ran for the skipped "x".
  EXPECT_THAT(events, testing::Not(testing::Contains(testing::HasSubstr("attr"))));
}

TEST_F(CObjectLoadTest, LifecycleFlagClearLeavesTheTargetAsItWas) {
  CBuilder b;
  const std::string bytes = b.finish(b.element({{"x", "5"}}, {b.child("test:probe", "a", b.element({}))}));
  CObject* root = newRoot();
  root->setState(3);
  ASSERT_EQ(load(root, bytes, false), nullptr);
  EXPECT_EQ(root->getState(), 3);
  EXPECT_EQ(root->getAttrInt("x"), 5);
  EXPECT_EQ(root->findChild(CString("a"))->getState(), 4);
  EXPECT_FALSE(root->isReadOnly());
  EXPECT_THAT(events, testing::ElementsAre("a init", "a postInit", "a initChilds"));
}

TEST_F(CObjectLoadTest, DataNodesBecomeRuntimeTemplates) {
  CBuilder b;
  const std::string panel = b.templ(
      "ui:panel", "test:probe",
      b.element({{"x", "t"}, {"y", "from-template"}, {"skip", "false"}},
                {b.child("test:probe", "knob", b.element({{"x", "k"}})),
                 b.templ("inner", "core:plain", b.element({{"deep", "1"}}))}));
  const std::string bytes = b.finish(b.element({}, {b.child("test:probe", "host", b.element({}, {panel}))}));
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "stream");
    // The bytes go away after loading: stream loads must have copied them.
    std::string copy = bytes;
    CObject* root = newRoot();
    CObject::setSharedRoot(root);
    events.clear();
    ASSERT_EQ(load(root, copy, true, inPlace), nullptr);
    CObject* host = root->findChild(CString("host"));
    ASSERT_NE(host, nullptr);
    CObject* holder = host->findChild(CString("ui:panel"));
    ASSERT_NE(holder, nullptr);
    // Only postInit and initChilds run on the data node.
    EXPECT_THAT(events, testing::ElementsAre("host init", "host postInit", "ui:panel postInit",
                                             "ui:panel initChilds", "host initChilds"));
    EXPECT_EQ(holder->getState(), 4);
    EXPECT_EQ(holder->getChildCount(), 0);
    ASSERT_NE(holder->getTemplateData(), nullptr);
    EXPECT_EQ(holder->getTemplateData()->isBorrowed(), inPlace);
    EXPECT_EQ(str(holder->getTemplateData()->type()), "test:probe");
    EXPECT_EQ(host->findRuntimeTemplate(CString("ui:panel")), holder);
    EXPECT_FALSE(root->isTemplateDefined(CString("ui:panel")));
    if (!inPlace)
      copy.assign(copy.size(), '\xEE');

    // Template attributes, then the init list; then handlers; then the
    // template's children.
    CAttrMap initAttrs;
    initAttrs.setFromString(CString("y"), CString("from-init"));
    events.clear();
    CObject* made = nullptr;
    ASSERT_EQ(host->createChild(made, CString("ui:panel"), CString("p"), true, &initAttrs, nullptr), nullptr);
    EXPECT_EQ(str(made->getTag()), "test:probe");
    EXPECT_EQ(made->getTemplateObject(), holder);
    EXPECT_EQ(str(made->getAttrString("y")), "from-init");
    EXPECT_EQ(made->getAttributes().findValue("skip"), nullptr);
    EXPECT_THAT(events, testing::ElementsAre("p init", "p postInit", "p attr from-init", "p attr t", "knob init",
                                             "knob postInit", "knob attr k", "knob initChilds", "inner postInit",
                                             "inner initChilds", "p initChilds"));
    EXPECT_EQ(tree(made), "host.p <test:probe> 3 full-name=host.p x=t y=from-init\n"
                          "host.p.knob <test:probe> 4 full-name=host.p.knob x=k\n"
                          "host.p.inner <template> 4 full-name=host.p.inner\n");
    // A template inside a template belongs to each object made from the outer.
    EXPECT_NE(made->findRuntimeTemplate(CString("inner")), nullptr);
    EXPECT_FALSE(host->isTemplateDefined(CString("inner")));
    CObject* deep = nullptr;
    ASSERT_EQ(made->createChild(deep, CString("inner"), CString("d"), true, nullptr, nullptr), nullptr);
    EXPECT_EQ(str(deep->getTag()), "core:plain");
    EXPECT_EQ(deep->getAttrInt("deep"), 1);

    // Destroying the template removes it.
    holder->destroy();
    EXPECT_FALSE(host->isTemplateDefined(CString("ui:panel")));
    CObject::setSharedRoot(nullptr);
  }
}

TEST_F(CObjectLoadTest, ParentTemplateWinsOverTheSharedRoot) {
  CBuilder s;
  const std::string shared = s.finish(s.element(
      {}, {s.templ("t", "test:probe", s.element({{"from", "shared"}})),
           s.templ("only-shared", "test:probe", s.element({{"from", "shared"}}))}));
  CBuilder i;
  const std::string instance = i.finish(
      i.element({}, {i.child("test:probe", "plugin",
                             i.element({}, {i.templ("t", "test:probe", i.element({{"from", "parent"}})),
                                            i.child("test:probe", "mod", i.element({}))}))}));
  CObject* sharedRoot = newRoot();
  CObject::setSharedRoot(sharedRoot);
  ASSERT_EQ(load(sharedRoot, shared, true), nullptr);
  CObject* instanceRoot = newRoot();
  ASSERT_EQ(load(instanceRoot, instance, true), nullptr);
  CObject* mod = instanceRoot->findObject(CString("plugin.mod"));
  ASSERT_NE(mod, nullptr);
  CObject* made = nullptr;
  ASSERT_EQ(mod->createChild(made, CString("t"), CString("a"), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(str(made->getAttrString("from")), "parent");
  ASSERT_EQ(instanceRoot->createChild(made, CString("t"), CString("b"), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(str(made->getAttrString("from")), "shared");
  ASSERT_EQ(mod->createChild(made, CString("only-shared"), CString("c"), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(str(made->getAttrString("from")), "shared");
}

TEST_F(CObjectLoadTest, LoadingTwiceGivesIdenticalTrees) {
  CBuilder b;
  const std::string bytes = b.finish(b.element(
      {}, {b.child("test:probe", "knob", b.element({{"x", "1"}})), b.child("test:probe", "knob", b.element({})),
           b.child("test:probe", "knob#5", b.element({{"y", "{x?none}"}})),
           b.templ("t", "core:object", b.element({{"a", "b"}}))}));
  CObject* first = newRoot();
  CObject::setSharedRoot(first);
  ASSERT_EQ(load(first, bytes, true), nullptr);
  CObject* second = newRoot();
  ASSERT_EQ(load(second, bytes, true, false), nullptr);
  EXPECT_EQ(tree(first), tree(second));
  EXPECT_THAT(tree(first), testing::HasSubstr("knob#1 <test:probe> 4"));
  EXPECT_THAT(tree(first), testing::HasSubstr("knob#5 <test:probe> 4 full-name=knob#5 y=none"));
}

TEST_F(CObjectLoadTest, StringTableLivesWhileTemplatesUseIt) {
  CBuilder b;
  const std::string bytes = b.finish(b.element(
      {}, {b.templ("t1", "core:object", b.element({})), b.templ("t2", "core:object", b.element({}))}));
  CObject* root = newRoot();
  ASSERT_EQ(load(root, bytes, false, false), nullptr);
  CObject* t1 = root->findChild(CString("t1"));
  CObject* t2 = root->findChild(CString("t2"));
  CDataSetStringTable* table = t1->getTemplateData()->table();
  EXPECT_EQ(table, t2->getTemplateData()->table());
  EXPECT_EQ(table->references(), 2);
  EXPECT_FALSE(table->isBorrowed());
  t1->destroy();
  EXPECT_EQ(table->references(), 1);
  // The last reference goes with t2 (LeakSanitizer checks the rest).
}

TEST_F(CObjectLoadTest, LoadsNamedResourcesAndLogsTheTime) {
  CBuilder b;
  const std::string bytes = b.finish(b.element({}, {b.child("test:probe", "a", b.element({}))}));
  std::string blob;
  CBuilder::u32(blob, uint32_t(bytes.size()));
  blob += bytes;
  const EmbeddedResourceRow rows[] = {{blob.data(), "Test.xml"}, {nullptr, ""}};
  ASSERT_EQ(CResourceRegistry::registerTable(rows), 1);

  CObject* root = newRoot();
  CObject* target = nullptr;
  ASSERT_EQ(root->addChild(target, CString("test:probe"), CString("ui"), false), nullptr);
  test::CLogCapture capture;
  ASSERT_EQ(target->loadXMLData(CString("Test.xml"), false), nullptr);
  ASSERT_NE(target->findChild(CString("a")), nullptr);
  EXPECT_EQ(target->findChild(CString("a"))->getTemplateData(), nullptr);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  // loadXMLData "Test.xml" init time: D.DDDD s @ D.DDDD s // ui, digits masked.
  std::string masked = lines[0];
  for (char& c : masked)
    if (c >= '0' && c <= '9')
      c = '0';
  EXPECT_EQ(masked, "loadXMLData \"Test.xml\" init time: 0.0000 s @ 0.0000 s // ui") << lines[0];

  // A file of that name when no resource has it: read through the stream.
  char path[] = "/tmp/orv-dataset-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
  CObject* fromFile = newRoot();
  ASSERT_EQ(fromFile->loadXMLData(CString(path), true), nullptr);
  unlink(path);
  EXPECT_EQ(tree(fromFile), " <> 4\na <test:probe> 4 full-name=a\n");

  // A missing resource (and no such file).
  const std::vector<std::string> error = errorLines(root->loadXMLData(CString("/nonexistent/Missing.xml"), true));
  ASSERT_GE(error.size(), 2u);
  EXPECT_THAT(error[0], testing::HasSubstr("Missing.xml"));
  EXPECT_THAT(error.back(), testing::StartsWith("Sources/Core/CObjectLoad("));
}

TEST_F(CObjectLoadTest, FailedChildIsDestroyedEarlierChildrenStay) {
  CBuilder b;
  const std::string bytes = b.finish(b.element(
      {}, {b.child("test:probe", "good", b.element({})),
           b.child("test:probe", "bad", b.element({{"x", "1"}, {"fail", "1"}, {"y", "2"}})),
           b.child("test:probe", "later", b.element({}))}));
  CObject* root = newRoot();
  const std::vector<std::string> lines = errorLines(load(root, bytes, true));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Bad value.");
  EXPECT_THAT(lines.back(), testing::StartsWith("Sources/Core/CObjectLoad("));
  EXPECT_THAT(lines, testing::Contains(testing::EndsWith(" // bad")));
  EXPECT_EQ(root->getChildCount(), 1);
  EXPECT_NE(root->findChild(CString("good")), nullptr);
  EXPECT_THAT(events, testing::Not(testing::Contains("later init")));
}

// Corrupt data sets: an error, and the target is left as it was.
TEST_F(CObjectLoadTest, RefusesCorruptDataSets) {
  CBuilder b;
  const std::string sample = b.finish(b.element(
      {{"r", "1"}}, {b.child("test:probe", "a", b.element({{"x", "1"}})),
                     b.templ("t", "test:probe", b.element({{"y", "2"}}, {b.child("test:probe", "k", b.element({}))}))}));
  const uint32_t n = uint32_t(uint8_t(sample[0]));
  auto with = [&sample](size_t at, const std::string& bytes) {
    std::string out = sample;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  auto le32 = [](uint32_t v) {
    std::string s;
    CBuilder::u32(s, v);
    return s;
  };
  auto le16 = [](uint16_t v) {
    std::string s;
    CBuilder::u16(s, v);
    return s;
  };
  uint32_t blockSize = 0;
  std::memcpy(&blockSize, sample.data() + 4, 4);
  // Every offset at the longest text: more text than the block holds.
  std::string sameOffsets;
  uint32_t longest = 0;
  uint32_t longestLength = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t offset = 0;
    std::memcpy(&offset, sample.data() + 8 + 4 * i, 4);
    const uint32_t length = uint32_t(std::strlen(sample.data() + 8 + offset));
    if (length > longestLength)
      longest = offset, longestLength = length;
  }
  for (uint32_t i = 0; i < n; ++i)
    sameOffsets += le32(longest);
  const size_t root = 8 + blockSize; // root tag
  // root: tag(4) kind(1) A(2) {2+2} C(2), child a: tag name kind A {pair} C
  const size_t rootAttrs = root + 5;
  const size_t rootChildren = rootAttrs + 2 + 4;
  const size_t childA = rootChildren + 2;
  const size_t childT = childA + 4 + 1 + 2 + 4 + 2;
  const size_t templLength = childT + 4 + 1 + 2;

  struct Case {
    const char* title;
    std::string bytes;
    const char* message; // start of the first error line
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"count past the block", with(0, le32(0x40000000)), "Data set string table of 1073741824 strings"},
      {"block past the end", with(4, le32(0x7FFFFFF0)), "Data set string table of"},
      {"offset before the texts", with(8, le32(0)), "Text of data set string 0"},
      {"offset past the block", with(12, le32(blockSize)), "Text of data set string 1"},
      {"texts overlap", with(8, sameOffsets), "Text of data set string"},
      {"text without NUL", with(8 + blockSize - 1, "x"), "Text of data set string"},
      {"root tag out of range", with(root, le32(n)), "Data set refers to string"},
      // The bytes after are read as pairs until one fails.
      {"attribute count past the end", with(rootAttrs, le16(0xFFFF)), "Data set "},
      {"attribute name out of range", with(rootAttrs + 2, le16(uint16_t(n))), "Data set refers to string"},
      {"child count past the end", with(rootChildren, le16(3)), "Data set ends early"},
      {"child tag out of range", with(childA, le16(0xFFFF)), "Data set refers to string 65535"},
      {"template length past the end", with(templLength, le32(0xFFFFFFF0)), "Data set ends early"},
      {"template holds a data node", with(templLength + 4 + 4, "\x01"), "Template data does not hold an element"},
      {"root node cut short", sample.substr(0, sample.size() - 1), "Data set ends early"},
  };
  for (const Case& c : cases) {
    for (bool inPlace : {true, false}) {
      SCOPED_TRACE(std::string(c.title) + (inPlace ? " in place" : " stream"));
      CObject* target = newRoot();
      events.clear();
      const std::vector<std::string> lines = errorLines(load(target, c.bytes, true, inPlace));
      ASSERT_GE(lines.size(), 2u);
      EXPECT_THAT(lines[0], testing::StartsWith(c.message));
      EXPECT_THAT(lines.back(), testing::StartsWith("Sources/Core/CObjectLoad("));
      EXPECT_EQ(target->getChildCount(), 0);
      EXPECT_EQ(target->getAttributes().findValue("r"), nullptr);
      EXPECT_EQ(target->getState(), 0);
      EXPECT_TRUE(events.empty());
    }
  }
  // Bytes after the root node are not read.
  CObject* target = newRoot();
  EXPECT_EQ(load(target, sample + "junk", true), nullptr);

  // Every cut of the sample fails and changes nothing.
  for (size_t length = 0; length < sample.size(); ++length) {
    for (bool inPlace : {true, false}) {
      SCOPED_TRACE("cut at " + std::to_string(length));
      CObject* cut = newRoot();
      CError* error = load(cut, sample.substr(0, length), true, inPlace);
      EXPECT_NE(error, nullptr);
      CError::release(error);
      EXPECT_EQ(cut->getChildCount(), 0);
    }
  }
}

TEST_F(CObjectLoadTest, RefusesNestingDeeperThanTheLimit) {
  for (int32_t depth : {CDataSetCursor::kMaxDepth, CDataSetCursor::kMaxDepth + 1}) {
    CBuilder b;
    std::string node = b.element({});
    for (int32_t i = 0; i < depth; ++i)
      node = b.element({}, {b.child("core:object", "n", node)});
    const std::string bytes = b.finish(node);
    CObject* target = newRoot();
    test::CLogCapture quiet;
    CError* error = load(target, bytes, true);
    if (depth <= CDataSetCursor::kMaxDepth) {
      EXPECT_EQ(error, nullptr) << str(error ? error->getText() : CString());
      CError::release(error);
    } else {
      EXPECT_THAT(firstLine(error), testing::StartsWith("Data set nodes are nested more than 256 levels deep"));
      EXPECT_EQ(target->getChildCount(), 0);
    }
  }
}

// loadNode on its own checks what it reads, also for bytes that were not
// checked as a whole.
TEST_F(CObjectLoadTest, LoadNodeChecksItsOwnReads) {
  CBuilder b;
  const std::string bytes = b.finish(b.element({}, {b.child("test:probe", "a", b.element({{"x", "1"}}))}));
  CDataSetStringTable* table = nullptr;
  ASSERT_EQ(CDataSetStringTable::createInPlace(reinterpret_cast<const uint8_t*>(bytes.data()),
                                               int32_t(bytes.size()), table),
            nullptr);
  const size_t nodes = 8 + size_t(table->blockSize());
  CObject* root = newRoot();
  for (size_t length = 0; length < bytes.size() - nodes; ++length) {
    CDataSetCursor cursor(reinterpret_cast<const uint8_t*>(bytes.data()) + nodes, int32_t(length));
    CError* error = CObject::loadNode(root, cursor, table, {.borrowed = true, .skipRootTag = true});
    EXPECT_NE(error, nullptr) << length;
    CError::release(error);
  }
  CDataSetCursor cursor(reinterpret_cast<const uint8_t*>(bytes.data()) + nodes, int32_t(bytes.size() - nodes));
  EXPECT_EQ(CObject::loadNode(root, cursor, table, {.borrowed = true, .skipRootTag = true}), nullptr);
  EXPECT_EQ(cursor.remaining(), 0);
  EXPECT_EQ(table->references(), 1);
  table->release();
}

} // namespace
} // namespace orv
