#include "LyricStore.h"

