// The way a delivered-for block appears on a building or a structure.
#pragma once

namespace engine {
class GameObject;
}

// Switches a hidden `block` on: it grows from nothing while it rises `drop`
// units into its place, over half a second. A missing or already shown block
// is left alone.
void RevealBlock(engine::GameObject* block, float drop);
