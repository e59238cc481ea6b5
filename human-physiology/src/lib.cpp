#include "hp/lib.h"
