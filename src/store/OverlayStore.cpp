#include "OverlayStore.h"

