// The engine's readers include the UTF-8 helpers under this older name.
#pragma once

#include "qo/runtime/utf8.h"
