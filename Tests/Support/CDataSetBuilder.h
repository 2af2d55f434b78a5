#pragma once

// Writes compiled data sets for tests: strings in order of first use, texts
// in index order (the loader does not care), nodes built bottom-up.
//
//   CDataSetBuilder b;
//   std::string bytes = b.finish(b.element({}, {b.child("core:object", "x", b.element({{"value", "1"}}))}));

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

class CDataSetBuilder {
public:
  using Attrs = std::vector<std::pair<std::string, std::string>>;

  CDataSetBuilder() { index(""); }

  uint16_t index(const std::string& text) {
    auto it = mIndex.find(text);
    if (it != mIndex.end())
      return it->second;
    mStrings.push_back(text);
    return mIndex[text] = uint16_t(mStrings.size() - 1);
  }
  // An element node; children are child() or templ() entries.
  std::string element(const Attrs& attrs, const std::vector<std::string>& children = {}) {
    std::string out(1, '\0');
    u16(out, uint16_t(attrs.size()));
    for (const auto& [name, value] : attrs) {
      u16(out, index(name));
      u16(out, index(value));
    }
    u16(out, uint16_t(children.size()));
    for (const std::string& c : children)
      out += c;
    return out;
  }
  std::string child(const std::string& tag, const std::string& name, const std::string& node) {
    std::string out;
    u16(out, index(tag));
    u16(out, index(name));
    return out + node;
  }
  // A data node of the type over an element (kind 1, root tag = type).
  std::string dataNode(const std::string& type, const std::string& element) {
    std::string data;
    u32(data, index(type));
    data += element;
    std::string node(1, '\1');
    u16(node, index(type));
    u32(node, uint32_t(data.size()));
    return node + data;
  }
  // A "template" child named name.
  std::string templ(const std::string& name, const std::string& type, const std::string& element) {
    return child("template", name, dataNode(type, element));
  }
  // The string table, root tag rootTag and the root node.
  std::string finish(const std::string& rootNode, uint32_t rootTag = 0) {
    std::string texts;
    std::vector<uint32_t> offsets;
    for (const std::string& s : mStrings) {
      offsets.push_back(uint32_t(4 * mStrings.size() + texts.size()));
      texts += s;
      texts += '\0';
    }
    std::string out;
    u32(out, uint32_t(mStrings.size()));
    u32(out, uint32_t(4 * mStrings.size() + texts.size()));
    for (uint32_t o : offsets)
      u32(out, o);
    out += texts;
    u32(out, rootTag);
    return out + rootNode;
  }

  static void u16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
  }
  static void u32(std::string& out, uint32_t v) {
    u16(out, uint16_t(v));
    u16(out, uint16_t(v >> 16));
  }

private:
  std::vector<std::string> mStrings;
  std::map<std::string, uint16_t> mIndex;
};

} // namespace orv::test
