// Shaders, textures, sprites and materials: the shared resources that
// renderers, screen effects and the UI overlay draw with. All of them load and
// keep their data headless; GL objects are made on first draw with a window.
//
//   Resources::Load<engine::Material>("MaterIals/Player")  -> assets/MaterIals/Player.json
//   Resources::Load<engine::Texture>("Textures/Dirt")      -> assets/Textures/Dirt.png
//   Resources::Load<engine::Sprite>("Sprites/Coin")        -> assets/Sprites/Coin.png
//   Resources::Load<engine::Shader>("Shaders/Lit")         -> assets/Shaders/Lit.vert + .frag
//
// Material JSON (every key optional):
//   {"shader": "Lit", "color": [1, 1, 1, 1], "texture": "Textures/Dirt",
//    "offset": [0, 0], "scale": [1, 1],
//    "floats": {"_OutlineWidth": 3}, "colors": {"_OutlineColor": [0, 0, 0, 1]},
//    "textures": {"_DetailTex": "Textures/Noise"}}
// "color", "texture", "offset" and "scale" belong to "_Color" and "_MainTex".
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/json.h"

namespace engine {

// A GPU program, named after its files under assets/Shaders/ ("Lit" reads
// Lit.vert and Lit.frag). For materials: "Lit" (one directional light, soft
// ambient, shadows; _Color, _MainTex), "Unlit" (_Color times _MainTex),
// "ScreenCircle" (a circular full-screen wipe using _Center_X, _Center_Y,
// _Radius and _Sharp) and "Blit" (a plain copy of the picture). The renderer
// itself uses "Outline", "ShadowDepth", "Text" and "Overlay".
class Shader {
 public:
  // nullptr when the files are missing. `name` without folder or extension.
  static std::shared_ptr<Shader> Find(const std::string& name);

  const std::string& name() const { return name_; }
  // False when the sources are missing or (with a window) do not compile.
  bool isSupported() const;

  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }

  // Backend state (a GL program id, 0 until built).
  uint32_t program = 0;
  bool buildFailed = false;

  Shader(std::string name, std::string vertex, std::string fragment);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

 private:
  std::string name_, vertex_, fragment_;
};

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Repeat, Clamp };

// An RGBA8 image, or one of coverage alone (one byte a pixel, white in
// colour: font atlases). Pixel rows are stored top row first, as in the PNG.
class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba);
  // A white image whose alpha is `alpha`, one byte a pixel.
  static std::shared_ptr<Texture> Alpha(int width, int height, std::vector<uint8_t> alpha);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  // A w x h texture of one colour (channels 0..1).
  static std::shared_ptr<Texture> Solid(glm::vec4 color, int width = 1, int height = 1);
  // Decodes PNG (or any format stb_image reads) bytes; nullptr when broken.
  static std::shared_ptr<Texture> Decode(const std::vector<uint8_t>& bytes, std::string name = {});

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  int channels() const { return channels_; }  // bytes a pixel: 4, or 1 for alpha alone
  glm::vec4 GetPixel(int x, int y) const;     // y from the top row; 0..1 channels

  std::string name;
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Repeat;

  // Backend state (a GL texture id, 0 until uploaded; never headless).
  uint32_t handle = 0;
  uint32_t uploadedVersion = 0;
  uint32_t context = 0;  // which GL context `handle` belongs to
  // Raise after editing pixels so the backend re-uploads.
  uint32_t version = 1;
  std::vector<uint8_t>& mutablePixels() {
    ++version;
    return pixels_;
  }

 private:
  int width_, height_;
  int channels_ = 4;
  std::vector<uint8_t> pixels_;
};

// A rectangle of a texture used as a UI image. An optional
// "Sprites/<name>.json" next to the PNG may set
// {"rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t], "pixelsPerUnit": 100}
// (rect and border in pixels, rect origin at the image's bottom left).
class Sprite {
 public:
  Sprite(std::shared_ptr<Texture> texture, glm::vec4 rect);
  // The whole texture as a sprite.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);

  std::string name;
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  glm::vec4 rect() const { return rect_; }  // x, y, width, height in pixels
  glm::vec2 size() const { return {rect_.z, rect_.w}; }
  // Texture coordinates (u0, v0, u1, v1) with v = 0 at the image's bottom.
  glm::vec4 uv() const;
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec4 border{0.0f};  // nine-slice insets: left, bottom, right, top (pixels)
  float pixelsPerUnit = 100.0f;

 private:
  std::shared_ptr<Texture> texture_;
  glm::vec4 rect_;
};

// Shader parameters by name. Copying a material (or Clone) makes an
// independent instance; renderers hand out such instances per renderer.
class Material {
 public:
  Material();  // the "Lit" shader, white
  explicit Material(std::shared_ptr<Shader> shader);
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  std::string name;
  std::shared_ptr<Shader> shader;
  // Draw order between transparent materials; opaque ones (colour alpha 1 and
  // not `transparent`) are drawn first.
  bool transparent = false;

  // "_Color".
  glm::vec4 color() const { return GetColor("_Color"); }
  void SetColor(glm::vec4 c) { SetColor("_Color", c); }
  // "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  glm::vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  glm::vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }

  bool HasProperty(const std::string& name) const;
  // Reads of a missing parameter give 0, black, nullptr; offsets 0, scales 1.
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  glm::vec4 GetColor(const std::string& name) const;
  void SetColor(const std::string& name, glm::vec4 value);
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
  glm::vec2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, glm::vec2 offset);
  glm::vec2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, glm::vec2 scale);

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, glm::vec4>& colors() const { return colors_; }
  const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }
  // Offset in xy, scale in zw, per texture name.
  const std::map<std::string, glm::vec4>& textureTransforms() const { return texTransforms_; }

  // Builds a material from the JSON format above; `source` names it in logs.
  static std::shared_ptr<Material> FromJson(const Json& data, const std::string& source);

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, glm::vec4> colors_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, glm::vec4> texTransforms_;
};

}  // namespace engine
