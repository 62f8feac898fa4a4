// The file system as the game sees it: a persistent data folder (saves) and a
// read-only data folder (the asset root). Every error is logged and reported
// as a false or empty result, never thrown.
#pragma once

#include <optional>
#include <string>

namespace engine::Files {

// The persistent data folder; created on first write.
const std::string& persistentDataPath();
void SetPersistentDataPath(const std::string& dir);
// The read-only data folder (the asset root).
const std::string& dataPath();
void SetDataPath(const std::string& dir);
// The default save folder: $XDG_DATA_HOME/quarry, else ~/.local/share/quarry.
std::string DefaultPersistentDataPath();

bool Exists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path);  // with parents; true if it exists after
std::optional<std::string> ReadAllText(const std::string& path);
// Create or overwrite, UTF-8. Writes a temporary file beside the target and
// renames it over the target, so a crash never leaves half a file.
bool WriteAllText(const std::string& path, const std::string& text);
bool Delete(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
std::string Join(const std::string& dir, const std::string& name);

}  // namespace engine::Files
