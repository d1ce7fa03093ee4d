#include "ThemeStore.h"
