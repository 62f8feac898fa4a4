// A stand-in first scene: loads another scene on its first frame.
#include "platform/scene/scene.h"

namespace engine {

class SceneBoot : public Component {
 public:
  int scene = 1;
  static void Reflect(TypeBuilder<SceneBoot>& t) { t.Field("scene", &SceneBoot::scene); }
  void OnStart() override { gameObject().world().LoadScene(scene); }
};
QUARRY_COMPONENT_NAMED(SceneBoot, SceneBoot);

}  // namespace engine
