// The data-set loader over arbitrary bytes: loaded in place (a static memory
// reader) and through a stream (a memory reader without memory access) into
// fresh roots, then every run-time template of the root is instantiated.
// Both ways must agree on success and build the same tree.
// Then the node bytes alone (after the input's string table when that fits,
// else all of it) go straight to loadNode with a table of 65,536 strings, so
// that every index is valid and mutations reach the node reader itself and
// the instantiation of unchecked template data.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/CAttrMap.h"
#include "Core/CDataSetCursor.h"
#include "Core/CDataSetStringTable.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "FuzzSupport.h"

namespace {

using orv::fuzz::check;

void describe(const orv::CObject* object, std::string& out) {
  const orv::CString name = orv::CString::copyNarrow(object->getFullName());
  out.append(name.narrowData(), size_t(name.length()));
  out += '|';
  out += std::to_string(object->getChildCount());
  out += '|';
  out += std::to_string(object->getAttributes().count());
  out += '\n';
  for (int32_t i = 0; i < object->getChildCount(); ++i)
    describe(object->getChild(i), out);
}

// Creates an object from each template the root holds.
void instantiateTemplates(orv::CObject* root) {
  const int32_t count = root->getChildCount();
  for (int32_t i = 0; i < count && i < 64; ++i) {
    orv::CObject* child = root->getChild(i);
    if (child->getTemplateData() == nullptr)
      continue;
    orv::CObject* made = nullptr;
    orv::CAttrMap initAttrs;
    initAttrs.setFromString(orv::CString("x"), orv::CString("1"));
    orv::CError::release(
        root->createChild(made, child->getShortName(), orv::CString("made"), true, &initAttrs, nullptr));
  }
}

// 65,536 strings from a small vocabulary, made once and released at exit.
struct CBigTable {
  CBigTable();
  ~CBigTable() { table->release(); }
  std::string bytes;
  orv::CDataSetStringTable* table = nullptr;
};

CBigTable::CBigTable() {
  static const char* const kWords[] = {"",  "template", "core:object", "x",     "false", "1",    "{x}", "content",
                                       "k#2", "a",      "b#",          "{@x?d}", "False", "0",   "t",   "ui:panel"};
  constexpr uint32_t kCount = 65536;
  std::string texts;
  std::string offsets;
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t offset = uint32_t(4 * kCount + texts.size());
    offsets.append(reinterpret_cast<const char*>(&offset), 4);
    texts += kWords[i % 16];
    texts += '\0';
  }
  const uint32_t head[2] = {kCount, uint32_t(offsets.size() + texts.size())};
  bytes.append(reinterpret_cast<const char*>(head), 8);
  bytes += offsets;
  bytes += texts;
  orv::CError* error = orv::CDataSetStringTable::createInPlace(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                               int32_t(bytes.size()), table);
  check(error == nullptr, "the big table does not load");
}

orv::CDataSetStringTable* bigTable() {
  static CBigTable big;
  return big.table;
}

void loadNodes(const uint8_t* data, size_t size) {
  size_t start = 0;
  if (size >= 8) {
    const uint32_t blockSize = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                               uint32_t(data[7]) << 24;
    if (blockSize <= size - 8)
      start = 8 + blockSize;
  }
  orv::CObject* root = orv::CObject::create();
  root->initRoot(nullptr);
  orv::CObject::setSharedRoot(root);
  orv::CDataSetCursor cursor(data + start, int32_t(size - start));
  orv::CError* error = orv::CObject::loadNode(root, cursor, bigTable(), {.runLifecycle = true, .skipRootTag = true});
  check(cursor.remaining() >= 0, "the cursor left its bytes");
  if (error == nullptr)
    instantiateTemplates(root);
  orv::CError::release(error);
  root->destroy();
  orv::CObject::setSharedRoot(nullptr);
}

// Loads into a new root that is also the shared root (so nothing becomes
// read-only); returns whether it loaded and the tree's description.
bool loadOnce(const uint8_t* data, size_t size, bool inPlace, std::string& tree) {
  orv::CObject* root = orv::CObject::create();
  root->initRoot(nullptr);
  orv::CObject::setSharedRoot(root);
  orv::CError* error;
  if (inPlace) {
    orv::CMemoryReaderStatic reader(data, int32_t(size));
    error = root->loadDataSet(reader, true);
  } else {
    orv::CMemoryReader reader(data, int32_t(size));
    error = root->loadDataSet(reader, true);
  }
  const bool ok = error == nullptr;
  if (!ok) {
    check(error->lineCount() >= 2, "an error has a message and a location");
    orv::CError::release(error);
  } else {
    instantiateTemplates(root);
    describe(root, tree);
  }
  root->destroy();
  orv::CObject::setSharedRoot(nullptr);
  return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  std::string inPlace;
  std::string streamed;
  const bool a = loadOnce(data, size, true, inPlace);
  const bool b = loadOnce(data, size, false, streamed);
  check(a == b, "the in-place and stream loads disagree");
  check(inPlace == streamed, "the in-place and stream loads built different trees");
  loadNodes(data, size);
  return 0;
}
