#include "saves/save_json.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/portable/float_chars.h"

namespace SaveJson {

std::string FormatFloat(float value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  const float a = std::fabs(value);
  const bool plain = a == 0.0f || (a >= 1e-7f && a < 1e21f);
  auto r = portable::ToChars(buf, buf + sizeof buf, value,
                             plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buf, r.ptr);
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  return e == std::string::npos ? mantissa : mantissa + text.substr(e);
}

namespace {

void DumpTo(const engine::Json& j, std::string& out) {
  using T = engine::Json::value_t;
  switch (j.type()) {
    case T::null:
    case T::discarded:
    case T::binary:
      out += "null";
      return;
    case T::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    case T::number_integer:
      out += std::to_string(j.get<int64_t>());
      return;
    case T::number_unsigned:
      out += std::to_string(j.get<uint64_t>());
      return;
    case T::number_float:
      out += FormatFloat(static_cast<float>(j.get<double>()));
      return;
    case T::string:
      out += j.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
      return;
    case T::array: {
      out += '[';
      bool first = true;
      for (const auto& e : j) {
        if (!first) out += ',';
        first = false;
        DumpTo(e, out);
      }
      out += ']';
      return;
    }
    case T::object: {
      out += '{';
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ',';
        first = false;
        out += engine::Json(it.key()).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
        out += ':';
        DumpTo(it.value(), out);
      }
      out += '}';
      return;
    }
  }
}

// Builds the tree like the library's own parser, except that a number with a
// fraction is taken from its text as a float: reading it as a double first and
// narrowing would round twice and can miss the float by one unit.
class FloatSax {
 public:
  explicit FloatSax(engine::Json& root) : root_(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(int64_t v) { return Put(v); }
  bool number_unsigned(uint64_t v) { return Put(v); }
  bool number_float(double v, const std::string& text) {
    float f = 0.0f;
    auto r = portable::FromChars(text.data(), text.data() + text.size(), f);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size())
      return Put(static_cast<double>(f));
    return Put(v);
  }
  bool string(std::string& v) { return Put(std::move(v)); }
  bool binary(engine::Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return Open(engine::Json::object()); }
  bool TooDeep() const { return tooDeep_; }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return Open(engine::Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  engine::Json* Insert(engine::Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& frame = stack_.back();
    engine::Json& top = *frame.value;
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // The ordered object looks keys up one by one; an index per open object
    // keeps a long one (a hand-made save of 100,000 levels) linear. A repeated
    // key replaces the earlier value, as the library's parser does.
    auto& members =
        static_cast<engine::Json::object_t::Container&>(top.get_ref<engine::Json::object_t&>());
    auto [at, fresh] = frame.keys.emplace(key_, members.size());
    if (!fresh) {
      members[at->second].second = std::move(v);
      return &members[at->second].second;
    }
    members.emplace_back(key_, std::move(v));
    return &members.back().second;
  }
  bool Put(engine::Json v) {
    Insert(std::move(v));
    return true;
  }
  bool Open(engine::Json v) {
    // Copying or comparing a tree recurses, so a deep one must never be built.
    if (stack_.size() >= kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    engine::Json* at = Insert(std::move(v));
    stack_.push_back(Frame{at, {}});
    return true;
  }

  engine::Json& root_;
  struct Frame {
    engine::Json* value;
    std::unordered_map<std::string, size_t> keys;  // objects only
  };
  std::vector<Frame> stack_;
  std::string key_;
  bool tooDeep_ = false;
};

}  // namespace

std::string Dump(const engine::Json& value) {
  std::string out;
  DumpTo(value, out);
  return out;
}

std::optional<engine::Json> Parse(const std::string& text) {
  if (text.size() > kMaxTextBytes) return std::nullopt;
  engine::Json root;
  FloatSax sax(root);
  bool ok = false;
  try {
    ok = engine::Json::sax_parse(text, &sax);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return root;
}

}  // namespace SaveJson
