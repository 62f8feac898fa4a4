/*
 * A function-local static copies the root once; later SetRoot calls leave it.
 */
#include "support/shipped_assets.h"

#include "platform/resources/resources.h"

namespace testing_support {

const std::string& ShippedAssetRoot() {
  static const std::string root = engine::Resources::root();
  return root;
}

}  // namespace testing_support
