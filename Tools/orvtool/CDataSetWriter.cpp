#include "CDataSetWriter.h"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

#include "Core/CDataSetCursor.h"

namespace orv::tool {

namespace {

void putU16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

void putU32(std::string& out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

std::string describe(const pugi::xml_node& node) {
  std::string text = std::string("<") + node.name();
  if (pugi::xml_attribute name = node.attribute("name"))
    text += std::string(" name=\"") + name.value() + "\"";
  return text + ">";
}

} // namespace

int32_t CDataSetWriter::lineOf(std::ptrdiff_t offset) const {
  if (offset < 0)
    return 0;
  const auto it = std::upper_bound(mLineStarts.begin(), mLineStarts.end(), size_t(offset));
  return int32_t(it - mLineStarts.begin());
}

bool CDataSetWriter::fail(std::ptrdiff_t offset, const std::string& message) {
  if (mError.empty())
    mError = mFileName + ":" + std::to_string(lineOf(offset)) + ": " + message;
  return false;
}

bool CDataSetWriter::fail(const pugi::xml_node& at, const std::string& message) {
  return fail(at.offset_debug(), message);
}

bool CDataSetWriter::intern(const std::string& text, const pugi::xml_node& at, uint16_t& index) {
  const auto found = mIndex.find(text);
  if (found != mIndex.end()) {
    index = found->second;
    return true;
  }
  if (mStrings.size() >= kMaxCount)
    return fail(at, "more than 65,535 different strings; the format cannot hold them");
  index = uint16_t(mStrings.size());
  mIndex.emplace(text, index);
  mStrings.push_back(text);
  return true;
}

bool CDataSetWriter::writeElement(const pugi::xml_node& node, const char* skip1, const char* skip2, int32_t depth,
                                  std::string& out) {
  if (depth > CDataSetCursor::kMaxDepth)
    return fail(node, "elements are nested more than " + std::to_string(CDataSetCursor::kMaxDepth) +
                          " levels deep; the loader refuses that");
  std::vector<pugi::xml_attribute> attributes;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if ((skip1 && std::strcmp(a.name(), skip1) == 0) || (skip2 && std::strcmp(a.name(), skip2) == 0))
      continue;
    attributes.push_back(a);
  }
  if (attributes.size() > kMaxCount)
    return fail(node, describe(node) + " has " + std::to_string(attributes.size()) +
                          " attributes; at most 65,535 fit");
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element)
      children.push_back(c);
    else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      return fail(c, "text inside " + describe(node) + " has no place in a data set");
  }
  if (children.size() > kMaxCount)
    return fail(node, describe(node) + " has " + std::to_string(children.size()) + " children; at most 65,535 fit");

  out += char(0);
  putU16(out, uint32_t(attributes.size()));
  for (const pugi::xml_attribute& a : attributes) {
    uint16_t name = 0;
    uint16_t value = 0;
    if (!intern(a.name(), node, name) || !intern(a.value(), node, value))
      return false;
    putU16(out, name);
    putU16(out, value);
  }
  putU16(out, uint32_t(children.size()));
  for (const pugi::xml_node& c : children)
    if (!writeChild(c, depth + 1, out))
      return false;
  return true;
}

bool CDataSetWriter::writeChild(const pugi::xml_node& child, int32_t depth, std::string& out) {
  const pugi::xml_attribute name = child.attribute("name");
  if (!name) {
    std::string message = "<";
    message += child.name();
    message += "> has no name attribute";
    return fail(child, message);
  }
  const bool isTemplate = std::strcmp(child.name(), "template") == 0;
  const pugi::xml_attribute type = child.attribute("type");
  if (isTemplate && !type)
    return fail(child, describe(child) + " has no type attribute");
  uint16_t index = 0;
  if (!intern(child.name(), child, index))
    return false;
  putU16(out, index);
  if (!intern(name.value(), child, index))
    return false;
  putU16(out, index);
  if (!isTemplate)
    return writeElement(child, "name", nullptr, depth, out);

  // A data node: type, length, then the template data.
  if (!intern(type.value(), child, index))
    return false;
  out += char(1);
  putU16(out, index);
  std::string data;
  putU32(data, index);
  if (!writeElement(child, "name", "type", depth + 1, data))
    return false;
  if (data.size() > UINT32_MAX)
    return fail(child, describe(child) + " is too large for the format");
  putU32(out, uint32_t(data.size()));
  out += data;
  return true;
}

bool CDataSetWriter::compile(const std::string& source, const std::string& fileName, std::string& out,
                             std::string& error) {
  mSource = &source;
  mFileName = fileName;
  mError.clear();
  mStrings.clear();
  mIndex.clear();
  mLineStarts.assign(1, 0);
  for (size_t i = 0; i < source.size(); ++i)
    if (source[i] == '\n')
      mLineStarts.push_back(i + 1);

  // Texts are NUL-terminated: a character reference to 0 would cut them.
  for (size_t at = source.find("&#"); at != std::string::npos; at = source.find("&#", at + 2)) {
    size_t i = at + 2;
    const bool hex = i < source.size() && (source[i] == 'x' || source[i] == 'X');
    i += hex ? 1 : 0;
    const size_t digits = i;
    while (i < source.size() && source[i] == '0')
      ++i;
    if (i > digits && i < source.size() && source[i] == ';') {
      fail(std::ptrdiff_t(at), "a text cannot hold the character 0");
      error = mError;
      return false;
    }
  }

  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(source.data(), source.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    fail(parsed.offset, std::string("XML error: ") + parsed.description());
    error = mError;
    return false;
  }
  const pugi::xml_node root = document.document_element();
  std::string nodes;
  uint16_t rootTag = 0;
  bool ok = true;
  if (std::strcmp(root.name(), "dataset") != 0)
    ok = fail(root, "the root element is <" + std::string(root.name()) + ">, not <dataset>");
  // The root tag is string 0, the empty text.
  ok = ok && intern(std::string(), root, rootTag);
  if (ok) {
    putU32(nodes, rootTag);
    ok = writeElement(root, nullptr, nullptr, 0, nodes);
  }
  if (!ok) {
    error = mError;
    return false;
  }

  // Texts in ascending byte order; the offset table keeps the indices.
  const uint32_t count = uint32_t(mStrings.size());
  std::vector<uint32_t> order(count);
  for (uint32_t i = 0; i < count; ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return mStrings[a] < mStrings[b]; });
  std::vector<uint32_t> offsets(count);
  std::string texts;
  uint64_t position = uint64_t(count) * 4;
  for (uint32_t i : order) {
    offsets[i] = uint32_t(position);
    texts += mStrings[i];
    texts += char(0);
    position += mStrings[i].size() + 1;
    if (position > UINT32_MAX) {
      fail(root, "the strings are too large for the format");
      error = mError;
      return false;
    }
  }
  std::string result;
  putU32(result, count);
  putU32(result, uint32_t(position));
  for (uint32_t offset : offsets)
    putU32(result, offset);
  result += texts;
  result += nodes;
  out.swap(result);
  return true;
}

} // namespace orv::tool
