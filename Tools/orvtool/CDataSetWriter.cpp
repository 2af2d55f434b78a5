#include "CDataSetWriter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "Core/CDataSetCursor.h"
#include "Core/CError.h"
#include "ToolSupport.h"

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

bool is(const pugi::xml_node& node, const char* tag) {
  return std::strcmp(node.name(), tag) == 0;
}

bool isParameterChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

// The names of "$(name)" in value ("$$" skipped); malformed uses are left to
// the expansion, which reports them.
void scanParameters(const char* value, std::set<std::string>& names) {
  for (const char* p = value; *p; ++p) {
    if (p[0] != '$')
      continue;
    if (p[1] == '$') {
      ++p;
    } else if (p[1] == '(') {
      const char* close = std::strchr(p + 2, ')');
      if (!close)
        return;
      names.emplace(p + 2, close);
      p = close;
    }
  }
}

void scanBody(const pugi::xml_node& parent, std::set<std::string>& names) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
      scanParameters(a.value(), names);
    scanBody(c, names);
  }
}

std::string folderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string canonicalOf(const std::string& name) {
  char resolved[PATH_MAX];
  return realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

} // namespace

struct CDataSetWriter::File {
  std::string name; // as messages name it
  std::string text;
  std::vector<size_t> lineStarts;
  pugi::xml_document document;
  bool collected = false;

  int32_t lineOf(std::ptrdiff_t offset) const {
    if (offset < 0)
      return 0;
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), size_t(offset));
    return int32_t(it - lineStarts.begin());
  }
};

struct CDataSetWriter::Define {
  const File* file = nullptr;
  pugi::xml_node node;
  std::set<std::string> parameters; // every "$(name)" of its body
};

// Where nodes come from: their file and, inside an expansion, its define,
// the values given and the <expand> that gave them.
struct CDataSetWriter::Scope {
  const File* file = nullptr;
  const Define* define = nullptr;
  std::map<std::string, std::string> values;
  const File* useFile = nullptr;
  pugi::xml_node use;
  int32_t nesting = 0;
};

struct CDataSetWriter::Item {
  pugi::xml_node node;
  const Scope* scope = nullptr;
};

CDataSetWriter::CDataSetWriter() = default;
CDataSetWriter::~CDataSetWriter() = default;

bool CDataSetWriter::fail(const File& file, std::ptrdiff_t offset, const std::string& message) {
  if (mError.empty())
    mError = file.name + ":" + std::to_string(file.lineOf(offset)) + ": " + message;
  return false;
}

bool CDataSetWriter::fail(const File& file, const pugi::xml_node& at, const std::string& message) {
  return fail(file, at.offset_debug(), message);
}

std::string CDataSetWriter::where(const File& file, const pugi::xml_node& at) const {
  return file.name + ":" + std::to_string(file.lineOf(at.offset_debug()));
}

bool CDataSetWriter::intern(const std::string& text, const Scope& scope, const pugi::xml_node& at,
                            uint16_t& index) {
  const auto found = mIndex.find(text);
  if (found != mIndex.end()) {
    index = found->second;
    return true;
  }
  if (mStrings.size() >= kMaxCount)
    return fail(*scope.file, at, "more than 65,535 different strings; the format cannot hold them");
  index = uint16_t(mStrings.size());
  mIndex.emplace(text, index);
  mStrings.push_back(text);
  return true;
}

