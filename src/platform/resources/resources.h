// Resources by path under the asset root (assets/). A missing resource is an
// empty reference (nullptr), never an error that stops the game.
//   templates:   Resources::LoadTemplate("Prefabs/Player/Player")   -> assets/<path>.json
//   other kinds: Resources::Load<T>(path), through a loader that the facility
//                owning T registers (materials, sprites, audio clips, fonts).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/json/json.h"
#include "platform/scene/reflect.h"

namespace engine {

class GameObject;

namespace Resources {

// The asset root folder. Found at start-up (QUARRY_ASSETS, else assets/ next
// to the executable or one folder up, else ./assets) unless set explicitly.
const std::string& root();
void SetRoot(const std::string& dir);
std::string FullPath(const std::string& relative);
// Asset files larger than these are not ours: they are refused unread, as
// missing (logged), so one file can never fill the memory. Ours are far
// below (the largest text 30 KB, the largest file under 1 MB).
inline constexpr std::size_t kMaxAssetBytes = 64u << 20;
inline constexpr std::size_t kMaxTextAssetBytes = 4u << 20;
bool Exists(const std::string& relative);
std::optional<std::string> LoadText(const std::string& relative);
std::optional<Json> LoadJson(const std::string& relative);

// A template (prefab) of the current world, or nullptr when missing.
GameObject* LoadTemplate(const std::string& path);

using AnyLoader = std::function<std::shared_ptr<void>(const std::string& path)>;
void RegisterLoader(std::type_index type, AnyLoader loader);
std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path);
// Forgets cached resources (tests, world teardown).
void ClearCache();

template <class T>
std::shared_ptr<T> Load(const std::string& path) {
  return std::static_pointer_cast<T>(LoadAny(std::type_index(typeid(T)), path));
}

}  // namespace Resources

// A field holding a shared resource is read from its path string.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
  static void Read(std::shared_ptr<T>& f, const Json& j, ReadContext&) {
    if (j.is_null()) f.reset();
    if (j.is_string()) f = Resources::Load<T>(j.get<std::string>());
  }
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const RemapTable&) { d = s; }
};

}  // namespace engine
