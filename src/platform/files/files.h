// The file system as the game sees it: a persistent data folder (saves) and a
// read-only data folder (the asset root). Every error is logged and reported
// as a false or empty result, never thrown.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace engine::Files {

// The persistent data folder; created on first write.
const std::string& persistentDataPath();
void SetPersistentDataPath(const std::string& dir);
// The read-only data folder (the asset root).
const std::string& dataPath();
void SetDataPath(const std::string& dir);
// The default save folder: $XDG_DATA_HOME/quarry (when absolute), else
// ~/.local/share/quarry, else quarry-data in the current folder. When the
// environment was not what a player would expect (a relative XDG_DATA_HOME,
// no HOME), `warning` says so and names the folder used.
std::string DefaultPersistentDataPath(std::string* warning = nullptr);

bool Exists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CreateDirectory(const std::string& path);  // with parents; true if it exists after
// Why files cannot be made in `dir` (creating it where it is missing), such
// as "/data: Permission denied"; empty when they can.
std::string FolderProblem(const std::string& dir);
// nullopt (logged) when the file cannot be read or holds more than maxBytes.
std::optional<std::string> ReadAllText(
    const std::string& path, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
// Create or overwrite, UTF-8, durably: the text goes to a temporary file of a
// unique name beside the target (created exclusively, so a planted file or link
// is never written through), is synced, renamed over the target, and the
// folder is synced. A crash leaves the old file or the new one, never half.
// When `path` is a symbolic link the link stays: its target is the file
// replaced, the same way (logged once per path).
bool WriteAllText(const std::string& path, const std::string& text);
// Removes temporary files that a killed write left beside `path`; returns how
// many. A temporary whose writer is still running (another copy of the game)
// is left alone.
int RemoveStaleTemporaries(const std::string& path);
// Why the last failed file operation of this thread failed ("" before any):
// the text of its log line, for a one-line reason at the exit.
const std::string& LastError();

// An exclusive lock on a folder, held until the process ends (the kernel
// drops it when the process dies, however it dies): a lock file inside it,
// or the folder itself when no file can be made there (a read-only folder).
enum class FolderLock {
  Held,          // ours now (or already)
  TakenByOther,  // another process holds it
  Unavailable,   // the folder cannot be made or opened; nothing is locked
};
FolderLock LockFolder(const std::string& dir, const std::string& lockName);
// Every read fails as with an input/output error until called with false (tests).
void FailReadsForTests(bool fail);
bool Delete(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
std::string Join(const std::string& dir, const std::string& name);

}  // namespace engine::Files
