// A short line at the top of the screen when saving fails or is off, or when
// the game went on from the last good copy of the save. It runs on real time,
// so it also shows and goes while the game stands still in a menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace engine {
class Text;
}

class SaveNotice : public engine::Component {
 public:
  static constexpr float kShowSeconds = 4.0f;

  engine::Handle<engine::Text> text;

  static void Reflect(engine::TypeBuilder<SaveNotice>& t);
  // A notice object under `uiRoot`, drawn over the rest of the UI.
  static SaveNotice* Create(engine::GameObject& uiRoot);

  // What is shown now ("" when nothing is).
  const std::string& shown() const;
  void Show(const std::string& line);
  // The lines shown in this run, oldest first (the last kHistoryLines).
  static constexpr std::size_t kHistoryLines = 16;
  const std::vector<std::string>& history() const { return history_; }

  void OnUpdate() override;

 private:
  void Band(bool on);
  std::vector<std::string> history_;
  int failedSeen_ = 0;
  bool startChecked_ = false;
  float left_ = 0.0f;
};
