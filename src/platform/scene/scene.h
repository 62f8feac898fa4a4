// The scene facility: objects, transforms, components and their hooks, weak
// handles, cloning, destruction at the end of the frame, scene loading,
// delayed calls and routines. Include this one header.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/handle.h"
#include "platform/scene/reflect.h"
#include "platform/scene/routine.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
