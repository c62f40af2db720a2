#include "varno/search/registry.h"
