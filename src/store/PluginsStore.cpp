#include "PluginsStore.h"