CDataSetWriter::File* CDataSetWriter::load(const std::string& name, const std::string* source, const File* from,
                                           const pugi::xml_node& use) {
  const std::string canonical = canonicalOf(name);
  if (const auto found = mFiles.find(canonical); found != mFiles.end())
    return found->second.get();
  auto file = std::make_unique<File>();
  file->name = name;
  if (source) {
    file->text = *source;
  } else if (CError* error = readWholeFile(fromUTF8(name), file->text)) {
    const std::string reason = error->lineCount() > 0 ? toUTF8(error->line(0)) : std::string("failed");
    CError::release(error); // its message goes into the compiler's
    fail(*from, use, "cannot read the include '" + name + "': " + reason);
    return nullptr;
  }
  const std::string& text = file->text;
  file->lineStarts.assign(1, 0);
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n')
      file->lineStarts.push_back(i + 1);

  // Texts are NUL-terminated: a character reference to 0 would cut them.
  for (size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
    size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    i += hex ? 1 : 0;
    const size_t digits = i;
    while (i < text.size() && text[i] == '0')
      ++i;
    if (i > digits && i < text.size() && text[i] == ';') {
      fail(*file, std::ptrdiff_t(at), "a text cannot hold the character 0");
      return nullptr;
    }
  }
  const pugi::xml_parse_result parsed =
      file->document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    fail(*file, parsed.offset, std::string("XML error: ") + parsed.description());
    return nullptr;
  }
  const pugi::xml_node root = file->document.document_element();
  if (!is(root, "dataset")) {
    fail(*file, root, "the root element is <" + std::string(root.name()) + ">, not <dataset>");
    return nullptr;
  }
  if (from && root.first_attribute()) {
    fail(*file, root, "an included <dataset> has attributes; they have no place in the including file");
    return nullptr;
  }
  File* loaded = file.get();
  mFiles.emplace(canonical, std::move(file));
  return loaded;
}

bool CDataSetWriter::includedFile(const File& file, const pugi::xml_node& include, File*& target) {
  const pugi::xml_attribute src = include.attribute("src");
  if (!src || !*src.value())
    return fail(file, include, "<include> has no src attribute");
  for (pugi::xml_attribute a = include.first_attribute(); a; a = a.next_attribute())
    if (std::strcmp(a.name(), "src") != 0)
      return fail(file, include, "<include> takes only src, not '" + std::string(a.name()) + "'");
  if (include.first_child())
    return fail(file, include, "<include src=\"" + std::string(src.value()) + "\"> holds no children");
  const std::string name = src.value()[0] == '/' ? src.value() : folderOf(file.name) + src.value();
  target = load(name, nullptr, &file, include);
  return target != nullptr;
}

bool CDataSetWriter::collect(File& file, std::vector<const File*>& stack) {
  file.collected = true;
  stack.push_back(&file);
  const bool ok = collectIn(file, file.document.document_element(), false, stack);
  stack.pop_back();
  return ok;
}

bool CDataSetWriter::collectIn(File& file, const pugi::xml_node& parent, bool inDefine,
                               std::vector<const File*>& stack) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    if (is(c, "include")) {
      File* target = nullptr;
      if (!includedFile(file, c, target))
        return false;
      if (std::find(stack.begin(), stack.end(), target) != stack.end()) {
        std::string chain;
        for (auto it = std::find(stack.begin(), stack.end(), target); it != stack.end(); ++it)
          chain += (*it)->name + " includes ";
        return fail(file, c, "include cycle: " + chain + target->name);
      }
      if (!target->collected && !collect(*target, stack))
        return false;
    } else if (is(c, "define")) {
      const pugi::xml_attribute name = c.attribute("name");
      if (inDefine)
        return fail(file, c, describe(c) + " inside a define; defines do not nest");
      if (!name || !*name.value())
        return fail(file, c, "<define> has no name attribute");
      if (name.next_attribute() || name.previous_attribute())
        return fail(file, c, describe(c) + " takes only a name");
      const auto [it, added] = mDefines.try_emplace(name.value());
      if (!added)
        return fail(file, c, "define '" + std::string(name.value()) + "' is defined twice (first define at " +
                                 where(*it->second.file, it->second.node) + ")");
      it->second.file = &file;
      it->second.node = c;
      scanBody(c, it->second.parameters);
      if (!collectIn(file, c, true, stack))
        return false;
    } else {
      if (is(c, "expand") && !c.attribute("define"))
        return fail(file, c, "<expand> has no define attribute");
      if (!collectIn(file, c, inDefine, stack))
        return false;
    }
  }
  return true;
}

