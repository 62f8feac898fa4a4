/*
 * Turns asset files into shaders, textures, sprites and materials, and keeps the CPU-side data
 * that drawing later reads. Loaders for the four types are registered with Resources during static
 * initialisation. They build on one another: a sprite loads its texture first, and a material
 * built from JSON loads its shader and textures by path. A loader reports failure by returning
 * nullptr, but a material whose shader or texture is missing logs that and is still returned.
 */
#include "platform/render/material.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/render/render_internal.h"
#include "platform/resources/resources.h"

namespace engine {

namespace {

// An empty optional means the file is absent or cannot be opened. A file of zero length gives an
// empty vector instead, which Texture::Decode then turns down.
std::optional<std::vector<uint8_t>> ReadAsset(const std::string& relative) {
  if (!Resources::Exists(relative)) return std::nullopt;
  std::ifstream in(Resources::FullPath(relative), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only '/' separates folders: "Sprites/Coin" gives "Coin", and a path without a slash comes back
// whole. An extension is kept.
std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- Shader

Shader::Shader(std::string name, std::string vertex, std::string fragment)
    : name_(std::move(name)), vertex_(std::move(vertex)), fragment_(std::move(fragment)) {}

bool Shader::isSupported() const {
  // These checks need no backend, so empty sources or a failed build settle the answer before the
  // backend is asked.
  if (vertex_.empty() || fragment_.empty() || buildFailed) return false;
  return render_internal::ShaderUsable(*this);
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  std::string base = name;
  // Accepts both "Lit" and "Shaders/Lit": the 8 characters of the prefix are cut here so that
  // adding it again below cannot double the folder.
  if (base.rfind("Shaders/", 0) == 0) base = base.substr(8);
  return Resources::Load<Shader>("Shaders/" + base);
}

// ---------------------------------------------------------------- Texture

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(rgba)) {
  // Makes the buffer fit the size whatever was passed in: missing bytes become transparent black
  // and surplus bytes are dropped. GetPixel checks coordinates only against width and height, so
  // it relies on this.
  pixels_.resize(size_t(width_) * size_t(height_) * 4, 0);
}

std::shared_ptr<Texture> Texture::Alpha(int width, int height, std::vector<uint8_t> alpha) {
  // Starts from an empty texture and fills in the fields afterwards, because the constructor would
  // size the buffer for four bytes a pixel.
  auto t = std::make_shared<Texture>(0, 0, std::vector<uint8_t>{});
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->channels_ = 1;
  t->pixels_ = std::move(alpha);
  t->pixels_.resize(size_t(t->width_) * size_t(t->height_), 0);
  return t;
}

std::shared_ptr<Texture> Texture::Solid(glm::vec4 color, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  uint8_t c[4];
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5,
  // cut to 255. The clamp keeps the result within a byte.
  for (int i = 0; i < 4; ++i) c[i] = uint8_t(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  for (size_t i = 0; i < px.size(); ++i) px[i] = c[i % 4];
  return std::make_shared<Texture>(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::Decode(const std::vector<uint8_t>& bytes, std::string name) {
  // stb_image takes the length as an int, so larger buffers are refused before the cast below
  // could overflow.
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes stb_image expand every format to RGBA, which is why w * h * 4
  // bytes can be copied. The file's own channel count lands in n and is not used.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
  if (!data) return nullptr;
  std::vector<uint8_t> px(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  auto t = std::make_shared<Texture>(w, h, std::move(px));
  t->name = std::move(name);
  return t;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
  // Coordinates outside the image read as transparent black; the wrap mode plays no part here.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
  if (channels_ == 1)
    return glm::vec4(1.0f, 1.0f, 1.0f, pixels_[size_t(y) * size_t(width_) + size_t(x)] / 255.0f);
  const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// ---------------------------------------------------------------- Sprite

Sprite::Sprite(std::shared_ptr<Texture> texture, glm::vec4 rect)
    : texture_(std::move(texture)), rect_(rect) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
  if (!texture) return nullptr;
  glm::vec4 r(0, 0, float(texture->width()), float(texture->height()));
  auto s = std::make_shared<Sprite>(texture, r);
  s->name = texture->name;
  return s;
}

glm::vec4 Sprite::uv() const {
  // Without a texture, or with an empty one, the full range is returned, which also avoids
  // dividing by zero.
  if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
  float w = float(texture_->width()), h = float(texture_->height());
  // Converts position and size to two corners: rect (16, 0, 16, 32) in a 64 x 32 image gives
  // (0.25, 0, 0.5, 1).
  return {rect_.x / w, rect_.y / h, (rect_.x + rect_.z) / w, (rect_.y + rect_.w) / h};
}

// ---------------------------------------------------------------- Material

Material::Material() : Material(Shader::Find("Lit")) {}

Material::Material(std::shared_ptr<Shader> s) : shader(std::move(s)) {
  // GetColor answers transparent black for an unknown name, so white has to be stored for a new
  // material to show its texture unchanged.
  colors_["_Color"] = glm::vec4(1.0f);
}

bool Material::HasProperty(const std::string& n) const {
  // Counts a name as present once it was set in any of the maps, even if the texture stored under
  // it is nullptr.
  return floats_.count(n) || colors_.count(n) || textures_.count(n) || texTransforms_.count(n);
}

float Material::GetFloat(const std::string& n) const {
  auto it = floats_.find(n);
  return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetFloat(const std::string& n, float v) {
  floats_[n] = v;
}

glm::vec4 Material::GetColor(const std::string& n) const {
  auto it = colors_.find(n);
  return it == colors_.end() ? glm::vec4(0, 0, 0, 0) : it->second;
}
void Material::SetColor(const std::string& n, glm::vec4 v) {
  colors_[n] = v;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
  auto it = textures_.find(n);
  return it == textures_.end() ? nullptr : it->second;
}
void Material::SetTexture(const std::string& n, std::shared_ptr<Texture> t) {
  textures_[n] = std::move(t);
}

glm::vec2 Material::GetTextureOffset(const std::string& n) const {
  auto it = texTransforms_.find(n);
  return it == texTransforms_.end() ? glm::vec2(0.0f) : glm::vec2(it->second.x, it->second.y);
}
void Material::SetTextureOffset(const std::string& n, glm::vec2 o) {
  // A first offset creates the entry with scale 1, since a zero scale would collapse the texture
  // to one point. An existing entry keeps its scale.
  auto it = texTransforms_.try_emplace(n, glm::vec4(0, 0, 1, 1)).first;
  it->second.x = o.x;
  it->second.y = o.y;
}
glm::vec2 Material::GetTextureScale(const std::string& n) const {
  auto it = texTransforms_.find(n);
  return it == texTransforms_.end() ? glm::vec2(1.0f) : glm::vec2(it->second.z, it->second.w);
}
void Material::SetTextureScale(const std::string& n, glm::vec2 s) {
  auto it = texTransforms_.try_emplace(n, glm::vec4(0, 0, 1, 1)).first;
  it->second.z = s.x;
  it->second.w = s.y;
}

std::shared_ptr<Material> Material::FromJson(const Json& j, const std::string& source) {
  if (!j.is_object()) {
    LogLine("material " + source + ": not a JSON object");
    return nullptr;
  }
  std::shared_ptr<Shader> shader;
  if (auto it = j.find("shader"); it != j.end() && it->is_string()) {
    shader = Shader::Find(it->get<std::string>());
    // A named shader that cannot be found is not replaced by "Lit"; the material is built with a
    // null shader. "Lit" stands in only when the key is absent or not a string.
    if (!shader) LogLine("material " + source + ": no shader " + it->get<std::string>());
  } else {
    shader = Shader::Find("Lit");
  }
  auto m = std::make_shared<Material>(shader);
  m->name = BaseName(source);
  auto loadTexture = [&](const Json& v) -> std::shared_ptr<Texture> {
    if (!v.is_string()) return nullptr;
    auto t = Resources::Load<Texture>(v.get<std::string>());
    if (!t) LogLine("material " + source + ": no texture " + v.get<std::string>());
    return t;
  };
  // The short keys are applied before the maps below, so a "_Color" in "colors" or a "_MainTex" in
  // "textures" overrides them.
  if (auto it = j.find("color"); it != j.end()) m->SetColor(JsonVec4(*it, glm::vec4(1.0f)));
  if (auto it = j.find("texture"); it != j.end()) {
    if (auto t = loadTexture(*it)) m->SetMainTexture(t);
  }
  if (auto it = j.find("offset"); it != j.end())
    m->SetTextureOffset("_MainTex", JsonVec2(*it, glm::vec2(0.0f)));
  if (auto it = j.find("scale"); it != j.end())
    m->SetTextureScale("_MainTex", JsonVec2(*it, glm::vec2(1.0f)));
  if (auto it = j.find("transparent"); it != j.end() && it->is_boolean())
    m->transparent = it->get<bool>();
  if (auto it = j.find("floats"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items())
      if (v.is_number()) m->SetFloat(k, v.get<float>());
  if (auto it = j.find("colors"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items()) m->SetColor(k, JsonVec4(v, glm::vec4(0, 0, 0, 1)));
  // A texture that fails to load leaves its name unset instead of storing nullptr.
  if (auto it = j.find("textures"); it != j.end() && it->is_object())
    for (auto& [k, v] : it->items())
      if (auto t = loadTexture(v)) m->SetTexture(k, t);
  return m;
}

// ---------------------------------------------------------------- loaders

namespace {

std::shared_ptr<Texture> LoadTextureFile(const std::string& path) {
  // Extensions are tried in this order and the first existing file decides: a broken .png is
  // logged and gives nullptr even if a .jpg lies beside it. The empty one comes last, for paths
  // that already carry their extension.
  for (const char* ext : {".png", ".jpg", ".tga", ""}) {
    std::string file = path + ext;
    if (auto bytes = ReadAsset(file)) {
      auto t = Texture::Decode(*bytes, BaseName(path));
      if (!t) LogLine("cannot decode image " + file);
      return t;
    }
  }
  return nullptr;
}

// The lambda runs once while this constant is initialised, and that is what registers the loaders.
const bool kLoadersRegistered = [] {
  Resources::RegisterLoader(typeid(Shader), [](const std::string& path) -> std::shared_ptr<void> {
    auto vs = Resources::LoadText(path + ".vert");
    auto fs = Resources::LoadText(path + ".frag");
    if (!vs || !fs) return nullptr;
    return std::make_shared<Shader>(BaseName(path), *vs, *fs);
  });
  Resources::RegisterLoader(typeid(Texture), [](const std::string& path) -> std::shared_ptr<void> {
    return LoadTextureFile(path);
  });
  Resources::RegisterLoader(typeid(Sprite), [](const std::string& path) -> std::shared_ptr<void> {
    auto tex = Resources::Load<Texture>(path);
    if (!tex) return nullptr;
    auto s = Sprite::FromTexture(tex);
    if (auto meta = Resources::LoadJson(path + ".json"); meta && meta->is_object()) {
      const Json& m = *meta;
      if (m.contains("rect")) {
        glm::vec4 r = JsonVec4(m["rect"], s->rect());
        glm::vec4 whole(0, 0, float(tex->width()), float(tex->height()));
        // A region outside the image would sample garbage; keep it inside.
        r.x = std::clamp(r.x, 0.0f, whole.z);
        r.y = std::clamp(r.y, 0.0f, whole.w);
        // Position is clamped first so that size can be limited to what remains: in a
        // 64-pixel-wide image, x = 48 with width 32 is cut to 16.
        r.z = std::clamp(r.z, 0.0f, whole.z - r.x);
        r.w = std::clamp(r.w, 0.0f, whole.w - r.y);
        // A sprite's rectangle is fixed at construction, so a new one replaces the old. This must
        // come before pivot, border and pixelsPerUnit are read, or they would be lost with the old
        // sprite.
        auto cut = std::make_shared<Sprite>(tex, r);
        cut->name = s->name;
        s = cut;
      }
      if (m.contains("pivot")) s->pivot = JsonVec2(m["pivot"], s->pivot);
      if (m.contains("border")) s->border = JsonVec4(m["border"], s->border);
      // The lower limit keeps the value above zero, so that it can be used as a divisor.
      if (m.contains("pixelsPerUnit") && m["pixelsPerUnit"].is_number())
        s->pixelsPerUnit = std::max(m["pixelsPerUnit"].get<float>(), 0.001f);
    }
    return s;
  });
  Resources::RegisterLoader(typeid(Material), [](const std::string& path) -> std::shared_ptr<void> {
    auto j = Resources::LoadJson(path + ".json");
    if (!j) return nullptr;
    return Material::FromJson(*j, path);
  });
  return true;
}();

}  // namespace

}  // namespace engine