bool CDataSetWriter::substitute(const char* value, const Scope& scope, const pugi::xml_node& at,
                                std::string& out) {
  out.clear();
  for (const char* p = value; *p; ++p) {
    if (*p != '$') {
      out += *p;
      continue;
    }
    if (p[1] == '$') {
      out += '$';
      ++p;
      continue;
    }
    if (p[1] != '(')
      return fail(*scope.file, at, "'$' in \"" + std::string(value) + "\" starts neither \"$$\" nor \"$(name)\"");
    const char* close = std::strchr(p + 2, ')');
    if (!close)
      return fail(*scope.file, at, "'$(' without ')' in \"" + std::string(value) + "\"");
    const std::string name(p + 2, close);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isParameterChar))
      return fail(*scope.file, at, "'$(" + name + ")' does not name a macro parameter");
    if (!scope.define)
      return fail(*scope.file, at, "unknown macro parameter '" + name + "' (not inside an expand)");
    const auto found = scope.values.find(name);
    if (found == scope.values.end())
      return fail(*scope.useFile, scope.use, "unknown macro parameter '" + name + "' (define at " +
                                                 where(*scope.define->file, scope.define->node) + ")");
    out += found->second;
    p = close;
  }
  return true;
}

bool CDataSetWriter::gather(const pugi::xml_node& parent, const Scope& scope, std::deque<Scope>& scopes,
                            std::vector<Item>& items) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      return fail(*scope.file, c, "text inside " + describe(parent) + " has no place in a data set");
    if (c.type() != pugi::node_element || is(c, "define"))
      continue;
    if (is(c, "expand")) {
      if (!gatherExpand(c, scope, scopes, items))
        return false;
    } else if (is(c, "include")) {
      File* target = nullptr;
      if (!includedFile(*scope.file, c, target))
        return false;
      if (scope.nesting >= kMaxNesting)
        return fail(*scope.file, c, "includes and expands nest more than 16 levels deep");
      Scope& inner = scopes.emplace_back();
      inner.file = target;
      inner.useFile = scope.file;
      inner.use = c;
      inner.nesting = scope.nesting + 1;
      if (!gather(target->document.document_element(), inner, scopes, items))
        return false;
    } else {
      items.push_back(Item{c, &scope});
    }
  }
  return true;
}

bool CDataSetWriter::gatherExpand(const pugi::xml_node& expand, const Scope& scope, std::deque<Scope>& scopes,
                                  std::vector<Item>& items) {
  std::string name;
  if (!substitute(expand.attribute("define").value(), scope, expand, name))
    return false;
  const auto found = mDefines.find(name);
  if (found == mDefines.end())
    return fail(*scope.file, expand, "unknown define '" + name + "'");
  const Define& define = found->second;
  const std::string definedAt = " (define at " + where(*define.file, define.node) + ")";
  if (expand.first_child())
    return fail(*scope.file, expand, "<expand define=\"" + name + "\"> holds no children");
  if (scope.nesting >= kMaxNesting)
    return fail(*scope.file, expand, "includes and expands nest more than 16 levels deep" + definedAt);
  Scope& inner = scopes.emplace_back();
  for (pugi::xml_attribute a = expand.first_attribute(); a; a = a.next_attribute()) {
    if (std::strcmp(a.name(), "define") == 0)
      continue;
    if (!define.parameters.count(a.name()))
      return fail(*scope.file, expand, "define '" + name + "' has no parameter '" + a.name() + "'" + definedAt);
    std::string value;
    if (!substitute(a.value(), scope, expand, value))
      return false;
    if (!inner.values.emplace(a.name(), value).second)
      return fail(*scope.file, expand, "macro parameter '" + std::string(a.name()) + "' given twice");
  }
  inner.file = define.file;
  inner.define = &define;
  inner.useFile = scope.file;
  inner.use = expand;
  inner.nesting = scope.nesting + 1;
  return gather(define.node, inner, scopes, items);
}

bool CDataSetWriter::writeElement(const pugi::xml_node& node, const Scope& scope, const char* skip1,
                                  const char* skip2, int32_t depth, std::string& out) {
  if (depth > CDataSetCursor::kMaxDepth)
    return fail(*scope.file, node, "elements are nested more than " + std::to_string(CDataSetCursor::kMaxDepth) +
                                       " levels deep; the loader refuses that");
  std::vector<pugi::xml_attribute> attributes;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if ((skip1 && std::strcmp(a.name(), skip1) == 0) || (skip2 && std::strcmp(a.name(), skip2) == 0))
      continue;
    attributes.push_back(a);
  }
  if (attributes.size() > kMaxCount)
    return fail(*scope.file, node, describe(node) + " has " + std::to_string(attributes.size()) +
                                       " attributes; at most 65,535 fit");
  std::deque<Scope> scopes;
  std::vector<Item> children;
  if (!gather(node, scope, scopes, children))
    return false;
  if (children.size() > kMaxCount)
    return fail(*scope.file, node, describe(node) + " has " + std::to_string(children.size()) +
                                       " children; at most 65,535 fit");

  out += char(0);
  putU16(out, uint32_t(attributes.size()));
  std::string value;
  for (const pugi::xml_attribute& a : attributes) {
    uint16_t nameIndex = 0;
    uint16_t valueIndex = 0;
    if (!substitute(a.value(), scope, node, value) || !intern(a.name(), scope, node, nameIndex) ||
        !intern(value, scope, node, valueIndex))
      return false;
    putU16(out, nameIndex);
    putU16(out, valueIndex);
  }
  putU16(out, uint32_t(children.size()));
  for (const Item& c : children)
    if (!writeChild(c, depth + 1, out))
      return false;
  return true;
}

bool CDataSetWriter::writeChild(const Item& item, int32_t depth, std::string& out) {
  const pugi::xml_node& child = item.node;
  const Scope& scope = *item.scope;
  const pugi::xml_attribute name = child.attribute("name");
  if (!name) {
    std::string message = "<";
    message += child.name();
    message += "> has no name attribute";
    return fail(*scope.file, child, message);
  }
  const bool isTemplate = is(child, "template");
  const pugi::xml_attribute type = child.attribute("type");
  if (isTemplate && !type)
    return fail(*scope.file, child, describe(child) + " has no type attribute");
  std::string text;
  uint16_t index = 0;
  if (!intern(child.name(), scope, child, index))
    return false;
  putU16(out, index);
  if (!substitute(name.value(), scope, child, text) || !intern(text, scope, child, index))
    return false;
  putU16(out, index);
  if (!isTemplate)
    return writeElement(child, scope, "name", nullptr, depth, out);

  // A data node: type, length, then the template data.
  if (!substitute(type.value(), scope, child, text) || !intern(text, scope, child, index))
    return false;
  out += char(1);
  putU16(out, index);
  std::string data;
  putU32(data, index);
  if (!writeElement(child, scope, "name", "type", depth + 1, data))
    return false;
  if (data.size() > UINT32_MAX)
    return fail(*scope.file, child, describe(child) + " is too large for the format");
  putU32(out, uint32_t(data.size()));
  out += data;
  return true;
}

bool CDataSetWriter::compile(const std::string& source, const std::string& fileName, std::string& out,
                             std::string& error) {
  mError.clear();
  mStrings.clear();
  mIndex.clear();
  mDefines.clear();
  mFiles.clear();

  File* file = load(fileName, &source, nullptr, pugi::xml_node());
  std::vector<const File*> stack;
  if (!file || !collect(*file, stack)) {
    error = mError;
    return false;
  }
  const pugi::xml_node root = file->document.document_element();
  Scope scope;
  scope.file = file;
  std::string nodes;
  uint16_t rootTag = 0;
  // The root tag is string 0, the empty text.
  bool ok = intern(std::string(), scope, root, rootTag);
  if (ok) {
    putU32(nodes, rootTag);
    ok = writeElement(root, scope, nullptr, nullptr, 0, nodes);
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
      fail(*file, root, "the strings are too large for the format");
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
